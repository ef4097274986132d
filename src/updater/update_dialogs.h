#pragma once
// The hand-off's two dialogs: "Check for Update" (Yes, No, Options...) and the
// per-program update options, shared by the main program and the update manager.

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "updater/checkup_common.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quella::updater {

// "<key> - Update Options": ask, check automatically or don't check at start-up,
// and whether equipment updates are reported too. OK writes the options.
class UpdateOptionsDialog {
public:
    UpdateOptionsDialog(forms::Screen& screen, forms::Form* owner, std::filesystem::path ini, std::string key,
                        KeyTable table = KeyTable::MainProgram);
    ~UpdateOptionsDialog();

    void Load() { form_.load(); }
    // Modal over the owner; with topmost the dialog is not owned but stays in front.
    void ShowOptions(bool topmost);

    forms::Form& form() { return form_; }
    forms::OptionButton& OptStartup(int index) { return *optStartup_[static_cast<std::size_t>(index)]; }
    forms::CheckBox& ChkHVACNotify() { return *chkNotify_; }
    forms::Label& LblInstructions() { return *lblInstructions_; }
    forms::CommandButton& CmdOK() { return *cmdOK_; }
    forms::CommandButton& CmdCancel() { return *cmdCancel_; }

private:
    void OnLoad();
    void ApplyEnablingRule();

    forms::Screen& screen_;
    forms::Form* owner_;
    std::filesystem::path ini_;
    std::string key_;
    KeyTable table_;
    forms::Form form_;
    forms::Frame* fraMain_ = nullptr;
    forms::Label* lblInstructions_ = nullptr;
    std::array<forms::OptionButton*, 3> optStartup_{};
    forms::CheckBox* chkNotify_ = nullptr;
    forms::CommandButton* cmdOK_ = nullptr;
    forms::CommandButton* cmdCancel_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

// The update manager's options of one program: over its window (owned), or
// topmost and unowned from the dialogs of its start-up check.
void ShowUpdateOptionsForProgram(forms::Screen& screen, const std::filesystem::path& ini, const std::string& key,
                                 forms::Form* owner, bool topmost);

// "Check for Update": "Would you like to see if an update is available for <key>?"
class UpdateAskDialog {
public:
    struct Links {
        std::function<void()> yes;                             // RunUpdateCheck(false, index)
        std::function<void(forms::Form& asking)> showOptions;  // the options dialog over this one
    };
    UpdateAskDialog(forms::Screen& screen, forms::Form* owner, std::string key, Links links);
    ~UpdateAskDialog();

    void Load() { form_.load(); }
    void ShowAsk() { form_.ShowModal(); }

    forms::Form& form() { return form_; }
    forms::Label& LblInstructions() { return *lblInstructions_; }
    forms::CommandButton& CmdYes() { return *cmdYes_; }
    forms::CommandButton& CmdNo() { return *cmdNo_; }
    forms::CommandButton& CmdOptions() { return *cmdOptions_; }

private:
    void Close();

    forms::Screen& screen_;
    forms::Form* owner_;
    std::string key_;
    Links links_;
    forms::Form form_;
    forms::Label* lblInstructions_ = nullptr;
    forms::CommandButton* cmdYes_ = nullptr;
    forms::CommandButton* cmdNo_ = nullptr;
    forms::CommandButton* cmdOptions_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella::updater
