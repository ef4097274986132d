#pragma once
// What the engine may ask of the windows and services around it. The windows
// implement these; tests use recording fakes and a headless run the quiet ones
// at the bottom of this file. Every call returns at once on the caller's thread.
#include <string>
#include <string_view>

#include "project/messagesink.h"

namespace quella {

// The caption message boxes carry when no other title is given.
inline constexpr const char* EngineApplicationTitle = "QUELLA";

enum class EngineButtons { Ok, YesNo };
enum class EngineAnswer { Ok, Yes, No };

// A message with the buttons the engine may ask with; its title names the program unless given.
struct EngineMessage : UserMessage {
    EngineMessage() { title = EngineApplicationTitle; }
    EngineButtons buttons = EngineButtons::Ok;
    EngineAnswer defaultAnswer = EngineAnswer::Ok;  // the button Enter presses
};

// Modal message boxes; Show blocks until the user answers.
class EngineMessages {
public:
    virtual ~EngineMessages() = default;
    virtual EngineAnswer Show(const EngineMessage& message) = 0;
};

// The pipe data window.
class PipeDataWindowLink {
public:
    virtual ~PipeDataWindowLink() = default;
    // Activates the window (after a fault in pipe or node data).
    virtual void SetFocus() = 0;
    // Activates the window on the pipe a message named, its row current and focused.
    virtual void FocusPipe(int pipe)
    {
        (void)pipe;
        SetFocus();
    }
    // Puts the focus into the beginning node box of the first displayed row.
    virtual void FocusFirstBeginNode() = 0;
    // The window's command mailbox: "UpdatePressure", "UpdateAutoSizedDiameter",
    // "UpdateTreeInputData"; exact words, unknown ones do nothing.
    virtual void SendCommand(const std::string& word) = 0;
    // The unit text the diameter selector shows, and a diameter in inch
    // converted into that unit.
    virtual std::string DiameterUnitText() const = 0;
    virtual double DiameterFromInch(double inch) const = 0;
};

// A figure of the engine's own messages as the session shows its quantity.
struct SessionFigure {
    double value = 0;
    std::string unit;
};

// The calculation option a message of the input checks names.
enum class CalculationOption {
    Mode,
    MinHMDPressure,
    InflowResidualPressure1,
    InflowResidualPressure2,
    InflowResidualPressure3,
    ImbalanceStandard,
    MaximumImbalance,
    AverageImbalance,
    InitialDampingFactor,
    MinimumDampingFactor,
    SizingLimits,
};

// The calculation window.
class CalculationWindowLink {
public:
    virtual ~CalculationWindowLink() = default;
    virtual void SetFocus() = 0;
    // Selects a tab: 0 "Calculation", 1 "Pipe Sizing/Constraints", 2 "Solution".
    virtual void ShowTab(int tab) = 0;
    // After a message that names an option: the focus goes to the box that holds it.
    virtual void FocusOption(CalculationOption option) { (void)option; }
    // Stores the window's option boxes into CalculationData.
    virtual void CommitOptions() = 0;
    // Switches every units selector of the window to a unit group (0 US, 1 SI),
    // converting the attached boxes, with the decimal character handled around it.
    virtual void ShowInUnitGroup(int group) = 0;
    virtual void SetUpResultsGridHeader() = 0;
    virtual void FillSolutionTab() = 0;
    virtual void SetResultsGridRows(int rows) = 0;
    // Hides the results grid and shows it again.
    virtual void RefreshResultsGrid() = 0;
    // The button that opens the live iteration window, disabled at the end of a solve.
    virtual void DisableDisplayingButton() {}
    // A value of a quantity ("Pressure_Drop", "Volumetric_Flow") in its US unit
    // ("psi", "gpm"), in the unit the session shows that quantity in.
    virtual SessionFigure InSessionUnits(std::string_view quantity, std::string_view usUnit, double value) const
    {
        (void)quantity;
        return {value, std::string(usUnit)};
    }
};

// The project data window.
class ProjectDataWindowLink {
public:
    virtual ~ProjectDataWindowLink() = default;
    virtual bool IsOpen() const = 0;
    virtual void ShowInUnitGroup(int group) = 0;
    // Shows the calculated demand point (psi, gpm) in its two result boxes.
    virtual void ShowCalculatedDemand(double psi, double gpm) = 0;
    // The calculation window's design density (gpm/ft²), shown in the window's own unit.
    virtual void ShowMinimumDesiredDensity(double gpmPerSquareFoot) { (void)gpmPerSquareFoot; }
};

// The main window.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Name of the active child window ("frmCalculation", "frmGPD", ...), empty for none.
    virtual std::string ActiveChildName() const = 0;
    virtual void SetBusyPointer() = 0;
    virtual void SetDefaultPointer() = 0;
    // Lets pending window events run once (repaints, the Cancel button).
    virtual void DoEvents() = 0;
};

