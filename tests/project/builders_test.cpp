/*
 * Runs the tree and grid pipe builders on a fixture project and checks the rows they write, the
 * questions and messages they raise, and what a refused run leaves behind. A scripted host
 * supplies answers from a queue and records messages, focus and labels for the assertions. Many
 * expectations rest on the sample tree and grid with one input changed, so a change to a sample
 * shifts numbers in many tests. Tests outside the fixture call planning, row making, record
 * storage, display text and file encoding directly.
 */
#include "project/builders.h"
#include "project/builder_samples.h"
#include "project/pipetotals.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"

namespace quella {
namespace {

using testing::SampleGrid;
using testing::SampleTree;

struct Expected {
    const char* beg;
    const char* end;
    float length;
    int tees;
    int elbows = 0;
};

// Records the host's calls and answers questions from a script.
class ScriptedHost final : public BuilderCreationHost {
public:
    void Show(const UserMessage& m) override { messages.push_back(m); }
    // Answers are used front to back, one per question. An unscripted question marks the test as
    // failed but does not stop it, so Cancel is returned to give the builder a definite answer.
    Answer Ask(const UserQuestion& q) override
    {
        questions.push_back(q);
        if (answers.empty()) ADD_FAILURE() << "unexpected question: " << q.text;
        const Answer a = answers.empty() ? Answer::Cancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    void Focus(const BuilderFocus& f) override { focus = f; }
    void CommitDisplayedRows() override { ++commits; }
    void MarkPipeTabForReload() override { reload = true; }
    void SetTreeLabels(const TreeLabels& l) override { labels = l; }
    void SetExitNode(int node) override { exitNode = node; }

    std::vector<UserMessage> messages;
    std::vector<UserQuestion> questions;
    std::deque<Answer> answers;
    BuilderFocus focus{BuilderBox::Item, -1};
    int commits = 0;
    bool reload = false;
    TreeLabels labels;
    // Stays -1 unless a builder sets an exit node, which is how the grid test shows that none was
    // written.
    int exitNode = -1;
};

// GoogleTest makes a new fixture for each test, but within one test pipes and flags carry over
// from run to run, so tests with several runs reset the project by hand.
class BuilderTest : public ::testing::Test {
protected:
    BuilderTest()
    {
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.MaximumAreaPerSprinkler = 130;
    }
    BuilderServices services() { return {project, state, library}; }
    // Chains pipe j from firstNode + j - 1 to firstNode + j, so count pipes touch count + 1 nodes.
    // Rows beyond count keep their old content, and a test that ran a builder before has to clear
    // them itself.
    void AddPipes(int count, int firstNode = 1000)
    {
        for (int j = 1; j <= count; ++j) {
            PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(j)];
            r = ClearedBuilderRow();
            r.BegNode = std::to_string(firstNode + j - 1);
            r.EndNode = std::to_string(firstNode + j);
            r.Length = 1;
        }
        project.PipeCount = static_cast<std::int16_t>(count);
    }
    // Compares consecutive rows from row first on. It does not look at PipeCount, so surplus rows
    // go unnoticed here and the callers check the count themselves.
    void ExpectRows(const std::vector<Expected>& want, int first = 1)
    {
        for (std::size_t k = 0; k < want.size(); ++k) {
            SCOPED_TRACE("pipe " + std::to_string(first + static_cast<int>(k)));
            const PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(first) + k];
            EXPECT_EQ(r.BegNode, want[k].beg);
            EXPECT_EQ(r.EndNode, want[k].end);
            EXPECT_FLOAT_EQ(r.Length, want[k].length);
            EXPECT_EQ(r.FittingCounts[3], want[k].tees);
            EXPECT_EQ(r.FittingCounts[1], want[k].elbows);
        }
    }
    Project project;
    ProgramState state;
    PipeLibrary library;
    ScriptedHost host;
};

// The count follows from two rows of four sprinklers: four pipes per row, one cross-main pipe
// between the rows and one feed, 2 · 4 + 1 + 1 = 10.
TEST_F(BuilderTest, TheSampleTreeGivesItsTenRowsFieldByField)
{
    ASSERT_TRUE(RunTreeCreation(host, services(), SampleTree()));
    EXPECT_EQ(project.PipeCount, 10);
    // Nodes step by 10 from source 100. The first row's cross-main node 110 is numbered before its
    // sprinklers 120 to 150, while the second row counts straight across: 160 and 170 on the left,
    // 180 on the cross main, 190 and 200 on the right. The tees belong to the pipes that end at
    // 110 and 180.
    ExpectRows({{"100", "110", 10, 1},
                {"120", "130", 10, 0},
                {"130", "110", 5, 0},
                {"110", "140", 5, 0},
                {"140", "150", 10, 0},
                {"110", "180", 20, 1},
                {"160", "170", 10, 0},
                {"170", "180", 5, 0},
                {"180", "190", 5, 0},
                {"190", "200", 10, 0}});
    EXPECT_EQ(host.exitNode, 180);
    EXPECT_EQ(host.labels.BranchSpacing, "20");
    EXPECT_EQ(host.labels.LeftSpacing, "10.0");
    EXPECT_EQ(host.labels.RightSpacing, "10.0");
    EXPECT_EQ(host.labels.Rows, "2");
    EXPECT_EQ(host.labels.SprinklersPerRow, "4");
    EXPECT_TRUE(host.reload);
    // This flag, like DiameterGiven and Active below, is an integer with -1 for true, so a
    // comparison with 1 would fail.
    EXPECT_EQ(state.InputsChanged, -1);
    EXPECT_EQ(host.commits, 1);

    // The templates: the feed pipe, a sprinkler pipe, the pipe into the cross
    // main, and a cross-main pipe.
    const auto& rows = project.PipeDataRows;
    const PipeDataRow& feed = rows[1];
    // The text includes its padding: the field is six characters wide, so "0" is followed by five
    // blanks.
    EXPECT_EQ(feed.BegKFactor.str(), "0     ");
    EXPECT_EQ(feed.EndKFactor.str(), "0     ");
    EXPECT_EQ(feed.BegAreaGroup.str(), "      ");
    EXPECT_EQ(feed.EndAreaGroup.str(), "A     ");
    EXPECT_EQ(feed.BegSprinklerArea, 0);
    EXPECT_EQ(feed.Material, 4);
    EXPECT_FLOAT_EQ(feed.Diameter, 2);
    EXPECT_EQ(feed.DiameterGiven, -1);
    EXPECT_EQ(feed.Active, -1);
    EXPECT_EQ(feed.AbsHandle.str(), "      ");
    // Its fittings text names the tee it counts, as the report prints it.
    EXPECT_EQ(feed.FittingCounts[3], 1);
    EXPECT_EQ(feed.StdFittings, "T");
    const PipeDataRow& sprinkler = rows[2];
    EXPECT_EQ(sprinkler.BegKFactor.str(), "5.6   ");
    EXPECT_EQ(sprinkler.EndKFactor.str(), "5.6   ");
    EXPECT_FLOAT_EQ(sprinkler.BegSprinklerArea, 130);
    EXPECT_FLOAT_EQ(sprinkler.EndSprinklerArea, 130);
    EXPECT_EQ(sprinkler.BegAreaGroup.str(), "A     ");
    EXPECT_FLOAT_EQ(sprinkler.Diameter, 1);
    // Pipe 130-110 runs from a sprinkler to the cross main, so its begin end has the K-factor; the
    // next row, 110-140, mirrors this.
    const PipeDataRow& into = rows[3];
    EXPECT_EQ(into.BegKFactor.str(), "5.6   ");
    EXPECT_EQ(into.EndKFactor.str(), "0     ");
    EXPECT_FLOAT_EQ(into.EndSprinklerArea, 130);  // the cross-main end keeps its area
    const PipeDataRow& outOf = rows[4];
    EXPECT_EQ(outOf.BegKFactor.str(), "0     ");
    EXPECT_EQ(outOf.EndKFactor.str(), "5.6   ");
    const PipeDataRow& cross = rows[6];
    EXPECT_EQ(cross.BegSprinklerArea, 0);
    EXPECT_EQ(cross.EndAreaGroup.str(), "A     ");
    EXPECT_EQ(cross.BegAreaGroup.str(), "A     ");
    // Without library data the equivalent length is the length.
    for (int j = 1; j <= 10; ++j) EXPECT_FLOAT_EQ(rows[j].TotalEquivLength, rows[j].Length);
}

TEST_F(BuilderTest, EquivalentLengthCountsTheTeeFromTheLibrary)
{
    PipeMaterialRecord& m = library[4];
    m.Diameters[1].NominalDiameter = 2;
    // Index 3 is the tee, worth 10 at diameter 2 of material 4. Pipe 1 becomes 10 + 10 = 20 and
    // pipe 6 becomes 20 + 10 = 30, while pipe 2 has no tee and stays at 10.
    m.Diameters[1].FittingEquivLength = {2, 5, 3, 10, 6, 1, 11};
    ASSERT_TRUE(RunTreeCreation(host, services(), SampleTree()));
    EXPECT_FLOAT_EQ(project.PipeDataRows[1].TotalEquivLength, 20);
    EXPECT_FLOAT_EQ(project.PipeDataRows[6].TotalEquivLength, 30);
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].TotalEquivLength, 10);
}

