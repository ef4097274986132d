#pragma once
// "Select Data Units": US (IP) or SI. OK stores the choice and converts every
// open data window (UnitSystemSwitch); Cancel and Esc change nothing. Modeless,
// owned by the main window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "services/unit_switch.h"

namespace quella {

class DataUnitsDialog {
public:
    struct Links {
        // The open data windows in the order they were loaded.
        std::function<std::vector<UnitSwitchWindow*>()> openWindows;
        // The data window activated last, or nullptr.
        std::function<UnitSwitchWindow*()> activeWindow;
        // The main window's menu bar: true when it used the key.
        std::function<bool(int& keyCode, int& shift)> forwardKeyDown;
        std::function<bool(int& keyCode, int& shift)> forwardKeyUp;
    };

    DataUnitsDialog(forms::Screen& screen, DialogService& dialogs, UnitSystemSwitch& unitSwitch,
                    const ProgramState& state, Links links);
    ~DataUnitsDialog();
    DataUnitsDialog(const DataUnitsDialog&) = delete;
    DataUnitsDialog& operator=(const DataUnitsDialog&) = delete;

    // Loads the dialog, centres it over the owner, makes it an owned window and
    // shows it modeless. The settings path of the call is not needed here.
    void ShowDataUnitsDialog(forms::Form* owner);

    forms::Form& form() { return form_; }
    forms::OptionButton& OptUS() { return *optUS_; }
    forms::OptionButton& OptSI() { return *optSI_; }
    forms::CommandButton& CmdOK() { return *cmdOK_; }
    forms::CommandButton& CmdCancel() { return *cmdCancel_; }
    bool Changed() const { return changed_; }

private:
    void OnLoad();
    void OnOK();

    forms::Screen& screen_;
    DialogService& dialogs_;
    UnitSystemSwitch& switch_;
    const ProgramState& state_;
    Links links_;
    forms::Form form_;
    forms::Frame* frame_ = nullptr;
    forms::OptionButton* optUS_ = nullptr;
    forms::OptionButton* optSI_ = nullptr;
    forms::CommandButton* cmdOK_ = nullptr;
    forms::CommandButton* cmdCancel_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    bool changed_ = false;
};

}  // namespace quella
