/*
 * Readies the program's folders at start-up. EstablishFolders runs the steps in order:
 * ProvisionFolders creates folders, copies in shipped files that are missing and records the new
 * paths, then the program folder is recorded, then StartupFolders finds the projects and common
 * folders, asking the user if it must. Failures in creating or copying are gathered in one
 * ProvisionReport, so a failed copy does not stop start-up; a folder that cannot be found does.
 */
#include "settings/provisioning.h"

#include "platform/files/safe_files.h"
#include "platform/profile/file_names.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/user_settings.h"

#include <algorithm>
#include <system_error>

namespace quella {

namespace fs = std::filesystem;

// Reads the Linux link to the running binary; on an error the empty path makes
// FindShippedFilesFolder skip the installed tree.
fs::path CurrentExecutablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path FindShippedFilesFolder(const fs::path& executable, const fs::path& sourceDataFolder)
{
    std::error_code ec;
    if (!executable.empty()) {
        // For an executable /usr/bin/quella this is /usr/share/quella.
        const fs::path installed = executable.parent_path().parent_path() / "share" / "quella";
        if (fs::is_directory(installed, ec)) return installed;
    }
    if (!sourceDataFolder.empty() && fs::is_directory(sourceDataFolder, ec)) return sourceDataFolder;
    return {};
}

namespace {

// Copies through the one judged writer, so an interrupted copy never leaves a
// truncated file that later starts would take for the real one, and a copy
// lands in the folder it was meant for.
bool CopyShipped(const fs::path& from, const fs::path& to, std::string& problem)
{
    std::string bytes;
    // The whole source is in memory before the target is touched, so an unreadable source leaves
    // the target as it was.
    FileResult r = ReadWholeFile(from, bytes);
    if (r) r = WriteFileSafely(to, bytes);
    if (!r) {
        problem = "cannot copy " + from.string() + " to " + to.string();
        return false;
    }
    return true;
}

// Copies every file of `from` (sub-folders included) that `to` lacks, names
// compared without regard to case; files already there are never replaced.
void CopyMissingFiles(const fs::path& from, const fs::path& to, ProvisionReport& report)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    // The listing is finished and sorted before copying starts, so of two shipped names that
    // differ only in case the first in sort order is copied and the second then counts as present.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (name.empty() || name.front() == '.') continue;
        const fs::path target = FindFileNoCase(to, name);
        if (fs::is_directory(entry, ec)) {
            // Succeeds without effect on a sub-folder already there, so the files missing inside
            // it are still filled in.
            fs::create_directories(target, ec);
            if (ec)
                report.problems.push_back("cannot create " + target.string());
            else
                CopyMissingFiles(entry, target, report);
        } else if (fs::is_regular_file(entry, ec) && !fs::exists(target, ec)) {
            std::string problem;
            if (CopyShipped(entry, target, problem))
                report.copiedFiles.push_back(target);
            else
                report.problems.push_back(problem);
        }
    }
}

bool CreateFolder(const fs::path& folder, ProvisionReport& report)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An existing folder passes too; the second test catches a path that is there but is no
    // folder.
    if (ec || !fs::is_directory(folder, ec)) {
        report.problems.push_back("cannot create " + folder.string());
        return false;
    }
    return true;
}

void CopyShippedFile(const fs::path& shippedFolder, const char* name, const fs::path& folder, ProvisionReport& report)
{
    std::error_code ec;
    if (shippedFolder.empty()) return;
    const fs::path source = FindFileNoCase(shippedFolder, name);
    const fs::path target = FindFileNoCase(folder, name);
    if (!fs::is_regular_file(source, ec) || fs::exists(target, ec)) return;
    std::string problem;
    if (CopyShipped(source, target, problem))
        report.copiedFiles.push_back(target);
    else
        report.problems.push_back(problem);
}

}  // namespace

