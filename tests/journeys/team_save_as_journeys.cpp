// File > Save As by the keys, the name typed into the program's own Save
// dialog, over a project of a team folder that a colleague has open, or
// beside which his ended session left its working copy, and the save that
// follows after he saved the project since: what she is told, what stands on
// disk (his project, lock and copy as his live session has them; a copy he
// left untouched, or its inputs kept aside where she is told; her work where
// she was told), the title and the recent files, and the next try on the
// same road.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/profile/profile_file.h"
#include "project/filecommands.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kHim = 64011;
constexpr gid_t kTeam = 64020;
constexpr const char* kNoFileSaved = "An error occured while trying to save your project.  No file was saved.\n";

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Host()
{
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// In a child process just forked: becomes him, in the team's group.
void BecomeHim()
{
    const gid_t groups[] = {kTeam};
    if (::setgroups(1, groups) != 0 || ::setresgid(kTeam, kTeam, kTeam) != 0 || ::setresuid(kHim, kHim, kHim) != 0)
        ::_exit(120);
}

bool WriteNew(const fs::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660);
    if (fd < 0) return false;
    const bool all = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && all;
}

// His session, in a child process as him: it opened `project`, holding its
// working copy's lock (which says what the copy was made from, as a session's
// does), and his unsaved edits stand in the copy. Crash() ends it as a crash
// does: the lock file and the copy stay; until then it holds the copy.
class HisSession {
public:
    HisSession(const fs::path& project, const std::string& edits)
    {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        const std::string working = WorkingCopyPathOf(project.string());
        const std::string opened = Bytes(project);
        child_ = ::fork();
        pid_ = child_;
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            BecomeHim();
            WorkingCopyLock lock;
            if (lock.Hold(working, project.string()) != WorkingCopyLock::Result::Held) ::_exit(2);
            lock.Record(ProjectVersionOf(opened));
            if (!WriteNew(working, edits)) ::_exit(3);
            (void)!::write(ready[1], "r", 1);
            char byte = 0;
            (void)!::read(go[0], &byte, 1);
            ::_exit(0);  // no release: the kernel drops the lock, the files stay
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        ready_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        go_ = go[1];
    }
    ~HisSession() { Crash(); }
    HisSession(const HisSession&) = delete;
    HisSession& operator=(const HisSession&) = delete;

    bool Ready() const { return ready_; }
    pid_t Pid() const { return pid_; }
    void Crash()
    {
        if (go_ >= 0) ::close(go_);
        go_ = -1;
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    pid_t pid_ = -1;
    int go_ = -1;
    bool ready_ = false;
};

// His save of `project` from another program of his: a new file renamed over it.
bool HisSaveOf(const fs::path& project, const std::string& bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeHim();
        const fs::path made = project.string() + ".his";
        if (!WriteNew(made, bytes)) ::_exit(2);
        ::_exit(::rename(made.c_str(), project.c_str()) == 0 ? 0 : 3);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A project's bytes as WriteChain writes them, titled.
std::string ChainBytes(const fs::path& scratch, int pipes, const char* title)
{
    WriteChain(scratch, pipes);
    Project p = ReadSavedProject(scratch);
    p.ProjectHeader.Title = title;
    ProgramState s;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, scratch, sink).ok);
    std::string bytes = Bytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// What stands in the team folder: each file's owner, mode and bytes (their
// version), by name.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        files[e.path().filename().string()] = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777) +
                                              " " + ProjectVersionOf(Bytes(e.path()));
    }
    return files;
}

// A key where the keyboard sends it: to the menu standing open, else to the
// widget that has the focus.
void KeyAsTyped(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    if (to) QTest::keyClick(to, key, modifiers);
    Settle(5);
}

