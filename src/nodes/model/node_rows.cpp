/*
 * Turns node entries into box texts and box texts back into values to store. Row numbers and the
 * first position both count from 1 and are mapped onto the list that Refresh rebuilds. ColumnText
 * converts from the base unit and formats, ValueFromBox parses and converts back; the formatted
 * text may carry fewer digits than the entry, so going out and back can change a value.
 */
#include "nodes/model/node_rows.h"

#include <cmath>

#include "project/fieldattributes.h"
#include "project/numbers.h"

namespace quella::nodes {

pipedata::UnitColumn UnitColumnOf(NodeColumn column)
{
    using pipedata::UnitColumn;
    switch (column) {
    case NodeColumn::KFactor: return UnitColumn::KFactor;
    case NodeColumn::PressEstimate: return UnitColumn::PressEstimate;
    case NodeColumn::Elevation: return UnitColumn::Elevation;
    case NodeColumn::NonSprinklerFlow: return UnitColumn::NonSprinklerFlow;
    case NodeColumn::SprinklerArea: return UnitColumn::SprinklerArea;
    case NodeColumn::AreaGroup: break;
    }
    // An area group has no unit; this value just completes the function, and ColumnText and
    // ValueFromBox do not ask for it.
    return UnitColumn::Elevation;
}

void NodeRows::Refresh(const Project& project) { list_ = BuildNodeList(project); }

const NodeEntry* NodeRows::Row(int row) const
{
    // Both counts start at 1: with first_ at 3, row 2 is list position 4, index 3. A row outside
    // the window or past the end of the list gives nullptr.
    const long p = static_cast<long>(first_) + row - 1;
    if (row < 1 || row > rows_ || p < 1 || p > static_cast<long>(list_.size())) return nullptr;
    return &list_[static_cast<std::size_t>(p - 1)];
}

NodeEntry* NodeRows::Row(int row) { return const_cast<NodeEntry*>(static_cast<const NodeRows*>(this)->Row(row)); }

std::string NodeNumberText(const NodeEntry* entry) { return entry ? entry->label : "0"; }

std::string ColumnText(const NodeEntry* e, NodeColumn column, const pipedata::PipeRowUnits& units,
                       const std::string& dec, int decimalsKept, double maximumShown)
{
    const std::string picture = PictureHoldingDecimals("##0.0#", decimalsKept);
    auto shown = [&](double base) { return FormatNumber(units.FromBase(UnitColumnOf(column), base), picture, dec); };
    switch (column) {
    case NodeColumn::KFactor: {
        if (!e) return "0";
        // Words are caught before the number conversion, and a zero returns ahead of the picture,
        // which would write it as "0.0".
        if (IsKFactorWord(e->kFactor)) return e->kFactor;
        const double k = TextToDouble(e->kFactor, dec);
        if (k == 0) return "0";
        if (units.ShowsBase(pipedata::UnitColumn::KFactor)) return shown(k);
        return pipedata::KFactorShownText(units, units.FromBase(pipedata::UnitColumn::KFactor, k), decimalsKept,
                                          maximumShown, picture, dec);
    }
    case NodeColumn::PressEstimate: return shown(e ? e->pressEstimate : 0);
    case NodeColumn::Elevation: return shown(e ? e->elevation : 0);
    case NodeColumn::NonSprinklerFlow: return shown(e ? e->nonSprinklerFlow : 0);
    case NodeColumn::SprinklerArea: return shown(e ? e->sprinklerArea : 0);
    case NodeColumn::AreaGroup: return e ? e->areaGroup : std::string();
    }
    return {};
}

NodeFieldValue ValueFromBox(NodeColumn column, const std::string& boxText, const pipedata::PipeRowUnits& units,
                            const std::string& dec)
{
    NodeFieldValue v;
    v.column = column;
    if (column == NodeColumn::AreaGroup) {
        v.text = boxText;
        return v;
    }
    v.number = units.ToBase(UnitColumnOf(column), TextToDouble(boxText, dec));
    // The text is made from the converted number rather than copied from the box, so the record
    // stays in the base unit.
    if (column == NodeColumn::KFactor) v.text = KFactorStoreText(v.number, dec);
    return v;
}

std::optional<KFactorPick> KFactorFromWord(const std::string& word, double defaultKFactor)
{
    const std::string t = Trim(word);
    if (t == "Dflt") return KFactorPick{defaultKFactor, false};
    if (t == "None" || t == "Inact") return KFactorPick{0, false};
    // "Value" is a choice in the list only; IsKFactorWord does not count it as a stored word.
    if (t == "Value") return KFactorPick{0, true};
    return std::nullopt;
}

}  // namespace quella::nodes
