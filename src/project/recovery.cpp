#include "project/recovery.h"

#include "project/filecommands.h"
#include "project/paths.h"
#include "project/projectfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace quella {

std::string WhyLeftCopyIsNotTaken(const std::string& workingCopy, const std::string& projectFile)
{
    // Judged as the read of it will be, which follows no folder owner's link to another's file.
    if (const auto link = FindForeignLinkToRead(workingCopy)) return ForeignLinkText(*link);
    struct stat left {};
    if (::lstat(workingCopy.c_str(), &left) != 0) return {};
    // A link of the user's own is judged by the file it leads to.
    if (S_ISLNK(left.st_mode) && ::stat(workingCopy.c_str(), &left) != 0) return {};
    if (left.st_uid == ::geteuid()) return {};
    struct stat project {};
    const bool projectThere = ::stat(projectFile.c_str(), &project) == 0;
    if (projectThere && project.st_uid == left.st_uid) return {};
    // An untitled project has no file yet: then only the user's own copy is taken.
    if (!projectThere) return workingCopy + " was made by " + UserNameOf(left.st_uid) + ", who is not you";
    return workingCopy + " was made by " + UserNameOf(left.st_uid) + ", who is neither you nor the owner of " +
           GetFileNamePart(projectFile);
}

std::string TempFileDialogCaption(std::string_view projectFilePath)
{
    return "Temporary File Detected:  " + GetFileBaseName(projectFilePath) + ".TMP";
}

namespace {

const char* const RecoveryTitle = "Project File Open Error";
const char* const KeepElsewhereText =
    "changes cannot be kept in that folder.  Use File|Save As to save the project in another folder.";

// A reader's message without the tail that says the project was not opened:
// after it the command opens something else.
std::string ReasonOnly(std::string reason)
{
    const std::string tail = ProjectNotOpenedText;
    if (reason.size() >= tail.size() && reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0)
        reason.erase(reason.size() - tail.size());
    return reason;
}

// The reader could not open or read the file, as opposed to finding it
// damaged (0), too large or no file (75), or gone (53).
bool CannotBeRead(int errorNumber) { return errorNumber != 0 && errorNumber != 53 && errorNumber != 75; }

}  // namespace

namespace {

// "2026-12-17 21:40" in local time.
std::string LocalTimeText(std::time_t when, const char* format = "%Y-%m-%d %H:%M")
{
    std::tm local{};
    char text[32] = {};
    if (!::localtime_r(&when, &local) || std::strftime(text, sizeof text, format, &local) == 0) return "?";
    return text;
}

}  // namespace

std::string SavedByText(const std::string& projectFile)
{
    struct stat st {};
    if (::stat(projectFile.c_str(), &st) != 0) return "by someone";
    // A save renames a new file over the project, so the file's owner is who saved it last.
    return "by " + UserNameOf(st.st_uid) + " on " + LocalTimeText(st.st_mtime);
}

std::string FileCommands::SavedSinceCopyText(const std::string& working, const std::string& path)
{
    std::string copy, saved;
    ReadFacts facts;
    if (!readFile_(working, copy, static_cast<std::uintmax_t>(-1), &facts) ||
        !readFile_(path, saved, static_cast<std::uintmax_t>(-1), &facts) || copy == saved)
        return {};
    struct stat copyStat {
    }, savedStat{};
    if (::stat(working.c_str(), &copyStat) != 0 || ::stat(path.c_str(), &savedStat) != 0) return {};
    const std::string version = held_.LeftVersion(working);
    // A copy that does not say what it was made from (an older session's) is
    // judged by time: the project written after the copy's last write was
    // saved since, and the copy may hold older inputs.
    const bool savedAfter = savedStat.st_mtim.tv_sec != copyStat.st_mtim.tv_sec
                                ? savedStat.st_mtim.tv_sec > copyStat.st_mtim.tv_sec
                                : savedStat.st_mtim.tv_nsec > copyStat.st_mtim.tv_nsec;
    if (version.empty() ? !savedAfter : ProjectVersionOf(saved) == version) return {};
    const std::string copyText = "this temporary file (last written by " + UserNameOf(copyStat.st_uid) + " on " +
                                 LocalTimeText(copyStat.st_mtime) + ")";
    // Told by the version the copy was made from, the dates need not show it
    // (a file restored with its old date): then the words say no "after".
    if (!savedAfter)
        return GetFileNamePart(path) + " has changed since " + copyText + " was made from it, though its file is " +
               "dated earlier (saved " + SavedByText(path) + "): its inputs may be older than the saved project's.";
    return GetFileNamePart(path) + " was saved " + SavedByText(path) + ", after " + copyText +
           " was made from it: its inputs may be older than the saved project's.";
}

