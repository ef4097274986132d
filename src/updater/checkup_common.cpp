/*
 * Decides whether and how a program hands over to the update manager, based on options kept in an
 * INI file with one section per program key. Key lookup turns an index into a section name, and
 * the typed readers and writers all pass through the string versions, so one set of text rules
 * applies. RunUpdateCheck ties this together: it finds the key and the file, marks the section,
 * then starts the manager, asks through the UI interface or does nothing. The common folder has to
 * be found first, since the settings path is built from it.
 */
#include "updater/checkup_common.h"

#include "platform/profile/profile_file.h"
#include "platform/profile/user_settings.h"
#include "project/trim.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quella::updater {

namespace fs = std::filesystem;

namespace {

// The maker's program keys. Index 10 is this program in both tables; the
// update manager's own table (UpdaterKeys) has its key at 31 and two more
// entries, so the databases command moves from 32 to 34.
constexpr std::array<const char*, 33> kMainKeys = {
    "Duct Designer 4",  "Psychrometrics 3",   "Heat Load 5",           "Energy Audit 2",      "Chiller Plant 3",
    "Boiler Room 2",    "Fan Selector 4",     "Pump Selector 3",       "Coil Sizer 2",        "Ventilation 3",
    "Quella 6",         "Steam Piping 2",     "Gas Piping 3",          "Plumbing Fixtures 2", "Water Heater 2",
    "Cooling Tower 2",  "Hydronic Balance 3", "Acoustics 2",           "Duct Leakage 1",      "Smoke Control 2",
    "Fire Alarm 1",     "Refrigerant Line 2", "Grille Selector 3",     "Louver Selector 2",   "Damper Selector 2",
    "Air Terminal 3",   "Geothermal Loop 1",  "Solar Thermal 1",       "Snow Melt 2",         "Radiant Floor 3",
    "Expansion Tank 2", "Unit Converter 1",   "Manufacturer Databases"};
// The programs that install equipment databases and picture groups.
constexpr std::array<const char*, 7> kMainNotifyKeys = {"Duct Designer 4", "Fan Selector 4",    "Pump Selector 3",
                                                        "Coil Sizer 2",    "Grille Selector 3", "Louver Selector 2",
                                                        "Air Terminal 3"};
// Louver Selector 2 and Air Terminal 3 are on in the main program's list but not in this one, so
// their default depends on the table asked.
constexpr std::array<const char*, 5> kUpdaterNotifyKeys = {"Duct Designer 4", "Fan Selector 4", "Pump Selector 3",
                                                           "Coil Sizer 2", "Grille Selector 3"};

// The number at the start of the text ("1 'True" gives 1, "1.6" gives 1.6), 0 without one.
double LeadingNumber(std::string_view text)
{
    // The view is copied because strtod needs a terminated string.
    const std::string t(TrimAny(text, blanks::SpacesTabs));
    if (t.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // No number at all, an infinity, a NaN and an overflowing value all count as 0.
    if (end == t.c_str() || !std::isfinite(v)) return 0;
    // Hexadecimal and exponent forms are not numbers here.
    const std::string_view read(t.c_str(), static_cast<std::size_t>(end - t.c_str()));
    if (read.find_first_of("xXpP") != std::string_view::npos || read.find_first_of("nN") != std::string_view::npos)
        return 0;
    return v;
}

}  // namespace

namespace {
// The update manager's table: the main program's with its two further keys.
const std::vector<std::string>& UpdaterKeys()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k(kMainKeys.begin(), kMainKeys.end());
        // The order of the two inserts matters, because position 31 is counted after the first one
        // has moved the later keys up by one. Cooling Tower 2 goes from 15 to 16 and Expansion
        // Tank 2 from 30 to 32; keys below 15, this program's among them, keep their index.
        k.insert(k.begin() + 15, "Equipment Viewer 1");
        k.insert(k.begin() + 31, "Update Manager 1");
        return k;
    }();
    return keys;
}
}  // namespace

std::string GetProgramKey(int index, KeyTable table)
{
    // Negative indexes must be stopped here, before the cast to size_t makes them huge.
    if (index < 0 || index >= ProgramKeyCount(table)) return {};
    return table == KeyTable::MainProgram ? kMainKeys[static_cast<std::size_t>(index)]
                                          : UpdaterKeys()[static_cast<std::size_t>(index)];
}

int ProgramKeyCount(KeyTable table)
{
    return table == KeyTable::MainProgram ? static_cast<int>(kMainKeys.size()) : static_cast<int>(UpdaterKeys().size());
}

bool DefaultNotifyOfEquipmentUpdates(std::string_view key, KeyTable table)
{
    // Comparing a list entry with the string_view compares the characters, not the pointers.
    auto has = [&](const auto& list) { return std::find(list.begin(), list.end(), key) != list.end(); };
    return table == KeyTable::MainProgram ? has(kMainNotifyKeys) : has(kUpdaterNotifyKeys);
}

bool UpdateTextToBoolean(std::string_view text)
{
    std::string t(TrimAny(text, blanks::SpacesTabs));
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t == "TRUE") return true;
    // Reads the form that WriteUpdateIniBoolean stores: "1 'True" is not "TRUE", but its leading 1
    // makes it true. "-1" is true as well, while "False" and "yes" have no number and are false.
    return LeadingNumber(t) != 0;
}

std::int32_t UpdateTextToLong(std::string_view text)
{
    const double v = LeadingNumber(text);
    // Checked before the cast, since converting a double outside the int32 range is undefined.
    // Such a value gives 0 rather than the nearest limit.
    if (v > 2147483647.0 || v < -2147483648.0) return 0;
    // 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<std::int32_t>(std::nearbyint(v));  // the default rounding: halves to even
}

