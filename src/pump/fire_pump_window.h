#pragma once
// "Fire Pump Database" (frmFirePump): the pump database Pump.dat as a list of
// names, the five curve points of one pump, the fitted curve's equation, and
// the project's pump curve.
//
// Database mode (the main window's command) edits the database; apply mode (a
// pump row of the pipe data window) hands a curve to the project. The points
// are kept as values in gpm and psi; the boxes show them in the units of the
// two selectors. The project's pump fields are written only when the window
// closes in apply mode, always in gpm and psi.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formhelpers/shown_values.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/files/safe_files.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/pumpcurve.h"
#include "project/pumpdatabase.h"
#include "project/records.h"
#include "pump/core/pumpquestions.h"
#include "services/fire_pump_link.h"
#include "services/help_service.h"
#include "services/unit_switch.h"
#include "services/wiring_report.h"

namespace quella {

class ColorHandler;
class Dimso;
class DimsoModule;
class PumpCurveWindow;

class FirePumpWindow final : public UnitSwitchWindow, public FirePumpLink, public HelpReply, private PumpWindowSide {
public:
    struct Context {
        forms::Screen& screen;
        DialogService& dialogs;
        Project& project;
        ProgramState& state;
        UnitSwitchFlags& flags;
        DimsoModule& units;
        const FieldAttributes& fields;
        std::filesystem::path programFolder;
    };
    struct Links {
        // The main window the window is a child of (nullptr: a plain window).
        std::function<forms::MdiForm*()> mainWindow;
        // Status bar panels 2 (range) and 3 (units).
        std::function<void(int panel, const std::string& text)> setPanelText;
        std::function<bool(int& keyCode, int& shift)> forwardKeyDown;
        std::function<bool(int& keyCode, int& shift)> forwardKeyUp;
        // The units dialog's list of open windows.
        std::function<void(UnitSwitchWindow*)> joinUnitList;
        std::function<void(UnitSwitchWindow*)> leaveUnitList;
        std::function<void(UnitSwitchWindow*)> activated;
        // The main window's help context: the fire pump topic while it is in front.
        std::function<void(int context)> setHelpContext;
        ColorHandler* colors = nullptr;
        // The pipe data window, when it is built.
        PumpRowsView* pipeRows = nullptr;
        // Field help: Copy asks it for the "FirePumpCopyPump" list, whose pick
        // comes back to CopyPump; while there is none, Copy stays disabled.
        HelpService* help = nullptr;
        // How Pump.dat is written (WriteFileThroughOwnLinks; tests stand in for a failing disk).
        PumpFileWriter writer;

        // The links left empty, told on the window when it opens (after the
        // links handed in later), for the program's wiring check.
        std::vector<std::string> Unset() const
        {
            return UnsetOfEvery<Links>({{bool(mainWindow), "mainWindow"},
                                        {bool(setPanelText), "setPanelText"},
                                        {bool(forwardKeyDown), "forwardKeyDown"},
                                        {bool(forwardKeyUp), "forwardKeyUp"},
                                        {bool(joinUnitList), "joinUnitList"},
                                        {bool(leaveUnitList), "leaveUnitList"},
                                        {bool(activated), "activated"},
                                        {bool(setHelpContext), "setHelpContext"},
                                        {colors != nullptr, "colors"},
                                        {pipeRows != nullptr, "pipeRows"},
                                        {help != nullptr, "help"},
                                        {bool(writer), "writer"}});
        }
    };

    FirePumpWindow(Context context, Links links);
    ~FirePumpWindow() override;
    FirePumpWindow(const FirePumpWindow&) = delete;
    FirePumpWindow& operator=(const FirePumpWindow&) = delete;

    // Links the windows built later hand in.
    void SetPipeRowsView(PumpRowsView* rows) { links_.pipeRows = rows; }
    void SetHelp(HelpService* help);

    // The main window's command: database mode, the window opened, restored or fronted.
    void OpenDatabaseMode();
    // FirePumpLink: a pump row of the pipe data window opens the window in
    // apply mode, or gives it the focus when it is open.
    void OpenForPumpRow() override;
    bool IsFirePumpWindowOpen() const override { return pump_.IsOpen(); }
    void FrontFirePumpWindow() override;
    bool IsOpen() const { return pump_.IsOpen(); }
    // The program is ending: an apply-mode window stores into the project
    // before the project's save question.
    void CommitForExit();
    bool DatabaseMode() const { return pump_.DatabaseMode(); }
    // Closes as the close box does; false when the user stayed.
    bool Close();
    // The program ends: the closing stores without asking to stay.
    void CloseForExit();

    // The copy list's answer: the pump chosen (its list text) and the new name.
    void CopyPump(const std::string& pickedName, const std::string& newName);
    // The pump list's entries, in order (the copy list shows them).
    std::vector<std::string> ListedPumpNames() const;

    // HelpReply: the copy list hands back the pump chosen and the name typed.
    void ApplyHelpValue(const HelpRequest&, const std::string&) override {}
    void ApplyHelpValues(const HelpRequest& request, const std::string& value, const std::string& second) override;
    void HelpClosed(const HelpRequest&) override {}

    // UnitSwitchWindow
    UnitWindowKind UnitKind() const override { return UnitWindowKind::FirePump; }
    void Commit() override {}
    void ConvertSelectors(int group) override;
    void Refill() override { ShowModelInBoxes("##0.0##"); }