// The team folder (2770, the team's group) holding his Team.qlw, or hers,
// and her Draft.qlw.
struct TeamFolder {
    TempFolder root;
    fs::path team = root / "team";
    fs::path project = team / "Team.qlw";
    fs::path working = team / "Team.tmp";
    fs::path lock = team / ".Team.lock";
    fs::path draft = team / "Draft.qlw";
    explicit TeamFolder(bool his)
    {
        ::chmod(root.Path().c_str(), 0755);  // he reaches the team folder
        fs::create_directories(team);
        EXPECT_EQ(::chown(team.c_str(), 0, kTeam), 0);
        EXPECT_EQ(::chmod(team.c_str(), 02770), 0);
        WriteChain(project, 3);
        WriteChain(draft, 2);
        for (const fs::path& p : {project, draft}) {
            EXPECT_EQ(::chown(p.c_str(), p == project && his ? kHim : 0, kTeam), 0);
            EXPECT_EQ(::chmod(p.c_str(), 0660), 0);
        }
    }
};

struct TeamSaveAsJourney : Journey {
    // Her session, started with her draft, in a home whose projects folder
    // is the team folder: the program's dialogs start there.
    explicit TeamSaveAsJourney(const TeamFolder& f)
        : Journey([&f](const fs::path& home) {
              const fs::path ini = home / "data" / "quella" / "QUELLA.ini";
              fs::create_directories(ini.parent_path());
              EXPECT_TRUE(ProfileFile(ini).Write("Paths", "ProjectPath", f.team.string() + "/"));
              return f.draft.string();
          })
    {}

    // A name typed into the Save dialog and Enter; when the dialog asks
    // whether to replace the file of that name, the key that answers it.
    struct Typed {
        fs::path name;
        Qt::Key replace = Qt::Key_unknown;
    };

    // The title typed over on the Project Data tab, as a user edits.
    void Retitle(const char* title)
    {
        Main()->activateWindow();
        ASSERT_TRUE(ClickTab("frmGPD", QStringLiteral("Project Data")));
        forms::TextBox* box = TextBoxIn("frmGPD", "txtProjectTitle");
        ASSERT_NE(box, nullptr);
        TypeOver(box, QString::fromLatin1(title));
    }

    // Alt+F, A: the program's Save dialog, which starts in the projects
    // folder, where each file's name is typed in turn. The replace
    // questions the dialog asked.
    std::vector<std::string> SaveAsByTheKeys(const std::vector<Typed>& typed)
    {
        std::vector<std::string> asked;
        std::size_t next = 0;
        bool stayedOpen = false;
        OnModal("QFileDialog", [&](QWidget& dialog) {
            auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            for (; files && box && next < typed.size() && dialog.isVisible(); ++next)
                TypeFileName(*files, *box, typed[next], asked);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        dialogs.queueSaveDialog([](const FileDialogRequest& r) { return QtDialogService().showSave(r); });
        OpenFileMenu();
        KeyAsTyped(Qt::Key_A);
        Settle();
        EXPECT_EQ(next, typed.size()) << "the Save dialog took every name typed";
        EXPECT_FALSE(stayedOpen) << "the Save dialog stood after the last name";
        return asked;
    }

    // Alt+F where the keyboard sends it: to the box that has the focus, or
    // to the main window when a closed dialog left the focus nowhere.
    void OpenFileMenu()
    {
        Main()->activateWindow();
        EXPECT_TRUE(SettleUntil([this] { return QApplication::activeWindow() == Main(); }));
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : Main();
        QTest::keyPress(to, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(to, Qt::Key_F, Qt::AltModifier);
        if (QWidget* now = QApplication::focusWidget()) QTest::keyRelease(now, Qt::Key_Alt, Qt::NoModifier);
        Settle(5);
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+F opened the File menu";
    }

    // Alt+F, X: the program ends, asking nothing.
    void ExitByTheKeys()
    {
        dialogs.clearRecords();
        OpenFileMenu();
        KeyAsTyped(Qt::Key_X);
        EXPECT_TRUE(SettleUntil([this] { return ended; }));
        EXPECT_TRUE(dialogs.messageTexts().empty()) << dialogs.messageTexts()[0];
    }

    std::string Title() const { return Main()->windowTitle().toStdString(); }
    std::string Recent(int i) { return program().Main().Files().Recent().Entry(i); }

private:
    // The text typed over the box's, key by key, until the box shows it
    // (the dialog completes a name of its folder once it is the only match).
    static void TypeInto(QLineEdit& box, const QString& text)
    {
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Home, Qt::ShiftModifier);
        for (const QChar c : text) {
            QTest::keyClicks(&box, QString(c));
            if (box.text() == text) break;
        }
        Settle(5);
        EXPECT_EQ(box.text(), text);
    }
    // The file's name typed and Enter, in the dialog that shows its folder
    // (and nowhere else: the dialog is left by Escape then).
    static void TypeFileName(QFileDialog& dialog, QLineEdit& box, const Typed& typed, std::vector<std::string>& asked)
    {
        const fs::path& file = typed.name;
        const QString folder = QString::fromStdString(file.parent_path().string());
        if (dialog.directory().absolutePath() != folder) {
            ADD_FAILURE() << "the Save dialog shows " << dialog.directory().absolutePath().toStdString();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        // As a desktop gives the dialog the keys, and gives them back after
        // its question: its name box has the focus (only then does a name
        // typed there deselect the file its list showed).
        dialog.activateWindow();
        box.setFocus();
        EXPECT_TRUE(SettleUntil([&] { return box.hasFocus(); }));
        TypeInto(box, QString::fromStdString(file.filename().string()));
        // The dialog's question whether to replace a file of that name stands
        // while Enter is still being handled: it is answered from a watch of its own.
        QPointer<QMessageBox> answered;
        QTimer watch;
        watch.setInterval(15);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || question == answered) return;
            answered = question;
            asked.push_back(question->text().toStdString());
            QTest::keyClick(question, typed.replace == Qt::Key_unknown ? Qt::Key_Escape : typed.replace);
        });
        watch.start();
        QTest::keyClick(&box, Qt::Key_Return);
        Settle(5);
    }
};

