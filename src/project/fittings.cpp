/*
 * Turns a short fittings text into seven counts and back, filters the keys that may be typed into
 * such a text, and works out a pipe row's equivalent length. The parser adds up one group at a
 * time into the counts. The length update goes the other way: it writes the row's counts as
 * canonical text, finds the library slot of the row's diameter and lets the text reader add up
 * count times length. All three paths rest on the letter order of FittingLetters, which has to
 * match the order of the counts and of the library columns.
 */
#include "project/fittings.h"

#include <algorithm>
#include <cmath>

#include "project/numbers.h"

namespace quella {
namespace {

// Compares plain characters, so the result depends on no locale and a negative char is allowed,
// which std::isdigit does not permit.
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The parser's numbers are read the way the platform's number parser reads them,
// with the period: a run of digits, or digits, E and digits.
bool IsNumberText(std::string_view s) { return IsNumeric(s, "."); }

void ShowNoFittingType(MessageSink& messages, std::string_view digits)
{
    messages.Show({"You specified a number of " + std::string(digits) +
                       " for the fitting quantity but you did not specify a fitting type.  "
                       "Please check your fitting count to make sure it is correct.",
                   "No Fitting Type Entered", MessageIcon::Information});
}

void ShowTooMany(MessageSink& messages, int fitting)
{
    // The 99 in the text is written out by hand, so a change to MaxFittingCount must be made here
    // too.
    messages.Show({std::string("You specified a combination of quantities of ") + FittingMessageNames[fitting] +
                       " that exceeds the maximum quantity possible.  The number of fittings will be set to "
                       "the maximum quantity of " +
                       "99" + " fittings.",
                   "Too Many Fittings Entered", MessageIcon::Information});
}

}  // namespace

int FittingIndex(char letter)
{
    const char u = Upper(letter);
    for (int i = 0; i < FittingKinds; ++i)
        if (FittingLetters[i] == u) return i;
    return -1;
}

std::string MakeStandardFittingsText(const FittingCountArray& counts)
{
    std::string text;
    for (int i = 0; i < FittingKinds; ++i) {
        if (counts[i] == 0) continue;
        // A count of 1 is left to the letter alone, which both text readers take as one fitting.
        if (counts[i] != 1) text += std::to_string(counts[i]);
        text += FittingLetters[i];
    }
    return text;
}

std::string MakeStandardFittingsText(const PipeDataRow& row) { return MakeStandardFittingsText(row.FittingCounts); }

bool ParseStandardFittingsText(std::string_view text, FittingCountArray& counts, std::int16_t& trailingNumber,
                               MessageSink& messages)
{
    counts.fill(0);
    std::array<bool, FittingKinds> exceeded{};
    // Needed by the test for a last digit: "2E3" reads as a number in scientific form, "E3" does
    // not, and the two end differently.
    const bool wholeNumeric = IsNumberText(text);
    const std::size_t len = text.size();

    // Positions count from 1 as the rules are written.
    std::size_t p = 1;
    while (p <= len) {
        const char ch = text[p - 1];
        const bool last = p == len;
        // A single last digit that starts a group, in a text that is no number, ends the parse
        // without a message. "E3" leaves with E at 1 and trailingNumber at -1; the counts gathered
        // so far stay.
        if (last && IsDigitChar(ch) && !wholeNumeric) {
            trailingNumber = -1;
            return false;
        }

        char letter = 0;
        double quantity = 1;
        std::size_t step = 1;
        if (IsDigitChar(ch)) {
            if (last) {
                // The whole text is a number ("7", or "2E3" in scientific form).
                ShowNoFittingType(messages, std::string_view(&text[p - 1], 1));
                return true;
            }
            quantity = ch - '0';
            std::size_t i = 1;
            // Lengthens the number one character at a time while it still reads as one. In "12E"
            // the piece "12" passes and "12E" fails, since an E without exponent digits is no
            // number. For the same reason "2E3T" is two E and three T, never 2000 T.
            for (; i <= 9; ++i) {
                const std::string_view s = text.substr(p - 1, i + 1);
                if (!IsNumberText(s)) break;
                quantity = TextToDouble(s, ".");
                // The number reaches the end of the text, so no letter can follow. This return
                // also keeps the index of the letter below inside the text.
                if (p + i >= len) {
                    ShowNoFittingType(messages, s);
                    return true;
                }
            }
            // The character that stopped the number is the letter; with p = 1 and i = 2 in "12E"
            // it is text[2], and the step of 3 passes the whole group.
            letter = text[p + i - 1];
            step = i + 1;
        } else {
            letter = ch;
        }

        const int k = FittingIndex(letter);
        // An unknown letter is skipped together with its count: "3X2E" gives two E and nothing
        // else.
        if (k >= 0) {
            // Tested in double before the cast, so a huge quantity never reaches the conversion to
            // int. "60E50E" would make 110: the count becomes 99 with a message, and a further "E"
            // ends the parse silently.
            if (counts[k] + quantity > MaxFittingCount) {
                if (exceeded[k]) return false;
                ShowTooMany(messages, k);
                counts[k] = MaxFittingCount;
                exceeded[k] = true;
            } else {
                counts[k] = static_cast<std::int16_t>(counts[k] + static_cast<int>(quantity));
            }
        }
        p += step;
    }
    return false;
}

void ParseStandardFittingsText(std::string_view text, FittingCountArray& counts, std::int16_t& trailingNumber,
                               ProgramState& state, MessageSink& messages)
{
    // The error flag is only ever set here, so clearing it is up to the caller.
    if (ParseStandardFittingsText(text, counts, trailingNumber, messages)) state.CalculationError = 1;
}

int FilterFittingLetterKey(int key)
{
    // Keeps the cast to char from folding a larger key code onto a letter or digit. The key comes
    // back in the case it was typed.
    if (key < 0 || key > 255) return 0;
    const char c = Upper(static_cast<char>(key));
    if (IsDigitChar(c) || FittingIndex(c) >= 0) return key;
    return 0;
}

void FilterFittingsKeyPress(int& key, const FittingsBoxState& box, ProgramState& state)
{
    constexpr int Backspace = 8;
    // Text length limit: the text after the key may not grow beyond the maximum.
    if (key != Backspace) {
        const int len = static_cast<int>(box.text.size());
        const int start = std::clamp(box.selStart, 0, len);
        const int sel = std::clamp(box.selLength, 0, len - start);
        // The typed character replaces the selection: 10 characters with 2 selected make 10 - 2 +
        // 1 = 9, which fits. A key set to 0 here is then turned away by the next test.
        if (len - sel + 1 > FittingsTextMaxLength) key = 0;
    }

    const bool digit = key >= '0' && key <= '9';
    const bool upperLetter = key >= 'A' && key <= 'Z';
    if (!(digit || upperLetter || key == Backspace)) {
        key = 0;
        return;
    }
    if (key == Backspace) return;

    const std::string trimmed = Trim(box.text);
    const bool endsInDigit = !trimmed.empty() && IsDigitChar(trimmed.back());
    // Lower-case letters are already gone, so this drops the capitals that name no fitting, such
    // as X.
    if (endsInDigit || !digit) key = FilterFittingLetterKey(key);
    if (key != 0) state.InputsChanged = -1;
}

double FittingsTextEquivalentLength(std::string_view text, const PipeDiameterEntry& entry)
{
    double total = 0;
    double count = 1;
    bool previousDigit = false;
    for (const char c : text) {
        if (IsDigitChar(c)) {
            // Builds the count digit by digit: "12" gives 1, then 1 * 10 + 2 = 12. A digit after a
            // letter starts afresh.
            count = previousDigit ? count * 10 + (c - '0') : (c - '0');
            previousDigit = true;
            continue;
        }
        // Only the capital letters name fittings here.
        for (int k = 0; k < FittingKinds; ++k)
            if (FittingLetters[k] == c) total += count * entry.FittingEquivLength[k];
        count = 1;
        previousDigit = false;
    }
    return total;
}

const PipeDiameterEntry* FindLibraryDiameter(const PipeLibrary& library, int material, float diameter)
{
    // Must come before the lookup, as the material is used as an index into the library.
    if (!PipeLibrary::IsMaterial(material)) return nullptr;
    const PipeMaterialRecord& record = library[material];
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s)
        if (record.Diameters[s].NominalDiameter == diameter) return &record.Diameters[s];
    return nullptr;
}

