#pragma once
// The splash: the logo and the version for one second, or until a click or a
// key, then the main window is shown. The main window's load closes it.

#include "app/shell/splash_handover.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quella {

class SplashWindow {
public:
    // showMainWindow runs once, at the hand-over.
    SplashWindow(forms::Screen& screen, std::string logoPath, std::string versionText,
                 std::function<void()> showMainWindow);
    ~SplashWindow();

    void Show();
    void Unload();
    bool IsLoaded() const { return form_.isLoaded(); }

    // The timer's tick, a click (which hides the splash first) and a key.
    void TimerTick() { HandOverToMainWindow(); }
    void UserClicked();
    void UserPressedKey() { HandOverToMainWindow(); }

    forms::Form& form() { return form_; }

private:
    void OnLoad();
    void HandOverToMainWindow();

    forms::Screen& screen_;
    std::string logoPath_;
    std::string versionText_;
    std::function<void()> showMainWindow_;
    SplashHandOver handOver_;
    forms::Form form_;
    forms::PictureBox* imgLogo_;
    forms::Label* lblTitle_;
    forms::Label* lblVersion_;
    forms::Label* lblWarning_;
    forms::Timer* timer_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella
