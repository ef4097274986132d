/*
 * Runs the engine's pipe data check on small networks and pins what each fault leads to: the
 * message, the error flag, focus moves and changes the check makes to the project itself. A test
 * writes a pipe library into the folder, fills the rows with ThreePipeLine, alters single fields
 * and then calls Check. Outcomes are read back from the shared state, the engine's tables and the
 * recorded log. Edits must come after ThreePipeLine and before Check, because Check rebuilds the
 * calculation data from the rows as they stand at that moment.
 */
#include <functional>

#include "engine/fixture.h"

namespace quella::testing {
namespace {

class PipeDataCheckTest : public EngineTest {
protected:
    // The build and the device pair list come first, in the order the check needs them. ASSERT_EQ
    // returns only from this helper, so after a failed build the calling test still goes on to its
    // own expectations.
    void Check()
    {
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
        engine.BuildDevicePairList();
        engine.CheckAndPreparePipeData();
    }
};

TEST_F(PipeDataCheckTest, GoodNetworkPassesAndLoadsTheMaterialTables)
{
    WriteStandardLibrary("pipe.dat");  // found without regard to case
    ThreePipeLine();
    Check();
    EXPECT_TRUE(fakes.log.messages.empty());
    EXPECT_EQ(state.CalculationError, 0);
    EXPECT_EQ(state.AutoSizeRequested, 0);
    // The C values and sizes are in the engine's tables only because the check loads them from the
    // library file on its way.
    EXPECT_EQ(engine.tables().MaterialCValues[4], 120);
    EXPECT_EQ(engine.tables().MaterialDiameterCounts[4], 4);
    EXPECT_DOUBLE_EQ(engine.tables().MaterialDiameters[4][2], 1.25);
    EXPECT_EQ(engine.tables().MaterialDiameterCounts[7], 0);  // every size lacks a fitting length
}

TEST_F(PipeDataCheckTest, MissingLibrary)
{
    // No library is written in this test, so the folder has none for the check to open.
    ThreePipeLine();
    Check();
    EXPECT_EQ(OnlyMessage(), "THE PIPE MATERIALS LIBRARY CANNOT BE FOUND AND MUST BE CREATED.");
    EXPECT_EQ(state.CalculationError, 1);
}

TEST_F(PipeDataCheckTest, GivenDiameterMissingFromTheLibraryInTheWindowsUnit)
{
    WriteStandardLibrary();
    ThreePipeLine();
    // The row holds inches while the message speaks in the window's unit: 1.75 x 25.4 = 44.45 mm.
    // 1.75 is exact in a float, so the printed number has no stray digits.
    project.PipeDataRows[2].Diameter = 1.75f;
    fakes.pipeData.unit = "mm";
    fakes.pipeData.factor = 25.4;
    Check();
    EXPECT_EQ(OnlyMessage(), "Pipe section 2 - 3 cannot have a 44.45 mm diameter.");
    EXPECT_TRUE(fakes.log.Has("pipeData.SetFocus"));
}

TEST_F(PipeDataCheckTest, RowFaults)
{
    // Each change gets a project that is already complete and valid, so it needs to spoil only the
    // fields its message is about.
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"zero length", [](Project& p) { p.PipeDataRows[2].Length = 0; },
         "PIPE SEGMENT 2 - 3 (PIPE 2) MUST HAVE A NON-ZERO LENGTH."},
        {"zero length at the inflow", [](Project& p) { p.PipeDataRows[1].Length = 0; },
         "PIPE SEGMENT 1 - 2 (PIPE 1) MUST HAVE A NON-ZERO LENGTH."},
        {"material zero",
         [](Project& p) {
             p.PipeDataRows[3].Material = 0;
             p.PipeDataRows[3].Diameter = 0;
         },
         "The pipe material number is zero for pipe #3.  You must enter a pipe material number as a value greater "
         "than zero, or choose a letter designation (e.g. M for meter), for calculations to proceed."},
        {"no valid diameters",
         [](Project& p) {
             // Material 7 ends up with no usable size in the tables, and a diameter of 0 leaves
             // the pipe without a size of its own, so there is nothing to choose from.
             p.PipeDataRows[2].Material = 7;
             p.PipeDataRows[2].Diameter = 0;
         },
         "The Pipe Material #7 Does Not Have Any Valid Diameters To Size. You should select a pipe material with "
         "valid pipe sizes from the Pipe Library Database."},
        {"negative length", [](Project& p) { p.PipeDataRows[2].Length = -3; },
         "Pipe length is negative for pipe #2.  You must enter this pipe length as a value greater than or equal to "
         "zero for calculations to proceed."},
        {"negative K", [](Project& p) { p.PipeDataRows[3].BegKFactor = "-2"; },
         "K-Factor is negative for node 3.  You must enter a K-Factor as a value greater than or equal to zero at "
         "this node for calculations to proceed."},
        {"negative area", [](Project& p) { p.PipeDataRows[3].EndSprinklerArea = -1; },
         "Sprinkler area is negative for node 4.  You must enter a sprinkler area as a value greater than or equal "
         "to zero at this node for calculations to proceed."},
        {"negative flow", [](Project& p) { p.PipeDataRows[1].BegNonSprinklerFlow = -1; },
         "Non-sprinkler flow is negative for node 1.  You must enter a non-sprinkler flow as a value greater than "
         "or equal to zero at this node for calculations to proceed."},
        {"default K unset",
         [](Project& p) {
             // "Dflt" takes its value from the project's default K-Factor. The loop sets that to
             // 5.6 before it calls change, so the 0 written here is what the check sees.
             p.SystemData.DefaultKFactor = 0;
             p.PipeDataRows[3].EndKFactor = "Dflt";
         },
         "The K-Factor of node 4 is Dflt, but the default K-Factor is not set.  You must enter the default K-Factor "
         "in the project data for calculations to proceed."},
        {"no flow", [](Project& p) { p.PipeDataRows[3].EndKFactor = "None"; },
         "No sprinkler or non-sprinkler flow entered.  This project must have a flow device entered to run "
         "calculations.  Enter a non-zero value in the K-Factor column or the NSprk Flow column."},
        {"no flow, hose",
         [](Project& p) {
             // This is the same edit as in the case above; only the type of discharge differs, and
             // it selects the wording with hose and fixed flow.
             p.PipeDataRows[3].EndKFactor = "None";
             p.SystemData.PrimaryTypeOfDischarge = "Hose";
         },
         "No hose or fixed flow entered.  This project must have a flow device entered to run calculations.  Enter "
         "a non-zero value in the K-Factor column or the Fixed Flow column."},
    };
    for (const Case& c : cases) {
        // Every case starts from a blank project, since an edit left by the case before could
        // raise a second message and OnlyMessage expects one. The three settings that follow have
        // to be made again because the blank project loses them.
        project = Project{};
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
        project.CalculationData.DemandMode = -1;
        fakes.log = EngineLog{};
        // Without this reset the flag raised by an earlier case would satisfy the expectation at
        // the end of the loop.
        state.CalculationError = 0;
        WriteStandardLibrary();
        ThreePipeLine();
        c.change(project);
        Check();
        EXPECT_EQ(OnlyMessage(), c.message) << c.name;
        EXPECT_EQ(state.CalculationError, 1) << c.name;
    }
}

