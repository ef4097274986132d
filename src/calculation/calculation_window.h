#pragma once
// The calculation window "Calculation": the calculation options on two tabs,
// the Calculate command and the Solution tab. An MDI child of the main window.
//
// The option boxes show values: each box shows its member of CalculationData
// converted into the unit its selector shows, in the display format; an edit by
// the user (typed, pasted or deleted) or a value from a help window stores the
// converted number at once. Nothing is ever read back from a box's text.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calculation/calculation_context.h"
#include "calculation/core/calculate_command.h"
#include "calculation/core/help_buttons.h"
#include "calculation/core/options_exchange.h"
#include "calculation/core/results_grid.h"
#include "calculation/iteration_display.h"
#include "calculation/run_input_gate.h"
#include "engine/engine.h"
#include "formhelpers/owned_controls.h"
#include "formhelpers/shown_values.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/picturebox.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "services/unit_switch.h"
#include "services/window_links.h"
#include "units/ui/dimso.h"

namespace quella::formhelpers {
class ViewPortForm;
}

namespace quella {

class DialogEngineMessages;

class CalculationWindow final : public CalculationWindowLink,
                                public calc::CalculateCommandWindow,
                                public UnitSwitchWindow,
                                public ProjectDataFollower,
                                public FullSizeWindow,
                                public HelpReply {
public:
    explicit CalculationWindow(CalculationWindowContext context);
    ~CalculationWindow() override;
    CalculationWindow(const CalculationWindow&) = delete;
    CalculationWindow& operator=(const CalculationWindow&) = delete;

    forms::Form& form() { return *form_; }
    bool IsOpen() const;
    // Loads the window when needed and shows it.
    void Open();
    void Close();

    // The command mailbox: "Put", "UpdateCalculationDataFromHelpWindow",
    // "Calculate", "Updatlabel"; exact words, others do nothing.
    void Command(const std::string& word);
    // The field help's reply: the value picked for the topic asked last.
    void SetHelpPickedValue(const std::string& value) { helpPickedValue_ = value; }

    // The window's public data methods.
    void MyData_Put();
    void MyData_GetToSignifDigits();
    void MyData_PutToFullSignifDigits();
    void ChangeToOrFromPeriodForDeciChar(forms::TextBox* box, const std::string& toOrFrom);

    // The Calculate button and the mailbox word.
    calc::CalculateOutcome ClickCalculate();
    calc::CalculateOutcome CalculateWord();

    // What the window shows, for the tests.
    forms::TextBox& Box(int field) const { return *boxes_.at(static_cast<std::size_t>(field)); }
    forms::TextBox& CommentBox() const { return *comment_; }
    forms::TextBox& ResultBox(int r) const { return *results_.at(static_cast<std::size_t>(r)); }
    Dimso& Selector(calc::OptionSelector s) const { return *selectors_.at(static_cast<std::size_t>(s)); }
    forms::TabControl& Tabs() const { return *tabs_; }
    forms::Grid& ResultsGrid() const { return *grid_; }
    forms::OptionButton& SupplyOption() const { return *optSupply_; }
    // A control of the window by name (and index in its array).
    forms::Control* Find(const std::string& name, int index = -1) const;
    forms::CheckBox& Check(const std::string& name) const;
    forms::Label& LabelNamed(const std::string& name) const;
    forms::PictureBox& HelpPicture(const std::string& name, int index = -1) const;
    forms::CommandButton& CalculateButton() const { return *cmdCalculation_; }
    forms::CommandButton& DisplayButton() const { return *cmdDisplaying_; }
    IterationDisplayWindow& LiveDisplay() const { return *live_; }
    const calc::CalculationOptions& Options() const { return options_; }
    Engine* engine() { return engine_.get(); }

    // CalculationWindowLink (for the engine)
    void SetFocus() override;
    void ShowTab(int tab) override;
    void FocusOption(CalculationOption option) override;
    void CommitOptions() override;
    void ShowInUnitGroup(int group) override;
    void SetUpResultsGridHeader() override;
    void FillSolutionTab() override;
    void SetResultsGridRows(int rows) override;
    void RefreshResultsGrid() override;
    void DisableDisplayingButton() override;
    SessionFigure InSessionUnits(std::string_view quantity, std::string_view usUnit, double value) const override;

    // calc::CalculateCommandWindow
    void EnableDisplayingButton() override;
    void ShowSolutionTab() override { ShowTab(2); }
    void CloseLiveDisplay() override;
    void RestoreDisplayUnits() override;
    void LockInput(bool locked) override;

    // UnitSwitchWindow
    UnitWindowKind UnitKind() const override { return UnitWindowKind::Calculation; }
    void Commit() override { MyData_Put(); }
    void ConvertSelectors(int group) override;
    void Refill() override;
    void DecimalCharToPeriod(int) override { ChangeToOrFromPeriodForDeciChar(nullptr, "To"); }
    void DecimalCharFromPeriod(int) override { ChangeToOrFromPeriodForDeciChar(nullptr, "From"); }
    void PostCommand(const std::string& word) override { Command(word); }
    void PutToFullSignifDigits() override { MyData_PutToFullSignifDigits(); }
    void GetToSignifDigits() override { MyData_GetToSignifDigits(); }

    // HelpReply: the value picked goes into the box it was asked for.
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;
    // The unit the density box's selector shows: the density list gives its numbers in it.
    std::string ShownUnit(const HelpRequest& request) const override;

    // FullSizeWindow: the view port at full size, then the window's resize.
    void ResetToFullSize() override;
    void Form_Resize();

    // ProjectDataFollower
    DischargeWindow FollowerKind() const override { return DischargeWindow::Calculation; }
    void SetDischargeWording(bool hose) override;
    void ShowMinimumDesiredDensity(float gpmPerSquareFoot) override;
    void FollowInflowMark() override;
    void FollowNewNetwork() override;

private:
    class PipeDataForward;
    class ProjectDataForward;
    struct Refreshing;

    void Build();
    void BuildCalculationTab(forms::Container& page);
    void BuildSizingTab(forms::Container& page);
    void BuildSolutionTab(forms::Container& page);
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        return controls_.Add<T>(std::forward<Args>(args)...);
    }
    forms::Label& AddLabel(forms::Container& on, const std::string& name, const std::string& caption, double l,
                           double t, double w, double h = 255);
    forms::TextBox& AddBox(forms::Container& on, const std::string& name, int index, double l, double t, double w);
    Dimso& AddSelector(forms::Container& on, const std::string& name, const std::string& quantity,
                       const std::string& unit, double l, double t, double w);
    // One of the options' selectors, named and set up from the options' table.
    void AddOptionSelector(forms::Container& on, calc::OptionSelector s, double l, double t, double w);
    forms::PictureBox& AddHelp(forms::Container& on, const std::string& name, int index, double l, double t);
    void HookField(int f);