// L lines of H sprinklers give L · (H + 3) + 3 pipes: H + 1 branch pipes and two main pipes per
// line, plus the feed and the two pipes leaving the entry node. The sample's 2 lines of 2 give 2 ·
// 5 + 3 = 13.
TEST_F(BuilderTest, TheSampleGridGivesItsThirteenRows)
{
    ASSERT_TRUE(RunGridCreation(host, services(), SampleGrid()));
    EXPECT_EQ(project.PipeCount, 13);
    // W = 3 + 10 + 4 = 17; Ep 6 gives 11 on the right.
    ExpectRows({{"100", "110", 10, 1},
                {"110", "120", 6, 0, 1},
                {"110", "130", 11, 0, 1},
                {"120", "140", 8, 1},
                {"130", "170", 8, 1},
                {"140", "150", 3, 0},
                {"140", "180", 12, 1},
                {"150", "160", 10, 0},
                {"160", "170", 4, 0},
                {"170", "210", 12, 1},
                {"180", "190", 3, 0},
                {"190", "200", 10, 0},
                {"200", "210", 4, 0}});
    const auto& rows = project.PipeDataRows;
    // Ends on the mains, here nodes 140 and 170, carry neither K-factor nor area, unlike the
    // tree's cross-main end, which keeps its area.
    EXPECT_EQ(rows[6].BegKFactor.str(), "0     ");
    EXPECT_EQ(rows[6].BegSprinklerArea, 0);
    EXPECT_EQ(rows[6].EndKFactor.str(), "5.6   ");
    EXPECT_FLOAT_EQ(rows[6].EndSprinklerArea, 130);
    EXPECT_EQ(rows[9].EndKFactor.str(), "0     ");
    EXPECT_EQ(rows[9].EndSprinklerArea, 0);
    EXPECT_EQ(rows[1].BegAreaGroup.str(), "      ");
    EXPECT_EQ(rows[1].BegKFactor.str(), "0     ");
    EXPECT_EQ(host.exitNode, -1);  // only the tree has an exit label
    EXPECT_TRUE(host.reload);
}

