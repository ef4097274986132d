/*
 * Lists the pipes meeting at each node with their flows, the node's own discharge and pressure,
 * and the flow imbalance left there. Flow sums at the pump's ends and balances for the nodes
 * reached from the inflow node are worked out first. The table is then made in two passes: the
 * first forms the inflow node's rows and keeps them, the second prints the others and slips the
 * kept rows in at its real number. The largest and the mean imbalance end up in the project, so a
 * reader of those figures must come after this section.
 */
#include <cmath>
#include <map>
#include <set>

#include "engine/solver_state.h"
#include "project/numbers.h"
#include "reports/report_frame.h"
#include "reports/report_sections.h"

namespace quella {

namespace {

// Turns the node text into an int, so the loops below can compare nodes with ==.
int NodeOf(const FixedText<6>& text) { return static_cast<int>(RoundHalfEven(NodeTextValue(text))); }

}  // namespace

void ComposeNodeGroupingsSection(ReportContext& ctx)
{
    Project& p = ctx.project;
    auto& c = ctx.canvas;
    const bool si = ctx.Si();
    const int realInflow = p.RealFirstInflowNodeNumber;
    ctx.CurrentTableSection = SectionOutputNodeGroupings;
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Output Data");
    const int peaking = p.CalculationData.AutomaticPeaking;
    if (peaking == 0)
        SectionTitleBar(ctx, "Overall Node Groupings Output Data" + ctx.InputsChangedNote);
    else if (peaking == 1)
        SectionTitleBar(ctx,
                        "Group " + ctx.CurrentPeakGroup + " Peak Node Groupings Output Data" + ctx.InputsChangedNote);
    else {
        c.settings.tableBorder = 4;
        c.settings.tableBorder = 0;
    }
    BeginBody(ctx);
    PrintHeading(ctx, NodeGroupingsGroupHeading(ctx));
    const TableHeading rowLayout = NodeGroupingsColumnHeading(ctx);
    PrintHeading(ctx, rowLayout);

    const int pipes = p.CalcPipeCount;
    // Parsed once, as the loops below go over all pipes again for each node. Index 0 stays unused,
    // to match the numbering of CalcPipes.
    std::vector<int> beg(pipes + 1), end(pipes + 1);
    for (int j = 1; j <= pipes; ++j) {
        beg[j] = NodeOf(p.CalcPipes[j].BegNode);
        end[j] = NodeOf(p.CalcPipes[j].EndNode);
    }

    // Flow sums at the two ends of the fire pump.
    double pumpSum[3] = {0, 0, 0};
    for (int k = 1; k <= 2; ++k) {
        std::set<std::pair<int, int>> counted;
        const int node = ctx.PumpEndNodes[k];
        for (int j = 1; j <= pipes; ++j) {
            if (beg[j] != node && end[j] != node) continue;
            // Skips a pipe when one running the opposite way between the same nodes was counted:
            // after 4 to 9, a pipe 9 to 4 is passed over, but a second 4 to 9 still counts.
            if (counted.count({end[j], beg[j]})) continue;
            counted.insert({beg[j], end[j]});
            const double q = p.CalcPipes[j].FlowRate;
            const double s = pumpSum[k];
            // Flows of equal size cancel whatever their signs. With 500 on both sides the sum goes
            // from 0 to -500 and then to 0; plain subtraction would end at -1000.
            if (std::fabs(std::fabs(s) - std::fabs(q)) >= 0.0001)
                pumpSum[k] = s - q;
            else
                pumpSum[k] = std::fabs(s) - std::fabs(q);
        }
    }

    // Balances from the pipe flows, walking out from the inflow node.
    std::vector<int> walk;
    std::vector<double> balance;
    bool hasInflow = false;
    for (int i = 1; i <= p.NodeCount; ++i) hasInflow = hasInflow || p.NodeTable[i].NodeNumber == InflowNodeNumber;
    walk.push_back(hasInflow ? InflowNodeNumber : 0);
    std::set<int> inWalk(walk.begin(), walk.end());
    // A breadth-first search over a list that grows while it is read, hence the index instead of
    // an iterator. The set admits each node once, which ends the walk on looped networks.
    for (std::size_t pos = 0; pos < walk.size(); ++pos) {
        const int node = walk[pos];
        for (int j = 1; j <= pipes; ++j) {
            int other = 0;
            if (beg[j] == node)
                other = end[j];
            else if (end[j] == node)
                other = beg[j];
            else
                continue;
            if (inWalk.insert(other).second) walk.push_back(other);
        }
    }
    std::map<int, std::size_t> firstPosition;
    balance.assign(walk.size(), 0);
    for (std::size_t pos = 0; pos < walk.size(); ++pos) {
        const int node = walk[pos];
        firstPosition.emplace(node, pos);
        // Flow leaving counts plus, flow arriving minus. With 30 in and 10 out the sum is -20; a
        // sprinkler flow of 20 then gives 20 - 20 = 0, a balanced node.
        double sum = 0;
        for (int j = 1; j <= pipes; ++j) {
            if (beg[j] == node)
                sum += p.CalcPipes[j].FlowRate;
            else if (end[j] == node)
                sum -= p.CalcPipes[j].FlowRate;
        }
        for (int i = 1; i <= p.NodeCount; ++i)
            if (p.NodeTable[i].NodeNumber == node) {
                sum = std::fabs(sum) - std::fabs(p.NodeTable[i].SprinklerFlow) -
                      std::fabs(p.NodeTable[i].NonSprinklerFlow);
                break;
            }
        balance[pos] = sum;
    }

    auto shown = [&](int n) { return n == InflowNodeNumber ? realInflow : n; };
    const std::string zero = "0" + ctx.DecimalChar() + "00";

    double largest = 0, sumAbs = 0, lastBalance = 0;
    std::string kept;
    for (int pass = 1; pass <= 2; ++pass) {
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = p.NodeTable[i];
            const bool isInflow = n.NodeNumber == InflowNodeNumber;
            auto it = firstPosition.find(n.NodeNumber);
            double v = it != firstPosition.end() ? balance[it->second] : lastBalance;
            lastBalance = v;
            // With the cap below, a zero here brings the inflow node's imbalance to zero as well.
            if (isInflow && std::fabs(v) > 0.001) v = 0;
            double w = n.FlowImbalance;
            if (n.NodeNumber == ctx.PumpEndNodes[1])
                w = pumpSum[1];
            else if (n.NodeNumber == ctx.PumpEndNodes[2])
                w = pumpSum[2];
            // The balance caps the imbalance: 0.03 against a balance of -0.01 becomes 0.01.
            if (std::fabs(w) > std::fabs(v)) w = std::fabs(v);
            // Both passes visit every node, so adding in the second as well would double the sum.
            if (pass == 1) sumAbs += std::fabs(w);
            if (std::fabs(w) > std::fabs(largest)) largest = w;
            const NodeRecord& dv = si ? ctx.ReportNodeTable[i] : n;
            double wShown = si ? ctx.ToDisplay("Volumetric_Flow", "gpm", w) : w;
            std::string inOut = zero;
            int rowNumber = 1;
            c.settings.tableBorder = 2;
            for (int j = 1; j <= pipes; ++j) {
                // The first pass lets through the inflow node's pipes, the second those of the
                // other nodes, so no row is made twice.
                const bool take =
                    pass == 2 ? !isInflow : (isInflow && (beg[j] == InflowNodeNumber || end[j] == InflowNodeNumber));
                if (!take) continue;
                const bool outgoing = beg[j] == n.NodeNumber;
                const bool incoming = !outgoing && end[j] == n.NodeNumber;
                if (!outgoing && !incoming) continue;
                // The pressure the run solved at the node: the records already
                // hold the suction side below the pump's boost.
                const double pressure = dv.Pressure;
                const double flowUs = p.CalcPipes[j].FlowRate;
                double f;
                // A pipe is listed under both its ends, with its flow negated where it ends: 25
                // gpm from 4 to 9 prints 25.00 under 4 and -25.00 under 9.
                if (outgoing)
                    f = si ? ctx.ReportCalcPipes[j].FlowRate : flowUs;
                else {
                    f = -(si ? ctx.ToDisplay("Volumetric_Flow", "gpm", flowUs) : flowUs);
                    if (shown(beg[j]) == realInflow || shown(end[j]) == realInflow)
                        inOut = ctx.Fmt(si ? ctx.ToDisplay("Volumetric_Flow", "gpm", flowUs) : flowUs, "##0.00");
                }
                const int other = outgoing ? end[j] : beg[j];
                // Sprinkler flow, pressure and imbalance belong to the node, not to the pipe, so
                // they print on its first row alone.
                const bool first = rowNumber == 1;
                // A negative NonSprinklerFlow makes the nonSpk and inOut cells trade places.
                const bool negative = n.NonSprinklerFlow < 0;
                const std::string nonSpk = first ? ctx.Fmt(dv.NonSprinklerFlow, "##0.00") : "";
                std::string row = first ? ";" : "";
                row += ctx.Fmt(shown(n.NodeNumber), "##0") + "|" + (incoming && negative ? "-" : "") + "|" +
                       ctx.Fmt(shown(other), "##0") + "|" + ctx.Fmt(p.CalcPipes[j].PipeType, "##0") + "|" +
                       ctx.Fmt(f, "##0.00") + "|" + (first ? ctx.Fmt(dv.SprinklerFlow, "##0.00") : "") + "|" +
                       (negative ? inOut : nonSpk) + "|" + (negative ? nonSpk : inOut) + "|" +
                       (first ? ctx.Fmt(pressure, "##0.00") : "") + "|" +
                       (first && wShown != 0 ? ctx.Fmt(wShown, "##0.00000") : "") + ";";
                if (pass == 2) {
                    // The kept rows go in ahead of the first node above the real inflow number,
                    // which relies on the table ascending.
                    if (!kept.empty() && n.NodeNumber > realInflow) {
                        c.AddTable(rowLayout.format, "", kept);
                        kept.clear();
                    }
                    c.AddTable(rowLayout.format, "", row);
                } else {
                    kept += row;
                }
                if (outgoing) ctx.ContinuedHeadingDrawn = 0;
                ++rowNumber;
                c.settings.tableBorder = 0;
                wShown = 0;
                inOut.clear();
            }
        }
    }
    if (!kept.empty()) c.AddTable(rowLayout.format, "", kept);
    // Both figures stay in US flow units, since only wShown was converted. An empty node table
    // gives a mean of 0 instead of a division by zero.
    p.FinalImbalances[2] = largest;
    p.FinalImbalances[3] = p.NodeCount == 0 ? 0 : sumAbs / p.NodeCount;
    ctx.CurrentTableSection.clear();
}

}  // namespace quella
