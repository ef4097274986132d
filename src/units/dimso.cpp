/*
 * Converts values between measurement units, simple ones or composites such as length over time,
 * and renders, parses, enumerates and formats the unit texts. A data object owns the lists of
 * units; a quantity strings several lists together, operators included; a unit object adds one
 * selected index per component. The conversions first turn a group number, a text or another unit
 * object into a vector of such indices, then hand two vectors to Walk, which carries the value
 * component by component. Lists are shared between quantities, so a unit added to a list shows up
 * in every composite that uses it. Components must be in place before a unit object is bound,
 * because binding fixes the number of selections.
 */
#include "units/dimso.h"

#include <cmath>

#include "units/dimso_server.h"
#include "units/unit_text.h"

namespace quella {

// ---------------------------------------------------------------- DimsoObject

DimsoObject::DimsoObject(std::shared_ptr<DimsoServer> server, Kind kind) : server_(std::move(server)), kind_(kind)
{
    if (server_) server_->Enter(kind_);
}

DimsoObject::~DimsoObject()
{
    // The body runs before server_ is released, so the server is still alive for this call, which
    // pairs with Enter in the constructor.
    if (server_) server_->Leave(kind_);
}

// ---------------------------------------------------------------- CDimsoList

CDimsoList::CDimsoList(std::shared_ptr<DimsoServer> server, std::string name, int kind)
    : DimsoObject(std::move(server), Kind::List), kind_(kind), name_(std::move(name))
{}

// An empty symbol is answered with -1 up front, so the multiply operator's empty text can't be
// found this way.
int CDimsoList::FindUnit(std::string_view symbol) const
{
    if (symbol.empty()) return -1;
    for (std::size_t i = 0; i < symbols_.size(); ++i)
        if (EqualsNoCase(symbols_[i], symbol)) return static_cast<int>(i);
    return -1;
}

// Walk both multiplies and divides by the factor, hence the ban on zero. Negative factors pass.
bool CDimsoList::IsUsableFactor(double factor) { return std::isfinite(factor) && factor != 0.0; }

bool CDimsoList::IsUsableOffset(double offset) { return std::isfinite(offset); }

// The five vectors are parallel and share one index. Both checks come before the first push_back,
// so a refused unit leaves them all at equal length.
int CDimsoList::AddUnit(std::string symbol, std::string description, std::string decimals, double factor, double offset)
{
    if (!IsUsableFactor(factor) || !IsUsableOffset(offset)) return -1;
    symbols_.push_back(std::move(symbol));
    descriptions_.push_back(std::move(description));
    decimals_.push_back(std::move(decimals));
    factors_.push_back(factor);
    offsets_.push_back(offset);
    return Count() - 1;
}

// The unit index is stored unchecked. One outside the list later reads as an empty text, and Walk
// leaves out its half of the step.
int CDimsoList::AddGroupUnit(int unitIndex)
{
    groups_.push_back(unitIndex);
    return GetGroupCount() - 1;
}

void CDimsoList::SetGroupUnit(int group, int unitIndex)
{
    if (group < 0) return;
    // With two groups stored, setting group 4 grows the table to five entries; groups 2 and 3 then
    // point at unit 0.
    if (group >= GetGroupCount()) groups_.resize(static_cast<std::size_t>(group) + 1, 0);
    groups_[static_cast<std::size_t>(group)] = unitIndex;
}

int CDimsoList::GetGroupUnit(int group) const
{
    if (group < 0 || group >= GetGroupCount()) return -1;
    return groups_[static_cast<std::size_t>(group)];
}

std::string CDimsoList::UnitDisplay(int index) const
{
    return HasUnit(index) ? symbols_[static_cast<std::size_t>(index)] : std::string();
}

std::string CDimsoList::UnitDescription(int index) const
{
    return HasUnit(index) ? descriptions_[static_cast<std::size_t>(index)] : std::string();
}

std::string CDimsoList::UnitDecimalString(int index) const
{
    return HasUnit(index) ? decimals_[static_cast<std::size_t>(index)] : std::string();
}

// Outside the list the factor 1 here and the offset 0 below are the values that leave a conversion
// step without effect.
double CDimsoList::Factor(int index) const { return HasUnit(index) ? factors_[static_cast<std::size_t>(index)] : 1.0; }

double CDimsoList::Offset(int index) const { return HasUnit(index) ? offsets_[static_cast<std::size_t>(index)] : 0.0; }

// ---------------------------------------------------------------- CDimsoSet

CDimsoSet::CDimsoSet(std::shared_ptr<DimsoServer> server, std::string name, std::string title, int id)
    : DimsoObject(std::move(server), Kind::Set), name_(std::move(name)), title_(std::move(title)), id_(id)
{}

// ---------------------------------------------------------------- CDimsoUnit

CDimsoUnit::CDimsoUnit(std::shared_ptr<DimsoServer> server) : DimsoObject(std::move(server), Kind::Unit) {}

// The selections get one entry per component present at this moment. A component added to the
// quantity later has no entry until Bind runs again, which also puts every selection back to 0.
void CDimsoUnit::Bind(std::shared_ptr<CDimsoSet> quantity)
{
    quantity_ = std::move(quantity);
    selections_.assign(quantity_ ? quantity_->Components().size() : 0, 0);
}

// The bound is the quantity's component count, not the number of selections, since the two can
// differ when a shared quantity has grown after binding. Callers treat nullptr as "no such
// component".
const CDimsoList* CDimsoUnit::List(std::size_t component) const
{
    if (!quantity_ || component >= quantity_->Components().size()) return nullptr;
    return quantity_->Components()[component].get();
}

std::string CDimsoUnit::UnitDescription() const
{
    std::string out;
    for (std::size_t c = 0; c < selections_.size(); ++c)
        if (const CDimsoList* list = List(c)) out += list->UnitDescription(selections_[c]);
    return out;
}

// Only the first component decides the decimals: a value in km/h is formatted by the entry for km.
std::string CDimsoUnit::UnitDecimalString() const
{
    const CDimsoList* list = selections_.empty() ? nullptr : List(0);
    return list ? list->UnitDecimalString(selections_[0]) : std::string();
}

std::string CDimsoUnit::Name() const { return quantity_ ? quantity_->Name() : std::string(); }

std::string CDimsoUnit::Title() const { return quantity_ ? quantity_->Title() : std::string(); }

std::string CDimsoUnit::UnitDisplay() const
{
    std::string out;
    for (std::size_t c = 0; c < selections_.size(); ++c)
        if (const CDimsoList* list = List(c)) out += list->UnitDisplay(selections_[c]);
    return out;
}

// Reads the text from left to right, taking for each component the longest symbol that fits at the
// current position. With "m" and "mm" in the first list, "mm/s" takes "mm", then "/", then "s";
// taking "m" first would leave "m/s", where the operator no longer fits. There is no backtracking,
// and text left over after the last component does not prevent a match.
bool CDimsoUnit::Match(std::string_view text, Selection& out) const
{
    if (!quantity_ || selections_.empty()) return false;
    Selection found(selections_.size(), 0);
    std::size_t p = 0;
    for (std::size_t c = 0; c < selections_.size(); ++c) {
        const CDimsoList* list = List(c);
        if (!list || p >= text.size()) return false;
        const std::string_view rest = text.substr(p);
        int best = -1;
        std::size_t bestLength = 0;
        for (int i = 0; i < list->Count(); ++i) {
            const std::string symbol = list->UnitDisplay(i);
            // Only a strictly longer symbol replaces the best one, so of two symbols that differ
            // only in case the earlier in the list wins.
            if (symbol.empty() || symbol.size() <= bestLength) continue;
            if (StartsWithNoCase(rest, symbol)) {
                best = i;
                bestLength = symbol.size();
            }
        }
        if (best < 0) return false;
        found[c] = best;
        p += bestLength;
    }
    // The result is handed over only after every component has matched, so a failed match leaves
    // the caller's selection untouched.
    out = std::move(found);
    return true;
}

bool CDimsoUnit::SetUnitDisplay(std::string_view text)
{
    Selection found;
    if (!Match(text, found)) return false;
    selections_ = std::move(found);
    return true;
}

int CDimsoUnit::UnitId() const { return quantity_ ? quantity_->Id() : -1; }

// Quantities are compared by identity, not by name: equal quantities from two loaded files do not
// count as equal. An unbound unit object equals nothing, not even itself.
bool CDimsoUnit::IsEqual(const std::shared_ptr<CDimsoUnit>& other) const
{
    return other && quantity_ && other->quantity_ == quantity_ && other->selections_ == selections_;
}

void CDimsoUnit::SetEqual(const std::shared_ptr<CDimsoUnit>& other)
{
    if (!other || other.get() == this) return;
    quantity_ = other->quantity_;
    selections_ = other->selections_;
}

std::shared_ptr<CDimsoList> CDimsoUnit::GetDimsoList(int index) const
{
    if (!quantity_ || index < 0 || static_cast<std::size_t>(index) >= selections_.size() ||
        static_cast<std::size_t>(index) >= quantity_->Components().size())
        return nullptr;
    return quantity_->Components()[static_cast<std::size_t>(index)];
}

// A component whose list has no such group keeps its selection. The operator lists are built
// without groups, so they normally stay at their single entry.
bool CDimsoUnit::SetGroup(int group)
{
    if (group < 0) return false;
    bool changed = false;
    for (std::size_t c = 0; c < selections_.size(); ++c) {
        const CDimsoList* list = List(c);
        if (!list || group >= list->GetGroupCount()) continue;
        const int unit = list->GetGroupUnit(group);
        if (selections_[c] != unit) {
            selections_[c] = unit;
            changed = true;
        }
    }
    return changed;
}

// Applies the same rule as SetGroup to a copy. Starting from the current selections means that a
// list without the group contributes the selected unit, and an out-of-range group yields the
// current selections unchanged.
CDimsoUnit::Selection CDimsoUnit::GroupSelection(int group) const
{
    Selection out = selections_;
    for (std::size_t c = 0; c < out.size(); ++c) {
        const CDimsoList* list = List(c);
        if (list && group >= 0 && group < list->GetGroupCount()) out[c] = list->GetGroupUnit(group);
    }
    return out;
}

double CDimsoUnit::Walk(const Selection& from, const Selection& to, double value) const
{
    const double passed = value;
    bool inverted = false;
    for (std::size_t c = 0; c < selections_.size(); ++c) {
        const CDimsoList* list = List(c);
        // A missing list gives back the original value rather than one converted only partway.
        if (!list) return passed;
        if (list->IsSymbol()) {
            // The inversion holds for all following components until a multiply operator ends it;
            // a dash leaves it as it is.
            if (list->ListType() == CDimsoList::Divide) inverted = true;
            if (list->ListType() == CDimsoList::Multiply) inverted = false;
            continue;
        }
        const int a = c < from.size() ? from[c] : -1;
        const int b = c < to.size() ? to[c] : -1;
        // Equal units are skipped, which spares the value the rounding of a trip to the base unit
        // and back.
        if (a == b) continue;
        // An index outside the list leaves that half of the step out: the value is
        // taken as already in the base unit, or is left in it.
        double base = value;
        if (list->HasUnit(a)) base = inverted ? value / list->Factor(a) : (value + list->Offset(a)) * list->Factor(a);
        value = base;
        if (list->HasUnit(b)) value = inverted ? base * list->Factor(b) : base / list->Factor(b) - list->Offset(b);
    }
    return value;
}

// Without `reverse` the value is taken as being in the group's units and comes back in the
// selected ones; `reverse` goes the other way. The other conversions with this flag follow the
// same pattern, with the argument's units as the source by default.
double CDimsoUnit::ConvertByGroupNo(int group, double value, bool reverse) const
{
    if (group < 0 || !quantity_) return value;
    const Selection grouped = GroupSelection(group);
    return reverse ? Walk(selections_, grouped, value) : Walk(grouped, selections_, value);
}

double CDimsoUnit::ConvertByUnit(std::string_view unitText, double value, bool reverse) const
{
    Selection matched;
    if (!Match(unitText, matched)) return value;
    return reverse ? Walk(selections_, matched, value) : Walk(matched, selections_, value);
}

double CDimsoUnit::Convert(std::string_view fromText, std::string_view toText, double value) const
{
    Selection from, to;
    if (!Match(fromText, from) || !Match(toText, to)) return value;
    return Walk(from, to, value);
}

double CDimsoUnit::ConvertByObject(const std::shared_ptr<CDimsoUnit>& other, double value, bool reverse) const
{
    if (!other) return value;
    // Two different quantities give 0, unlike a missing object, which gives the value back.
    if (!quantity_ || other->quantity_ != quantity_) return 0.0;
    return reverse ? Walk(selections_, other->selections_, value) : Walk(other->selections_, selections_, value);
}

double CDimsoUnit::ConvertGroups(int fromGroup, int toGroup, double value) const
{
    if (fromGroup < 0 || toGroup < 0 || !quantity_) return value;
    return Walk(GroupSelection(fromGroup), GroupSelection(toGroup), value);
}

// The selected units matter here only for components whose list lacks the group. By default the
// text's units are the source and the group's units the target.
double CDimsoUnit::ConvertGroupUnit(int group, std::string_view unitText, double value, bool reverse) const
{
    Selection matched;
    if (group < 0 || !Match(unitText, matched)) return value;
    const Selection grouped = GroupSelection(group);
    return reverse ? Walk(grouped, matched, value) : Walk(matched, grouped, value);
}

// Multiplies the sizes of the non-operator lists: two lengths over three times make 6. A quantity
// made up of operators alone counts 0.
int CDimsoUnit::GetEnumDisplayCount() const
{
    long long count = 1;
    bool any = false;
    for (std::size_t c = 0; c < selections_.size(); ++c) {
        const CDimsoList* list = List(c);
        if (!list || list->IsSymbol()) continue;
        any = true;
        count *= list->Count();
        if (count == 0) return 0;
        // Capping inside the loop keeps the product small enough never to overflow, while a later
        // empty list still brings the result to 0.
        if (count > 32767) count = 32767;  // the count is a 16-bit number
    }
    return any ? static_cast<int>(count) : 0;
}

// Treats the index as a mixed-radix number whose last component changes fastest. With {m, km}, "/"
// and {s, min, h}, index 4 gives 4 % 3 = 1, "min", then 4 / 3 = 1, "km", so the text is "km/min".
std::string CDimsoUnit::GetEnumDisplay(int index) const
{
    const int count = GetEnumDisplayCount();
    if (index < 0 || index >= count) return {};
    std::vector<std::string> parts(selections_.size());
    long long radix = 1;
    for (std::size_t c = selections_.size(); c-- > 0;) {
        const CDimsoList* list = List(c);
        if (!list) return {};
        if (list->IsSymbol()) {
            parts[c] = list->UnitDisplay(0);
            continue;
        }
        const int n = list->Count();
        if (n <= 0) return {};
        // Past the index every further digit is 0: the radix stops growing there,
        // so no composite, however long, overflows it.
        parts[c] = list->UnitDisplay(radix > index ? 0 : static_cast<int>((index / radix) % n));
        if (radix <= index) radix *= n;
    }
    std::string out;
    for (const auto& part : parts) out += part;
    return out;
}

bool CDimsoUnit::IsUnitSymbol(int component) const
{
    if (component < 0 || static_cast<std::size_t>(component) >= selections_.size()) return false;
    const CDimsoList* list = List(static_cast<std::size_t>(component));
    return list && list->IsSymbol();
}

std::string CDimsoUnit::FormatValue(double value) const { return FormatWithDecimals(value, UnitDecimalString()); }

// Only the first component of the text is looked up, by the longest fitting symbol, and only to
// choose the decimals. The value itself is not converted.
std::string CDimsoUnit::FormatUnitValue(double value, std::string_view unitText) const
{
    const CDimsoList* list = selections_.empty() ? nullptr : List(0);
    if (!list || unitText.empty()) return FormatGeneral(value);
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < list->Count(); ++i) {
        const std::string symbol = list->UnitDisplay(i);
        if (!symbol.empty() && symbol.size() > bestLength && StartsWithNoCase(unitText, symbol)) {
            best = i;
            bestLength = symbol.size();
        }
    }
    if (best < 0) return FormatGeneral(value);
    return FormatWithDecimals(value, list->UnitDecimalString(best));
}