TEST(BuilderPlan, RowsAndSpacingsFollowTheirRounding)
{
    struct Case {
        double lc, sb, maxBranches;
        int rows;
        double d;
    };
    // A length of 25 at a wanted 10 becomes 3 spaces, so 4 rows, and 25 / 3 = 8.33 is kept as 8.3.
    // For 100 at 30 the limit of 25 calls for 4 spaces, since 3 would be 33.3 apart. A length of 4
    // gives no space at all, leaving one row at distance 0. A limit of 0 sets no bound.
    for (const Case c : {Case{25, 10, 0, 4, 8.3}, Case{100, 30, 25, 5, 25.0}, Case{20, 20, 0, 2, 20},
                         Case{4, 10, 0, 1, 0}, Case{0, 10, 0, 1, 0}}) {
        TreeBuilderInput t = SampleTree();
        t.Items[TreeCrossMainLength] = c.lc;
        t.Items[TreeBranchSpacing] = c.sb;
        t.MaxSpaceBetBranches = c.maxBranches;
        const TreePlan p = PlanTree(t);
        EXPECT_EQ(p.Rows(), c.rows) << c.lc << "/" << c.sb;
        EXPECT_DOUBLE_EQ(p.D, c.d) << c.lc << "/" << c.sb;
    }
    struct Side {
        double run, spacing;
        int n;
    };
    // The run is what lies beyond the first sprinkler at 5. An excess of 0.05 over three spaces of
    // 10 adds no sprinkler but 0.2 adds a fourth, and a spacing of 0 gives none.
    for (const Side s : {Side{30.05, 10, 3}, Side{30.2, 10, 4}, Side{10, 0, 0}}) {
        TreeBuilderInput t = SampleTree();
        t.Items[TreeLeftLength] = 5 + s.run;
        t.Items[TreeLeftSpacing] = s.spacing;
        EXPECT_EQ(PlanTree(t).NL, s.n) << s.run;
    }
}

