// The report prints the figures the run calculated: every node's pressure as
// solved, on the network the run was found on, whatever was edited since.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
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
#include "reports/report_frame.h"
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

PipeDataRow* RowEndingAt(Project& p, const char* node);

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
        bool deleted;  // a pipe deleted before the run
    };
    std::vector<Case> cases;
    for (const char* file : {"constant-pump-after-supply-pipe-supply.qlw", "constant-pump-at-inflow-supply.qlw"})
        for (bool curve : {false, true})
            for (bool demand : {false, true}) cases.push_back({file, curve, demand, false});
    cases.push_back({"constant-pump-after-supply-pipe-supply.qlw", false, false, true});
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + (k.curve ? ", on a curve" : ", constant") +
                     (k.demand ? ", Demand" : ", Supply") + (k.deleted ? ", a pipe deleted" : ""));
        ReportFolder folder;
        CalculatedCase c;
        ASSERT_TRUE(c.Read(CaseFile(k.file)));
        if (k.deleted) {
            // The head 42's pipe goes; the last row takes its slot.
            PipeDataRow* head = RowEndingAt(c.p, "42");
            ASSERT_NE(head, nullptr);
            *head = c.p.PipeDataRows[c.p.PipeCount];
            c.p.PipeDataRows[c.p.PipeCount] = PipeDataRow{};
            --c.p.PipeCount;
        }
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
        // As stored, in Supply: the inflow node at the pressure typed, the
        // pump adding its boost behind it (head 42 at 52.51 psi, as the
        // calculation window's run gives it), and the summary's supply
        // pressure the one typed.
        if (!k.curve && !k.demand && !k.deleted) {
            const bool atInflow = std::string(k.file).find("at-inflow") != std::string::npos;
            const char* typed = atInflow ? "20.00" : "40.00";
            EXPECT_EQ(printed.at(c.p.RealFirstInflowNodeNumber), typed);
            if (!atInflow) {
                EXPECT_EQ(printed.at(42), "52.51");
            }
            const Composed summary =
                ComposeForTest(c.p, c.state, OnlySection(&ReportOptions::chkOutputSummary), c.session);
            EXPECT_NE(summary.text.find("Specified Residual Pressure At System Inflow Node:\n" + std::string(typed)),
                      std::string::npos)
                << summary.text;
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

PipeDataRow* PumpRow(Project& p)
{
    for (int i = 1; i <= p.PipeCount; ++i)
        if (p.PipeDataRows[i].Material == MaterialFirePump) return &p.PipeDataRows[i];
    return nullptr;
}

// 30 psi at no flow, falling 1 psi every 600 gpm.
constexpr std::array<double, 5> kPumpCurve = {30, -1.0 / 600, 0, 0, 0};

const InputChange kChanges[] = {
    // The network's rows.
    {"a pipe typed into a new row",
     [](Project& p, ProgramState&) {
         PipeDataRow& r = p.PipeDataRows[p.PipeCount + 1];
         r = p.PipeDataRows[p.PipeCount];
         r.BegNode = "2";
         r.EndNode = "10";
         r.EndKFactor = "5.6";
         ++p.PipeCount;
     }},
    {"a head renumbered in its row", [](Project& p, ProgramState&) { RowEndingAt(p, "1064")->EndNode = "1074"; }},
    {"a head's K-factor typed None", [](Project& p, ProgramState&) { RowEndingAt(p, "1034")->EndKFactor = "None"; }},
    {"every K-factor 5.6 replaced by 8",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) {
             auto& k = beg ? r.BegKFactor : r.EndKFactor;
             if (k.trimmed() == "5.6") k = "8";
         });
     }},
    {"every K-factor replaced by 0",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) {
             auto& k = beg ? r.BegKFactor : r.EndKFactor;
             if (!k.trimmed().empty()) k = "0";
         });
     }},
    {"every elevation raised 3 ft",
     [](Project& p, ProgramState&) {
         ForEachEnd(p, [](PipeDataRow& r, bool beg) { (beg ? r.BegElevation : r.EndElevation) += 3; });
     }},
    {"a length typed", [](Project& p, ProgramState&) { p.PipeDataRows[3].Length += 5; }},
    {"the sized pipe's diameter typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1040")->Diameter = 0.5f; }},
    {"a diameter cleared for sizing",
     [](Project& p, ProgramState&) {
         PipeDataRow* r = RowEndingAt(p, "2");
         r->Diameter = 0;
         r->DiameterGiven = 0;
     }},
    {"a pipe made inactive", [](Project& p, ProgramState&) { RowEndingAt(p, "1070")->Active = 0; }},
    {"a head made inactive", [](Project& p, ProgramState&) { RowEndingAt(p, "1033")->EndKFactor = "Inact"; }},
    {"a sprinkler area typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1035")->EndSprinklerArea = 90; }},
    {"an area group typed", [](Project& p, ProgramState&) { RowEndingAt(p, "1036")->EndAreaGroup = "C"; }},
    {"a hose typed at a node", [](Project& p, ProgramState&) { RowEndingAt(p, "1037")->EndNonSprinklerFlow = 50; }},
    {"the pump's boost typed", [](Project& p, ProgramState&) { PumpRow(p)->MeterLoss = 35; }},
    {"the pump row switched between its boost and its curve",
     [](Project& p, ProgramState&) {
         PipeDataRow& pump = *PumpRow(p);
         if (pump.MeterLoss == PumpCurveMarker) {
             pump.MeterLoss = 35;
         } else {
             pump.MeterLoss = PumpCurveMarker;
             p.CalculationData.PumpCoefficients = kPumpCurve;
         }
     }},
    {"the pump's curve typed",
     [](Project& p, ProgramState&) {
         p.CalculationData.PumpCoefficients = {40, -1.0 / 600, 0, 0, 0};
     }},
    // General Project Data.
    {"the hydrant test typed", [](Project& p, ProgramState&) { p.SystemData.TestStaticPressure[0] = 130; }},
    {"the second hydrant test typed",
     [](Project& p, ProgramState&) {
         p.SystemData.TestResidualPressure[1] = 60;
         p.SystemData.TestFlowRate[1] = 900;
     }},
    {"the hydrant tests emptied",
     [](Project& p, ProgramState&) {
         p.SystemData.TestStaticPressure = {};
         p.SystemData.TestResidualPressure = {};
         p.SystemData.TestFlowRate = {};
     }},
    {"the density typed", [](Project& p, ProgramState&) { p.SystemData.MinimumDesiredDensity = 0.3f; }},
    {"the area of application typed", [](Project& p, ProgramState&) { p.SystemData.AreaOfSprinklerOperation = 2500; }},
    {"the system type typed Dry", [](Project& p, ProgramState&) { p.SystemData.SprinklerSystemType = "Dry"; }},
    {"the discharge type switched to Hose",
     [](Project& p, ProgramState&) { p.SystemData.PrimaryTypeOfDischarge = "Hose"; }},
    {"the hazard and the sprinkler typed",
     [](Project& p, ProgramState&) {
         p.SystemData.HazardDescription = "Extra Hazard Group 2";
         p.SystemData.SprinklerMake = "Other Make";
         p.SystemData.DefaultPipeMaterial = 1;
     }},
    // The calculation window.
    {"the least head pressure typed", [](Project& p, ProgramState&) { p.CalculationData.MinHMDPressure = 15; }},
    {"the velocity limits typed",
     [](Project& p, ProgramState&) {
         p.CalculationData.MaxAllowableWaterVelocity = 2;
         p.CalculationData.MaxAllowableFrictionLoss = 0.5;
         p.CalculationData.WarnNonAutosizedFrictionLoss = -1;
     }},
    {"the imbalance limit typed", [](Project& p, ProgramState&) { p.CalculationData.MaxNodePressureImbalance = 0.5; }},
    {"the other imbalance measure chosen",
     [](Project& p, ProgramState&) {
         p.CalculationData.UseMaxImbalance = 0;
         p.CalculationData.UseAverageImbalance = -1;
         p.CalculationData.AverageNodePressureImbalance = 0.25;
     }},
    {"the calculation mode switched",
     [](Project& p, ProgramState&) {
         CalculationRecord& cd = p.CalculationData;
         std::swap(cd.DemandMode, cd.SupplyMode);
         cd.InflowResidualPressure[0] = 75;
     }},
    {"the inflow pressure typed", [](Project& p, ProgramState&) { p.CalculationData.InflowResidualPressure[0] += 9; }},
    {"automatic peaking ticked", [](Project& p, ProgramState&) { p.CalculationData.AutomaticPeaking = 1; }},
};

