// The report prints the figures the run calculated: every node's pressure as
// solved, on the network the run was found on, whatever was edited since.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calculation/core/calculate_command.h"
#include "engine/engine.h"
#include "engine/headless_run.h"
#include "engine/solver_state.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "reports/report_test_support.h"

namespace {

using namespace quella;
using namespace quella::testing;
namespace fs = std::filesystem;
using pagecanvas::Document;
using pagecanvas::Item;
using pagecanvas::TextItem;

fs::path CaseFile(const char* name) { return fs::path(QUELLA_TEST_DATA_DIR) / "reports" / "report-pump" / name; }

// A project read from its file and calculated as the Calculate command does.
struct CalculatedCase {
    Project p;
    ProgramState state;
    ReportSession session;
    std::vector<std::string> messages;

    bool Read(const fs::path& file)
    {
        QuietMessageSink sink;
        return ReadProjectFile(p, state, file, sink).ok;
    }
    bool Calculate(const fs::path& folder)
    {
        fs::copy_file(fs::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", folder / "PIPE.DAT",
                      fs::copy_options::overwrite_existing);
        state.UnitSystem = 0;
        HeadlessLinks links;
        Engine engine(p, state, links.links(), folder);
        RunCalculateCommand(engine, state, links.progress);
        messages = links.messages.texts;
        session.ProgramFolder = folder;
        session.ProjectFilePath = (folder / "Case.qlw").string();
        session.CalculatedThisSession = true;
        session.InflowSupplyPressure = calc::GivenInflowPressure(engine.solver());
        return state.CalculationError == 0;
    }
};

// The texts of each printed row (items on one baseline of one page), in page order.
std::vector<std::vector<std::string>> Rows(const Document& doc)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& page : doc.pages) {
        double baseline = -1;
        for (const Item& item : page.items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (!t) continue;
            if (rows.empty() || t->baseline != baseline) rows.emplace_back();
            baseline = t->baseline;
            rows.back().push_back(t->text);
        }
    }
    return rows;
}

bool IsWhole(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Node Groupings: each node's "Beg. Node Residual Pressure", from the first
// row of its group (the one that prints it, before the imbalance of five
// decimals).
std::map<int, std::string> GroupPressures(const Document& doc)
{
    std::map<int, std::string> out;
    for (const auto& row : Rows(doc)) {
        if (row.size() < 6 || !IsWhole(row[0])) continue;
        const int node = std::stoi(row[0]);
        if (out.count(node)) continue;
        const std::string& last = row.back();
        const bool imbalance = last.size() > 6 && last[last.size() - 6] == '.';
        out[node] = imbalance ? row[row.size() - 2] : last;
    }
    return out;
}

int Shown(const Project& p, int node) { return node == InflowNodeNumber ? p.RealFirstInflowNodeNumber : node; }

// With a fire pump, constant or on its curve, at the inflow node or after a
// supply pipe, in Demand and in Supply: every node's residual pressure in Node
// Groupings is the node table's, the suction side's its suction pressure.
TEST(NodeGroupingsWithAFirePump, EveryNodePrintsThePressureTheRunSolved)
{
    struct Case {
        const char* file;
        bool curve;
        bool demand;
    };
    std::vector<Case> cases;
    for (const char* file : {"constant-pump-after-supply-pipe-supply.qlw", "constant-pump-at-inflow-supply.qlw"})
        for (bool curve : {false, true})
            for (bool demand : {false, true}) cases.push_back({file, curve, demand});
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + (k.curve ? ", on a curve" : ", constant") +
                     (k.demand ? ", Demand" : ", Supply"));
        ReportFolder folder;
        CalculatedCase c;
        ASSERT_TRUE(c.Read(CaseFile(k.file)));
        if (k.curve) {
            for (PipeDataRow& row : c.p.PipeDataRows)
                if (row.Material == MaterialFirePump) row.MeterLoss = PumpCurveMarker;
            // 30 psi at no flow, falling 1 psi every 600 gpm.
            c.p.CalculationData.PumpCoefficients = {30, -1.0 / 600, 0, 0, 0};
        }
        if (k.demand) {
            c.p.CalculationData.DemandMode = -1;
            c.p.CalculationData.SupplyMode = 0;
        }
        // With the pump at the inflow node, Supply holds the typed pressure less
        // the boost there (the stored 20 psi would leave the inflow below 0).
        if (!k.demand && std::string(k.file).find("at-inflow") != std::string::npos)
            c.p.CalculationData.InflowResidualPressure[0] = 50;
        ASSERT_TRUE(c.Calculate(folder.path)) << (c.messages.empty() ? "" : c.messages.back());
        const Composed r = ComposeForTest(c.p, c.state, OnlySection(&ReportOptions::chkOutputNodeGroup), c.session);
        const std::map<int, std::string> printed = GroupPressures(r.doc);
        ASSERT_GT(c.p.NodeCount, 2);
        bool pumpSeen = false;
        for (int j = 1; j <= c.p.CalcPipeCount; ++j)
            pumpSeen = pumpSeen || c.p.CalcPipes[j].Material == MaterialFirePump;
        ASSERT_TRUE(pumpSeen);
        for (int i = 1; i <= c.p.NodeCount; ++i) {
            const NodeRecord& n = c.p.NodeTable[i];
            const int node = Shown(c.p, n.NodeNumber);
            auto it = printed.find(node);
            ASSERT_NE(it, printed.end()) << "node " << node << "\n" << r.text;
            EXPECT_EQ(it->second, FormatNumber(n.Pressure, "##0.00", ".")) << "node " << node;
        }
    }
}

}  // namespace