// Without a cross-main length there is one row and no cross-main pipe. NL and NR are both 1, so 1
// + 1 + 3 = 5 pipes, and the feed's end 110 becomes the exit node.
TEST_F(BuilderTest, OneRowTreeWritesItsExitNode)
{
    TreeBuilderInput t = SampleTree();
    t.Items[TreeCrossMainLength] = 0;
    ASSERT_TRUE(RunTreeCreation(host, services(), t));
    EXPECT_EQ(project.PipeCount, 5);  // NL + NR + 3
    EXPECT_EQ(host.exitNode, 110);
    EXPECT_EQ(host.labels.BranchSpacing, "0");
}

// One zero spacing is valid and leaves just the first sprinkler on that side; two are refused as
// missing input.
TEST_F(BuilderTest, OneZeroSpacingGivesOneSprinklerOnThatSide)
{
    TreeBuilderInput t = SampleTree();
    t.Items[TreeRightSpacing] = 0;
    ASSERT_TRUE(RunTreeCreation(host, services(), t));
    EXPECT_EQ(host.labels.RightSpacing, "0.0");
    EXPECT_EQ(project.PipeCount, 8);  // 2 rows of 3 pipes, the feed and one cross pipe
}

// Input is checked before the builder asks anything, so a refusal here must leave the question
// list empty as well as the project unchanged.
TEST_F(BuilderTest, InputRefusalsNameTheirBoxAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(TreeBuilderInput&)> edit;
        std::vector<std::string> texts;
        BuilderFocus focus;
    };
    // A material that is not a number raises two messages, material 0 just the second of them.
    // With both spacings at 0 the focus goes to item 10, not 9. The first sprinkler at 16 fails
    // because the sample's sides are 15 long.
    const std::vector<Case> cases = {
        {"increment", [](TreeBuilderInput& t) { t.Items[0] = 0; }, {buildertext::Missing}, {BuilderBox::Item, 0}},
        {"both spacings",
         [](TreeBuilderInput& t) { t.Items[9] = t.Items[10] = 0; },
         {buildertext::Missing},
         {BuilderBox::Item, 10}},
        {"material 0",
         [](TreeBuilderInput& t) { t.Branch.Material = "0"; },
         {buildertext::Missing},
         {BuilderBox::BranchMaterial, 0}},
        {"material letter",
         [](TreeBuilderInput& t) { t.Cross.Material = "M"; },
         {buildertext::TreeMaterial, buildertext::Missing},
         {BuilderBox::CrossOrPerimeterMaterial, 0}},
        {"K None",
         [](TreeBuilderInput& t) { t.Nodes.KFactorWord = "None"; },
         {buildertext::KWord},
         {BuilderBox::KFactor, 0}},
        {"first too far",
         [](TreeBuilderInput& t) { t.Items[8] = 16; },
         {buildertext::FirstTooFar},
         {BuilderBox::Item, 8}},
    };
    AddPipes(3);
    const Project before = project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost h;
        TreeBuilderInput t = SampleTree();
        c.edit(t);
        EXPECT_FALSE(RunTreeCreation(h, services(), t));
        ASSERT_EQ(h.messages.size(), c.texts.size());
        for (std::size_t k = 0; k < c.texts.size(); ++k) EXPECT_EQ(h.messages[k].text, c.texts[k]);
        EXPECT_EQ(h.messages.back().title, c.texts.back() == buildertext::TreeMaterial ? "" : buildertext::InputError);
        EXPECT_EQ(h.messages.back().icon, MessageIcon::Information);
        EXPECT_EQ(h.focus, c.focus);
        EXPECT_TRUE(h.questions.empty());
        EXPECT_EQ(project.PipeCount, 3);
        EXPECT_EQ(project.PipeDataRows[1].BegNode, before.PipeDataRows[1].BegNode);
        EXPECT_EQ(state.InputsChanged, 0);
    }
    // The material message has no icon and the program's title.
    ScriptedHost h;
    TreeBuilderInput t = SampleTree();
    t.Cross.Material = "";
    RunTreeCreation(h, services(), t);
    ASSERT_EQ(h.messages.size(), 2u);
    EXPECT_EQ(h.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(h.messages[0].title, "");
}

