#pragma once
// The key filters of the row fields, as functions of the box's text, caret and
// selection, the key, the field's limits in the unit shown, the decimal
// character and, for the diameter and length, the row's material text. Each
// answers the whole outcome of the key: refused, or the box's new text and
// caret, which the window puts in as one edit (one Change, one store).
//
// Keys arrive as the window's key preview leaves them: letters upper-cased.
// Backspace is 8.
#include <optional>
#include <string>
#include <string_view>

#include "project/fieldattributes.h"

namespace quella::pipedata {

enum class RowFieldKind {
    NodeNumber,        // digits, 0..9999
    KFactor,           // a number, or D, I, N for "Dflt", "Inact", "None"
    NodeValue,         // elevation, pressure estimate, sprinkler area, non-sprinkler flow, non-standard fitting length
    DeviceLoss,        // a number; "Curve" only as a whole paste
    AreaGroup,         // capital letters, up to 6
    Material,          // 1..50 or a device letter
    Diameter,          // a number; needs a library material 1..50
    Length,            // a number; needs a material number
    PipeType,          // 0..10
    StandardFittings,  // counts and fitting letters, up to 10
};

// Limits in the unit the column shows.
struct FieldLimits {
    float min = 0;
    float max = 0;
    int decimals = 0;
};

struct RowKeyContext {
    RowFieldKind kind = RowFieldKind::NodeValue;
    FieldLimits limits;
    std::string decimalChar = ".";
    std::string materialText;                     // the row's material box (diameter, length)
    const FieldAttributes* attributes = nullptr;  // the material filter's limits
    int maxLength = 0;                            // the box's own limit; 0 for none
};

struct BoxText {
    std::string text;
    int selStart = 0;  // characters from 0
    int selLength = 0;
};

enum class KeyVerdict {
    Refused,        // the box keeps its text and caret
    Accepted,       // text and caret are the box's new ones
    KFactorWord,    // the whole text becomes the word in text
    NeedsMaterial,  // refused with message; the focus goes to the row's material box
    Told,           // refused with message; the focus stays
};

struct KeyOutcome {
    KeyVerdict verdict = KeyVerdict::Refused;
    std::string text;
    int caret = 0;
    std::string message;
    bool whiten = false;  // a kept diameter key takes the red of a sized diameter away
};

inline constexpr const char* LengthNeedsMaterialMessage = "Select pipe material before entering pipe length.";
inline constexpr const char* DiameterNeedsMaterialMessage =
    "A pipe material must be chosen for this pipe before a diameter can be entered.";

KeyOutcome FilterRowKey(const RowKeyContext& context, const BoxText& box, int key);
// The boxes that take a number (a node number, a material number and the pipe
// type among them): a refused other decimal separator is told there.
bool TakesNumber(RowFieldKind kind);

// The Delete key: in a number field it is refused when the text it leaves
// would read above the maximum; in the other fields it always passes.
bool DeleteKeyAllowed(const RowKeyContext& context, const BoxText& box);

// A paste tried as one entry: every character goes through the field's filter
// in turn (letters upper-cased as a typed key would be); the outcome is the
// text all of them make, or nullopt when any is refused.
std::optional<KeyOutcome> TryPaste(const RowKeyContext& context, const BoxText& box, std::string_view pasted);

}  // namespace quella::pipedata
