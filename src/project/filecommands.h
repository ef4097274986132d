#pragma once
// The File commands of the project: New, Open, Save, Save As, Close, the save
// prompt, the working copy, recovery of a working copy left by a crash, the
// recent files, autosave and the conversions of the older format.
//
// The project is never edited in its own file. Opening copies the project file
// to its working copy (the same name with ".tmp" for its extension) and reads
// that; every write of the project goes to the working copy; only Save, Save As
// and a recovery copy a working copy over a project file, and they do it through
// a temporary file renamed over the target, so an interrupted save leaves the
// last saved file whole.
//
// The commands reach the windows only through FileCommandWindows, which the main
// window implements and tests script.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/messagesink.h"
#include "project/recentfiles.h"
#include "project/recordio.h"
#include "project/records.h"
#include "project/settingsstore.h"
#include "project/workingcopylock.h"

namespace quella {

enum class DataWindow { ProjectData, PipeData, Calculation };

enum class QuestionButtons { OKCancel, YesNoCancel, YesNo };
enum class Answer { OK, Cancel, Yes, No };

// The project's records and program flags as they stood at a moment.
struct ProjectRecords {
    Project project;
    ProgramState state;
};

struct UserQuestion {
    std::string text;
    std::string title;
    QuestionButtons buttons = QuestionButtons::YesNoCancel;
    MessageIcon icon = MessageIcon::None;
    bool secondIsDefault = false;  // Enter takes the second button (No of Yes/No)
};

// An Open or Save dialog. filter is "Description|pattern".
struct FileChoice {
    bool save = false;
    std::string title;
    std::string filter;
    std::string fileName;  // initial name
    std::string defaultExt;
    std::string initialDir;
    bool overwritePrompt = false;
    bool hideReadOnly = true;
};

// The choices of the temporary-file dialog, in their order on the dialog; the
// fourth is offered only when the project was saved after the copy was made.
enum class RecoveryChoice { OpenWorkingCopy = 0, OpenSavedVersion = 1, DoNotOpen = 2, KeepSavedKeepCopyAside = 3 };

// What the temporary-file dialog shows.
struct RecoveryQuestion {
    std::string caption;
    // Empty, or that the project was saved after the copy was made (who, when):
    // then the fourth choice is shown and preselected.
    std::string savedSince;
    // Where the fourth choice keeps the copy's inputs, a project file beside it.
    std::string keptAs;
    RecoveryChoice Preselected() const
    {
        return savedSince.empty() ? RecoveryChoice::OpenWorkingCopy : RecoveryChoice::KeepSavedKeepCopyAside;
    }
};

// What the file commands ask of the main window and the data windows.
// Show (from MessageSink) is a message box with an OK button.
class FileCommandWindows : public MessageSink, public RecentFilesMenu {
public:
    virtual Answer Ask(const UserQuestion& question) = 0;
    // The chosen full path, or nullopt when the dialog was cancelled.
    virtual std::optional<std::string> ChooseFile(const FileChoice& choice) = 0;
    // The temporary-file dialog, captioned as given, with the question's
    // preselected choice selected when it opens; modal.
    virtual RecoveryChoice ChooseRecovery(const RecoveryQuestion& question) = 0;

    // Unloads every window except the main window, the print window and the
    // project explorer. The box that holds a window's focus is left first,
    // while the windows stand (a window that goes raises no LostFocus); each
    // data window then commits itself as it unloads.
    virtual void UnloadProjectWindows() = 0;
    virtual bool IsWindowOpen(DataWindow window) = 0;
    // Stores the window's fields into the project records (the pipe data window:
    // counts the pipes, updates its caption and stores the builder inputs).
    virtual void CommitWindow(DataWindow window) = 0;
    // Runs the leaving rules of the box that has the focus (its limits, its
    // rounding, the node-pair test) as leaving it would, the focus staying:
    // a save stores nothing that leaving the box would refuse or change. The
    // autosave never runs them.
    virtual void LeaveFocusedBox() {}
    // When the box that holds the program's own focus (the active data
    // window's box, whatever window of the desktop is active) holds an edit
    // its leaving rules have still to judge: the records as they stood before
    // that edit began. nullptr when it holds none.
    virtual const ProjectRecords* RecordsBeforeFocusedEdit() { return nullptr; }
    // After a commit: switches the window's unit selectors back to the unit
    // system shown (0 US) and shows the records again. The window keeps its
    // own units-refreshing guard around this.
    virtual void RefillWindow(DataWindow window, int unitSystem) = 0;
    virtual void ShowWindow(DataWindow window) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    // The tools that need an open project (Save, Save As, Close, Print, ...).
    virtual void EnableProjectTools(bool enable) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    // Panel 2 of the main window's status bar.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual std::string StatusText() { return {}; }
    virtual void ProcessPendingEvents() = 0;

