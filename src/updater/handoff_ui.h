#pragma once
// The main program's side of the hand-off: the ask dialog over the main window
// and the start of norvaneupd as a process of its own.

#include "updater/checkup_common.h"

#include <functional>

namespace quella {
namespace forms {
class Form;
class Screen;
}  // namespace forms

namespace updater {

class ProgramUpdateCheck final : public UpdateHandOffUi {
public:
    struct Links {
        // Where the settings file and the update manager are, looked up at every call.
        std::function<UpdateHandOffPlaces()> places;
        // Starts a program detached; empty: a detached process of the system.
        std::function<bool(const std::filesystem::path&, const std::vector<std::string>&)> start;
        // Shows the ask dialog; empty: the "Check for Update" dialog, modal over the main window.
        std::function<void(const std::string& key, int index)> ask;
    };
    ProgramUpdateCheck(forms::Screen& screen, forms::Form* mainWindow, Links links);

    // RunUpdateCheck for the main program: at start-up (load step) or from the tool.
    void Run(bool startup);

    void AskAboutUpdateCheck(const std::string& key, int programIndex) override;
    bool StartUpdateManager(const std::filesystem::path& program, const std::vector<std::string>& args) override;

private:
    forms::Screen& screen_;
    forms::Form* mainWindow_;
    Links links_;
};

// The update manager beside the running program.
std::filesystem::path UpdateManagerBeside(const std::filesystem::path& executable);

}  // namespace updater
}  // namespace quella