// "Team.qlw was saved by user 64011 on 2026-12-18 07:40, after …", as the
// program words a save it found since.
std::string SavedByHimText(const fs::path& project)
{
    struct stat st {};
    ::stat(project.c_str(), &st);
    std::tm local{};
    char when[32] = {};
    ::localtime_r(&st.st_mtime, &local);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return project.filename().string() + " was saved by user " + std::to_string(kHim) + " on " + when +
           ", after this session opened or last saved it: saving would replace that work, so the file is left as "
           "it is.  Use File|Save As to save this project under another name.";
}

// His session has his Team.qlw open, his edits in Team.tmp. Her Save As of
// her draft to Team.qlw, replace answered Yes, is refused, naming his
// session; again the same; then to Free.qlw it lands. His project, lock and
// copy are as he left them throughout; her draft is saved where she named.
TEST(TeamSaveAsJourney, OverAProjectHisSessionHasOpenIsRefusedByNameAndAFreeNameTakesHerWork)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)";
    TeamFolder f(true);
    const fs::path scratch = f.root / "scratch.qlw";
    HisSession his(f.project, ChainBytes(scratch, 5, "BEN UNSAVED"));
    ASSERT_TRUE(his.Ready());
    const auto before = Files(f.team);
    const auto hisFiles = [&] {
        return std::vector<std::string>{Files(f.team)["Team.qlw"], Files(f.team)["Team.tmp"],
                                        Files(f.team)[".Team.lock"]};
    };
    const auto hisBefore = hisFiles();
    ASSERT_EQ(before.count(".Team.lock"), 1u);

    TeamSaveAsJourney j{f};
    j.Start();
    ASSERT_EQ(j.Title(), "Quella - DRAFT.QLW");
    j.Retitle("Her draft");
    const std::string refused =
        std::string(kNoFileSaved) + f.project.string() + " is open in another session, by user " +
        std::to_string(kHim) + " (host " + Host() + ", process " + std::to_string(his.Pid()) +
        ", as its lock file says): its working copy " + f.working.string() + " is in use: nothing was written to it.";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        j.dialogs.clearRecords();
        j.dialogs.queueMessage(MsgResult::OK);
        const auto asked = j.SaveAsByTheKeys({{f.project, Qt::Key_Y}});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].rfind("Team.qlw already exists.", 0), 0u) << asked[0];
        EXPECT_EQ(j.dialogs.messageTexts(), std::vector<std::string>{refused});
        EXPECT_EQ(j.Title(), "Quella - DRAFT.QLW");
        EXPECT_EQ(j.Recent(0), f.draft.string());
        EXPECT_EQ(ReadSavedProject(f.team / "Draft.tmp").ProjectHeader.Title.trimmed(), "Her draft")
            << "her edits stay in her working copy";
        EXPECT_NE(ReadSavedProject(f.draft).ProjectHeader.Title.trimmed(), "Her draft");
    }
    // Beside his files, only her draft's working copy and lock file.
    auto now = Files(f.team);
    EXPECT_EQ(now.erase("Draft.tmp") + now.erase(".Draft.lock"), 2u);
    EXPECT_EQ(now, before);

    j.dialogs.clearRecords();
    EXPECT_TRUE(j.SaveAsByTheKeys({{f.team / "Free.qlw"}}).empty());
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    const fs::path free = f.team / "Free.qlw";
    EXPECT_EQ(ReadSavedProject(free).ProjectHeader.Title.trimmed(), "Her draft");
    EXPECT_EQ(Bytes(f.team / "Free.tmp"), Bytes(free));
    EXPECT_EQ(j.Title(), "Quella - FREE.QLW");
    EXPECT_EQ(j.Recent(0), f.draft.string()) << "Save As itself leaves the recent files";
    EXPECT_EQ(hisFiles(), hisBefore);

    // Her Exit removes her working copy and nothing of his.
    j.ExitByTheKeys();
    EXPECT_FALSE(fs::exists(f.team / "Free.tmp"));
    EXPECT_FALSE(fs::exists(f.team / "Draft.tmp"));
    EXPECT_EQ(hisFiles(), hisBefore);
}

