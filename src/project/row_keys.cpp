/*
 * Decides what one key, or one paste, does to a row box, working on a copy of its text and not on
 * the control. FilterRowKey picks the filter by field kind; the filter checks the key and builds
 * the text it would leave, which the number filters also hold against the maximum, and the length
 * limit comes last. Text is cut into UTF-8 characters first, so carets and selections count
 * characters, not bytes. TryPaste runs the same path once per character, feeding each text and
 * caret into the next. No state is kept between calls.
 */
#include "project/row_keys.h"

#include <algorithm>
#include <vector>

#include "project/fittings.h"
#include "project/numbers.h"
#include "project/records.h"
#include "project/textcodec.h"

namespace quella::pipedata {

namespace {

constexpr int Backspace = 8;

using Chars = std::vector<std::string>;

// Joins characters from up to, but not including, to; a range past the end gives what there is, or
// an empty string.
std::string join(const Chars& cs, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < cs.size(); ++i) out += cs[i];
    return out;
}

struct Split {
    Chars cs;
    std::size_t s = 0, l = 0;
};

// Clamps the caret and selection to the text, so s + l never passes the end and callers can slice
// without checks. With "12.5", selStart 3 and selLength 9 become s = 3 and l = 1.
Split split(const BoxText& box)
{
    Split x{Utf8Chars(box.text)};
    x.s = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selStart)), x.cs.size());
    x.l = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selLength)), x.cs.size() - x.s);
    return x;
}

bool isDigit(int k) { return k >= '0' && k <= '9'; }
bool isSeparator(int k) { return k == '.' || k == ','; }

KeyOutcome refused() { return {}; }

KeyOutcome accepted(std::string text, int caret) { return {KeyVerdict::Accepted, std::move(text), caret, {}, false}; }

// The key going in at the caret in place of the selection.
KeyOutcome inserted(const BoxText& box, int key)
{
    const Split x = split(box);
    return accepted(
        join(x.cs, 0, x.s) + CodePointToUtf8(static_cast<char32_t>(key)) + join(x.cs, x.s + x.l, x.cs.size()),
        static_cast<int>(x.s) + 1);
}

// What a backspace leaves: the selection gone, else the character before the caret.
KeyOutcome backspaced(const BoxText& box)
{
    const Split x = split(box);
    if (x.l > 0) return accepted(join(x.cs, 0, x.s) + join(x.cs, x.s + x.l, x.cs.size()), static_cast<int>(x.s));
    // At the very front there is nothing to remove, yet the key still counts as accepted, with the
    // text unchanged.
    if (x.s == 0) return accepted(box.text, 0);
    return accepted(join(x.cs, 0, x.s - 1) + join(x.cs, x.s, x.cs.size()), static_cast<int>(x.s) - 1);
}

FieldAttribute attributeOf(const FieldLimits& lim)
{
    FieldAttribute a;
    a.Min = lim.min;
    a.Max = lim.max;
    a.Decimals = static_cast<std::int16_t>(lim.decimals);
    return a;
}

bool above(const std::string& text, float max, const std::string& dec)
{
    // Compared as float because the maximum is one: 0.7 held as a float lies slightly below the
    // double 0.7, so a double comparison would refuse a value equal to the limit.
    return static_cast<float>(TextToDouble(text, dec)) > max;
}

