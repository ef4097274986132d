#pragma once
// The start-up set-up that runs before any window: folders, the settings file
// with its first-start defaults, the report options, the project records'
// start values and the locale's decimal character.

#include "project/filecommands.h"
#include "project/records.h"
#include "reports/report_options.h"
#include "settings/ini_file_handler.h"
#include "settings/provisioning.h"
#include "settings/startup_folders.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quella {

// What the program keeps from its start-up, passed by reference to the windows.
struct ShellGlobals {
    bool StartingUp = false;
    std::string ProgramFolder;  // each folder ends in "/"
    std::string CommonFolder;
    std::string IniFilePath;
    std::string VersionText;
    std::filesystem::path ShippedFolder;  // the install folder of the shipped files
    bool ShowDefaultColors = true;
    // The report options as start-up read them; the report windows read them anew.
    ::quella::ReportOptions ReportOptions;
    std::string LogoFileName = "qlrlogo.wmf";
    // Whether this start created the settings file (and so wrote the defaults).
    bool FirstStart = false;
};

// "6.0.300" from the program's version.
std::string ProgramVersionText();

// The project records as the program starts: every text blank, every number 0,
// except the default pipe material 4, K-factor 5.6, maximum area per sprinkler
// 130 ft², system type "wet" and discharge "Sprinkler".
void SetStartupProjectRecords(Project& project);

// The set-up before the splash. False when a folder could not be located: the
// user has been told and the program must end.
bool InitializeGlobalSettings(StartupFolders& folders, const std::filesystem::path& shippedFolder, FolderLocateUi& ui,
                              INIFileHandler& settings, Project& project, ProgramState& state, ProjectSession& session,
                              ShellGlobals& globals);

// Folder text with a trailing "/".
std::string WithTrailingSlash(const std::filesystem::path& folder);

}  // namespace quella