// His session on her Team.qlw ended as a crash ends, leaving his edits in
// Team.tmp and his lock file. Her Save As of her draft to Team.qlw, replace
// answered Yes, lands; his copy is left for him, and she is told so and that
// her edits have no working copy. He saves Team.qlw since; her next Ctrl+S
// replaces nothing and tells her to use Save As; her Save As to Team.qlw
// again, replace answered No, keeps the dialog, and Kept.qlw takes her work.
TEST(TeamSaveAsJourney, OverAProjectWhoseWorkingCopyHisSessionLeftAndThatHeSavedSince)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)";
    TeamFolder f(false);
    const fs::path scratch = f.root / "scratch.qlw";
    ASSERT_TRUE(HisSession(f.project, ChainBytes(scratch, 5, "BEN UNSAVED")).Ready());
    const std::string hisCopy = Bytes(f.working);
    const std::string hisLock = Bytes(f.lock);
    ASSERT_FALSE(hisLock.empty());

    TeamSaveAsJourney j{f};
    j.Start();
    j.Retitle("Her draft");
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    const auto asked = j.SaveAsByTheKeys({{f.project, Qt::Key_Y}});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts(),
              std::vector<std::string>{f.working.string() + " was made by user " + std::to_string(kHim) +
                                       ", who is neither you nor the owner of Team.qlw: it is left as it is for its "
                                       "maker, and nothing was written over it.\n" +
                                       NoWorkingCopyText});
    EXPECT_EQ(ReadSavedProject(f.project).ProjectHeader.Title.trimmed(), "Her draft");
    EXPECT_EQ(Bytes(f.working), hisCopy);
    // She holds no working copy of Team.qlw: no lock file of hers stands
    // beside his copy (his ended session's is taken over and let go, as an
    // open's judging of the name does).
    const auto noLockOfHers = [&] { return !fs::exists(f.lock) || Bytes(f.lock) == hisLock; };
    EXPECT_TRUE(noLockOfHers()) << Bytes(f.lock);
    EXPECT_EQ(j.Title(), "Quella - TEAM.QLW");
    EXPECT_EQ(j.Recent(0), f.draft.string());

    const std::string hisSave = ChainBytes(scratch, 4, "His save");
    ASSERT_TRUE(HisSaveOf(f.project, hisSave));
    j.Retitle("Her second draft");
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Save();
    EXPECT_EQ(j.dialogs.messageTexts(), std::vector<std::string>{kNoFileSaved + SavedByHimText(f.project)});
    EXPECT_EQ(Bytes(f.project), hisSave);
    EXPECT_EQ(j.Title(), "Quella - TEAM.QLW");

    // The same road again: the name refused by No at the dialog's question, then a free one.
    j.dialogs.clearRecords();
    const auto again = j.SaveAsByTheKeys({{f.project, Qt::Key_N}, {f.team / "Kept.qlw"}});
    ASSERT_EQ(again.size(), 1u) << again[1];
    EXPECT_EQ(again[0].rfind("Team.qlw already exists.", 0), 0u) << again[0];
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    const fs::path kept = f.team / "Kept.qlw";
    EXPECT_EQ(ReadSavedProject(kept).ProjectHeader.Title.trimmed(), "Her second draft");
    EXPECT_EQ(Bytes(f.team / "Kept.tmp"), Bytes(kept));
    EXPECT_EQ(j.Title(), "Quella - KEPT.QLW");
    EXPECT_EQ(j.Recent(0), f.draft.string());
    EXPECT_EQ(Bytes(f.project), hisSave);
    EXPECT_EQ(Bytes(f.working), hisCopy);
    EXPECT_TRUE(noLockOfHers()) << Bytes(f.lock);

    j.ExitByTheKeys();
    EXPECT_FALSE(fs::exists(f.team / "Kept.tmp"));
    EXPECT_EQ(Bytes(f.project), hisSave);
    EXPECT_EQ(Bytes(f.working), hisCopy);
    EXPECT_TRUE(noLockOfHers()) << Bytes(f.lock);
}