// An out-of-range group shows the currently selected units here, whereas GetGroupDecimalString
// answers it with an empty text.
std::string CDimsoUnit::GetGroupDisplay(int group) const
{
    const Selection grouped = GroupSelection(group);
    std::string out;
    for (std::size_t c = 0; c < grouped.size(); ++c)
        if (const CDimsoList* list = List(c)) out += list->UnitDisplay(grouped[c]);
    return out;
}

std::string CDimsoUnit::GetGroupDecimalString(int group) const
{
    const CDimsoList* list = selections_.empty() ? nullptr : List(0);
    if (!list || group < 0 || group >= list->GetGroupCount()) return {};
    return list->UnitDecimalString(list->GetGroupUnit(group));
}

int CDimsoUnit::UnitNumber(int component) const
{
    if (component < 0 || static_cast<std::size_t>(component) >= selections_.size()) return -1;
    return selections_[static_cast<std::size_t>(component)];
}

// The component is checked but the unit index is not; one outside the list displays as empty text
// and is skipped by Walk.
void CDimsoUnit::SetUnitNumber(int component, int unitIndex)
{
    if (component < 0 || static_cast<std::size_t>(component) >= selections_.size()) return;
    selections_[static_cast<std::size_t>(component)] = unitIndex;
}

// ---------------------------------------------------------------- CDimsoData

