/*
 * Derives network figures from the pipe rows: the highest filled slot, the sprinkler area and the
 * number of distinct nodes. Rows are read from slot 1, and nodes are told apart by the NodeKey of
 * each end's text, gathered in a set. The area sum relies on the K-factor text reader to decide
 * which nodes count.
 */
#include "project/pipetotals.h"

#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/textcodec.h"

#include <algorithm>
#include <unordered_set>

namespace quella {

std::int16_t GetTotalNumOfPipes(Project& project)
{
    std::int16_t highest = 0;
    const auto& rows = project.PipeDataRows;
    // Element 0 is skipped, so the last slot is size - 1; an empty table gives -1 and the loop
    // never runs.
    const int last = std::min<int>(MaxPipes, static_cast<int>(rows.size()) - 1);
    // Scanning down stops at the highest filled slot, so gaps count: with only slots 1 and 7
    // filled the result is 7.
    for (int slot = last; slot >= 1; --slot) {
        if (!Trim(rows[slot].BegNode).empty() && !Trim(rows[slot].EndNode).empty()) {
            highest = static_cast<std::int16_t>(slot);
            break;
        }
    }
    project.PipeCount = highest;
    return highest;
}

std::string KFactorRecordText(double k, std::string_view decimalChar)
{
    std::string text = SingleToText(static_cast<float>(k), decimalChar);
    // Each pass rounds k itself, not the previous text, so rounding errors don't add up. For
    // 123.4567, three decimals give 7 characters and two give "123.46", which fits.
    for (int d = 5; d >= 0 && Utf8Length(text) > 6; --d) text = DoubleToText(RoundToDecimals(k, d), decimalChar);
    return text;
}

double KFactorTextValue(std::string_view text, float defaultKFactor, std::string_view decimalChar)
{
    // A cleared record field holds code 0 characters; they count as blanks.
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
    const std::string_view t = text.substr(b, e - b);
    // These words match only in this exact spelling; other text goes to TextToDouble.
    if (t == "Dflt") return defaultKFactor;
    if (t == "None" || t == "Inact") return 0;
    return TextToDouble(t, decimalChar);
}

double TotalSprinklerArea(const Project& project, std::string_view decimalChar)
{
    const auto& rows = project.PipeDataRows;
    const int last = std::min<int>(MaxPipes, static_cast<int>(rows.size()) - 1);
    const float defaultK = project.SystemData.DefaultKFactor;
    std::unordered_set<std::string> seen;
    double total = 0;
    for (int slot = 1; slot <= last; ++slot) {
        const PipeDataRow& row = rows[slot];
        if (row.Active != -1 || !IsUsedPipe(row)) continue;
        for (int side = 1; side <= 2; ++side) {
            // The node is marked as seen before its K-factor is tested, so a first end with K 0
            // leaves the node out even if a later end has a K-factor.
            if (!seen.insert(NodeKey(NodeTextOfSide(row, side))).second) continue;
            const std::string k = side == 1 ? row.BegKFactor.str() : row.EndKFactor.str();
            if (KFactorTextValue(k, defaultK, decimalChar) == 0) continue;
            const float area = side == 1 ? row.BegSprinklerArea : row.EndSprinklerArea;
            total += area != 0 ? area : project.SystemData.MaximumAreaPerSprinkler;
        }
    }
    return total;
}

int NetworkNodeCount(const Project& project, int keptRows, const std::vector<PipeDataRow>& added, bool activeOnly)
{
    // One set serves both kept and added rows: a kept pipe 1-2 and an added pipe 2-3 give 3 nodes,
    // not 4.
    std::unordered_set<std::string> seen;
    auto count = [&](const PipeDataRow& row) {
        if (!IsUsedPipe(row) || (activeOnly && row.Active == 0)) return;
        for (int side = 1; side <= 2; ++side) seen.insert(NodeKey(NodeTextOfSide(row, side)));
    };
    // keptRows may exceed the table; the smallest bound keeps the index within it.
    const int last = std::min<int>({keptRows, MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1});
    for (int slot = 1; slot <= last; ++slot) count(project.PipeDataRows[static_cast<std::size_t>(slot)]);
    for (const PipeDataRow& row : added) count(row);
    return static_cast<int>(seen.size());
}

std::string NodeCapacityMessage(int nodes)
{
    return "This network would have " + std::to_string(nodes) + " nodes, but a project holds at most " +
           std::to_string(MaxNetworkNodes) +
           " nodes.  Remove pipe sections or nodes so that the network has no more "
           "than " +
           std::to_string(MaxNetworkNodes) + " nodes.";
}

}  // namespace quella