// His session on his own Team.qlw ended as a crash ends. Her Save As of
// her draft to Team.qlw, replace answered Yes, lands: his unsaved inputs are
// first kept aside in a project of their own, shared as Team.qlw is, and she
// is told where; Team.tmp is then her working copy, which her Exit removes.
TEST(TeamSaveAsJourney, OverHisProjectWhoseCopyHisSessionLeftKeepsHisInputsAsideFirst)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)";
    TeamFolder f(true);
    const fs::path scratch = f.root / "scratch.qlw";
    ASSERT_TRUE(HisSession(f.project, ChainBytes(scratch, 5, "BEN UNSAVED")).Ready());
    const std::string hisCopy = Bytes(f.working);

    TeamSaveAsJourney j{f};
    j.Start();
    j.Retitle("Her draft");
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_EQ(j.SaveAsByTheKeys({{f.project, Qt::Key_Y}}).size(), 1u);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(f.team))
        if (e.path().filename().string().rfind("Team (unsaved inputs of user " + std::to_string(kHim) + ", ", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts(),
              std::vector<std::string>{"The temporary file " + f.working.string() +
                                       " held inputs of Team.qlw (last written by user " + std::to_string(kHim) +
                                       ") that were never saved: they are kept as " + aside[0].string() + "."});
    EXPECT_EQ(Bytes(aside[0]), hisCopy);
    struct stat st {};
    ASSERT_EQ(::stat(aside[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, kTeam);
    EXPECT_EQ(ReadSavedProject(f.project).ProjectHeader.Title.trimmed(), "Her draft");
    EXPECT_EQ(Bytes(f.working), Bytes(f.project)) << "Team.tmp is her working copy now";
    EXPECT_EQ(j.Title(), "Quella - TEAM.QLW");
    EXPECT_EQ(j.Recent(0), f.draft.string());

    j.ExitByTheKeys();
    EXPECT_FALSE(fs::exists(f.working));
    EXPECT_FALSE(fs::exists(f.lock));
    EXPECT_EQ(Bytes(aside[0]), hisCopy);
    EXPECT_EQ(ReadSavedProject(f.project).ProjectHeader.Title.trimmed(), "Her draft");
}

}  // namespace
}  // namespace quella::testing