CDimsoData::CDimsoData(std::shared_ptr<DimsoServer> server, int id)
    : DimsoObject(std::move(server), Kind::Data), id_(id)
{
    MakeOperatorLists();
}

// When a shared_ptr owned this object, weak references to it have already expired at this point.
// The base destructor, and with it Leave, runs only afterwards.
CDimsoData::~CDimsoData()
{
    if (Server()) Server()->ForgetExpiredFiles();
}

// Assigns lists_ as a whole, so any list already there is dropped; it has to run before other
// lists are added. Each operator needs its one entry at index 0, because display and enumeration
// read the symbol from there. The multiply entry is empty so that factors are written side by
// side, as in "kNm".
void CDimsoData::MakeOperatorLists()
{
    auto divide = std::make_shared<CDimsoList>(Server(), "/", CDimsoList::Divide);
    divide->AddUnit("/", "/", "", 1.0, 0.0);
    auto multiply = std::make_shared<CDimsoList>(Server(), "*", CDimsoList::Multiply);
    multiply->AddUnit("", "", "", 1.0, 0.0);
    auto dash = std::make_shared<CDimsoList>(Server(), "-", CDimsoList::Dash);
    dash->AddUnit("-", "-", "", 1.0, 0.0);
    lists_ = {std::move(divide), std::move(multiply), std::move(dash)};
}

