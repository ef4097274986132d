/*
 * Prepares folders, settings and project state before a window exists. InitializeGlobalSettings
 * runs in a fixed order: locate the folders, point the settings accessor at the INI file, write
 * first-start defaults, then read options and fill the records. A failure to locate the folders
 * ends it early.
 */
#include "app/shell/startup.h"

#include "app/shell/options_defaults.h"
#include "project/numbers.h"

namespace quella {

std::string ProgramVersionText() { return VersionText; }

void SetStartupProjectRecords(Project& project)
{
    // A throwaway state: the defaults call needs one, and the caller's ProgramState is left
    // untouched.
    ProgramState fresh;
    SetNewProjectDefaults(project, fresh);
    // No project is open yet: the header carries no version.
    project.ProjectHeader.OldProgramVersion = 0;
    project.ProjectHeader.ProgramVersion = 0;
    // Set after SetNewProjectDefaults, so these values win over whatever it chose.
    auto& s = project.SystemData;
    s.DefaultPipeMaterial = 4;
    s.DefaultKFactor = 5.6f;
    s.MaximumAreaPerSprinkler = 130;
    s.SprinklerSystemType = "wet";
    s.PrimaryTypeOfDischarge = "Sprinkler";
}

std::string WithTrailingSlash(const std::filesystem::path& folder)
{
    std::string t = folder.string();
    if (t.empty() || t.back() != '/') t += '/';
    return t;
}

bool InitializeGlobalSettings(StartupFolders& folders, const std::filesystem::path& shippedFolder, FolderLocateUi& ui,
                              INIFileHandler& settings, Project& project, ProgramState& state, ProjectSession& session,
                              ShellGlobals& globals)
{
    // Both flags are still set on return, also when the result is false; nothing in this function
    // clears them.
    globals.StartingUp = true;
    session.StartingUp = true;
    globals.ShippedFolder = shippedFolder;
    const auto established = EstablishFolders(folders, shippedFolder, ui);
    if (!established) return false;
    globals.ProgramFolder = WithTrailingSlash(established->programFolder);
    session.ProjectFolder = WithTrailingSlash(established->projectFolder);
    globals.CommonFolder = WithTrailingSlash(established->commonFolder);
    globals.VersionText = ProgramVersionText();
    session.ProjectOpen = false;
    globals.IniFilePath = folders.ProgramIniFile().string();
    folders.SetIniFilePath(globals.IniFilePath);
    session.ExitingProgram = false;
    session.OpenFromRecentList = false;
    // Must precede the writes and reads below, which go through this accessor and its file.
    settings.SetAppProfileFileName(globals.IniFilePath);

    globals.FirstStart = !established->provision.settingsFileExisted;
    if (globals.FirstStart) WriteOptionDefaults(settings);

    globals.ShowDefaultColors = settings.MyGetAppProfileBoolean("Colors", "ShowDefaultColors", true);
    SetStartupProjectRecords(project);
    globals.ReportOptions = ReadReportOptions(settings);

    state.DecimalChar = DecimalCharFromLocale();
    project.ResizeProjectArrays();
    return true;
}

}  // namespace quella