// The report's pages by section, and the sections a report of the run has.
const char* const kRunSections[] = {"General Project Data",  "Node Input Data",        "Pipe Input Data",
                                    "Node Groupings Output", "Pipe Output Data",       "Sprinkler Output Data",
                                    "Output Summary",        "Hydraulic Supply/Demand"};
const char* const kOutputSections[] = {"Node Groupings Output", "Pipe Output Data", "Sprinkler Output Data",
                                       "Output Summary"};

// The diameters the run sized, given: Supply sizes nothing.
void GivenDiameters(Project& p)
{
    for (int i = 1; i <= p.PipeCount; ++i) p.PipeDataRows[i].DiameterGiven = -1;
}

// After each kind of input change a Calculate would take (of the rows, of
// General Project Data, of the calculation window), the report prints the run
// whole with the note: every section as before the change, in Demand and in
// Supply, the pump constant and on its curve. A project saved after its run
// and reopened does the same after the change; a project saved after the
// change holds no inputs of the run, and its report is that of a project to
// calculate again.
TEST(ReportAfterAnInputChange, PrintsTheRunWhole)
{
    ReportFolder folder;
    struct Base {
        const char* name;
        std::function<void(Project&)> make;  // on the Demand project; none: that project
    };
    const Base bases[] = {
        {"Demand, a constant pump", nullptr},
        {"Supply, a constant pump",
         [](Project& p) {
             GivenDiameters(p);
             CalculationRecord& cd = p.CalculationData;
             cd.InflowResidualPressure[0] = cd.RequiredResidualPressure + 10;
             cd.DemandMode = 0;
             cd.SupplyMode = -1;
         }},
        {"Supply, the pump on its curve",
         [](Project& p) {
             GivenDiameters(p);
             CalculationRecord& cd = p.CalculationData;
             cd.InflowResidualPressure[0] = cd.RequiredResidualPressure + 10;
             cd.DemandMode = 0;
             cd.SupplyMode = -1;
             cd.PumpCoefficients = kPumpCurve;
             PumpRow(p)->MeterLoss = PumpCurveMarker;
         }},
    };
    ReportOptions all;
    for (const Base& b : bases) {
        SCOPED_TRACE(b.name);
        CalculatedCase base;
        double inflow = 0;
        ASSERT_TRUE(MakeCalculatedReportProject(base.p, base.state, folder.path, 2, 10, &inflow));
        base.session.ProjectFilePath = (folder.path / "Plant.qlw").string();
        base.session.ProgramFolder = folder.path;
        base.session.CalculatedThisSession = true;
        base.session.InflowSupplyPressure = inflow;
        if (b.make) {
            b.make(base.p);
            ASSERT_TRUE(base.Calculate(folder.path)) << (base.messages.empty() ? "" : base.messages.back());
        }
        ASSERT_TRUE(base.p.Run.has_value());
        // Saved with its run, as the Calculate left it.
        const fs::path runFile = folder.path / "Run.qlw";
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(base.p, base.state, runFile, sink).ok);
        ReportSession stored = base.session;
        stored.CalculatedThisSession = false;
        stored.InflowSupplyPressure.reset();

        // In either unit system.
        for (int units : {0, 1}) {
            SCOPED_TRACE(units == 1 ? "SI" : "US");
            const ReportUnits* shown = units == 1 ? &ShippedReportUnits() : nullptr;
            base.state.UnitSystem = static_cast<std::int16_t>(units);
            const std::map<std::string, std::string> before =
                SectionPages(ComposeForTest(base.p, base.state, all, base.session, shown).text);
            ASSERT_EQ(before.count("No Calculation Results"), 0u);
            for (const char* title : kRunSections) ASSERT_EQ(before.count(title), 1u) << title;
            // Opened from that file, before any change.
            std::map<std::string, std::string> openedBefore;
            {
                Project opened;
                ProgramState openedState;
                ASSERT_TRUE(ReadProjectFile(opened, openedState, runFile, sink).ok);
                openedState.UnitSystem = base.state.UnitSystem;
                stored.WorkingCopyPath = runFile;
                openedBefore = SectionPages(ComposeForTest(opened, openedState, all, stored, shown).text);
                for (const char* title : kRunSections) ASSERT_EQ(openedBefore.count(title), 1u) << title;
            }

            for (const InputChange& change : kChanges) {
                SCOPED_TRACE(change.what);
                Project p = base.p;
                ProgramState state = base.state;
                change.make(p, state);
                state.InputsChanged = -1;
                const Composed now = ComposeForTest(p, state, all, base.session, shown);
                EXPECT_EQ(now.warnings, 1);
                // Opened from the file the run was saved in, then changed.
                Project opened;
                ProgramState openedState;
                ASSERT_TRUE(ReadProjectFile(opened, openedState, runFile, sink).ok);
                change.make(opened, openedState);
                openedState.InputsChanged = -1;
                openedState.UnitSystem = state.UnitSystem;
                stored.WorkingCopyPath = runFile;
                const Composed openedThenChanged = ComposeForTest(opened, openedState, all, stored, shown);

                for (const Composed* c : {&now, &openedThenChanged}) {
                    const bool opened = c == &openedThenChanged;
                    SCOPED_TRACE(opened ? "opened with its run, then changed" : "as changed");
                    const std::map<std::string, std::string> after = SectionPages(c->text);
                    EXPECT_EQ(after.count("No Calculation Results"), 0u);
                    for (const char* title : kRunSections) {
                        SCOPED_TRACE(title);
                        ASSERT_EQ(after.count(title), 1u);
                        EXPECT_EQ(after.at(title), (opened ? openedBefore : before).at(title));
                    }
                }

                // Saved after the change and opened again: the file's one copy
                // of the inputs may be other than the run's.
                const fs::path file = folder.path / "Changed.qlw";
                ASSERT_TRUE(WriteProjectFile(p, state, file, sink).ok);
                Project reopened;
                ProgramState reopenedState;
                ASSERT_TRUE(ReadProjectFile(reopened, reopenedState, file, sink).ok);
                EXPECT_FALSE(reopened.Run.has_value());
                reopenedState.UnitSystem = state.UnitSystem;
                stored.WorkingCopyPath = file;
                const Composed again = ComposeForTest(reopened, reopenedState, all, stored, shown);
                SCOPED_TRACE("saved after the change and reopened");
                EXPECT_EQ(again.warnings, 1);
                const std::map<std::string, std::string> pages = SectionPages(again.text);
                EXPECT_EQ(pages.count("No Calculation Results"), 1u);
                for (const char* title : kOutputSections) EXPECT_EQ(pages.count(title), 0u) << title;
                for (const char* figure :
                     {"Calculated Inflow Residual Pressure", "Calculated System Flow Rate", "Demand Point Data"})
                    EXPECT_EQ(again.text.find(figure), std::string::npos) << figure;
            }
        }
    }
}

