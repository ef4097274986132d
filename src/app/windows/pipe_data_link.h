#pragma once
// Joins the pipe data window (frmEEPipeData) to the main window: created the
// first time its tool opens it, then kept for the program run; the file
// commands commit and refill it, the units dialog switches it, the project
// data window relabels it, and the engine reaches it through the link returned.

#include <filesystem>

#include "app/services/color_handler.h"
#include "app/services/project_data_followers.h"
#include "app/services/unit_switch.h"
#include "engine/interfaces.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fieldattributes.h"
#include "project/pipelibrary.h"
#include "units/ui/dimso_module.h"

namespace quella {

class MainWindow;
class ProfileAccessorBase;
namespace forms {
class Screen;
}

struct PipeDataJoin {
    forms::Screen& screen;
    DialogService& dialogs;
    ProfileAccessorBase& settings;
    Project& project;
    ProgramState& state;
    UnitSwitchFlags& unitFlags;
    const PipeLibrary& pipeLibrary;
    const FieldAttributes& attributes;
    DimsoModule& units;
    ColorHandler& colors;
    ProjectDataFollowers& followers;
    // The shipped files (MarkInflow.bmp).
    std::filesystem::path pictureFolder;
};

// The engine's view of the window; valid while the main window lives.
PipeDataWindowLink& JoinPipeDataWindow(MainWindow& main, const PipeDataJoin& join);

}  // namespace quella