// The entry point may lie up to the width of 17, the end included. At 17 the pipe to the right is
// still written, with length 17 - 17 = 0, and not left out.
TEST_F(BuilderTest, GridRefusesAnEntryPointBeyondTheEndMainButTakesItsEnd)
{
    GridBuilderInput g = SampleGrid();
    g.Items[GridEntryPoint] = 17.5;
    EXPECT_FALSE(RunGridCreation(host, services(), g));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, buildertext::EntryBeyond);
    EXPECT_EQ(host.focus, (BuilderFocus{BuilderBox::Item, GridEntryPoint}));
    EXPECT_EQ(project.PipeCount, 0);
    g.Items[GridEntryPoint] = 17;
    ASSERT_TRUE(RunGridCreation(host, services(), g));
    EXPECT_FLOAT_EQ(project.PipeDataRows[3].Length, 0);
}

TEST_F(BuilderTest, ConfirmPipeAddCancelNoAndYes)
{
    AddPipes(30);
    // The run with No replaces the thirty pipes, so this copy is put back before the run with Yes.
    const Project before = project;
    host.answers = {Answer::Cancel};
    EXPECT_FALSE(RunTreeCreation(host, services(), SampleTree()));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, buildertext::ConfirmTree);
    EXPECT_EQ(host.questions[0].title, buildertext::ConfirmTitle);
    EXPECT_EQ(host.questions[0].icon, MessageIcon::Question);
    EXPECT_EQ(host.questions[0].buttons, QuestionButtons::YesNoCancel);
    EXPECT_EQ(project.PipeCount, 30);
    EXPECT_EQ(state.InputsChanged, 0);

    // No: the tree replaces the old pipes, none of which remains.
    ScriptedHost no;
    no.answers = {Answer::No};
    ASSERT_TRUE(RunTreeCreation(no, services(), SampleTree()));
    EXPECT_EQ(project.PipeCount, 10);
    for (int j = 11; j <= 30; ++j) EXPECT_TRUE(project.PipeDataRows[j].BegNode.empty());
    EXPECT_EQ(project.PipeDataRows[1].BegNode, "100");

    // Yes: behind the existing ones.
    project = before;
    ScriptedHost yes;
    // One answer is scripted, so the test also fails if the grid asks anything about the kept
    // nodes 1000 to 1030.
    yes.answers = {Answer::Yes};
    ASSERT_TRUE(RunGridCreation(yes, services(), SampleGrid()));
    EXPECT_EQ(project.PipeCount, 43);
    EXPECT_EQ(project.PipeDataRows[30].BegNode, before.PipeDataRows[30].BegNode);
    EXPECT_EQ(project.PipeDataRows[31].BegNode, "100");
}

