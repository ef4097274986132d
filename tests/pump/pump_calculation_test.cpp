// The curve handed over in apply mode is the one a calculation of the stored
// project then evaluates.
#include "pump_test_support.h"

#include "engine/headless_run.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

#include <cmath>
#include <cstdlib>

namespace quella {
namespace {

// Checks that a curve fitted in the fire pump window survives saving and governs a hydraulic
// calculation. A pipe tree is given a pump row with a constant boost, the window replaces that
// boost by a curve, and the project is written to a file and calculated from there. The pressure
// gained across the pump must then match the curve at the calculated flow. Messages raised while
// writing go to a sink that drops them.
class NoMessages final : public MessageSink {
public:
    void Show(const UserMessage&) override {}
};

// A small tree fed through a fire pump (rows 1-9) with a constant boost of 20 psi.
void PumpTree(Project& p)
{
    testing::MakeTreeProject(p, 2, 3, false);
    const int n = p.PipeCount;
    // Moves the rows up from the last one down; the other direction would overwrite a row before
    // it was moved. With 3 rows: 3 to 4, 2 to 3, 1 to 2.
    for (int i = n; i >= 1; --i) p.PipeDataRows[i + 1] = p.PipeDataRows[i];
    PipeDataRow& pump = p.PipeDataRows[1];
    pump = p.PipeDataRows[2];
    pump.BegNode = "1";
    pump.EndNode = "9";
    pump.Material = MaterialFirePump;
    pump.MeterLoss = 20;
    pump.Diameter = 0;
    pump.DiameterGiven = -1;
    pump.Length = 0;
    pump.FittingCounts = {};
    pump.StdFittings.clear();
    pump.BegIsInflow = 1;
    // The former first pipe now starts where the pump ends, and the inflow mark passes to the
    // pump, so the supply enters through it.
    p.PipeDataRows[2].BegNode = "9";
    p.PipeDataRows[2].BegIsInflow = 0;
    p.PipeCount = static_cast<std::int16_t>(n + 1);
}

class PumpCalculationTest : public testing::PumpWindowFixture {};

TEST_F(PumpCalculationTest, AStoredProjectIsCalculatedWithTheHandedOverCurve)
{
    testing::WriteTestLibrary(folder.path());
    PumpTree(project);
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    // These points give 60 - 0.025Q - 0.00025Q^2: 55 at 100, 30 at 300.
    TypePoint(0, "0", "60");
    TypePoint(1, "100", "55");
    TypePoint(2, "300", "30");
    w.CalculateButton().doClick();
    w.OKButton().doClick();
    ASSERT_FALSE(w.IsOpen());
    EXPECT_EQ(project.PipeDataRows[1].MeterLoss, -4.0f);
    const std::array<double, 5> curve = project.CalculationData.PumpCoefficients;
    EXPECT_NEAR(curve[0], 60, 1e-9);

    const auto file = folder.path() / "Pumped.qlw";
    NoMessages sink;
    ASSERT_TRUE(WriteProjectFile(project, state, file, sink));
    Project out;
    ProgramState outState;
    const testing::HeadlessResult r = testing::CalculateStoredProject(file, folder.path(), {}, &out, &outState);
    ASSERT_TRUE(r.read);
    ASSERT_EQ(r.calculationError, 0) << (r.messages.empty() ? "" : r.messages.front());
    bool found = false;
    for (std::size_t k = 1; k < r.results.size(); ++k) {
        const PipeResultRecord& rec = r.results[k];
        if (rec.ResultBegNode != 1 || rec.ResultEndNode != 9) continue;
        found = true;
        const double boost = rec.ResultEndPressure - rec.ResultBegPressure;
        const double q = std::fabs(rec.ResultFlowRate);
        EXPECT_GT(q, 0);
        EXPECT_NEAR(boost, PumpCurvePressure(curve, q), 0.1) << "flow " << q;
        EXPECT_GT(std::fabs(boost - 20), 0.5) << "not the old constant boost";
    }
    // Without this the test would pass with no check made if no result joined nodes 1 and 9.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quella
