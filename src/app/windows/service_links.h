#pragma once
// The form services joined to the main window: the Edit and Window menu
// handlers, and the Options and "Select Data Units" dialogs behind the Tools
// menu. The program owns one and keeps it while the main window lives.

#include "app/options/options_dialog.h"
#include "app/shell/startup.h"
#include "components/ui/color_selector.h"
#include "project/filecommands.h"
#include "services/color_handler.h"
#include "services/data_units_dialog.h"
#include "services/unit_switch.h"
#include "services/window_links.h"

#include <memory>

namespace quella {

class MainWindow;

// The factories the main window calls as it loads.
MenuHandlerFactories FormMenuHandlers(forms::Screen& screen);

struct ServiceContext {
    forms::Screen& screen;
    DialogService& dialogs;
    ProfileAccessorBase& settings;
    ColorHandler& colors;
    ProgramState& state;
    Project& project;
    ProjectSession& session;
    ShellGlobals& globals;
    UnitSwitchFlags& unitFlags;
};

class ServiceWindows {
public:
    ServiceWindows(ServiceContext context, MainWindow& main);
    ~ServiceWindows();
    ServiceWindows(const ServiceWindows&) = delete;
    ServiceWindows& operator=(const ServiceWindows&) = delete;

    // Registers the Options and Units commands with the main window.
    void Join();

    void ShowOptions();
    void ShowUnits();
    // The dialogs once first opened, else nullptr.
    OptionsDialog* Options() { return options_.get(); }
    DataUnitsDialog* Units() { return units_.get(); }

private:
    ServiceContext ctx_;
    MainWindow& main_;
    ColorPickerShared picker_;
    UnitSystemSwitch unitSwitch_;
    std::unique_ptr<OptionsDialog> options_;
    std::unique_ptr<DataUnitsDialog> units_;
};

}  // namespace quella
