#pragma once

#include "settings/startup_folders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quella {

// The path of the running program, "" when the system does not tell.
std::filesystem::path CurrentExecutablePath();

// The folder of the shipped files: <executable's folder>/../share/quella when
// installed, else the source tree's data/ when run from the build tree; ""
// when neither exists.
std::filesystem::path FindShippedFilesFolder(const std::filesystem::path& executable,
                                             const std::filesystem::path& sourceDataFolder);

// What first-start provisioning did.
struct ProvisionReport {
    // QUELLA.ini was there before provisioning ran. Provisioning itself records
    // the new projects folder in it, so start-up tests this flag, not the file,
    // to decide whether to write the option defaults.
    bool settingsFileExisted = false;
    bool projectsFolderCreated = false;
    bool commonFolderCreated = false;
    std::vector<std::filesystem::path> copiedFiles;  // where each copy went
    std::vector<std::string> problems;               // what could not be done, for a log
};

// Makes the program's folders usable, standing in for an installer, so the
// program starts on a fresh machine without asking anything:
// - creates the program folder and copies in every shipped file missing there
//   (names compared without regard to case), on every start;
// - when no projects folder is recorded yet, creates the default one, copies
//   the template project into it and records it in QUELLA.ini [Paths];
// - when no common folder is recorded yet, creates the default one and
//   records it (WIN.INI and the per-user settings).
// A folder that is recorded but has gone is left alone, so the search that
// follows asks the user to locate it. With a folder the environment does not
// tell, that step writes nothing anywhere.
ProvisionReport ProvisionFolders(StartupFolders& folders, const std::filesystem::path& shippedFolder);

// The folders start-up works with, without trailing separators.
struct EstablishedFolders {
    std::filesystem::path programFolder;
    std::filesystem::path projectFolder;
    std::filesystem::path commonFolder;
    ProvisionReport provision;
};

// Start-up's folder steps in order: provisioning, recording the program
// folder, finding the projects folder, then the common folder. nullopt when
// the user could not locate a missing folder: the program must end.
std::optional<EstablishedFolders> EstablishFolders(StartupFolders& folders, const std::filesystem::path& shippedFolder,
                                                   FolderLocateUi& ui);

}  // namespace quella
