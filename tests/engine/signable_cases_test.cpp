// Runs that once ended "solved" with an answer that was not the design's: a
// device whose drop in the engine's table was not its loss, and networks of
// short, large pipes that met the pressure tolerance with their flows far from
// balanced. Each must now answer soundly or say why not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_map>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"
#include "project/numbers.h"

namespace quella::testing {
namespace {

std::string Words(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts) out += t + " | ";
    return out;
}

// The devices whose drop in the node table misses their given loss by more
// than the device tolerance, in words; empty when every one is at its loss.
std::string DevicesOffTheirLossInWords(const Project& p)
{
    std::unordered_map<int, double> pressure;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        pressure[n.NodeNumber] = n.Pressure;
    }
    std::ostringstream out;
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
        if (r.Material < MaterialMeter || r.Material >= MaterialFirePump || r.DeviceLoss == 0) continue;
        const int b = static_cast<int>(NodeTextValue(r.BegNode)), e = static_cast<int>(NodeTextValue(r.EndNode));
        const double drop = std::fabs(pressure[b] - pressure[e]);
        if (std::fabs(drop - r.DeviceLoss) > 0.1 + 1e-9)
            out << b << "-" << e << " drops " << drop << " psi for its " << r.DeviceLoss << "; ";
    }
    return out.str();
}

// The stored projects' inflow (the flow in the pipe at the inflow node) and
// the flows their open heads discharge, gpm.
double HeadFlows(const Project& p)
{
    double sum = 0;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor > 0) sum += n.SprinklerFlow;
        sum += n.NonSprinklerFlow;
    }
    return sum;
}

class SignableCaseTest : public EngineTest {
public:
    SignableCaseTest() { CopyShippedLibrary(folder); }

    struct Outcome {
        HeadlessResult result;
        Project project;
    };

    Outcome Calculate(const std::string& name)
    {
        Outcome out;
        const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "signable" / name;
        out.result = CalculateStoredProject(file, folder, {}, &out.project);
        return out;
    }
};

// A device whose flow share the device step once found tiny was passed over
// for good: its length stayed matched to a trickle, and the alarm valve's 4 psi
// stood at 17.8 million psi. With the sizes the engine chooses the true answer
// is 1,317.99 psi at the inflow.
TEST_F(SignableCaseTest, ADeviceThatCarriesItsFlowAgainDropsItsLoss)
{
    Outcome o = Calculate("device-grid-9x11-alarm-sized.qlw");
    ASSERT_TRUE(o.result.read);
    ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
    EXPECT_EQ(DevicesOffTheirLossInWords(o.project), "");
    EXPECT_NEAR(o.project.CalculationData.RequiredResidualPressure, 1317.99, 0.5);
    EXPECT_EQ(DensityShortfalls(o.project, o.project.SystemData.MinimumDesiredDensity), "");
}

// A solve that leaves a device off its loss is no solution: the run refuses
// it with a message and writes nothing back.
TEST_F(SignableCaseTest, ARunLeftWithADeviceOffItsLossFailsWithAMessage)
{
    const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" /
                      "grid-4x6-close-heads-density-alarm-valve.qlw";
    Project project;
    const HeadlessResult r = CalculateStoredProject(
        file, folder,
        [](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            Project& p = c.project;
            for (int i = 1; i <= p.CalcPipeCount; ++i) {
                const CalcPipeRecord& rec = p.CalcPipes[static_cast<std::size_t>(i)];
                if (rec.Material < MaterialMeter || rec.Material >= MaterialFirePump) continue;
                const int node = static_cast<int>(NodeTextValue(rec.BegNode));
                for (int k = 1; k <= p.NodeCount; ++k)
                    if (p.NodeTable[static_cast<std::size_t>(k)].NodeNumber == node)
                        p.NodeTable[static_cast<std::size_t>(k)].Pressure += 1.0;
                break;
            }
        },
        &project);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.calculationError, 1);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back().rfind("The calculated pressure drop across the ", 0), 0u) << Words(r.messages);
    EXPECT_NE(r.messages.back().find(", not its given loss of "), std::string::npos) << r.messages.back();
}

