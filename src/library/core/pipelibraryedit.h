#pragma once
// Editing the pipe library, as the pipe library window does it, without a
// window: the pipe-type list texts, the name and C value rules, the storage
// roundings, the ordered insert of a new diameter, the copy of a pipe type, and
// the window's keyboard neighbours as data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/fieldattributes.h"
#include "project/pipelibrary.h"

namespace quella {

// "k  name", or "k  Not Yet Defined" for a type without a name (type 1 always
// shows its name, even an empty one).
std::string PipeTypeEntryText(const PipeLibrary& library, int type);
bool PipeTypeDefined(const PipeLibrary& library, int type);

// The name a pipe-type box text stands for: the shown type's own number and the
// blanks after it are dropped ("7  Copper" in type 7 gives "Copper"); any other
// text is the name as it stands, trimmed.
std::string PipeNameFromBoxText(std::string_view text, int type);

// A C value box's number as it is stored: rounded half to even; nothing for a
// value that rounds below 1 (or beyond an Integer).
std::optional<std::int16_t> CValueToStore(double value);

// The slots (1..15) holding a diameter, in slot order. A slot with nominal 0 is
// free whatever its in-use mark says.
std::vector<int> UsedDiameterSlots(const PipeMaterialRecord& record);

// The values of a diameter entry the boxes stand for.
enum class LibraryValue {
    Inner,
    Outer,
    MaterialCost,
    LaborHours,
    Weight,
    FitEquivLength,
    FitCost,
    FitLabor,
    FitWeight
};
float& LibraryMember(PipeDiameterEntry& entry, LibraryValue kind, int fitting /* 0..6 */);
float LibraryMember(const PipeDiameterEntry& entry, LibraryValue kind, int fitting);
// A base-unit value with the rounding it is stored with.
float RoundForLibrary(LibraryValue kind, double value);
// A nominal diameter converted into inch, as the insert stores it.
float RoundNominalForLibrary(double inch);
// The field limits of a box (in base units).
NumberField LibraryLimits(LibraryValue kind, int fitting);

struct DiameterInsert {
    int slot = 0;                  // where the new diameter went
    bool replacedInPlace = false;  // a slot held the same nominal diameter
    bool droppedLast = false;      // the entry that was in slot 15 is gone
};
// Puts the entry into the record in ascending order of nominal diameter
// (entry.NominalDiameter must be above 0): the same diameter is replaced in
// place, a larger one and those after it move up a slot, the first free slot
// after the smaller ones takes it; with all fifteen slots holding smaller
// diameters the new one replaces slot 15. Marks the slots it fills in use.
DiameterInsert InsertDiameterInOrder(PipeMaterialRecord& record, PipeDiameterEntry entry);

// Slot by slot, the 34 values of type `from` into type `to`, and its C value;
// a slot empty in the source is emptied. The copied slots are marked in use;
// the name of `to` stays.
void CopyPipeDiameters(PipeLibrary& library, int from, int to);

// ---- keyboard neighbours

// A box of the window; the name "@type" stands for the pipe-type box, which is
// the C value box while a diameter is being added.
struct LibraryBoxRef {
    std::string name;
    int index = -1;  // fitting column 1..7, -1 for a single box
    bool operator==(const LibraryBoxRef& o) const { return name == o.name && index == o.index; }
};
struct LibraryNeighbours {
    LibraryBoxRef box, left, right, up, down, enter;
};
const std::vector<LibraryNeighbours>& LibraryNeighbourTable();
const LibraryNeighbours* FindLibraryNeighbours(std::string_view name, int index);

}  // namespace quella
