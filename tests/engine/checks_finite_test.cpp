// Numbers the solver cannot work with end the run with a message naming the
// pipe, the node or the option, before anything is calculated or written back.
#include <cmath>
#include <functional>
#include <limits>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"
#include "project/pipetotals.h"

namespace quella::testing {
namespace {

// A quiet NaN compares false with every number, so a plain range test such as x < 0 or x > 100
// lets it through; the cases need it as well as Inf.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

class FiniteInputTest : public EngineTest {};

// Each case starts from the same three-pipe line, makes one change and runs the whole Calculate
// command with a counting solver. A refusal must leave the solver uncalled, give exactly one
// message and leave the pipe rows as they were.
TEST_F(FiniteInputTest, NonFiniteAndAbsurdInputsNeverCalculate)
{
    struct Case {
        const char* name;
        // The change gets the fixture as well as the project because the library cases have to
        // write a file into the fixture's folder; the others touch the project alone.
        std::function<void(EngineTest&, Project&)> change;
        std::string message;  // the start of the one message
    };
    // The shared end of the refusals for NaN, infinite and overflowing values. A case may also
    // give just the first part of its message, since only as many characters as it holds are
    // compared.
    const std::string tail =
        " is not a number that can be calculated.  You must enter a finite value for calculations to proceed.";
    // Pipe rows count from 1, so PipeDataRows[3] is pipe #3 and its end is node 4. Other arrays
    // count from 0 and are named in two ways: PumpCoefficients[2] is reported as c2, but
    // PumpFlows[0] as curve point 1. The first case, with no change and an empty message, shows
    // that the base network calculates, so a refusal further down comes from its own change.
    const std::vector<Case> cases = {
        {"unchanged", [](EngineTest&, Project&) {}, ""},
        {"NaN elevation", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndElevation = NaN; },
         "The elevation of node 4 (pipe #3)" + tail},
        {"infinite elevation", [](EngineTest&, Project& p) { p.PipeDataRows[2].BegElevation = -Inf; },
         "The elevation of node 2 (pipe #2)" + tail},
        {"infinite diameter", [](EngineTest&, Project& p) { p.PipeDataRows[2].Diameter = Inf; },
         "The diameter of pipe #2" + tail},
        {"NaN length", [](EngineTest&, Project& p) { p.PipeDataRows[1].Length = NaN; }, "The length of pipe #1" + tail},
        {"NaN meter loss", [](EngineTest&, Project& p) { p.PipeDataRows[2].MeterLoss = NaN; },
         "The device loss of pipe #2" + tail},
        {"NaN area", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndSprinklerArea = NaN; },
         "The sprinkler area of node 4 (pipe #3)" + tail},
        {"K text no number", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndKFactor = "abc"; },
         "The K-Factor \"abc\" of node 4 (pipe #3) is not a number.  You must enter a K-Factor as a number, Dflt, "
         "None or Inact for calculations to proceed."},
        {"K beyond any Single", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndKFactor = "1E39"; },
         "The K-Factor of node 4 (pipe #3)" + tail},
        {"K beyond any number", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndKFactor = "9E999"; },
         "The K-Factor \"9E999\" of node 4 (pipe #3) is not a number."},
        {"NaN default K", [](EngineTest&, Project& p) { p.SystemData.DefaultKFactor = NaN; },
         "The default K-Factor" + tail},
        {"NaN imbalance", [](EngineTest&, Project& p) { p.CalculationData.MaxNodePressureImbalance = NaN; },
         "The maximum nodal pressure imbalance" + tail},
        {"NaN HMD pressure", [](EngineTest&, Project& p) { p.CalculationData.MinHMDPressure = NaN; },
         "The minimum residual pressure at the HMD sprinkler node" + tail},
        {"NaN pump coefficient", [](EngineTest&, Project& p) { p.CalculationData.PumpCoefficients[2] = NaN; },
         "The fire pump's curve coefficient c2" + tail},
        {"infinite pump flow", [](EngineTest&, Project& p) { p.CalculationData.PumpFlows[0] = Inf; },
         "The fire pump's flow of curve point 1" + tail},
        {"NaN supply test", [](EngineTest&, Project& p) { p.SystemData.TestResidualPressure[1] = NaN; },
         "The residual pressure of the water supply" + tail},
        // The design figures a project file brings are refused as a bad sprinkler area is, whatever the mode.
        {"negative design density", [](EngineTest&, Project& p) { p.SystemData.MinimumDesiredDensity = -0.15f; },
         "Minimum desired density is negative.  You must enter a minimum desired density as a value greater than "
         "or equal to zero for calculations to proceed."},
        {"negative run density", [](EngineTest&, Project& p) { p.CalculationData.MinDesiredDensity = -0.15f; },
         "Minimum desired density is negative."},
        {"NaN design density", [](EngineTest&, Project& p) { p.SystemData.MinimumDesiredDensity = NaN; },
         "The minimum desired density" + tail},
        {"NaN inside hose allowance", [](EngineTest&, Project& p) { p.SystemData.InsideHoseStreamAllowance = NaN; },
         "The inside hose stream allowance" + tail},
        {"infinite outside hose allowance",
         [](EngineTest&, Project& p) { p.SystemData.OutsideHoseStreamAllowance = Inf; },
         "The outside hose stream allowance" + tail},
        {"negative outside hose allowance",
         [](EngineTest&, Project& p) { p.SystemData.OutsideHoseStreamAllowance = -250; },
         "Outside hose stream allowance is negative.  You must enter an outside hose stream allowance as a value "
         "greater than or equal to zero for calculations to proceed."},
        {"NaN in-rack allowance", [](EngineTest&, Project& p) { p.SystemData.InRackSprinklerAllowance = NaN; },
         "The in-rack sprinkler allowance" + tail},
        // Finite, but no sprinkler network holds them: the solve would "succeed" with absurd pressures.
        {"elevation 1E30", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndElevation = 1E30f; },
         "The elevation of node 4 (pipe #3) is 1E+30 ft, which no sprinkler network can have.  You must enter a "
         "value from -10000 to 10000 ft for calculations to proceed."},
        {"elevation -1E5", [](EngineTest&, Project& p) { p.PipeDataRows[1].BegElevation = -1E5f; },
         "The elevation of node 1 (pipe #1) is -100000 ft, which no sprinkler network can have."},
        {"length 1E9", [](EngineTest&, Project& p) { p.PipeDataRows[2].Length = 1E9f; },
         "The length of pipe #2 is 1E+09 ft, which no sprinkler network can have.  You must enter a value from 0 "
         "to 100000 ft for calculations to proceed."},
        {"negative length", [](EngineTest&, Project& p) { p.PipeDataRows[2].Length = -5; },
         "The length of pipe #2 is -5 ft, which no sprinkler network can have."},
        {"diameter 1E6", [](EngineTest&, Project& p) { p.PipeDataRows[1].Diameter = 1E6f; },
         "The diameter of pipe #1 is 1000000 in, which no sprinkler network can have.  You must enter a value "
         "from 0 to 100 in for calculations to proceed."},
        {"K 5000", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndKFactor = "5000"; },
         "The K-Factor of node 4 (pipe #3) is 5000, which no sprinkler network can have.  You must enter a "
         "value from 0 to 1000 for calculations to proceed."},
        {"negative K", [](EngineTest&, Project& p) { p.PipeDataRows[3].EndKFactor = "-5.6"; },
         "The K-Factor of node 4 (pipe #3) is -5.6, which no sprinkler network can have."},
        {"default K 1E6", [](EngineTest&, Project& p) { p.SystemData.DefaultKFactor = 1E6f; },
         "The default K-Factor is 1000000, which no sprinkler network can have."},
        {"Supply on a negative pump curve", [](EngineTest&, Project& p) { MakeNegativePumpCurveSupplyRun(p, 2); },
         "The fire pump curve of pipe #2 gives a pressure boost of -20 psi at no flow.  A pump curve must give a "
         "boost of 0 psi or more at no flow for calculations to proceed."},
        {"damping above 100", [](EngineTest&, Project& p) { p.CalculationData.InitialDampingFactor = 32767; },
         "The Initial Damping Factor must be from 1 to 100."},
        {"C factor 32767",
         [](EngineTest& t, Project&) {
             // Only the C-Factor is out of range here, 32767 against a top of 300; both diameters
             // are ordinary. The change runs after WriteStandardLibrary, so this is the file the
             // run finds.
             WriteLibraryFile(t.folder / "PIPE.DAT", {{4, "Steel Sch 40", 32767, {{1.0f, 1.049f}, {2.0f, 2.067f}}}});
         },
         "The Pipe Material #4 has a C-Factor of 32767 in the Pipe Library Database.  You must enter a C-Factor "
         "from 1 to 300 for this material for calculations to proceed."},
        {"infinite inside diameter",
         [](EngineTest& t, Project&) {
             // The 1 in size stays good and only the 2 in size is infinite, so the message must
             // pick out the right entry. The expected text stops before the inside diameter
             // itself, which leaves open how an infinity is printed.
             WriteLibraryFile(t.folder / "PIPE.DAT", {{4, "Steel Sch 40", 120, {{1.0f, 1.049f}, {2.0f, Inf}}}});
         },
         "The Pipe Material #4 has a diameter of 2 with an inside diameter of "},
    };
    for (const Case& c : cases) {
        // The fixture's project, state and log outlive a case, so they are replaced here;
        // otherwise a bad value or an old message would carry over into the next case. SetDefaults
        // has to come after the new Project, which would wipe the defaults again.
        project = Project{};
        state = ProgramState{};
        fakes.log = EngineLog{};
        SetDefaults();
        WriteStandardLibrary();
        ThreePipeLine();
        // Applied last, after the defaults, the library and the rows, because any of those could
        // overwrite the faulty value.
        c.change(*this, project);
        // A new engine for each case, so that nothing an engine may keep between runs reaches the
        // next one. It works on the fixture's project and state, which already hold the change.
        Engine fresh{project, state, fakes.links(), folder};
        // The solver's work is counted, not timed: a number it cannot work
        // with would keep it iterating to its limit, however fast the machine.
        int solves = 0;
        // Summed over the solves of one case; the count is reported when a case that should be
        // refused reaches the solver after all.
        long iterations = 0;
        // The wrapper calls the real SolveNetwork, so the unchanged case gets a true result. It
        // counts after the call has returned, when SolveIterations holds the work done. The
        // counters are captured by reference and must stay in scope while the command runs.
        fresh.SetNetworkSolve([&](SolverContext& context, const std::function<int()>& autoSize) {
            SolveNetwork(context, autoSize);
            ++solves;
            iterations += context.solver.Mends.SolveIterations;
        });
        RunCalculateCommand(fresh, state, fakes.progress);
        // An empty message marks the case that must calculate. It goes through its own checks and
        // then skips those for refusals.
        if (c.message.empty()) {
            // The network itself calculates: the faults below are what stops it.
            EXPECT_EQ(solves, 1) << c.name;
            // One solve alone could have returned at once; iterations above 0 show that the
            // network was worked on.
            EXPECT_GT(iterations, 0) << c.name;
            EXPECT_EQ(state.CalculationError, 0) << c.name;
            EXPECT_TRUE(Texts().empty()) << c.name << ": " << (Texts().empty() ? "" : Texts().front());
            // The pressure is written back to the end of pipe #3. The refused cases read this same
            // field and expect 0, so this line proves that their check can fail.
            EXPECT_NEAR(project.PipeDataRows[3].EndPressureEstimate, 7.0, 1e-4) << c.name;
            continue;
        }
        // Counting the calls tells a refusal before the solve from a solve that ran and then
        // failed, which could also end in a message.
        EXPECT_EQ(solves, 0) << c.name << ": refused after " << iterations << " iterations";
        // An assertion, not an expectation, because front() on an empty list is undefined. It ends
        // the whole test, so the cases after it do not run.
        ASSERT_FALSE(Texts().empty()) << c.name;
        // Compares just the start of the text. For example, "Minimum desired density is negative."
        // also matches the longer message that the case before it spells out. A text shorter than
        // expected simply compares unequal.
        EXPECT_EQ(Texts().front().substr(0, c.message.size()), c.message) << c.name << ": " << Texts().front();
        // One fault gives one message: the checks must stop at the first and not go on to
        // complaints that follow from it.
        EXPECT_EQ(Texts().size(), 1u) << c.name;
        // Nothing was written back into the pipe rows.
        EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure")) << c.name;
        // The row was made anew for this case, so its estimate is still 0 unless the run wrote to
        // it.
        EXPECT_EQ(project.PipeDataRows[3].EndPressureEstimate, 0) << c.name;
    }
}

}  // namespace
}  // namespace quella::testing