std::string FileCommands::AsideNameFor(const std::string& working, const std::string& path)
{
    struct stat copyStat {};
    if (::stat(working.c_str(), &copyStat) != 0) return {};
    const std::string folder = GetFolderPart(path);
    std::string base = GetFileNamePart(path);
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    const std::string tail = " (unsaved inputs of " + UserNameOf(copyStat.st_uid) + ", " +
                             LocalTimeText(copyStat.st_mtime, "%Y-%m-%d %H.%M");
    const std::size_t room = static_cast<std::size_t>(FileNameMaxIn(folder));
    for (int n = 1; n < 100; ++n) {
        const std::string end = tail + (n > 1 ? " " + std::to_string(n) : std::string()) + ").qlw";
        if (end.size() >= room) return {};
        std::size_t keep = std::min(base.size(), room - end.size());
        while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        const std::string name = AddTrailingBackslash(folder) + base.substr(0, keep) + end;
        struct stat there {};
        if (::lstat(name.c_str(), &there) != 0) return name;
    }
    return {};
}

FileCommands::OpenResult FileCommands::RecoverWorkingCopy(const std::string& path)
{
    const std::string working = WorkingCopyPathOf(path);
    RecoveryQuestion question;
    question.caption = TempFileDialogCaption(path);
    question.savedSince = SavedSinceCopyText(working, path);
    if (!question.savedSince.empty()) question.keptAs = AsideNameFor(working, path);
    // The copy as the dialog judged it: only that file is the user's to drop or take up.
    struct stat judged {};
    const bool there = ::lstat(working.c_str(), &judged) == 0;
    const RecoveryChoice choice = windows_.ChooseRecovery(question);
    const auto takeUp = [&] {
        if (there)
            held_.TakeUp(working, static_cast<std::uint64_t>(judged.st_dev), static_cast<std::uint64_t>(judged.st_ino));
    };
    if (choice == RecoveryChoice::KeepSavedKeepCopyAside) {
        // The copy's inputs go to a project file of their own, and only then is
        // the saved version opened over the copy: nothing of either is lost.
        std::string bytes;
        ReadFacts facts;
        FileResult kept = question.keptAs.empty()
                              ? FileResult{false, 0, "No free name for it was found beside " + path + "."}
                              : readFile_(working, bytes, static_cast<std::uintmax_t>(-1), &facts);
        if (kept) kept = KeepAside(question.keptAs, path, bytes, facts.permissions);
        if (!kept)
            return OpenLeavingCopyAlone(path,
                                        "The temporary file " + working + " could not be kept aside:\n" + kept.message);
        windows_.RefreshExplorer();
        takeUp();
        return OpenSavedVersion(path);
    }
    if (choice != RecoveryChoice::DoNotOpen) takeUp();
    switch (choice) {
    case RecoveryChoice::OpenWorkingCopy: {
        auto candidate = ReadCandidate(working);
        if (!candidate && CannotBeRead(lastOpenErrorNumber_)) {
            // Not damaged, only closed to this user: the edits in it may still be
            // someone's, so it stays as it is.
            return OpenLeavingCopyAlone(path,
                                        std::string(TempFileUnusableMessage) + "\n" + ReasonOnly(lastOpenFailure_));
        }
        if (!candidate) {
            // Nothing of the left copy can be used: the saved version is what there is.
            windows_.Show({std::string(TempFileUnusableMessage) + "\n" + ReasonOnly(lastOpenFailure_) +
                               "\nThe most recently saved version of " + GetFileNamePart(path) + " is opened instead.",
                           RecoveryTitle, MessageIcon::Information});
            return OpenSavedVersion(path);
        }
        // The left edits are read; a folder that turned read-only or full
        // only keeps them from being copied, and both files stay as they are.
        OpenCopied(std::move(*candidate), path, CopyThroughWriter(working, path),
                   "The recovered inputs of " + GetFileNamePart(path) + " could not be copied over the project file",
                   "They are open");
        return OpenResult::Opened;
    }
    case RecoveryChoice::OpenSavedVersion: return OpenSavedVersion(path);
    case RecoveryChoice::DoNotOpen:
    default: return OpenResult::Ended;
    }
}

