/*
 * Lets the engine run in tests with no window open. Each fake implements one link interface and
 * writes to an EngineLog it holds by reference, so calls to different windows can be compared in
 * order. A test steers a run beforehand through the fakes' public fields and the queued answers,
 * then reads the log afterwards. The progress fake differs in part: its title, status, value and
 * label settings are kept as fields and leave no event.
 */
#pragma once
// Recording stand-ins for the windows the engine talks to. Every message, focus
// move and mailbox word lands in one ordered log.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/interfaces.h"

namespace quella::testing {

// A message shows up twice: its content in messages and the bare word "message" in events, which
// fixes its place among the other calls. Assigning a new EngineLog empties all three lists, unused
// answers included.
struct EngineLog {
    std::vector<EngineMessage> messages;
    std::vector<std::string> events;   // "pipeData.SetFocus", "calculation.ShowTab 0", ...
    std::deque<EngineAnswer> answers;  // scripted answers; default button when empty

    // Compares the whole text, arguments included: "calculation.ShowTab" does not match
    // "calculation.ShowTab 0". It tells neither how often nor when the event came.
    bool Has(const std::string& event) const
    {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
};

class FakeMessages final : public EngineMessages {
public:
    explicit FakeMessages(EngineLog& log) : log_(log) {}
    EngineAnswer Show(const EngineMessage& m) override
    {
        log_.messages.push_back(m);
        log_.events.push_back("message");
        // Scripted answers are used up one per message, oldest first. With two queued, a third
        // message gets its own default.
        if (log_.answers.empty()) return m.defaultAnswer;
        EngineAnswer a = log_.answers.front();
        log_.answers.pop_front();
        return a;
    }

private:
    EngineLog& log_;
};

class FakePipeData final : public PipeDataWindowLink {
public:
    explicit FakePipeData(EngineLog& log) : log_(log) {}
    void SetFocus() override { log_.events.push_back("pipeData.SetFocus"); }
    void FocusFirstBeginNode() override { log_.events.push_back("pipeData.FocusFirstBeginNode"); }
    void SendCommand(const std::string& w) override
    {
        log_.events.push_back("pipeData.Command " + w);
        // The word is logged before the throw, so the log shows which command failed. The test for
        // empty keeps a blank command word from throwing while no failure is set.
        if (!failOn.empty() && w == failOn) throw std::runtime_error("a fault in the pipe data window");
    }
    std::string DiameterUnitText() const override { return unit; }
    // The unit text and the factor are independent, so a test in other units sets both: with "mm"
    // and 25.4, a 2 inch pipe reads 50.8.
    double DiameterFromInch(double inch) const override { return inch * factor; }
    std::string unit = "inch";
    double factor = 1.0;
    std::string failOn;  // a command word whose handling fails

private:
    EngineLog& log_;
};

class FakeCalculation final : public CalculationWindowLink {
public:
    explicit FakeCalculation(EngineLog& log) : log_(log) {}
    void SetFocus() override { log_.events.push_back("calculation.SetFocus"); }
    void ShowTab(int t) override { log_.events.push_back("calculation.ShowTab " + std::to_string(t)); }
    void CommitOptions() override { log_.events.push_back("calculation.CommitOptions"); }
    void ShowInUnitGroup(int g) override { log_.events.push_back("calculation.ShowInUnitGroup " + std::to_string(g)); }
    void SetUpResultsGridHeader() override { log_.events.push_back("calculation.SetUpResultsGridHeader"); }
    void FillSolutionTab() override { log_.events.push_back("calculation.FillSolutionTab"); }
    void SetResultsGridRows(int r) override
    {
        log_.events.push_back("calculation.SetResultsGridRows " + std::to_string(r));
    }
    void RefreshResultsGrid() override { log_.events.push_back("calculation.RefreshResultsGrid"); }

private:
    EngineLog& log_;
};

// Calls are logged whether or not the window counts as open; only the test changes that flag.
class FakeProjectData final : public ProjectDataWindowLink {
public:
    explicit FakeProjectData(EngineLog& log) : log_(log) {}
    bool IsOpen() const override { return open; }
    void ShowInUnitGroup(int g) override { log_.events.push_back("projectData.ShowInUnitGroup " + std::to_string(g)); }
    void ShowCalculatedDemand(double psi, double gpm) override
    {
        // std::to_string writes six decimals, so 65 and 250 are logged as "65.000000 250.000000",
        // and a lookup through Has must spell them that way.
        log_.events.push_back("projectData.ShowCalculatedDemand " + std::to_string(psi) + " " + std::to_string(gpm));
    }
    bool open = false;

private:
    EngineLog& log_;
};

class FakeMain final : public MainWindowLink {
public:
    explicit FakeMain(EngineLog& log) : log_(log) {}
    std::string ActiveChildName() const override { return activeChild; }
    void SetBusyPointer() override { log_.events.push_back("main.SetBusyPointer"); }
    void SetDefaultPointer() override { log_.events.push_back("main.SetDefaultPointer"); }
    void DoEvents() override { log_.events.push_back("main.DoEvents"); }
    std::string activeChild;

private:
    EngineLog& log_;
};

// Show and Close keep the open flag in step with the calls, while the setters overwrite the last
// value, so a test sees only the final status and not the steps before it.
class FakeProgress final : public ProgressWindowLink {
public:
    explicit FakeProgress(EngineLog& log) : log_(log) {}
    bool IsOpen() const override { return open; }
    void Show() override
    {
        open = true;
        log_.events.push_back("progress.Show");
    }
    void Close() override
    {
        open = false;
        // Close restores the starting title only. Status, value, label visibility and the cancel
        // flag carry over into a second run on the same fake.
        title = "Converting...";
        log_.events.push_back("progress.Close");
    }
    std::string Title() const override { return title; }
    void SetTitle(const std::string& t) override { title = t; }
    void SetStatus(const std::string& s) override { status = s; }
    void SetValue(float v) override { value = v; }
    void BringToFront() override {}
    void SetLabelsVisible(bool v) override { labelsVisible = v; }
    // Stays as the test set it; neither Show nor Close clears it.
    bool CancelPressed() const override { return cancel; }
    bool open = false;
    std::string title = "Converting...";
    std::string status;
    float value = 0;
    bool labelsVisible = false;
    bool cancel = false;

private:
    EngineLog& log_;
};

// One set of fakes sharing one log.
struct FakeEngineLinks {
    // Must stay ahead of the fakes: members are built in order of declaration and destroyed in
    // reverse, so the log exists before the fakes that refer to it and outlives them.
    EngineLog log;
    FakeMessages messages{log};
    FakePipeData pipeData{log};
    FakeCalculation calculation{log};
    FakeProjectData projectData{log};
    FakeMain main{log};
    FakeProgress progress{log};
    EngineLinks links() { return {messages, pipeData, calculation, projectData, main, progress}; }
};

}  // namespace quella::testing
