#pragma once
// norvaneupd: the silent start-up check and the main window listing the
// maker's programs that have a section in NorvaneUpd.ini.

#include "updater/update_manager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quella {
namespace forms {
class CommandButton;
class Form;
class Frame;
class ListView;
class PictureBox;
class Screen;
class TextBox;
}  // namespace forms
namespace formhelpers {
class HorizontalSplitter;
}

namespace updater {

// What the update manager shows and reads; the program's own, or a test's.
struct UpdateManagerLinks {
    std::filesystem::path ini;  // NorvaneUpd.ini; "" when no common folder is known
    // Reads the update information at its source.
    std::function<std::optional<std::string>(const std::string& url)> fetch;
    // "Version ... is available": "Open Download Page" and "Close".
    std::function<void(const std::string& text, const std::string& page)> showAvailable;
};

// Every start naming a known key records that the update manager was called
// for it (CanCallCheckUpOnStartup). Then the silent check or the main window.
void RecordCall(const UpdaterCommand& command, const std::filesystem::path& ini);

// The silent start-up check: only option 1 reads the source; the dialog comes
// only for a newer version. Always 0: nothing is reported back.
int RunSilentCheck(const UpdaterCommand& command, const UpdateManagerLinks& links);

// The window: the programs above a splitter bar, what the last check found
// below it, and Check Now, Options... and Close under both.
class UpdateManagerWindow {
public:
    UpdateManagerWindow(forms::Screen& screen, UpdateManagerLinks links, const UpdaterCommand& command);
    ~UpdateManagerWindow();

    forms::Form& form() { return *form_; }
    QWidget* widget() const;
    void Show();
    // Rebuilds the list from NorvaneUpd.ini, keeping the selected program.
    void Refill();
    // Reads the update information for the selected program, with the busy
    // pointer for as long as it takes.
    void CheckNow();
    // The selected program's options, over this window.
    void ShowOptions();

    forms::ListView& List() { return *list_; }
    std::string StatusText() const;
    std::string SelectedKey() const;
    forms::CommandButton& CheckNowButton() { return *checkNow_; }
    forms::PictureBox& Panes() { return *panes_; }
    forms::TextBox& Status() { return *status_; }

    // The bar keeps this much of the list above it and of the status below it.
    static constexpr long ListMinimumHeight = 900;
    static constexpr long StatusMinimumHeight = 600;

private:
    void Arrange();

    forms::Screen& screen_;
    UpdateManagerLinks links_;
    std::unique_ptr<forms::Form> form_;
    std::unique_ptr<forms::PictureBox> panes_;
    std::unique_ptr<forms::ListView> list_;
    std::unique_ptr<forms::Frame> bar_;
    std::unique_ptr<forms::TextBox> status_;
    std::unique_ptr<forms::CommandButton> checkNow_;
    std::unique_ptr<forms::CommandButton> options_;
    std::unique_ptr<forms::CommandButton> close_;
    std::unique_ptr<formhelpers::HorizontalSplitter> splitter_;
};

// The dialog of a newer version, with a button to the download page and,
// when options is set, one to the program's update options.
void ShowAvailableDialog(const std::string& text, const std::string& page, const std::function<void()>& options = {});

// The whole program, from its arguments; its exit code.
int RunUpdateManager(int argc, char** argv);

}  // namespace updater
}  // namespace quella
