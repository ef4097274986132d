/*
 * Checks edits that change, delete or duplicate many pipe rows in one step, and the lists and
 * entry checks that prepare them. A test fills a Project slot by slot, describes a scope and the
 * wanted change, and passes an asker that answers the prompts from a script. The step hands back
 * its rows in a result and leaves the Project alone, so several edits in a test can start from the
 * same data. Where a later step must see an earlier one, the test assigns the rows back itself.
 * The last prompt recorded is the closing or refusing message, so its text shows how the step
 * ended.
 */
#include "pipedata/core/global_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include <deque>
#include <set>
#include <stdexcept>

#include "network_fixture.h"
#include "pipedata/core/row_mapping.h"
#include "project/numbers.h"

namespace quella::pipedata {
namespace {

using test::SetPipe;

// Answers the questions from a queue (Yes when it runs dry) and keeps every prompt.
struct ScriptedAsker : GlobalEditAsker {
    std::deque<MsgResult> answers;
    std::vector<GlobalEditPrompt> seen;
    MsgResult Ask(const GlobalEditPrompt& p) override
    {
        seen.push_back(p);
        // A prompt with just an OK button takes nothing from the queue, so answers lists replies
        // to real questions alone.
        if (p.buttons == MsgButtons::OK) return MsgResult::OK;
        if (answers.empty()) return MsgResult::Yes;
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // Calling back() on an empty vector is undefined, so an asker that was not asked gives an
    // empty text.
    std::string last() const { return seen.empty() ? std::string() : seen.back().text; }
};

// The reference points into the project's own table, so a caller can set one more field on the
// same line. Elevations are 0 unless given.
PipeDataRow& Node(Project& p, int slot, const std::string& b, const std::string& e, float be = 0, float ee = 0)
{
    PipeDataRow& r = SetPipe(p, slot, b, e);
    r.BegElevation = be;
    r.EndElevation = ee;
    return r;
}

TEST(GlobalEditLists, ScopesAndDistinctValues)
{
    Project p;
    Node(p, 1, "10", "20").BegKFactor = "5.6";
    // 5.6 and 5.60 are different texts for the same factor and must give one entry in the list.
    p.PipeDataRows[1].EndKFactor = "5.60";
    Node(p, 2, "20", "90").BegKFactor = "Dflt";
    p.PipeDataRows[2].EndKFactor = "Dflt";
    Node(p, 3, "90", "95").BegKFactor = "";
    p.PipeDataRows[1].PipeType = 0;
    p.PipeDataRows[2].PipeType = 2;
    p.PipeDataRows[3].PipeType = 0;
    p.PipeDataRows[1].BegAreaGroup = "A";
    // Each letter of an area group text counts as its own group, so A, AB and CB together list A,
    // B and C.
    p.PipeDataRows[1].EndAreaGroup = "AB";
    p.PipeDataRows[2].BegAreaGroup = "CB";

    NodeScope all;
    const auto k = SortOutKFactors(p, all, ".");
    ASSERT_EQ(k.size(), 2u);
    // List entries are padded with blanks to six characters. The blank factor of pipe 3 adds no
    // entry.
    EXPECT_EQ(k[0], "5.6   ");
    EXPECT_EQ(k[1], "Dflt  ");
    EXPECT_EQ(CollectPipeTypeGroups(p), (std::vector<int>{0, 2}));
    EXPECT_EQ(CollectAreaGroups(p), (std::vector<std::string>{"A", "B", "C"}));

    // Node range 90 to 10 is inclusive, either order: node 95 stays out.
    NodeScope range{NodeScopeKind::NodeRange, "90", "10", ""};
    int ends = 0;
    for (int i = 1; i <= 3; ++i)
        for (int side : {1, 2}) ends += EndInScope(range, p.PipeDataRows[i], side, ".") ? 1 : 0;
    // The pipes 10-20, 20-90 and 90-95 have six ends. Both bounds count as inside, so just the end
    // at 95 is left out.
    EXPECT_EQ(ends, 5);

    // Lists and operations share one scope: an empty slot is skipped, slot 5 still reached.
    Node(p, 5, "200", "210").PipeType = 7;
    // Slot 4 was left empty on purpose of the check: a loop that stopped at the first gap would
    // miss type 7 in slot 5.
    PipeScope group{PipeScopeKind::TypeGroup, "", "", "7"};
    EXPECT_EQ(CollectCurrentMaterials(p, group, "."), (std::vector<int>{4}));
    EXPECT_EQ(CollectPipeTypeGroups(p), (std::vector<int>{0, 2, 7}));
}

TEST(GlobalEditLists, SprinklerAreaZeroOnlyForAllNodes)
{
    Project p;
    Node(p, 1, "10", "20").BegSprinklerArea = 130;
    EXPECT_EQ(SortOutSprkAreas(p, NodeScope{}, "."), (std::vector<float>{130, 0}));
    // The range from 0 to 100 covers both ends of the pipe, so the missing 0 comes from the kind
    // of scope and not from the nodes it holds.
    EXPECT_EQ(SortOutSprkAreas(p, NodeScope{NodeScopeKind::NodeRange, "0", "100", ""}, "."), (std::vector<float>{130}));
}

TEST(GlobalEditChecks, CodesOfTheEntryChecks)
{
    // Code 0 accepts the entry, 1 means no current value, 2 no new value and 3 a current value
    // that is not in the list. With both boxes blank the result is 2, so the new value is judged
    // first. A letter is accepted by what the list holds: P passes with 54 but not with 4.
    struct Case {
        const char* cur;
        const char* next;
        std::vector<int> list;
        int code;
    } cases[] = {
        {"", "", {4}, 2},   {"", "3", {4}, 1},  {"4", "3", {4}, 0},  {"5", "3", {4}, 3},
        {"M", "3", {4}, 0}, {"P", "3", {4}, 3}, {"P", "3", {54}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckGlobalMaterialEntry(c.cur, c.next, c.list, "."), c.code) << c.cur;
    // The list holds stored flags, where -1 is active and 0 inactive.
    EXPECT_EQ(CheckGlobalStatusEntry("Active", "Inactive", {-1}), 0);
    EXPECT_EQ(CheckGlobalStatusEntry("Inactive", "Active", {-1}), 3);
    // A blank new status gives 2 even though Inactive is not in the list either, which would give
    // 3.
    EXPECT_EQ(CheckGlobalStatusEntry("Inactive", "", {-1}), 2);

    // The current value's look-up in the records' unit: a text that shows as a
    // value in scope finds it (10 ft is the 10.04 ft shown as 10.0); a 0 that
    // none is asks whether every value is meant.
    const ShownForm feet{{}, "##0.0", false};
    EXPECT_EQ(CurrentValue("10", {10.04f, 20}, feet, ".").code(), 0);
    EXPECT_EQ(CurrentValue("10.2", {10.04f, 20}, feet, ".").code(), 3);
    EXPECT_EQ(CurrentValue("0", {10, 20}, feet, ".").code(), 1);
    // With no values in scope there is nothing a 0 could stand for, so it is refused and no
    // question is asked.
    EXPECT_EQ(CurrentValue("0", {}, feet, ".").code(), 3);
    // A lone minus or a lone decimal separator is a number barely begun and counts as blank,
    // whichever separator is in use.
    EXPECT_TRUE(IsBlankEntry(" - ", "."));
    EXPECT_TRUE(IsBlankEntry(",", ","));
    EXPECT_FALSE(IsBlankEntry("-1", "."));
}

TEST(GlobalEditNodes, ElevationOfANodeOnThreeEnds)
{
    Project p;
    Node(p, 1, "10", "20", 5, 10);
    Node(p, 2, "20", "30", 10, 7);
    Node(p, 3, "40", "20", 8, 10);
    NodeEditRequest req;
    // The fields are the switch for this edit, the current value, the new value, the conversion of
    // typed values to the records' unit and the form in which values are shown. Empty functions
    // leave values in the records' unit.
    req.elevation = {true, "10", "12", {}, {}};
    ScriptedAsker asker;
    const auto r = ExecuteNodeEdit(p, req, asker, {});
    ASSERT_TRUE(r.changed);
    // The count is of pipe ends and not of nodes: node 20 is the end of pipes 1 and 3 and the
    // start of pipe 2, which makes three. A node's elevation is stored at each of them, so they
    // must change together.
    EXPECT_EQ(asker.last(), "3 changes made");
    EXPECT_EQ(r.PipeDataRows[1].EndElevation, 12);
    EXPECT_EQ(r.PipeDataRows[2].BegElevation, 12);
    EXPECT_EQ(r.PipeDataRows[3].EndElevation, 12);
    EXPECT_EQ(r.PipeDataRows[1].BegElevation, 5);
}

// In metres, 14 ft and 14.1 ft are listed as the rows show them, 4.267 and
// 4.298, and a pick changes the nodes listed under it. A typed value coarser
// than the rows stands for every node that shows as it at its own decimals;
// one that no node shows as is refused.
TEST(GlobalEditNodes, ACurrentValueInAnotherUnitStandsForTheNodesThatShowAsIt)
{
    // 14 ft is 4.2672 m and 14.1 ft is 4.29768 m, shown to three decimals as 4.267 and 4.298.
    const ShownForm metres{[](double ft) { return ft * 0.3048; }, RowPicture(UnitColumn::Elevation, true), true};
    Project p;
    Node(p, 1, "1", "2", 14, 14);
    Node(p, 2, "2", "3", 14, 14.1f);
    Node(p, 3, "3", "4", 14.1f, 14.1f);
    EXPECT_EQ(ShownList(CollectCurrentElevations(p, {}, "."), metres, "."),
              (std::vector<std::string>{"4.267", "4.298"}));
    // There are three ends at each height. 4.27 has two decimals, at which the heights read 4.27
    // and 4.30, so it takes the lower one alone. At one decimal both read 4.3 and at none both
    // read 4, so all six ends change. 4.26 and 4.4 match neither.
    const struct {
        const char* current;
        int at14, at141;  // ends changed at 14 ft and at 14.1 ft
    } cases[] = {
        {"4.267", 3, 0}, {"4.298", 0, 3}, {"4.2672", 3, 0}, {"4.27", 3, 0},
        {"4.3", 3, 3},   {"4", 3, 3},     {"4.26", 0, 0},   {"4.4", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        NodeEditRequest req;
        req.elevation = {true, c.current, "5", {}, metres};
        ScriptedAsker asker;
        const auto r = ExecuteNodeEdit(p, req, asker, {});
        // A refused edit returns no rows, so the loop has to move on before it indexes them.
        if (c.at14 + c.at141 == 0) {
            EXPECT_FALSE(r.changed);
            // Finding the text at position 0 means that the message starts with it.
            EXPECT_EQ(asker.last().rfind("The current Nodal Elevation you input is not one of the Elevation", 0), 0u);
            continue;
        }
        ASSERT_TRUE(r.changed) << asker.last();
        int at14 = 0, at141 = 0;
        for (int i = 1; i <= 3; ++i)
            for (int side : {1, 2}) {
                const float before = side == 1 ? p.PipeDataRows[i].BegElevation : p.PipeDataRows[i].EndElevation;
                const float after = side == 1 ? r.PipeDataRows[i].BegElevation : r.PipeDataRows[i].EndElevation;
                // Comparing floats with == works here because 14 is held exactly, and an end that
                // is not at 14 is at 14.1. The new 5 equals neither, so each changed end is
                // noticed.
                if (after != before) ++(before == 14 ? at14 : at141);
            }
        EXPECT_EQ(at14, c.at14);
        EXPECT_EQ(at141, c.at141);
    }
}

// Every list with a unit, in the records' unit and in SI: each value shows as
// the rows show it, each shown text once, and a pick of each changes exactly
// the values listed under it.
TEST(GlobalEditLists, APickChangesExactlyTheValuesListedUnderIt)
{
    enum class Field { Elevation, KFactor, SprkArea, Diameter, Length };
    const struct {
        Field field;
        UnitColumn column;
        double siPerBase;
        std::vector<float> values;  // close together: some show alike in one unit, apart in the other
    } fields[] = {
        {Field::Elevation, UnitColumn::Elevation, 0.3048, {14, 14.1f, 14.02f, 13.98f}},
        {Field::KFactor, UnitColumn::KFactor, 14.4163, {5.6f, 5.62f, 5.58f, 5.604f}},
        {Field::SprkArea, UnitColumn::SprinklerArea, 0.09290304, {130, 130.04f, 129.96f, 130.1f}},
        {Field::Diameter, UnitColumn::Diameter, 25.4, {1.25f, 1.2504f, 1.2494f, 1.5f}},
        {Field::Length, UnitColumn::Length, 0.3048, {10.25f, 10.254f, 10.3f, 10.2f}},
    };
    for (const auto& f : fields) {
        for (const bool si : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(f.field)) + (si ? " in SI" : " in the records' unit"));
            ShownForm shown{{}, RowPicture(f.column, si), si};
            // The factor is copied into the lambda, so the stored function does not depend on the
            // loop variable.
            if (si) shown.fromBase = [k = f.siPerBase](double v) { return v * k; };
            Project p;
            for (std::size_t i = 0; i < f.values.size(); ++i) {
                const float v = f.values[i];
                PipeDataRow& r =
                    Node(p, static_cast<int>(i) + 1, std::to_string(10 * i + 10), std::to_string(10 * i + 15), v, v);
                // In the runs for other fields the factor is 5.6, which makes both ends
                // sprinklers. Without that the sprinkler area edit would pass them over.
                r.BegKFactor = r.EndKFactor = f.field == Field::KFactor ? SingleToText(v, ".") : "5.6";
                r.BegSprinklerArea = r.EndSprinklerArea = v;
                r.Diameter = v;
                // Marks the diameter as given, as the pipe test below also does before it edits
                // one.
                r.DiameterGiven = -1;
                r.Length = v;
            }
            std::vector<std::string> list;
            switch (f.field) {
            case Field::Elevation: list = ShownList(CollectCurrentElevations(p, {}, "."), shown, "."); break;
            case Field::SprkArea: list = ShownList(SortOutSprkAreas(p, {}, "."), shown, "."); break;
            case Field::Diameter: list = ShownList(CollectCurrentDiameters(p, {}, "."), shown, "."); break;
            case Field::Length: list = ShownList(CollectCurrentLengths(p, {}, "."), shown, "."); break;
            case Field::KFactor: {
                std::vector<float> k;
                // The factor list is padded text, so its entries are trimmed and read as numbers
                // before they are put in the shown form.
                for (const std::string& t : SortOutKFactors(p, {}, ".")) k.push_back(std::stof(Trim(t)));
                list = ShownList(k, shown, ".");
            } break;
            }
            std::set<std::string> distinct;
            for (float v : f.values) distinct.insert(ShownText(v, shown, "."));
            EXPECT_EQ(list.size(), distinct.size()) << "each shown value once";
            // In the records' unit at least two values must fall together under one text. In SI
            // the bound is one higher, so that they may all show apart.
            EXPECT_LT(list.size(), f.values.size() + (si ? 1 : 0)) << "some show alike";
            for (const std::string& pick : list) {
                SCOPED_TRACE("picked " + pick);
                const NumberField n{true, pick, "7", {}, shown};
                ScriptedAsker asker;
                GlobalEditResult r;
                if (f.field == Field::Diameter || f.field == Field::Length) {
                    // Diameter and length belong to the pipe request and the other three fields to
                    // the node request. The conditional picks the member itself, so the assignment
                    // goes straight into the request.
                    PipeEditRequest req;
                    (f.field == Field::Diameter ? req.diameter : req.length) = n;
                    r = ExecutePipeEdit(p, req, asker, {});
                } else {
                    NodeEditRequest req;
                    (f.field == Field::Elevation ? req.elevation
                     : f.field == Field::KFactor ? req.kFactor
                                                 : req.sprkArea) = n;
                    r = ExecuteNodeEdit(p, req, asker, {});
                }
                // This must stop the test, because an unchanged result has no rows to index below.
                ASSERT_TRUE(r.changed) << asker.last();
                for (std::size_t i = 0; i < f.values.size(); ++i) {
                    // Slots count from 1 and the values from 0. None of the starting values is 7,
                    // so a 7 can only come from the edit.
                    const PipeDataRow& row = r.PipeDataRows[i + 1];
                    const bool changed = f.field == Field::Elevation  ? row.BegElevation == 7
                                         : f.field == Field::KFactor  ? row.BegKFactor.trimmed() == "7"
                                         : f.field == Field::SprkArea ? row.BegSprinklerArea == 7
                                         : f.field == Field::Diameter ? row.Diameter == 7
                                                                      : row.Length == 7;
                    // The check works both ways: a value listed under the pick has to change, and
                    // a near neighbour listed under another text has to stay.
                    EXPECT_EQ(changed, ShownText(f.values[i], shown, ".") == pick) << f.values[i];
                }
            }
        }
    }
}

TEST(GlobalEditNodes, AStepEndedByAMessageChangesNothing)
{
    Project p;
    Node(p, 1, "10", "20", 10, 10).BegKFactor = "5.6";
    NodeEditRequest req;
    // The elevation edit would succeed by itself. The blank current K-factor after it ends the
    // step, and neither change is handed back.
    req.elevation = {true, "10", "12", {}, {}};
    req.kFactor = {true, "", "8", {}, {}};
    ScriptedAsker asker;
    const auto r = ExecuteNodeEdit(p, req, asker, {});
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.PipeDataRows.empty());
    // A single prompt shows that the step stops at the first message, without a closing count.
    ASSERT_EQ(asker.seen.size(), 1u);
    EXPECT_EQ(asker.last(), "Select a current value for K-Factor.");
    EXPECT_EQ(asker.seen[0].focusBox, "txtGlobalCurrentKFactor");