void CDimsoData::ClearData()
{
    units_.clear();
    quantities_.clear();
    lists_.clear();
    MakeOperatorLists();
    fileName_.clear();
    filePath_.clear();
    if (Server()) {
        // These counters belong to the server, not to this object, so clearing resets them for
        // everything that shares the server.
        Server()->Load().lineNumber = 0;
        Server()->Load().messageCount = 0;
    }
}

std::shared_ptr<CDimsoUnit> CDimsoData::GetUnit(int index) const
{
    if (index < 0 || index >= GetUnitCount()) return nullptr;
    return units_[static_cast<std::size_t>(index)];
}

// The list gets the quantity's name, which is how AddMultiUnit finds it later as part of a
// composite. It starts without units, so selection 0 becomes meaningful once the first unit is
// added.
std::shared_ptr<CDimsoUnit> CDimsoData::CreateUnit(std::string name, std::string title, int id)
{
    // The name is copied here and moved only in the next statement; swapping the two would leave
    // the list nameless.
    auto list = std::make_shared<CDimsoList>(Server(), name);
    auto quantity = std::make_shared<CDimsoSet>(Server(), std::move(name), std::move(title), id);
    quantity->AddComponent(list);
    auto unit = std::make_shared<CDimsoUnit>(Server());
    unit->Bind(quantity);
    lists_.push_back(std::move(list));
    quantities_.push_back(std::move(quantity));
    units_.push_back(unit);
    return unit;
}