// Kept and new records together may reach 1000 pipes and 1000 nodes. The two refusals pass one
// limit while staying within the other, so the message shows which check fired.
TEST_F(BuilderTest, CapacityCountsTheRecordsThatStay)
{
    GridBuilderInput g = SampleGrid();
    g.Items[GridLineCount] = 1;
    g.Items[GridHeadsPerLine] = 4;  // 1·7 + 3 = 10 pipes
    // Numbers from 5000 on stay clear of the kept nodes, so no question about shared nodes
    // interferes.
    g.Items[GridSource] = 5000;
    // 990 kept pipes between few nodes: the pipes, not the nodes, are what fills up.
    auto keepPipesOnTwoNodes = [&] {
        AddPipes(990);
        for (int j = 1; j <= 990; ++j) {
            project.PipeDataRows[static_cast<std::size_t>(j)].BegNode = "1000";
            project.PipeDataRows[static_cast<std::size_t>(j)].EndNode = "1001";
        }
    };
    keepPipesOnTwoNodes();
    host.answers = {Answer::Yes};
    ASSERT_TRUE(RunGridCreation(host, services(), g));
    EXPECT_EQ(project.PipeCount, 1000);
    EXPECT_EQ(project.PipeDataRows[991].BegNode, "5000");

    // 990 pipes in a line have 991 nodes: the grid's new nodes do not fit, though its pipes would.
    AddPipes(990);
    // These rows still hold the grid just made, and AddPipes(990) does not reach them.
    for (int j = 991; j <= 1000; ++j) project.PipeDataRows[j] = PipeDataRow{};
    ScriptedHost nodes;
    nodes.answers = {Answer::Yes};
    g.Items[GridHeadsPerLine] = 4;
    EXPECT_FALSE(RunGridCreation(nodes, services(), g));
    // The grid brings 10 nodes: the source, the entry node, the two at the elbows and six along
    // its line. With the 991 kept nodes that makes 1001.
    ASSERT_EQ(nodes.messages.size(), 1u);
    // The node limit is the one passed, and the message says so.
    EXPECT_EQ(nodes.messages[0].text, NodeCapacityMessage(1001));
    EXPECT_EQ(nodes.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(project.PipeCount, 990);

    keepPipesOnTwoNodes();
    for (int j = 991; j <= 1000; ++j) project.PipeDataRows[j] = PipeDataRow{};
    const Project before = project;
    g.Items[GridHeadsPerLine] = 5;  // 11 pipes
    ScriptedHost over;
    over.answers = {Answer::Yes};
    EXPECT_FALSE(RunGridCreation(over, services(), g));
    ASSERT_EQ(over.messages.size(), 1u);
    EXPECT_EQ(over.messages[0].text, buildertext::GridCapacity);
    EXPECT_EQ(over.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(over.messages[0].title, "");
    EXPECT_EQ(project.PipeCount, 990);
    EXPECT_TRUE(project.PipeDataRows[991].BegNode.empty());
}

// The limit has to be checked before the old pipes are removed, even though No has agreed to their
// loss.
TEST_F(BuilderTest, CapacityRefusalAfterNoKeepsTheOldPipes)
{
    AddPipes(30);
    TreeBuilderInput t = SampleTree();
    // A run of 10 at 0.01 means 1000 spaces on each side of both rows, some 4000 pipes.
    t.Items[TreeLeftSpacing] = t.Items[TreeRightSpacing] = 0.01;  // far beyond 1000 pipes
    host.answers = {Answer::No};
    EXPECT_FALSE(RunTreeCreation(host, services(), t));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, buildertext::TreeCapacity);
    EXPECT_EQ(project.PipeCount, 30);
    EXPECT_EQ(project.PipeDataRows[30].EndNode, "1030");
}

TEST_F(BuilderTest, NodeNumbersBeyond9999AreRefused)
{
    TreeBuilderInput t = SampleTree();
    t.Items[TreeSource] = 9950;  // highest 9950 + 10·10
    EXPECT_FALSE(RunTreeCreation(host, services(), t));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, buildertext::NodeRange);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(project.PipeCount, 0);
    // 9899 + 10 · 10 = 9999, the highest number accepted.
    t.Items[TreeSource] = 9899;
    EXPECT_TRUE(RunTreeCreation(host, services(), t));
}

