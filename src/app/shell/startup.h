#pragma once
// The start-up set-up that runs before any window: folders, the settings file
// with its first-start defaults, the report options, the project records'
// start values and the locale's decimal character.

#include "app/settings/ini_file_handler.h"
#include "app/settings/provisioning.h"
#include "app/settings/startup_folders.h"
#include "project/filecommands.h"
#include "project/records.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quella {

// The report options read once at start-up; the report windows use them.
struct ReportOptionSettings {
    std::int32_t lblMainHeader = 0x00C0E0FF;
    std::int32_t lblMainHeaderText = 0;
    std::string MainHeaderFont = "Arial";
    std::int16_t MainHeaderFontSize = 16;
    bool MainHeaderFontBold = true;
    bool MainHeaderFontItalic = false;
    std::int32_t lblSecondaryHeader = 0x00C0FFFF;
    std::int32_t lblSecondaryHeaderText = 0;
    std::string SecondaryHeaderFont = "Arial";
    std::int16_t SecondaryHeaderFontSize = 14;
    bool SecondaryHeaderFontBold = true;
    bool SecondaryHeaderFontItalic = false;
    std::int32_t lblBody = static_cast<std::int32_t>(0x80000005u);  // the window background colour
    std::int32_t lblBodyText = 0;
    std::string BodyFont = "Arial";
    std::int16_t BodyFontSize = 10;
    bool BodyFontBold = false;
    bool BodyFontItalic = false;
    std::int16_t chkPageNumbers = 1;
    std::int16_t chkDate = 1;
    std::int16_t chkFilename = 1;
    std::int16_t txtStartingPageNo = 1;
    std::int16_t txtEndingPageNo = 0;
    std::int16_t txtLineSpacing = 100;
    std::int16_t chkColorGraphs = 1;
};

ReportOptionSettings ReadReportOptionSettings(const ProfileAccessorBase& settings);

// What the program keeps from its start-up, passed by reference to the windows.
struct ShellGlobals {
    bool StartingUp = false;
    std::string ProgramFolder;  // each folder ends in "/"
    std::string CommonFolder;
    std::string IniFilePath;
    std::string VersionText;
    std::filesystem::path ShippedFolder;  // the install folder of the shipped files
    bool ShowDefaultColors = true;
    ReportOptionSettings ReportOptions;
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
bool InitializeGlobalSettings(StartupFolders& folders, const std::filesystem::path& shippedFolder,
                              FolderLocateUi& ui, INIFileHandler& settings, Project& project,
                              ProgramState& state, ProjectSession& session, ShellGlobals& globals);

// Folder text with a trailing "/".
std::string WithTrailingSlash(const std::filesystem::path& folder);

}  // namespace quella