namespace quella::testing {
namespace {

// Tests both sides of the limit with one engine: 1001 nodes are refused, 1000 calculate. The
// second run also shows that a refusal leaves the engine and the project usable.
TEST_F(FiniteInputTest, ANetworkOfMoreNodesThanAProjectHoldsIsRefusedBeforeItCalculates)
{
    // 1000 pipes in a line: 1001 nodes, one more than the node table and the
    // project file hold.
    WriteStandardLibrary();
    // Pipe i joins node i to node i + 1, so the last one, pipe 1000, brings in node 1001. A line
    // without loops has one node more than it has pipes, which is how the pipe table can be
    // exactly full while the node table overflows.
    for (int i = 1; i <= MaxPipes; ++i) Row(i, std::to_string(i), std::to_string(i + 1), 1.0f);
    project.PipeDataRows[1].BegIsInflow = 1;
    // The only open head is at the far end, so its water passes through every pipe of the line.
    project.PipeDataRows[MaxPipes].EndKFactor = "5.6";
    RunCalculateCommand(engine, state, fakes.progress);
    ASSERT_EQ(Texts().size(), 1u);
    // The wording is taken from NodeCapacityMessage itself, so what this line fixes is the count,
    // 1001.
    EXPECT_EQ(Texts().front(), NodeCapacityMessage(1001));
    // The refused run leaves no node count behind, nor a pressure in the last row.
    EXPECT_EQ(project.NodeCount, 0);
    EXPECT_EQ(project.PipeDataRows[MaxPipes].EndPressureEstimate, 0);

    // Without the last pipe it is within the table again.
    project.PipeDataRows[MaxPipes] = PipeDataRow{};
    // Clearing the last row took the only K-Factor with it, so the head moves to the end of pipe
    // 999, which is node 1000.
    project.PipeDataRows[MaxPipes - 1].EndKFactor = "5.6";
    // Drops the refusal from the log; otherwise the check for no messages would find the one from
    // the first run.
    fakes.log = EngineLog{};
    RunCalculateCommand(engine, state, fakes.progress);
    // GoogleTest evaluates the streamed text only when the check fails, and then there is a first
    // message to show.
    EXPECT_TRUE(Texts().empty()) << Texts().front();
    // MaxPipes stands for a number of nodes here: the 999 pipes left have 1000 nodes, which just
    // fits.
    EXPECT_EQ(project.NodeCount, MaxPipes);
}

}  // namespace
}  // namespace quella::testing