TEST_F(BuilderTest, SourceNodeTests)
{
    // The source equal to a node that stays.
    AddPipes(3, 100);  // 100-101, 101-102, 102-103
    host.answers = {Answer::Yes};
    EXPECT_FALSE(RunTreeCreation(host, services(), SampleTree()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, buildertext::SameSource);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(project.PipeCount, 3);

    // After No nothing stays to clash with.
    ScriptedHost no;
    no.answers = {Answer::No};
    EXPECT_TRUE(RunTreeCreation(no, services(), SampleTree()));
    EXPECT_TRUE(no.messages.empty());

    // A higher node ending in the same digit: the conflict question.
    AddPipes(2, 90);  // 90-91, 91-92
    // 5000 lies above source 100 and shares its last digit; 90 shares the digit but lies below it.
    project.PipeDataRows[2].EndNode = "5000";
    for (int j = 3; j <= 12; ++j) project.PipeDataRows[j] = PipeDataRow{};
    // No comes first because a refused run leaves the two pipes for the next pass. After Yes the
    // project would hold node 100, and the same-source refusal would come instead of the question.
    for (const Answer a : {Answer::No, Answer::Yes}) {
        ScriptedHost q;
        q.answers = {Answer::Yes, a};
        const bool made = RunTreeCreation(q, services(), SampleTree());
        ASSERT_EQ(q.questions.size(), 2u);
        EXPECT_EQ(q.questions[1].title, buildertext::ConflictTitle);
        EXPECT_EQ(q.questions[1].text, buildertext::Conflict);
        EXPECT_EQ(q.questions[1].icon, MessageIcon::Question);
        EXPECT_EQ(made, a == Answer::Yes);
        EXPECT_EQ(project.PipeCount, a == Answer::Yes ? 12 : 2);
    }
}

// Sharing the source node attaches the grid to existing pipes and asks nothing; a clash with a
// node that the grid numbers itself does ask.
TEST_F(BuilderTest, DuplicateNodesAreQuestioned)
{
    // A grid fed from an existing node asks nothing; one that reuses S + i asks.
    AddPipes(1, 99);  // 99-100
    host.answers = {Answer::Yes};
    EXPECT_TRUE(RunGridCreation(host, services(), SampleGrid()));
    EXPECT_EQ(host.questions.size(), 1u);

    struct Case {
        int node;
        bool asks;
    };
    // The grid numbers its own nodes 110 to 210 in steps of 10. The first and last of these ask,
    // while 220 is one step past the end and 115 falls between two steps.
    for (const Case c : {Case{110, true}, Case{210, true}, Case{220, false}, Case{115, false}}) {
        SCOPED_TRACE(c.node);
        AddPipes(1, 1);
        project.PipeDataRows[1].EndNode = std::to_string(c.node);
        for (int j = 2; j <= 20; ++j) project.PipeDataRows[j] = PipeDataRow{};
        ScriptedHost h;
        h.answers = {Answer::Yes, Answer::No};
        const bool made = RunGridCreation(h, services(), SampleGrid());
        ASSERT_EQ(h.questions.size(), c.asks ? 2u : 1u);
        if (c.asks) {
            EXPECT_EQ(h.questions[1].title, buildertext::DuplicateTitle);
            EXPECT_EQ(h.questions[1].text, buildertext::Duplicate);
            EXPECT_EQ(h.questions[1].icon, MessageIcon::None);
        }
        EXPECT_EQ(made, !c.asks);
        EXPECT_EQ(project.PipeCount, c.asks ? 1 : 14);
    }
}

// TreeRows counts from 0, so index 1 is the first sprinkler pipe, which a project holds in row 2.
TEST(BuilderRows, KTextsAndAreaGroupTexts)
{
    BuilderDefaults d{5.6f, 130, "."};
    TreeBuilderInput t = SampleTree();
    t.Nodes.KFactorWord = "Dflt";
    t.Nodes.KFactor = 0;
    t.Nodes.AreaGroup = "ab";
    t.Nodes.SprinklerArea = 0;
    const auto rows = TreeRows(t, PlanTree(t), d);
    EXPECT_EQ(rows[1].BegKFactor.str(), "5.6   ");
    EXPECT_EQ(rows[1].BegAreaGroup.str(), "AB    ");
    EXPECT_FLOAT_EQ(rows[1].BegSprinklerArea, 130);
    t.Nodes.KFactorWord.clear();
    t.Nodes.KFactor = 11.2345;
    d.DecimalChar = ",";
    const auto cut = TreeRows(t, PlanTree(t), d);
    // 11.2345 has seven characters and the field holds six, so the last digit is cut off.
    EXPECT_EQ(cut[1].BegKFactor.str(), "11,234");
    t.Branch.Diameter = 0;
    EXPECT_EQ(TreeRows(t, PlanTree(t), d)[1].DiameterGiven, 0);
}

TEST(BuilderRecords, ModelAndRecordRoundTrip)
{
    TreeBuilderRecord r;
    // Storing the input does not write this field, so the 3 must survive.
    r.TreeSpare = 3;
    TreeBuilderInput t = SampleTree();
    // 2.5 goes down to 2 and 3.5 up to 4; rounding halves upward would give 3 for the first.
    t.Items[TreeIncrement] = 2.5;  // half to even
    t.Items[TreeSource] = 3.5;
    t.ExitNode = 1025;
    // Stored trimmed and padded but in its own case, since capitals come when rows are made.
    // Reading back gives the padded text, so the round trip does not restore this exact value.
    t.Nodes.AreaGroup = " b ";
    StoreTreeInput(t, r);
    EXPECT_EQ(r.NumberingIncrement, 2);
    EXPECT_EQ(r.SourceNode, 4);
    EXPECT_EQ(r.ExitNode, 1025);
    EXPECT_EQ(r.AreaGroup.str(), "b     ");
    EXPECT_EQ(r.TreeSpare, 3);
    EXPECT_DOUBLE_EQ(r.SprinklerArea, 130);
    const TreeBuilderInput back = TreeInputFromRecord(r);
    EXPECT_EQ(back.Nodes.AreaGroup, "b     ");
    EXPECT_EQ(back.Cross.Material, "4");
    EXPECT_DOUBLE_EQ(back.Items[TreeLeftLength], 15);

    // A K word is stored as 0; a record never stored reads blank area groups.
    GridBuilderRecord g;
    GridBuilderInput gi = SampleGrid();
    gi.Nodes.KFactorWord = "Dflt";
    StoreGridInput(gi, g);
    EXPECT_EQ(g.KFactor, 0);
    EXPECT_EQ(g.BranchLineCount, 2);
    EXPECT_EQ(GridInputFromRecord(GridBuilderRecord{}).Nodes.AreaGroup, "      ");
}

// Zero is judged after rounding: 0.0004 gives an empty text, and -0.0004 does too, rather than
// "-0". Trailing zeros are dropped, so 3.0004 shows as 3.
TEST(BuilderDisplay, ThreeDecimalsWholeNumbersAndEmptyZero)
{
    struct Case {
        double v;
        const char* dec;
        const char* want;
    };
    for (const Case c :
         {Case{2.5, ".", "2.5"}, Case{12.34567, ".", "12.346"}, Case{3.0004, ".", "3"}, Case{20, ".", "20"},
          Case{-2.5, ".", "-2.5"}, Case{0, ".", ""}, Case{0.0004, ".", ""}, Case{2.5, ",", "2,5"}, Case{3, ",", "3"},
          Case{80.7688, ".", "80.769"}, Case{-0.0004, ".", ""}, Case{-0.0004, ",", ""}})
        EXPECT_EQ(BuilderDisplayText(c.v, c.dec), c.want) << c.v;
}

}  // namespace
}  // namespace quella

