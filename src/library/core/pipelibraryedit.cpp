/*
 * Reads and changes pipe library records for the editing window: type names, single diameter
 * values with their rounding and limits, ordered insertion, copying between types, and the links
 * between boxes. Diameter slots count from 1 to PipeLibraryDiameterSlots, and a nominal diameter
 * of 0 marks a free slot, which the listing, inserting and copying code all rely on.
 * LibraryMember, RoundForLibrary and LibraryLimits each switch on the same value kind, so a new
 * kind needs a place in all three. The functions keep no state between calls apart from constant
 * tables.
 */
#include "library/core/pipelibraryedit.h"

#include <cmath>

#include "project/numbers.h"

namespace quella {

namespace {

// Scales, rounds halves away from zero and scales back: 2.3456 at 3 decimals becomes 2345.6, then
// 2346, then 2.346.
double roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

}  // namespace

bool PipeTypeDefined(const PipeLibrary& library, int type)
{
    // The range test comes first, so an invalid type number never reaches the library's index.
    return PipeLibrary::IsMaterial(type) && !TrimPadding(library[type].Description.str()).empty();
}

std::string PipeTypeEntryText(const PipeLibrary& library, int type)
{
    const std::string number = std::to_string(type) + "  ";
    // Type 1 shows its description even when that is blank; other types without one read like "7
    // Not Yet Defined".
    if (type == 1 || PipeTypeDefined(library, type)) {
        std::string d = library[type].Description.str();
        while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
        // Only leading NULs are cut here; leading spaces in the description stay, unlike the
        // trailing ones.
        std::size_t b = 0;
        while (b < d.size() && d[b] == '\0') ++b;
        return number + d.substr(b);
    }
    return number + "Not Yet Defined";
}

// Undoes the prefix of PipeTypeEntryText. For type 4, "4  Steel" gives "Steel", but "40 Steel"
// stays whole because the character after the 4 is not a space. A text of just "4" is also kept as
// the name.
std::string PipeNameFromBoxText(std::string_view text, int type)
{
    const std::string t = TrimPadding(text);
    const std::string own = std::to_string(type);
    if (t.size() > own.size() && t.compare(0, own.size(), own) == 0 && t[own.size()] == ' ')
        return TrimPadding(std::string_view(t).substr(own.size()));
    return t;
}

// The limit applies after rounding: 0.6 becomes 1 and is stored, while 0.5 goes to the even 0 and
// yields nothing, which tells StoreInto to leave the record alone.
std::optional<std::int16_t> CValueToStore(double value)
{
    const double r = RoundHalfEven(value);
    if (r < 1) return std::nullopt;
    return ToInteger(r);
}

// Lists slot numbers in ascending order and skips gaps, so a position in the result is not itself
// a slot number.
std::vector<int> UsedDiameterSlots(const PipeMaterialRecord& record)
{
    std::vector<int> out;
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s)
        if (record.Diameters[static_cast<std::size_t>(s)].NominalDiameter != 0) out.push_back(s);
    return out;
}

// Returns a reference into the entry, so callers can assign through it. `fitting` is 0-based and
// clamped, so an index out of range reaches the first or last fitting instead of running past the
// array; kinds without fittings ignore it.
float& LibraryMember(PipeDiameterEntry& e, LibraryValue kind, int fitting)
{
    const auto f = static_cast<std::size_t>(std::clamp(fitting, 0, FittingKinds - 1));
    switch (kind) {
    case LibraryValue::Inner: return e.InnerDiameter;
    case LibraryValue::Outer: return e.OuterDiameter;
    case LibraryValue::MaterialCost: return e.MaterialCost;
    case LibraryValue::LaborHours: return e.LaborHours;
    case LibraryValue::Weight: return e.Weight;
    case LibraryValue::FitEquivLength: return e.FittingEquivLength[f];
    case LibraryValue::FitCost: return e.FittingCost[f];
    case LibraryValue::FitLabor: return e.FittingLabor[f];
    case LibraryValue::FitWeight: return e.FittingWeight[f];
    }
    return e.InnerDiameter;
}

float LibraryMember(const PipeDiameterEntry& e, LibraryValue kind, int fitting)
{
    // The cast only lets both overloads share one switch. The value is copied out and nothing is
    // written, so constant entries can be passed.
    return LibraryMember(const_cast<PipeDiameterEntry&>(e), kind, fitting);
}