    // The progress window of the older-format conversion.
    virtual void ShowProgress(const std::string& caption, const std::string& label, float value) = 0;
    virtual void SetProgress(float value) = 0;
    virtual void CloseProgress() = 0;
    // Has the project explorer, when it is loaded, follow the projects folder:
    // project files or working copies came or went.
    virtual void RefreshExplorer() = 0;
};

// The file commands' share of the program state.
struct ProjectSession {
    std::string ProjectFolder;    // ends in "/"
    std::string ProjectFilePath;  // for a new project ProjectFolder + "Untitled.hid"
    std::string WorkingFilePath;  // empty while no working copy exists
    bool ProjectOpen = false;
    bool SaveCancelled = false;
    bool StartingUp = false;  // set by the main window until it has loaded
    bool ExitingProgram = false;
    bool SavingProject = false;
    bool ProjectReloaded = false;  // the project data were replaced (New, Open, Close)
    bool ImportingDrawingData = false;
    bool OpenFromRecentList = false;
    bool CalculatedThisSession = false;
    // The residual pressure (psi) the last calculation's solve held at the first
    // inflow, pump boost included; what the report prints in Supply mode.
    std::optional<double> InflowSupplyPressure;
    int CountedPipes = 0;
    // The name handed to File Open (explorer, dropped file, recent entry,
    // start-up); empty means the user is asked.
    std::string mvProjectFileName;
};

inline constexpr const char* ProgramCaption = "QUELLA";
inline constexpr const char* UntitledProjectName = "Untitled.hid";
inline constexpr const char* UntitledWorkingName = "Untitled.tmp";
inline constexpr const char* TemplateProjectName = "AUTOLOAD.QLW";
inline constexpr const char* ProjectFilter = "QUELLA File (*.qlw)|*.qlw";

// The working copy of a project file: the name with its extension replaced by
// ".tmp" ("Plant.qlw" gives "Plant.tmp"; a name without extension gets ".tmp").
std::string WorkingCopyPathOf(std::string_view projectFilePath);
// The name ends in ".qlw", in any case.
bool HasProjectExtension(std::string_view path);
// "Quella - PLANT.QLW", or "Quella - (UNTITLED)" for the untitled project.
std::string MainWindowCaptionFor(std::string_view projectFilePath);

// Keeps the messages of a step whose failure the command reports in its own words.
class CollectingMessageSink final : public MessageSink {
public:
    void Show(const UserMessage& m) override { messages.push_back(m); }
    std::vector<UserMessage> messages;
};

class FileCommands {
public:
    FileCommands(Project& project, ProgramState& state, ProjectSession& session, SettingsStore& settings,
                 FileCommandWindows& windows);

    // The menu and toolbar commands. A command started while another one runs
    // (from inside a dialog's message loop) does nothing.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FileClose();
    // Older format: convert a .qlr into a project, and save the project as .qlr.
    void ConvertOlderProject();
    void SaveToOlderProject();

