#pragma once
// The "Display Network" previews of the tree and grid builders: the layout
// that Creation would append, to scale and with every node numbered, as a
// display list in twips of the Display Network window's drawing area (origin
// top left, y down). The picture is fitted into 3500 × 3000 twips centred in
// a 6600 × 4000 area; the source sits 10 ft left of the first branch line
// (tree) or of the end main (grid). Node numbers are drawn as dot-matrix
// digits, one filled square a dot.
#include <cstdint>
#include <vector>

#include "project/builders.h"
#include "project/network_display.h"

namespace quella {

inline constexpr std::int32_t PreviewPipeBlue = 16711680;     // 0x00BBGGRR: pure blue
inline constexpr std::int32_t PreviewSprinklerGreen = 65280;  // pure green

// A node number and the point it is drawn from.
struct PreviewLabel {
    double x = 0, y = 0;
    std::int32_t value = 0;
    bool operator==(const PreviewLabel&) const = default;
};

struct BuilderPreview {
    NetworkDisplayList list;
    double scale = 0;                  // twips per foot
    std::vector<PreviewLabel> labels;  // in drawing order; their dots are in list.squares
};

// Both expect an input that passed its Creation check.
BuilderPreview TreePreview(const TreeBuilderInput& in);
BuilderPreview GridPreview(const GridBuilderInput& in);

// The dots of one number: the first digit's 50 × 80 cell starts 0.72 × scale
// right of and 1.2 × scale above (x, y), both rounded to whole twips, each
// further digit 1.2 × scale further right; a set dot of row r, column c is the
// square of 10 × 10 twips whose top left corner is (left + 10(c − 1) + 1,
// top + 10(r − 1) + 1). Only the digits 0 to 9 are drawn; any other character
// keeps its place empty.
void AddPreviewNumber(NetworkDisplayList& list, double x, double y, std::int32_t value, double scale);

}  // namespace quella
