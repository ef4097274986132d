#pragma once
// Joins the data windows built in their own folders to the main window: each
// is created the first time its tool opens it, then kept; the file commands
// commit and refill it, and the units dialog converts it while it is open.

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/interfaces.h"
#include "nodes/model/links.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "project/pipelibrary.h"
#include "services/color_handler.h"
#include "services/help_service.h"
#include "services/project_data_followers.h"
#include "services/unit_switch.h"
#include "settings/ini_file_handler.h"
#include "units/ui/dimso_module.h"

namespace quella {

class MainWindow;
class HelpService;
namespace forms {
class Screen;
}

// What every data window is made with.
struct DataWindowJoin {
    forms::Screen& screen;
    DialogService& dialogs;
    ProgramState& state;
    const FieldAttributes& attributes;
    const FieldColors& fieldColors;
    DimsoModule& units;
    ColorHandler& colors;
    HelpService* help = nullptr;  // the field help, when there is one
};

struct ProjectDataJoin : DataWindowJoin {
    Project& project;
    ProjectSession& session;
    UnitSwitchFlags& unitFlags;
    ProjectDataFollowers& followers;
};

struct PipeLibraryJoin : DataWindowJoin {
    PipeLibrary& library;                 // the shared library, replaced after a successful save
    std::filesystem::path programFolder;  // where PIPE.DAT is
    // The Copy Pipe list: the library number to copy from, or nullopt.
    std::function<std::optional<int>()> pickPipeToCopy{};
};

struct NodeEditorJoin : DataWindowJoin {
    ProfileAccessorBase& settings;  // QUELLA.ini
    Project& project;
    PipeDataWindowLink& pipeData;
};

// frmGPD under "ToolGPD". Returns the engine's view of the window, valid while
// the main window lives.
ProjectDataWindowLink& JoinProjectDataWindow(MainWindow& main, const ProjectDataJoin& join);
// frmEEPipeLibrary under "ToolPipeDB".
void JoinPipeLibraryWindow(MainWindow& main, const PipeLibraryJoin& join);
// frmNodalEditor under "ToolNodalEditor", joined to the pipe data window both
// ways. Returns the editor as the pipe data window and Global Edit reach it.
nodes::NodeEditorLink& JoinNodeEditor(MainWindow& main, const NodeEditorJoin& join);

}  // namespace quella
