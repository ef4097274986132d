#pragma once
// The Calculate command of the calculation window, as plain code: the button
// (with the blank-row test) and the mailbox word "Calculate" (with the progress
// window shown first). The program's window and the headless run use it alike.
#include <functional>
#include <optional>

#include "engine/engine.h"

namespace quella::calc {

// What the command asks of the calculation window. The defaults are a window
// that is not there (the headless run).
class CalculateCommandWindow {
public:
    virtual ~CalculateCommandWindow() = default;
    // The window's controls into CalculationData; the engine's option check reads the record.
    virtual void CommitOptions() {}
    virtual void EnableDisplayingButton() {}
    virtual void ShowSolutionTab() {}
    // The live iteration display, closed when a run ends.
    virtual void CloseLiveDisplay() {}
    // The units shown before the run, put back however it ends.
    virtual void RestoreDisplayUnits() {}
    // Only the progress window (and the live display) take input during a run.
    virtual void LockInput(bool locked) { (void)locked; }
};

enum class CalculateOutcome {
    BlankRows,  // refused before anything changed
    Failed,     // CalculationError 1, with the engine's own message
    Cancelled,
    Calculated,
    Error,  // an exception; "Program Error" shown
};

struct CalculateCommandLinks {
    Engine& engine;
    ProgramState& state;
    ProgressWindowLink& progress;
    MainWindowLink& main;
    EngineMessages& messages;
    CalculateCommandWindow& window;
    // ProjectSession::CalculatedThisSession, when there is a session.
    bool* calculatedThisSession = nullptr;
    // ProjectSession::InflowSupplyPressure: the solve's first inflow pressure,
    // written beside CalculatedThisSession for the report.
    std::optional<double>* inflowSupplyPressure = nullptr;
};

inline constexpr const char* BlankRowsText =
    "No blank rows permitted for a calculation.  Please sort pipes or delete blank pipe(s).";

// The inflow pressure a Supply run was given (psi), from the solve that took
// it: the solve's own inflow pressure, less the boost a pump on its curve added
// to it, which the supply does not give. What the window shows, the report
// prints and the session hands on for the report.
double GivenInflowPressure(const SolverState& solved);

// The run the button and the word share: the per-run resets, the calculation
// (called again while a pump on its curve deferred its write-back), the Solution
// tab and CalculatedThisSession after success, and then, however it ended, the
// progress window and live display closed, CalculationInProgress 0, the display
// units back and the default pointer.
CalculateOutcome RunCalculation(const CalculateCommandLinks& links);
// The Calculate button.
CalculateOutcome RunCalculateButton(const CalculateCommandLinks& links);
// The mailbox word "Calculate": no blank-row test, the Display button stays as it is.
CalculateOutcome RunCalculateWord(const CalculateCommandLinks& links);

}  // namespace quella::calc
