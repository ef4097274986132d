#pragma once
// The standard fittings of a pipe row: seven counts and the short text the user
// types, such as "2E3TL" (two 90° elbows, three tees, one long turn elbow), and
// the row's total equivalent length from the pipe library.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "project/messagesink.h"
#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella {

using FittingCountArray = std::array<std::int16_t, FittingKinds>;

// Letters in the order of the counts and of the library's fitting columns.
inline constexpr std::array<char, FittingKinds> FittingLetters = {'F', 'E', 'L', 'T', 'B', 'G', 'C'};
inline constexpr std::array<const char*, FittingKinds> FittingMessageNames = {
    "45 Degree Elbows", "90 Degree Elbows", "Long Turn Elbows", "Tees or Crosses",
    "Butterfly Valves", "Gate Valves",      "Check Valves"};
inline constexpr int MaxFittingCount = 99;
// The longest fittings text a fittings box takes.
inline constexpr int FittingsTextMaxLength = 10;

// Position (0..6) of a fitting letter, upper or lower case; -1 for any other character.
int FittingIndex(char letter);

// The canonical text of the counts: letters in the order F, E, L, T, B, G, C, a
// count of 1 as the letter alone, 0 left out. Counts 0,2,1,3,0,0,0 give "2EL3T".
std::string MakeStandardFittingsText(const FittingCountArray& counts);
std::string MakeStandardFittingsText(const PipeDataRow& row);

// Sets the seven counts from a fittings text: groups of an optional count and a
// letter, a letter alone counting 1, each count at most 99. A text that ends in
// digits after a letter sets trailingNumber to -1 (never back to 0). A count
// with no letter after it is reported ("No Fitting Type Entered") and sets
// state.CalculationError to 1; a count pushed past 99 is reported once per
// fitting ("Too Many Fittings Entered") and a second excess ends the parse.
void ParseStandardFittingsText(std::string_view text, FittingCountArray& counts, std::int16_t& trailingNumber,
                               ProgramState& state, MessageSink& messages);

// The same parse, leaving CalculationError alone: returns true when a count had
// no letter after it (the "No Fitting Type Entered" case).
bool ParseStandardFittingsText(std::string_view text, FittingCountArray& counts, std::int16_t& trailingNumber,
                               MessageSink& messages);

// The key itself when its character, upper-cased, is a fitting letter or a
// digit; else 0.
int FilterFittingLetterKey(int key);

// What the key filter of a fittings box needs to know of the box.
struct FittingsBoxState {
    std::string_view text;
    int selStart = 0;  // characters from 0
    int selLength = 0;
};

// Key filter of a fittings box: digits, backspace and the upper-case fitting
// letters pass, up to 10 characters; everything else becomes 0. An accepted key
// other than backspace sets state.InputsChanged to -1.
void FilterFittingsKeyPress(int& key, const FittingsBoxState& box, ProgramState& state);

// The equivalent length, ft, of a fittings text for one library diameter: a
// run of digits is the count of the fitting letter after it ("12E" is twelve 90°
// elbows), a letter alone counts once, and any other character (a lower-case
// letter, a blank, an unknown letter) adds nothing and sets the count back to 1.
// Reads the whole text, however long.
double FittingsTextEquivalentLength(std::string_view text, const PipeDiameterEntry& entry);

// The first of the material's diameter slots whose nominal diameter equals the
// diameter exactly, in single precision; null for no such slot or a material
// outside 1..50. The nearest diameter does not count.
const PipeDiameterEntry* FindLibraryDiameter(const PipeLibrary& library, int material, float diameter);

// Recomputes TotalEquivLength of project.PipeDataRows[index]: the length, plus
// each fitting's count times its equivalent length for the row's material and
// exact nominal diameter in the library, plus the non-standard fitting length,
// kept to three decimals. Rows outside 0..MaxPipes+1 are left alone.
void UpdatePipeEquivalentLength(Project& project, int index, const PipeLibrary& library, const ProgramState& state);

}  // namespace quella
