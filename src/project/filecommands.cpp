#include "project/filecommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <exception>
#include <system_error>

#include "platform/files/safe_files.h"
#include "project/numbers.h"
#include "project/olderformat.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recovery.h"
#include "project/scoped_flag.h"

namespace fs = std::filesystem;

namespace quella {

namespace {

std::string Upper(std::string_view s)
{
    std::string t(s);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return t;
}

bool EndsWithNoCase(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && Upper(s.substr(s.size() - tail.size())) == Upper(tail);
}

const char* const SavePromptText = "The project file has changed.  Do you wish to save this project?";
const char* const SavePromptTitle = "Project has changed";
const char* const ExtensionMessage =
    "It is not necessary to specify the filename's extension.  Although, if you specify the filename's "
    "extension, it must be \"qlw\".";
const char* const SaveDiskFullMessage =
    "An error occured while trying to save your project.  The disk or directory that you are using is full or "
    "corrupted, so you must change directories or free up disk space in order to save this file.";
const char* const SaveFailedMessage = "An error occured while trying to save your project.  No file was saved.";
std::string NameTooLongMessage(std::size_t bytes, long nameMax)
{
    return "This file name is too long: it takes " + std::to_string(bytes) + " bytes, and a file name here can take " +
           std::to_string(nameMax) + " (an accented letter takes two or more).  Please choose a shorter name.";
}
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string ReadOnlyFolderText(const std::string& path)
{
    return "The folder " + FolderOf(path) + " cannot be written to, so " + GetFileNamePart(path) +
           " is opened read-only: changes cannot be kept there.  Use File|Save As to save the project in another "
           "folder.";
}
const char* const AutosavingText = "Autosaving...";
const char* const QuitUnsavedQuestion = "The project could not be saved. Quit anyway and lose the changes?";
const char* const OpenFailedDialogMessage =
    "An error occured while trying to open your project.  The project that was open when you attempted this "
    "operation is the current project.";
const char* const OpenFailedDirectMessage =
    "An error occured while trying to open your project.  If you have specified to open your last used project "
    "upon startup, check that file to make sure that it has not been moved or damaged.  Otherwise, check that you "
    "have specified the path and name correctly.  Alternatively, try opening your project using the File|Open "
    "menu.";
const char* const OpenErrorTitle = "Project File Open Error";

// Why a project is not opened through the path: a link another user made on
// its way; "" when there is none.
std::string ForeignLinkOnOpen(const std::string& path)
{
    const auto link = FindForeignLinkToRead(path);
    return link ? ForeignLinkText(*link) + ": the project was not opened, and nothing was read or written through it."
                : std::string();
}

// The user may write the file by its mode (links followed); a file that
// cannot be judged counts as writable, and its write says why it fails.
bool MayWriteFile(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// A working copy just made takes the project file's group, where the user
// belongs to it, and that group's access, as a file replaced keeps them: the
// others who share the project through its group can recover its edits.
void ShareAsItsProject(const std::string& workingCopy, const std::string& projectFile)
{
    struct stat project {};
    if (::stat(projectFile.c_str(), &project) != 0) return;
    const int fd = HeldFolder(workingCopy).Open(O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_uid == ::geteuid()) {
        if (made.st_gid != project.st_gid && ::fchown(fd, static_cast<uid_t>(-1), project.st_gid) == 0)
            made.st_gid = project.st_gid;
        // Group access only for the project's own group, never for the maker's.
        if (made.st_gid == project.st_gid) ::fchmod(fd, (made.st_mode & 0707) | (project.st_mode & 0070));
    }
    ::close(fd);
}
const char* const OlderFormatMessage =
    "This is a DOS QUELLA Project File.  Please select Convert DOS QUELLA Project Files from the File menu.";

}  // namespace

// ---------------------------------------------------------------------------
// Names and files

std::string WorkingCopyPathOf(std::string_view projectFilePath)
{
    if (projectFilePath.empty()) return {};
    const std::string name = GetFileNamePart(projectFilePath);
    const std::string folderPart(projectFilePath.substr(0, projectFilePath.size() - name.size()));
    const auto dot = name.rfind('.');
    return folderPart + (dot == std::string::npos ? name : name.substr(0, dot)) + ".tmp";
}

bool HasProjectExtension(std::string_view path) { return EndsWithNoCase(Trim(path), ".qlw"); }

std::string MainWindowCaptionFor(std::string_view projectFilePath)
{
    const std::string name = Upper(GetFileNamePart(projectFilePath));
    return std::string("Quella") + " - " + (name != "UNTITLED.HID" ? name : std::string("(UNTITLED)"));
}

// ---------------------------------------------------------------------------
// Scopes

class FileCommands::CommandScope {
public:
    explicit CommandScope(FileCommands& c) : c_(c) { ++c_.running_; }
    ~CommandScope() { --c_.running_; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    FileCommands& c_;
};

FileCommands::FileCommands(Project& project, ProgramState& state, ProjectSession& session, SettingsStore& settings,
                           FileCommandWindows& windows)
    : project_(project),
      state_(state),
      session_(session),
      settings_(settings),
      windows_(windows),
      recent_(settings, windows)
{}

void FileCommands::RunCommand(const char* name, const std::function<void()>& body)
{
    if (running_ > 0) return;
    CommandScope scope(*this);
    // After any command the session holds the working copy of its open project and no other.
    struct KeepHeld {
        FileCommands& c;
        ~KeepHeld() { c.held_.KeepOnly(c.session_.ProjectOpen ? c.session_.WorkingFilePath : std::string()); }
    } keepHeld{*this};
    try {
        body();
    } catch (const std::exception& e) {
        windows_.SetBusyPointer(false);
        windows_.Show({std::string(ProgramCaption) + " encountered an error while in Sub " + name + "\n\n" + e.what(),
                       "Program Error", MessageIcon::Critical});
    }
}

void FileCommands::FileNew()
{
    RunCommand("mnuFileNew_Click", [&] { DoFileNew(); });
}
void FileCommands::FileSave()
{
    RunCommand("mnuFileSave_Click", [&] { DoFileSave(); });
}
void FileCommands::FileSaveAs()
{
    RunCommand("mnuFileSaveAs_Click", [&] { DoFileSaveAs(); });
}
void FileCommands::FileClose()
{
    RunCommand("mnuFileClose_Click", [&] { DoFileClose(); });
}
void FileCommands::FileOpen()
{
    RunCommand("mnuFileOpen_Click", [&] {
        previousSettled_ = false;
        DoFileOpen();
    });
}

void FileCommands::IsProjectOpenOrChanged() { SavePrompt(false); }

// ---------------------------------------------------------------------------
// Small pieces

void FileCommands::MakeFileExtensions() { session_.WorkingFilePath = WorkingCopyPathOf(session_.ProjectFilePath); }

void FileCommands::KillTempFile()
{
    const bool had = !session_.WorkingFilePath.empty() && FileExists(session_.WorkingFilePath);
    // Only the file this session wrote: another's at that name stays his.
    held_.Remove(session_.WorkingFilePath);
    // Nothing may write into a working copy that was deliberately removed.
    session_.WorkingFilePath.clear();
    // The explorer marks the projects that have a working copy.
    if (had) windows_.RefreshExplorer();
}

void FileCommands::UpdateMainWindowCaption() { windows_.SetCaption(MainWindowCaptionFor(session_.ProjectFilePath)); }

bool FileCommands::IsUntitledPath(std::string_view path) const
{
    return Upper(GetFileNamePart(Trim(path))) == Upper(UntitledProjectName);
}

std::string FileCommands::ProjectPathSetting()
{
    const std::string stored = Trim(settings_.GetString("Paths", "ProjectPath", ""));
    std::error_code ec;
    if (stored.empty() || !fs::is_directory(stored, ec)) return session_.ProjectFolder;
    return stored;
}

std::string FileCommands::UntitledPath(const char* name) const { return FindFileNoCase(session_.ProjectFolder, name); }

FileResult FileCommands::WriteWorkingCopy(MessageSink& sink) { return WriteWorkingCopy(sink, project_, state_); }

FileResult FileCommands::WriteWorkingCopy(MessageSink& sink, const Project& project, const ProgramState& state)
{
    if (session_.WorkingFilePath.empty()) return FileResult{false, 0, "No working copy is set."};
    std::string why;
    const auto claimed = held_.Claim(session_.WorkingFilePath, session_.ProjectFilePath, why);
    if (claimed == HeldWorkingCopies::Claimed::Lost) {
        // The copy may be another session's recovery now: it is neither written
        // over nor deleted, and the session goes on without a working copy.
        session_.WorkingFilePath.clear();
        workingCopyStale_ = true;
        windows_.Show(
            {why + ", so it was not written.\n" + NoWorkingCopyText, ProjectFileErrorTitle, MessageIcon::Information});
        return FileResult{false, 0, why + ", so it was not written."};
    }
    if (claimed != HeldWorkingCopies::Claimed::Held) {
        workingCopyStale_ = true;
        return FileResult{false, 0, why + ", so it was not written."};
    }
    if (const std::string lost = ReplacedWorkingCopyText(session_.WorkingFilePath); !lost.empty()) {
        // Another's file is never written over nor deleted: the session goes on without a working copy.
        held_.Remove(session_.WorkingFilePath);
        session_.WorkingFilePath.clear();
        workingCopyStale_ = true;
        sink.Show({lost + "\n" + NoWorkingCopyText, ProjectFileErrorTitle, MessageIcon::Information});
        return FileResult{false, 0, lost};
    }
    // Never more open than the project it holds (an untitled one has no file yet).
    const unsigned mostOpen = FilePermissions(session_.ProjectFilePath);
    const bool had = FileExists(session_.WorkingFilePath);
    const FileResult r = WriteProjectFile(
        project, state, session_.WorkingFilePath, sink,
        [this, mostOpen](const fs::path& to, std::string_view bytes) { return writeFile_(to, bytes, mostOpen); });
    workingCopyStale_ = !r.ok;
    if (r.ok) held_.Written(session_.WorkingFilePath);
    if (r.ok && !had) {
        ShareAsItsProject(session_.WorkingFilePath, session_.ProjectFilePath);
        windows_.RefreshExplorer();
    }
    return r;
}

std::string FileCommands::ReplacedWorkingCopyText(const std::string& workingCopy) const
{
    unsigned owner = 0;
    if (held_.ReplacedSinceWritten(workingCopy, owner))
        return workingCopy + " was replaced by a file of " + UserNameOf(owner) +
               "'s since this session last wrote it, so it is left as it is.";
    // A copy left by a session that ended is judged before a working copy is
    // made at its name; one that came after that is no file of this session's.
    if (held_.NotWrittenHere(workingCopy, owner))
        return workingCopy + " is a file of " + UserNameOf(owner) +
               "'s that this session did not write, so it is left as it is.";
    return {};
}

FileResult FileCommands::CopyThroughWriter(const std::string& from, const std::string& to)
{
    const bool toWorkingCopy = WorkingCopyPathOf(to) == to;
    bool made = false;
    if (toWorkingCopy) {
        // A left copy kept as it is, another user's file or a link of his on the
        // way is never written over: the project stays without a working copy.
        // One this session wrote or took up (its inputs kept aside first) is
        // its own, even where the project written since is no longer its
        // maker's.
        struct stat there {};
        unsigned owner = 0;
        const bool own = ::lstat(to.c_str(), &there) == 0 && !held_.NotWrittenHere(to, owner);
        std::string why = to == leftCopyKept_ ? to + " is a working copy left by an earlier session"
                          : own               ? std::string()
                                              : WhyLeftCopyIsNotTaken(to, from);
        if (!why.empty()) return FileResult{false, 70, why + ", so it is left as it is."};
        if (held_.Claim(to, from, why) != HeldWorkingCopies::Claimed::Held)
            return FileResult{false, 0, why + ", so it is left as it is."};
        if (const std::string lost = ReplacedWorkingCopyText(to); !lost.empty()) return FileResult{false, 0, lost};
        struct stat st {};
        made = ::lstat(to.c_str(), &st) != 0;
    }
    // Read as judged: no link of another user's renamed over the file since
    // the open looked at it turns the read onto a file of the user's.
    std::string bytes;
    ReadFacts read;
    FileResult r = readFile_(from, bytes, static_cast<std::uintmax_t>(-1), &read);
    if (!r) return r;
    r = WriteThroughWriter(to, bytes, toWorkingCopy ? read.permissions : 0777);
    if (r && toWorkingCopy) held_.Written(to);
    // The project file and its working copy hold the same bytes now: the copy
    // is made from that version of the project.
    if (r)
        held_.MadeFrom(toWorkingCopy                   ? to
                       : WorkingCopyPathOf(to) == from ? from
                                                       : std::string(),
                       ProjectVersionOf(bytes));
    if (r && made) ShareAsItsProject(to, from);
    return r;
}

FileResult FileCommands::CopyProjectFile(const std::string& from, const std::string& to)
{
    // Neither the copied file nor the place it goes to is reached through another user's link.
    std::string bytes;
    ReadFacts read;
    FileResult r = readFile_(from, bytes, static_cast<std::uintmax_t>(-1), &read);
    if (!r) return r;
    return WriteThroughWriter(to, bytes, read.permissions);
}

FileResult FileCommands::WriteThroughWriter(const std::string& to, std::string_view bytes, unsigned mostOpen)
{
    // A working copy is always a file of our own beside its project. A project
    // file that is a link stays one: the file it leads to gets the bytes, so
    // the link and that file never become two projects.
    if (WorkingCopyPathOf(to) == to) return writeFile_(to, bytes, mostOpen);
    std::filesystem::path target;
    if (FileResult r = ResolveLinkedFile(to, target); !r) return r;
    FileResult r = writeFile_(target.string(), bytes, mostOpen);
    // What this session wrote is the version it knows, not what a read of
    // the file afterwards finds there.
    if (r) wroteVersion_ = ProjectVersionOf(bytes);
    return r;
}

void FileCommands::TakeUpLeftCopy(const std::string& workingCopy)
{
    struct stat st {};
    if (!workingCopy.empty() && ::lstat(workingCopy.c_str(), &st) == 0)
        held_.TakeUp(workingCopy, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
}

FileResult FileCommands::KeepAside(const std::string& keptAs, const std::string& projectFile, std::string_view bytes,
                                   unsigned copyMode)
{
    struct stat project {};
    const bool projectThere = ::stat(projectFile.c_str(), &project) == 0;
    const FileResult r =
        WriteThroughWriter(keptAs, bytes, projectThere ? (project.st_mode & copyMode & 0777) : copyMode & 0777);
    // Those who share the project through its group, and could read the
    // copy, can take it up.
    if (r && projectThere && (copyMode & 0070) != 0) ShareAsItsProject(keptAs, projectFile);
    return r;
}

FileCommands::CopyPlan FileCommands::PlanWorkingCopy(const std::string& projectFile, bool newProject)
{
    CopyPlan plan;
    // A rename in a folder the user may write replaces a file its mode keeps
    // from her: neither the file, nor its owner's hold or copy, is touched.
    if (!newProject && FileExists(projectFile) && !MayWriteFile(projectFile)) {
        plan.refused = FileResult{false, 70, "You may not write " + projectFile + ", so nothing was written to it."};
        return plan;
    }
    const std::string working = WorkingCopyPathOf(projectFile);
    if (session_.ProjectOpen && working == session_.WorkingFilePath) return plan;
    // A new project's name is the projects folder's: another user's file
    // there is his, and his lock is not even tested.
    if (newProject) {
        plan.noCopy = WhyLeftCopyIsNotTaken(working, projectFile);
        if (!plan.noCopy.empty()) return plan;
    }
    std::string why;
    const auto claimed = held_.Claim(working, projectFile, why);
    if (claimed == HeldWorkingCopies::Claimed::HeldElsewhere) {
        plan.noCopy = why;
        if (!newProject) plan.refused = FileResult{false, 0, why + ": nothing was written to it."};
        return plan;
    }
    if (claimed != HeldWorkingCopies::Claimed::Held) {
        plan.noCopy = why;
        return plan;
    }
    if (const std::string notTaken = WhyLeftCopyIsNotTaken(working, projectFile); !notTaken.empty()) {
        plan.noCopy = notTaken + ": it is left as it is for its maker, and nothing was written over it";
        return plan;
    }
    struct stat left {};
    unsigned owner = 0;
    if (::lstat(working.c_str(), &left) != 0 || !held_.NotWrittenHere(working, owner)) return plan;
    // A copy whose recovery the user declined at the start is hers to drop.
    if (untitledOfferDeclined_ && working == UntitledPath(UntitledWorkingName)) {
        TakeUpLeftCopy(working);
        return plan;
    }
    std::string copy, saved;
    ReadFacts copyFacts;
    if (const FileResult read = readFile_(working, copy, static_cast<std::uintmax_t>(-1), &copyFacts); !read) {
        plan.noCopy = "The temporary file " + working + " left beside " + GetFileNamePart(projectFile) +
                      " cannot be read (" + read.message + "), so it is left as it is";
        return plan;
    }
    const auto takeUp = [&] {
        held_.TakeUp(working, static_cast<std::uint64_t>(left.st_dev), static_cast<std::uint64_t>(left.st_ino));
    };
    // A copy that holds no more than the project file holds loses nothing.
    if (readFile_(projectFile, saved, static_cast<std::uintmax_t>(-1), nullptr) && saved == copy) {
        takeUp();
        return plan;
    }
    const std::string keptAs = AsideNameFor(working, projectFile);
    const FileResult kept = keptAs.empty()
                                ? FileResult{false, 0, "No free name for it was found beside " + projectFile + "."}
                                : KeepAside(keptAs, projectFile, copy, copyFacts.permissions);
    if (!kept) {
        plan.noCopy = "The temporary file " + working + ", left by a session that ended, could not be kept aside (" +
                      kept.message + "), so it is left as it is";
        return plan;
    }
    takeUp();
    windows_.RefreshExplorer();
    plan.told = "The temporary file " + working + " held inputs of " + GetFileNamePart(projectFile) +
                " (last written by " + UserNameOf(left.st_uid) + ") that were never saved: they are kept as " + keptAs +
                ".";
    return plan;
}

bool FileCommands::WriteWorkingCopy() { return WriteWorkingCopy(windows_).ok; }

std::string FileCommands::NoFileSavedText(const FileResult& r)
{
    // The writer's reason on a line of its own, so the user can act on it.
    return std::string(SaveFailedMessage) + (r.message.empty() ? "" : "\n" + r.message);
}

void FileCommands::ShowSaveFailure(const FileResult& r)
{
    saveFailed_ = true;
    if (r.errorNumber == 61)
        windows_.Show({SaveDiskFullMessage, "Saving Project File Error", MessageIcon::Information});
    else
        windows_.Show({NoFileSavedText(r), "Save Project File Error", MessageIcon::Information});
}

bool FileCommands::ProjectDiffersFromItsFile()
{
    const auto bytes = EncodeProjectFile(project_, state_);
    if (!bytes) return true;
    std::string saved;
    if (!ReadWholeFile(session_.ProjectFilePath, saved)) return true;
    if (saved == *bytes) return false;
    // A file another writer encoded otherwise holds this project when it reads as it.
    const std::string failure = lastOpenFailure_;
    const int errorNumber = lastOpenErrorNumber_;
    const auto fromFile = ReadCandidate(session_.ProjectFilePath);
    lastOpenFailure_ = failure;
    lastOpenErrorNumber_ = errorNumber;
    if (!fromFile) return true;
    const auto itsBytes = EncodeProjectFile(fromFile->project, fromFile->state);
    return !itsBytes || *itsBytes != *bytes;
}

void FileCommands::MarkSaved()
{
    baseline_.clear();
    untitledRecovered_ = false;
    inputsBaseline_ = state_.InputsChanged;
}

void FileCommands::TakeBaseline()
{
    baseline_.clear();
    // As the windows would store themselves before any later write.
    CommitForSave();
    if (session_.WorkingFilePath.empty()) {
        // Opened from memory: the bytes it would be written as.
        if (const auto bytes = EncodeProjectFile(project_, state_)) baseline_ = *bytes;
        return;
    }
    if (!WriteWorkingCopy() || !ReadWholeFile(session_.WorkingFilePath, baseline_)) baseline_.clear();
}

bool FileCommands::ProjectChangedOnDisk()
{
    const std::string& w = session_.WorkingFilePath;
    const std::string& p = session_.ProjectFilePath;
    // Recovered untitled work exists nowhere else once the program ends.
    if (untitledRecovered_ && IsUntitledPath(p)) return true;
    // Without a working copy that holds the project, the project itself is
    // compared: with what it was when opened, then with its file.
    if (w.empty() || workingCopyStale_) {
        if (!baseline_.empty()) {
            const auto bytes = EncodeProjectFile(project_, state_);
            if (bytes && *bytes == baseline_) return false;
        }
        return ProjectDiffersFromItsFile();
    }
    // A project untouched since it was made or opened is unchanged.
    if (!baseline_.empty()) {
        std::string bytes;
        if (ReadWholeFile(w, bytes) && bytes == baseline_) return false;
        // A new project that was never saved has nothing else to compare with.
        if (IsUntitledPath(p) && !FileExists(p)) return true;
    }
    return HasProjectFileChanged(w, p);
}

// ---------------------------------------------------------------------------
// The save prompt

FileCommands::PromptResult FileCommands::SavePrompt(bool deferDiscard)
{
    if (!session_.ProjectOpen) return PromptResult::NotOpen;
    const bool changed = ProjectChangedOnDisk();
    const bool inputsChanged = state_.InputsChanged != 0 && inputsBaseline_ == 0;
    if (!changed && !inputsChanged) return PromptResult::Unchanged;

    UserQuestion q;
    q.text = SavePromptText;
    q.title = SavePromptTitle;
    q.buttons = QuestionButtons::YesNoCancel;
    q.icon = MessageIcon::Question;
    switch (windows_.Ask(q)) {
    case Answer::Yes:
        // A save that did not happen must not let the command go on to close
        // or delete anything.
        if (!DoFileSave()) {
            session_.SaveCancelled = true;
            return PromptResult::Cancelled;
        }
        if (!deferDiscard) KillTempFile();
        return PromptResult::Saved;
    case Answer::No:
        if (!deferDiscard) {
            KillTempFile();
            project_.ResizeProjectArrays();
            session_.ProjectOpen = false;
        }
        return PromptResult::Discard;
    default: session_.SaveCancelled = true; return PromptResult::Cancelled;
    }
}

// ---------------------------------------------------------------------------
// File New

void FileCommands::DoFileNew()
{
    BusyScope busy(windows_);
    // The template is read whole before anything changes: a damaged one must
    // neither close the open project nor put a part of itself into the new one.
    bool templateRefused = false;
    std::string templateReason;
    std::optional<Candidate> templateRead = ReadTemplate(templateRefused, templateReason);
    const bool keepOpenProject = templateRefused && !session_.StartingUp && session_.ProjectOpen;
    if (templateRefused) {
        const std::string templatePath = FindFileNoCase(session_.ProjectFolder, TemplateProjectName);
        windows_.Show({std::string("The template project ") + TemplateProjectName + " (" + templatePath +
                           ") cannot be used: " + templateReason +
                           (keepOpenProject ? "  No new project was started."
                                            : "  The new project starts from the default values."),
                       ProjectFileErrorTitle, MessageIcon::Exclamation});
        if (keepOpenProject) return;
    }
    windows_.UnloadProjectWindows();
    if (!session_.StartingUp && session_.ProjectOpen) {
        SavePrompt(false);
        if (session_.SaveCancelled) {
            // The drawing import reads it after File New returns and clears it itself.
            if (!session_.ImportingDrawingData) session_.SaveCancelled = false;
            return;
        }
        KillTempFile();
        project_.ResizeProjectArrays();
        session_.ProjectOpen = false;
    }
    session_.ProjectFilePath = UntitledPath(UntitledProjectName);
    MakeFileExtensions();
    knownVersion_.clear();
    // Another user's Untitled.tmp (or his link), or one another session holds,
    // stays as it is: the new project goes without a working copy, and says so.
    // One of the user's own that a session left is kept aside first.
    const CopyPlan plan = PlanWorkingCopy(session_.ProjectFilePath, true);
    if (!plan.noCopy.empty()) {
        session_.WorkingFilePath.clear();
        if (!noWorkingCopyTold_)
            windows_.Show({plan.noCopy + ".\n" + NewProjectWithoutWorkingCopyText, ProgramCaption});
    }
    if (!plan.told.empty()) windows_.Show({plan.told, ProjectFileErrorTitle, MessageIcon::Information});
    noWorkingCopyTold_ = false;
    session_.ProjectReloaded = true;
    NewProjectFromTemplate(std::move(templateRead));
    // The last solve's inflow pressure was the previous project's.
    session_.InflowSupplyPressure.reset();
    ResetRunFlags(state_);
    state_.InputsChanged = 0;
    WriteWorkingCopy();
    baseline_.clear();
    untitledRecovered_ = false;
    inputsBaseline_ = 0;

    session_.ProjectOpen = true;
    UpdateMainWindowCaption();
    windows_.EnableProjectTools(true);
    if (!session_.ImportingDrawingData) ShowDataWindows();
    TakeBaseline();
}

void FileCommands::ShowDataWindows()
{
    // What the windows fill in as they load is no edit of the user's.
    const std::int16_t inputsChanged = state_.InputsChanged;
    windows_.ShowWindow(DataWindow::ProjectData);
    if (settings_.GetInteger("EnterEditPipeData", "TabOnTop", 0) != 0) windows_.ShowWindow(DataWindow::PipeData);
    if (settings_.GetInteger("Calculation", "TabOnTop", 0) != 0) windows_.ShowWindow(DataWindow::Calculation);
    state_.InputsChanged = inputsChanged;
}

std::optional<FileCommands::Candidate> FileCommands::ReadTemplate(bool& refused, std::string& reason)
{
    refused = false;
    const std::string templatePath = FindFileNoCase(session_.ProjectFolder, TemplateProjectName);
    if (settings_.GetInteger("Options", "NewProjectsCopyAutoload", 0) == 0 || !FileExists(templatePath) ||
        session_.ImportingDrawingData)
        return std::nullopt;
    Candidate c;
    c.state = state_;
    c.state.LoadingTemplate = 0;
    SetNewProjectDefaults(c.project, c.state);
    c.state.LoadingTemplate = -1;
    CollectingMessageSink quiet;
    if (!ReadProjectFile(c.project, c.state, templatePath, quiet, templatePath)) {
        refused = true;
        reason = quiet.messages.empty() ? std::string("it cannot be read.") : quiet.messages.front().text;
        const std::string tail = ProjectNotOpenedText;
        if (reason.size() >= tail.size() && reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0)
            reason.erase(reason.size() - tail.size());
        return std::nullopt;
    }
    return c;
}

void FileCommands::NewProjectFromTemplate(std::optional<Candidate> templateRead)
{
    SetNewProjectDefaults(project_, state_);
    if (!templateRead) return;
    // The template gives the records; its rows and counts are cleared again.
    project_ = std::move(templateRead->project);
    state_.UnitSystem = templateRead->state.UnitSystem;
    ScopedFlag loading(state_.LoadingTemplate);
    SetNewProjectDefaults(project_, state_);
}

// ---------------------------------------------------------------------------
// File Save and Save As

void FileCommands::CommitForSave()
{
    windows_.LeaveFocusedBox();
    if (windows_.IsWindowOpen(DataWindow::ProjectData)) {
        windows_.CommitWindow(DataWindow::ProjectData);
        windows_.RefillWindow(DataWindow::ProjectData, state_.UnitSystem);
    }
    if (windows_.IsWindowOpen(DataWindow::PipeData)) windows_.CommitWindow(DataWindow::PipeData);
    if (windows_.IsWindowOpen(DataWindow::Calculation)) {
        windows_.CommitWindow(DataWindow::Calculation);
        windows_.RefillWindow(DataWindow::Calculation, state_.UnitSystem);
    }
}

bool FileCommands::DoFileSave()
{
    BusyScope busy(windows_);
    ScopedFlag saving(session_.SavingProject);
    if (IsUntitledPath(session_.ProjectFilePath)) {
        const bool saved = DoFileSaveAs();
        if (saved && !IsUntitledPath(session_.ProjectFilePath)) recent_.AddToRecentFiles(session_.ProjectFilePath);
        return saved;
    }
    CommitForSave();
    // Another session saved the project since this one opened or saved it:
    // its work is not replaced by a save that knows nothing of it.
    if (const std::string since = SavedElsewhereText(); !since.empty()) {
        ShowSaveFailure(FileResult{false, 0, since});
        return false;
    }
    CollectingMessageSink quiet;
    FileResult r;
    if (session_.WorkingFilePath.empty()) {
        // Opened without a working copy (its folder could not take one): the
        // project is written from memory, and says why when it still cannot be.
        std::string reason;
        const auto bytes = EncodeProjectFile(project_, state_, &reason);
        r = bytes ? WriteThroughWriter(session_.ProjectFilePath, *bytes) : FileResult{false, 0, reason};
        // Saved in its own folder: the folder takes files again, so the project
        // gets its working copy back there, and a crash after this save loses
        // none of the edits that follow it.
        // A copy another session left there meanwhile is judged first, as any
        // road that makes a working copy judges it.
        if (r) {
            const CopyPlan plan = leftCopyKept_.empty() ? PlanWorkingCopy(session_.ProjectFilePath, false) : CopyPlan{};
            MakeFileExtensions();
            if (plan.noCopy.empty() && CopyThroughWriter(session_.ProjectFilePath, session_.WorkingFilePath))
                workingCopyStale_ = false;
            else
                session_.WorkingFilePath.clear();
            if (!plan.told.empty()) windows_.Show({plan.told, ProjectFileErrorTitle, MessageIcon::Information});
        }
    } else {
        r = WriteWorkingCopy(quiet);
        if (r) r = CopyThroughWriter(session_.WorkingFilePath, session_.ProjectFilePath);
    }
    if (!r) {
        ShowSaveFailure(r);
        return false;
    }
    knownVersion_ = wroteVersion_;
    MarkSaved();
    recent_.AddToRecentFiles(session_.ProjectFilePath);
    return true;
}

std::string FileCommands::VersionOfFile(const std::string& path)
{
    std::string bytes;
    return readFile_(path, bytes, static_cast<std::uintmax_t>(-1), nullptr) ? ProjectVersionOf(bytes) : std::string();
}

std::string FileCommands::SavedElsewhereText()
{
    const std::string now = knownVersion_.empty() ? std::string() : VersionOfFile(session_.ProjectFilePath);
    if (now.empty() || now == knownVersion_) return {};
    return GetFileNamePart(session_.ProjectFilePath) + " was saved " + SavedByText(session_.ProjectFilePath) +
           ", after this session opened or last saved it: saving would replace that work, so the file is left as "
           "it is.  Use File|Save As to save this project under another name.";
}

std::optional<std::string> FileCommands::AskProjectSaveName(const std::string& title, const std::string& fileName)
{
    for (;;) {
        FileChoice c;
        c.save = true;
        c.title = title;
        c.filter = ProjectFilter;
        c.fileName = fileName;
        c.defaultExt = "qlw";
        c.initialDir = session_.ProjectFolder;
        c.overwritePrompt = true;
        c.hideReadOnly = true;
        const auto chosen = windows_.ChooseFile(c);
        if (!chosen) return std::nullopt;
        std::string name = Trim(*chosen);
        const std::string part = GetFileNamePart(name);
        if (part.empty()) continue;
        const auto dot = part.find('.');
        const std::string ext = dot == std::string::npos ? "qlw" : part.substr(dot + 1);
        if (ext.empty() || Upper(ext) != "QLW") {
            windows_.Show({ExtensionMessage, "File Save As Error", MessageIcon::Information});
            continue;
        }
        if (dot == std::string::npos) name += ".qlw";
        // Refused here, while the user can still choose another: a longer name
        // could not be made in the folder, nor the project's working copy.
        const std::size_t bytes = GetFileNamePart(name).size();
        const long nameMax = FileNameMaxIn(GetFolderPart(name));
        if (bytes > static_cast<std::size_t>(nameMax)) {
            windows_.Show({NameTooLongMessage(bytes, nameMax), "File Save As Error", MessageIcon::Information});
            continue;
        }
        return name;
    }
}

bool FileCommands::DoFileSaveAs()
{
    BusyScope busy(windows_);
    ScopedFlag saving(session_.SavingProject);

    windows_.LeaveFocusedBox();
    const bool gpd = windows_.IsWindowOpen(DataWindow::ProjectData);
    const bool pipes = windows_.IsWindowOpen(DataWindow::PipeData);
    const bool calc = windows_.IsWindowOpen(DataWindow::Calculation);
    if (gpd) windows_.CommitWindow(DataWindow::ProjectData);
    if (pipes) windows_.CommitWindow(DataWindow::PipeData);
    if (calc) windows_.CommitWindow(DataWindow::Calculation);
    CollectingMessageSink quiet;
    // A project without a working copy that holds it (opened read-only, or its
    // folder turned read-only or full since) is written from memory.
    const FileResult written = session_.WorkingFilePath.empty() ? FileResult{true, 0, {}} : WriteWorkingCopy(quiet);
    const bool readOnly = session_.WorkingFilePath.empty() || !written;
    if (state_.UnitSystem != 0) {
        if (gpd) windows_.RefillWindow(DataWindow::ProjectData, state_.UnitSystem);
        if (pipes) windows_.RefillWindow(DataWindow::PipeData, state_.UnitSystem);
        if (calc) windows_.RefillWindow(DataWindow::Calculation, state_.UnitSystem);
    }
    // A project that does not fit its file is refused before a name is asked.
    if (!written && written.errorNumber == 0) {
        ShowSaveFailure(written);
        return false;
    }

    const auto name = AskProjectSaveName("Save File As...", "*.qlw");
    if (!name) return false;  // a cancel is no error; the asking command stops
    // A project another session has open is not saved over: its working copy
    // is that session's. One whose working copy this session cannot hold, or
    // whose left copy stays its maker's, is saved, and goes on without one.
    const CopyPlan plan = PlanWorkingCopy(*name, false);
    if (!plan.refused) {
        ShowSaveFailure(plan.refused);
        return false;
    }
    const std::string& unheld = plan.noCopy;

    FileResult copied;
    if (readOnly) {
        std::string reason;
        const auto bytes = EncodeProjectFile(project_, state_, &reason);
        copied = bytes ? WriteThroughWriter(*name, *bytes) : FileResult{false, 0, reason};
    } else {
        copied = CopyThroughWriter(session_.WorkingFilePath, *name);
    }
    if (!copied) {
        ShowSaveFailure(copied);
        return false;
    }
    const std::string oldWorking = session_.WorkingFilePath;
    session_.ProjectFilePath = *name;
    MakeFileExtensions();
    if (session_.WorkingFilePath != oldWorking) {
        // The project file is saved; a working copy that cannot be made now is
        // written again by the next write of the project.
        if (unheld.empty())
            workingCopyStale_ = !CopyThroughWriter(session_.ProjectFilePath, session_.WorkingFilePath);
        else
            session_.WorkingFilePath.clear();
        held_.Remove(oldWorking);
    }
    settings_.PutString("Paths", "ProjectPath", AddTrailingBackslash(GetFolderPart(session_.ProjectFilePath)));
    UpdateMainWindowCaption();
    knownVersion_ = wroteVersion_;
    MarkSaved();
    // A new project file in the folder the explorer shows is listed at once.
    windows_.RefreshExplorer();
    if (!plan.told.empty()) windows_.Show({plan.told, ProjectFileErrorTitle, MessageIcon::Information});
    if (!unheld.empty())
        windows_.Show({unheld + ".\n" + NoWorkingCopyText, ProjectFileErrorTitle, MessageIcon::Information});
    return true;
}

// ---------------------------------------------------------------------------
// File Close

void FileCommands::DoFileClose()
{
    session_.ProjectReloaded = true;
    windows_.UnloadProjectWindows();
    if (!session_.StartingUp && session_.ProjectOpen) {
        SavePrompt(false);
        if (session_.SaveCancelled) {
            windows_.SetBusyPointer(false);
            session_.SaveCancelled = false;
            return;
        }
        KillTempFile();
        project_.ResizeProjectArrays();
        // Nothing of the closed project stays for the windows that open without one
        // (the pump database shows no curve of it).
        SetNewProjectDefaults(project_, state_);
        settings_.PutString("Paths", "ProjectPath", AddTrailingBackslash(GetFolderPart(session_.ProjectFilePath)));
        session_.ProjectOpen = false;
        session_.ProjectFilePath.clear();
        session_.WorkingFilePath.clear();
        session_.mvProjectFileName.clear();
        project_.NodeCount = 0;
        project_.CalcPipeCount = 0;
        session_.CountedPipes = 0;
    }
    windows_.UnloadProjectWindows();
    windows_.EnableProjectTools(false);
    windows_.SetCaption(ProgramCaption);
    settings_.PutString("RecentFiles", "LastOpened", "");
    session_.CalculatedThisSession = false;
    session_.InflowSupplyPressure.reset();
    ResetRunFlags(state_);
}

// ---------------------------------------------------------------------------
// File Open

std::optional<FileCommands::Candidate> FileCommands::ReadCandidate(const std::string& path,
                                                                   const std::string& shownName)
{
    Candidate c;
    c.state = state_;
    c.state.LoadingTemplate = 0;
    SetNewProjectDefaults(c.project, c.state);
    CollectingMessageSink quiet;  // the command reports a failed read in its own words
    if (const FileResult read = ReadProjectFile(c.project, c.state, path, quiet, shownName); !read) {
        lastOpenFailure_ = quiet.messages.empty() ? std::string() : quiet.messages.front().text;
        lastOpenErrorNumber_ = read.errorNumber;
        return std::nullopt;
    }
    return c;
}

void FileCommands::Adopt(Candidate&& candidate, const std::string& projectFile)
{
    const std::string newWorking = WorkingCopyPathOf(projectFile);
    const std::string& oldWorking = session_.WorkingFilePath;
    // The previous project is closed now. Its working copy goes unless it may
    // hold edits that nobody was asked about.
    if (session_.ProjectOpen && !oldWorking.empty() && oldWorking != newWorking &&
        (previousSettled_ || !ProjectChangedOnDisk()))
        held_.Remove(oldWorking);

    project_ = std::move(candidate.project);
    state_.UnitSystem = candidate.state.UnitSystem;
    state_.InputsChanged = candidate.state.InputsChanged;
    ResetRunFlags(state_);
    session_.ProjectFilePath = projectFile;
    MakeFileExtensions();
    session_.ProjectOpen = true;
    knownVersion_ = VersionOfFile(projectFile);
    baseline_.clear();
    untitledRecovered_ = false;
    inputsBaseline_ = state_.InputsChanged;
    workingCopyStale_ = false;
    leftCopyKept_.clear();
    // The opened project has its working copy now, the last one's may be gone.
    windows_.RefreshExplorer();
}

void FileCommands::OpenCommonEnd()
{
    if (!IsUntitledPath(session_.ProjectFilePath)) recent_.AddToRecentFiles(session_.ProjectFilePath);
    session_.ProjectReloaded = true;
    UpdateMainWindowCaption();
    windows_.EnableProjectTools(true);
    ShowDataWindows();
    TakeBaseline();
}

FileCommands::OpenResult FileCommands::OpenChosenFile(const std::string& path, bool dialogRoad)
{
    const std::string working = WorkingCopyPathOf(path);
    const bool ownWorkingCopy = session_.ProjectOpen && working == session_.WorkingFilePath;
    lastOpenFailure_.clear();
    openElsewhere_ = false;
    // Another user's link on the way is not followed: nothing is read or written through it.
    if (const std::string refused = ForeignLinkOnOpen(path); !refused.empty()) {
        lastOpenFailure_ = refused;
        return OpenResult::Failed;
    }
    // A folder, a FIFO, a device or a file larger than any project is refused
    // before anything is copied or read.
    const FileResult fits =
        CheckFileToRead(path, static_cast<std::uintmax_t>(ProjectFileMaxRecords) * ProjectRecordLength);
    if (!fits) {
        lastOpenFailure_ = fits.message;
        return OpenResult::Failed;
    }
    // What interrupted saves of this project and its working copy left beside
    // them (or beside the file the project links to) goes now.
    RemoveSaveLeftovers(path);
    RemoveSaveLeftovers(working);
    if (std::filesystem::path linked; ResolveLinkedFile(path, linked) && linked != path) RemoveSaveLeftovers(linked);
    if (!ownWorkingCopy) {
        // A working copy another session holds is that session's live one, not
        // one a crash left: the project is open there, and stays untouched here.
        // A user who may not write the project keeps no copy or lock beside it,
        // which would only keep its owner out.
        std::string why;
        auto claimed = HeldWorkingCopies::Claimed::CannotHold;
        if (MayWriteFile(path))
            claimed = held_.Claim(working, path, why);
        else
            why = "You may not write " + path + ", so this session keeps no working copy and no lock file beside it";
        if (claimed == HeldWorkingCopies::Claimed::HeldElsewhere) {
            lastOpenFailure_ = why +
                               ": the project was not opened, and nothing was read from that copy or copied "
                               "over the project.";
            openElsewhere_ = true;
            return OpenResult::Failed;
        }
        // Without its hold the session has no working copy: another session's
        // open could not tell one of its from a crash's, nor this open tell a
        // live one of another's from a crash's. A copy there stays as it is.
        if (claimed == HeldWorkingCopies::Claimed::CannotHold) {
            struct stat left {};
            if (::lstat(working.c_str(), &left) == 0)
                return OpenLeavingCopyAlone(path, why + ".\nIt was not offered for recovery.");
            auto candidate = ReadCandidate(path);
            if (!candidate) return OpenResult::Failed;
            OpenWithoutWorkingCopy(std::move(*candidate), path, why + ".\n" + NoWorkingCopyText);
            return OpenResult::Opened;
        }
        // Only the user's own left copy, or the project file owner's, can hold
        // edits of this project; another's is neither offered nor replaced.
        if (const std::string why = WhyLeftCopyIsNotTaken(working, path); !why.empty())
            return OpenLeavingCopyAlone(path, why + ": it was not offered for recovery.");
        if (FileExists(working)) return RecoverWorkingCopy(path);
    }

    if (const FileResult copied = CopyThroughWriter(path, working); !copied) {
        // A folder that cannot be written to, or a disk with no room for the
        // working copy, still lets the project be read and saved elsewhere.
        if (copied.errorNumber == 70 && !ownWorkingCopy) return OpenReadOnly(path);
        if (!ownWorkingCopy) {
            if (auto fromFile = ReadCandidate(path)) {
                OpenCopied(std::move(*fromFile), path, copied,
                           "The working copy of " + GetFileNamePart(path) + " could not be written beside it",
                           "It is open");
                return OpenResult::Opened;
            }
            if (!lastOpenFailure_.empty()) return OpenResult::Failed;
        }
        lastOpenFailure_ = copied.message;
        return OpenResult::Failed;
    }
    auto candidate = ReadCandidate(working, path);
    if (!candidate) {
        // Leave no working copy behind for a file that did not open, and give the
        // open project back the working copy that was just overwritten.
        if (ownWorkingCopy)
            WriteWorkingCopy();
        else
            held_.Remove(working);
        return OpenResult::Failed;
    }
    if (dialogRoad) {
        SystemDataRecord& s = candidate->project.SystemData;
        for (float* v : {&s.TestStaticPressure[1], &s.TestResidualPressure[1], &s.TestFlowRate[1]})
            if (std::fabs(*v) < 1E-16f) *v = 0;
    }
    Adopt(std::move(*candidate), path);
    OpenCommonEnd();
    return OpenResult::Opened;
}

FileCommands::OpenResult FileCommands::OpenReadOnly(const std::string& path)
{
    auto candidate = ReadCandidate(path);
    if (!candidate) return OpenResult::Failed;
    OpenWithoutWorkingCopy(std::move(*candidate), path, ReadOnlyFolderText(path));
    return OpenResult::Opened;
}

void FileCommands::DoFileOpen()
{
    BusyScope busy(windows_);
    // An open that leaves the same project open (the dialog cancelled, the file
    // not found or refused) gives it back the data windows it showed.
    struct ShowAgain {
        FileCommandWindows& windows;
        const ProjectSession& session;
        std::string path;
        std::vector<DataWindow> shown;
        ~ShowAgain()
        {
            if (!session.ProjectOpen || session.ProjectFilePath != path) return;
            for (DataWindow w : {DataWindow::ProjectData, DataWindow::PipeData, DataWindow::Calculation})
                if (windows.IsWindowOpen(w)) return;
            for (DataWindow w : shown) windows.ShowWindow(w);
        }
    } showAgain{windows_, session_, session_.ProjectFilePath, {}};
    if (session_.ProjectOpen)
        for (DataWindow w : {DataWindow::ProjectData, DataWindow::PipeData, DataWindow::Calculation})
            if (windows_.IsWindowOpen(w)) showAgain.shown.push_back(w);
    windows_.UnloadProjectWindows();
    const std::string handed = Trim(session_.mvProjectFileName);

    if (HasProjectExtension(handed) && !session_.OpenFromRecentList) {
        // Direct road: the project explorer and a dropped file, whose callers
        // make the save prompt.
        session_.mvProjectFileName.clear();
        if (OpenChosenFile(handed, false) == OpenResult::Failed) {
            // Named without a dialog (start-up, explorer, a drop): the message says which file and why.
            std::string text = std::string(OpenFailedDirectMessage) + "\n\n" + handed;
            if (!lastOpenFailure_.empty()) text += "\n" + lastOpenFailure_;
            windows_.Show({text, OpenErrorTitle, MessageIcon::Information});
            if (!session_.ProjectOpen) DoFileNew();
        }
        return;
    }

    if (session_.ProjectOpen) WriteWorkingCopy();
    windows_.UnloadProjectWindows();
    if (!session_.StartingUp && session_.ProjectOpen) {
        SavePrompt(true);
        if (session_.SaveCancelled) {
            session_.SaveCancelled = false;
            session_.mvProjectFileName.clear();
            return;
        }
    }
    previousSettled_ = true;

    std::string chosen;
    if (session_.OpenFromRecentList) {
        chosen = handed;
    } else {
        FileChoice c;
        c.title = "Open";
        c.filter = "QUELLA File (*.QLW)|*.qlw;*.QLW";
        c.fileName = "*.QLW";
        c.initialDir = ProjectPathSetting();
        c.hideReadOnly = true;
        const auto picked = windows_.ChooseFile(c);
        if (!picked) {
            // The previous project was not touched and stays open as it was.
            session_.mvProjectFileName.clear();
            return;
        }
        chosen = *picked;
    }
    session_.mvProjectFileName.clear();

    std::string path = Trim(chosen);
    if (GetFileNamePart(path).find('.') == std::string::npos) path += ".qlw";
    if (!FileExists(path)) {
        // Named, since a listed project may have gone since it was listed.
        windows_.Show({"Error: File not found.\n\n" + path, "", MessageIcon::Exclamation});
        return;
    }
    // Refused by name before even its header is read.
    if (const std::string refused = ForeignLinkOnOpen(path); !refused.empty()) {
        windows_.Show(
            {std::string(OpenFailedDialogMessage) + "\n\n" + refused, OpenErrorTitle, MessageIcon::Information});
        return;
    }
    if (IsOlderProjectFile(std::filesystem::path(path))) {
        windows_.Show({OlderFormatMessage, "", MessageIcon::None});
        return;
    }
    if (!HasProjectExtension(path)) {
        windows_.Show({"The file " + GetFileNamePart(path) +
                           " is not a QUELLA project file.  QUELLA project files end in \".qlw\".",
                       OpenErrorTitle, MessageIcon::Information});
        return;
    }
    if (OpenChosenFile(path, true) == OpenResult::Failed)
        windows_.Show({std::string(OpenFailedDialogMessage) + (openElsewhere_ ? "\n\n" + lastOpenFailure_ : ""),
                       OpenErrorTitle, MessageIcon::Information});
}

void FileCommands::OpenRecentFile(int number)
{
    const std::string entry = Trim(recent_.Entry(number - 1));
    if (entry.empty() || Upper(entry) == Upper(Trim(session_.ProjectFilePath))) return;
    if (running_ > 0) return;
    session_.OpenFromRecentList = true;
    session_.mvProjectFileName = entry;
    FileOpen();
    session_.OpenFromRecentList = false;
}

void FileCommands::OpenDroppedFiles(const std::vector<std::string>& paths)
{
    if (paths.size() > 1) {
        windows_.Show({std::string("Only one file may be dropped into ") + "QUELLA" + " at a time.",
                       "Too Many Files Dropped", MessageIcon::None});
        return;
    }
    if (paths.empty() || !HasProjectExtension(paths.front())) return;
    RunCommand("mnuFileOpen_Click", [&] {
        // Unsaved edits of the open project get the save prompt first.
        if (!session_.StartingUp && session_.ProjectOpen) {
            windows_.UnloadProjectWindows();
            SavePrompt(true);
            if (session_.SaveCancelled) {
                session_.SaveCancelled = false;
                return;
            }
        }
        previousSettled_ = true;
        session_.OpenFromRecentList = false;
        session_.mvProjectFileName = Trim(paths.front());
        DoFileOpen();
    });
}

bool FileCommands::OfferUntitledRecovery(bool projectFollows)
{
    bool recovered = false;
    RunCommand("OpenStartupProject", [&] {
        BusyScope busy(windows_);
        recovered = RecoverUntitled(projectFollows) == OpenResult::Opened;
    });
    return recovered;
}

// ---------------------------------------------------------------------------
// Exit and autosave

bool FileCommands::ExitProgram()
{
    if (running_ > 0) return false;
    CommandScope scope(*this);
    ScopedFlag exiting(session_.ExitingProgram);
    // A working copy that cannot be written is no news here: the save prompt
    // below sees the changes and a save says why it fails.
    CollectingMessageSink quiet;
    const bool copyWritten = !session_.ProjectOpen || WriteWorkingCopy(quiet).ok;
    // Without a working copy the changes are only in memory; they are what the
    // save prompt asks about (edits since the open or the last save), not how
    // the project's file happens to be encoded.
    bool changesOnlyInMemory = !copyWritten && ProjectChangedOnDisk();
    saveFailed_ = false;
    const PromptResult prompt = SavePrompt(false);
    // A Yes that saved leaves nothing only in memory, unless the project
    // still differs from its file.
    if (prompt == PromptResult::Saved && changesOnlyInMemory) changesOnlyInMemory = ProjectChangedOnDisk();
    // Written whether or not the user keeps the program running. The start-up
    // option starts a new project, so no last project is kept.
    settings_.PutString("RecentFiles", "LastOpened", "");
    // The folder the user last saved in stays; only a missing one is replaced.
    const std::string storedFolder = Trim(settings_.GetString("Paths", "ProjectPath", ""));
    std::error_code ec;
    if (storedFolder.empty() || !fs::is_directory(storedFolder, ec))
        settings_.PutString("Paths", "ProjectPath", session_.ProjectFolder);
    if (session_.SaveCancelled) {
        session_.SaveCancelled = false;
        if (!saveFailed_) return false;  // the user's own Cancel
    }
    if (prompt != PromptResult::Discard && (saveFailed_ || changesOnlyInMemory)) {
        UserQuestion q;
        q.text = QuitUnsavedQuestion;
        q.title = ProgramCaption;
        q.buttons = QuestionButtons::YesNo;
        q.secondIsDefault = true;
        q.icon = MessageIcon::Question;
        if (windows_.Ask(q) != Answer::Yes) return false;
    }
    RemoveWorkingCopiesAtEnd();
    return true;
}

void FileCommands::RemoveWorkingCopiesAtEnd()
{
    KillTempFile();
    KillFileIfExists(UntitledPath(UntitledProjectName));
    // A left untitled copy whose recovery the user declined goes too, unless
    // another session has taken it up since.
    const std::string untitledWorking = UntitledPath(UntitledWorkingName);
    std::string why;
    if (untitledOfferDeclined_ && WhyLeftCopyIsNotTaken(untitledWorking, UntitledPath(UntitledProjectName)).empty() &&
        held_.Claim(untitledWorking, UntitledPath(UntitledProjectName), why) == HeldWorkingCopies::Claimed::Held)
        KillFileIfExists(untitledWorking);
    // The session lets go of every working copy it held.
    held_.KeepOnly({});
}

bool FileCommands::AutoSaveMayWrite() const
{
    return session_.ProjectOpen && running_ == 0 && !session_.WorkingFilePath.empty();
}

void FileCommands::AutoSaveTick()
{
    if (!autosave_.Tick(settings_, AutoSaveMayWrite())) return;
    WriteAutoSave();
}

void FileCommands::WriteAutoSave()
{
    CommandScope scope(*this);
    // The hint or word the panel showed for the box is given back.
    const std::string shown = windows_.StatusText();
    windows_.SetStatusText(AutosavingText);
    windows_.ProcessPendingEvents();
    if (session_.ProjectOpen && !session_.WorkingFilePath.empty()) {
        // What a box holds reaches the records as the user types, and is judged
        // as he leaves it, by rules (limits, rounding, the node-pair test) that
        // may ask. The tick runs none of them and moves no focus: the box's
        // field goes as it stood before the edit began, and every edit already
        // left goes as it stands.
        if (const ProjectRecords* before = windows_.RecordsBeforeFocusedEdit())
            WriteWorkingCopy(windows_, before->project, before->state);
        else
            WriteWorkingCopy();
    }
    windows_.ProcessPendingEvents();
    autosave_.Written();
    if (windows_.StatusText() == AutosavingText || windows_.StatusText().empty()) windows_.SetStatusText(shown);
}

}  // namespace quella