TEST_F(PipeDataCheckTest, ZeroLengthMeterPassesAndDefaultSprinklersCount)
{
    WriteStandardLibrary();
    ThreePipeLine();
    project.PipeDataRows[3].EndKFactor = "Dflt";
    // A length of 0 is refused for an ordinary pipe, as the "zero length" cases show, but a row
    // with the meter material passes with it.
    PipeDataRow& meter = Row(4, "4", "5", 0);
    meter.Material = MaterialMeter;
    Check();
    EXPECT_TRUE(fakes.log.messages.empty());
    EXPECT_EQ(state.CalculationError, 0);
}

TEST_F(PipeDataCheckTest, SupplyModeWithoutDiametersSwitchesToDemand)
{
    WriteStandardLibrary();
    ThreePipeLine();
    // Only the diameter is cleared here. In Supply mode that is enough for the check to object, as
    // sizing belongs to Demand mode.
    project.PipeDataRows[2].Diameter = 0;
    project.CalculationData.DemandMode = 0;
    project.CalculationData.SupplyMode = -1;
    Check();
    EXPECT_EQ(OnlyMessage(),
              "The pipe section #2's diameter has not been specified, You have to input the diameter "
              "for this pipe section if you want to run Supply mode or you must run Demand mode to "
              "autosize pipes.");
    EXPECT_EQ(fakes.log.messages[0].icon, MessageIcon::Exclamation);
    // The check rewrites the project's own mode flags: the pair goes from 0 and -1 to -1 and 0,
    // where -1 means on.
    EXPECT_EQ(project.CalculationData.DemandMode, -1);
    EXPECT_EQ(project.CalculationData.SupplyMode, 0);
    EXPECT_TRUE(fakes.log.Has("calculation.ShowTab 0"));
}

