// The supply/demand graph: the chart model, the section's texts and drawing,
// and the DXF drawing byte for byte.
#include "reports/supply_demand_chart.h"
#include "reports/supply_demand_dxf.h"

#include "installed_dependency.h"
#include "report_test_support.h"
#include "reports/report_sections.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

namespace quella {
namespace {

using pagecanvas::Document;

// Fills the first test column and the demand point, in the order static, residual, test flow,
// demand pressure, demand flow. The second column keeps its defaults, so a hose curve needs its
// figures set separately.
SupplyDemandInputs Inputs(float ps0, float pr0, float qt0, float pd, float qd)
{
    SupplyDemandInputs in;
    in.system.TestStaticPressure[0] = ps0;
    in.system.TestResidualPressure[0] = pr0;
    in.system.TestFlowRate[0] = qt0;
    in.system.CalculatedResidualPressure = pd;
    in.system.CalculatedFlowRate = qd;
    return in;
}

TEST(SupplyDemandChartModel, Axes)
{
    // The result counts hundreds: 100 fits an axis of 1 and 100.5 needs 2. Past ten the steps
    // widen, so 1000.5 goes to 20, not 11. A flow of 0 still gets an axis of 1.
    struct FlowCase {
        double flow;
        int m;
    };
    for (const FlowCase& k :
         {FlowCase{0, 1}, FlowCase{100, 1}, FlowCase{100.5, 2}, FlowCase{200, 2}, FlowCase{1000, 10},
          FlowCase{1000.5, 20}, FlowCase{2000, 20}, FlowCase{9500, 100}, FlowCase{15000, 200}, FlowCase{600000, 10000}})
        EXPECT_EQ(FlowAxisMax(k.flow), k.m) << k.flow;
    // A value equal to 50 moves up to 100, while 100 and 1500 stay at their own mark. Above 1500
    // the steps shown are 500 wide: 1600 gives 2000 and 2000.5 gives 2500.
    struct PressureCase {
        double psi;
        double top;
    };
    for (const PressureCase& k :
         {PressureCase{49.9, 50}, PressureCase{50, 100}, PressureCase{100, 100}, PressureCase{100.01, 200},
          PressureCase{1500, 1500}, PressureCase{1600, 2000}, PressureCase{2000.5, 2500}})
        EXPECT_EQ(PressureAxisMaxUs(k.psi), k.top) << k.psi;
    // The metric axis keeps room above a value that falls on a step, so 700 goes to 800.
    EXPECT_EQ(PressureAxisMaxSi(689.48), 700);
    EXPECT_EQ(PressureAxisMaxSi(700), 800);

    SupplyDemandInputs in = Inputs(0, 0, 0, 100, 100);
    in.unitSystem = 1;
    // The chart takes its conversions from the caller. With these factors 100 psi becomes 689.48
    // kPa, which the 700 axis holds.
    in.psiToKpa = [](double v) { return v * 6.894757; };
    in.gpmToLpm = [](double v) { return v * 3.785412; };
    const SupplyDemandChart si = BuildSupplyDemandChart(in);
    EXPECT_EQ(si.pressureAxisMax, 700);
    EXPECT_EQ(si.flowAxisMax, 10);  // 378.5 L/min
    EXPECT_EQ(si.leftTitle, "Pressure  kPa");
    EXPECT_EQ(si.bottomTitle, "Flowrate(x100)  Lpm");

    const SupplyDemandChart one = BuildSupplyDemandChart(Inputs(0, 0, 0, 50, 100));
    // Ten ticks divide the axis whatever its end, so an axis of 1 is labelled in tenths and an
    // axis of 2 ends in "2".
    EXPECT_EQ(one.flowAxisMax, 1);
    EXPECT_EQ(one.tickTexts[0], "0.1");
    EXPECT_EQ(one.tickTexts[9], "1");
    EXPECT_EQ(BuildSupplyDemandChart(Inputs(0, 0, 0, 50, 100.5)).tickTexts[9], "2");
}

TEST(SupplyDemandChartModel, TicksLieAtTheTransformedFractions)
{
    const SupplyDemandChart c = BuildSupplyDemandChart(Inputs(80, 60, 1000, 50, 800));
    ASSERT_EQ(c.flowAxisMax, 10);
    // Each fraction is (i / 10) to the power 1.85, which turns a supply curve into a straight
    // line. The fifth tick, for example, lies at 0.5^1.85 = 0.2774.
    const double fractions[10] = {0.0141, 0.0509, 0.1078, 0.1836, 0.2774, 0.3887, 0.5169, 0.6618, 0.8229, 1};
    for (int i = 0; i < 10; ++i) {
        // Positions are in axis units, so they are divided by the axis end of 10. The tolerance
        // allows for the table's four-place rounding.
        EXPECT_NEAR(c.tickPositions[i] / 10, fractions[i], 0.00006) << i;
        EXPECT_EQ(c.tickTexts[i], std::to_string(i + 1));
    }
}

TEST(SupplyDemandChartModel, SupplyCurvesAndTheSupplyAtDemand)
{
    const SupplyDemandChart c = BuildSupplyDemandChart(Inputs(80, 60, 1000, 50, 500));
    ASSERT_TRUE(c.supply.drawn);
    ASSERT_EQ(c.supply.points.size(), 3u);
    EXPECT_DOUBLE_EQ(c.supply.points[1].x, 10);
    // On the transformed axis the pressure falls 20 psi over the 10 units to the test flow, so 80
    // psi reaches zero at 80 / 20 × 10 = 40, far beyond the axis end.
    EXPECT_DOUBLE_EQ(c.supply.points[2].x, 40);
    EXPECT_NEAR(c.demand[0].x, 2.774, 0.0005);
    // The supply pressure at the demand flow of 500 is 80 - 20 × 0.2774 = 74.45 psi.
    EXPECT_NEAR(c.supplyPressureAtDemand, 80 - 20 * std::pow(0.5, 1.85), 1e-9);
    // With a single curve there is nothing to tell apart, so it gets no label.
    EXPECT_EQ(c.supply.labelPoint, -1);
    EXPECT_FALSE(c.hose.drawn);

    EXPECT_DOUBLE_EQ(BuildSupplyDemandChart(Inputs(60, 40, 1000, 50, 500)).supply.points[2].x, 30);
    // No zero-pressure end: the line through the two points.
    EXPECT_EQ(BuildSupplyDemandChart(Inputs(60, 60, 1000, 50, 500)).supply.points.size(), 2u);
    // An incomplete test draws nothing and leaves the figure as prepared.
    SupplyDemandInputs partial = Inputs(60, 0, 1000, 50, 500);
    // The figure is handed in with the inputs and passes through unchanged when there is no curve
    // to compute it from.
    partial.supplyPressureAtDemandPsi = 0;
    const SupplyDemandChart none = BuildSupplyDemandChart(partial);
    EXPECT_FALSE(none.supply.drawn);
    EXPECT_EQ(none.supplyPressureAtDemand, 0);
    // Values below 0.000001 count as 0.
    EXPECT_FALSE(BuildSupplyDemandChart(Inputs(60, 40, 1e-7f, 50, 500)).supply.drawn);
    // A negative flow lies at 0.
    EXPECT_EQ(FlowAxisPosition(-50, 10), 0);
}

TEST(SupplyDemandChartModel, HoseCurveLabelAndTheLowerCurve)
{
    SupplyDemandInputs in = Inputs(80, 60, 1000, 50, 500);
    in.system.TestStaticPressure[1] = 75;
    in.system.TestResidualPressure[1] = 55;
    in.system.TestFlowRate[1] = 1000;
    in.system.ExteriorHoseFlow = 250;
    SupplyDemandChart c = BuildSupplyDemandChart(in);
    ASSERT_TRUE(c.hose.drawn);
    EXPECT_EQ(c.supply.label, "Supply Curve");
    EXPECT_EQ(c.supply.labelPoint, 1);
    EXPECT_EQ(c.hose.label, "Supply Curve with 250 gpm exterior hose");
    // At point 1 both curves have x = 10 and their pressures, 60 and 55, differ by 5, so two
    // labels there would collide. The hose label moves on to point 2.
    EXPECT_EQ(c.hose.labelPoint, 2) << "within 0.5 and 10 of the supply label";
    // With two curves the lower one counts: 75 - 20 × 0.2774 = 69.45, not the 74.45 of the other.
    EXPECT_NEAR(c.supplyPressureAtDemand, 75 - 20 * std::pow(0.5, 1.85), 1e-9);

    // Now the pressures at point 1 are 60 and 45. A gap of 15 exceeds 10, so the hose label can
    // stay there.
    in.system.TestResidualPressure[1] = 45;
    EXPECT_EQ(BuildSupplyDemandChart(in).hose.labelPoint, 1);
}

TEST(SupplyDemandChartModel, DemandLineEndsWithinZeroAndTheDemandPressure)
{
    SupplyDemandInputs in = Inputs(80, 60, 1000, 50, 500);
    const SupplyDemandChart none = BuildSupplyDemandChart(in);
    // Until a sprinkler is found there is no height or loss to overcome, and the demand line
    // starts at 0.
    EXPECT_EQ(none.requiredPressureAtZeroFlow, 0);
    in.sprinklerFound = true;
    in.deviceLossSum = 5;
    in.sprinklerElevation = 30;
    in.inflowElevation = 10;
    // Device losses plus 0.433 psi for each foot of rise: 5 + 0.433 × (30 - 10) = 13.66.
    EXPECT_NEAR(BuildSupplyDemandChart(in).requiredPressureAtZeroFlow, 5 + 0.433 * 20, 1e-6);
    // The rise is now 190 feet, which asks for 87.27 psi. That exceeds the demand pressure of 50,
    // so it is held to 50.
    in.sprinklerElevation = 200;
    EXPECT_EQ(BuildSupplyDemandChart(in).requiredPressureAtZeroFlow, 50);
    in.hasPump = true;
    // A pump's boost is taken off the requirement. 500 psi would drive it below zero, so it stops
    // at 0.
    in.pumpBoost = 500;
    EXPECT_EQ(BuildSupplyDemandChart(in).requiredPressureAtZeroFlow, 0);
}

// ---------------------------------------------------------------------------
// The section

Project GraphProject()
{
    Project p;
    SystemDataRecord& s = p.SystemData;
    s.TestStaticPressure[0] = 80;
    // Three decimals, to show that a typed figure prints as it was typed while the calculated ones
    // print with two. It also sets the excess: at the test flow of 1000 the supply is 70.004, and
    // less 57.5 that prints as 12.5.
    s.TestResidualPressure[0] = 70.004f;
    s.TestFlowRate[0] = 1000;
    s.CalculatedResidualPressure = 57.5f;
    s.CalculatedFlowRate = 1000;
    s.PrimaryTypeOfDischarge = "Sprinkler";
    return p;
}

// The session is left at its defaults, so the graph has to compose without a calculation in this
// session.
testing::Composed ComposeGraph(const Project& p, const ProgramState& state = {})
{
    ReportSession session;
    return testing::ComposeForTest(p, state, testing::OnlySection(&ReportOptions::chkHydraulicGraph), session);
}

TEST(SupplyDemandGraphSection, Texts)
{
    Project p = GraphProject();
    std::string text = ComposeGraph(p).text;
    EXPECT_NE(text.find("Hydraulic Supply/Demand Graph"), std::string::npos);
    EXPECT_NE(text.find("Static Pressure: 80 psi"), std::string::npos);
    EXPECT_NE(text.find("Test Residual Pressure: 70.004 psi"), std::string::npos);
    EXPECT_NE(text.find("Test Flow Rate: 1000 gpm"), std::string::npos);
    EXPECT_NE(text.find("Calculated Residual Pressure: 57.50 psi"), std::string::npos);
    EXPECT_NE(text.find("Calculated Flow Rate: 1000.00 gpm"), std::string::npos);
    EXPECT_NE(text.find("Excess Available Inflow Residual Pressure: 12.5 psi"), std::string::npos) << text;
    EXPECT_NE(text.find("Pressure Required For First Sprinkler Downstream From Inflow Node To Flow: 0.00 psi"),
              std::string::npos);
    // A flow of 1000 gives an axis of 10, so the tick labels are the whole numbers 1 to 10.
    for (int i = 1; i <= 10; ++i) EXPECT_NE(text.find(std::to_string(i * 1) + "\n"), std::string::npos);

    Project empty;
    text = ComposeGraph(empty).text;
    EXPECT_NE(text.find("Static Pressure: 0 psi"), std::string::npos);

    p.SystemData.TestStaticPressure[1] = 75;
    p.SystemData.TestResidualPressure[1] = 50;
    p.SystemData.TestFlowRate[1] = 900;
    p.SystemData.ExteriorHoseFlow = 250;
    text = ComposeGraph(p).text;
    EXPECT_NE(text.find("Supply Curve with 250 gpm exterior hose"), std::string::npos);
    // The line break matters: without it the search would also be met by the longer hose label
    // checked above.
    EXPECT_NE(text.find("Supply Curve\n"), std::string::npos);
}

TEST(SupplyDemandGraphSection, DrawingStaysInItsBox)
{
    Project p = GraphProject();
    // The drop is 40 psi over the 10 units to the test flow, so zero pressure falls at 20 on an
    // axis that ends at 10. The line has to be cut at the box.
    p.SystemData.TestResidualPressure[0] = 40;  // the zero-pressure end lies beyond the axis
    const Document doc = ComposeGraph(p).doc;
    const pagecanvas::GroupItem* group = nullptr;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (const auto* g = std::get_if<pagecanvas::GroupItem>(&item)) group = g;
    // The chart is composed as one group, so its lines and labels are not among the page's own
    // items and have to be read from the group.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->x1, 720);
    EXPECT_EQ(group->x2, 10800);
    EXPECT_EQ(group->y2 - group->y1, 5760);
    int lines = 0;
    for (const auto& prim : group->items) {
        if (const auto* l = std::get_if<pagecanvas::LineItem>(&prim)) {
            ++lines;
            for (double x : {l->x1, l->x2}) {
                EXPECT_GE(x, group->x1);
                EXPECT_LE(x, group->x2);
            }
            for (double y : {l->y1, l->y2}) {
                EXPECT_GE(y, group->y1);
                EXPECT_LE(y, group->y2);
            }
        }
        if (const auto* t = std::get_if<pagecanvas::TextItem>(&prim)) {
            EXPECT_GE(t->x, group->x1) << t->text;
            EXPECT_LE(t->baseline, group->y2) << t->text;
        }
    }
    EXPECT_GE(lines, 9 + 10 + 2);
}

// ---------------------------------------------------------------------------
// DXF

// Group code / value pairs, with the sections and entity counts.
struct DxfRead {
    // Turns false when a line lacks its CRLF, when a code has no value after it, or when the last
    // pair is not 0 / EOF. Entities are counted inside the ENTITIES section alone.
    bool ok = true;
    std::vector<std::pair<int, std::string>> pairs;
    std::vector<std::string> sections;
    std::map<std::string, int> entities;
};

DxfRead ReadDxf(const std::string& bytes)
{
    DxfRead r;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Both characters are required, so a bare line feed does not end a line, and text left
        // after the last CRLF counts as a fault.
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            r.ok = false;
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() % 2 != 0) r.ok = false;
    bool inEntities = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        const std::string& v = lines[i + 1];
        r.pairs.emplace_back(code, v);
        // Code 2 carries names in other places too. It names a section when it comes directly
        // after the 0 / SECTION pair, so the pair before it is checked.
        if (code == 2 && !r.pairs.empty() && r.pairs.size() >= 2 &&
            r.pairs[r.pairs.size() - 2] == std::pair<int, std::string>{0, "SECTION"}) {
            r.sections.push_back(v);
            inEntities = v == "ENTITIES";
        }
        // The section's own opening pair came before inEntities was set, and its ENDSEC is left
        // out here, so the map holds drawn entities alone.
        if (code == 0 && inEntities && v != "ENDSEC") ++r.entities[v];
        if (code == 0 && v == "ENDSEC") inEntities = false;
    }
    if (r.pairs.empty() || r.pairs.back() != std::pair<int, std::string>{0, "EOF"}) r.ok = false;
    return r;
}