// What no run reads, and no edit of which marks the inputs changed, prints as
// it stands beside the run's figures: the allowances, the comments, the
// hydrant's elevation, the temperature rating.
TEST(ReportAfterAnInputChange, PrintsWhatNoRunReadsAsItStands)
{
    ReportFolder folder;
    Project p;
    ProgramState state;
    double inflow = 0;
    ASSERT_TRUE(MakeCalculatedReportProject(p, state, folder.path, 2, 10, &inflow));
    ReportSession session;
    session.ProgramFolder = folder.path;
    session.CalculatedThisSession = true;
    session.InflowSupplyPressure = inflow;
    const ReportOptions only = OnlySection(&ReportOptions::chkGeneralProjectData);
    const std::string before = ComposeForTest(p, state, only, session).text;
    p.SystemData.OutsideHoseStreamAllowance = 250;
    p.SystemData.InRackSprinklerAllowance = 60;
    p.SystemData.HydrantElevation = 14;
    p.SystemData.TemperatureRating = 286;
    p.SystemData.SystemComment = "Riser in the north stair";
    p.SystemData.SystemPrintComment = 1;
    p.CalculationData.CalculationComment = "Second check";
    p.SystemData.TestStaticPressure[0] = 130;  // the run's
    state.InputsChanged = -1;
    const std::string after = ComposeForTest(p, state, only, session).text;
    for (const char* typed : {"250.00", "60.00", "14", "286", "Riser in the north stair", "Second check"})
        EXPECT_NE(after.find(typed), std::string::npos) << typed << "\n" << after;
    EXPECT_EQ(after.find("130.00"), std::string::npos) << after;
    EXPECT_NE(before.find("120.00"), std::string::npos) << before;
    EXPECT_NE(after.find("120.00"), std::string::npos) << after;
}

