/*
 * Finds the program, projects and common folders from what is recorded in QUELLA.ini, WIN.INI and
 * the per-user settings, and asks the user when the records lead nowhere. GetCommonDirectory and
 * GetProjectDirectory share one path: read the record, accept it if the folder exists, try a
 * default where nothing is recorded, then have the user pick a marker file whose folder is
 * recorded and returned. Giving up shows a second message and returns nullopt. The small accessors
 * build a ProfileFile for each call from the shared locations, file path, reporter and batch.
 */
#include "settings/startup_folders.h"

#include "platform/profile/file_names.h"
#include "platform/profile/profile_file.h"
#include "settings/profile_numbers.h"

#include <exception>
#include <limits>
#include <system_error>

namespace quella {

namespace fs = std::filesystem;

namespace {

// ProvisionFolders spells out the same section and key names for the common folder; if they
// changed in one place only, it would no longer see what is saved here.
constexpr const char* kMakerSection = "Norvane Software";
constexpr const char* kUserFoldersSection = "Program Folders";
constexpr const char* kCommonDirectoryKey = "CommonDirectory";
constexpr const char* kQuellaDirectoryKey = "QuellaDirectory";

bool FileExists(const fs::path& file)
{
    std::error_code ec;
    return !file.empty() && !file.filename().empty() && fs::is_regular_file(file, ec);
}

// The dialog may fail in ways of its own; any failure counts as not located.
std::optional<fs::path> AskForFile(FolderLocateUi& ui, const LocateFileRequest& request)
{
    try {
        return ui.LocateFile(request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The folder of the chosen file when it is the marker file (its name compared
// in upper case, so any spelling counts) and it exists.
std::optional<fs::path> MarkedFolder(const std::optional<fs::path>& chosen, std::string_view marker)
{
    if (!chosen || ToUpperAscii(chosen->filename().string()) != ToUpperAscii(marker) || !FileExists(*chosen))
        return std::nullopt;
    // A choice of "/d/x.hlp" for the marker "X.HLP" gives "/d".
    return fs::path(FolderText(chosen->parent_path()));
}

}  // namespace

// "/a/b//" gives "/a/b"; "/" and "" stay as they are.
std::string FolderText(const fs::path& folder)
{
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Relative paths, and so the empty one, are refused, since what they mean would depend on the
// current folder.
bool FolderExists(const fs::path& folder)
{
    std::error_code ec;
    return folder.is_absolute() && fs::is_directory(folder, ec);
}

// programFolder_ is computed from locations_, not from the moved-from argument, so locations_ must
// be declared first in the class.
StartupFolders::StartupFolders(ProgramLocations locations)
    : locations_(std::move(locations)), programFolder_(locations_.ProgramFolder())
{}

fs::path StartupFolders::ProgramIniFile() const
{
    if (!iniFilePath_.empty()) return iniFilePath_;
    return FindFileNoCase(programFolder_, kProgramIniName);
}

// Reads plain digits only, and from the program folder's file even when iniFilePath_ names
// another. "12abc" gives 12, while a blank, negative or wordy value gives 0; ReadProgramIniInteger
// would give -5 for "-5".
std::int16_t StartupFolders::GetProgramIniInteger(std::string_view section, std::string_view key,
                                                  std::int16_t defaultValue) const
{
    const auto text = ProfileFile(FindFileNoCase(programFolder_, kProgramIniName), nullptr, batch_).Read(section, key);
    if (!text) return defaultValue;
    std::size_t i = text->find_first_not_of(" \t");
    if (i == std::string::npos || (*text)[i] == '-') return 0;
    if ((*text)[i] == '+') ++i;
    long value = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        value = value * 10 + ((*text)[i] - '0');
        // Checked after each digit, so value never exceeds 327679 and cannot overflow; "40000"
        // gives the default.
        if (value > std::numeric_limits<std::int16_t>::max()) return defaultValue;
    }
    return static_cast<std::int16_t>(value);
}

std::string StartupFolders::ReadProgramIniString(std::string_view section, std::string_view key,
                                                 std::string_view defaultValue) const
{
    return ProfileFile(ProgramIniFile(), nullptr, batch_).ReadString(section, key, defaultValue);
}

std::int16_t StartupFolders::ReadProgramIniInteger(std::string_view section, std::string_view key,
                                                   std::int16_t defaultValue) const
{
    // The default goes through text and back, so a missing key takes the same route as a stored
    // value; value_or serves numbers out of range.
    return ProfileTextToInteger(ReadProgramIniString(section, key, std::to_string(defaultValue)))
        .value_or(defaultValue);
}

std::int32_t StartupFolders::ReadProgramIniLong(std::string_view section, std::string_view key,
                                                std::int32_t defaultValue) const
{
    return ProfileTextToLong(ReadProgramIniString(section, key, std::to_string(defaultValue))).value_or(defaultValue);
}

bool StartupFolders::WriteProgramIniString(std::string_view section, std::string_view key, std::string_view value)
{
    return ProfileFile(ProgramIniFile(), reporter_, batch_).Write(section, key, value);
}

fs::path StartupFolders::GetWindowsDirectoryPath() const { return locations_.WindowsFolder(); }

std::string StartupFolders::ReadProfileString(std::string_view section, std::string_view key, const fs::path& file)
{
    return ProfileFile(file).ReadString(section, key, "");
}

UserSettings StartupFolders::PerUserSettings() const { return UserSettings(locations_.UserSettingsFile(), reporter_); }

void StartupFolders::SaveCommonDirectory(const fs::path& folder)
{
    // An empty folder must not blank out an earlier record.
    if (folder.empty()) return;
    const std::string text = FolderText(folder);
    ProfileFile(locations_.WinIniFile(), reporter_).Write(kMakerSection, kCommonDirectoryKey, text);
    PerUserSettings().SaveSetting(kMakerSection, kUserFoldersSection, kCommonDirectoryKey, text);
}

void StartupFolders::SaveProgramDirectory()
{
    if (programFolder_.empty()) return;
    const std::string text = FolderText(programFolder_);
    ProfileFile(locations_.WinIniFile(), reporter_).Write(kMakerSection, kQuellaDirectoryKey, text);
    PerUserSettings().SaveSetting(kMakerSection, kUserFoldersSection, kQuellaDirectoryKey, text);
}

std::optional<fs::path> StartupFolders::GetCommonDirectory(FolderLocateUi& ui)
{
    // The per-user record is consulted only when WIN.INI has none.
    std::string folder = ReadProfileString(kMakerSection, kCommonDirectoryKey, locations_.WinIniFile());
    // A WIN.INI record whose folder has gone still counts here, so the per-user record does not
    // stand in for it.
    if (folder.empty())
        folder = PerUserSettings().GetSetting(kMakerSection, kUserFoldersSection, kCommonDirectoryKey, "");
    if (!folder.empty() && FolderExists(folder)) return fs::path(FolderText(folder));
    // Nothing recorded anywhere although provisioning records it: the settings
    // files cannot be read; the default folder, when it is there, serves.
    if (folder.empty() && FolderExists(locations_.DefaultCommonFolder()))
        return fs::path(FolderText(locations_.DefaultCommonFolder()));

    ui.ShowExclamation(folder_texts::kDirectoryNotFoundTitle, folder_texts::kCommonNotFound);
    const auto located = MarkedFolder(AskForFile(ui, {"Locate NORVANE.HLP in the Norvane Common Directory",
                                                      kCommonMarkerName, ".HLP", "Data File (*.HLP)|*.HLP", 1}),
                                      kCommonMarkerName);
    if (!located) {
        ui.ShowExclamation(folder_texts::kFileNotFoundTitle, folder_texts::kCommonGiveUp);
        return std::nullopt;
    }
    // Updates both records, because a stale WIN.INI entry would win over the per-user one at the
    // next start.
    SaveCommonDirectory(*located);
    return located;
}

std::optional<fs::path> StartupFolders::GetProjectDirectory(FolderLocateUi& ui,
                                                            const std::function<std::optional<fs::path>()>& fallback)
{
    const std::string folder = ReadProgramIniString("Paths", "ProjectPath", "");
    if (!folder.empty() && FolderExists(folder)) return fs::path(FolderText(folder));
    // Nothing recorded although provisioning records it: the settings file
    // cannot be read, and asking would not help.
    if (folder.empty() && fallback) {
        if (auto made = fallback()) {
            // The folder is used for this run even if the write fails, and ProjectFolderLocated is
            // not called on this path.
            WriteProgramIniString("Paths", "ProjectPath", made->string());
            return made;
        }
    }

    ui.ShowExclamation(folder_texts::kDirectoryNotFoundTitle, folder_texts::kProjectsNotFound);
    LocateFileRequest request{"Locate AUTOLOAD.QLW in the Norvane Quella Projects Directory",
                              kProjectTemplateName,
                              ".QLW",
                              "Data File (*.QLW)|*.QLW",
                              1,
                              {}};
    // Start where the projects folder normally is (or its parent), not in
    // whatever folder the program was started from.
    for (fs::path start = locations_.DefaultProjectsFolder(); !start.empty() && start.has_relative_path();
         start = start.parent_path()) {
        // With the default /h/u/Data/Projects and only /h/u present, the dialog starts in /h/u.
        // The loop ends at "/" because has_relative_path is false there; its parent_path is itself
        // and would never become empty.
        if (FolderExists(start)) {
            request.initialDir = FolderText(start);
            break;
        }
    }
    auto located = MarkedFolder(AskForFile(ui, request), kProjectTemplateName);
    // For a record whose folder is gone, the fallback gets its turn only here, after the user
    // failed to locate one.
    if (!located && fallback) located = fallback();
    if (!located) {
        ui.ShowExclamation(folder_texts::kFileNotFoundTitle, folder_texts::kProjectsGiveUp);
        return std::nullopt;
    }
    WriteProgramIniString("Paths", "ProjectPath", located->string());
    // Called after the attempt to record the folder, for a fallback folder as well as a chosen
    // one.
    ui.ProjectFolderLocated(*located);
    return located;
}

}  // namespace quella