// Short or large pipes meet the pressure tolerance with flows far from
// balanced (the head discharged 93.71 gpm of an inflow of 84.18 gpm): the
// solve goes on until the head's flow and the inflow agree within 0.1 %.
TEST_F(SignableCaseTest, ShortLargePipesEndWithTheirFlowsBalanced)
{
    for (const char* name :
         {"balance-k11.2-three-1ft-4in.qlw", "balance-k25-three-1ft-6in.qlw", "balance-k5.6-three-10ft-6in.qlw"}) {
        SCOPED_TRACE(name);
        Outcome o = Calculate(name);
        ASSERT_TRUE(o.result.read);
        ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        const double inflow = o.project.CalculationData.DemandFlow, heads = HeadFlows(o.project);
        EXPECT_GT(inflow, 0);
        EXPECT_LE(std::fabs(heads - inflow), 0.001 * inflow)
            << "heads " << heads << " gpm, inflow " << inflow << " gpm";
        EXPECT_GE(o.project.CalculationData.RequiredResidualPressure, 70.0 - 0.01);
    }
}

// Designs of the generator scan that ended "solved" with a device's drop in
// the millions of psi: each now answers with every device at its loss, or
// fails with a message.
TEST_F(SignableCaseTest, ScannedGridsWithADeviceAnswerWithItsLossOrSayWhyNot)
{
    using D = DesignCase;
    auto grid = [](int lines, int heads, float density, const char* k, D::Device device, float boost) {
        D c;
        c.shape = D::Shape::Grid;
        c.lines = lines;
        c.heads = heads;
        c.density = density;
        c.headArea = 168;
        c.kFactor = k;
        c.device = device;
        c.unsized = D::Unsized::EveryBranchPipe;
        c.options = D::Options::DrawingImport;
        c.pumpBoost = boost;
        return c;
    };
    for (const D& c :
         {grid(10, 12, 0.15f, "8", D::Device::Backflow, 30), grid(10, 8, 0.2f, "8", D::Device::AlarmValve, 30),
          grid(10, 10, 0.25f, "8", D::Device::PumpAndBackflow, 50),
          grid(8, 10, 0.25f, "5.6", D::Device::PumpAndBackflow, 20)}) {
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        if (run.error != 0) {
            // The sizing question is the first message; a failure says more.
            EXPECT_GE(run.messages.size(), 2u) << Words(run.messages);
            continue;
        }
        EXPECT_EQ(DevicesOffTheirLossInWords(run.project), "");
        EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        // Thousands of psi at most: the heads' own pressures with the pipes sized.
        EXPECT_LT(run.project.CalculationData.RequiredResidualPressure, 5000.0);
    }
}

// Grids whose branch pipes are left to size under the drawing import's
// options: after the HMD node moves onto the freshly sized pipes, the first
// corrections run to millions of psi and then shrink, and the solve was called
// diverged while it converged. Typed by hand the same designs size.
TEST_F(SignableCaseTest, SizingWithTheImportOptionsSurvivesALargeFirstCorrection)
{
    using D = DesignCase;
    auto grid = [](int lines, int heads, float density, float area, D::Device device) {
        D c;
        c.shape = D::Shape::Grid;
        c.lines = lines;
        c.heads = heads;
        c.density = density;
        c.headArea = area;
        c.kFactor = "11.2";
        c.device = device;
        c.unsized = D::Unsized::EveryBranchPipe;
        c.options = D::Options::DrawingImport;
        c.pumpBoost = 30;
        return c;
    };
    for (const D& c : {grid(2, 13, 0.15f, 100, D::Device::Pump), grid(3, 12, 0.1f, 196, D::Device::Backflow)}) {
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        ASSERT_EQ(run.error, 0) << Words(run.messages);
        EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        EXPECT_EQ(SizedPipesOverLimits(run.project, 20, 20), "");
        EXPECT_EQ(DevicesOffTheirLossInWords(run.project), "");
    }
}

}  // namespace
}  // namespace quella::testing
