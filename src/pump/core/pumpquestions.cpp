/*
 * Walks the save question, the hand-off's checks and the closing, acting on the window only
 * through PumpWindowSide. OK and Cancel set flags and then unload; Close reads those flags to know
 * which questions are already settled and whether to store, and clears them once the window has
 * closed. If the unload is refused, the button's own flag is taken back, so a later closing starts
 * its checks anew.
 */
#include "pump/core/pumpquestions.h"

namespace quella {

PumpQuestionWords WordsOf(PumpQuestion question, const std::string& pumpName)
{
    switch (question) {
    case PumpQuestion::SavePump: return {"Data for " + pumpName + " has been changed. Save?", "Pump Data"};
    case PumpQuestion::CurveNotValid:
        return {
            "You must specify at least 3 pump curve points to produce a usable pump curve.  Do you want to stay "
            "and enter a pump curve?",
            "Pump curve not valid"};
    case PumpQuestion::CurveNotCalculated:
        return {
            "You must press the Calculate button to calculate a pump curve based on the entered data.  If you do "
            "not then the program cannot use your data in the results.  Do you want to stay and calculate this "
            "pump curve?",
            "Pump curve not calculated"};
    }
    return {};
}

PumpQuestions::SaveAnswer PumpQuestions::AskSave(PumpWindowSide& side, bool needListEntries)
{
    // Neither answer clears changed here; what a No means is left to the caller.
    if (recordNumber == 0 || !changed || pumpName.empty()) return SaveAnswer::NotAsked;
    if (needListEntries && side.ListedPumps() == 0) return SaveAnswer::NotAsked;
    if (!side.AskYes(PumpQuestion::SavePump)) return SaveAnswer::No;
    side.SaveShownPump();
    return SaveAnswer::Yes;
}

void PumpQuestions::ForgetShownPump(PumpWindowSide& side)
{
    // With the name emptied first, AskSave asks nothing more, even if ChooseNoPump leads back to
    // it.
    pumpName.clear();
    side.ChooseNoPump();
}

PumpQuestions::Outcome PumpQuestions::CheckHandOff(PumpWindowSide& side)
{
    if (!side.CurvePointsPresent()) {
        if (side.AskYes(PumpQuestion::CurveNotValid)) return Outcome::Stay;
        side.DropProjectCurve();
        return Outcome::ClearCurve;
    }
    if (!side.CurveShown()) {
        // No: the closing stores the points as they are, and no curve is put in force.
        if (side.AskYes(PumpQuestion::CurveNotCalculated)) return Outcome::Stay;
        return Outcome::Close;
    }
    // Set before the fit, so that CalculationStarts does not mark the pump as changed by it.
    handOffStarted_ = true;
    if (!side.HandCurveOver()) {
        handOffStarted_ = false;
        return Outcome::Stay;
    }
    return Outcome::Close;
}

void PumpQuestions::HandOff(PumpWindowSide& side)
{
    if (!unloading_ && AskSave(side, true) == SaveAnswer::No) ForgetShownPump(side);
    // The save question has been answered; without this the closing would ask it again.
    changed = false;
    if (!cancelPressed_ && !databaseMode_) {
        const Outcome outcome = CheckHandOff(side);
        if (outcome == Outcome::Stay) return;
        if (outcome == Outcome::ClearCurve) skipProjectStore_ = true;
    }
    cancelPressed_ = false;
    handOffStarted_ = true;
    if (!side.Unload()) handOffStarted_ = false;
}

void PumpQuestions::Cancel(PumpWindowSide& side)
{
    AskSave(side, true);
    // skipProjectStore_ also keeps Close from repeating the save question, and cancelPressed_
    // keeps it from running the hand-off's checks.
    cancelPressed_ = skipProjectStore_ = true;
    if (!side.Unload()) cancelPressed_ = skipProjectStore_ = false;
}

PumpQuestions::CloseOutcome PumpQuestions::Close(PumpWindowSide& side, bool exiting)
{
    // A close asked for inside the closing (by the hand-off it runs) adds nothing.
    if (unloading_) return CloseOutcome::Nested;
    unloading_ = true;
    if (databaseMode_) side.ChooseLastChosenPump();
    if (!skipProjectStore_ && AskSave(side, true) == SaveAnswer::No) ForgetShownPump(side);

    // The store keeps the change mark as the save question left it.
    const bool changedAtStore = changed;
    // When the program exits, the checks below are skipped but the points are still stored.
    bool storeIt = !skipProjectStore_ && !databaseMode_;
    if (!handOffStarted_ && !cancelPressed_ && !databaseMode_ && !exiting) {
        // The close box: the hand-off's checks decide, and a stay keeps the window.
        changed = false;
        const Outcome outcome = CheckHandOff(side);
        if (outcome == Outcome::Stay) {
            changed = changedAtStore;
            unloading_ = false;
            return CloseOutcome::Stay;
        }
        if (outcome == Outcome::ClearCurve) storeIt = false;
    }
    if (storeIt) {
        // The store must see the mark from before the checks: if it was true, StoreIntoProject
        // reads true, and afterwards changed returns to the false set for the hand-off.
        const bool afterHandOff = changed;
        changed = changedAtStore;
        side.StoreIntoProject();
        changed = afterHandOff;
    }
    handOffStarted_ = cancelPressed_ = skipProjectStore_ = unloading_ = false;
    open_ = false;
    // The mode lasts for one opening, so ChooseMode has to be called again before the next one in
    // database mode.
    databaseMode_ = false;
    return CloseOutcome::Closed;
}

}  // namespace quella
