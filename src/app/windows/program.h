#pragma once
// The program: single instance, the start-up set-up, the splash and the main
// window, in that order. `Program` is the one place that builds the main window
// and joins every window to it; the process and the end-to-end tests both start
// the program through it, so a test gets the same links, bands, menus and key
// forwarding a user gets.

#include "platform/files/safe_files.h"
#include "settings/desktop_locations.h"

#include <functional>
#include <memory>
#include <string>

namespace quella {

class DialogService;
class MainWindow;
struct Project;
struct ProgramState;
struct PipeLibrary;
namespace forms {
class Screen;
}

// What differs between a start by the user and a start by a test: the dialog
// service (a test scripts the answers), the folders (a test's temporary home)
// and the command line.
struct ProgramSetup {
    DialogService& dialogs;
    DesktopEnvironment desktop;
    // The source tree's data/ folder, used when the program runs from the build tree.
    std::string sourceDataFolder;
    // The command line after the program's name, as one text: the project to open.
    std::string commandLine;
    std::string workingFolder;
    // Hands an address to the desktop; empty: the desktop services.
    std::function<bool(const std::string& url)> openAddress = {};
    // Runs when the main window has ended; empty: the application quits.
    std::function<void()> onEnded = {};
};

class Program {
public:
    enum class Readiness { Ready, AlreadyRunning, SetupFailed };

    // Builds every window and joins it; nothing is shown yet.
    explicit Program(ProgramSetup setup);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Whether the set-up completed; when not, nothing was built but the message shown.
    Readiness Ready() const;

    // Shows the splash, which hands over to the main window; without the splash
    // the main window loads and shows at once (its load opens the start-up project).
    void Start(bool withSplash = true);

    MainWindow& Main();
    forms::Screen& Screen();
    // The records and the program-wide flags as they stand, for the end-to-end
    // tests to read what a key stored without saving.
    const Project& ProjectHeld() const;
    const ProgramState& StateHeld() const;
    const PipeLibrary& LibraryHeld() const;
    // How File > Print's PDF file and the DXF graph are written:
    // WriteFileThroughOwnLinks, or a stand-in of the end-to-end tests that
    // watches the write's steps.
    void SetReportFileWriter(FileWriter writer);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Runs the program until the main window has closed; the process's exit code.
int RunQuella(int argc, char** argv, const std::string& sourceDataFolder);

}  // namespace quella
