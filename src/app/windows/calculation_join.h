#pragma once
// Joins the calculation window to the main window: its tool, the file
// commands' commit and refill, the units dialog's list and the engine's links.

#include <filesystem>
#include <memory>

#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "services/color_handler.h"
#include "services/unit_switch.h"
#include "units/ui/dimso_module.h"

namespace quella {

class MainWindow;
class HelpService;
class DialogService;
class ProjectDataFollowers;
class ProjectDataWindowLink;
class PipeDataWindowLink;

struct CalculationJoin {
    MainWindow& main;
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    UnitSwitchFlags& unitFlags;
    const FieldAttributes& fieldAttributes;
    const FieldColors& fieldColors;
    ColorHandler& colors;
    DimsoModule& units;
    std::filesystem::path programFolder;
    ProjectDataWindowLink& projectData;
    PipeDataWindowLink& pipeData;
    ProjectDataFollowers& followers;
    HelpService* help = nullptr;  // the field help, when there is one
};

void JoinCalculationWindow(const CalculationJoin& join);

}  // namespace quella