    // The window's parts, for the composition and tests.
    forms::Form& form() { return form_; }
    forms::ComboBox& PumpList() { return *cboPumpDescription_; }
    forms::TextBox& FlowBox(int i) { return *text1_[static_cast<std::size_t>(i)]; }
    forms::TextBox& PressureBox(int i) { return *text2_[static_cast<std::size_t>(i)]; }
    Dimso& FlowUnits() { return *dimsoFlow_; }
    Dimso& PressureUnits() { return *dimsoPressure_; }
    forms::Label& Equation() { return *label3_; }
    forms::Label& Explanation() { return *label1_; }
    forms::CommandButton& CalculateButton() { return *calculate_; }
    forms::CommandButton& ShowCurveButton() { return *cmdShowPumpCurve_; }
    forms::CommandButton& AddButton() { return *cmdAdd_; }
    forms::CommandButton& SaveButton() { return *cmdSave_; }
    forms::CommandButton& CopyButton() { return *cmdCopy_; }
    forms::CommandButton& DeleteButton() { return *cmdDel_; }
    forms::CommandButton& OKButton() { return *okButton_; }
    forms::CommandButton& CancelButton() { return *cancelButton_; }
    forms::CommandButton& ManualInputButton() { return *cmdUserDefined_; }
    PumpCurveWindow& CurvePlot() { return *plot_; }
    bool PumpChanged() const { return pump_.changed; }
    const std::array<double, 5>& CurveCoefficients() const { return curveCoefficients_; }
    std::filesystem::path DatabaseFile() const;

private:
    void ShowOpened();
    void HoldShownControls();

    void BuildControls();
    void OnLoad();
    void OnQueryUnload(int& cancel, forms::UnloadMode mode);
    void OnKeyDown(int& keyCode, int shift);
    void OnKeyPress(int& charCode);
    void OnPumpClick();
    void OnPumpListLeave();
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnSave();
    void OnManualInput();
    void OnCancel();
    void OnOK();
    void OnShowPumpCurve();
    void Calculate();

    // Point boxes.
    void OnBoxChange(int column, int i);
    void OnBoxGotFocus(int column);
    void OnBoxKeyDown(int column, int i, int& keyCode);
    void OnBoxKeyPress(int column, int i, int& charCode);
    void OnBoxLostFocus(int column, int i);
    void OnUnitsChanged(int column);
    FieldAttribute DisplayRange(int column) const;
    forms::TextBox& Box(int column, int i);
    Dimso& Selector(int column);

    // Values: the box's number in the unit shown, and the stored gpm or psi.
    double ShownValue(int column, int i) const;
    double ToBase(int column, double shown) const;
    double FromBase(int column, double base) const;
    void SetBoxValue(int column, int i, std::optional<double> base, const char* mask);
    void ShowModelInBoxes(const char* mask);
    void ShowRecordPoints(const PumpRecord& record, const char* mask);
    void ClearPoints();
    void SetUnitGroup(int group);

    bool SavePump();
    // Takes a just-added list entry away again when its write failed.
    void DropUnsavedEntry(int at);
    void ShowRefusedWrite(const FileResult& r);
    void UpdateRecordButtons();
    bool AcceptNewName(std::string& name);

    void MarkPumpRows(bool curveInUse);

    // PumpWindowSide: what the questions ask of the window.
    bool AskYes(PumpQuestion question) override;
    void SaveShownPump() override { SavePump(); }
    int ListedPumps() const override { return cboPumpDescription_->ListCount(); }
    void ChooseNoPump() override { cboPumpDescription_->setListIndex(-1); }
    void ChooseLastChosenPump() override;
    bool CurvePointsPresent() const override;
    bool CurveShown() const override { return !label3_->Caption().empty(); }
    void DropProjectCurve() override;
    bool HandCurveOver() override;
    void StoreIntoProject() override;
    bool Unload() override { return form_.unload(forms::UnloadMode::FormCode); }

    Context ctx_;
    Links links_;
    forms::Form form_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    forms::Label* lblPumpPrompts_ = nullptr;
    forms::ComboBox* cboPumpDescription_ = nullptr;
    forms::CommandButton* cmdUserDefined_ = nullptr;
    forms::Label* label1_ = nullptr;
    forms::Label* label2_ = nullptr;
    forms::Label* label3_ = nullptr;
    forms::Label* label4_ = nullptr;
    forms::Label* label6_ = nullptr;
    Dimso* dimsoFlow_ = nullptr;
    Dimso* dimsoPressure_ = nullptr;
    std::array<forms::TextBox*, 5> text1_{};
    std::array<forms::TextBox*, 5> text2_{};
    forms::CommandButton* calculate_ = nullptr;
    forms::CommandButton* cmdShowPumpCurve_ = nullptr;
    forms::CommandButton* cmdAdd_ = nullptr;
    forms::CommandButton* cmdSave_ = nullptr;
    forms::CommandButton* cmdCopy_ = nullptr;
    forms::CommandButton* cmdDel_ = nullptr;
    forms::CommandButton* okButton_ = nullptr;
    forms::CommandButton* cancelButton_ = nullptr;
    std::unique_ptr<PumpCurveWindow> plot_;

    // The points in gpm (column 0) and psi (column 1); nullopt for an empty box.
    std::array<std::array<std::optional<double>, 5>, 2> points_{};
    formhelpers::ShownValues shown_;  // what each point box was given from its point

    // Window state; it lives as long as the program.
    PumpRecord pumpBuffer_;
    // The shown pump, the mode, the closing and the guards: what the questions decide by.
    PumpQuestions pump_;
    // List position of the pump the boxes show (-1 none): where Save writes.
    int shownIndex_ = -1;
    // List position of the last choice in the list: a closing in database mode chooses it again.
    int lastPumpListIndex_ = -1;
    // The coefficients of the last fit in the units shown, and of the same
    // points in gpm and psi (what the project receives).
    std::array<double, 5> curveCoefficients_{};
    std::array<double, 5> baseCoefficients_{};
};

}  // namespace quella
