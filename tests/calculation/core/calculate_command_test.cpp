/*
 * Runs the Calculate button and the Calculate word against a real engine, with the message box and
 * the window replaced by recorders. Each test fills pipe rows in the fixture, passes Links() to
 * the command and then reads the outcome returned, the calls the recorders kept and the flags left
 * in the shared ProgramState. The recorders decide nothing, except that the window can be told to
 * throw when the options are committed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "calculation/core/calculate_command.h"

namespace quella::calc {
namespace {

class KeptMessages final : public EngineMessages {
public:
    EngineAnswer Show(const EngineMessage& m) override
    {
        // Keeping the message and giving its default answer lets a run go on without a user.
        shown.push_back(m);
        return m.defaultAnswer;
    }
    std::vector<EngineMessage> shown;
};

class RecordingWindow final : public CalculateCommandWindow {
public:
    void CommitOptions() override
    {
        // Counted before the throw, so a commit that fails still counts.
        ++commits;
        if (throwOnCommit) throw std::runtime_error("damaged");
    }
    void EnableDisplayingButton() override { displayEnabled = true; }
    void ShowSolutionTab() override { ++solutionShown; }
    void CloseLiveDisplay() override { ++liveClosed; }
    void RestoreDisplayUnits() override { ++unitsRestored; }
    void LockInput(bool locked) override { locks.push_back(locked); }
    int commits = 0, solutionShown = 0, liveClosed = 0, unitsRestored = 0;
    bool displayEnabled = false, throwOnCommit = false;
    std::vector<bool> locks;
};

struct CommandFixture : ::testing::Test {
    Project project;
    ProgramState state;
    QuietEngineLinks quiet;
    KeptMessages messages;
    RecordingWindow window;
    bool calculated = false;
    // Declared after project, state and quiet: members are made in this order, and the engine is
    // handed all three.
    Engine engine{project, state, quiet.links(), "."};

    CalculateCommandLinks Links() { return {engine, state, quiet.progress, quiet.main, messages, window, &calculated}; }
    void Row(int i, const char* b, const char* e)
    {
        project.PipeDataRows[i].BegNode = b;
        project.PipeDataRows[i].EndNode = e;
        project.PipeDataRows[i].Active = -1;
    }
};

TEST_F(CommandFixture, ABlankRowBetweenPipesStopsTheButtonBeforeAnythingChanges)
{
    Row(1, "1", "2");
    Row(3, "2", "3");
    // A leftover that must survive: 7 afterwards shows that the command stopped before it touched
    // the error state.
    state.CalculationError = 7;
    EXPECT_EQ(RunCalculateButton(Links()), CalculateOutcome::BlankRows);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, BlankRowsText);
    EXPECT_EQ(messages.shown[0].title, "QUELLA");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(state.CalculationError, 7);
    EXPECT_FALSE(window.displayEnabled);
    EXPECT_EQ(window.commits, 0);
    EXPECT_FALSE(quiet.progress.IsOpen());
}

TEST_F(CommandFixture, AFailedRunLeavesTabAndSessionAndClosesEverything)
{
    Row(1, "1", "2");  // no calculation mode: the engine's option check refuses
    // Set beforehand, so that the 0 found below must have been written by the ending of the run.
    state.CalculationInProgress = -1;
    EXPECT_EQ(RunCalculateButton(Links()), CalculateOutcome::Failed);
    EXPECT_TRUE(window.displayEnabled);
    EXPECT_EQ(window.commits, 1);
    EXPECT_EQ(window.solutionShown, 0);
    EXPECT_FALSE(calculated);
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_EQ(state.CalculationInProgress, 0);
    EXPECT_EQ(window.liveClosed, 1);
    EXPECT_EQ(window.unitsRestored, 1);
    // Exactly one lock and then one unlock, also when the run fails.
    EXPECT_EQ(window.locks, (std::vector<bool>{true, false}));
}

TEST_F(CommandFixture, AnErrorIsShownAsAProgramErrorAndTheRunStillEnds)
{
    Row(1, "1", "2");
    window.throwOnCommit = true;
    EXPECT_EQ(RunCalculateWord(Links()), CalculateOutcome::Error);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Program Error");
    // rfind with position 0 can match only at the start, so this is a test of how the text begins.
    EXPECT_EQ(messages.shown[0].text.rfind("QUELLA encountered an error while in Sub lblCommandDispatcher_Change", 0),
              0u);
    EXPECT_FALSE(quiet.progress.IsOpen());
    EXPECT_EQ(state.CalculationInProgress, 0);
    EXPECT_EQ(window.locks.back(), false);
    EXPECT_FALSE(window.displayEnabled);  // the word leaves the Display button alone
}

}  // namespace
}  // namespace quella::calc