// The progress window. It only shows what the engine tells it; the stage of a
// calculation is kept by the engine.
class ProgressWindowLink {
public:
    virtual ~ProgressWindowLink() = default;
    virtual bool IsOpen() const = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetValue(float value) = 0;
    virtual void BringToFront() = 0;
    // The percentage label and the label "finished meeting imbalance criteria".
    virtual void SetLabelsVisible(bool visible) = 0;
    // True once the user pressed Cancel.
    virtual bool CancelPressed() const = 0;
    // The converged-stage line and the convergence percentage the solve shows.
    virtual void SetStageText(const std::string&) {}
    virtual void SetPercentText(const std::string&) {}
};

// The live iteration window the user may open during a run; it reads the
// iteration figures from the engine's SolverState itself.
class LiveIterationWindowLink {
public:
    virtual ~LiveIterationWindowLink() = default;
    virtual bool IsOpen() const = 0;
    virtual void ShowSubTitle(const std::string& text) = 0;  // the HMD node, or "-"
    virtual void ShowIterationLimit(float limit) = 0;
    // "" and then "Sending Data to Displaying Screen": the window shows the iteration.
    virtual void Command(const std::string& word) = 0;
    // The user typed an iteration limit since the window opened.
    virtual bool LimitTyped() const = 0;
};

// Everything the engine reaches outside itself.
struct EngineLinks {
    EngineMessages& messages;
    PipeDataWindowLink& pipeData;
    CalculationWindowLink& calculation;
    ProjectDataWindowLink& projectData;
    MainWindowLink& main;
    ProgressWindowLink& progress;
    // None: no live window (headless runs).
    LiveIterationWindowLink* live = nullptr;
};

// Headless stand-ins: messages answer with their default button, windows do nothing.
class QuietMessages final : public EngineMessages {
public:
    EngineAnswer Show(const EngineMessage& m) override { return m.defaultAnswer; }
};
class QuietPipeDataWindow final : public PipeDataWindowLink {
public:
    void SetFocus() override {}
    void FocusFirstBeginNode() override {}
    void SendCommand(const std::string&) override {}
    std::string DiameterUnitText() const override { return "inch"; }
    double DiameterFromInch(double inch) const override { return inch; }
};
class QuietCalculationWindow final : public CalculationWindowLink {
public:
    void SetFocus() override {}
    void ShowTab(int) override {}
    void CommitOptions() override {}
    void ShowInUnitGroup(int) override {}
    void SetUpResultsGridHeader() override {}
    void FillSolutionTab() override {}
    void SetResultsGridRows(int) override {}
    void RefreshResultsGrid() override {}
};
class QuietProjectDataWindow final : public ProjectDataWindowLink {
public:
    bool IsOpen() const override { return false; }
    void ShowInUnitGroup(int) override {}
    void ShowCalculatedDemand(double, double) override {}
};
class QuietMainWindow final : public MainWindowLink {
public:
    std::string ActiveChildName() const override { return {}; }
    void SetBusyPointer() override {}
    void SetDefaultPointer() override {}
    void DoEvents() override {}
};
class QuietProgressWindow final : public ProgressWindowLink {
public:
    bool IsOpen() const override { return open_; }
    void Show() override { open_ = true; }
    void Close() override
    {
        open_ = false;
        title_ = "Converting...";
    }
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& t) override { title_ = t; }
    void SetStatus(const std::string&) override {}
    void SetValue(float) override {}
    void BringToFront() override {}
    void SetLabelsVisible(bool) override {}
    bool CancelPressed() const override { return false; }

private:
    bool open_ = false;
    std::string title_ = "Converting...";
};

// A full set of quiet links for a headless calculation.
struct QuietEngineLinks {
    QuietMessages messages;
    QuietPipeDataWindow pipeData;
    QuietCalculationWindow calculation;
    QuietProjectDataWindow projectData;
    QuietMainWindow main;
    QuietProgressWindow progress;
    EngineLinks links() { return {messages, pipeData, calculation, projectData, main, progress}; }
};

}  // namespace quella
