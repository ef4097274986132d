/*
 * Answers questions about the pipe table by scanning its slots from 1 upwards, and rewrites slots
 * when one is reset or all are sorted. The scans share lastSlot as their upper bound and use 0 for
 * "no pipe", which works because slot 0 is never searched. Node texts are compared through their
 * key form, while the sort orders pipes by numeric value. SortPipesByNodeNumbers relies on
 * ResetPipeRecord to clear the slots its compacted list no longer fills.
 */
#include "pipedata/core/network_rules_core.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "project/nodekey.h"
#include "project/numbers.h"

namespace quella::pipedata {

namespace {

// An empty table gives -1 and one holding only slot 0 gives 0, so loops from 1 do not run.
int lastSlot(const Project& project)
{
    return std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
}

// Also true when both nodes are filled; the sort asks only after IsUsedPipe has said no.
bool hasOneNode(const PipeDataRow& row) { return !Trim(row.BegNode).empty() || !Trim(row.EndNode).empty(); }

}  // namespace

// A pipe 2 to 1 matches the pair 1 to 2. Pass the edited pipe as exceptPipe, or it finds itself; 0
// excludes no slot.
int FindPipeWithSamePair(const Project& project, std::string_view begNode, std::string_view endNode, int exceptPipe)
{
    const std::string b = NodeKey(begNode), e = NodeKey(endNode);
    if (b.empty() || e.empty()) return 0;
    const int n = lastSlot(project);
    for (int i = 1; i <= n; ++i) {
        if (i == exceptPipe) continue;
        const PipeDataRow& row = project.PipeDataRows[i];
        if (!IsUsedPipe(row)) continue;
        const std::string rb = NodeKey(row.BegNode), re = NodeKey(row.EndNode);
        if ((rb == b && re == e) || (rb == e && re == b)) return i;
    }
    return 0;
}

// Neither use nor the active flag is tested, so a pump material in an otherwise empty slot counts.
int FindOtherFirePump(const Project& project, int exceptPipe)
{
    const int n = lastSlot(project);
    for (int i = 1; i <= n; ++i)
        if (i != exceptPipe && project.PipeDataRows[i].Material == MaterialFirePump) return i;
    return 0;
}

bool IsSameNodeRow(std::string_view begNode, std::string_view endNode) { return SameNode(begNode, endNode); }

int CountActivePipesAtNode(const Project& project, std::string_view node)
{
    const std::string key = NodeKey(node);
    if (key.empty()) return 0;
    int count = 0;
    const int n = lastSlot(project);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& row = project.PipeDataRows[i];
        if (row.Active != -1 || !IsUsedPipe(row)) continue;
        // A pipe with both ends on the node adds one, not two.
        if (NodeKey(row.BegNode) == key || NodeKey(row.EndNode) == key) ++count;
    }
    return count;
}

bool HasInflowMark(const Project& project)
{
    const int n = lastSlot(project);
    for (int i = 1; i <= n; ++i)
        if (project.PipeDataRows[i].BegIsInflow == 1 || project.PipeDataRows[i].EndIsInflow == 1) return true;
    return false;
}

void ResetPipeRecord(Project& project, int index)
{
    if (index < 0 || index >= static_cast<int>(project.PipeDataRows.size())) return;
    // Generic because the pipe rows and the calculation rows are both emptied through it.
    auto blank = [&project](auto& record) {
        std::remove_reference_t<decltype(record)> fresh;
        fresh.BegAreaGroup.blank();
        fresh.EndAreaGroup.blank();
        fresh.AbsHandle.blank();
        fresh.Active = -1;
        fresh.Material = project.SystemData.DefaultPipeMaterial;
        record = std::move(fresh);
    };
    PipeDataRow& row = project.PipeDataRows[index];
    blank(row);
    // Must follow blank(), which replaces the whole record.
    row.BegKFactor = "0";
    row.EndKFactor = "0";
    // The calculation table may be shorter, so it has its own bound check.
    if (index < static_cast<int>(project.CalcPipeRows.size())) blank(project.CalcPipeRows[index]);
}

// Pipes 12-5, 3-9 and 5-7 in slots 1 to 3 get the keys 5, 3 and 5 and end up in the order 3-9,
// 12-5, 5-7. Slot numbers held from before the call may then name other pipes.
int SortPipesByNodeNumbers(Project& project)
{
    const int n = lastSlot(project);
    struct Keyed {
        double key;
        int slot;
    };
    std::vector<Keyed> used;
    std::vector<int> partial;
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& row = project.PipeDataRows[i];
        if (IsUsedPipe(row))
            used.push_back({std::min(TextToDouble(Trim(row.BegNode)), TextToDouble(Trim(row.EndNode))), i});
        else if (hasOneNode(row))
            partial.push_back(i);
    }
    std::stable_sort(used.begin(), used.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    // The records are copied out first, since writing straight into the slots would overwrite
    // pipes not yet read.
    std::vector<PipeDataRow> placed;
    placed.reserve(used.size() + partial.size());
    for (const Keyed& k : used) placed.push_back(project.PipeDataRows[k.slot]);
    for (int slot : partial) placed.push_back(project.PipeDataRows[slot]);
    for (std::size_t i = 0; i < placed.size(); ++i) project.PipeDataRows[i + 1] = std::move(placed[i]);
    // Behind the placed pipes every slot is a new pipe.
    for (int i = static_cast<int>(placed.size()) + 1; i <= n; ++i) ResetPipeRecord(project, i);
    return static_cast<int>(used.size());
}

}  // namespace quella::pipedata