    // No at the warning of a zero current value ends it too.
    NodeEditRequest zero;
    // No end is at elevation 0, so the 0 may mean every value and leads to a question. The first
    // test's prompt is still recorded, which is why the newest one is read.
    zero.elevation = {true, "0", "12", {}, {}};
    asker.answers = {MsgResult::No};
    EXPECT_FALSE(ExecuteNodeEdit(p, zero, asker, {}).changed);
    EXPECT_EQ(asker.seen.back().title, "Warning");
}

TEST(GlobalEditNodes, RelativeElevationShiftsEachEnd)
{
    Project p;
    Node(p, 1, "10", "20", 20.0f, 20.04f);
    Node(p, 2, "20", "30", 20.04f, 19.96f);
    NodeEditRequest req;
    // 20.04 and 19.96 both show as 20, so one current value reaches ends of slightly different
    // height. The new value is an amount to add.
    req.elevation = {true, "20", "2.5", {}, {}};
    req.relativeElevation = true;
    ScriptedAsker asker;
    const auto r = ExecuteNodeEdit(p, req, asker, {});
    ASSERT_TRUE(r.changed);
    EXPECT_FLOAT_EQ(r.PipeDataRows[1].BegElevation, 22.5f);
    // 20.04 + 2.5 = 22.54: the small difference between the ends survives, where an absolute edit
    // would level them.
    EXPECT_FLOAT_EQ(r.PipeDataRows[1].EndElevation, 22.54f);
    EXPECT_FLOAT_EQ(r.PipeDataRows[2].EndElevation, 22.46f);
}

TEST(GlobalEditNodes, KFactorTextsAndWords)
{
    struct Case {
        const char* next;
        const char* stored;
    } cases[] = {{"Dflt", "Dflt"}, {"None", "None"},       {"Inact", "Inact"},
                 {"Value", "0"},   {"5.555556", "5.5556"}, {"8", "8"}};
    // Words are stored as they are, except Value, which becomes 0. Numbers are cut to four rounded
    // decimals without padding, so 5.555556 gives 5.5556 and 8 stays 8.
    for (const auto& c : cases) EXPECT_EQ(NewKFactorText(c.next, {}, "."), c.stored) << c.next;
    EXPECT_EQ(NewKFactorText("5,555556", {}, ","), "5,5556");

    Project p;
    Node(p, 1, "10", "20").BegKFactor = "5.6";
    p.PipeDataRows[1].EndKFactor = "Dflt";
    Node(p, 2, "20", "30").BegKFactor = "Dflt";
    p.PipeDataRows[2].EndKFactor = "5.60";
    ScriptedAsker asker;
    NodeEditRequest req;
    // The current value is compared as a number, so the end holding the text 5.60 changes as well,
    // while Dflt stays.
    req.kFactor = {true, "5.6", "8", {}, {}};
    auto r = ExecuteNodeEdit(p, req, asker, {});
    EXPECT_EQ(r.PipeDataRows[1].BegKFactor.trimmed(), "8");
    EXPECT_EQ(r.PipeDataRows[1].EndKFactor.trimmed(), "Dflt");
    EXPECT_EQ(r.PipeDataRows[2].EndKFactor.trimmed(), "8");
    // A word in the current box matches the ends holding it.
    req.kFactor = {true, "Dflt", "11.2", {}, {}};
    r = ExecuteNodeEdit(p, req, asker, {});
    EXPECT_EQ(asker.last(), "2 changes made");
    EXPECT_EQ(r.PipeDataRows[1].EndKFactor.trimmed(), "11.2");
    // The second edit starts from the unchanged project, so this end holds 5.6 again and not the 8
    // of the first edit.
    EXPECT_EQ(r.PipeDataRows[1].BegKFactor.trimmed(), "5.6");
}

TEST(GlobalEditNodes, SprinklerAreaOnlyAtSprinklersAndWithUnits)
{
    Project p;
    Node(p, 1, "10", "20").BegKFactor = "5.6";
    p.PipeDataRows[1].BegSprinklerArea = 130;
    p.PipeDataRows[1].EndKFactor = "None";
    p.PipeDataRows[1].EndSprinklerArea = 130;
    ScriptedAsker asker;
    NodeEditRequest req;
    // The boxes show m²; the records hold ft².
    const auto fromM2 = [](double v) { return v * 10.0; };
    // The plain factor of 10 makes the path easy to follow: 130 ft² shows as 13 and matches the
    // current value, and the new 12 is stored as 120.
    req.sprkArea = {true, "13", "12", fromM2, {[](double ft2) { return ft2 / 10.0; }, "##0.0##", true}};
    const auto r = ExecuteNodeEdit(p, req, asker, {});
    ASSERT_TRUE(r.changed);
    EXPECT_FLOAT_EQ(r.PipeDataRows[1].BegSprinklerArea, 120);
    // This end has the same area, but its K-factor is None, so it is no sprinkler and keeps 130.
    EXPECT_FLOAT_EQ(r.PipeDataRows[1].EndSprinklerArea, 130);
}

TEST(GlobalEditPipes, MaterialDiameterLengthStatus)
{
    Project p;
    Node(p, 1, "10", "20").Material = 51;
    Node(p, 2, "20", "30").Diameter = 1.2504f;
    p.PipeDataRows[2].DiameterGiven = -1;
    Node(p, 4, "30", "40").Diameter = 1.2494f;  // behind an empty slot, still reached
    p.PipeDataRows[4].DiameterGiven = -1;
    ScriptedAsker asker;
    PipeEditRequest req;
    req.material = {true, "M", "3"};
    // M finds the material 51 of pipe 1 and leaves the other two pipes, hence the count of one.
    auto r = ExecutePipeEdit(p, req, asker, {});
    EXPECT_EQ(r.PipeDataRows[1].Material, 3);
    EXPECT_EQ(asker.last(), "1 changes made");

    // Clearing the request switches the earlier edit off, which would otherwise run again with the
    // new one.
    req = {};
    req.diameter = {true, "1.25", "0", {}, {}};
    r = ExecutePipeEdit(p, req, asker, {});
    EXPECT_EQ(r.PipeDataRows[2].Diameter, 0);
    // A new diameter of 0 also takes back the mark that a diameter was given. 1.2504 passes for
    // 1.25, while 1.2494 in slot 4 is left as it was.
    EXPECT_EQ(r.PipeDataRows[2].DiameterGiven, 0);
    EXPECT_FLOAT_EQ(r.PipeDataRows[4].Diameter, 1.2494f);

    req = {};
    req.status = {true, "Active", "Inactive"};
    // The bounds may come in falling order. Pipe 2 runs from 20 to 30 and is in scope through node
    // 30 alone, so one end inside the range is enough, and pipe 4 makes the second change.
    req.scope = {PipeScopeKind::NodeRange, "40", "25", ""};
    r = ExecutePipeEdit(p, req, asker, {});
    EXPECT_EQ(asker.last(), "2 changes made");
    EXPECT_EQ(r.PipeDataRows[1].Active, -1);
    EXPECT_EQ(r.PipeDataRows[4].Active, 0);

    req = {};
    // With both boxes blank the cursor goes to the new value, in line with code 2 of the entry
    // check.
    req.material = {true, "", ""};
    r = ExecutePipeEdit(p, req, asker, {});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(asker.seen.back().title, "Input Data Error");
    EXPECT_EQ(asker.seen.back().focusBox, "txtGlobalNewMaterial");

    // A request with no edit switched on ends with the message for no matches and not with a count
    // of 0.
    req = {};
    EXPECT_FALSE(ExecutePipeEdit(p, req, asker, {}).changed);
    EXPECT_EQ(asker.last(), NoMatchesMessage);
}

TEST(GlobalEditBulk, DeleteLeavesGapsThatLaterStepsStillReach)
{
    Project p;
    Node(p, 1, "10", "20").StdFittings = "2E";
    p.PipeDataRows[1].DiameterGiven = -1;
    Node(p, 2, "20", "30");
    Node(p, 3, "30", "40").Material = 7;
    BulkScope s;
    // Pipe 2 starts at node 20 and so is deleted along with pipe 1, which makes two.
    s.pipe = {PipeScopeKind::NodeRange, "10", "20", ""};
    ScriptedAsker asker;
    // The options are the decimal separator and whether to ask before deleting.
    auto r = DeleteInScope(p, s, asker, {".", true});
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(asker.seen[0].text, "Delete selected pipes?");
    EXPECT_EQ(asker.seen[0].title, "Confirm Pipe Delete");
    EXPECT_EQ(asker.last(), "2 pipes deleted");
    EXPECT_TRUE(r.PipeDataRows[1].StdFittings.empty());
    EXPECT_EQ(r.PipeDataRows[1].DiameterGiven, 0);
    // Pipe 3 keeps its slot. Deleting empties slots and does not move later rows up.
    EXPECT_EQ(r.PipeDataRows[3].BegNode, "30");

    // The step left the project as it was, so its rows are assigned here to give the next edit a
    // table with two empty slots at the front.
    p.PipeDataRows = r.PipeDataRows;
    PipeEditRequest req;
    req.material = {true, "7", "9"};
    EXPECT_EQ(ExecutePipeEdit(p, req, asker, {}).PipeDataRows[3].Material, 9);

    // The setting off: nothing asked; No at the question: nothing changed.
    ScriptedAsker quiet;
    s.pipe = {};
    EXPECT_TRUE(DeleteInScope(p, s, quiet, {".", false}).changed);
    // The single prompt is the closing count, as no question came before it.
    EXPECT_EQ(quiet.seen.size(), 1u);
    quiet.answers = {MsgResult::No};
    EXPECT_FALSE(DeleteInScope(p, s, quiet, {".", true}).changed);
}

// The last used slot is emptied like any other in scope, in a short table
// and in a full one, by every scope that reaches it, in both frames.
TEST(GlobalEditBulk, DeleteEmptiesTheLastUsedSlotInScope)
{
    struct Scope {
        const char* what;
        BulkScope scope;
        int deleted;  // of a table of n pipes: the last one alone, or all of them (0)
    };
    const Scope scopes[] = {
        {"all pipes", {GlobalEditFrame::Pipe, {PipeScopeKind::AllPipes, "", "", ""}, {}}, 0},
        {"the pipe frame's node range of the last pipe",
         {GlobalEditFrame::Pipe, {PipeScopeKind::NodeRange, "LAST", "LAST", ""}, {}},
         1},
        {"the last pipe's type group", {GlobalEditFrame::Pipe, {PipeScopeKind::TypeGroup, "", "", "7"}, {}}, 1},
        {"all nodes", {GlobalEditFrame::Node, {}, {NodeScopeKind::AllNodes, "", "", ""}}, 0},
        {"the node frame's range of the last pipe's end",
         {GlobalEditFrame::Node, {}, {NodeScopeKind::NodeRange, "LAST", "LAST", ""}},
         1},
        {"the last pipe's area group", {GlobalEditFrame::Node, {}, {NodeScopeKind::AreaGroup, "", "", "Z"}}, 1},
    };
    // With one pipe the first slot is also the last used one, four leave free slots behind it, and
    // MaxPipes leaves none.
    for (const int n : {1, 4, MaxPipes})
        for (const Scope& c : scopes) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n) + " pipes");
            Project p;
            // A chain of pipes 2i-1 → 2i: the last one alone has type group 7 and area group Z.
            for (int i = 1; i <= n; ++i) SetPipe(p, i, std::to_string(2 * i - 1), std::to_string(2 * i));
            p.PipeDataRows[n].PipeType = 7;
            p.PipeDataRows[n].EndAreaGroup = "Z";
            // The table of scopes serves all three sizes, so LAST is replaced in a copy by the
            // final node number 2n, which is 8 for four pipes.
            BulkScope scope = c.scope;
            for (std::string* bound : {&scope.pipe.from, &scope.pipe.to, &scope.node.from, &scope.node.to})
                if (*bound == "LAST") *bound = std::to_string(2 * n);
            ScriptedAsker asker;
            const GlobalEditResult r = DeleteInScope(p, scope, asker, {".", false});
            const int expected = c.deleted == 0 ? n : c.deleted;
            ASSERT_TRUE(r.changed);
            EXPECT_EQ(asker.last(), std::to_string(expected) + " pipes deleted");
            EXPECT_TRUE(r.PipeDataRows[n].BegNode.empty() && r.PipeDataRows[n].EndNode.empty())
                << "the last used slot still holds " << r.PipeDataRows[n].BegNode << " - " << r.PipeDataRows[n].EndNode;
            // The calculation rows run alongside the pipe rows, and the same slot has to be
            // emptied in both.
            EXPECT_TRUE(r.CalcPipeRows[n].BegNode.empty() && r.CalcPipeRows[n].EndNode.empty());
            if (n > 1) {
                // The slot before the last is emptied just when the scope covers the whole table,
                // which shows that a narrow scope does not reach too far. With one pipe there is
                // no such slot.
                EXPECT_EQ(r.PipeDataRows[n - 1].BegNode.empty(), c.deleted == 0) << "the slot before it";
            }
        }
}

