#pragma once
// The network rules of the pipe rows that need no window: the node pair test,
// the one-pump rule, the same-node test of a row, the single-pipe test of an
// inflow node, the reset of a pipe record and the sort of the pipes. Nodes are
// compared by project/nodekey.h everywhere.
#include <string_view>

#include "project/records.h"

namespace quella::pipedata {

inline constexpr const char* DuplicatePairMessage =
    "Invalid Node. There is a pipe section has the same beginning node and end node number or value. You need to "
    "use another beginning or end node number for this pipe section.";
inline constexpr const char* OnePumpMessage = "Only one pump is allowed in the current version of the program.";
inline constexpr const char* SameNodeMessage = "Beginning and ending node can not be the same designation";
inline constexpr const char* InflowSinglePipeMessage = "Inflow node should only have one pipe section connected to it.";
inline constexpr const char* NoInflowNodeMessage = "No Inflow Node Has Been Specified.";

// The first used pipe other than exceptPipe that joins the same two nodes, in
// either order; 0 when none, or when either node text is blank.
int FindPipeWithSamePair(const Project& project, std::string_view begNode, std::string_view endNode, int exceptPipe);

// The first fire pump (material 54) among all slots other than exceptPipe; 0 when none.
int FindOtherFirePump(const Project& project, int exceptPipe);

// Both texts name the same node.
bool IsSameNodeRow(std::string_view begNode, std::string_view endNode);

// How many active used pipes touch the node, over all slots.
int CountActivePipesAtNode(const Project& project, std::string_view node);

// Any pipe slot carries an inflow flag.
bool HasInflowMark(const Project& project);

// Empties pipe slot `index` (0..MaxPipes+1) as a new pipe: no node numbers,
// K-factors "0", no inflow mark, numbers and texts empty, active, the project's
// default material; nothing of the pipe it held stays behind. The same slot of
// the calculation rows is emptied alike.
void ResetPipeRecord(Project& project, int index);

// Reorders the slots: the used pipes first, stably by the smaller value of
// their two node numbers (a pipe with equal nodes, or a node 0, by that value);
// then the slots with one node number, in their order; slots with none are
// dropped. Every slot behind them is reset. Whole records move, the inflow
// marks with them. Returns the number of used pipes.
int SortPipesByNodeNumbers(Project& project);

}  // namespace quella::pipedata
