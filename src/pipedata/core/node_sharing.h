#pragma once
// Node data live on pipe ends: a node's K-factor, elevation, sprinkler area,
// area group, non-sprinkler flow and pressure estimate stand on every pipe end
// that carries its number and are kept equal there. Give writes one end's data
// into every other end of the node; take copies them from another end into
// this one. Both work on the records alone and tell the window which of its
// shown row ends show the node, so it refreshes only those.
#include <string_view>
#include <vector>

#include "project/records.h"

namespace quella::pipedata {

// The six shared fields of one pipe end.
struct NodeData {
    FixedText<6> KFactor;
    float Elevation = 0;
    float SprinklerArea = 0;
    FixedText<6> AreaGroup;
    float NonSprinklerFlow = 0;
    float PressureEstimate = 0;

    bool operator==(const NodeData&) const = default;
};

// Side 1 is the beginning end, any other side the end end.
NodeData GetNodeData(const PipeDataRow& row, int side);
void SetNodeData(PipeDataRow& row, int side, const NodeData& data);

// The end of a used pipe that carries the node: the beginning when its
// beginning node is it, else the end; 0 when neither.
int SideOfNode(const PipeDataRow& row, std::string_view node);

// Take: the end `side` of pipe `pipe` takes the node data of another used pipe
// end with the same node. The beginning end takes them from the lowest such
// pipe, the end end from the highest. Returns the pipe taken from, 0 when none
// (then nothing changes) or when the end names no node.
int TakeNodeData(Project& project, int pipe, int side);

// Give: every used pipe other than the giving pipe that carries the node of the
// giving pipe's end `side` gets that end's node data, on or off the page,
// active or not. The inflow flags and the pipes' own fields stay. Returns how
// many pipe ends were written.
int GiveNodeData(Project& project, int givingPipe, int side);

// A shown row end: display row 1.. and side.
struct RowEnd {
    int row = 0;
    int side = 0;
    bool operator==(const RowEnd&) const = default;
};

// The ends of the page rows (row r shows pipe topPipe + r - 1) that show the
// node: per used pipe its beginning when that is the node, else its end.
std::vector<RowEnd> ShownEndsOfNode(const Project& project, std::string_view node, int topPipe, int rows);

}  // namespace quella::pipedata
