#pragma once
// Calculating a stored project without windows, for the tests and the benchmark:
// read a project file, run the Calculate command's protocol with quiet windows,
// and compare what the calculation left. Test-only; the program calculates
// through its calculation window.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace quella::testing {

// Quiet windows whose messages are kept. A question is answered Yes: pipes
// left without a diameter are sized.
class KeptMessages final : public EngineMessages {
public:
    EngineAnswer Show(const EngineMessage& m) override
    {
        texts.push_back(m.text);
        return m.buttons == EngineButtons::YesNo ? EngineAnswer::Yes : m.defaultAnswer;
    }
    std::vector<std::string> texts;
};

struct HeadlessLinks {
    KeptMessages messages;
    QuietPipeDataWindow pipeData;
    QuietCalculationWindow calculation;
    QuietProjectDataWindow projectData;
    QuietMainWindow main;
    QuietProgressWindow progress;
    EngineLinks links() { return {messages, pipeData, calculation, projectData, main, progress}; }
};

// What the calculation window's Calculate command does around the run: clear the
// flags and the solver's display counters, run, and run once more when a pump
// on its curve deferred the write-back; the progress window is closed after.
void RunCalculateCommand(Engine& engine, ProgramState& state, ProgressWindowLink& progress);

struct HeadlessResult {
    bool read = false;  // the project file was read
    int calculationError = 0;
    std::vector<PipeResultRecord> results;  // 1..UniquePipeSectionCount, slot 0 empty
    std::vector<std::string> messages;
};

// Reads the stored project, calculates it with the pipe library of programFolder
// and, when given, a stand-in for the network solve. The project and state the
// calculation left are returned through the optional pointers.
HeadlessResult CalculateStoredProject(const std::filesystem::path& projectFile,
                                      const std::filesystem::path& programFolder, const NetworkSolve& solve = {},
                                      Project* projectOut = nullptr, ProgramState* stateOut = nullptr);

// Empty when equal, else the first difference in words.
std::string CompareResults(const std::vector<PipeResultRecord>& a, const std::vector<PipeResultRecord>& b);

// A sprinkler tree of material 4 (the standard test library): inflow node 1, a
// riser to the cross main, `branches` branch lines of `perBranch` sprinklers
// (K 5.6, 130 ft²). With sizeBranches the branch lines have no diameter.
// Demand options with a 7 psi minimum and sizing limits of 20 fps and 20 psi.
void MakeTreeProject(Project& project, int branches, int perBranch, bool sizeBranches);
// The tree of two lines of four heads (MakeTreeProject(p, 2, 4, false)) with
// line 1's heads in area group line1 and line 2's in line2; an empty group
// shuts that line's heads ("None", no area).
void MakeTwoGroupTreeProject(Project& project, const std::string& line1, const std::string& line2);
// Leaves branch pipes for the program to size, as a designer leaves them: the
// rows of an area group's heads, only the last of each line unless
// everyBranchPipe. The rows left so, in order.
std::vector<int> LeaveBranchPipesToSize(Project& project, bool everyBranchPipe);
// Makes the row a fire pump that takes its boost from a curve below zero at no
// flow (-20 psi, falling 0.01 psi a gpm), in a Supply run at 50 psi.
void MakeNegativePumpCurveSupplyRun(Project& project, int pumpRow);

// The standard test library (material 4: 1, 1.25, 1.5, 2, 2.5, 3, 4 inch).
void WriteTestLibrary(const std::filesystem::path& folder);

}  // namespace quella::testing