    // Events.
    void OnLoad();
    void PlaceWindow();
    void OnActivate();
    void OnDeactivate();
    void OnQueryUnload();
    void OnUnload();
    void OnKeyDown(int& keyCode, int& shift);
    void OnBoxChange(int f);
    void OnBoxGotFocus(int f);
    void OnBoxKeyDown(int f, int& keyCode, int shift);
    void OnBoxKeyPress(int f, int& key);
    void OnBoxLostFocus(int f);
    void OnSelectorChanged(calc::OptionSelector s);
    void OnDemandClick();
    void OnSupplyClick();
    void OnMaximumClick();
    void OnAverageClick();
    void OnHelpClick(const calc::HelpPicture& picture, int index);

    // Showing values.
    double Shown(int f) const;
    void SetBoxText(forms::TextBox& box, const std::string& text);
    void RenderBox(int f);
    void RenderOptions(int except = -1);
    void RenderResults(bool afterCalculation);
    void RenderGrid();
    // The picture's controls placed for its size; the grid's columns fitted.
    void LayoutToView();
    void FitGridColumns();
    void ClearSolutionTab();
    // The results tab as designed, then the solution the project holds.
    void ShowStoredSolution();
    void ShowSolution();
    calc::GridUnits GridUnitsShown() const;
    void ApplyControlsFromOptions();
    void ApplyModeStates();
    void ApplyImbalanceStates(bool maximum);
    void ApplyUnitGroup(int group);
    void ApplyPickedUnits();
    void ShowSystemInflowNodeNumber();
    void UpdateFrictionLossCaption();
    void SetBoxLook(forms::TextBox& box, bool enabled);
    void SetHelpPictureEnabled(forms::PictureBox& picture, bool enabled);
    FieldAttribute ShownRange(int f) const;
    void ClearHints();
    void ShowRangeAndUnitHints(int f);
    void StoreValue(int f, double baseValue);
    calc::CalculateCommandLinks CommandLinks();
    // One run of the calculate command, never inside another.
    calc::CalculateOutcome RunOnce(calc::CalculateOutcome (*run)(const calc::CalculateCommandLinks&));
    void TakeHelpValue(const std::string& key, int typeGroup, const std::string& value);