// A decimal character typed into a number: the old one goes and the new one
// stands at the caret, within the decimals and the maximum. The diameter also
// holds the text with the separator one place right of its old place against
// the maximum.
KeyOutcome separatorKey(const RowKeyContext& c, const BoxText& box, int key, bool secondTest)
{
    const std::string& dec = c.decimalChar;
    // Only the decimal character in use goes in; the other of "." and "," is refused.
    if (CodePointToUtf8(static_cast<char32_t>(key)) != dec) return refused();
    const Split x = split(box);
    // With nothing left to keep, the separator stands alone, and the decimals and maximum tests
    // are skipped.
    if (x.cs.empty() || (x.s == 0 && x.l == x.cs.size())) return accepted(dec, 1);

    // work is the text without the selection, so a separator inside the selection is already gone
    // and is not found as the old one.
    Chars work(x.cs.begin(), x.cs.begin() + static_cast<long>(x.s));
    work.insert(work.end(), x.cs.begin() + static_cast<long>(x.s + x.l), x.cs.end());
    std::size_t caret = x.s;
    std::optional<std::size_t> old;
    for (std::size_t i = 0; i < work.size(); ++i)
        if (work[i] == dec) {
            old = i;
            break;
        }
    if (old) {
        work.erase(work.begin() + static_cast<long>(*old));
        // Taking out the old separator shifts what follows it one place left. "12.34" with the
        // caret at 4 becomes "1234" with the caret at 3, and the result is "123.4".
        if (caret > *old + 1) --caret;
        // The caret may have stood behind a trailing separator: for "12." with the caret at 3,
        // work shrinks to "12" and the caret must come back to 2.
        caret = std::min(caret, work.size());
    }
    const std::string result = join(work, 0, caret) + dec + join(work, caret, work.size());
    // Counts the characters that would stand behind the new separator. "1234" with the caret at 1
    // gives 3, which is refused in a field of two decimals.
    const auto after = static_cast<int>(work.size() - caret);
    // A separator typed at the very front always goes in.
    if (caret != 0 && (c.limits.decimals == 0 || after > c.limits.decimals)) return refused();
    if (above(result, c.limits.max, dec)) return refused();
    // For "1.25" the old separator was at 1, so the shifted text is "12.5", and a maximum of 10
    // refuses the key even where the result itself is still "1.25". An old separator at the end
    // has no place further right and is not tested.
    if (secondTest && old && *old < work.size()) {
        const std::string shifted = join(work, 0, *old + 1) + dec + join(work, *old + 1, work.size());
        if (above(shifted, c.limits.max, dec)) return refused();
    }
    return accepted(result, static_cast<int>(caret) + 1);
}

// Digits, the minus sign, backspace and the decimal character of a number field.
KeyOutcome numberKey(const RowKeyContext& c, const BoxText& box, int key, bool secondSeparatorTest = false)
{
    if (isSeparator(key)) return separatorKey(c, box, key, secondSeparatorTest);
    if (!isDigit(key) && key != '-' && key != Backspace) return refused();
    // The filter answers by setting its key argument to 0, so it gets a copy and key keeps what
    // was typed.
    int k = key;
    FilterNumericKeyPress(k, KeyBox{box.text, box.selStart, box.selLength}, attributeOf(c.limits), c.decimalChar);
    if (k == 0) return refused();
    if (key == Backspace) return backspaced(box);
    KeyOutcome out = inserted(box, key);
    // The test is on the whole text the key would make, since a digit put in at the front or
    // middle changes the value as much as one at the end.
    if (above(out.text, c.limits.max, c.decimalChar)) return refused();
    return out;
}

// False for a device letter and for "0", neither of which names a pipe material by number.
bool materialIsNumber(const RowKeyContext& c)
{
    const std::string m = Trim(c.materialText);
    return IsNumeric(m, c.decimalChar) && m != "0";
}

KeyOutcome lengthKey(const RowKeyContext& c, const BoxText& box, int key)
{
    // The number filter goes first, so a key it refuses stays a plain refusal without the material
    // message. Backspace is let through without a material, so a length already there can still be
    // cleared.
    KeyOutcome out = numberKey(c, box, key);
    if (out.verdict == KeyVerdict::Accepted && (isDigit(key) || isSeparator(key)) && !materialIsNumber(c))
        return {KeyVerdict::NeedsMaterial, {}, 0, LengthNeedsMaterialMessage, false};
    return out;
}

KeyOutcome diameterKey(const RowKeyContext& c, const BoxText& box, int key)
{
    if (key == '-') return refused();
    KeyOutcome out = numberKey(c, box, key, true);
    if (out.verdict != KeyVerdict::Accepted) return out;
    const double material = TextToDouble(Utf8Left(c.materialText, 2), c.decimalChar);
    if (material < 1 || material > PipeLibraryMaterials) {
        // Material text that is no number, or is "0", brings the message on a digit or separator;
        // a number outside the library is refused silently. Backspace is refused too while the
        // material is out of range.
        if ((isDigit(key) || isSeparator(key)) && !materialIsNumber(c))
            return {KeyVerdict::NeedsMaterial, {}, 0, DiameterNeedsMaterialMessage, false};
        return refused();
    }
    out.whiten = isDigit(key) || key == Backspace;
    return out;
}

