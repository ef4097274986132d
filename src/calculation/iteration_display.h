#pragma once
// "Displaying": the live iteration display the Display button opens during a
// calculation. The solver shows each iteration in it while it is open; its
// three boxes change the damping factors and the iteration limit between two
// iterations. The iteration figures are read from the engine's SolverState.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calculation/core/live_display.h"
#include "engine/interfaces.h"
#include "engine/solver_state.h"
#include "formhelpers/owned_controls.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "project/fieldattributes.h"
#include "services/color_handler.h"

namespace quella::formhelpers {
class ViewPortForm;
}

namespace quella {

struct IterationDisplayContext {
    forms::Screen& screen;
    forms::MdiForm& mdiHost;
    ProgramState& state;
    Project& project;
    const FieldAttributes& fieldAttributes;
    const FieldColors& fieldColors;
    MainWindowLink& main;
    ColorHandler* colors = nullptr;
    // The running engine's solver state; nullptr without one.
    std::function<SolverState*()> solver = {};
    // The calculation window's mode options.
    std::function<bool()> demand = {};
    std::function<bool()> supply = {};
    // A damping factor typed here, into the calculation window's box and record.
    std::function<void(int field, double value)> setCalculationDamping = {};
    std::function<bool(int&, int&)> forwardKeyDown = {};
    std::function<bool(int&, int&)> forwardKeyUp = {};
    std::function<void(forms::Form&, const std::string&, bool)> restorePlacement = {};
    std::function<void(forms::Form&, const std::string&)> savePlacement = {};
    std::function<void()> focusProgress = {};
    std::function<void(int, const std::string&)> setStatusPanel = {};
};

class IterationDisplayWindow final : public LiveIterationWindowLink {
public:
    explicit IterationDisplayWindow(IterationDisplayContext context);
    ~IterationDisplayWindow() override;
    IterationDisplayWindow(const IterationDisplayWindow&) = delete;
    IterationDisplayWindow& operator=(const IterationDisplayWindow&) = delete;

    forms::Form& form() { return *form_; }
    // Loads it afresh when closed, shows it and brings it to the front.
    void Open();
    void Close();
    // Put over the other windows without taking the focus (a run's rows are
    // written into it while the progress window keeps the keys).
    void RaiseOverOthers();

    // LiveIterationWindowLink
    bool IsOpen() const override;
    void ShowSubTitle(const std::string& text) override;
    void ShowIterationLimit(float limit) override;
    void Command(const std::string& word) override;
    bool LimitTyped() const override { return IsOpen() && limitTyped_; }

    // What it shows, for the tests.
    std::string Title() const;
    std::string SubTitle() const;
    std::string Cell(int row, int column) const;
    forms::TextBox& InitialDampingBox() const { return *initial_; }
    forms::TextBox& MinimumDampingBox() const { return *minimum_; }

private:
    void ShowTitle();
    struct Refreshing;
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        return controls_.Add<T>(std::forward<Args>(args)...);
    }
    void Build();
    void OnLoad();
    void OnQueryUnload();
    void OnKeyDown(int& keyCode, int& shift);
    void HookBox(forms::TextBox& box, NumberField attribute);
    void OnBoxChange(forms::TextBox& box);
    void SetBoxText(forms::TextBox& box, const std::string& text);
    void ShowTable();

    IterationDisplayContext ctx_;
    std::unique_ptr<forms::Form> form_;
    formhelpers::OwnedControls controls_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    forms::PictureBox* view_ = nullptr;
    forms::Label* title_ = nullptr;
    forms::Label* subTitle_ = nullptr;
    forms::TextBox* initial_ = nullptr;
    forms::TextBox* minimum_ = nullptr;
    forms::TextBox* limit_ = nullptr;
    std::array<std::array<forms::Label*, 5>, 12> cells_{};
    calc::LiveTable table_;
    int refreshing_ = 0;
    bool keyTyped_ = false;
    bool limitTyped_ = false;
};

}  // namespace quella
