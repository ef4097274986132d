#pragma once
// norvaneupd: the silent start-up check and the main window listing the
// maker's programs that have a section in NorvaneUpd.ini.

#include "updater/update_manager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace quella {
namespace forms {
class Screen;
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

class UpdateManagerWindow {
public:
    UpdateManagerWindow(forms::Screen& screen, UpdateManagerLinks links, const UpdaterCommand& command);
    ~UpdateManagerWindow();

    QWidget* widget() const;
    void Show();
    // Rebuilds the list from NorvaneUpd.ini, keeping the selected program.
    void Refill();
    void CheckNow();
    void ShowOptions();

    QTreeWidget* List() const { return list_; }
    std::string StatusText() const;
    std::string SelectedKey() const;
    QPushButton* CheckNowButton() const { return checkNow_; }
    QPushButton* OptionsButton() const { return options_; }

private:
    forms::Screen& screen_;
    UpdateManagerLinks links_;
    std::unique_ptr<QWidget> window_;
    QTreeWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* checkNow_ = nullptr;
    QPushButton* options_ = nullptr;
};

// The dialog of a newer version, with a button to the download page.
void ShowAvailableDialog(const std::string& text, const std::string& page);

// The whole program, from its arguments; its exit code.
int RunUpdateManager(int argc, char** argv);

}  // namespace updater
}  // namespace quella
