#pragma once
// "Tip of the Day": a random line of the tips file, with Next Tip and the
// option to show the window at start-up.

#include "app/shell/tips.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "settings/ini_file_handler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace quella {

class TipWindow {
public:
    // random: the next number in [0, 1); tests pass their own.
    TipWindow(forms::Screen& screen, INIFileHandler& settings, std::filesystem::path tipsFile,
              std::function<double()> random = {});
    ~TipWindow();

    // Shows it modeless; a second Show while it is open only brings it to the front.
    void Show();
    // The window it stands in front of (the main window).
    void SetOwner(forms::Form* owner) { owner_ = owner; }
    void Close();
    bool IsOpen() const { return form_ && form_->isLoaded(); }

    // Controls, for the tests.
    std::string TipText() const;
    bool ShowAtStartupChecked() const;
    void ClickNextTip();
    void ClickShowAtStartup();
    void ClickOK();
    forms::Form* form() const { return form_.get(); }

private:
    void Build();
    void OnLoad();
    void ShowRandomTip();
    void DisplayCurrentTip();

    forms::Screen& screen_;
    INIFileHandler& settings_;
    std::filesystem::path tipsFile_;
    std::function<double()> random_;
    std::mt19937 engine_;
    TipList tips_;
    std::unique_ptr<forms::Form> form_;
    forms::Form* owner_ = nullptr;
    forms::Label* lblTipText_ = nullptr;
    forms::CheckBox* chkLoadTipsAtStartup_ = nullptr;
    forms::CommandButton* cmdNextTip_ = nullptr;
    forms::CommandButton* cmdOK_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella
