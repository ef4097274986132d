#pragma once
// Small networks for the solver tests and benchmarks: the node table, calculation
// pipe rows and records written directly, as a table build gives them for clean
// input (ascending nodes, the inflow node numbered 10000 and sorted last).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/solver_state.h"

namespace quella::test {

struct TestNode {
    TestNode(int n = 0, double elev = 0, double kf = 0, double nsf = 0, double a = 0, std::string g = {})
        : number(n), elevation(elev), k(kf), nonSprinklerFlow(nsf), area(a), group(std::move(g))
    {}
    int number = 0;
    double elevation = 0;  // ft
    double k = 0;          // K-factor, 0 = no sprinkler
    double nonSprinklerFlow = 0;
    double area = 0;
    std::string group;
};

struct TestPipe {
    TestPipe(int from = 0, int to = 0, double d = 1.049, double len = 10, int mat = 1, double loss = 0)
        : a(from), b(to), diameter(d), length(len), material(mat), deviceLoss(loss)
    {}
    int a = 0, b = 0;
    double diameter = 1.049;  // inch, nominal and inside
    double length = 10;       // ft, equivalent length
    int material = 1;         // 51..54 for devices
    double deviceLoss = 0;
};

struct TestNetwork {
    std::vector<TestNode> nodes;
    std::vector<TestPipe> pipes;
    int inflow = 0;  // real number of the first inflow node
    double c = 120;  // Hazen-Williams C of material 1
};

// Host that records what the solve shows.
class RecordingSolverHost : public SolverHost {
public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void CloseProgress() override { ++closes; }
    void ShowStageText(std::string_view text) override { stageTexts.emplace_back(text); }
    void ShowPercentText(std::string_view text) override { percentTexts.emplace_back(text); }
    std::vector<std::string> messages;
    std::vector<std::string> stageTexts;
    std::vector<std::string> percentTexts;
    int closes = 0;
};

struct SolverFixture {
    Project project;
    ProgramState state;
    SolverState solver;
    RecordingSolverHost host;
    std::vector<std::int16_t> sorted;
    std::array<std::int16_t, 55> cValues{};
    int countedPipes = 0;

    SolverContext Context() { return SolverContext{project, state, solver, host, sorted, countedPipes, cValues}; }

    // Writes the network into the tables; settings are left to the test.
    void Load(const TestNetwork& net);
    // Demand at a minimum HMD pressure, or Supply at an inflow pressure, from
    // the first inflow node.
    void SetMode(bool demand, double pressure);
    // Settings, element rows, the first trial pressures, conductances and flows:
    // the tables as the first iteration finds them.
    void PrepareFirstIteration();
};

// A looped sprinkler grid: `branches` branch lines of `perBranch` sprinklers
// between two cross mains, fed at one corner. About branches x (perBranch + 3) pipes.
// Only the sprinklers of the first `flowingBranches` lines are open (all for 0),
// as only a design area flows in a large system; the heads of the other lines
// draw 0.1 gpm each.
TestNetwork MakeGrid(int branches, int perBranch, int flowingBranches = 0);
// A tree: a cross main with `branches` branch lines of `perBranch` sprinklers each.
TestNetwork MakeTree(int branches, int perBranch, int flowingBranches = 0);

}  // namespace quella::test