    CalculationWindowContext ctx_;
    std::unique_ptr<forms::Form> form_;
    formhelpers::OwnedControls controls_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    std::unique_ptr<DialogEngineMessages> messages_;
    std::unique_ptr<PipeDataForward> pipeData_;
    std::unique_ptr<ProjectDataForward> projectData_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<IterationDisplayWindow> live_;
    std::unique_ptr<RunInputGate> inputGate_;

    forms::PictureBox* viewPortBox_ = nullptr;
    forms::PictureBox* view_ = nullptr;
    forms::TabControl* tabs_ = nullptr;
    forms::Grid* grid_ = nullptr;
    forms::TextBox* comment_ = nullptr;
    std::array<forms::TextBox*, calc::field::Count> boxes_{};
    bool ShowsOtherUnit(int f) const;
    formhelpers::ShownValues shown_;  // what each option box was given from its value
    std::array<Dimso*, static_cast<std::size_t>(calc::OptionSelector::Count)> selectors_{};
    std::array<forms::TextBox*, calc::result::Count> results_{};
    std::array<Dimso*, calc::result::Count> resultSelectors_{};
    std::vector<Dimso*> gridSelectors_;
    std::vector<double> gridParkedLeft_;                         // outside the visible area
    std::vector<std::pair<forms::Control*, double>> belowGrid_;  // with its designed top
    forms::OptionButton* optDemand_ = nullptr;
    forms::OptionButton* optSupply_ = nullptr;
    forms::OptionButton* optMaximum_ = nullptr;
    forms::OptionButton* optAverage_ = nullptr;
    forms::CommandButton* cmdCalculation_ = nullptr;
    forms::CommandButton* cmdDisplaying_ = nullptr;
    std::vector<forms::PictureBox*> helpPictures_;

    calc::CalculationOptions options_;
    calc::CommitState commit_;
    // -1 while the window's own code writes into its boxes.
    int refreshing_ = 0;
    bool loading_ = false;
    bool unloading_ = false;
    bool keyTyped_ = false;
    bool calculating_ = false;
    bool liveOpenedBeforeRun_ = false;
    bool solutionShown_ = false;  // the inflow labels have their mode wording
    // The inflow pressure the last solve of this window was given (psi).
    std::optional<double> givenInflow_;
    int editingField_ = -1;
    // While the selectors switch together the grid is drawn once at the end.
    int gridBatch_ = 0;
    // A help window's value is on its way into a box.
    bool helpValuePending_ = false;
    std::string helpTopicKey_;
    int helpTypeGroupIndex_ = 0;
    bool densityHelpForCalculation_ = false;
    std::string helpPickedValue_;
};

}  // namespace quella