    // The recent-files tool "RecentFile<number>": opens entry number - 1 unless
    // it names the open project; the current project gets the save prompt.
    void OpenRecentFile(int number);
    // Files dropped on the main window: one project file opens after the save
    // prompt; more than one file is refused.
    void OpenDroppedFiles(const std::vector<std::string>& paths);
    // At start-up, before anything else opens, when the untitled project's
    // working copy was left by a run that did not end normally: the offer to
    // recover it. True when the recovered untitled project is open. Declined,
    // a fresh untitled project starts unless `projectFollows` (a project named
    // at start-up opens next); the left copy then goes at the program's end.
    bool OfferUntitledRecovery(bool projectFollows);

    // The save prompt; the result is in session.SaveCancelled. Yes saves (a
    // cancelled or failed save counts as Cancel), No discards the working copy
    // and closes the project.
    void IsProjectOpenOrChanged();

    // Program exit: writes the working copy, asks the save prompt and, unless
    // the user cancelled, stores the last project and folder and deletes the
    // working copies. False when the program must keep running.
    bool ExitProgram();

    // The autosave timer's tick. It never leaves the box that has the focus,
    // and never waits for it: a due write holds every edit already left, and
    // the field of a box that still holds an edit as it stood before that edit.
    void AutoSaveTick();

    // Deletes the working copy, when it is the file this session last wrote
    // there, and forgets its path.
    void KillTempFile();
    // At the program's end: the working copy this session wrote, "Untitled.hid",
    // and a left "Untitled.tmp" whose recovery was declined (else it may hold
    // untitled work nobody was asked about, offered at the next start). The
    // session then holds no working copy.
    void RemoveWorkingCopiesAtEnd();
    // WorkingFilePath from ProjectFilePath.
    void MakeFileExtensions();
    void UpdateMainWindowCaption();

    // Writes the whole project to the working copy; false when nothing was written.
    bool WriteWorkingCopy();

    // How the working copy and the project file are written: the bytes, and
    // the most open mode the file may take (a working copy is never more open
    // than its project). Tests stand in a writer that meets a full disk or a
    // folder that cannot be written to, as they run as root.
    using Writer = std::function<FileResult(const std::filesystem::path&, std::string_view, unsigned mostOpen)>;
    void SetFileWriter(Writer writer) { writeFile_ = std::move(writer); }
    // How a project file is read to be copied (ReadFileNoForeignLinks). Tests
    // stand in one that swaps a file for a link just before the read.
    using Reader = std::function<FileResult(const std::filesystem::path&, std::string&, std::uintmax_t, ReadFacts*)>;
    void SetFileReader(Reader reader) { readFile_ = std::move(reader); }
    // How the working copies' lock files are locked and tested (flock). Tests
    // stand in a file server's client that emulates it.
    void SetLockFunction(LockFunction lock) { held_.SetLockFunction(std::move(lock)); }
    // How long an open waits for a lock another session may only be testing.
    void SetLockPatience(std::chrono::milliseconds patience) { held_.SetPatience(patience); }
    // A copy of a project file as the explorer pastes it, through the same writer.
    FileResult CopyProjectFile(const std::string& from, const std::string& to);

    RecentFiles& Recent() { return recent_; }
    bool CommandRunning() const { return running_ > 0; }
    int AutoSaveTickCount() const { return autosave_.TickCount(); }

private:
    class CommandScope;
    class BusyScope {
    public:
        explicit BusyScope(FileCommandWindows& w) : w_(w) { w_.SetBusyPointer(true); }
        ~BusyScope() { w_.SetBusyPointer(false); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        FileCommandWindows& w_;
    };
    enum class PromptResult { NotOpen, Unchanged, Saved, Discard, Cancelled };

