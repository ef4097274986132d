/*
 * Takes a Calculate request from reset to a final outcome. The public entries clear the error and
 * cancel flags of the last run, then pass to one shared routine that locks the window, commits its
 * options, has the engine solve and judges the result. That judgement rests on flags in the shared
 * program state, not on a return value, so the reset has to come before the run. Exceptions become
 * a message and an outcome, which lets the closing steps after the handlers serve success and
 * failure alike.
 */
#include "calculation/core/calculate_command.h"

#include <exception>
#include <string>

namespace quella::calc {

namespace {

// The links are const, but their members are references, so this writes to the caller's own state.
void ResetRunState(const CalculateCommandLinks& l)
{
    l.state.CalculationError = 0;
    l.state.CalculationCancelled = 0;
    l.engine.solver().BeginCalculation();
}

// Runs the calculation and whatever must hold however it ends.
CalculateOutcome Run(const CalculateCommandLinks& l, const char* subName, bool showProgressFirst)
{
    // The destructor unlocks at the end of the try block or during unwinding, so input is back
    // before a handler shows its message.
    struct InputLock {
        CalculateCommandWindow& w;
        explicit InputLock(CalculateCommandWindow& window) : w(window) { w.LockInput(true); }
        ~InputLock() { w.LockInput(false); }
    };
    CalculateOutcome outcome = CalculateOutcome::Failed;
    try {
        InputLock lock(l.window);
        if (showProgressFirst) {
            l.progress.Show();
            l.progress.SetTitle("Calculating...");
            l.progress.SetStatus("Please Wait ...");
            l.progress.SetValue(10);
            l.main.DoEvents();
        }
        l.window.CommitOptions();
        l.engine.PerformCalculation();
        // The finishing pass of a pump on its curve; a first pass that failed has said why once.
        if (l.state.PumpCurveActive == -1 && l.state.CalculationError != 1) l.engine.PerformCalculation();
        // Only the value 1 counts as an error. A cancelled run without one still sets the session
        // flag and the inflow pressure, but does not switch to the Solution tab.
        if (l.state.CalculationError != 1) {
            if (l.state.CalculationCancelled == 0) l.window.ShowSolutionTab();
            if (l.calculatedThisSession) *l.calculatedThisSession = true;
            if (l.inflowSupplyPressure) *l.inflowSupplyPressure = GivenInflowPressure(l.engine.solver());
            outcome = l.state.CalculationCancelled == 0 ? CalculateOutcome::Calculated : CalculateOutcome::Cancelled;
        } else {
            // An error flag of 1 together with a cancel flag of 1 is reported as Cancelled, not
            // Failed.
            outcome = l.state.CalculationCancelled == 1 ? CalculateOutcome::Cancelled : CalculateOutcome::Failed;
        }
    } catch (const std::exception& e) {
        outcome = CalculateOutcome::Error;
        l.state.CalculationError = 1;
        EngineMessage m;
        m.text =
            std::string(EngineApplicationTitle) + " encountered an error while in Sub " + subName + "\n\n" + e.what();
        m.title = "Program Error";
        m.icon = MessageIcon::Exclamation;
        l.messages.Show(m);
    } catch (...) {
        outcome = CalculateOutcome::Error;
        l.state.CalculationError = 1;
        EngineMessage m;
        m.text = std::string(EngineApplicationTitle) + " encountered an error while in Sub " + subName;
        m.title = "Program Error";
        m.icon = MessageIcon::Exclamation;
        l.messages.Show(m);
    }
    // However the run ended.
    l.progress.Close();
    l.window.CloseLiveDisplay();
    l.state.CalculationInProgress = 0;
    l.window.RestoreDisplayUnits();
    l.main.SetDefaultPointer();
    return outcome;
}

}  // namespace

double GivenInflowPressure(const SolverState& solved)
{
    // With an inflow pressure of 80 and a boost of 30, a flag of -1 gives 50; with another flag
    // value the result stays 80.
    return solved.settings.SolverInflowPressures[0] - (solved.PumpBoostApplied == -1 ? double(solved.PumpBoost) : 0.0);
}

CalculateOutcome RunCalculateButton(const CalculateCommandLinks& l)
{
    // Tested ahead of the reset, so a refusal leaves the flags of the last run in place.
    if (HasBlankRowsBetweenPipes(l.engine.project())) {
        EngineMessage m;
        m.text = BlankRowsText;
        l.messages.Show(m);
        return CalculateOutcome::BlankRows;
    }
    ResetRunState(l);
    l.window.EnableDisplayingButton();
    return Run(l, "cmdCalculation_Click", false);
}

CalculateOutcome RunCalculation(const CalculateCommandLinks& l)
{
    ResetRunState(l);
    return Run(l, "cmdCalculation_Click", false);
}

CalculateOutcome RunCalculateWord(const CalculateCommandLinks& l)
{
    ResetRunState(l);
    return Run(l, "lblCommandDispatcher_Change", true);
}

}  // namespace quella::calc
