#pragma once
// The node list of the node editor, built from the pipe rows alone: every used
// slot, each node once (NodeKey: "07" is node 7), numeric nodes in ascending
// order, and a node's values taken from the last pipe end in slot order that
// carries it. The inflow node is a node of the pipe rows under its real number,
// so it stands in its numeric place. Nothing here reads the engine's tables.
#include <string>
#include <vector>

#include "project/records.h"

namespace quella::nodes {

// The node columns that hold data, left to right after the node number.
enum class NodeColumn : int { KFactor, PressEstimate, Elevation, NonSprinklerFlow, SprinklerArea, AreaGroup };
inline constexpr int NodeColumnCount = 6;

struct NodeEntry {
    std::string key;              // NodeKey of the node
    std::string label;            // the node number as shown: the key
    std::string kFactor;          // as stored: a number or "Dflt", "None", "Inact" (trimmed)
    double pressEstimate = 0;     // psi
    double elevation = 0;         // ft
    double nonSprinklerFlow = 0;  // gpm
    double sprinklerArea = 0;     // ft²
    std::string areaGroup;        // trimmed
};

std::vector<NodeEntry> BuildNodeList(const Project& project);

// The entry of `key` refreshed from the pipe rows (last end in slot order);
// false when no used slot carries it.
bool ReadNode(const Project& project, const std::string& key, NodeEntry& out);

// One edited field of a node. Numbers are in base units; the K-factor is the
// text to store (a number text or a word), the area group its text.
struct NodeFieldValue {
    NodeColumn column = NodeColumn::Elevation;
    double number = 0;
    std::string text;
};

// Writes the field into every pipe end of node `key` in the used slots and
// sets InputsChanged; the count of ends written. Nothing else is touched.
int StoreNodeField(Project& project, ProgramState& state, const std::string& key, const NodeFieldValue& value);

// The K-factor as a stored text, as the pipe rows store it: the number's
// shortest text with the given decimal character, rounded to 6 characters.
std::string KFactorStoreText(double k, const std::string& decimalChar);

// A K-factor text that is one of the words.
bool IsKFactorWord(const std::string& text);

}  // namespace quella::nodes
