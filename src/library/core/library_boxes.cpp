/*
 * Keeps a text and a record-unit value for each number box, so drawing, storing and checking never
 * depend on reading the window back. Draw, Blank and Stored note in `given` how the record's value
 * shows and clear the typed mark; Edit sets the mark and converts the text once. StoreInto and
 * NewDiameter use the mark to decide which values to write, and SaveRefusal judges the held texts.
 * The units and the decimal character are held by reference, so both must outlive the object.
 */
#include "library/core/library_boxes.h"

#include <cmath>

#include "project/numbers.h"

namespace quella {

namespace {

bool isWhole(double v) { return std::floor(v) == v; }

// Slot 0, or one past the last, gives a shared default entry, so callers can format a box without
// first testing whether a diameter is shown. Otherwise the reference points into the record and
// lives only as long as it does.
const PipeDiameterEntry& entryOf(const PipeMaterialRecord& record, int slot)
{
    static const PipeDiameterEntry none{};
    return slot >= 1 && slot <= PipeLibraryDiameterSlots ? record.Diameters[static_cast<std::size_t>(slot)] : none;
}

}  // namespace

std::string_view LibrarySaveMessage(LibrarySaveRefusal refusal)
{
    switch (refusal) {
    case LibrarySaveRefusal::FittingLengths:
        return "All Fitting Equivalent Lengths Should Be Given For the Current Diameter.";
    case LibrarySaveRefusal::NoDiameter:
        return "At least one diameter with fitting data should be provided for this pipe.";
    case LibrarySaveRefusal::InnerDiameter: return "An inner diameter must be entered for this pipe diameter.";
    case LibrarySaveRefusal::NoNewDiameter:
        return "You must enter a value for the new pipe diameter before you can add it to the pipe database.  Please "
               "enter this diameter or cancel.";
    case LibrarySaveRefusal::NewDiameterNotNumeric:
        return "You must enter a numeric value for a new pipe diameter.  Please enter this diameter or cancel.";
    case LibrarySaveRefusal::NewDiameterNotAboveZero:
        return "A new pipe diameter must be greater than 0.  Please enter this diameter or cancel.";
    case LibrarySaveRefusal::None: break;
    }
    return {};
}

bool IsLibraryInputDataError(LibrarySaveRefusal refusal)
{
    return refusal == LibrarySaveRefusal::FittingLengths || refusal == LibrarySaveRefusal::NoDiameter ||
           refusal == LibrarySaveRefusal::InnerDiameter;
}

LibraryBoxValues::LibraryBoxValues(const LibraryUnits& units, const std::string& decimalChar)
    : units_(units), dec_(decimalChar)
{}

int LibraryBoxValues::Add(LibraryBox box)
{
    Held h;
    h.box = std::move(box);
    boxes_.push_back(std::move(h));
    return Count() - 1;
}

// The stored float goes out as it is when the box has no selector. For diameters and fitting
// weights the base unit also skips the format, so no stored decimals are hidden.
std::string LibraryBoxValues::ShownText(int i, const PipeMaterialRecord& record, const PipeDiameterEntry& entry) const
{
    const LibraryBox& b = Box(i);
    if (b.cValue) return std::to_string(record.CValue);
    const float x = LibraryMember(entry, b.kind, b.fitting);
    if (b.selector < 0) return SingleToText(x, dec_);
    const double v = units_.FromUnit(b.selector, b.baseUnit, x);
    const bool base = units_.SelectorUnit(b.selector) == b.baseUnit;
    switch (b.kind) {
    case LibraryValue::Inner:
    case LibraryValue::Outer: return base ? SingleToText(x, dec_) : FormatNumber(v, "0.0##", dec_);
    case LibraryValue::MaterialCost:
    case LibraryValue::LaborHours:
    // Testing for a whole number first shows 12 as "12", where the pattern would force a decimal
    // and give "12.0".
    case LibraryValue::Weight: return isWhole(v) ? DoubleToText(v, dec_) : FormatNumber(v, "0.0###", dec_);
    case LibraryValue::FitEquivLength: return FormatNumber(v, "0.0", dec_);
    case LibraryValue::FitWeight: return base ? SingleToText(x, dec_) : FormatNumber(v, "0.0", dec_);
    default: return SingleToText(x, dec_);
    }
}

std::string LibraryBoxValues::NominalText(float inch) const
{
    if (units_.SelectorUnit(LibraryDiameterSelector) == "inch") return SingleToText(inch, dec_);
    const double v = units_.FromUnit(LibraryDiameterSelector, "inch", inch);
    return isWhole(v) ? DoubleToText(v, dec_) : FormatNumber(v, "##0.0##", dec_);
}

bool LibraryBoxValues::ShowsOtherUnit(int i) const
{
    const LibraryBox& b = Box(i);
    return b.selector >= 0 && units_.SelectorUnit(b.selector) != b.baseUnit;
}

// Converts with the unit the selector shows at the time of the call, so it has to run before that
// unit changes.
double LibraryBoxValues::ToBase(const Held& h, double shown) const
{
    return h.box.selector >= 0 ? units_.ToUnit(h.box.selector, h.box.baseUnit, shown) : shown;
}

double LibraryBoxValues::RecordValue(const Held& h, const PipeMaterialRecord& record,
                                     const PipeDiameterEntry& entry) const
{
    return h.box.cValue ? record.CValue : LibraryMember(entry, h.box.kind, h.box.fitting);
}

// The index comes from the address of `h`, so `h` must be an element of boxes_ and not a copy.
// Text and value stay untouched, which lets Stored renew the reference text without altering what
// the box shows.
void LibraryBoxValues::Give(Held& h, const PipeMaterialRecord& record, const PipeDiameterEntry& entry)
{
    h.given = ShownText(static_cast<int>(&h - boxes_.data()), record, entry);
    h.typed = false;
}

std::vector<std::string> LibraryBoxValues::Draw(const PipeMaterialRecord& record, int slot)
{
    const PipeDiameterEntry& entry = entryOf(record, slot);
    std::vector<std::string> texts;
    texts.reserve(boxes_.size());
    for (Held& h : boxes_) {
        Give(h, record, entry);
        // With no diameter shown, `given` still holds the text of the default entry while the box
        // is blank. StoreInto therefore compares with `given` only for the C value or a real slot.
        const bool shown = h.box.cValue || slot >= 1;
        h.text = shown ? h.given : std::string();
        h.value = shown ? RecordValue(h, record, entry) : 0;
        texts.push_back(h.text);
    }
    return texts;
}

void LibraryBoxValues::Blank(const PipeMaterialRecord& record)
{
    for (Held& h : boxes_) {
        Give(h, record, entryOf(record, 0));
        h.text.clear();
        h.value = 0;
    }
}

void LibraryBoxValues::Edit(int i, const std::string& text)
{
    Held& h = boxes_[static_cast<std::size_t>(i)];
    h.text = text;
    // The value is fixed here in the record's unit; a later change of the selector does not
    // reinterpret it.
    h.value = ToBase(h, TextToDouble(text, dec_));
    h.typed = true;
}

bool LibraryBoxValues::AnyTyped() const
{
    for (const Held& h : boxes_)
        if (h.typed) return true;
    return false;
}

// Only proposes a text and leaves the held text and value as they are. For example, 2.346 with 2
// decimals gives 2.35, while 2.35 gives nothing.
std::optional<std::string> LibraryBoxValues::RoundedOnLeaving(int i, int decimals) const
{
    const Held& h = boxes_[static_cast<std::size_t>(i)];
    const std::string t = Trim(h.text);
    if (!h.typed || !ShowsOtherUnit(i) || !IsNumeric(t, dec_)) return std::nullopt;
    const double typed = TextToDouble(t, dec_);
    const double rounded = RoundToDecimals(typed, decimals);
    if (rounded == typed) return std::nullopt;
    return DoubleToText(rounded, dec_);
}

void LibraryBoxValues::StoreInto(PipeMaterialRecord& record, int slot) const
{
    for (const Held& h : boxes_) {
        if (!h.typed) continue;
        // Retyping the shown text must not replace the exact value with a converted one. An inner
        // diameter of 4.026 inch shows as 102.26 in mm; converting that back would store about
        // 4.02598 instead.
        if ((h.box.cValue || slot >= 1) && h.text == h.given) continue;
        if (h.box.cValue) {
            // A number that rounds below 1 yields nothing, and the record keeps its old C value.
            if (auto c = CValueToStore(h.value)) record.CValue = *c;
            continue;
        }
        if (slot < 1) continue;
        LibraryMember(record.Diameters[static_cast<std::size_t>(slot)], h.box.kind, h.box.fitting) =
            RoundForLibrary(h.box.kind, h.value);
    }
}

void LibraryBoxValues::Stored(const PipeMaterialRecord& record, int slot)
{
    // Must run after StoreInto, with the same record and slot: clearing the typed mark earlier
    // would make StoreInto skip the box.
    for (Held& h : boxes_) Give(h, record, entryOf(record, slot));
}

void LibraryBoxValues::ForgetEdits()
{
    for (Held& h : boxes_) h.typed = false;
}

void LibraryBoxValues::EditNominal(const std::string& text)
{
    nominal_.text = text;
    // The inch value is taken while the unit the user typed in is still selected;
    // ConvertWhileAdding later rebuilds the text from it.
    nominal_.inch = units_.ToUnit(LibraryDiameterSelector, "inch", TextToDouble(Trim(text), dec_));
}

// Call this once the selector already shows the new unit, since ShownText asks for the unit as it
// stands. Neither the typed marks nor `given` change, so a converted box does not start to count
// as typed.
std::vector<std::pair<int, std::string>> LibraryBoxValues::ConvertWhileAdding(int selector,
                                                                              const PipeMaterialRecord& record,
                                                                              int slot)
{
    const PipeDiameterEntry& entry = entryOf(record, slot);
    std::vector<std::pair<int, std::string>> rewrites;
    for (Held& h : boxes_) {
        // Blank boxes stay blank; converting them would put a 0 where the user entered nothing.
        if (h.box.selector != selector || h.box.cValue || Trim(h.text).empty()) continue;
        // An untyped box takes its value from the shown diameter, because after Stored or
        // ForgetEdits the held value may still be the one last typed. With no slot, the held value
        // is the only source.
        const double base = !h.typed && slot >= 1 ? LibraryMember(entry, h.box.kind, h.box.fitting) : h.value;
        // ShownText reads from an entry, so the value is placed in a temporary one. The narrowing
        // to float affects the text only; h.value keeps the double, and repeated unit changes add
        // no rounding.
        PipeDiameterEntry shown{};
        LibraryMember(shown, h.box.kind, h.box.fitting) = static_cast<float>(base);
        const int i = static_cast<int>(&h - boxes_.data());
        h.text = ShownText(i, record, shown);
        h.value = base;
        rewrites.emplace_back(i, h.text);
    }
    if (selector == LibraryDiameterSelector && !Trim(nominal_.text).empty())
        nominal_.text = NominalText(static_cast<float>(nominal_.inch));
    return rewrites;
}

// With a slot, untyped boxes keep the value in `start`. The nominal diameter is not touched here;
// NewNominalInch gives it separately.
PipeDiameterEntry LibraryBoxValues::NewDiameter(PipeDiameterEntry start, int slot) const
{
    for (const Held& h : boxes_) {
        if (h.box.cValue) continue;
        if (h.typed || slot < 1) LibraryMember(start, h.box.kind, h.box.fitting) = RoundForLibrary(h.box.kind, h.value);
    }
    return start;
}

float LibraryBoxValues::NewNominalInch() const { return RoundNominalForLibrary(nominal_.inch); }

bool LibraryBoxValues::ShowsNoNumber(const std::string& text) const
{
    const std::string t = Trim(text);
    return t.empty() || TextToDouble(t, dec_) == 0;
}

// The order decides which message the user sees. While adding, the fitting lengths are checked
// only once a new diameter has been typed; with that box blank, a missing inner diameter is
// reported before the missing nominal one.
LibrarySaveRefusal LibraryBoxValues::SaveRefusal(bool adding, bool diameterShown, bool listEmpty) const
{
    const std::string nominal = Trim(nominal_.text);
    if (adding ? !nominal.empty() : diameterShown) {
        for (const Held& h : boxes_)
            if (!h.box.cValue && h.box.kind == LibraryValue::FitEquivLength && ShowsNoNumber(h.text))
                return LibrarySaveRefusal::FittingLengths;
    }
    if (listEmpty && !adding) return LibrarySaveRefusal::NoDiameter;
    for (const Held& h : boxes_)
        if (!h.box.cValue && h.box.kind == LibraryValue::Inner && ShowsNoNumber(h.text))
            return LibrarySaveRefusal::InnerDiameter;
    if (!adding) return LibrarySaveRefusal::None;
    if (nominal.empty()) return LibrarySaveRefusal::NoNewDiameter;
    if (!IsNumeric(nominal, dec_)) return LibrarySaveRefusal::NewDiameterNotNumeric;
    // Tested after the rounding used for storing: 0.00000004 inch rounds to 0 at 7 decimals and is
    // refused. The negated comparison refuses a NaN too.
    if (!(NewNominalInch() > 0)) return LibrarySaveRefusal::NewDiameterNotAboveZero;
    return LibrarySaveRefusal::None;
}

}  // namespace quella
