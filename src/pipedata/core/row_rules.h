#pragma once
// What a row field's Change stores beside its own value, and what leaving a
// row field does to its text: the rules of the row fields that need no window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/fieldattributes.h"
#include "project/messagesink.h"
#include "project/pipetotals.h"
#include "project/records.h"

namespace quella::pipedata {

// --- Change rules ---

// The words a K-factor box takes besides a number.
enum class KFactorWord { NotAWord, Default, None, Inactive, Value };
KFactorWord KFactorWordOf(std::string_view text);

// The K-factor text a record stores for a box text whose number is already in
// "K": "Dflt" the default K-factor's own text, "None", "Inact" and "Value" "0".
std::string KFactorTextForBox(std::string_view boxText, double boxValueInK, float defaultKFactor,
                              std::string_view decimalChar);

// A sprinkler (a K-factor other than 0) or the inflow node takes no
// non-sprinkler flow on that end.
bool LineFlowMustBeZero(const PipeDataRow& row, int side, float defaultKFactor, std::string_view decimalChar);

// The material code of a material box text: "M" 51, "B" 52, "A" or "S" 53,
// "P" 54, an empty box the project's default material, a number rounded.
std::int16_t MaterialCodeOfText(std::string_view text, std::int16_t defaultMaterial, std::string_view decimalChar);

// A fittings text that reads as a number ("12", "1E2") is a bare count, not
// yet a fittings text: it is not parsed while typed.
bool IsBareFittingsCount(std::string_view text, std::string_view decimalChar);

// --- Leaving rules ---

inline constexpr const char* ValueTooLowMessage = "Value is too low.  Entry has been set to minimum allowed value.";
inline constexpr const char* ValueTooHighMessage = "Value is too high.  Entry has been set to maximum allowed value.";

struct LeaveOutcome {
    std::optional<std::string> text;  // the box's new text, when leaving changes it
    std::optional<UserMessage> message;
    bool keepFocus = false;  // the focus goes back to the box, its whole text selected
};

// The leaving limits of a number box, already in the unit shown.
struct LeaveLimits {
    std::optional<double> min;  // the elevation only
    std::optional<double> max;  // the pressure estimate has none
    int decimals = 1;           // the box's shown decimals: limits are rounded inward to them
    std::string_view mask = "##0.0";
};

// A number box left: a value beyond a limit becomes that limit (rounded inward
// to the shown decimals) with its message and the focus kept; any other value,
// an empty text as 0, is shown in the mask, widened to the shown decimals.
// Never empties the box.
LeaveOutcome LeaveNumberBox(std::string_view text, const LeaveLimits& limits, std::string_view decimalChar);

// RoundLimitInward (project/fieldattributes.h) gives the limit a box shows.

// A node number box left: the same node at both ends is refused, and the box
// left gets back the node it held when it took the focus (`previousText`),
// so the pipe keeps its old node; empty when that was none or the same node.
LeaveOutcome LeaveNodeNumberBox(std::string_view boxText, std::string_view otherText,
                                std::string_view previousText = {});

// An area group box left: in capitals.
LeaveOutcome LeaveAreaGroupBox(std::string_view text);

// A material box left: an empty box shows the default material's number.
LeaveOutcome LeaveMaterialBox(std::string_view text, std::int16_t defaultMaterial);

// A device loss box left: a number is shown "##0.0"; "Curve" and an empty box stay.
LeaveOutcome LeaveDeviceLossBox(std::string_view text, std::string_view decimalChar);

}  // namespace quella::pipedata
