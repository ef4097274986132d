/*
 * Checks how ArrangePipeResults orders and turns finished records. Each test enters pipe rows,
 * copies them, fills the record slots from 1 with made-up results and arranges them once. The
 * inflow section has to move to its place by node number, and a record has to read in the
 * direction its row was entered.
 */
#include "engine/fixture.h"

namespace quella::testing {
namespace {

using ResultsTest = EngineTest;

// Each pair of end values is a multiple of its node number, so swapped ends show up: nodes 3 and 9
// give pressures 4.5 and 13.5. Flow and elevation pressure do not depend on the nodes.
PipeResultRecord Result(std::int16_t b, std::int16_t e, double flow = 10)
{
    PipeResultRecord r;
    r.ResultBegNode = b;
    r.ResultEndNode = e;
    r.ResultBegPressure = b * 1.5;
    r.ResultEndPressure = e * 1.5;
    r.ResultBegElevation = b;
    r.ResultEndElevation = e;
    r.ResultBegKFactor = b * 0.1;
    r.ResultEndKFactor = e * 0.1;
    r.ResultBegSprinklerFlow = b * 2;
    r.ResultEndSprinklerFlow = e * 2;
    r.ResultBegNonSprinklerFlow = b * 3;
    r.ResultEndNonSprinklerFlow = e * 3;
    r.ResultFlowRate = flow;
    r.ResultElevationPressure = -0.433;
    return r;
}

TEST_F(ResultsTest, InflowSectionMovesAheadOfEqualAndLargerBeginNodes)
{
    project.RealFirstInflowNodeNumber = 1;
    Row(1, "1", "2");
    Row(2, "2", "3");
    Row(3, "3", "4");
    Copy();
    project.PipeResults[1] = Result(2, 3);
    project.PipeResults[2] = Result(3, 4);
    project.PipeResults[3] = Result(1, 2);
    // The texts run parallel to the records and need the same size before slot 3 is written; the
    // text must travel with its record to slot 1.
    engine.tables().ResultMaterialTexts.assign(project.PipeResults.size(), "");
    engine.tables().ResultMaterialTexts[3] = "Steel";
    engine.ArrangePipeResults();
    EXPECT_EQ(project.PipeResults[1].ResultBegNode, 1);
    EXPECT_EQ(project.PipeResults[2].ResultBegNode, 2);
    EXPECT_EQ(project.PipeResults[3].ResultBegNode, 3);
    EXPECT_EQ(engine.tables().ResultMaterialTexts[1], "Steel");
}

TEST_F(ResultsTest, InflowAtTheEndOfItsRowIsPlacedAndTurnedBack)
{
    project.RealFirstInflowNodeNumber = 50;
    Row(1, "7", "50");
    Row(2, "3", "7");
    Row(3, "60", "70");
    Copy();
    project.PipeResults[1] = Result(3, 7);
    project.PipeResults[2] = Result(60, 70);
    // The inflow section starts last, so 60-70 has to give up slot 2 to it.
    project.PipeResults[3] = Result(7, 50);
    engine.ArrangePipeResults();
    // Taken as 50-7, placed after the begin nodes below 50, turned back to 7-50.
    EXPECT_EQ(project.PipeResults[2].ResultBegNode, 7);
    EXPECT_EQ(project.PipeResults[2].ResultEndNode, 50);
    EXPECT_EQ(project.PipeResults[3].ResultBegNode, 60);
}

TEST_F(ResultsTest, RecordsTurnTheWayTheirRowWasEntered)
{
    project.RealFirstInflowNodeNumber = 1;
    Row(1, "1", "3");
    Row(2, "9", "3");
    project.PipeDataRows[3].BegNode = "";  // a row without a begin node turns nothing
    Copy();
    project.PipeResults[1] = Result(1, 3);
    project.PipeResults[2] = Result(3, 9, 12.5);
    engine.ArrangePipeResults();
    const PipeResultRecord& r = project.PipeResults[2];
    // A fresh copy of the input, because r refers to the slot that has already been turned.
    const PipeResultRecord before = Result(3, 9, 12.5);
    EXPECT_EQ(r.ResultBegNode, 9);
    EXPECT_EQ(r.ResultEndNode, 3);
    EXPECT_DOUBLE_EQ(r.ResultBegPressure, before.ResultEndPressure);
    EXPECT_DOUBLE_EQ(r.ResultEndKFactor, before.ResultBegKFactor);
    EXPECT_DOUBLE_EQ(r.ResultBegElevation, before.ResultEndElevation);
    EXPECT_DOUBLE_EQ(r.ResultBegSprinklerFlow, before.ResultEndSprinklerFlow);
    EXPECT_DOUBLE_EQ(r.ResultEndNonSprinklerFlow, before.ResultBegNonSprinklerFlow);
    // Turning swaps the end values only; the flow and the elevation pressure keep both size and
    // sign.
    EXPECT_DOUBLE_EQ(r.ResultFlowRate, 12.5);
    EXPECT_DOUBLE_EQ(r.ResultElevationPressure, -0.433);
}

}  // namespace
}  // namespace quella::testing
