/*
 * Reduces a node text to one canonical key, so that nodes can be compared as plain strings.
 */
#include "project/nodekey.h"

#include "project/numbers.h"

namespace quella {

std::string NodeKey(std::string_view text)
{
    const std::string t = Trim(text);
    std::size_t start = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    // Covers both an empty text and a lone sign.
    if (start == t.size()) return t;
    for (std::size_t i = start; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return t;
    // Leading zeros go; the digits themselves stay, so no length overflows.
    std::size_t first = start;
    while (first + 1 < t.size() && t[first] == '0') ++first;
    std::string digits = t.substr(first);
    // Zero loses its sign, so "-0", "+0" and "0" share a key; "-010" becomes "-10". A plus sign is
    // always dropped.
    if (digits == "0" || t[0] != '-') return digits;
    return "-" + digits;
}

bool SameNode(std::string_view a, std::string_view b)
{
    const std::string ka = NodeKey(a);
    // Without the empty test two blank ends would count as joined.
    return !ka.empty() && ka == NodeKey(b);
}

const std::string& NodeTextOfSide(const PipeDataRow& row, int side) { return side == 1 ? row.BegNode : row.EndNode; }

bool IsUsedPipe(const PipeDataRow& row) { return !Trim(row.BegNode).empty() && !Trim(row.EndNode).empty(); }

}  // namespace quella