TEST(GlobalEditBulk, DuplicateKeepsConnectionsAndChecksSpaceFirst)
{
    // Copies are numbered in tens from the next ten above the highest node. In the first case 10,
    // 20 and 30 become 40, 50 and 60, and the shared node 20 becomes 50 in both copies, so they
    // stay connected. In the second case the copies stay apart like their originals.
    struct Case {
        std::vector<std::pair<std::string, std::string>> pipes;
        std::vector<std::pair<std::string, std::string>> copies;
    } cases[] = {
        {{{"10", "20"}, {"20", "30"}}, {{"40", "50"}, {"50", "60"}}},
        {{{"10", "20"}, {"30", "40"}}, {{"50", "60"}, {"70", "80"}}},
    };
    for (const auto& c : cases) {
        Project p;
        int slot = 0;
        for (const auto& [b, e] : c.pipes) {
            Node(p, ++slot, b, e).BegIsInflow = 1;
            p.PipeDataRows[slot].AbsHandle = "1F";
        }
        ScriptedAsker asker;
        BulkScope s;
        s.frame = GlobalEditFrame::Node;
        const auto r = DuplicateInScope(p, s, asker, {});
        ASSERT_TRUE(r.changed);
        EXPECT_EQ(asker.seen[0].title, "Confirm Node Duplication");
        EXPECT_EQ(asker.last(), "2 pipes duplicated");
        for (std::size_t k = 0; k < c.copies.size(); ++k) {
            // The originals fill slots 1 and 2, so the copies start in slot 3.
            const PipeDataRow& row = r.PipeDataRows[3 + k];
            EXPECT_EQ(row.BegNode, c.copies[k].first);
            EXPECT_EQ(row.EndNode, c.copies[k].second);
            // A copy keeps pipe data such as the material but drops the inflow mark and the
            // handle, which belong to the original.
            EXPECT_EQ(row.BegIsInflow, 0);
            EXPECT_EQ(row.AbsHandle.trimmed(), "");
            EXPECT_EQ(row.Material, 4);
            EXPECT_EQ(r.CalcPipeRows[3 + k].BegNode, c.copies[k].first);
        }
    }

    Project high;
    // Numbering would start at 9990, and the second node would need 10000, so the copy is refused
    // for want of node numbers.
    Node(high, 1, "9980", "9985");
    ScriptedAsker asker;
    auto r = DuplicateInScope(high, BulkScope{}, asker, {});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(asker.last(), NoSpaceMessage);
    EXPECT_EQ(asker.seen.back().title, "Error");

    Project full;
    for (int i = 1; i <= 999; ++i) Node(full, i, std::to_string(i), std::to_string(i + 1));
    BulkScope three;
    // By the rule that one end is enough, nodes 1 to 3 select the three pipes 1-2, 2-3 and 3-4.
    // Here the node numbers would suffice, but the table has too few free slots.
    three.pipe = {PipeScopeKind::NodeRange, "1", "3", ""};
    r = DuplicateInScope(full, three, asker, {});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(asker.last(), NoSpaceMessage);
    // The highest node is 1000, already a full ten, and the base still moves on to 1010. An empty
    // project starts at 10.
    EXPECT_EQ(GetNextNodeNumberBase(full), 1010);
    EXPECT_EQ(GetNextNodeNumberBase(Project{}), 10);
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

// A failure inside a step (here the closing message throws) leaves the records
// exactly as they were: every step works on copies until the tab assigns them.
TEST(GlobalEditBulk, AFailureMidStepLeavesTheRecords)
{
    struct Throwing : GlobalEditAsker {
        MsgResult Ask(const GlobalEditPrompt& p) override
        {
            // Questions are answered with Yes, so the step does its work up to the closing message
            // before it is interrupted. A failure at the first question would prove little.
            if (p.buttons == MsgButtons::OK) throw std::runtime_error("interrupted");
            return MsgResult::Yes;
        }
    } asker;
    Project p;
    for (int i = 1; i <= 5; ++i) Node(p, i, std::to_string(i * 10), std::to_string(i * 10 + 10), 1, 2);
    // Both tables are copied beforehand, since a half-finished step could have touched either.
    const auto before = p.PipeDataRows;
    const auto calcBefore = p.CalcPipeRows;
    EXPECT_THROW(DeleteInScope(p, BulkScope{}, asker, {}), std::runtime_error);
    NodeEditRequest req;
    // The five pipes start at elevation 1, so the edit has real changes in hand when the message
    // throws.
    req.elevation = {true, "1", "5", {}, {}};
    EXPECT_THROW(ExecuteNodeEdit(p, req, asker, {}), std::runtime_error);
    // The comparison covers the unused slots too, so a stray write beyond the five pipes would
    // also show.
    for (int i = 0; i <= MaxPipes; ++i) {
        EXPECT_EQ(p.PipeDataRows[i].BegNode, before[i].BegNode);
        EXPECT_EQ(p.PipeDataRows[i].BegElevation, before[i].BegElevation);
        EXPECT_EQ(p.CalcPipeRows[i].BegNode, calcBefore[i].BegNode);
    }
}

}  // namespace
}  // namespace quella::pipedata
