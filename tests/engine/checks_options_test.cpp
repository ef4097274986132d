/*
 * Checks the answer the engine gives on the options and pipe rows before a calculation: 0 lets the
 * run go on, 1 stops it. Each test lays out a short line of pipes, changes some options or rows
 * and then calls Check, which copies the rows for the engine and asks it. The outcome is read from
 * the return value, from the messages and window calls in the fakes' log, and from the engine's
 * copy of the rows. Answers to questions are stored in that same log, so a test must clear it
 * first and fill in the answers afterwards, before it checks again.
 */
#include <functional>

#include "engine/fixture.h"

namespace quella::testing {
namespace {

class OptionsTest : public EngineTest {
public:
    int Check()
    {
        // The copy comes first so that the changes a test made to PipeDataRows reach CalcPipeRows.
        // Repeating it on each call also brings back diameters that an earlier check cleared in
        // the copy.
        Copy();
        return engine.CheckCalculationOptions();
    }
};

TEST_F(OptionsTest, GoodOptionsPass)
{
    // The plain line with the default options passes, which is the ground the fault cases stand
    // on: each of them spoils this project in one respect.
    ThreePipeLine();
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(fakes.log.messages.empty());
}

TEST_F(OptionsTest, FaultsWithMessageAndWhereTheyLead)
{
    struct Case {
        const char* name;
        std::function<void(OptionsTest&)> change;
        std::string message;
        // The window call expected in the log, which shows where the user is taken to mend the
        // input: the pipe data or a tab of the calculation window.
        std::string focus;
    };
    const std::vector<Case> cases = {
        {"no pipes",
         [](OptionsTest& t) {
             // The rows keep their data and are only switched off, so inactive rows must not count
             // as pipes.
             for (int i = 1; i <= 3; ++i) t.project.PipeDataRows[i].Active = 0;
         },
         "There is not any pipe section specified in this project.", "pipeData.SetFocus"},
        {"no mode", [](OptionsTest& t) { t.project.CalculationData.DemandMode = 0; },
         "You must choose a calculation mode.", "calculation.ShowTab 0"},
        {"no inflow", [](OptionsTest& t) { t.project.PipeDataRows[1].BegIsInflow = 0; },
         "You must specify an Inflow node to perform calculation.", "pipeData.SetFocus"},
        {"no demand target", [](OptionsTest& t) { t.project.CalculationData.MinHMDPressure = 0; },
         "You must specify Minimum Residual Pressure At HMD Sprinkler Node to perform Demand Mode calculation.",
         "calculation.ShowTab 0"},
        {"supply pressure 0",
         [](OptionsTest& t) {
             // Mode flags hold -1 for on and 0 for off. No inflow pressure is set here: the one
             // left by the defaults is what gets refused.
             t.project.CalculationData.DemandMode = 0;
             t.project.CalculationData.SupplyMode = -1;
         },
         "You must specify positive Residual Pressure for Inflow Node 1 to perform Supply Mode calculation.",
         "calculation.ShowTab 0"},
        {"no standard", [](OptionsTest& t) { t.project.CalculationData.UseMaxImbalance = 0; },
         "You must choose an imbalance standard. Maximum Nodal Pressure or Average Nodal Pressure.",
         "calculation.ShowTab 0"},
        {"no max limit", [](OptionsTest& t) { t.project.CalculationData.MaxNodePressureImbalance = 0; },
         "You should specify Maximum Nodal Pressure imbalance for the calculation.", "calculation.ShowTab 0"},
        {"no average limit",
         [](OptionsTest& t) {
             // Swaps the standard from maximum to average without giving an average limit, so the
             // limit asked for must be that of the chosen standard.
             t.project.CalculationData.UseMaxImbalance = 0;
             t.project.CalculationData.UseAverageImbalance = -1;
         },
         "You should specify Average Nodal Pressure imbalance for the calculation.", "calculation.ShowTab 0"},
        {"no initial damping", [](OptionsTest& t) { t.project.CalculationData.InitialDampingFactor = 0; },
         "You should specify Initial Damping Factor.", "calculation.ShowTab 0"},
        {"no minimum damping", [](OptionsTest& t) { t.project.CalculationData.MinimumDampingFactor = 0; },
         "You should specify Minimum Damping Factor.", "calculation.ShowTab 0"},
        {"damping 4 below 5",
         [](OptionsTest& t) {
             // 4 against 5 is the smallest step on the wrong side; equal factors are allowed and
             // have their own test below.
             t.project.CalculationData.InitialDampingFactor = 4;
             t.project.CalculationData.MinimumDampingFactor = 5;
         },
         "The minimum damping factor must be either equal to or less than the initial damping factor.",
         "calculation.ShowTab 0"},
        {"inflow with two pipes", [](OptionsTest& t) { t.Row(4, "1", "5"); },
         "Inflow node 1 should only have one pipe section connected to it.", "pipeData.SetFocus"},
        // Node numbers no data window makes, as a read file may hold them:
        // refused before the inflow count would misread them.
        {"inflow node above 9999", [](OptionsTest& t) { t.project.PipeDataRows[1].BegNode = "73271"; },
         "Pipe 1 contains a node 73271, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"head numbered 10000", [](OptionsTest& t) { t.project.PipeDataRows[3].EndNode = "10000"; },
         "Pipe 3 contains a node 10000, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"negative node", [](OptionsTest& t) { t.project.PipeDataRows[2].BegNode = "-2"; },
         "Pipe 2 contains a node -2, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        // A fraction would be rounded by the tables while the pipe keeps it.
        {"fractional head", [](OptionsTest& t) { t.project.PipeDataRows[3].EndNode = "1.5"; },
         "Pipe 3 contains a node 1.5, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"fractional inflow node", [](OptionsTest& t) { t.project.PipeDataRows[1].BegNode = "1.5"; },
         "Pipe 1 contains a node 1.5, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"fraction below the top", [](OptionsTest& t) { t.project.PipeDataRows[2].EndNode = "9999.4"; },
         "Pipe 2 contains a node 9999.4, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"second inflow without pressure",
         [](OptionsTest& t) {
             t.project.CalculationData.DemandMode = 0;
             t.project.CalculationData.SupplyMode = -1;
             // Pressures and nodes pair up by position: 50 psi belongs to node 1, while node 4 has
             // 0, which counts as not given.
             t.project.CalculationData.InflowResidualPressure = {50, 0, 0};
             t.project.CalculationData.InflowNodes = {1, 4, 0};
         },
         "You must specify Residual Pressure for inflow node 4", "calculation.ShowTab 0"},
        {"third inflow without pressure",
         [](OptionsTest& t) {
             t.project.CalculationData.DemandMode = 0;
             t.project.CalculationData.SupplyMode = -1;
             // The second inflow now has its 20 psi, so the check must go on to the third slot,
             // node 3. The slots need not be in node order.
             t.project.CalculationData.InflowResidualPressure = {50, 20, 0};
             t.project.CalculationData.InflowNodes = {1, 4, 3};
         },
         "You must specify Residual Pressure for inflow node 3", "calculation.ShowTab 0"},
    };
    for (const Case& c : cases) {
        // Starts each case from a new project and an empty log, so that neither a fault nor a
        // message of the case before can satisfy this one. The change comes after ThreePipeLine,
        // which lays the rows it alters.
        project = Project{};
        SetDefaults();
        fakes.log = EngineLog{};
        ThreePipeLine();
        c.change(*this);
        EXPECT_EQ(Check(), 1) << c.name;
        // The whole text must match here, not just its beginning, and it must be the only message.
        EXPECT_EQ(OnlyMessage(), c.message) << c.name;
        EXPECT_TRUE(fakes.log.Has(c.focus)) << c.name;
    }
}

// A second or third inflow pressure need only be given, not positive.
TEST_F(OptionsTest, EqualDampingFactorsAndANegativeSecondPressurePass)
{
    ThreePipeLine();
    project.CalculationData.InitialDampingFactor = 5;
    project.CalculationData.MinimumDampingFactor = 5;
    project.CalculationData.DemandMode = 0;
    project.CalculationData.SupplyMode = -1;
    // The second pressure of -3 passes because it is not 0. The third slot has node 0, so no
    // inflow is there and its pressure of 0 is not missed.
    project.CalculationData.InflowResidualPressure = {50, -3, 0};
    project.CalculationData.InflowNodes = {1, 4, 0};
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(fakes.log.messages.empty());
}

// Runs three checks on one project: answered No, answered Yes without limits, and answered Yes
// with one limit. Only the last may clear a diameter, and only in the engine's copy.
TEST_F(OptionsTest, SizingQuestion)
{
    ThreePipeLine();
    Row(4, "3", "5", 10, 0);  // no diameter
    // Row returns a reference into the project, so setting the material below turns the stored row
    // into a meter. A device without a diameter is no reason to ask; the question comes from pipe
    // 4.
    PipeDataRow& meter = Row(5, "5", "6", 10, 0);
    meter.Material = MaterialMeter;

    // No: the run stops, nothing changes.
    fakes.log.answers = {EngineAnswer::No};
    EXPECT_EQ(Check(), 1);
    ASSERT_EQ(fakes.log.messages.size(), 1u);
    const EngineMessage& q = fakes.log.messages[0];
    EXPECT_EQ(q.title, "Input Data");
    EXPECT_EQ(q.buttons, EngineButtons::YesNo);
    // No is the default, so a user who just confirms the box does not start a sizing.
    EXPECT_EQ(q.defaultAnswer, EngineAnswer::No);
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(state.AutoSizeRequested, 0);
    EXPECT_TRUE(fakes.log.Has("pipeData.SetFocus"));

    // Yes without limits: stops on the sizing tab, diameters untouched.
    fakes.log = EngineLog{};
    // The answers live in the log that was just replaced, so they have to be set again after it.
    fakes.log.answers = {EngineAnswer::Yes};
    project.CalculationData.MaxAllowableWaterVelocity = 0;
    project.CalculationData.MaxAllowableFrictionLoss = 0;
    project.PipeDataRows[2].DiameterGiven = 0;  // sized before: keeps its diameter until sized again
    EXPECT_EQ(Check(), 1);
    // The sizing question is the first message of this run, so the complaint about the limits is
    // looked for at the end.
    EXPECT_EQ(fakes.log.messages.back().text,
              "There are some pipe sections for which you asked the program to size the diameters.  You should "
              "specify Maximum Allowable Water Velocity and/or Maximum Allowable Fricitonal Loss Per 100' of Pipe to "
              "get reasonable pipe sizes.");
    EXPECT_TRUE(fakes.log.Has("calculation.ShowTab 1"));
    // Pipe 2 is marked for sizing, but the check stopped before it cleared anything, so the copy
    // still has 2 in.
    EXPECT_FLOAT_EQ(project.CalcPipeRows[2].Diameter, 2.0f);

    // Yes with a limit: the engine's copy is cleared, the pipe rows are not.
    fakes.log = EngineLog{};
    fakes.log.answers = {EngineAnswer::Yes};
    // One limit is enough: the friction loss limit is still 0 from the run before.
    project.CalculationData.MaxAllowableWaterVelocity = 20;
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(state.AutoSizeRequested, -1);
    // Pipe 2 has DiameterGiven 0, so its earlier size of 2 in is dropped and it will be sized
    // afresh. The project's own row keeps the 2 in, and pipe 1, whose diameter was given, keeps it
    // in the copy too.
    EXPECT_FLOAT_EQ(project.CalcPipeRows[2].Diameter, 0.0f);
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].Diameter, 2.0f);
    EXPECT_FLOAT_EQ(project.CalcPipeRows[1].Diameter, 2.0f);
}

// The counterpart of the sizing question: when a meter is the only row without a diameter, the
// check passes with no message at all, and so without a question.
TEST_F(OptionsTest, DeviceWithoutDiameterAsksNothing)
{
    ThreePipeLine();
    PipeDataRow& meter = Row(4, "4", "5", 10, 0);
    meter.Material = MaterialMeter;
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(fakes.log.messages.empty());
}

}  // namespace
}  // namespace quella::testing
