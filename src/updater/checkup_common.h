#pragma once
// The update-check hand-off that the main program and the update manager
// norvaneupd share: the program keys, the per-program options in the update
// settings file NorvaneUpd.ini of the maker's common folder, the start-up
// decision and the update manager's command line. Plain C++: the dialogs and
// the process start are reached through UpdateHandOffUi.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quella::updater {

// The main program's index in the key table.
inline constexpr int QuellaProgramIndex = 10;
inline constexpr const char* QuellaProgramKey = "Quella 6";
inline constexpr const char* UpdateIniName = "NorvaneUpd.ini";
inline constexpr const char* UpdateManagerName = "norvaneupd";

// Which program's copy of the tables: the main program's, or the update
// manager's (two more keys, its own among them, and a shorter notify list).
enum class KeyTable { MainProgram, UpdateManager };

// The key of an index; "" for an index the table does not have.
std::string GetProgramKey(int index, KeyTable table = KeyTable::MainProgram);
int ProgramKeyCount(KeyTable table = KeyTable::MainProgram);
// True when the key is exactly (case included) one of the keys whose
// equipment-update notice is on by default.
bool DefaultNotifyOfEquipmentUpdates(std::string_view key, KeyTable table = KeyTable::MainProgram);

// The update settings file's reading rules: a text of at most 255 characters;
// a Boolean is "TRUE" (trimmed, any case) or a leading number other than 0; a
// whole number is the leading number rounded to the nearest (halves to even),
// 0 without one. Missing file, section or key: the default.
std::string GetUpdateIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                               std::string_view defaultValue);
std::int32_t GetUpdateIniLong(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::int32_t defaultValue);
bool GetUpdateIniBoolean(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         bool defaultValue);
bool WriteUpdateIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view value);
// "1 'True" or "0 'False".
bool WriteUpdateIniBoolean(const std::filesystem::path& file, std::string_view section, std::string_view key,
                           bool value);
// The same rules on a text already read.
bool UpdateTextToBoolean(std::string_view text);
std::int32_t UpdateTextToLong(std::string_view text);

// The common folder, looked up at every call: WIN.INI's [Norvane Software]
// CommonDirectory, else the per-user setting; "/" appended. "" when neither names one.
std::filesystem::path GetUpdateCommonFolder(const std::filesystem::path& winIni,
                                            const std::filesystem::path& userSettings);
// common folder + NorvaneUpd.ini; "" when the folder is "".
std::filesystem::path GetUpdateManagerIniPath(const std::filesystem::path& commonFolder);

struct UpdateOptions {
    std::int32_t option = 0;  // 0 ask, 1 check automatically, 2 don't check
    bool notify = false;      // NotifyOfHVACEquipmentUpdateOnStartup
    bool canAsk = false;      // CanAskAboutUpdating
};
UpdateOptions ReadUpdateOptions(const std::filesystem::path& ini, std::string_view key,
                                KeyTable table = KeyTable::MainProgram);
void WriteUpdateOptions(const std::filesystem::path& ini, std::string_view key, bool notify, std::int32_t option);

// The update manager's arguments: the key, then "Startup" for the silent check.
std::vector<std::string> UpdateManagerArguments(std::string_view key, bool startup);

// What the hand-off asks of the program.
class UpdateHandOffUi {
public:
    virtual ~UpdateHandOffUi() = default;
    // The ask dialog "Check for Update", modal; its Yes runs RunUpdateCheck(false, index).
    virtual void AskAboutUpdateCheck(const std::string& key, int programIndex) = 0;
    // Starts the update manager as a process of its own and returns at once;
    // false when it could not be started (nothing is shown for that).
    virtual bool StartUpdateManager(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
};

// Where the hand-off finds things. The update manager is started from the
// install folder (beside the program), never from the common folder.
struct UpdateHandOffPlaces {
    std::filesystem::path commonFolder;   // ends in "/"; "" when not known: nothing is done
    std::filesystem::path updateManager;  // the executable
};

enum class StartupUpdateAction { Ask, CheckSilently, Nothing };
// The start-up decision on CheckForUpdateOnStartupOption.
StartupUpdateAction DecideStartupUpdate(std::int32_t option);

// The hand-off: writes CanAskAboutUpdating True into the key's section, then
// at start-up asks, starts the silent check or does nothing by the option;
// otherwise starts the update manager's main window. Never waits for it.
void RunUpdateCheck(bool startup, int programIndex, const UpdateHandOffPlaces& places, UpdateHandOffUi& ui);

}  // namespace quella::updater
