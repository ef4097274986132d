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
#include "reports/report_context.h"
#include "reports/report_sections.h"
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

// The pages of a composition by the section they belong to (its title bar),
// each without the inputs-changed note and the page number.
std::map<std::string, std::string> SectionPages(const std::string& text)
{
    // Every output page is headed "Fire Sprinkler Output Data": the sections'
    // own titles are tried first.
    static const char* const Titles[] = {"General Project Data",    "Node Input Data",        "Pipe Input Data",
                                         "Node Groupings Output",   "Pipe Output Data",       "Output Summary",
                                         "Hydraulic Supply/Demand", "No Calculation Results", "Sprinkler Output Data"};
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\f\n", start);
        if (end == std::string::npos) end = text.size();
        std::string page = text.substr(start, end - start);
        start = end + 2;
        for (auto at = page.find(InputsChangedNoteText); at != std::string::npos; at = page.find(InputsChangedNoteText))
            page.erase(at, std::string(InputsChangedNoteText).size());
        std::string lines;
        std::size_t from = 0;
        while (from < page.size()) {
            std::size_t to = page.find('\n', from);
            if (to == std::string::npos) to = page.size();
            const std::string line = page.substr(from, to - from);
            if (line.rfind("Page ", 0) != 0) lines += line + "\n";
            from = to + 1;
        }
        for (const char* title : Titles)
            if (lines.find(title) != std::string::npos) {
                out[title] += lines;
                break;
            }
    }
    return out;
}

struct InputChange {
    const char* what;
    std::function<void(Project&, ProgramState&)> make;
    // The change is one of the network's; false: of the project's or the
    // calculation's data, which the sections print as they are now.
    bool network;
};

PipeDataRow* RowEndingAt(Project& p, const char* node)
{
    for (int i = 1; i <= p.PipeCount; ++i)
        if (p.PipeDataRows[i].EndNode == node) return &p.PipeDataRows[i];
    return nullptr;
}

void ForEachEnd(Project& p, const std::function<void(PipeDataRow&, bool)>& f)
{
    for (int i = 1; i <= p.PipeCount; ++i) {
        f(p.PipeDataRows[i], true);
        f(p.PipeDataRows[i], false);
    }
}

const InputChange kChanges[] = {
    {"a pipe typed into a new row",
     [](Project& p, ProgramState&) {
         PipeDataRow& r = p.PipeDataRows[p.PipeCount + 1];
         r = p.PipeDataRows[p.PipeCount];
         r.BegNode = "2";
         r.EndNode = "10";
         r.EndKFactor = "5.6";
         ++p.PipeCount;
     },
     true},
    {"a head renumbered in its row", [](Project& p, ProgramState&) { RowEndingAt(p, "1064")->EndNode = "1074"; }, true},
    {"a head's K-factor typed None", [](Project& p, ProgramState&) { RowEndingAt(p, "1034")->EndKFactor = "None"; },
     true},
    {"every K-factor 5.6 replaced by 8",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) {
             auto& k = beg ? r.BegKFactor : r.EndKFactor;
             if (k.trimmed() == "5.6") k = "8";
         });
     },
     true},
    {"every K-factor replaced by 0",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) {
             auto& k = beg ? r.BegKFactor : r.EndKFactor;
             if (!k.trimmed().empty()) k = "0";
         });
     },
     true},
    {"every elevation raised 3 ft",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) { (beg ? r.BegElevation : r.EndElevation) += 3; });
     },
     true},
    {"a length typed", [](Project& p, ProgramState&) { p.PipeDataRows[3].Length += 5; }, true},
    {"the sized pipe's diameter typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1040")->Diameter = 2; }, true},
    {"a pipe made inactive", [](Project& p, ProgramState&) { RowEndingAt(p, "1070")->Active = 0; }, true},
    {"a sprinkler area typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1035")->EndSprinklerArea = 90; }, true},
    {"an area group typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1036")->EndAreaGroup = "C"; }, true},
    {"a hose typed at a node", [](Project& p, ProgramState&) { RowEndingAt(p, "1037")->EndNonSprinklerFlow = 50; },
     true},
    {"the pump's boost typed", [](Project& p, ProgramState&) { RowEndingAt(p, "9")->MeterLoss = 35; }, true},
    {"the pump's curve typed",
     [](Project& p, ProgramState&) {
         p.CalculationData.PumpCoefficients = {40, -1.0 / 600, 0, 0, 0};
     },
     true},
    {"the hydrant test typed", [](Project& p, ProgramState&) { p.SystemData.TestStaticPressure[0] = 130; }, false},
    {"the density typed", [](Project& p, ProgramState&) { p.SystemData.MinimumDesiredDensity = 0.3f; }, false},
    {"the least head pressure typed", [](Project& p, ProgramState&) { p.CalculationData.MinHMDPressure = 15; }, false},
};

// After each kind of input change a Calculate would take, the report prints
// the run whole with the note: the network's input tables, every output table,
// the summary and the graph as before the change; saved and reopened, the same.
TEST(ReportAfterAnInputChange, PrintsTheRunWhole)
{
    ReportFolder folder;
    Project base;
    ProgramState baseState;
    double inflow = 0;
    ASSERT_TRUE(MakeCalculatedReportProject(base, baseState, folder.path, 2, 10, &inflow));
    ReportSession session;
    session.ProjectFilePath = (folder.path / "Plant.qlw").string();
    session.ProgramFolder = folder.path;
    session.CalculatedThisSession = true;
    session.InflowSupplyPressure = inflow;
    const ReportOptions all;
    const std::map<std::string, std::string> before = SectionPages(ComposeForTest(base, baseState, all, session).text);
    ASSERT_EQ(before.count("No Calculation Results"), 0u);
    for (const char* title : {"Node Input Data", "Pipe Input Data", "Node Groupings Output", "Pipe Output Data",
                              "Sprinkler Output Data", "Output Summary", "Hydraulic Supply/Demand"})
        ASSERT_EQ(before.count(title), 1u) << title;

    for (const InputChange& change : kChanges) {
        SCOPED_TRACE(change.what);
        Project p = base;
        ProgramState state = baseState;
        change.make(p, state);
        state.InputsChanged = -1;
        const Composed now = ComposeForTest(p, state, all, session);
        EXPECT_EQ(now.warnings, 1);
        // Saved and opened again, the report reads the run from the file.
        const fs::path file = folder.path / "Changed.qlw";
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(p, state, file, sink).ok);
        Project opened;
        ProgramState openedState;
        ASSERT_TRUE(ReadProjectFile(opened, openedState, file, sink).ok);
        ReportSession stored = session;
        stored.CalculatedThisSession = false;
        stored.WorkingCopyPath = file;
        const Composed reopened = ComposeForTest(opened, openedState, all, stored);

        for (const Composed* c : {&now, &reopened}) {
            SCOPED_TRACE(c == &now ? "as changed" : "saved and reopened");
            const std::map<std::string, std::string> after = SectionPages(c->text);
            EXPECT_EQ(after.count("No Calculation Results"), 0u);
            std::vector<const char*> same = {"Node Input Data", "Pipe Input Data", "Node Groupings Output",
                                             "Pipe Output Data", "Sprinkler Output Data"};
            if (change.network) {
                same.push_back("Output Summary");
                same.push_back("Hydraulic Supply/Demand");
            }
            for (const char* title : same) {
                SCOPED_TRACE(title);
                ASSERT_EQ(after.count(title), 1u);
                EXPECT_EQ(after.at(title), before.at(title));
            }
        }
    }
}

}  // namespace