TEST_F(PipeDataCheckTest, DemandWithoutSprinklerWarnsAndGoesOn)
{
    WriteStandardLibrary();
    ThreePipeLine();
    project.PipeDataRows[3].EndKFactor = "None";
    // The fixed flow of 100 keeps the project clear of the "no flow" error, so what remains is the
    // missing sprinkler, which is a warning and leaves the error flag at 0.
    project.PipeDataRows[3].EndNonSprinklerFlow = 100;
    Check();
    EXPECT_EQ(OnlyMessage(),
              "WARNING: No sprinkler flow entered and running in Demand mode.  When running in Demand "
              "mode it is recommended that at least one sprinkler be included by entering a nonzero "
              "value in the K-Factor column.  Alternatively, calculations may be run in Supply mode.  "
              "Otherwise, calculations may not complete.");
    EXPECT_EQ(state.CalculationError, 0);
}

TEST_F(PipeDataCheckTest, LibraryValuesTheSolverDividesByMustBePositive)
{
    // The arguments are the material number, its name, the C-Factor and pairs of nominal and
    // inside diameter.
    WriteLibraryFile(folder / "PIPE.DAT", {{4, "Steel", -120, {{2.0f, 2.067f}}}});
    ThreePipeLine();
    Check();
    EXPECT_EQ(OnlyMessage(),
              "The Pipe Material #4 has a C-Factor of -120 in the Pipe Library Database.  You must "
              "enter a C-Factor greater than zero for this material for calculations to proceed.");
    EXPECT_EQ(state.CalculationError, 1);

    fakes.log = EngineLog{};
    // One bad size among good ones is enough. The second Check works on the same rows and reports
    // the new file's fault, so the library is read afresh on each run.
    WriteLibraryFile(folder / "PIPE.DAT", {{4, "Steel", 120, {{2.0f, 2.067f}, {3.0f, -3.0f}}}});
    Check();
    EXPECT_EQ(OnlyMessage(),
              "The Pipe Material #4 has a diameter of 3 with an inside diameter of -3 in the Pipe "
              "Library Database.  You must enter diameters greater than zero for this material for "
              "calculations to proceed.");
}

TEST_F(PipeDataCheckTest, SizingNeedsTheSmallestSizeInTheMaterial)
{
    WriteStandardLibrary();
    ThreePipeLine();
    project.PipeDataRows[2].Diameter = 0;
    // Clearing DiameterGiven along with the diameter marks the pipe as one to size, which raises
    // AutoSizeRequested to -1.
    project.PipeDataRows[2].DiameterGiven = 0;
    // Index 0 holds the minimum for pipes outside any type group, the "UNGROUPED" of the message.
    project.CalculationData.MinDiameterForTypeGroup[0] = 3;
    Check();
    EXPECT_EQ(state.AutoSizeRequested, -1);
    EXPECT_EQ(OnlyMessage(), "MIN AUTOSIZING DIAMETER FOR UNGROUPED PIPES IS TOO LARGE FOR MATERIAL #4");
}

}  // namespace
}  // namespace quella::testing
