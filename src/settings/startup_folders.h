#pragma once

#include "platform/profile/user_settings.h"
#include "settings/desktop_locations.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quella {

// The Open file dialog the folder search shows when a folder has gone.
struct LocateFileRequest {
    std::string dialogTitle;
    std::string fileName;
    std::string defaultExt;
    std::string filter;  // "Description (*.EXT)|*.EXT"
    int filterIndex = 1;
    std::string initialDir{};  // where the dialog starts; "" leaves it to the dialog
};

// What the folder search may ask of the user; the main window implements it,
// tests script it.
class FolderLocateUi {
public:
    virtual ~FolderLocateUi() = default;
    // A message with the exclamation icon and an OK button.
    virtual void ShowExclamation(const std::string& title, const std::string& text) = 0;
    // The file the user chose; nullopt when the dialog was cancelled or failed.
    virtual std::optional<std::filesystem::path> LocateFile(const LocateFileRequest& request) = 0;
    // The user located a new projects folder (already stored). The project
    // explorer, when it is loaded, rebuilds its tree from it.
    virtual void ProjectFolderLocated(const std::filesystem::path& folder) { (void)folder; }
};

// The texts of the folder search, as the user sees them.
namespace folder_texts {
inline constexpr const char* kDirectoryNotFoundTitle = "Directory Not Found";
inline constexpr const char* kFileNotFoundTitle = "File Not Found";
inline constexpr const char* kCommonNotFound =
    "QUELLA encountered an error while trying to find\n"
    "the directory on your hard disk where the Norvane Software\n"
    "common files are located.  Please locate the file NORVANE.HLP in the following dialog...";
inline constexpr const char* kCommonGiveUp =
    "The Norvane Software common directory was not found.  \n"
    "Since QUELLA requires files in this directory, the program will have to end.";
inline constexpr const char* kProjectsNotFound =
    "QUELLA encountered an error while trying to find\n"
    "the directory on your hard disk where the Norvane Software\n"
    "Quella project files are located.  Please locate the file\n"
    "AUTOLOAD.QLW in the following dialog...";
inline constexpr const char* kProjectsGiveUp =
    "The Norvane Software Quella projects directory was not found.  \n"
    "Since QUELLA requires files in this directory, the program will have to end.";
}  // namespace folder_texts

// The profile primitives used before the settings accessor is set up, the
// records of where the common folder and the program live, and the search for
// the projects and common folders at start-up.
// Folders are handed out and stored without a trailing separator.
class StartupFolders {
public:
    explicit StartupFolders(ProgramLocations locations);

    const ProgramLocations& Locations() const { return locations_; }
    // Failed writes of QUELLA.ini, WIN.INI and the per-user settings are told here.
    void SetWriteReporter(ProfileWriteReporter* reporter) { reporter_ = reporter; }
    ProfileWriteReporter* WriteReporter() const { return reporter_; }
    // The settings files' writes go through the batch, held back while it holds.
    void SetWriteBatch(ProfileBatch* batch) { batch_ = batch; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }

    // The program settings file once start-up has named it; until then the
    // primitives use QUELLA.ini in the program folder, found without regard to case.
    void SetIniFilePath(std::filesystem::path iniFilePath) { iniFilePath_ = std::move(iniFilePath); }
    const std::filesystem::path& IniFilePath() const { return iniFilePath_; }
    std::filesystem::path ProgramIniFile() const;

    // A private-profile integer read: the leading decimal digits of the value,
    // 0 for none or for a negative value; the default when the key is missing or
    // the number does not fit an Integer.
    std::int16_t GetProgramIniInteger(std::string_view section, std::string_view key, std::int16_t defaultValue) const;
    std::string ReadProgramIniString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const;
    // The leading number of the value ("." as the decimal point), rounded halves to even.
    std::int16_t ReadProgramIniInteger(std::string_view section, std::string_view key, std::int16_t defaultValue) const;
    std::int32_t ReadProgramIniLong(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    bool WriteProgramIniString(std::string_view section, std::string_view key, std::string_view value);

    // The folder that holds the WIN.INI stand-in.
    std::filesystem::path GetWindowsDirectoryPath() const;
    // The value in any profile file, "" when it is missing.
    static std::string ReadProfileString(std::string_view section, std::string_view key,
                                         const std::filesystem::path& file);
    UserSettings PerUserSettings() const;

    // Records the common folder in WIN.INI and in the per-user settings.
    void SaveCommonDirectory(const std::filesystem::path& folder);
    // Records the program folder in WIN.INI and in the per-user settings.
    void SaveProgramDirectory();

    // The recorded folder when it exists; else the user is asked to locate the
    // folder's marker file. nullopt when that failed: the user has been told and
    // the program must end.
    std::optional<std::filesystem::path> GetCommonDirectory(FolderLocateUi& ui);
    // For the projects folder the dialog starts in the default projects folder;
    // when the user locates nothing, `fallback` (when given) may still supply a
    // folder, which is then recorded and used without the closing message.
    std::optional<std::filesystem::path> GetProjectDirectory(
        FolderLocateUi& ui, const std::function<std::optional<std::filesystem::path>()>& fallback = {});

private:
    ProgramLocations locations_;
    std::filesystem::path programFolder_;
    std::filesystem::path iniFilePath_;
    ProfileWriteReporter* reporter_ = nullptr;
    ProfileBatch* batch_ = nullptr;
};

// The folder's text as stored: no trailing separator (the root stays "/").
std::string FolderText(const std::filesystem::path& folder);
// True for an absolute path naming an existing folder. A relative path would
// depend on the working folder, so it never counts.
bool FolderExists(const std::filesystem::path& folder);

}  // namespace quella