FileCommands::OpenResult FileCommands::OpenSavedVersion(const std::string& path)
{
    // The saved version is read before the left edits are dropped.
    auto candidate = ReadCandidate(path);
    if (!candidate) return OpenResult::Failed;
    OpenCopied(
        std::move(*candidate), path, CopyThroughWriter(path, WorkingCopyPathOf(path)),
        "The most recently saved version of " + GetFileNamePart(path) + " could not be copied over its temporary file",
        "It is open");
    return OpenResult::Opened;
}

void FileCommands::OpenCopied(Candidate&& candidate, const std::string& path, const FileResult& copied,
                              const std::string& notCopied, const char* opened)
{
    if (!copied) {
        OpenWithoutWorkingCopy(std::move(candidate), path,
                               notCopied + ":\n" + copied.message + "\n" + opened + ", but " + KeepElsewhereText);
        return;
    }
    Adopt(std::move(candidate), path);
    OpenCommonEnd();
}

FileCommands::OpenResult FileCommands::OpenLeavingCopyAlone(const std::string& path, const std::string& why)
{
    auto candidate = ReadCandidate(path);
    if (!candidate) return OpenResult::Failed;
    OpenWithoutWorkingCopy(std::move(*candidate), path,
                           why + "\nIt is left as it is: nothing was copied over " + GetFileNamePart(path) +
                               ", which is open as it was last saved.\n" + NoWorkingCopyText,
                           true);
    return OpenResult::Opened;
}

void FileCommands::OpenWithoutWorkingCopy(Candidate&& candidate, const std::string& path, const std::string& why,
                                          bool keepLeftCopy)
{
    Adopt(std::move(candidate), path);
    // No working copy: nothing more is written into that folder, and a left
    // working copy there stays for the next open to offer again.
    session_.WorkingFilePath.clear();
    if (keepLeftCopy) leftCopyKept_ = WorkingCopyPathOf(path);
    // Left untouched it is unchanged only when it is what its file holds, not
    // recovered edits that could not be copied over it.
    const bool asSaved = !ProjectDiffersFromItsFile();
    OpenCommonEnd();
    if (!asSaved) baseline_.clear();
    windows_.Show({why, RecoveryTitle, MessageIcon::Information});
}

FileCommands::OpenResult FileCommands::RecoverUntitled(bool projectFollows)
{
    const std::string working = UntitledPath(UntitledWorkingName);
    const std::string projectFile = UntitledPath(UntitledProjectName);
    std::string why = WhyLeftCopyIsNotTaken(working, projectFile);
    // The user's own, but another session of his holds it: that session's live work.
    if (why.empty()) held_.Claim(working, projectFile, why);
    if (!why.empty()) {
        // Someone else's file (or a link of his) in the projects folder: neither
        // offered, read, written over nor removed at the end. The new untitled
        // project that follows has no working copy, said here once.
        windows_.Show({why +
                           ": it was not offered for recovery.\nIt is left as it is: nothing was read from it or "
                           "written over it." +
                           (projectFollows ? std::string() : std::string("\n") + NewProjectWithoutWorkingCopyText),
                       RecoveryTitle, MessageIcon::Information});
        noWorkingCopyTold_ = !projectFollows;
        if (!projectFollows) DoFileNew();
        noWorkingCopyTold_ = false;
        return OpenResult::Ended;
    }
    UserQuestion q;
    q.text = UntitledRecoveryMessage;
    q.title = UntitledRecoveryTitle;
    q.buttons = QuestionButtons::OKCancel;
    if (windows_.Ask(q) != Answer::OK) {
        untitledOfferDeclined_ = true;
        if (!projectFollows) DoFileNew();
        return OpenResult::Ended;
    }
    auto candidate = ReadCandidate(working);
    if (!candidate) {
        windows_.Show({std::string(TempFileUnusableMessage) + "\n" + ReasonOnly(lastOpenFailure_), RecoveryTitle,
                       MessageIcon::Information});
        untitledOfferDeclined_ = true;
        if (!projectFollows) DoFileNew();
        return OpenResult::Ended;
    }
    if (const FileResult copied = CopyThroughWriter(working, projectFile); !copied) {
        OpenWithoutWorkingCopy(std::move(*candidate), projectFile,
                               "The recovered untitled project could not be written in the projects folder:\n" +
                                   copied.message + "\nIt is open, but " + KeepElsewhereText);
        untitledRecovered_ = true;
        return OpenResult::Opened;
    }
    Adopt(std::move(*candidate), projectFile);
    session_.WorkingFilePath = working;
    TakeUpLeftCopy(working);
    OpenCommonEnd();
    // The recovered work is in no saved project: it counts as changed until it is saved under a name.
    untitledRecovered_ = true;
    return OpenResult::Opened;
}

}  // namespace quella
