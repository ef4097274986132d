#pragma once
// The boxes of one pipe row, the ten unit columns and the shown state of a row.
// A row r of the page shows pipe CurrentPipeNumber - CurrentRow + r on two lines:
// the beginning node line above, the end node line below.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/records.h"

namespace quella::pipedata {

inline constexpr int MinRowsPerPage = 3;
inline constexpr int MaxRowsPerPage = 12;
inline constexpr int DefaultRowsPerPage = 6;

// The text boxes of a row, in the order of the record's fields.
// clang-format off
#define QUELLA_ROW_BOXES(X)                                                                                   \
    X(BNodeNumber) X(ENodeNumber) X(KFactBNode) X(KFactENode) X(BElevation) X(EElevation) X(BPressEstimate)   \
        X(EPressEstimate) X(BSprinklerArea) X(ESprinklerArea) X(BSprinklerGroup) X(ESprinklerGroup)           \
            X(BNonSprinklerFlow) X(ENonSprinklerFlow) X(PipeMaterial) X(MeterLoss) X(PipeDiameter)            \
                X(PipeLength) X(StandardFittings) X(NonStandardFitLength) X(EquivLength) X(PipeType)
// clang-format on
#define QUELLA_ROW_BOX_ITEM(name) name,

enum class RowBox : int { QUELLA_ROW_BOXES(QUELLA_ROW_BOX_ITEM) };
inline constexpr int RowBoxCount = 22;

// The column a store was asked for: the box whose Change stores, the status
// button, or a whole-row store (a toolbar click, Add).
enum class RowColumn : int { QUELLA_ROW_BOXES(QUELLA_ROW_BOX_ITEM) Status, WholeRow };
static_assert(static_cast<int>(RowColumn::Status) == RowBoxCount);

constexpr RowColumn ColumnOf(RowBox b) { return static_cast<RowColumn>(static_cast<int>(b)); }
constexpr int Idx(RowBox b) { return static_cast<int>(b); }

// Control names of the boxes ("txtBNodeNumber") and of their picker buttons
// ("cmdBNodeNumber").
std::string_view BoxName(RowBox b);
std::string PickerName(RowBox b);
// The box of a control name, or false.
bool BoxOfName(std::string_view name, RowBox& out);

// Node side of a row box: 1 the beginning line, 2 the end line, 0 the
// equivalent length (which belongs to neither end).
int NodeSideOfBox(RowBox b);

// The ten columns with a units selector, in the order of Project::PipeRowUnitNames.
enum class UnitColumn : int {
    Diameter,
    Length,
    Elevation,
    NonStdFitLength,
    SprinklerArea,
    NonSprinklerFlow,
    EquivLength,
    KFactor,
    MeterLoss,
    PressEstimate,
};
inline constexpr int UnitColumnCount = 10;

// The unit column of a box; false for a box without one (node numbers, groups,
// material, fittings, type).
bool UnitColumnOfBox(RowBox b, UnitColumn& out);

// Colours the row shows (red + 256*green + 65536*blue).
inline constexpr int ColorRed = 255;
inline constexpr int ColorGreen = 0x8000;
inline constexpr int ColorWhite = 0xFFFFFF;

// What one row shows: the box texts, the status button and the enabled states.
struct RowView {
    std::array<std::string, RowBoxCount> text{};
    std::string status = "Active";
    int statusColor = ColorGreen;
    int diameterBackColor = ColorWhite;
    bool meterLossEnabled = false;
    // The diameter, length, fittings, non-standard length, equivalent length and type boxes.
    bool pipeBoxesEnabled = true;
    bool begMarked = false;  // the inflow mark of each end
    bool endMarked = false;
    // The record as the row was filled from it: a box whose text is still the
    // one filled in stands for this record's value, to the bit.
    std::optional<PipeDataRow> shownRecord;

    std::string& operator[](RowBox b) { return text[Idx(b)]; }
    const std::string& operator[](RowBox b) const { return text[Idx(b)]; }
    bool operator==(const RowView&) const = default;
};

}  // namespace quella::pipedata