KeyOutcome kFactorKey(const RowKeyContext& c, const BoxText& box, int key)
{
    const char* word = nullptr;
    switch (key) {
    case 'D':
    case 'd': word = "Dflt"; break;
    case 'I':
    case 'i': word = "Inact"; break;
    case 'N':
    case 'n': word = "None"; break;
    default: break;
    }
    // The word replaces the whole text wherever the caret stands, and the number filter and its
    // maximum are not consulted.
    if (word) return {KeyVerdict::KFactorWord, word, static_cast<int>(std::string_view(word).size()), {}, false};
    return numberKey(c, box, key);
}

KeyOutcome nodeNumberKey(const RowKeyContext& c, const BoxText& box, int key)
{
    // The user who typed the locale's separator meant a fraction: told, so the
    // digits that follow do not run on into another node ("21.5" is not 215).
    if (const FieldAttribute range{0, 0, c.limits.min, c.limits.max, 0};
        IsDecimalInWholeNumber(key, range, c.decimalChar))
        return {KeyVerdict::Told, {}, 0, WholeNumberMessage(range, c.decimalChar), false};
    // Stopped here because numberKey would place a separator and hand a minus on to the numeric
    // filter.
    if (isSeparator(key) || key == '-') return refused();
    return numberKey(c, box, key);
}

KeyOutcome areaGroupKey(const BoxText& box, int key)
{
    // Lower case is raised here as well, so the filter does not depend on the window having done
    // it: 'b' (98) becomes 'B' (66).
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key == Backspace) return backspaced(box);
    if (key < 'A' || key > 'Z') return refused();
    int k = key;
    FilterTextKeyPress(k, KeyBox{box.text, box.selStart, box.selLength}, TextFieldAttribute{0, 6});
    return k == 0 ? refused() : inserted(box, key);
}

KeyOutcome materialKey(const RowKeyContext& c, const BoxText& box, int key)
{
    // Declared outside the condition because attributes may refer to it until the function
    // returns; it is filled only when the context brings no limits.
    FieldAttributes fallback;
    if (!c.attributes) InitFieldAttributes(fallback);
    const FieldAttributes& attributes = c.attributes ? *c.attributes : fallback;
    // A material number is whole, as a node number is: a fraction meant is
    // told, so the digits that follow do not run on into another material.
    if (const FieldAttribute& range = attributes[NumberField::MaterialNumber];
        IsDecimalInWholeNumber(key, range, c.decimalChar))
        return {KeyVerdict::Told, {}, 0, WholeNumberMessage(range, c.decimalChar), false};
    std::int16_t changed = 0;
    int k = key;
    FilterPipeMaterialKeyPress(k, KeyBox{box.text, box.selStart, box.selLength}, attributes, changed, c.decimalChar);
    if (k == 0) return refused();
    // What goes in is k, the key as the filter left it, and not the key typed.
    return k == Backspace ? backspaced(box) : inserted(box, k);
}

KeyOutcome pipeTypeKey(const RowKeyContext& c, const BoxText& box, int key)
{
    if (!isDigit(key) && key != Backspace) return refused();
    return numberKey(c, box, key);
}

KeyOutcome fittingsKey(const BoxText& box, int key)
{
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    // The filter wants a program state to work on; a fresh one keeps a key that is only being
    // tried from touching the real one.
    ProgramState scratch;
    int k = key;
    FilterFittingsKeyPress(k, FittingsBoxState{box.text, box.selStart, box.selLength}, scratch);
    if (k == 0) return refused();
    return k == Backspace ? backspaced(box) : inserted(box, k);
}

// The kinds whose text may hold a fraction. Deleting a separator can raise their value, which is
// why DeleteKeyAllowed tests them and lets the whole-number kinds pass.
bool isNumberKind(RowFieldKind kind)
{
    switch (kind) {
    case RowFieldKind::KFactor:
    case RowFieldKind::NodeValue:
    case RowFieldKind::DeviceLoss:
    case RowFieldKind::Diameter:
    case RowFieldKind::Length: return true;
    default: return false;
    }
}

}  // namespace