// Rounding is done in double before narrowing to float. Costs and labor take the default branch
// and are only narrowed.
float RoundForLibrary(LibraryValue kind, double v)
{
    switch (kind) {
    case LibraryValue::Inner:
    case LibraryValue::Outer:
    case LibraryValue::Weight:
    case LibraryValue::FitWeight: return static_cast<float>(roundTo(v, 8));
    case LibraryValue::FitEquivLength: return static_cast<float>(roundTo(v, 3));
    default: return static_cast<float>(v);
    }
}

float RoundNominalForLibrary(double inch) { return static_cast<float>(roundTo(inch, 7)); }

NumberField LibraryLimits(LibraryValue kind, int fitting)
{
    // Both tables are indexed by the 0-based fitting number, so their order must match the fitting
    // arrays of the entry, and each needs at least FittingKinds elements.
    static const NumberField lengths[] = {NumberField::FittingLengthF, NumberField::FittingLengthE,
                                          NumberField::FittingLengthL, NumberField::FittingLengthT,
                                          NumberField::FittingLengthB, NumberField::FittingLengthG,
                                          NumberField::FittingLengthC};
    static const NumberField labours[] = {NumberField::FittingLabourF, NumberField::FittingLabourE,
                                          NumberField::FittingLabourL, NumberField::FittingLabourT,
                                          NumberField::FittingLabourB, NumberField::FittingLabourG,
                                          NumberField::FittingLabourC};
    const auto f = static_cast<std::size_t>(std::clamp(fitting, 0, FittingKinds - 1));
    switch (kind) {
    case LibraryValue::Inner:
    case LibraryValue::Outer: return NumberField::LibraryDiameter;
    case LibraryValue::MaterialCost:
    case LibraryValue::LaborHours:
    case LibraryValue::Weight: return NumberField::LibraryPerFoot;
    // Fitting costs and weights share the limits of the equivalent length for the same fitting.
    case LibraryValue::FitEquivLength:
    case LibraryValue::FitCost:
    case LibraryValue::FitWeight: return lengths[f];
    case LibraryValue::FitLabor: return labours[f];
    }
    return NumberField::LibraryPerFoot;
}

// Expects a nominal diameter above 0, since 0 means a free slot, and used slots already in
// ascending order, with gaps allowed. Stops at the first slot that is free or not smaller. With 2,
// 4, 6 in slots 1 to 3, inserting 3 returns slot 2 and moves 4 and 6 to slots 3 and 4.
DiameterInsert InsertDiameterInOrder(PipeMaterialRecord& record, PipeDiameterEntry entry)
{
    auto& slots = record.Diameters;
    const float d = entry.NominalDiameter;
    DiameterInsert r;
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s) {
        const float here = slots[static_cast<std::size_t>(s)].NominalDiameter;
        if (here != 0 && here < d) continue;
        if (here == 0) {
            // A gap is taken only when no smaller diameter follows it.
            bool smallerLater = false;
            for (int t = s + 1; t <= PipeLibraryDiameterSlots; ++t) {
                const float later = slots[static_cast<std::size_t>(t)].NominalDiameter;
                if (later != 0 && later < d) smallerLater = true;
            }
            // With 2, a gap and then 4, inserting 5 passes over the gap, which would put 5 ahead
            // of 4, and lands in slot 4.
            if (smallerLater) continue;
        }
        r.slot = s;
        // The match is exact on floats, so a diameter counts as the same only if it was rounded as
        // the stored one was, as RoundNominalForLibrary does.
        if (here == d) {
            r.replacedInPlace = true;
        } else if (here != 0) {
            // The larger diameters move up a slot, as far as the next free one.
            PipeDiameterEntry carried = slots[static_cast<std::size_t>(s)];
            int t = s + 1;
            // `held` saves each slot before it is overwritten and becomes the next one carried.
            // The first free slot absorbs the shift, so entries beyond it stay put. If the loop
            // runs off the end, the last entry carried, the largest diameter, is lost, and
            // droppedLast reports it.
            for (; t <= PipeLibraryDiameterSlots; ++t) {
                PipeDiameterEntry held = slots[static_cast<std::size_t>(t)];
                slots[static_cast<std::size_t>(t)] = carried;
                record.SlotInUse[static_cast<std::size_t>(t)] = 1;
                if (held.NominalDiameter == 0) break;
                carried = held;
            }
            r.droppedLast = t > PipeLibraryDiameterSlots;
        }
        slots[static_cast<std::size_t>(s)] = entry;
        record.SlotInUse[static_cast<std::size_t>(s)] = 1;
        return r;
    }
    // Fifteen smaller diameters: the new one takes the place of the largest.
    r.slot = PipeLibraryDiameterSlots;
    r.droppedLast = true;
    slots[PipeLibraryDiameterSlots] = entry;
    record.SlotInUse[PipeLibraryDiameterSlots] = 1;
    return r;
}

