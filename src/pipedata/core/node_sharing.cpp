/*
 * Copies the shared node fields between pipe ends that carry the same node key. GetNodeData and
 * SetNodeData translate between one side of a row and a NodeData value, and sideOfKey decides
 * which side of a used pipe matches. TakeNodeData stops at the first match and changes only its
 * own end, while GiveNodeData visits every slot and writes each match. ShownEndsOfNode applies the
 * same matching to the page rows, so it reports ends by the rule that the copying follows.
 */
#include "pipedata/core/node_sharing.h"

#include <algorithm>
#include <string>

#include "project/nodekey.h"

namespace quella::pipedata {

namespace {

// The last slot that may be indexed; it is below 1 when there is no pipe slot, which makes the
// range checks reject every pipe.
int lastSlot(const Project& project)
{
    return std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
}

}  // namespace

NodeData GetNodeData(const PipeDataRow& row, int side)
{
    // The values are listed in the member order of NodeData. Several neighbours are floats, so a
    // swapped pair would still compile.
    if (side == 1)
        return {row.BegKFactor,   row.BegElevation,        row.BegSprinklerArea,
                row.BegAreaGroup, row.BegNonSprinklerFlow, row.BegPressureEstimate};
    return {row.EndKFactor,   row.EndElevation,        row.EndSprinklerArea,
            row.EndAreaGroup, row.EndNonSprinklerFlow, row.EndPressureEstimate};
}

void SetNodeData(PipeDataRow& row, int side, const NodeData& d)
{
    if (side == 1) {
        row.BegKFactor = d.KFactor;
        row.BegElevation = d.Elevation;
        row.BegSprinklerArea = d.SprinklerArea;
        row.BegAreaGroup = d.AreaGroup;
        row.BegNonSprinklerFlow = d.NonSprinklerFlow;
        row.BegPressureEstimate = d.PressureEstimate;
    } else {
        row.EndKFactor = d.KFactor;
        row.EndElevation = d.Elevation;
        row.EndSprinklerArea = d.SprinklerArea;
        row.EndAreaGroup = d.AreaGroup;
        row.EndNonSprinklerFlow = d.NonSprinklerFlow;
        row.EndPressureEstimate = d.PressureEstimate;
    }
}

namespace {

// SideOfNode with the node already in its key form.
int sideOfKey(const PipeDataRow& row, const std::string& key)
{
    if (!IsUsedPipe(row)) return 0;
    if (NodeKey(row.BegNode) == key) return 1;
    if (NodeKey(row.EndNode) == key) return 2;
    return 0;
}

}  // namespace

int SideOfNode(const PipeDataRow& row, std::string_view node)
{
    const std::string key = NodeKey(node);
    return key.empty() ? 0 : sideOfKey(row, key);
}

int TakeNodeData(Project& project, int pipe, int side)
{
    if (pipe < 1 || pipe > lastSlot(project)) return 0;
    PipeDataRow& target = project.PipeDataRows[pipe];
    // The target row need not be a used pipe; the node text on this side is enough.
    const std::string key = NodeKey(NodeTextOfSide(target, side));
    if (key.empty()) return 0;
    const int n = lastSlot(project);
    const bool fromLowest = side == 1;
    for (int k = 0; k < n; ++k) {
        // With n = 5, side 1 visits 1, 2, 3, 4, 5 and the other side 5, 4, 3, 2, 1.
        const int i = fromLowest ? 1 + k : n - k;
        // The pipe's own other end is therefore never a source.
        if (i == pipe) continue;
        const int s = sideOfKey(project.PipeDataRows[i], key);
        if (s == 0) continue;
        SetNodeData(target, side, GetNodeData(project.PipeDataRows[i], s));
        return i;
    }
    return 0;
}

int GiveNodeData(Project& project, int givingPipe, int side)
{
    if (givingPipe < 1 || givingPipe > lastSlot(project)) return 0;
    const PipeDataRow& source = project.PipeDataRows[givingPipe];
    const std::string key = NodeKey(NodeTextOfSide(source, side));
    if (key.empty()) return 0;
    // Only this end is read; the giving pipe is skipped below, so its other end stays as it is
    // even on the same node.
    const NodeData data = GetNodeData(source, side);
    int written = 0;
    const int n = lastSlot(project);
    for (int i = 1; i <= n; ++i) {
        if (i == givingPipe) continue;
        PipeDataRow& row = project.PipeDataRows[i];
        const int s = sideOfKey(row, key);
        if (s == 0) continue;
        SetNodeData(row, s, data);
        ++written;
    }
    return written;
}

std::vector<RowEnd> ShownEndsOfNode(const Project& project, std::string_view node, int topPipe, int rows)
{
    std::vector<RowEnd> ends;
    const std::string key = NodeKey(node);
    if (key.empty()) return ends;
    for (int r = 1; r <= rows; ++r) {
        const int pipe = topPipe + r - 1;
        // Rows outside the table are skipped without renumbering the rest: with topPipe 4, row 3
        // is still pipe 6.
        if (pipe < 1 || pipe > lastSlot(project)) continue;
        if (const int s = sideOfKey(project.PipeDataRows[pipe], key)) ends.push_back({r, s});
    }
    return ends;
}

}  // namespace quella::pipedata