// The new unit object has no components and so matches no text yet. AddMultiUnit must follow once
// per component in reading order, operators included, for example a length list, "/" and a time
// list.
std::shared_ptr<CDimsoUnit> CDimsoData::CreateMultiUnit(std::string name, std::string title, int id)
{
    auto quantity = std::make_shared<CDimsoSet>(Server(), std::move(name), std::move(title), id);
    auto unit = std::make_shared<CDimsoUnit>(Server());
    unit->Bind(quantity);
    quantities_.push_back(std::move(quantity));
    units_.push_back(unit);
    return unit;
}

// The first match wins, so the operators at the front take precedence over a later list of the
// same name, and an earlier list over its duplicate.
std::shared_ptr<CDimsoList> CDimsoData::FindList(std::string_view name) const
{
    for (const auto& list : lists_)
        if (EqualsNoCase(list->Name(), name)) return list;
    return nullptr;
}

bool CDimsoData::AddMultiUnit(const std::shared_ptr<CDimsoUnit>& unit, std::string_view listName)
{
    if (!unit || !unit->Quantity()) return false;
    auto list = FindList(listName);
    if (!list) return false;
    unit->Quantity()->AddComponent(std::move(list));
    // Binding again gives the new component its selection and resets the others to 0, so units
    // should be chosen only after the last component is added. Bind takes its argument by value,
    // so passing the object's own quantity is fine.
    unit->Bind(unit->Quantity());
    return true;
}

std::shared_ptr<CDimsoUnit> CDimsoData::FindUnitId(int id) const
{
    for (const auto& unit : units_)
        if (unit->UnitId() == id) return unit;
    return nullptr;
}

std::shared_ptr<CDimsoUnit> CDimsoData::FindUnitName(std::string_view name) const
{
    for (const auto& unit : units_)
        if (unit->Quantity() && EqualsNoCase(unit->Quantity()->Name(), name)) return unit;
    return nullptr;
}

void CDimsoData::SetGroup(int group)
{
    for (const auto& unit : units_) unit->SetGroup(group);
}

std::string CDimsoData::GetUnitName(int index) const
{
    auto unit = GetUnit(index);
    return unit ? unit->Name() : std::string();
}

}  // namespace quella
