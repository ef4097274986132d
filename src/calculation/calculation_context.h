#pragma once
// What the calculation window works with. Kept apart from the window so the
// main window's side can make one without the window's controls.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/interfaces.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "services/color_handler.h"
#include "services/help_service.h"
#include "services/project_data_followers.h"
#include "services/unit_switch.h"
#include "units/ui/dimso_module.h"

class QWidget;

namespace quella {

namespace forms {
class Form;
class MdiForm;
class Screen;
}  // namespace forms

// Everything the window works with; the program owns it.
struct CalculationWindowContext {
    forms::Screen& screen;
    forms::MdiForm& mdiHost;
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    UnitSwitchFlags& unitFlags;
    const FieldAttributes& fieldAttributes;
    const FieldColors& fieldColors;
    DimsoModule& units;
    std::filesystem::path programFolder;  // the pipe library
    MainWindowLink& main;
    ProgressWindowLink& progress;
    ColorHandler* colors = nullptr;
    // The open data windows the engine talks to; nullptr while they are closed.
    std::function<PipeDataWindowLink*()> pipeDataWindow = {};
    std::function<ProjectDataWindowLink*()> projectDataWindow = {};
    std::function<bool(int&, int&)> forwardKeyDown = {};
    std::function<bool(int&, int&)> forwardKeyUp = {};
    std::function<void(const std::string&)> popupBand = {};
    std::function<void(int)> setHelpContext = {};
    std::function<void(int, const std::string&)> setStatusPanel = {};  // panels 2 and 3
    std::function<void(forms::Form&, const std::string&, bool)> restorePlacement = {};
    std::function<void(forms::Form&, const std::string&)> savePlacement = {};
    std::function<void()> writeProjectFile = {};
    // The progress window's top-level widget while it is open: it keeps taking
    // input during a run, when every other window but the live display waits.
    std::function<QWidget*()> progressWidget = {};
    // The progress window takes the focus (the live display closing during a run).
    std::function<void()> focusProgress = {};
    // The field help; without it the help pictures show disabled.
    HelpService* help = nullptr;
    // The window joins the units dialog's list while it is open.
    std::function<void(UnitSwitchWindow*, forms::Form*)> joinUnitSwitch = {};
    std::function<void(UnitSwitchWindow*)> leaveUnitSwitch = {};
    // The window became the active data window.
    std::function<void(UnitSwitchWindow*)> activated = {};
    // What the project data window tells the open windows; joined while open.
    ProjectDataFollowers* followers = nullptr;
};

}  // namespace quella