    // The save prompt. With deferDiscard the No answer only reports Discard and
    // leaves the project as it is, so that an open can still fall back to it.
    PromptResult SavePrompt(bool deferDiscard);
    void DoFileNew();
    bool DoFileSave();
    bool DoFileSaveAs();
    void DoFileClose();
    void DoFileOpen();
    struct Candidate;
    // The template AUTOLOAD.QLW read whole into a fresh project, when new
    // projects copy it; nullopt when they do not or it is missing. A template
    // that is refused sets `refused` and shows nothing yet.
    std::optional<Candidate> ReadTemplate(bool& refused, std::string& reason);
    void NewProjectFromTemplate(std::optional<Candidate> templateRead);
    void ShowDataWindows();
    // Save: every open data window stores its fields and shows them again.
    void CommitForSave();
    // The Save As dialog with its extension rule; nullopt when cancelled.
    std::optional<std::string> AskProjectSaveName(const std::string& title, const std::string& fileName);
    FileResult WriteWorkingCopy(MessageSink& sink);
    FileResult WriteWorkingCopy(MessageSink& sink, const Project& project, const ProgramState& state);
    // The autosave's write, once it is due and may run.
    bool AutoSaveMayWrite() const;
    void WriteAutoSave();
    void ShowSaveFailure(const FileResult& result);
    // "No file was saved", with the writer's reason on a line of its own.
    static std::string NoFileSavedText(const FileResult& result);
    // The project as it stands would not write the bytes of its project file.
    bool ProjectDiffersFromItsFile();
    // CopyFileSafely through the command's writer; a working copy made so is
    // never more open than the project it copies.
    FileResult CopyThroughWriter(const std::string& from, const std::string& to);
    // Why the working copy is not written: the file at its name is not the one
    // this session last wrote there; "" when it is, or none was written yet.
    std::string ReplacedWorkingCopyText(const std::string& workingCopy) const;
    // The bytes through the command's writer; a project file that is a link
    // is written where the link leads. A project file written records the
    // version it now holds in wroteVersion_.
    FileResult WriteThroughWriter(const std::string& to, std::string_view bytes, unsigned mostOpen = 0777);
    // How a project about to be written under a name (Save As, the
    // conversion) or made new gets its working copy there.
    struct CopyPlan {
        FileResult refused{true, 0, {}};  // not ok: nothing may be written under the name
        std::string noCopy;               // why no working copy is made there; "" when one is
        std::string told;                 // where a copy left at the name was kept, said after the write
    };
    // Judges the name as the open judges it: another session's live copy
    // refuses a write under it (a new project only goes without a copy); a
    // copy another user left stays his; a copy of the user's own or the
    // project owner's left by a session that ended, holding inputs the
    // project file does not, is kept aside as a project of its own first. A
    // project file the user may not write is refused before any of it.
    CopyPlan PlanWorkingCopy(const std::string& projectFile, bool newProject);
    // The copy's bytes as a project file of their own beside the project,
    // never more open than the project or the copy (copyMode), and shared
    // through the project's group as the copy was.
    FileResult KeepAside(const std::string& keptAs, const std::string& projectFile, std::string_view bytes,
                         unsigned copyMode);
    // The file left at the working copy's name is the session's to write over
    // from now on (the user chose what becomes of it).
    void TakeUpLeftCopy(const std::string& workingCopy);
    void MarkSaved();
    // The working copy differs from the saved project file.
    bool ProjectChangedOnDisk();
    // The folder of [Paths] ProjectPath when it exists, else the projects folder.
    std::string ProjectPathSetting();
    // A fixed file name of the projects folder, found without regard to case.
    std::string UntitledPath(const char* name) const;
    bool IsUntitledPath(std::string_view path) const;
    // Runs one public command: refused while another runs; an unexpected
    // failure is reported and does not leave the handler.
    void RunCommand(const char* name, const std::function<void()>& body);