// The figure printed after a label: on its own line, or after it on the line.
double FigureAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    std::size_t from = at + label.size();
    std::size_t end = text.find('\n', from);
    std::string rest = text.substr(from, end - from);
    if (rest.find_first_not_of(" |") == std::string::npos) {
        from = end + 1;
        end = text.find('\n', from);
        rest = text.substr(from, end - from);
    }
    return std::strtod(rest.c_str() + rest.find_first_not_of(" |"), nullptr);
}

// Every end of the node gets the non-sprinkler flow.
void SetHose(Project& p, const std::string& node, float gpm)
{
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        if (Trim(r.BegNode) == node) r.BegNonSprinklerFlow = gpm;
        if (Trim(r.EndNode) == node) r.EndNonSprinklerFlow = gpm;
    }
}

// A hose at the inflow node is counted wherever the supply and the demand are
// compared, as the same hose one short pipe on (or, with a pump at the inflow
// node, at its discharge node) is: the flow the supply gives, the demand point,
// the supply's pressure there and the excess.
TEST(AHoseAtTheInflowNode, CountsInTheSupplyComparisonAsOnePipeOn)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(Project&)> atInflow, onePipeOn;
    };
    const Case cases[] = {
        {"a 100 gpm hose", "hose-at-inflow-node.qlw", [](Project&) {},
         [](Project& p) {
             // The supply comes in 1 ft before the hose's node, through a pipe
             // of the inflow pipe's size.
             PipeDataRow& r = p.PipeDataRows[p.PipeCount + 1];
             r = p.PipeDataRows[1];
             r.BegNode = "5";
             r.EndNode = "1";
             r.BegIsInflow = 1;
             r.EndIsInflow = 0;
             r.Length = 1;
             r.BegKFactor = r.EndKFactor = "";
             r.BegElevation = r.EndElevation = p.PipeDataRows[1].BegElevation;
             r.BegNonSprinklerFlow = 0;
             r.EndNonSprinklerFlow = p.PipeDataRows[1].BegNonSprinklerFlow;
             p.PipeDataRows[1].BegIsInflow = 0;
             ++p.PipeCount;
         }},
        {"a 400 gpm hose and a pump at the inflow node", "constant-pump-at-inflow-supply.qlw",
         [](Project& p) { SetHose(p, "100", 400); }, [](Project& p) { SetHose(p, "1", 400); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string text[2];
        for (int side = 0; side < 2; ++side) {
            ReportFolder folder;
            CalculatedCase c;
            ASSERT_TRUE(c.Read(CaseFile(k.file)));
            c.p.CalculationData.DemandMode = -1;
            c.p.CalculationData.SupplyMode = 0;
            SystemDataRecord& sd = c.p.SystemData;
            sd.TestStaticPressure[0] = 150;
            sd.TestResidualPressure[0] = 120;
            sd.TestFlowRate[0] = 1000;
            (side == 0 ? k.atInflow : k.onePipeOn)(c.p);
            ASSERT_TRUE(c.Calculate(folder.path)) << (c.messages.empty() ? "" : c.messages.back());
            text[side] = ComposeForTest(c.p, c.state, ReportOptions{}, c.session).text;
        }
        struct Figure {
            const char* label;
            double within;
        };
        for (const Figure& f :
             {Figure{"Total System Demand Flow:", 0.05}, Figure{"Calculated System Flow Rate:", 0.05},
              Figure{"Demand Flow At System Inflow Node:", 0.05}, Figure{"Calculated Flow Rate:", 0.05},
              Figure{"Available Inflow Residual Pressure:", 0.05},
              Figure{"Excess Available Inflow Residual Pressure:", 0.05}}) {
            const double atInflow = FigureAfter(text[0], f.label), onePipeOn = FigureAfter(text[1], f.label);
            ASSERT_FALSE(std::isnan(atInflow) || std::isnan(onePipeOn)) << f.label;
            EXPECT_NEAR(atInflow, onePipeOn, f.within) << f.label;
        }
    }
}

// A small solved network written straight into the tables: the inflow node
// (real number 1), and pipes of given flows and inside diameters.
struct SolvedTables {
    Project p;
    ProgramState state;
    ReportSession session;
    SolvedTables()
    {
        session.CalculatedThisSession = true;
        session.ProjectFilePath = "/jobs/Plant Expansion.qlw";
        p.RealFirstInflowNodeNumber = 1;
        p.ProjectHeader.Title = "Plant";
    }
    void Pipe(int beg, int end, double flow, double inside)
    {
        const int j = ++p.CalcPipeCount;
        CalcPipeRecord& r = p.CalcPipes[j];
        r.BegNode = std::to_string(beg);
        r.EndNode = std::to_string(end);
        r.FlowRate = flow;
        r.InsideDiameter = inside;
        r.NominalDiameter = inside;
        r.DiameterGiven = -1;
        r.Material = 4;
        for (int n : {beg, end}) {
            bool known = false;
            for (int i = 1; i <= p.NodeCount; ++i) known = known || p.NodeTable[i].NodeNumber == n;
            if (!known) p.NodeTable[++p.NodeCount].NodeNumber = static_cast<std::int16_t>(n);
        }
    }
};

// The summary's two velocity rows name the pipe of the largest velocity by
// its two nodes, the inflow node by its real number.
TEST(OutputSummaryVelocities, NameThePipeTheyWereFoundIn)
{
    struct Case {
        const char* name;
        std::array<double, 3> inside;  // of 10000-5, 5-7, 7-9
        const char* pipe;
    };
    const Case cases[] = {
        {"a branch pipe", {4.026, 1.049, 2.067}, "5 - 7"},
        {"the last pipe", {4.026, 2.067, 0.824}, "7 - 9"},
        {"the inflow's pipe", {0.622, 2.067, 2.067}, "1 - 5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SolvedTables t;
        t.Pipe(InflowNodeNumber, 5, 100, k.inside[0]);
        t.Pipe(5, 7, 100, k.inside[1]);
        t.Pipe(7, 9, 50, k.inside[2]);
        const std::string text =
            ComposeForTest(t.p, t.state, OnlySection(&ReportOptions::chkOutputSummary), t.session).text;
        EXPECT_NE(text.find("Maximum Flow Velocity ( In Pipe " + std::string(k.pipe) + " )"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Maximum Velocity Pressure ( In Pipe " + std::string(k.pipe) + " )"), std::string::npos);
    }
}

// The page header's page number and the footer's file name and date each
// print only while their option is on.
TEST(PageFrameOptions, PageNumberDateAndFileNameEachFollowTheirOption)
{
    SolvedTables t;
    t.Pipe(InflowNodeNumber, 5, 100, 2.067);
    QuietReportHost clock;
    const std::string date = LongDateText(clock.Now());
    for (int mask = 0; mask < 8; ++mask) {
        ReportOptions o;
        o.chkTitlePage = 0;
        o.PrintPageNumbers = (mask & 1) ? 1 : 0;
        o.PrintDate = (mask & 2) ? 1 : 0;
        o.PrintFileName = (mask & 4) ? 1 : 0;
        SCOPED_TRACE("page numbers " + std::to_string(o.PrintPageNumbers) + ", date " + std::to_string(o.PrintDate) +
                     ", file name " + std::to_string(o.PrintFileName));
        const Composed r = ComposeForTest(t.p, t.state, o, t.session);
        ASSERT_GT(r.doc.PageCount(), 1);
        for (int page = 1; page <= r.doc.PageCount(); ++page) {
            const std::string text = r.doc.PageText(page);
            EXPECT_EQ(text.find("Page " + std::to_string(page)) != std::string::npos, o.PrintPageNumbers == 1) << page;
            EXPECT_EQ(text.find(date) != std::string::npos, o.PrintDate == 1) << page;
            EXPECT_EQ(text.find("/jobs/Plant Expansion.qlw") != std::string::npos, o.PrintFileName == 1) << page;
        }
    }
}

}  // namespace
