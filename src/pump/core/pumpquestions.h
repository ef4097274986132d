#pragma once
// The fire pump window's questions and what follows each answer: the save
// question before another pump is shown, the hand-off's two questions before
// a curve goes to the project, and the closing that runs them. Plain C++: the
// window holds one PumpQuestions, asks it, and does what it is told through
// PumpWindowSide, so every path can be walked without a display.

#include <string>

namespace quella {

enum class PumpQuestion {
    SavePump,            // "Data for <name> has been changed. Save?"
    CurveNotValid,       // fewer than three points: stay and enter a curve?
    CurveNotCalculated,  // points but no equation: stay and calculate?
};

struct PumpQuestionWords {
    std::string text;
    std::string caption;
};
PumpQuestionWords WordsOf(PumpQuestion question, const std::string& pumpName);

// What the questions ask of the window, in the order the sequences below call it.
class PumpWindowSide {
public:
    virtual ~PumpWindowSide() = default;
    // Shows the question (Yes and No); true for Yes.
    virtual bool AskYes(PumpQuestion question) = 0;
    // The save question's Yes: writes the shown pump into Pump.dat.
    virtual void SaveShownPump() = 0;
    virtual int ListedPumps() const = 0;
    // The save question's No at a hand-off or a closing: the list chooses no pump.
    virtual void ChooseNoPump() = 0;
    // A closing in database mode chooses again the pump chosen last.
    virtual void ChooseLastChosenPump() = 0;
    // Point 3, 4 or 5 reads as a number other than 0.
    virtual bool CurvePointsPresent() const = 0;
    // The equation label shows a curve.
    virtual bool CurveShown() const = 0;
    // The user gave the curve up: the project's curve is dropped, its pump rows
    // go back to a constant boost.
    virtual void DropProjectCurve() = 0;
    // Fits the points in gpm and psi and marks the pump rows; false when the
    // fit refused them (its message shown).
    virtual bool HandCurveOver() = 0;
    // The closing's store of the points, the coefficients, the chosen pump and
    // the change mark into the project.
    virtual void StoreIntoProject() = 0;
    // Closes the window by code; false when the closing kept it.
    virtual bool Unload() = 0;
};

class PumpQuestions {
public:
    enum class SaveAnswer { NotAsked, Yes, No };
    enum class CloseOutcome {
        Closed,
        Stay,    // the user chose to stay: the closing is refused
        Nested,  // a closing asked for inside the closing: nothing to do
    };

    // The shown pump, as the save question needs it. The window's list
    // handlers keep these as they load, add, copy, save and delete.
    int recordNumber = 0;  // of the shown pump in Pump.dat: 0 none, N + 1 when its name was not found
    std::string pumpName;  // names the pump in the question; SavePump writes it
    bool changed = false;  // the shown data differ from what was loaded or saved

    // Guards the window sets around its own calls.
    bool ignoreListClick = false;   // code changes the list's choice: the handler does its first steps only
    bool ignoreListLeave = false;   // set by every choice in the list, cleared only by Save
    bool quietCalculation = false;  // a calculation for display: no refusal shown, no change marked
    bool showingOnly = false;       // stored points shown again (opening, unit switch): no change marked
    bool curveCalculated = false;   // a fit ran since the points last changed (Show Pump Curve asks)

    // Opening: the mode is chosen before the window loads, open once it has.
    void ChooseMode(bool databaseMode) { databaseMode_ = databaseMode; }
    void Opened() { open_ = true; }
    bool DatabaseMode() const { return databaseMode_; }
    bool IsOpen() const { return open_; }

    // Asked while the shown pump has a record number, a name and a change;
    // needListEntries: only while the list holds a pump (all callers but the
    // list's choice). Yes saves.
    SaveAnswer AskSave(PumpWindowSide& side, bool needListEntries);

    // The OK button: the save question, the hand-off's checks, then the close.
    void HandOff(PumpWindowSide& side);
    // The Cancel button: the save question, then a close that stores nothing.
    void Cancel(PumpWindowSide& side);
    // The window's closing, whatever started it; exiting: the program ends, so
    // the hand-off's questions are not asked.
    CloseOutcome Close(PumpWindowSide& side, bool exiting);

    // A point box edited by the user.
    void PointEdited()
    {
        curveCalculated = false;
        changed = true;
    }
    // A calculation counts as a change of the pump's data unless it only shows.
    void CalculationStarts()
    {
        if (!quietCalculation && !showingOnly && !handOffStarted_) changed = true;
    }
    // A quiet calculation tells only a failed solve; any other shows its refusals.
    bool ShowsFitRefusal(bool solveFailed) const { return solveFailed || !quietCalculation; }
    // A box's limit is told on leaving it only while the window is open and not closing.
    bool ChecksBoxOnLeaving() const { return open_ && !unloading_; }

private:
    // What the hand-off's checks leave: stay, close without the boxes stored, or close.
    enum class Outcome { Stay, ClearCurve, Close };
    Outcome CheckHandOff(PumpWindowSide& side);
    void ForgetShownPump(PumpWindowSide& side);

    bool databaseMode_ = false;      // opened by the main window's command, not from a pump row
    bool open_ = false;              // from the end of the opening until the closing
    bool unloading_ = false;         // the closing runs: OK asks no save question, a nested close does nothing
    bool cancelPressed_ = false;     // Cancel started the closing: no hand-off
    bool skipProjectStore_ = false;  // set by Cancel and by a curve given up: the closing stores nothing
    bool handOffStarted_ = false;    // the hand-off ran in this closing: the closing runs it no more
};

}  // namespace quella
