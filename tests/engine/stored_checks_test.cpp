// The end check of a solved run against its stored tables: a solved line and a
// line through a fire pump hold it, and each law broken in the stored figures
// alone is found at the node or pipe that breaks it. A run whose stored tables
// break a law is no solution: it fails with words that name the place.
#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "engine/stored_checks.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

using Kind = StoredTableFault::Kind;

class StoredChecksTest : public EngineTest {
public:
    StoredChecksTest()
    {
        WriteStandardLibrary();
        engine.SetNetworkSolve([this](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            if (afterSolve) afterSolve(c.project);
        });
    }

    void Calculate() { RunCalculateCommand(engine, state, fakes.progress); }

    // 1 (inflow) - 2 - 3 - 4 with a head at 4, 100 ft of 1 in. each, so that
    // a gallon shows against the tolerance; with a pump, 2 - 3 is a fire pump.
    void Line(bool pump)
    {
        ThreePipeLine();
        for (int r = 1; r <= 3; ++r) {
            project.PipeDataRows[static_cast<std::size_t>(r)].Length = 100;
            project.PipeDataRows[static_cast<std::size_t>(r)].Diameter = 1;
        }
        if (pump) {
            PipeDataRow& r = project.PipeDataRows[2];
            r.Material = MaterialFirePump;
            r.MeterLoss = 20;
            r.Length = 0;
            r.Diameter = 0;
        }
        Calculate();
        ASSERT_EQ(state.CalculationError, 0) << (Texts().empty() ? "" : Texts().front());
    }

    StoredTableFault Check(const StoredCheckLimits& limits) const
    {
        return FirstStoredTableFault(project, engine.tables(), limits);
    }
    StoredCheckLimits Limits() const { return StoredCheckLimitsOf(project, engine.solver().settings); }
    NodeRecord& At(int number) { return const_cast<NodeRecord&>(*Node(number)); }
    CalcPipeRecord& Pipe(const std::string& beg, const std::string& end)
    {
        for (int k = 1; k <= project.CalcPipeCount; ++k) {
            CalcPipeRecord& r = project.CalcPipes[static_cast<std::size_t>(k)];
            if (BlankTrimmed(r.BegNode) == beg && BlankTrimmed(r.EndNode) == end) return r;
        }
        ADD_FAILURE() << "no pipe " << beg << "-" << end;
        return project.CalcPipes[0];
    }

    std::function<void(Project&)> afterSolve;
};

TEST_F(StoredChecksTest, EachLawBrokenInTheStoredTablesIsFoundWhereItIsBroken)
{
    struct Case {
        const char* what;
        bool pump;
        std::function<void(StoredChecksTest&, StoredCheckLimits&)> change;
        Kind kind;
        int node, begNode, endNode;
    };
    const Case cases[] = {
        {"as solved", false, [](StoredChecksTest&, StoredCheckLimits&) {}, Kind::None, 0, 0, 0},
        {"as solved, through a pump", true, [](StoredChecksTest&, StoredCheckLimits&) {}, Kind::None, 0, 0, 0},
        // A flow 5% off its pipe's pressures.
        {"a pipe's flow", false, [](StoredChecksTest& t, StoredCheckLimits&) { t.Pipe("2", "3").FlowRate *= 1.05; },
         Kind::PipeLoss, 0, 2, 3},
        {"a node's pressure", false, [](StoredChecksTest& t, StoredCheckLimits&) { t.At(2).Pressure += 0.5; },
         Kind::PipeLoss, 0, 0, 0},
        {"a head's flow", false, [](StoredChecksTest& t, StoredCheckLimits&) { t.At(4).SprinklerFlow += 0.5; },
         Kind::HeadFlow, 4, 0, 0},
        // A gallon given off that no pipe brings.
        {"a node's balance", false, [](StoredChecksTest& t, StoredCheckLimits&) { t.At(3).NonSprinklerFlow = 1; },
         Kind::Balance, 3, 0, 0},
        {"a pump node's balance", true, [](StoredChecksTest& t, StoredCheckLimits&) { t.At(2).NonSprinklerFlow = 1; },
         Kind::Balance, 2, 0, 0},
        {"the pump's boost", true, [](StoredChecksTest& t, StoredCheckLimits&) { t.Pipe("2", "3").DeviceLoss = 25; },
         Kind::PumpBoost, 0, 2, 3},
        {"the minimum pressure", false, [](StoredChecksTest&, StoredCheckLimits& l) { l.minimumPressure = 7.5; },
         Kind::HeadPressure, 4, 0, 0},
        {"the density", false,
         [](StoredChecksTest& t, StoredCheckLimits& l) {
             t.At(4).Area = 100;
             l.density = 0.2;
         },
         Kind::HeadDensity, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project = Project();
        SetDefaults();
        Line(c.pump);
        if (state.CalculationError != 0) continue;
        StoredCheckLimits limits = Limits();
        c.change(*this, limits);
        const StoredTableFault f = Check(limits);
        EXPECT_EQ(f.kind, c.kind) << f.found << " " << f.expected << " " << f.bound;
        if (c.node != 0) {
            EXPECT_EQ(f.node, c.node);
        }
        if (c.begNode != 0) {
            EXPECT_EQ(f.begNode, c.begNode);
            EXPECT_EQ(f.endNode, c.endNode);
        }
    }
}

TEST_F(StoredChecksTest, APumpOnItsCurveIsJudgedAtItsOwnFlow)
{
    project.CalculationData.PumpCoefficients = {30, -0.05, 0, 0, 0};
    Line(true);
    project.PipeDataRows[2].MeterLoss = PumpCurveMarker;
    project.CalculationData.UniquePipeSectionCount = 0;
    Calculate();
    ASSERT_EQ(state.CalculationError, 0) << (Texts().empty() ? "" : Texts().front());
    EXPECT_EQ(Check(Limits()).kind, Kind::None);
    // The same tables read against a curve 2 psi higher: the boost is not its curve's.
    project.CalculationData.PumpCoefficients[0] = 32;
    const StoredTableFault f = Check(Limits());
    EXPECT_EQ(f.kind, Kind::PumpBoost);
    // The boost was taken at a flow that settled to within 0.1 gpm of the one stored.
    EXPECT_NEAR(f.expected - f.found, 2, 0.01);
}

TEST_F(StoredChecksTest, ARunWhoseStoredTablesBreakALawFailsNamingThePlace)
{
    ThreePipeLine();
    afterSolve = [](Project& p) {
        for (int i = 1; i <= p.NodeCount; ++i)
            if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == 4)
                p.NodeTable[static_cast<std::size_t>(i)].SprinklerFlow += 1;
    };
    Calculate();
    EXPECT_EQ(state.CalculationError, 1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts().front().rfind("The calculated flow of the sprinkler at node 4 is ", 0), 0u) << Texts().front();
    EXPECT_NE(Texts().front().find("please check the inflow node and the network."), std::string::npos);
    EXPECT_EQ(project.CalculationData.UniquePipeSectionCount, 0);  // nothing of the run kept
}

