#pragma once
// Joins the project data window (frmGPD) to the main window: created the first
// time its tool opens it, then kept; the file commands commit and refill it,
// the units dialog converts it, and the engine reaches it through EngineLink.

#include "app/services/color_handler.h"
#include "app/services/project_data_followers.h"
#include "app/services/unit_switch.h"
#include "engine/interfaces.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "units/ui/dimso_module.h"

namespace quella {

class MainWindow;
class ProjectDataWindow;
namespace forms {
class Screen;
}

struct ProjectDataJoin {
    forms::Screen& screen;
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    const FieldAttributes& attributes;
    const FieldColors& fieldColors;
    DimsoModule& units;
    UnitSwitchFlags& unitFlags;
    ColorHandler& colors;
    ProjectDataFollowers& followers;
};

// The engine's view of the window; valid while the main window lives.
ProjectDataWindowLink& JoinProjectDataWindow(MainWindow& main, const ProjectDataJoin& join);

}  // namespace quella
