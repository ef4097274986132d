#pragma once
// One node identity for the rules that join pipe ends into nodes: a node text
// that is a whole number is the node of its value ("010" and " 10" are node
// 10); any other text is the node of its trimmed text. An empty or blank text
// names no node.
#include <string>
#include <string_view>

#include "project/records.h"

namespace quella {

std::string NodeKey(std::string_view text);

// Both texts name a node and it is the same one.
bool SameNode(std::string_view a, std::string_view b);

// The node text of one end: side 1 the beginning, any other side the end.
const std::string& NodeTextOfSide(const PipeDataRow& row, int side);

// A pipe slot in use: both node texts, trimmed, are not empty.
bool IsUsedPipe(const PipeDataRow& row);

}  // namespace quella
