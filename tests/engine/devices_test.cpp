/*
 * Checks how the engine treats devices such as meters, pumps and back flow preventers: their
 * listing as node pairs with a loss, the elevation check on their nodes, and the walk from the
 * inflow to the first sprinkler. A test writes pipe rows, carries them over with CopyAndBuild or
 * plain Copy, calls the engine pass and reads the outcome from the tables, the walk record or the
 * message log. The pair list is built only after CopyAndBuild succeeds, and the elevation check
 * follows the pair list. The walk tests need no more than Copy.
 */
#include "engine/fixture.h"

namespace quella::testing {
namespace {

using DevicesTest = EngineTest;

TEST_F(DevicesTest, PairsListEveryDeviceWithItsLoss)
{
    Row(1, "1", "12").BegIsInflow = 1;
    PipeDataRow& meter = Row(2, "12", "14");
    meter.Material = MaterialMeter;
    meter.MeterLoss = 5.0f;
    Row(3, "14", "15").Material = 0;  // no material: never cuts the list short
    // With neither material nor length, row 3 still takes a place among the calculation pipes, so
    // four are counted and the pump stays at index 4.
    project.PipeDataRows[3].Length = 0;
    PipeDataRow& pump = Row(4, "15", "16");
    pump.Material = MaterialFirePump;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    // The pump's pair is expected to show a loss of 0 below, so this 40 must not leak into the
    // list.
    project.CalcPipes[4].DeviceLoss = 40;  // a boost stored by the pump pass
    engine.BuildDevicePairList();
    EXPECT_EQ(project.CalcPipeCount, 4);
    ASSERT_EQ(engine.tables().DeviceCount, 2);
    const DevicePairRecord& m = engine.tables().DevicePairs[1];
    EXPECT_EQ(m.BegNode, 12);
    EXPECT_EQ(m.EndNode, 14);
    EXPECT_DOUBLE_EQ(m.Loss, 5.0);
    EXPECT_DOUBLE_EQ(engine.tables().DevicePairs[2].Loss, 0.0);
}

TEST_F(DevicesTest, DeviceAtTheInflowEndsAt10000)
{
    PipeDataRow& meter = Row(1, "1", "2");
    meter.BegIsInflow = 1;
    meter.Material = MaterialMeter;
    Row(2, "2", "3");
    Row(3, "3", "4");
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.BuildDevicePairList();
    ASSERT_EQ(engine.tables().DeviceCount, 1);
    // The row typed 1 to 2 is listed turned round, as 2 to 10000: the inflow end comes last, and
    // 10000 stands in the pair for node 1.
    EXPECT_EQ(engine.tables().DevicePairs[1].BegNode, 2);
    EXPECT_EQ(engine.tables().DevicePairs[1].EndNode, 10000);
    EXPECT_EQ(engine.IsCalcPipeActive(project.CalcPipes[1]), std::optional<bool>(true));
    // A blank record gives no answer at all, which is not the same as an answer of false.
    EXPECT_EQ(engine.IsCalcPipeActive(CalcPipeRecord{}), std::nullopt);
}

TEST_F(DevicesTest, DeviceNodesMustShareTheirElevation)
{
    struct Case {
        int material;
        std::int16_t beg, end;
        float elevBeg, elevEnd;
        std::string message;  // empty: passes
    };
    const Case cases[] = {
        {MaterialMeter, 12, 13, 10.0f, 10.5f, "Meter 12-13 nodes have different elevation."},
        {MaterialBackflowPreventer, 12, 13, 0, 1, "Back flow preventer 12-13 nodes have different elevation."},
        {MaterialNamedDevice, 12, 13, 0, 1, "Alarm Check Valve 12-13 nodes have different elevation."},
        {MaterialFirePump, 1, 2, 0, 1, "Fire pump 2-1 nodes have different elevation."},
        {MaterialMeter, 12, 13, 4, 4, ""},
    };
    for (const Case& c : cases) {
        Project fresh;
        project = fresh;
        // Messages and the error flag pile up between cases. Without this reset the last case,
        // which expects silence and an error of 0, would see the four failures before it.
        fakes.log = EngineLog{};
        state.CalculationError = 0;
        project.SystemData.DefaultKFactor = 5.6f;
        Row(1, "1", "12").BegIsInflow = 1;
        PipeDataRow& d = Row(2, std::to_string(c.beg), std::to_string(c.end));
        d.Material = static_cast<std::int16_t>(c.material);
        d.BegElevation = c.elevBeg;
        d.EndElevation = c.elevEnd;
        if (c.beg == 1) {  // the pump sits at the inflow node
            // Row 1 was written as the inflow pipe 1 to 12. It is blanked and rewritten as 2 to
            // 20, so that the pump row alone carries the inflow mark and row 1 leads on from the
            // pump to row 4.
            project.PipeDataRows[1] = PipeDataRow{};
            Row(1, "2", "20").BegElevation = c.elevEnd;
            d.BegIsInflow = 1;
        }
        Row(3, "13", "14");
        Row(4, "20", "21");
        // Keeps row 1 in step with the device row: in the first case node 12 stands at 10 in both.
        // In the pump case this sets node 20 to 0 instead.
        project.PipeDataRows[1].EndElevation = c.elevBeg;
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built) << c.message;
        engine.BuildDevicePairList();
        engine.CheckDeviceNodeElevations();
        if (c.message.empty()) {
            EXPECT_TRUE(fakes.log.messages.empty());
            EXPECT_EQ(state.CalculationError, 0);
        } else {
            EXPECT_EQ(OnlyMessage(), c.message);
            EXPECT_EQ(fakes.log.messages[0].title, "QUELLA");
            EXPECT_EQ(fakes.log.messages[0].icon, MessageIcon::None);
            EXPECT_TRUE(fakes.log.Has("pipeData.SetFocus"));
            EXPECT_EQ(state.CalculationError, 1);
        }
    }
}

// First sprinkler walk.
TEST_F(DevicesTest, DeviceLossesInSeriesBehindTheInflowAddUp)
{
    PipeDataRow& bfp = Row(1, "1", "2");
    bfp.BegIsInflow = 1;
    bfp.Material = MaterialBackflowPreventer;
    bfp.MeterLoss = 8;
    PipeDataRow& meter = Row(2, "2", "3");
    meter.Material = MaterialMeter;
    meter.MeterLoss = 3;
    Row(3, "3", "4");
    Row(4, "4", "5").EndKFactor = "5.6";
    Copy();
    FirstSprinklerWalk walk;
    // The walk adds to the sum it is handed and does not clear it: 1 + 8 + 3 = 12.
    walk.deviceLossSum = 1;
    engine.FindFirstSprinklerFromInflow(walk);
    EXPECT_EQ(walk.inflowNode, 1);
    EXPECT_EQ(walk.firstSprinklerNode, 5);
    EXPECT_FLOAT_EQ(walk.deviceLossSum, 12);
}

// Three walks over one project, each building on the rows left by the one before, so their order
// matters. The rows are copied again after each change.
TEST_F(DevicesTest, WalkCases)
{
    // The inflow row is a meter leading straight to a sprinkler.
    PipeDataRow& meter = Row(1, "1", "2");
    meter.BegIsInflow = 1;
    meter.Material = MaterialMeter;
    meter.MeterLoss = 4;
    meter.EndKFactor = "5.6";
    Row(2, "2", "3");
    Copy();
    FirstSprinklerWalk walk;
    engine.FindFirstSprinklerFromInflow(walk);
    EXPECT_EQ(walk.firstSprinklerNode, 2);
    EXPECT_FLOAT_EQ(walk.deviceLossSum, 4);

    // A branch right behind the inflow: only the inflow row's loss counts.
    project.PipeDataRows[1].EndKFactor = "None";
    PipeDataRow& m2 = Row(2, "2", "3");
    m2.Material = MaterialMeter;
    m2.MeterLoss = 3;
    // Splits the way at node 2. The sprinkler is still found through 3 and 5 at node 6, but the
    // meter in row 2 lies past the split, so the sum stays 4 and does not become 7.
    Row(3, "2", "4");
    Row(4, "3", "5");
    Row(5, "5", "6").EndKFactor = "5.6";
    Copy();
    // A used record would carry its 4 into the next sum and give 8.
    walk = FirstSprinklerWalk{};
    engine.FindFirstSprinklerFromInflow(walk);
    EXPECT_EQ(walk.firstSprinklerNode, 6);
    EXPECT_FLOAT_EQ(walk.deviceLossSum, 4);

    // No K-factor anywhere: nothing found, the inflow left as passed.
    project.PipeDataRows[5].EndKFactor = "None";
    Copy();
    walk = FirstSprinklerWalk{};
    // No row uses node 77, so finding it afterwards shows that the field was neither cleared nor
    // set to the inflow node 1.
    walk.inflowNode = 77;
    engine.FindFirstSprinklerFromInflow(walk);
    EXPECT_EQ(walk.firstSprinklerNode, 0);
    EXPECT_EQ(walk.inflowNode, 77);
}

}  // namespace
}  // namespace quella::testing