// The figures an end check compares (a stored table's, a node's balance, a
// device's drop) are shown to the decimals at which they differ, and none that
// is not zero shows as zero; two that differ at the usual decimals keep them.
TEST(StoredFaultTextTest, ComparedFiguresShowWhereTheyDiffer)
{
    auto to = [](const char* unit) {
        return [unit](double v, int decimals) {
            std::ostringstream out;
            out << std::fixed << std::setprecision(decimals) << v << " " << unit;
            return out.str();
        };
    };
    const StoredFaultWords words{to("psi"), to("gpm"), to("gpm/ft²"), [](int n) { return std::to_string(n); }, false};
    auto fault = [](Kind kind, double found, double expected, double flow) {
        StoredTableFault f;
        f.kind = kind;
        f.node = 1097;
        f.begNode = 203;
        f.endNode = 1097;
        f.found = found;
        f.expected = expected;
        f.flow = flow;
        return f;
    };
    auto text = [&](const StoredTableFault& f) { return StoredTableFaultText(f, words); };
    const struct {
        std::string shown;
        const char* text;
    } cases[] = {
        {text(fault(Kind::PipeLoss, -0.003258, 0.014060, 4.694273)),
         "The calculated pressures do not fit the pipe between nodes 203 and 1097: their heads differ by 0.003 psi "
         "where its calculated flow of 4.69 gpm loses 0.014 psi."},
        {text(fault(Kind::PipeLoss, 0.0141, 0.01406, 4.69)),
         "The calculated pressures do not fit the pipe between nodes 203 and 1097: their heads differ by 0.01410 psi "
         "where its calculated flow of 4.69 gpm loses 0.01406 psi."},
        {text(fault(Kind::PumpBoost, 29.98, 30, 5888.21)),
         "The calculated boost of the fire pump between nodes 203 and 1097 is 29.98 psi, not the 30.00 psi it gives "
         "at its calculated flow of 5888.21 gpm."},
        {text(fault(Kind::HeadDensity, 0.24987, 0.25, 0)),
         "The sprinkler at node 1097 delivers 0.2499 gpm/ft², below the design density of 0.2500 gpm/ft²."},
        {text(fault(Kind::HeadDensity, 0.249962, 0.25, 0)),
         "The sprinkler at node 1097 delivers 0.24996 gpm/ft², below the design density of 0.25000 gpm/ft²."},
        // The balance and the device's drop, in the same words' figures; a
        // sign alone does not tell two sizes apart.
        {FlowBalanceFaultText("1097", 11.6638, 11.6612, words),
         "The calculated flows do not balance: at node 1097 they differ by 11.664 gpm, more than the 11.661 gpm a "
         "solution may leave there."},
        {FlowBalanceFaultText("1097", -11.6638, 11.6612, words),
         "The calculated flows do not balance: at node 1097 they differ by -11.664 gpm, more than the 11.661 gpm a "
         "solution may leave there."},
        {FlowBalanceFaultText("1097", 12.5, 11.66, words),
         "The calculated flows do not balance: at node 1097 they differ by 12.50 gpm, more than the 11.66 gpm a "
         "solution may leave there."},
        {text([&] {
             StoredTableFault f = fault(Kind::Balance, 0.0123, 0.01, 0);
             f.bound = 0.01;
             return f;
         }()),
         "The calculated flows do not balance: at node 1097 they differ by 0.012 gpm, more than the 0.010 gpm a "
         "solution may leave there."},
        {DeviceDropFaultText("back flow preventer", "between nodes 3 and 4", 8.0041, 8, words),
         "The calculated pressure drop across the back flow preventer between nodes 3 and 4 is 8.004 psi, not its "
         "given loss of 8.000 psi."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.text);
}

}  // namespace
}  // namespace quella::testing