std::string GetUpdateIniString(const fs::path& file, std::string_view section, std::string_view key,
                               std::string_view defaultValue)
{
    std::string v = ProfileFile(file).ReadString(section, key, defaultValue);
    if (v.size() > 255) v.resize(255);
    return v;
}

std::int32_t GetUpdateIniLong(const fs::path& file, std::string_view section, std::string_view key,
                              std::int32_t defaultValue)
{
    // The default takes the same way through text as a stored value and comes back unchanged, as
    // an int32 fits a double exactly.
    return UpdateTextToLong(GetUpdateIniString(file, section, key, std::to_string(defaultValue)));
}

bool GetUpdateIniBoolean(const fs::path& file, std::string_view section, std::string_view key, bool defaultValue)
{
    return UpdateTextToBoolean(GetUpdateIniString(file, section, key, defaultValue ? "True" : "False"));
}

bool WriteUpdateIniString(const fs::path& file, std::string_view section, std::string_view key, std::string_view value)
{
    if (file.empty()) return false;
    return ProfileFile(file).Write(section, key, value);
}

bool WriteUpdateIniBoolean(const fs::path& file, std::string_view section, std::string_view key, bool value)
{
    // The number is what gets read back; the word after the apostrophe is for people who open the
    // file.
    return WriteUpdateIniString(file, section, key, value ? "1 'True" : "0 'False");
}

fs::path GetUpdateCommonFolder(const fs::path& winIni, const fs::path& userSettings)
{
    std::string folder = ProfileFile(winIni).ReadString("Norvane Software", "CommonDirectory", "");
    if (folder.empty())
        folder = UserSettings(userSettings).GetSetting("Norvane Software", "Program Folders", "CommonDirectory", "");
    if (folder.empty()) return {};
    // The slash is required, because GetUpdateManagerIniPath appends the file name as plain text.
    if (folder.back() != '/') folder += '/';
    return fs::path(folder);
}

fs::path GetUpdateManagerIniPath(const fs::path& commonFolder)
{
    // Without this test the result would be a bare file name, relative to the current folder.
    if (commonFolder.empty()) return {};
    return fs::path(commonFolder.string() + UpdateIniName);
}

UpdateOptions ReadUpdateOptions(const fs::path& ini, std::string_view key, KeyTable table)
{
    UpdateOptions o;
    o.canAsk = GetUpdateIniBoolean(ini, key, "CanAskAboutUpdating", false);
    o.notify = GetUpdateIniBoolean(ini, key, "NotifyOfHVACEquipmentUpdateOnStartup",
                                   DefaultNotifyOfEquipmentUpdates(key, table));
    // A 0 may be a stored "ask" or a missing entry. CanAskAboutUpdating tells them apart: when it
    // is false, the older yes/no entry decides, so an empty section ends as option 1.
    o.option = GetUpdateIniLong(ini, key, "CheckForUpdateOnStartupOption", 0);
    // Written by older versions, which had no "ask" choice.
    if (!o.canAsk && o.option == 0) o.option = GetUpdateIniBoolean(ini, key, "CheckForUpdateOnStartup", true) ? 1 : 2;
    return o;
}

void WriteUpdateOptions(const fs::path& ini, std::string_view key, bool notify, std::int32_t option)
{
    // CanAskAboutUpdating is not touched here; RunUpdateCheck sets it.
    WriteUpdateIniBoolean(ini, key, "NotifyOfHVACEquipmentUpdateOnStartup", notify);
    WriteUpdateIniString(ini, key, "CheckForUpdateOnStartupOption", std::to_string(option));
}

std::vector<std::string> UpdateManagerArguments(std::string_view key, bool startup)
{
    std::vector<std::string> args{std::string(key)};
    if (startup) args.emplace_back("Startup");
    return args;
}

StartupUpdateAction DecideStartupUpdate(std::int32_t option)
{
    if (option == 0) return StartupUpdateAction::Ask;
    if (option == 1) return StartupUpdateAction::CheckSilently;
    // Covers 2 and also any unexpected number, such as -1 or 7.
    return StartupUpdateAction::Nothing;
}

void RunUpdateCheck(bool startup, int programIndex, const UpdateHandOffPlaces& places, UpdateHandOffUi& ui)
{
    // With no common folder known there is no settings file to write into.
    if (places.commonFolder.empty()) return;
    // The index is looked up in the main program's table, so 31 means Unit Converter 1 here, not
    // the update manager.
    const std::string key = GetProgramKey(programIndex);
    if (key.empty()) return;
    const fs::path ini = GetUpdateManagerIniPath(places.commonFolder);
    // Written before anything is asked or started, so that from now on ReadUpdateOptions takes
    // option 0 as "ask" instead of falling back to the older entry.
    WriteUpdateIniBoolean(ini, key, "CanAskAboutUpdating", true);
    // A silent start differs just by the extra "Startup" argument. The result of
    // StartUpdateManager is ignored, like an exception.
    const auto start = [&](bool silent) {
        try {
            ui.StartUpdateManager(places.updateManager, UpdateManagerArguments(key, silent));
        } catch (...) {
            // A program that cannot start is not reported; the caller goes on.
        }
    };
    // A check requested by the user goes ahead whatever option is stored.
    if (!startup) {
        start(false);
        return;
    }
    // A missing entry reads as 0, so a program without a stored choice asks first.
    switch (DecideStartupUpdate(GetUpdateIniLong(ini, key, "CheckForUpdateOnStartupOption", 0))) {
    case StartupUpdateAction::Ask: ui.AskAboutUpdateCheck(key, programIndex); break;
    case StartupUpdateAction::CheckSilently: start(true); break;
    case StartupUpdateAction::Nothing: break;
    }
}

}  // namespace quella::updater
