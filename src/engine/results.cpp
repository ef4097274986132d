// Pipe result records: the inflow section in its place, every record the way
// its pipe row was entered.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/tables_internal.h"

namespace quella {

namespace {

void ExchangeEnds(PipeResultRecord& r)
{
    std::swap(r.ResultBegNode, r.ResultEndNode);
    std::swap(r.ResultBegKFactor, r.ResultEndKFactor);
    std::swap(r.ResultBegElevation, r.ResultEndElevation);
    std::swap(r.ResultBegSprinklerFlow, r.ResultEndSprinklerFlow);
    std::swap(r.ResultBegNonSprinklerFlow, r.ResultEndNonSprinklerFlow);
    std::swap(r.ResultBegPressure, r.ResultEndPressure);
}

}  // namespace

void Engine::ArrangePipeResults()
{
    auto& recs = project_.PipeResults;
    auto& texts = tables_.ResultMaterialTexts;
    if (texts.size() < recs.size()) texts.resize(recs.size());
    const int last = std::min<int>(MaxPipes, static_cast<int>(recs.size()) - 2);
    const std::int16_t real = project_.RealFirstInflowNodeNumber;

    // Find the inflow section and move it up ahead of the records with the same
    // or a larger begin node.
    for (int i = 1; i <= last; ++i) {
        if (recs[i].ResultBegNode == 0 && recs[i + 1].ResultBegNode == 0) break;
        const bool atBegin = recs[i].ResultBegNode == real;
        if (!atBegin && recs[i].ResultEndNode != real) continue;
        PipeResultRecord taken = recs[i];
        std::string text = texts[i];
        if (!atBegin) ExchangeEnds(taken);
        int pos = i;
        while (pos > 1 && recs[pos - 1].ResultBegNode >= taken.ResultBegNode) {
            recs[pos] = recs[pos - 1];
            texts[pos] = texts[pos - 1];
            --pos;
        }
        recs[pos] = taken;
        texts[pos] = text;
        break;
    }

    // Turn every record the way its row was entered.
    const int rows = RowLimit(project_);
    const int used = std::min<int>(MaxPipes, static_cast<int>(recs.size()) - 1);
    std::map<std::pair<int, int>, std::vector<int>> byEnds;  // records by their two nodes, lower first
    for (int r = 1; r <= used; ++r) {
        const PipeResultRecord& rec = recs[r];
        if (rec.ResultBegNode == 0) continue;
        byEnds[std::minmax<int>(rec.ResultBegNode, rec.ResultEndNode)].push_back(r);
    }
    // The fire pump's record keeps running from its suction end to its
    // discharge end, the boost beside the discharge node, however its row runs.
    auto shown = [real](int v) { return v == InflowNodeNumber ? int(real) : v; };
    const int suction = shown(tables_.PumpSuctionNode), discharge = shown(tables_.PumpDischargeNode);
    auto isPump = [&](const PipeResultRecord& rec) {
        return tables_.PumpSuctionNode != 0 && rec.ResultKind == 2 && rec.ResultBegNode == suction &&
               rec.ResultEndNode == discharge;
    };
    for (int j = 1; j <= rows; ++j) {
        const CalcPipeRow& c = project_.CalcPipeRows[j];
        if (c.BegNode.empty()) continue;
        std::int16_t a = NodeValue(c.BegNode), b = NodeValue(c.EndNode);
        if (a == InflowNodeNumber) a = real;
        if (b == InflowNodeNumber) b = real;
        if (a == b) continue;
        auto it = byEnds.find(std::minmax<int>(a, b));
        if (it == byEnds.end()) continue;
        for (int r : it->second) {
            PipeResultRecord& rec = recs[r];
            if (rec.ResultBegNode == b && rec.ResultEndNode == a && !isPump(rec)) ExchangeEnds(rec);
        }
    }
}

}  // namespace quella