    // A project read into a fresh model; the open project is untouched until
    // the candidate is adopted.
    struct Candidate {
        Project project;
        ProgramState state;
    };
    // shownName names the file in the reason kept in lastOpenFailure_.
    std::optional<Candidate> ReadCandidate(const std::string& path, const std::string& shownName = {});
    // Makes the candidate the open project. The previous project's working copy
    // is deleted unless it is the new one or may hold edits nobody was asked about.
    void Adopt(Candidate&& candidate, const std::string& projectFile);
    enum class OpenResult { Opened, Ended, Failed };
    // Failed: refused or not readable; the previous project stays open as it was.
    OpenResult OpenChosenFile(const std::string& path, bool dialogRoad);
    // The project of a folder that cannot be written to: read into memory
    // without a working copy, with a message that changes cannot be kept there.
    OpenResult OpenReadOnly(const std::string& path);
    // The temporary-file dialog for a project whose working copy was left behind.
    OpenResult RecoverWorkingCopy(const std::string& path);
    // ProjectVersionOf the file's bytes; "" when it cannot be read.
    std::string VersionOfFile(const std::string& path);
    // That another session saved the project since this one opened or saved
    // it, and how to keep this one's work; "" when none did.
    std::string SavedElsewhereText();
    // That the project was saved after its left working copy was made from it
    // (who saved it, when); "" while the project is the version it was made from.
    std::string SavedSinceCopyText(const std::string& working, const std::string& path);
    // A free project name beside the project that says whose the left copy's
    // inputs are and when they were written; "" when none fits.
    std::string AsideNameFor(const std::string& working, const std::string& path);
    // The saved version of a project with a left working copy, copied over that copy.
    OpenResult OpenSavedVersion(const std::string& path);
    // Opens what was read once the copy that recovery makes is written; without
    // it, without a working copy, saying what was not copied and why.
    void OpenCopied(Candidate&& candidate, const std::string& path, const FileResult& copied,
                    const std::string& notCopied, const char* opened);
    // Opens what was read with no working copy (its folder cannot take one, or
    // the left one is kept as it is) and says why.
    void OpenWithoutWorkingCopy(Candidate&& candidate, const std::string& path, const std::string& why,
                                bool keepLeftCopy = false);
    // The saved version of a project whose left working copy is not taken, that
    // copy left as it is; `why` says why it was not taken.
    OpenResult OpenLeavingCopyAlone(const std::string& path, const std::string& why);
    // At start-up: the left working copy of the untitled project.
    OpenResult RecoverUntitled(bool projectFollows);
    // What the working copy holds once a project just made or opened has its
    // windows up: the defaults those windows write at load are no change.
    void TakeBaseline();
    void OpenCommonEnd();

    Project& project_;
    ProgramState& state_;
    ProjectSession& session_;
    SettingsStore& settings_;
    FileCommandWindows& windows_;
    RecentFiles recent_;
    AutoSaveClock autosave_;
    Writer writeFile_ = WriteFileSafelyAtMost;
    Reader readFile_ = [](const std::filesystem::path& p, std::string& b, std::uintmax_t most, ReadFacts* f) {
        return ReadFileNoForeignLinks(p, b, most, f);
    };
    // A save failed with its message since the flag was last cleared.
    bool saveFailed_ = false;
    // The last write of the working copy failed: it no longer holds the project.
    bool workingCopyStale_ = false;
    int running_ = 0;
    // The save prompt of the running command has settled the previous project.
    bool previousSettled_ = false;
    // What the working copy held right after the project was made or opened
    // (TakeBaseline), to tell an untouched project from a changed one.
    std::string baseline_;
    // The untitled project recovered at start-up: changed until saved under a name.
    bool untitledRecovered_ = false;
    // The offer to recover the left untitled working copy was declined.
    bool untitledOfferDeclined_ = false;
    // InputsChanged as the project was read or last saved.
    std::int16_t inputsBaseline_ = 0;
    // Why the last open of a file failed, in the reader's words, and its file
    // error number (0 for a file read but refused).
    std::string lastOpenFailure_;
    int lastOpenErrorNumber_ = 0;
    // A working copy left beside the open project that was not taken (another
    // user's, or one that could not be read): nothing writes over it.
    std::string leftCopyKept_;
    // The working copies this session holds, and the files it wrote at their names.
    HeldWorkingCopies held_;
    // The project file's version as this session last opened or saved it
    // (ProjectVersionOf); "" for a project without a file.
    std::string knownVersion_;
    // The version of the project file the last write of one left there.
    std::string wroteVersion_;
    // The last open was refused because another session holds the project.
    bool openElsewhere_ = false;
    // The next File New need not say that it has no working copy: the message before it did.
    bool noWorkingCopyTold_ = false;
};

}  // namespace quella