ProvisionReport ProvisionFolders(StartupFolders& folders, const fs::path& shippedFolder)
{
    ProvisionReport report;
    const ProgramLocations& where = folders.Locations();
    const fs::path programFolder = folders.ProgramFolder();
    std::error_code ec;
    // Taken before the copying below, which could itself bring in a file of that name.
    report.settingsFileExisted = fs::exists(folders.ProgramIniFile(), ec);
    if (programFolder.empty()) {
        report.problems.push_back("no program folder: HOME and XDG_DATA_HOME are not set");
        return report;
    }
    if (!CreateFolder(programFolder, report)) return report;
    if (!shippedFolder.empty()) CopyMissingFiles(shippedFolder, programFolder, report);

    const std::string recordedProjects = folders.ReadProgramIniString("Paths", "ProjectPath", "");
    const fs::path defaultProjects = where.DefaultProjectsFolder();
    // FolderText drops trailing slashes, so a record "/p/Projects/" still matches the default
    // "/p/Projects". A missing folder recorded anywhere else is left for GetProjectDirectory.
    if (!recordedProjects.empty() && !defaultProjects.empty() && !FolderExists(recordedProjects) &&
        FolderText(recordedProjects) == FolderText(defaultProjects)) {
        // The default projects folder was deleted: made again, as the first start does.
        if (CreateFolder(defaultProjects, report)) {
            CopyShippedFile(shippedFolder, kProjectTemplateName, defaultProjects, report);
            report.projectsFolderCreated = true;
        }
    } else if (recordedProjects.empty()) {
        const fs::path projects = where.DefaultProjectsFolder();
        if (!projects.empty() && CreateFolder(projects, report)) {
            CopyShippedFile(shippedFolder, kProjectTemplateName, projects, report);
            // The flag needs the record as well as the folder. Without the record, the next start
            // comes through here again, and a template already in place is kept.
            if (folders.WriteProgramIniString("Paths", "ProjectPath", FolderText(projects)))
                report.projectsFolderCreated = true;
            else
                report.problems.push_back("cannot record the projects folder");
        }
    }

    const std::string recordedCommon =
        StartupFolders::ReadProfileString("Norvane Software", "CommonDirectory", where.WinIniFile());
    const std::string perUserCommon =
        folders.PerUserSettings().GetSetting("Norvane Software", "Program Folders", "CommonDirectory", "");
    // One record in either place is enough to skip this step, even if its folder is gone;
    // GetCommonDirectory deals with that.
    if (recordedCommon.empty() && perUserCommon.empty()) {
        const fs::path common = where.DefaultCommonFolder();
        if (!common.empty() && !where.WindowsFolder().empty() && CreateFolder(common, report)) {
            CopyShippedFile(shippedFolder, kCommonMarkerName, common, report);
            folders.SaveCommonDirectory(common);
            report.commonFolderCreated = true;
        }
    }
    return report;
}

std::optional<EstablishedFolders> EstablishFolders(StartupFolders& folders, const fs::path& shippedFolder,
                                                   FolderLocateUi& ui)
{
    EstablishedFolders result;
    // Has to come first: on a fresh machine the search for the common folder would otherwise find
    // neither a record nor the default folder, and would ask the user.
    result.provision = ProvisionFolders(folders, shippedFolder);
    folders.SaveProgramDirectory();
    result.programFolder = folders.ProgramFolder();
    // A projects folder the user cannot locate does not end the program: the
    // default one is made (with the template) and used instead.
    auto project = folders.GetProjectDirectory(ui, [&]() -> std::optional<fs::path> {
        // Runs only when GetProjectDirectory needs it; its copies and problems join the same
        // report. nullopt leaves that search without a default folder.
        const fs::path projects = folders.Locations().DefaultProjectsFolder();
        if (projects.empty() || !CreateFolder(projects, result.provision)) return std::nullopt;
        CopyShippedFile(shippedFolder, kProjectTemplateName, projects, result.provision);
        return fs::path(FolderText(projects));
    });
    if (!project) return std::nullopt;
    result.projectFolder = *project;
    auto common = folders.GetCommonDirectory(ui);
    // By now the projects folder may have been newly recorded, and that record stays although
    // start-up ends here.
    if (!common) return std::nullopt;
    result.commonFolder = *common;
    return result;
}

}  // namespace quella
