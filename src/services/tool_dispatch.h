#pragma once
// The main window's tool dispatch: a tool name (exact, case-sensitive) to the
// command it runs, in the order the names are compared; the recent-project
// tools; and the tools that need an open project.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella {

enum class ToolCommand {
    FileNew,
    FileOpen,
    ConvertOlderProject,
    SaveToOlderProject,
    ImportFromAutocad,
    ReadFromDwg,
    CalculatedSizesToDwg,
    FileClose,
    FileSave,
    FileSaveAs,
    FileExit,
    ProjectData,
    PipeData,
    NodalEditor,
    Calculation,
    PipeLibrary,
    PumpDatabase,
    ReportOptions,
    DxfGraph,
    QuickPreview,
    QuickPrint,
    PrinterSetup,
    LauncherProgram,
    Options,
    Units,
    ProjectExplorer,
    SystemCalculator,
    BranchLineCalculator,
    SprinklerCalculator,
    AlignTop,
    AlignLeft,
    AlignRight,
    AlignBottom,
    CustomizeToolbar,
    HelpContents,
    HelpSearch,
    HelpOverview,
    Readme,
    Tutorial,
    TipOfTheDay,
    HelpFaq,
    SupportMail,
    CheckForUpdate,
    AboutNorvane,
    AboutQuella,
    WebFreeSoftware,
    WebNewsRoom,
    WebProgramUpdates,
    WebTrainingServices,
    WebHomePage,
};

struct ToolDispatchEntry {
    const char* tool;
    ToolCommand command;
};

// Every entry, in the order of comparison.
const std::vector<ToolDispatchEntry>& ToolDispatchTable();

// The command of a tool name; nullopt for any other name (menu titles,
// sub-menus, the Edit and Window tools, the recent-project tools).
std::optional<ToolCommand> LookupToolCommand(std::string_view toolName);

// For a name containing "RecentFile" that matched no table entry: the number
// read after its first ten characters ("RecentFile3" gives 3, 0 when no
// number follows). nullopt for other names.
std::optional<int> RecentFileToolNumber(std::string_view toolName);

// A tool addressed through the menu band that holds it.
struct BandTool {
    const char* band;
    const char* tool;
};

// The tools that need an open project. Enabling covers all of them; disabling
// leaves the pipe library and pump database tools as they are.
std::vector<BandTool> ProjectTools(bool forEnabling);

}  // namespace quella