SystemDataRecord DxfFixture()
{
    // The golden file, the entity counts and the label columns below all rest on these figures. A
    // change here needs all of them brought into line.
    SystemDataRecord s;
    s.TestStaticPressure[0] = 80;
    s.TestResidualPressure[0] = 60;
    s.TestFlowRate[0] = 1000;
    s.CalculatedResidualPressure = 50;
    s.CalculatedFlowRate = 800;
    return s;
}

std::string ReadText(const std::filesystem::path& p)
{
    // Binary mode keeps the CRLF pairs as they are for the byte comparison. A file that cannot be
    // opened reads as an empty text.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SupplyDemandDxf, NumberTexts)
{
    struct Case {
        float v;
        const char* text;
    };
    // Numbers are written without a zero before the point, also after a minus sign, and whole
    // values without a point at all.
    for (const Case& k : {Case{44, "44"}, Case{0.5f, ".5"}, Case{-0.5f, "-.5"}, Case{204.8876f, "204.8876"},
                          Case{690, "690"}, Case{0, "0"}, Case{46.27261f, "46.27261"}})
        EXPECT_EQ(DxfNumber(k.v), k.text);
    // A positive number gets a blank where the minus sign would stand.
    EXPECT_EQ(DxfTextNumber(120), " 120");
    EXPECT_EQ(DxfTextNumber(-3), "-3");
}

TEST(SupplyDemandDxf, FixtureEqualsTheGoldenFile)
{
    const DxfGraph g = BuildSupplyDemandDxf(DxfFixture());
    ASSERT_TRUE(g.refusal.empty());
    const auto golden = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "reports" / "supply_demand_80_60.dxf";
    // With the variable set the golden file is rewritten first, so the comparison below holds by
    // itself. The other checks in the test still examine the new drawing.
    if (std::getenv("QUELLA_REGENERATE_DATA")) {
        std::ofstream(golden, std::ios::binary) << g.bytes;
    }
    EXPECT_EQ(g.bytes, ReadText(golden));

    const DxfRead r = ReadDxf(g.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sections, (std::vector<std::string>{"HEADER", "TABLES", "ENTITIES"}));
    // 21 vertical and 7 horizontal grid lines, the curve, the point and its box.
    EXPECT_EQ(r.entities.at("LINE"), 21 + 7 + 1 + 1 + 4);
    // P, S, I, 7 pressure labels, 10 flow labels, the scale text and number, two data lines.
    EXPECT_EQ(r.entities.at("TEXT"), 3 + 7 + 10 + 2 + 2);
    // One curve alone carries no label, as on the graph page.
    EXPECT_EQ(g.bytes.find("Supply Curve"), std::string::npos);
    EXPECT_NE(g.bytes.find("1\r\nGPM = Chart Value "
                           "x\r\n0\r\nTEXT\r\n8\r\nP-HYDR\r\n10\r\n400\r\n20\r\n364\r\n40\r\n8\r\n1\r\n 100\r\n"),
              std::string::npos);
    // The first vertical line, and the one for k = 10.
    EXPECT_NE(g.bytes.find("0\r\nLINE\r\n8\r\nP-HYDR\r\n10\r\n44\r\n20\r\n690\r\n11\r\n44\r\n21\r\n402\r\n"),
              std::string::npos);
    // Vertical lines follow the same 1.85 power: k = 10 of 20 is halfway in flow, and 44 + 580 ×
    // 0.5^1.85 gives about 204.89.
    EXPECT_NE(g.bytes.find("10\r\n204.8876\r\n20\r\n690\r\n11\r\n204.8876\r\n21\r\n402\r\n"), std::string::npos);
    // Flow labels in their columns (x = 8 column).
    std::vector<int> columns;
    // Every pair after the TEXT entry has a fixed place: the layer, then x at i + 2 and y at i +
    // 3. The flow labels are those at y = 380, and their order in the file is the order compared.
    for (std::size_t i = 0; i + 5 < r.pairs.size(); ++i)
        if (r.pairs[i] == std::pair<int, std::string>{0, "TEXT"} && r.pairs[i + 3].second == "380")
            columns.push_back(std::stoi(r.pairs[i + 2].second) / 8);
    EXPECT_EQ(columns, (std::vector<int>{6, 8, 13, 18, 25, 33, 42, 53, 64, 76}));
}

// A DXF reader of its own opens the file and its audit finds nothing to mend.
TEST(SupplyDemandDxf, AnIndependentReaderAuditsTheFileClean)
{
    // The reader is an optional Python module, so it is probed for first and the test is given up
    // where it is not installed.
    QUELLA_NEEDS_INSTALLED(std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0, "no python3-ezdxf");
    testing::ReportFolder dir;
    SystemDataRecord s = DxfFixture();
    s.TestStaticPressure[1] = 130;
    s.TestResidualPressure[1] = 90;
    s.TestFlowRate[1] = 1500;
    s.ExteriorHoseFlow = 250;
    const auto path = dir.path / "Audit.dxf";
    // The last argument is the unit system. 0 writes the drawing, while 1 is refused, as the
    // export test shows.
    ASSERT_TRUE(ExportSupplyDemandGraphToDxf(path, s, 0).written);
    const std::string cmd =
        "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); a=d.audit(); "
        "sys.exit(1 if a.errors or a.fixes or len(d.modelspace().query('LINE')) < 30 else 0)\" '" +
        path.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(SupplyDemandDxf, Variants)
{
    SystemDataRecord s = DxfFixture();
    // One gpm past 1000 no longer fits ten labels of 100, so the multiplier doubles to 200.
    s.CalculatedFlowRate = 1001;
    EXPECT_NE(BuildSupplyDemandDxf(s).bytes.find("\r\n 200\r\n"), std::string::npos);

    s = DxfFixture();
    // The higher static pressure extends the scale, giving nine horizontal lines and nine pressure
    // labels instead of seven, 160 among them.
    s.TestStaticPressure[0] = 130;
    const DxfRead r = ReadDxf(BuildSupplyDemandDxf(s).bytes);
    EXPECT_EQ(r.entities.at("LINE"), 21 + 9 + 1 + 1 + 4);
    EXPECT_EQ(r.entities.at("TEXT"), 3 + 9 + 10 + 2 + 2);
    const std::string bytes = BuildSupplyDemandDxf(s).bytes;
    EXPECT_NE(bytes.find("\r\n 160\r\n"), std::string::npos);

    // A second test with exterior hose: both curves and their labels.
    s = DxfFixture();
    s.TestStaticPressure[1] = 75;
    s.TestResidualPressure[1] = 75;  // taken 0.001 psi lower
    s.TestFlowRate[1] = 900;
    s.ExteriorHoseFlow = 250;
    const DxfGraph hose = BuildSupplyDemandDxf(s);
    ASSERT_TRUE(hose.refusal.empty());
    EXPECT_NE(hose.bytes.find("\r\nSupply Curve with 250 gpm exterior hose\r\n"), std::string::npos);
    EXPECT_NE(hose.bytes.find("\r\nSupply Curve\r\n"), std::string::npos);
    EXPECT_TRUE(ReadDxf(hose.bytes).ok);

    s = DxfFixture();
    // One psi above the static 80. Each test column is checked and has a refusal text of its own,
    // so the second case puts its fault in the other column.
    s.TestResidualPressure[0] = 81;
    EXPECT_EQ(BuildSupplyDemandDxf(s).refusal, DxfResidualAboveStatic);
    s = DxfFixture();
    s.TestStaticPressure[1] = 60;
    s.TestResidualPressure[1] = 61;
    s.TestFlowRate[1] = 500;
    EXPECT_EQ(BuildSupplyDemandDxf(s).refusal, DxfHoseResidualAboveStatic);
}

// The DXF's data line and curves are the graph page's hydrant data, whichever
// column the test was typed into; a test nobody typed prints as typed (0), and
// draws no curve.
TEST(SupplyDemandDxf, TheHydrantDataAreTheGraphPages)
{
    // test0 goes to index 0 of the record and test1 to index 1. curves counts the columns with all
    // three figures typed, so a test without its flow adds none.
    struct Case {
        const char* name;
        std::array<float, 3> test0, test1;  // static, residual, flow
        int curves;
    };
    const Case cases[] = {
        {"the first column alone", {0, 0, 0}, {80, 60, 1000}, 1},
        {"the other column alone", {80, 60, 1000}, {0, 0, 0}, 1},
        {"both columns", {95, 70, 1200}, {80, 60, 1000}, 2},
        {"no test", {0, 0, 0}, {0, 0, 0}, 0},
        {"a test without its flow", {80, 60, 0}, {0, 0, 0}, 0},
    };
    // Takes the word after the label, up to the next blank. A label that is not found gives
    // "missing", which std::stof rejects by throwing, so the test cannot pass by accident.
    auto after = [](const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return std::string("missing");
        const std::size_t end = text.find(' ', at + label.size());
        return text.substr(at + label.size(), end - at - label.size());
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Project p = GraphProject();
        SystemDataRecord& s = p.SystemData;
        // The three typed figures live in three separate arrays, so i picks the array, and the
        // index after it picks the test column.
        for (int i = 0; i < 3; ++i) {
            (i == 0 ? s.TestStaticPressure : i == 1 ? s.TestResidualPressure : s.TestFlowRate)[0] = k.test0[i];
            (i == 0 ? s.TestStaticPressure : i == 1 ? s.TestResidualPressure : s.TestFlowRate)[1] = k.test1[i];
        }
        // Set in every case, also where no second test exists, so the hose flow by itself must not
        // add a curve.
        s.ExteriorHoseFlow = 250;
        const std::string page = ComposeGraph(p).text;
        const DxfGraph g = BuildSupplyDemandDxf(s);
        ASSERT_TRUE(g.refusal.empty()) << g.refusal;
        std::smatch m;
        // The blanks before each figure are optional, since the drawing puts one in front of a
        // positive number.
        static const std::regex line(
            "ADJUSTED HYDRANT DATA: *(\\S+) GPM, *(\\S+) STATIC PSI, *(\\S+) RESIDUAL PSI\r\n");
        ASSERT_TRUE(std::regex_search(g.bytes, m, line));
        // Compared as numbers because the page and the drawing format them differently. With both
        // columns typed, the two still have to settle on the same test.
        EXPECT_EQ(std::stof(m[1]), std::stof(after(page, "Test Flow Rate: "))) << m[0];
        EXPECT_EQ(std::stof(m[2]), std::stof(after(page, "Static Pressure: "))) << m[0];
        EXPECT_EQ(std::stof(m[3]), std::stof(after(page, "Test Residual Pressure: "))) << m[0];
        // The grid, the point and its box, and one line a typed test.
        EXPECT_EQ(ReadDxf(g.bytes).entities.at("LINE"), 21 + 7 + 1 + 4 + k.curves);
    }
}

TEST(SupplyDemandDxf, ExportRefusesAndNeverLeavesAPartialFile)
{
    testing::ReportFolder dir;
    const auto path = dir.path / "Plant.dxf";
    DxfExportResult r = ExportSupplyDemandGraphToDxf(path, DxfFixture(), 1);
    EXPECT_EQ(r.message, DxfMetricRefusal);
    EXPECT_FALSE(std::filesystem::exists(path));
    SystemDataRecord bad = DxfFixture();
    bad.TestResidualPressure[0] = 90;
    r = ExportSupplyDemandGraphToDxf(path, bad, 0);
    EXPECT_EQ(r.message, DxfResidualAboveStatic);
    EXPECT_FALSE(std::filesystem::exists(path));

    {
        std::ofstream(path, std::ios::binary) << "old drawing";
    }
    // Root may write into a folder whatever its permission bits say, so there the failure comes
    // from a writer that reports one. Other users get a folder without write permission and the
    // real writer.
    const bool root = ::geteuid() == 0;
    DxfFileWriter writer = WriteFileSafely;
    if (root)
        writer = [](const std::filesystem::path&, std::string_view) { return FileResult{}; };
    else
        ::chmod(dir.path.c_str(), 0555);
    r = ExportSupplyDemandGraphToDxf(path, DxfFixture(), 0, writer);
    // Permissions are put back before the checks, so that the folder can be written again by the
    // last export and removed at the end.
    if (!root) ::chmod(dir.path.c_str(), 0755);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, "The DXF graph could not be written to " + path.string() + ".");
    EXPECT_EQ(ReadText(path), "old drawing");
    // Counts every regular file, so a temporary file left beside the drawing would make it 2.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    r = ExportSupplyDemandGraphToDxf(path, DxfFixture(), 0);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(ReadText(path), BuildSupplyDemandDxf(DxfFixture()).bytes);
}

// A failed export keeps the writer's reason after the command's own words;
// a link another user made in a shared sticky folder, to the file or to a
// folder on the way, is not followed and is named.
TEST(SupplyDemandDxf, AFailedExportSaysWhyAndFollowsNoLinkOfAnotherUser)
{
    testing::ReportFolder dir;
    const auto path = dir.path / "Plant.dxf";
    // Reports a full disk without needing one. The result is marked as failed and carries the text
    // that has to appear on the second line of the message.
    const DxfFileWriter full = [](const std::filesystem::path& to, std::string_view) {
        return FileResult{false, 61, "Cannot write " + to.string() + ": No space left on device"};
    };
    DxfExportResult r = ExportSupplyDemandGraphToDxf(path, DxfFixture(), 0, full);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, "The DXF graph could not be written to " + path.string() + ".\nCannot write " + path.string() +
                             ": No space left on device");

    // The part above needs no second user and has already run; the skip covers what follows.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to a second user (CI runs as root)";
    testing::ReportFolder hers;
    std::filesystem::create_directories(hers.path / "docs");
    {
        std::ofstream(hers.path / "Tender.dxf", std::ios::binary) << "her drawing";
    }
    ::chmod(dir.path.c_str(), 01777);
    std::filesystem::create_symlink(hers.path / "Tender.dxf", path);
    std::filesystem::create_symlink(hers.path / "docs", dir.path / "sub");
    for (const auto& link : {path, dir.path / "sub"}) ASSERT_EQ(::lchown(link.c_str(), 64011, 64011), 0);
    // Each pair holds the path chosen for the export and the link the message has to name. In the
    // second the file itself is no link; the folder on the way to it is.
    const std::pair<std::filesystem::path, std::filesystem::path> roads[] = {
        {path, path}, {dir.path / "sub" / "Plant.dxf", dir.path / "sub"}};
    for (const auto& [chosen, link] : roads) {
        r = ExportSupplyDemandGraphToDxf(chosen, DxfFixture(), 0);
        EXPECT_FALSE(r.written) << chosen;
        EXPECT_EQ(r.message, "The DXF graph could not be written to " + chosen.string() + ".\n" + link.string() +
                                 " is a link made by user 64011, who is neither you nor the owner of its folder, so "
                                 "it is not followed: nothing was written to the file it leads to.");
    }
    EXPECT_EQ(ReadText(hers.path / "Tender.dxf"), "her drawing");
    // The link must still be a link: replacing it with a new file would also have left her drawing
    // unchanged, and the check above would not notice.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(path)));
    EXPECT_TRUE(std::filesystem::is_empty(hers.path / "docs"));
}

}  // namespace
}  // namespace quella