// Replaces the target's C value and diameters but leaves its description. Entries keep their slot
// numbers, gaps included, and slots the source leaves free are cleared so that none of the
// target's old diameters survive. Invalid or equal type numbers change nothing.
void CopyPipeDiameters(PipeLibrary& library, int from, int to)
{
    if (!PipeLibrary::IsMaterial(from) || !PipeLibrary::IsMaterial(to) || from == to) return;
    const PipeMaterialRecord source = library[from];
    PipeMaterialRecord& target = library[to];
    target.CValue = source.CValue;
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (source.Diameters[i].NominalDiameter != 0) {
            target.Diameters[i] = source.Diameters[i];
            target.SlotInUse[i] = 1;
        } else {
            target.Diameters[i] = PipeDiameterEntry{};
        }
    }
}

const std::vector<LibraryNeighbours>& LibraryNeighbourTable()
{
    // Built on the first call and kept for the whole run, so pointers to its rows stay valid. Each
    // row starts with the box it describes, followed by the five boxes it leads to.
    static const std::vector<LibraryNeighbours> table = [] {
        using R = LibraryBoxRef;
        const R type{"@type"}, c{"txtPipeCValue"}, nom{"cboNominalDia"}, inner{"txtInnerDia"}, outer{"txtOuterDia"},
            mat{"txtPipeMaterialCost"}, lab{"txtPipeLaborCost"}, weight{"txtPipeWeight"};
        const auto eq = [](int n) { return R{"txtFitEqLen", n}; };
        const auto cost = [](int n) { return R{"txtFitCost", n}; };
        const auto labour = [](int n) { return R{"txtFitLaborCost", n}; };
        const auto fw = [](int n) { return R{"txtFitWeight", n}; };
        std::vector<LibraryNeighbours> t{
            {{"cboPipeDescription"}, c, c, weight, nom, c},
            {c, type, type, fw(7), eq(7), nom},
            {nom, nom, nom, c, inner, inner},
            {inner, cost(7), lab, nom, outer, outer},
            {outer, labour(7), weight, inner, nom, mat},
            {mat, nom, eq(1), type, lab, lab},
            {lab, inner, cost(1), mat, weight, weight},
            {weight, outer, labour(1), lab, type, eq(1)},
        };
        // Fittings count from 1 here, unlike the 0-based index of LibraryMember. Inner fittings
        // link to their neighbours, as 3 does to 2 and 4, while the ends leave the row: the
        // equivalent length of fitting 1 leads to the material cost, and that of 7 to the nominal
        // diameter.
        for (int n = 1; n <= 7; ++n) {
            const R top = n <= 4 ? type : c;
            t.push_back({eq(n), n == 1 ? mat : eq(n - 1), n == 7 ? nom : eq(n + 1), n == 1 ? type : (n == 7 ? c : top),
                         cost(n), cost(n)});
            t.push_back(
                {cost(n), n == 1 ? lab : cost(n - 1), n == 7 ? inner : cost(n + 1), eq(n), labour(n), labour(n)});
            t.push_back(
                {labour(n), n == 1 ? weight : labour(n - 1), n == 7 ? outer : labour(n + 1), cost(n), fw(n), fw(n)});
            t.push_back({fw(n), n == 1 ? fw(7) : fw(n - 1), n == 7 ? outer : fw(n + 1), labour(n),
                         n == 1 ? type : (n == 7 ? c : top), n == 7 ? type : eq(n + 1)});
        }
        return t;
    }();
    return table;
}

// Name and index must both match, because the four fitting names each occur in seven rows. Returns
// null for a box without a row, which includes "@type": that name appears only as a destination.
const LibraryNeighbours* FindLibraryNeighbours(std::string_view name, int index)
{
    for (const auto& row : LibraryNeighbourTable())
        if (row.box.name == name && row.box.index == index) return &row;
    return nullptr;
}

}  // namespace quella
