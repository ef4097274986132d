/*
 * Checks the node list derived from the pipe records, the texts and stores built on it, and the
 * arithmetic of the grid that shows it, all without opening a window. The list and row tests fill
 * pipe slots and read nodes from the pipe ends, while most grid tests pass plain numbers. Node
 * values live in the pipe records, so a store has to reach each matching pipe end, and its count
 * and InputsChanged tell whether it did.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "nodes/model/node_grid.h"
#include "nodes/model/node_list.h"
#include "nodes/model/node_rows.h"
#include "project/recordio.h"

namespace quella::nodes {
namespace {

// A project whose pipes are added one by one. The program state stands beside it because
// StoreNodeField reports a change through InputsChanged there.
struct Pipes {
    Project p;
    ProgramState s;
    // Slot the next Add fills. It starts at 1, and a test may raise it to leave blank slots in
    // between.
    int next = 1;
    PipeDataRow& Add(const std::string& a, const std::string& b)
    {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(next++)];
        r.BegNode = a;
        r.EndNode = b;
        r.Active = -1;
        return r;
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> k;
        for (const auto& e : BuildNodeList(p)) k.push_back(e.key);
        return k;
    }
};

// As text the keys would sort 1, 10, 2; the expected 1, 2, 10 shows that they are compared as
// numbers. Node 2 belongs to two pipes and still gives one entry.
TEST(NodeList, NumericOrderAllUsedSlotsAndInflowInPlace)
{
    Pipes a;
    a.Add("10", "2");
    a.Add("2", "1");
    EXPECT_EQ(a.Keys(), (std::vector<std::string>{"1", "2", "10"}));

    // The inflow node stands under its real number; blank slots between used
    // ones do not end the scan.
    Pipes b;
    b.p.RealFirstInflowNodeNumber = 15;
    b.Add("15", "10");
    // Slots 2 to 8 stay blank, so a scan that stopped at the first blank one would miss nodes 20
    // and 30.
    b.next = 9;
    b.Add("10", "20");
    b.Add("20", "30");
    EXPECT_EQ(b.Keys(), (std::vector<std::string>{"10", "15", "20", "30"}));
}

TEST(NodeList, LaterSlotWinsAndLeadingZeroIsTheSameNode)
{
    Pipes a;
    // Node 7 gets elevation 5 from slot 1 and 8 from slot 2, and the list must show 8. Both ends
    // are spelled 07, yet the key comes out as 7.
    a.Add("1", "07").EndElevation = 5;
    a.Add("07", "3").BegElevation = 8;
    const auto list = BuildNodeList(a.p);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].key, "7");
    EXPECT_DOUBLE_EQ(list[2].elevation, 8);

    // An edit of node 7 reaches both "07" ends.
    EXPECT_EQ(StoreNodeField(a.p, a.s, "7", {NodeColumn::Elevation, 12.5, {}}), 2);
    EXPECT_FLOAT_EQ(a.p.PipeDataRows[1].EndElevation, 12.5f);
    EXPECT_FLOAT_EQ(a.p.PipeDataRows[2].BegElevation, 12.5f);
    EXPECT_EQ(a.s.InputsChanged, -1);
}

// Node 20 is the end of pipe 1 and the start of pipes 2 and 3, which makes the three writes the
// store reports.
TEST(NodeList, StoreWritesOnlyTheEditedFieldOfTheNode)
{
    Pipes a;
    for (auto [b, e] : {std::pair{"10", "20"}, {"20", "30"}, {"20", "40"}, {"40", "50"}}) {
        PipeDataRow& r = a.Add(b, e);
        r.BegKFactor = "Dflt";
        r.EndKFactor = "None";
        r.BegElevation = r.EndElevation = 12.345f;
        r.BegPressureEstimate = 7.777f;
    }
    const Project before = a.p;
    EXPECT_EQ(StoreNodeField(a.p, a.s, "20", {NodeColumn::Elevation, 30, {}}), 3);
    int changed = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        // A copy is taken so that the edited elevation can be put back; the compared floats then
        // have to equal the old ones bit for bit.
        PipeDataRow x = a.p.PipeDataRows[i];
        const PipeDataRow& y = before.PipeDataRows[i];
        if (x.BegNode == "20") x.BegElevation = y.BegElevation, ++changed;
        if (x.EndNode == "20") x.EndElevation = y.EndElevation, ++changed;
        EXPECT_EQ(x.BegKFactor.str(), y.BegKFactor.str());
        EXPECT_EQ(std::memcmp(&x.BegElevation, &y.BegElevation, sizeof(float) * 4), 0) << i;
        EXPECT_EQ(x.EndKFactor.str(), y.EndKFactor.str());
    }
    EXPECT_EQ(changed, 3);
    // No pipe end: nothing is written and the inputs stay unchanged.
    ProgramState fresh;
    EXPECT_EQ(StoreNodeField(a.p, fresh, "99", {NodeColumn::Elevation, 1, {}}), 0);
    EXPECT_EQ(fresh.InputsChanged, 0);
}

TEST(NodeRowsTest, TextsShowStoredValuesAndPositionsPastTheList)
{
    Pipes a;
    PipeDataRow& r = a.Add("1", "2");
    r.BegKFactor = "Dflt";
    r.EndKFactor = "5.6";
    r.EndElevation = 12.345f;
    NodeRows rows;
    // Four rows are asked for with two nodes in the list, so row 3 lies past the list and comes
    // back as null.
    rows.SetRowCount(4);
    rows.Refresh(a.p);
    pipedata::PipeRowUnits units;
    EXPECT_EQ(ColumnText(rows.Row(1), NodeColumn::KFactor, units, "."), "Dflt");
    EXPECT_EQ(ColumnText(rows.Row(2), NodeColumn::KFactor, units, "."), "5.6");
    EXPECT_EQ(ColumnText(rows.Row(2), NodeColumn::Elevation, units, ","), "12,35");
    EXPECT_EQ(rows.Row(3), nullptr);
    EXPECT_EQ(NodeNumberText(rows.Row(3)), "0");
    EXPECT_EQ(ColumnText(nullptr, NodeColumn::KFactor, units, "."), "0");
    EXPECT_EQ(ColumnText(nullptr, NodeColumn::SprinklerArea, units, "."), "0.0");
    rows.SetFirst(2);
    EXPECT_EQ(rows.Row(1)->key, "2");

    // A cell shows as many decimals as its box keeps, so a value left shows again as it was left.
    r.EndPressureEstimate = 50.12345f;
    rows.Refresh(a.p);
    EXPECT_EQ(ColumnText(rows.Row(1), NodeColumn::PressEstimate, units, "."), "50.12");
    EXPECT_EQ(ColumnText(rows.Row(1), NodeColumn::PressEstimate, units, ".", 4), "50.1235");
    EXPECT_EQ(ColumnText(rows.Row(1), NodeColumn::Elevation, units, ".", 1), "12.35") << "never fewer than two";

    EXPECT_EQ(ValueFromBox(NodeColumn::KFactor, "5,6", units, ",").text, "5,6");
    // The K-factor text is rounded to its 6 characters, as the pipe rows store it, never cut.
    EXPECT_EQ(KFactorStoreText(326.987, "."), "326.99");
    EXPECT_EQ(KFactorStoreText(5.678912, ","), "5,6789");
    const auto dflt = KFactorFromWord(" Dflt", 5.6);
    ASSERT_TRUE(dflt);
    EXPECT_DOUBLE_EQ(dflt->baseValue, 5.6);
    EXPECT_TRUE(KFactorFromWord("Value", 5.6)->emptyBox);
    EXPECT_FALSE(KFactorFromWord("5.6", 5.6));
}

TEST(NodeGrid, RowCountPagingToolsAndGeometry)
{
    EXPECT_EQ(ClampRowCount(0), 1);
    EXPECT_EQ(ClampRowCount(-5), 1);
    EXPECT_EQ(ClampRowCount(4), 4);
    EXPECT_EQ(ClampRowCount(5000), 1000);

    // With 10 nodes and 4 rows the highest first row is 10 - 4 + 1 = 7, so paging down from 5
    // stops there; paging up from 3 stops at 1.
    EXPECT_EQ(PageValue(true, 5, 10, 4), 7);
    EXPECT_EQ(PageValue(true, 7, 10, 4), 7);
    EXPECT_EQ(PageValue(false, 3, 10, 4), 1);
    EXPECT_EQ(PageValue(true, 1, 3, 4), 1);
    EXPECT_EQ(ScrollRange(3, 4).max, 1);
    EXPECT_EQ(ScrollRange(10, 10).max, 1);

    EXPECT_FALSE(ToolState(10, 10).addEnabled);
    EXPECT_TRUE(ToolState(4, 10).addEnabled);
    EXPECT_FALSE(ToolState(1, 10).removeEnabled);

    for (int i = 1; i <= 4; ++i) EXPECT_EQ(NodeGeometry::RowTop(i), 1375 + 300 * (i - 1));
    const NodeGeometry g = GeometryFor(4, 9120, 225, 120);
    EXPECT_EQ(g.scrollLeft, 9395);
    EXPECT_EQ(g.scrollHeight, 2275 + 285 - 1375);
    EXPECT_EQ(g.viewHeight, 2275 + 285 + 600);
}

TEST(NodeGrid, FocusRing)
{
    using T = NodeFocusTarget;
    // Each case gives direction, column, row and row count, then the expected target: whether the
    // focus moves, its column and row, and whether the key is consumed. Columns run from 0 to 6
    // and wrap within the row; direction 0 moves nothing.
    struct Case {
        int direction, column, row, rows;
        T want;
    } cases[] = {
        {4, 3, 4, 4, T{true, 3, 1, false}},  // Down in the last row: row 1, the key goes on
        {3, 3, 1, 4, T{true, 3, 4, false}},  // Up in row 1: the last row
        {5, 2, 2, 4, T{true, 2, 3, true}},   // Enter in row 2 of 4 is consumed
        {5, 2, 4, 4, T{true, 2, 1, false}},
        {2, 6, 1, 4, T{true, 0, 1, false}},  // Right from the group: the node number
        {1, 0, 3, 4, T{true, 6, 3, true}},
        {3, 1, 1, 1, T{true, 1, 1, false}},  // one row: the focus stays in row 1
        {4, 1, 1, 1, T{true, 1, 1, false}},
        {5, 1, 1, 1, T{true, 1, 1, false}},
        {4, 1, 1, 2, T{true, 1, 2, false}},
        {0, 1, 1, 4, T{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusTarget(c.direction, c.column, c.row, c.rows), c.want)
            << c.direction << " " << c.column << " " << c.row << "/" << c.rows;
}

// The solved table holds the inflow node as 10000 while the pipes call it 15, so asking for 15 has
// to read the 10000 entry. Node 20 is not in the table and gives no value.
TEST(NodeGrid, SolvedPressureMapsTheInflowNode)
{
    Project p;
    p.NodeCount = 2;
    p.NodeTable[1].NodeNumber = 10;
    p.NodeTable[1].Pressure = 55.5;
    p.NodeTable[2].NodeNumber = 10000;
    p.NodeTable[2].Pressure = 70.25;
    p.RealFirstInflowNodeNumber = 15;
    EXPECT_DOUBLE_EQ(*SolvedPressure(p, "15"), 70.25);
    EXPECT_DOUBLE_EQ(*SolvedPressure(p, "10"), 55.5);
    EXPECT_FALSE(SolvedPressure(p, "20"));
}

}  // namespace
}  // namespace quella::nodes