void UpdatePipeEquivalentLength(Project& project, int index, const PipeLibrary& library, const ProgramState& state)
{
    if (index < 0 || static_cast<std::size_t>(index) >= project.PipeDataRows.size()) return;
    PipeDataRow& row = project.PipeDataRows[static_cast<std::size_t>(index)];

    double fittings = 0;
    if (row.Diameter != 0 && PipeLibrary::IsMaterial(row.Material)) {
        // Stays 0 for a unit system other than 0 and 1, and 0 is then the diameter looked up.
        double d = 0;
        if (state.UnitSystem == 0)
            d = row.Diameter;
        else if (state.UnitSystem == 1)
            d = TextToDouble(FormatNumber(row.Diameter, "###,##0.0#", "."), ".");
        // Library diameters are Singles, so the match is made in single precision.
        if (const PipeDiameterEntry* entry = FindLibraryDiameter(library, row.Material, static_cast<float>(d)))
            fittings = FittingsTextEquivalentLength(Trim(MakeStandardFittingsText(row)), *entry);
    }
    // Widened to double so that the sum is not rounded to single before the three decimals are
    // taken. Without a matching slot the fittings add 0 and both lengths still count. A total of
    // 12.3456 is stored as 12.346.
    const double total = static_cast<double>(row.Length) + fittings + static_cast<double>(row.NonStdFittingLength);
    row.TotalEquivLength = static_cast<float>(TextToDouble(FormatNumber(total, "##0.0##", "."), "."));
}

}  // namespace quella