namespace quella {
namespace {

// Pins field positions and byte order, because a shifted field would misread project files already
// saved.
TEST(BuilderRecords, TheStoredTreeRecordsBytes)
{
    Project project;
    ProgramState state;
    TreeBuilderRecord& r = project.TreeBuilder;
    r.CrossDiameter = 2.0f;
    r.CrossMaterial = 12;
    r.AreaGroup = "A";
    r.SprinklerArea = 130;
    const auto file = EncodeProjectFile(project, state);
    ASSERT_TRUE(file);
    // No pipes: the tree record is record 7.
    const std::string slot = file->substr(6 * 1000, 1000);
    const auto byte = [&](int k) { return static_cast<unsigned char>(slot[static_cast<std::size_t>(k)]); };
    // The float 2.0 is 00 00 00 40 with the low byte first, and the 16-bit 12 follows directly as
    // 0C 00.
    const unsigned char head[] = {0x00, 0x00, 0x00, 0x40, 0x0C, 0x00};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(byte(k), head[k]) << k;
    EXPECT_EQ(slot.substr(24, 6), "A     ");
    // 130 as a double is 0x4060400000000000, again low byte first.
    const unsigned char area[] = {0, 0, 0, 0, 0, 0x40, 0x60, 0x40};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(byte(78 + k), area[k]) << 78 + k;
    // The last field ends at 78 + 8 = 86 and blanks fill the record. ASSERT stops at the first
    // wrong byte instead of listing up to 914.
    for (int k = 86; k < 1000; ++k) ASSERT_EQ(byte(k), 0x20) << k;
}

}  // namespace
}  // namespace quella

namespace quella {
namespace {

// New-project defaults clear the builder records unless a template is being loaded, whose stored
// values have to survive.
TEST(BuilderRecords, FileNewWithoutTheTemplateZeroesThemAndTheTemplateKeepsThem)
{
    for (const int loadingTemplate : {0, -1}) {
        Project p;
        ProgramState st;
        st.LoadingTemplate = static_cast<std::int16_t>(loadingTemplate);
        p.TreeBuilder.SourceNode = 100;
        p.TreeBuilder.TreeSpare = 3;
        p.GridBuilder.BranchLineCount = 2;
        SetNewProjectDefaults(p, st);
        EXPECT_EQ(p.TreeBuilder.SourceNode, loadingTemplate ? 100 : 0);
        EXPECT_EQ(p.TreeBuilder.TreeSpare, loadingTemplate ? 3 : 0);
        EXPECT_EQ(p.GridBuilder.BranchLineCount, loadingTemplate ? 2 : 0);
    }
}

}  // namespace
}  // namespace quella
