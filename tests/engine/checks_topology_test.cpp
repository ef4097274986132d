/*
 * Passes small networks to the topology check and pins its verdict: a joined network goes through
 * silently, while a broken one gives one message, sets the error flag and in most cases moves the
 * focus in the pipe data window. Rows are typed first, Copy then carries them into the calculation
 * rows, and only after that may the check run. The engine, state and log are shared by all cases
 * of a table, so they are reset between cases.
 */
#include <functional>

#include "engine/fixture.h"

namespace quella::testing {
namespace {

using TopologyTest = EngineTest;

TEST_F(TopologyTest, ConnectedNetworkPasses)
{
    ThreePipeLine();
    // This pipe branches off at node 3 instead of extending the line. A tree has one node more
    // than it has pipes, so NodesEqualPipes stays 0.
    Row(4, "3", "5");
    Copy();
    engine.CheckNetworkTopology();
    EXPECT_TRUE(fakes.log.messages.empty());
    EXPECT_EQ(state.CalculationError, 0);
    EXPECT_EQ(engine.tables().NodesEqualPipes, 0);  // 5 nodes, 4 pipes
}

TEST_F(TopologyTest, FaultsWithTheirMessagesAndFocus)
{
    struct Case {
        const char* name;
        // The lambdas reach the rows through an EngineTest reference, so the fixture members they
        // call have to be public.
        std::function<void(EngineTest&)> setUp;
        std::string message;
        std::string focus;  // empty: no focus move
    };
    const std::vector<Case> cases = {
        {"duplicate",
         [](EngineTest& t) {
             t.ThreePipeLine();
             t.Row(4, "12", "11");
             t.Row(5, "11", "12");
         },
         "There is a duplicated pipe section 11 - 12", "pipeData.FocusFirstBeginNode"},
        {"value duplicate",
         [](EngineTest& t) {
             t.ThreePipeLine();
             t.Row(4, "10", "20");
             t.Row(5, "20", "10");
         },
         "There is an actual or value-duplicated pipe section 20 - 10", "pipeData.FocusFirstBeginNode"},
        {"node 0",
         [](EngineTest& t) {
             t.ThreePipeLine();
             // Text that is not a number counts as node 0.
             t.Row(4, "4", "abc");
         },
         "Pipe 4 contains a node 0, which is not allowed.  Nodes must be a number from 1 to 9999.",
         "pipeData.SetFocus"},
        {"two pipes",
         [](EngineTest& t) {
             // ThreePipeLine is not used here, so the inflow has to be marked by hand.
             t.Row(1, "1", "2").BegIsInflow = 1;
             t.Row(2, "2", "3");
         },
         "System must have more than 2 pipes.", ""},
        {"same node",
         [](EngineTest& t) {
             t.ThreePipeLine();
             // The two texts differ but have the same value, and the check compares values: both
             // ends are node 7.
             t.Row(4, "7", "7.0");
         },
         "Pipe #4 has the same beginning and ending node, 7, which is not allowed.  Re-enter the nodes in this pipe "
         "7-7.",
         "pipeData.SetFocus"},
        {"isolated pipe",
         [](EngineTest& t) {
             t.ThreePipeLine();
             t.Row(4, "30", "40");
         },
         "Node 30 belongs to an isolated section of the network.", "pipeData.SetFocus"},
    };
    for (const Case& c : cases) {
        project = Project{};
        fakes.log = EngineLog{};
        state.CalculationError = 0;
        engine.tables().CountedPipes = 0;
        c.setUp(*this);
        Copy();
        engine.CheckNetworkTopology();
        EXPECT_EQ(OnlyMessage(), c.message) << c.name;
        EXPECT_EQ(state.CalculationError, 1) << c.name;
        // The expectations above do not stop the test, so the first message may be read only when
        // there is one.
        if (!fakes.log.messages.empty()) {
            EXPECT_EQ(fakes.log.messages[0].title, "QUELLA");
        }
        const bool focused = fakes.log.Has("pipeData.SetFocus") || fakes.log.Has("pipeData.FocusFirstBeginNode");
        if (c.focus.empty()) {
            EXPECT_FALSE(focused) << c.name;
        } else {
            EXPECT_TRUE(fakes.log.Has(c.focus)) << c.name;
        }
    }
}

TEST_F(TopologyTest, RowWithOneNodeIsNamed)
{
    ThreePipeLine();
    Row(4, "4", "5");
    Copy();
    // The node is cleared after Copy and in the calculation rows, which leaves the typed row
    // complete.
    project.CalcPipeRows[4].EndNode.clear();  // as a window leaves an edited row
    engine.tables().CountedPipes = 4;
    engine.CheckNetworkTopology();
    EXPECT_EQ(OnlyMessage(),
              "All pipes must have a beginning and end node entered.  You need to enter a beginning or "
              "ending node for pipe 4.");
}

TEST_F(TopologyTest, DisconnectedLoopIsRefusedNamingOneOfItsNodes)
{
    ThreePipeLine();
    // Three pipes form a closed loop, so each node joins two pipes and no dead end gives the
    // section away; it merely has no path to the inflow.
    Row(4, "30", "31");
    Row(5, "31", "32");
    Row(6, "32", "30");
    Copy();
    engine.CheckNetworkTopology();
    const std::string m = OnlyMessage();
    EXPECT_TRUE(m == "Node 30 belongs to an isolated section of the network." ||
                m == "Node 31 belongs to an isolated section of the network." ||
                m == "Node 32 belongs to an isolated section of the network.")
        << m;
    EXPECT_EQ(fakes.log.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(state.CalculationError, 1);
}

TEST_F(TopologyTest, IsolatedSprinklerBranchIsStillRefused)
{
    // Dead ends with sprinklers do not qualify first; the network is refused anyway.
    ThreePipeLine();
    Row(4, "30", "31").EndKFactor = "5.6";
    // With this, both ends of the isolated pipe carry a sprinkler.
    project.PipeDataRows[4].BegKFactor = "5.6";
    Copy();
    engine.CheckNetworkTopology();
    EXPECT_EQ(OnlyMessage(), "Node 30 belongs to an isolated section of the network.");
}

}  // namespace
}  // namespace quella::testing
