/*
 * Collects the nodes found at the two ends of the used pipe rows and writes an edited node value
 * back to those ends. A node's values are repeated at each end that carries it, so reading lets a
 * later end overwrite an earlier one, and storing goes to every matching end so that they agree
 * afterwards. Building, reading and storing walk the same slots and match by NodeKey, so a key
 * from the built list finds its ends again.
 */
#include "nodes/model/node_list.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/textcodec.h"

namespace quella::nodes {

namespace {

// Numeric keys first, by value; any other text after them, by text.
struct KeyOrder {
    static bool numeric(const std::string& k, long& v)
    {
        // Nine digits at most: 999999999 fits a 32-bit long, so strtol cannot overflow. A longer
        // run of digits sorts as text.
        if (k.empty() || k.size() > 9) return false;
        for (char c : k)
            if (c < '0' || c > '9') return false;
        v = std::strtol(k.c_str(), nullptr, 10);
        return true;
    }
    bool operator()(const std::string& a, const std::string& b) const
    {
        long va = 0, vb = 0;
        const bool na = numeric(a, va), nb = numeric(b, vb);
        // Exactly one of the two is numeric here, and that one comes first. So "9" stands before
        // "10" and "10" before "10A", where plain text order would put "10" before "9".
        if (na != nb) return na;
        if (na) return va < vb;
        return a < b;
    }
};

void takeEnd(NodeEntry& e, const PipeDataRow& r, int side)
{
    const bool beg = side == 1;
    e.kFactor = Trim(std::string((beg ? r.BegKFactor : r.EndKFactor).str()));
    e.pressEstimate = beg ? r.BegPressureEstimate : r.EndPressureEstimate;
    e.elevation = beg ? r.BegElevation : r.EndElevation;
    e.nonSprinklerFlow = beg ? r.BegNonSprinklerFlow : r.EndNonSprinklerFlow;
    e.sprinklerArea = beg ? r.BegSprinklerArea : r.EndSprinklerArea;
    e.areaGroup = Trim(std::string((beg ? r.BegAreaGroup : r.EndAreaGroup).str()));
}

// One past the last slot to visit: slot MaxPipes itself is still read, entries beyond it are not.
// The loops start at slot 1, so slot 0 is skipped and an empty vector gives no pass.
std::size_t lastSlot(const Project& p) { return std::min<std::size_t>(p.PipeDataRows.size(), MaxPipes + 1); }

}  // namespace

std::vector<NodeEntry> BuildNodeList(const Project& project)
{
    std::map<std::string, NodeEntry, KeyOrder> nodes;
    const std::size_t end = lastSlot(project);
    for (std::size_t i = 1; i < end; ++i) {
        const PipeDataRow& r = project.PipeDataRows[i];
        if (!IsUsedPipe(r)) continue;
        for (int side = 1; side <= 2; ++side) {
            std::string key = NodeKey(NodeTextOfSide(r, side));
            if (key.empty()) continue;
            // A later end refills the same entry: if slot 1 gives node 7 an elevation of 10 and
            // slot 2 gives it 12, the list shows 12.
            NodeEntry& e = nodes[key];
            if (e.key.empty()) e.key = e.label = key;
            takeEnd(e, r, side);
        }
    }
    std::vector<NodeEntry> out;
    out.reserve(nodes.size());
    for (auto& [k, e] : nodes) out.push_back(std::move(e));
    return out;
}

bool ReadNode(const Project& project, const std::string& key, NodeEntry& out)
{
    bool found = false;
    const std::size_t end = lastSlot(project);
    for (std::size_t i = 1; i < end; ++i) {
        const PipeDataRow& r = project.PipeDataRows[i];
        if (!IsUsedPipe(r)) continue;
        for (int side = 1; side <= 2; ++side)
            if (NodeKey(NodeTextOfSide(r, side)) == key) {
                // No early exit, so the last matching end wins as in BuildNodeList. Without a
                // match `out` is left untouched.
                takeEnd(out, r, side);
                found = true;
            }
    }
    if (found) out.key = out.label = key;
    return found;
}

std::string KFactorStoreText(double k, const std::string& decimalChar) { return KFactorRecordText(k, decimalChar); }

bool IsKFactorWord(const std::string& text)
{
    const std::string t = Trim(text);
    return t == "Dflt" || t == "None" || t == "Inact";
}

int StoreNodeField(Project& project, ProgramState& state, const std::string& key, const NodeFieldValue& v)
{
    // An end without a node number has an empty key, so an empty `key` would match and overwrite
    // those ends.
    if (key.empty()) return 0;
    int written = 0;
    const std::size_t end = lastSlot(project);
    const auto f = static_cast<float>(v.number);
    for (std::size_t i = 1; i < end; ++i) {
        PipeDataRow& r = project.PipeDataRows[i];
        if (!IsUsedPipe(r)) continue;
        for (int side = 1; side <= 2; ++side) {
            if (NodeKey(NodeTextOfSide(r, side)) != key) continue;
            const bool beg = side == 1;
            switch (v.column) {
            case NodeColumn::KFactor: (beg ? r.BegKFactor : r.EndKFactor) = v.text; break;
            case NodeColumn::PressEstimate: (beg ? r.BegPressureEstimate : r.EndPressureEstimate) = f; break;
            case NodeColumn::Elevation: (beg ? r.BegElevation : r.EndElevation) = f; break;
            case NodeColumn::NonSprinklerFlow: (beg ? r.BegNonSprinklerFlow : r.EndNonSprinklerFlow) = f; break;
            case NodeColumn::SprinklerArea: (beg ? r.BegSprinklerArea : r.EndSprinklerArea) = f; break;
            case NodeColumn::AreaGroup: (beg ? r.BegAreaGroup : r.EndAreaGroup) = v.text; break;
            }
            ++written;
        }
    }
    if (written) state.InputsChanged = -1;
    return written;
}

}  // namespace quella::nodes
