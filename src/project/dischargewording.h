#pragma once
// The wording that follows the primary type of discharge: labels that speak of
// sprinklers in the "Sprinkler" wording speak of hoses, flowing areas and fixed
// flows in the "Hose" wording. The project data window relabels itself and tells
// the open pipe data and calculation windows; each window sets the same wording
// from PrimaryTypeOfDischarge when it loads.

#include <array>
#include <string_view>

namespace quella {

enum class DischargeWindow { ProjectData, PipeData, Calculation };

struct DischargeCaption {
    DischargeWindow window;
    const char* control;
    int index;  // element of a control array, -1 for a single control
    const char* sprinkler;
    const char* hose;
};

// Six captions of the project data window, ten of the pipe data window, five of
// the calculation window; the "Sprinkler" text is each control's design caption.
const std::array<DischargeCaption, 21>& DischargeCaptions();

// The trimmed text is one of the two discharge types (exact, case-sensitive).
bool IsDischargeType(std::string_view trimmed);

// Windows whose captions follow the discharge type implement this.
class DischargeWordingWindow {
public:
    virtual ~DischargeWordingWindow() = default;
    virtual void SetDischargeWording(bool hose) = 0;
};

}  // namespace quella
