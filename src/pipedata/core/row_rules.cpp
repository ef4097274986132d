/*
 * Turns the texts of a pipe row's boxes into the values a record stores, and decides what becomes
 * of a text when its box is left. Nothing here touches a control: a function takes texts, limits
 * and the decimal character, and hands back a value or a LeaveOutcome. In a LeaveOutcome an unset
 * text means the box stays as it is, while a set but empty text clears it, so the two must not be
 * merged.
 */
#include "pipedata/core/row_rules.h"

#include <cmath>

#include "pipedata/core/network_rules_core.h"
#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/textcodec.h"

namespace quella::pipedata {

KFactorWord KFactorWordOf(std::string_view text)
{
    const std::string t = Trim(text);
    if (t == "Dflt") return KFactorWord::Default;
    if (t == "None") return KFactorWord::None;
    if (t == "Inact") return KFactorWord::Inactive;
    if (t == "Value") return KFactorWord::Value;
    return KFactorWord::NotAWord;
}

std::string KFactorTextForBox(std::string_view boxText, double boxValueInK, float defaultKFactor,
                              std::string_view decimalChar)
{
    switch (KFactorWordOf(boxText)) {
    case KFactorWord::Default: return KFactorRecordText(defaultKFactor, decimalChar);
    case KFactorWord::None:
    case KFactorWord::Inactive:
    case KFactorWord::Value: return "0";
    case KFactorWord::NotAWord: break;
    }
    // Reached only for text that is no word. The number comes from boxValueInK, not from the text,
    // because the text may be in another unit.
    return KFactorRecordText(boxValueInK, decimalChar);
}

bool LineFlowMustBeZero(const PipeDataRow& row, int side, float defaultKFactor, std::string_view decimalChar)
{
    // Side 1 is the beginning node; every other value is taken as the end node.
    const std::string k = side == 1 ? row.BegKFactor.str() : row.EndKFactor.str();
    const bool inflow = (side == 1 ? row.BegIsInflow : row.EndIsInflow) == 1;
    return inflow || KFactorTextValue(k, defaultKFactor, decimalChar) != 0;
}

std::int16_t MaterialCodeOfText(std::string_view text, std::int16_t defaultMaterial, std::string_view decimalChar)
{
    const std::string t = Trim(text);
    if (t.empty()) return defaultMaterial;
    if (t == "M") return MaterialMeter;
    if (t == "B") return MaterialBackflowPreventer;
    if (t == "A" || t == "S") return MaterialNamedDevice;
    if (t == "P") return MaterialFirePump;
    // Halves go to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. A number that ToInteger
    // cannot return becomes 0.
    return ToInteger(RoundHalfEven(TextToDouble(t, decimalChar))).value_or(0);
}

bool IsBareFittingsCount(std::string_view text, std::string_view decimalChar)
{
    return IsNumeric(Trim(text), decimalChar);
}

LeaveOutcome LeaveNumberBox(std::string_view text, const LeaveLimits& limits, std::string_view decimalChar)
{
    LeaveOutcome out;
    const double v = TextToDouble(text, decimalChar);
    const std::string mask = PictureHoldingDecimals(limits.mask, limits.decimals);
    auto setTo = [&](double limit, bool isMinimum, const char* message) {
        out.text = FormatNumber(RoundLimitInward(limit, limits.decimals, isMinimum), mask, decimalChar);
        out.message = UserMessage{message, "", MessageIcon::None};
        out.keepFocus = true;
    };
    // Both sides are narrowed to float, so the tiny remainder of a unit conversion does not count
    // as beyond the limit. The maximum is tested first, and only one message can result.
    if (limits.max && static_cast<float>(v) > static_cast<float>(*limits.max))
        setTo(*limits.max, false, ValueTooHighMessage);
    else if (limits.min && static_cast<float>(v) < static_cast<float>(*limits.min))
        setTo(*limits.min, true, ValueTooLowMessage);
    else
        out.text = FormatNumber(v, mask, decimalChar);
    if (out.text && *out.text == text) out.text.reset();
    return out;
}

LeaveOutcome LeaveNodeNumberBox(std::string_view boxText, std::string_view otherText, std::string_view previousText)
{
    LeaveOutcome out;
    if (Trim(boxText).empty() || !SameNode(boxText, otherText)) return out;
    // The old node is given back only if it is set and differs from the other end; otherwise the
    // refused pair would simply return.
    const bool previousFits = !Trim(previousText).empty() && !SameNode(previousText, otherText);
    out.text = previousFits ? Trim(previousText) : std::string();
    out.message = UserMessage{SameNodeMessage, "", MessageIcon::Exclamation};
    return out;
}

LeaveOutcome LeaveAreaGroupBox(std::string_view text)
{
    LeaveOutcome out;
    std::string upper(text);
    // Only the bytes a to z are changed, so the bytes of accented UTF-8 letters pass through
    // whole.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper != text) out.text = upper;
    return out;
}

LeaveOutcome LeaveMaterialBox(std::string_view text, std::int16_t defaultMaterial)
{
    LeaveOutcome out;
    if (Trim(text).empty()) out.text = std::to_string(defaultMaterial);
    return out;
}

LeaveOutcome LeaveDeviceLossBox(std::string_view text, std::string_view decimalChar)
{
    LeaveOutcome out;
    if (text == "Curve" || text.empty()) return out;
    const std::string shown = FormatNumber(TextToDouble(text, decimalChar), "##0.0", decimalChar);
    if (shown != text) out.text = shown;
    return out;
}

}  // namespace quella::pipedata