bool TakesNumber(RowFieldKind kind)
{
    return isNumberKind(kind) || kind == RowFieldKind::NodeNumber || kind == RowFieldKind::Material ||
           kind == RowFieldKind::PipeType;
}

KeyOutcome FilterRowKey(const RowKeyContext& c, const BoxText& box, int key)
{
    KeyOutcome out;
    switch (c.kind) {
    case RowFieldKind::NodeNumber: out = nodeNumberKey(c, box, key); break;
    case RowFieldKind::KFactor: out = kFactorKey(c, box, key); break;
    case RowFieldKind::NodeValue:
    case RowFieldKind::DeviceLoss: out = numberKey(c, box, key); break;
    case RowFieldKind::AreaGroup: out = areaGroupKey(box, key); break;
    case RowFieldKind::Material: out = materialKey(c, box, key); break;
    case RowFieldKind::Diameter: out = diameterKey(c, box, key); break;
    case RowFieldKind::Length: out = lengthKey(c, box, key); break;
    case RowFieldKind::PipeType: out = pipeTypeKey(c, box, key); break;
    case RowFieldKind::StandardFittings: out = fittingsKey(box, key); break;
    }
    // A text already over the limit can still be shortened or have characters replaced: with a
    // limit of 6, a backspace from 8 characters to 7 passes. K factor words are not measured.
    if (out.verdict == KeyVerdict::Accepted && c.maxLength > 0 &&
        static_cast<int>(Utf8Length(out.text)) > c.maxLength && Utf8Length(out.text) > Utf8Length(box.text))
        return refused();
    return out;
}

bool DeleteKeyAllowed(const RowKeyContext& c, const BoxText& box)
{
    if (!isNumberKind(c.kind)) return true;
    const Split x = split(box);
    const std::size_t n = x.l == 0 ? 1 : x.l;
    // After the clamping in split, s + n passes the end only when nothing is selected and the
    // caret is at the end. Elsewhere the text is the one Delete would leave: "12.5" with the caret
    // at 2 gives "125", refused under a maximum of 100.
    const std::string after = x.s + n > x.cs.size()
                                  ? (x.l == 0 && x.s == x.cs.size() ? std::string() : join(x.cs, 0, x.s))
                                  : join(x.cs, 0, x.s) + join(x.cs, x.s + n, x.cs.size());
    return !above(after, c.limits.max, c.decimalChar);
}

std::optional<KeyOutcome> TryPaste(const RowKeyContext& c, const BoxText& box, std::string_view pasted)
{
    // Must come before the loop, since the number filter would refuse the letters one by one.
    if (c.kind == RowFieldKind::DeviceLoss && Trim(pasted) == "Curve") return accepted("Curve", 5);
    BoxText scratch = box;
    KeyOutcome out = accepted(box.text, box.selStart);
    bool any = false;
    for (const std::string& ch : Utf8Chars(pasted)) {
        if (ch == "\r") continue;
        // Only the first line is taken: "12\r\n34" pastes as "12".
        if (ch == "\n") break;
        if (ch.size() != 1) return std::nullopt;
        int key = static_cast<unsigned char>(ch[0]);
        // Keeps control characters out, above all code 8, which the filters would act on as a
        // backspace.
        if (key < 32) return std::nullopt;
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        out = FilterRowKey(c, scratch, key);
        // The verdicts that carry a message also end the paste here, and their message is dropped.
        if (out.verdict != KeyVerdict::Accepted && out.verdict != KeyVerdict::KFactorWord) return std::nullopt;
        // The first character replaces the box's selection; from then on there is none, and each
        // goes in at the caret the one before left.
        scratch = BoxText{out.text, out.caret, 0};
        any = true;
    }
    // An empty paste, or one that starts with a line feed, is no entry, rather than an accepted
    // one that changes nothing.
    if (!any) return std::nullopt;
    return out;
}

}  // namespace quella::pipedata
