// Projects and reports in folders other users share, as a team meets them: a
// PDF file another user turned into a link, a project that had to open from
// memory on a full disk and is saved once there is room again, a team folder
// owner's link to a colleague's private project, a project open in another
// session, a working copy's name taken by another user's file, a lock file
// another user planted, a lock name the session cannot hold, and a save, a PDF
// file and a DXF graph whose folder is swapped for a link as it is written.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "platform/files/safe_files.h"
#include "project/filecommands.h"
#include "project/recordio.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// In a shared sticky folder another user has made Plant.pdf a link to a file
// of the user's: File > Print to a PDF file of that name says which link and
// why, and the file it leads to stays as it was.
TEST(SharedFolderJourney, APrintToAPdfFileAnotherUserTurnedIntoALinkIsRefusedByName)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to a second user (CI runs as root)";
    TempFolder root;
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    const fs::path plant = WriteChain(shared / "Plant.qlw", 3);
    ::chmod(shared.c_str(), 01777);
    const fs::path mine = root / "mine" / "Tender.qlw";
    fs::create_directories(mine.parent_path());
    {
        std::ofstream(mine) << "the user's own file";
    }
    const fs::path link = shared / "Plant.pdf";
    fs::create_symlink(mine, link);
    ASSERT_EQ(::lchown(link.c_str(), 64011, 64011), 0);

    Journey j{plant.string()};
    j.Start();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    j.QueuePrintToPdfFile(link.string());
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "The report could not be written to " + link.string() + ".\n" +
                                               link.string() +
                                               " is a link made by user 64011, who is neither you nor the owner "
                                               "of its folder, so it is not followed: nothing was written to the "
                                               "file it leads to.");
    EXPECT_EQ(Bytes(mine), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

// In a shared sticky folder another user has made sub a link to a folder of
// the user's, and Other.qlw a link to her private project: Print to a PDF file
// in sub, Save As into sub and the open of Other.qlw each name the link and
// write nothing, there or beside the link.
TEST(SharedFolderJourney, NoRoadFollowsALinkAnotherUserMade)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to a second user (CI runs as root)";
    TempFolder root;
    const fs::path shared = root / "shared";
    const fs::path docs = root / "mine" / "docs";
    fs::create_directories(shared);
    fs::create_directories(docs);
    const fs::path plant = WriteChain(shared / "Plant.qlw", 3);
    const fs::path real = WriteChain(root / "mine" / "Real.qlw", 2);
    const std::string realBytes = Bytes(real);
    ::chmod(shared.c_str(), 01777);
    ::chmod((root / "mine").c_str(), 0700);
    const fs::path sub = shared / "sub";
    const fs::path other = shared / "Other.qlw";
    fs::create_symlink(docs, sub);
    fs::create_symlink(real, other);
    for (const fs::path& link : {sub, other}) ASSERT_EQ(::lchown(link.c_str(), 64011, 64011), 0);
    const auto refused = [](const fs::path& link) {
        return link.string() +
               " is a link made by user 64011, who is neither you nor the owner of its folder, so it "
               "is not followed: ";
    };

    Journey j{plant.string()};
    j.Start();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    j.QueuePrintToPdfFile((sub / "Plant.pdf").string());
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "The report could not be written to " + (sub / "Plant.pdf").string() +
                                               ".\n" + refused(sub) + "nothing was written to the file it leads to.");

    j.dialogs.clearRecords();
    j.dialogs.queueFile((sub / "X.qlw").string());
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "An error occured while trying to save your project.  No file was saved.\n" +
                                               refused(sub) + "nothing was written to the file it leads to.");
    EXPECT_TRUE(fs::is_empty(docs));

    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(other);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(j.dialogs.messageTexts()[0].find(
                  "\n" + refused(other) + "the project was not opened, and nothing was read or written through it."),
              std::string::npos)
        << j.dialogs.messageTexts()[0];
    EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "Other.tmp")));
    EXPECT_EQ(Bytes(real), realBytes);
    EXPECT_EQ(ReadSavedProject(plant).PipeCount, 3);
}

// The project's title typed over on the Project Data tab, as a user edits.
void RetitleOnTheProjectDataTab(Journey& j, const char* title)
{
    j.Main()->activateWindow();
    ASSERT_TRUE(j.ClickTab("frmGPD", QStringLiteral("Project Data")));
    forms::TextBox* box = j.TextBoxIn("frmGPD", "txtProjectTitle");
    ASSERT_NE(box, nullptr);
    Journey::TypeOver(box, QString::fromLatin1(title));
}

// A project opened on a full disk has no working copy: closed untouched it
// asks nothing; saved with Ctrl+S once there is room, it gets its working copy
// back, where the next writes of the project go.
TEST(SharedFolderJourney, AProjectOpenedFromMemoryClosesUntouchedQuietlyAndSavedGetsItsWorkingCopyBack)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    const fs::path working = folder / "Plant.tmp";
    j.Trigger(QStringLiteral("ToolClose"));
    bool full = true;
    j.program().Main().Files().SetFileWriter([&](const fs::path& to, std::string_view bytes, unsigned mostOpen) {
        if (full && to.parent_path().lexically_normal() == folder.lexically_normal())
            return FileResult{false, 61, "Cannot write " + to.string() + ": No space left on device"};
        return WriteFileSafelyAtMost(to, bytes, mostOpen);
    });

    j.dialogs.queueMessage(MsgResult::OK);  // the working copy could not be written
    j.Open(plant);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    full = false;
    // Untouched: File > Close asks no save question (an unscripted one fails the journey).
    j.dialogs.clearRecords();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolClose")));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];

    full = true;
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(plant);
    full = false;
    RetitleOnTheProjectDataTab(j, "Saved in place");
    j.dialogs.clearRecords();
    j.Save();
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_EQ(ReadSavedProject(plant).ProjectHeader.Title.trimmed(), "Saved in place");
    ASSERT_TRUE(fs::exists(working)) << "the project has its working copy again";
    EXPECT_EQ(Bytes(working), Bytes(plant));
}

// His 2770 team folder holds his Plant.qlw, a link to her Real.qlw (0644 in
// her 0700 folder, which he cannot enter): neither her Ctrl+O nor a start
// with it on the command line follows it; each names the link and why, and no
// Plant.tmp with her project's bytes is written in his folder.
TEST(SharedFolderJourney, AFolderOwnersLinkToHerPrivateProjectIsNotOpened)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the folder and the link to a second user";
    TempFolder root;
    const fs::path team = root / "team";
    const fs::path mine = root / "mine";
    fs::create_directories(team);
    fs::create_directories(mine);
    const fs::path own = WriteChain(mine / "Own.qlw", 3);
    const fs::path real = WriteChain(mine / "Real.qlw", 2);
    ::chmod(real.c_str(), 0644);
    ::chmod(mine.c_str(), 0700);
    const std::string realBytes = Bytes(real);
    const fs::path plant = team / "Plant.qlw";
    fs::create_symlink(real, plant);
    ASSERT_EQ(::lchown(plant.c_str(), 64011, 64011), 0);
    ASSERT_EQ(::chown(team.c_str(), 64011, 64011), 0);
    ::chmod(team.c_str(), 02770);
    const std::string why = plant.string() +
                            " is a link made by user 64011, the owner of its folder, to a file that is not his but "
                            "root's, so it is not followed: the project was not opened, and nothing was read or "
                            "written through it.";

    {
        Journey j{own.string()};
        j.Start();
        j.dialogs.queueMessage(MsgResult::OK);
        j.Open(plant);
        ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
        EXPECT_NE(j.dialogs.messageTexts()[0].find("\n" + why), std::string::npos) << j.dialogs.messageTexts()[0];
        EXPECT_EQ(j.Main()->windowTitle().toStdString(), MainWindowCaptionFor(own.string()));
    }
    {
        Journey j{plant.string()};
        j.dialogs.queueMessage(MsgResult::OK);
        j.Start();
        ASSERT_FALSE(j.dialogs.messageTexts().empty());
        EXPECT_NE(j.dialogs.messageTexts()[0].find("\n" + why), std::string::npos) << j.dialogs.messageTexts()[0];
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(team / "Plant.tmp")));
    EXPECT_EQ(Bytes(real), realBytes);
}

// Another session (the user's on another machine, or a colleague's) has
// Plant.qlw open with unsaved edits. The program's open of Plant.qlw, by
// Ctrl+O and from the command line, offers no temporary file, copies nothing
// over the project and says where it is open; once that session has closed
// it, Ctrl+O opens it.
TEST(SharedFolderJourney, AProjectOpenInAnotherSessionIsNotOfferedForRecoveryButSaysWhereItIsOpen)
{
    TempFolder root;
    const fs::path folder = root / "team";
    fs::create_directories(folder);
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    const fs::path working = folder / "Plant.tmp";
    const std::string saved = Bytes(plant);
    // The other session's hold on its working copy, and its unsaved edits there.
    WorkingCopyLock other;
    ASSERT_EQ(other.Hold(working.string()), WorkingCopyLock::Result::Held);
    WriteChain(working, 5);
    const std::string left = Bytes(working);
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string where = plant.string() + " is open in another session, by " + UserNameOf(::geteuid()) +
                              " (host " + host + ", process " + std::to_string(::getpid()) +
                              ", as its lock file says): its working copy " + working.string() +
                              " is in use: the project was not opened, and nothing was read from that copy or "
                              "copied over the project.";

    for (const bool byCommandLine : {false, true}) {
        Journey j{byCommandLine ? plant.string() : std::string()};
        j.dialogs.queueMessage(MsgResult::OK);
        j.Start();
        if (!byCommandLine) j.Open(plant);
        ASSERT_EQ(j.dialogs.messageTexts().size(), 1u) << byCommandLine;
        const std::string told = j.dialogs.messageTexts().back();
        EXPECT_NE(told.find(where), std::string::npos) << told;
        EXPECT_EQ(j.Find(QStringLiteral("frmTempFile")), nullptr) << "no temporary-file dialog";
        EXPECT_EQ(Bytes(plant), saved);
        EXPECT_EQ(Bytes(working), left);
        EXPECT_EQ(j.program().Main().Files().Recent().Entry(0), "") << "not opened";
    }

    // That session closes the project.
    fs::remove(working);
    other.Release();
    Journey j;
    j.Start();
    j.Open(plant);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    EXPECT_EQ(ReadSavedProject(plant).PipeCount, 3);
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), "Quella - PLANT.QLW");
}

// A crash left Plant.tmp with edits of 5 pipes and its lock file saying which
// version of Plant.qlw the copy was made from; Plant.qlw was saved since (4
// pipes). Ctrl+O shows the temporary-file dialog with a line that says so and
// a fourth choice selected, which keeps the saved project; OK takes it:
// the saved project opens as it was saved, and the copy's inputs are kept in
// a project file of their own beside it, which Ctrl+O opens in turn.
TEST(SharedFolderJourney, ACopyLeftBeforeTheProjectWasSavedIsKeptAsideNotCopiedOverIt)
{
    TempFolder root;
    const fs::path folder = root / "team";
    fs::create_directories(folder);
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    const fs::path working = WriteChain(folder / "Plant.tmp", 5);
    const std::string left = Bytes(working);
    {
        std::ofstream(WorkingCopyLockPath(working.string()), std::ios::binary)
            << UserNameOf(::geteuid()) << "\nhost-that-crashed\n1\nfrom " << ProjectVersionOf(Bytes(plant)) << "\n";
    }
    WriteChain(plant, 4);
    const std::string saved = Bytes(plant);

    Journey j;
    j.Start();
    std::string since, kept;
    std::vector<int> checked;
    j.OnModal("frmTempFile", [&](QWidget& w) {
        for (auto* label : w.findChildren<QLabel*>()) {
            if (label->objectName() == QStringLiteral("lblSavedSince")) since = label->text().toStdString();
            if (label->objectName() == QStringLiteral("lblKeptAs")) kept = label->text().toStdString();
        }
        for (auto* option : w.findChildren<QRadioButton*>())
            if (option->isChecked()) checked.push_back(forms::controlOf(option)->Index());
        Journey::ClickButton(w, "cmdOk");
    });
    j.modalsShown.clear();
    j.Open(plant);
    EXPECT_EQ(j.modalsShown, std::vector<std::string>{"frmTempFile"});
    EXPECT_EQ(since.rfind("Plant.qlw was saved by " + UserNameOf(::geteuid()) + " on ", 0), 0u) << since;
    EXPECT_EQ(checked, std::vector<int>{3});
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    EXPECT_EQ(Bytes(plant), saved);
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), "Quella - PLANT.QLW");
    EXPECT_EQ(ReadSavedProject(working).PipeCount, 4) << "the working copy now holds the saved project";
    ASSERT_EQ(fs::path(kept).parent_path(), folder);
    EXPECT_EQ(Bytes(kept), left);

    j.Open(kept);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    EXPECT_EQ(ReadSavedProject(kept).PipeCount, 5);
    EXPECT_EQ(j.program().Main().Files().Recent().Entry(0), kept);
}

// A process of another user's (a made-up id) that wrote a lock file at `at`
// and holds it, until the object ends.
class PlantedLock {
public:
    PlantedLock(const fs::path& at, uid_t uid, const std::string& text)
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
                ::_exit(1);
            const int fd = ::open(at.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            const bool held = fd >= 0 && ::write(fd, text.data(), text.size()) >= 0 && ::flock(fd, LOCK_EX) == 0;
            const char told = held ? 'y' : 'n';
            (void)!::write(ready[1], &told, 1);
            char byte = 0;
            (void)!::read(go[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char told = 0;
        held_ = child_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 'y';
        ::close(ready[0]);
    }
    ~PlantedLock()
    {
        if (go_ >= 0) ::close(go_);
        int status = 0;
        if (child_ > 0) ::waitpid(child_, &status, 0);
    }
    PlantedLock(const PlantedLock&) = delete;
    PlantedLock& operator=(const PlantedLock&) = delete;
    bool Held() const { return held_; }

private:
    pid_t child_ = -1;
    int go_ = -1;
    bool held_ = false;
};

// In a shared sticky folder he writes .Mine.lock beside her Mine.qlw himself,
// naming her account, a made-up host and process 1, and holds it. While he may
// not write Mine.qlw (0660, not his group), her Ctrl+O opens it, without a
// working copy, and says why; she edits and saves it, and his file stays as he
// wrote it. Once the project is open for him to write, his hold is believed:
// her open is refused, naming him, his text shown as what the lock file says.
TEST(SharedFolderJourney, APlantedLockFileKeepsNobodyFromHerProjectAndABelievedOneNamesItsOwner)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)";
    TempFolder root;
    ::chmod(root.Path().c_str(), 0755);  // he reaches the shared folder
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path mine = WriteChain(shared / "Mine.qlw", 3);
    ::chmod(mine.c_str(), 0660);
    const fs::path lock = shared / ".Mine.lock";
    const fs::path working = shared / "Mine.tmp";
    PlantedLock his(lock, 64011, UserNameOf(::geteuid()) + "\nmade-up-host\n1\n");
    ASSERT_TRUE(his.Held());
    const std::string planted = Bytes(lock);
    {
        Journey j;
        j.Start();
        j.dialogs.queueMessage(MsgResult::OK);
        j.Open(mine);
        ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
        EXPECT_EQ(j.dialogs.messageTexts()[0],
                  "This session cannot hold the working copy " + working.string() + " of Mine.qlw: its lock file " +
                      lock.string() + " is held, but it is user 64011's, who may not write " + mine.string() +
                      ", so it is no session's hold, and it is left as it is.\n" + NoWorkingCopyText);
        EXPECT_EQ(j.Main()->windowTitle().toStdString(), "Quella - MINE.QLW");
        RetitleOnTheProjectDataTab(j, "Hers, saved");
        j.dialogs.clearRecords();
        j.Save();
        EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
        EXPECT_EQ(ReadSavedProject(mine).ProjectHeader.Title.trimmed(), "Hers, saved");
        EXPECT_FALSE(fs::exists(working));
    }
    EXPECT_EQ(Bytes(lock), planted);
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 64011u);

    ::chmod(mine.c_str(), 0666);
    Journey j;
    j.Start();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(mine);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(j.dialogs.messageTexts()[0].find(
                  "\n" + mine.string() +
                  " is open in another session, by user 64011 (host made-up-host, process 1, as its lock file says): "
                  "its working copy " +
                  working.string() + " is in use: the project was not opened"),
              std::string::npos)
        << j.dialogs.messageTexts()[0];
    EXPECT_NE(j.Main()->windowTitle().toStdString(), "Quella - MINE.QLW");
    EXPECT_EQ(Bytes(lock), planted);
}

// A FIFO at the name of Plant.qlw's lock file: the session cannot hold the
// working copy, nor tell whether another holds it. Ctrl+O opens Plant.qlw
// without a working copy and says why; the FIFO stays, and nothing is made.
TEST(SharedFolderJourney, ASessionThatCannotHoldItsWorkingCopySaysSo)
{
    TempFolder root;
    const fs::path folder = root / "team";
    fs::create_directories(folder);
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    const fs::path lock = folder / ".Plant.lock";
    ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);

    Journey j;
    j.Start();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(plant);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "This session cannot hold the working copy " +
                                               (folder / "Plant.tmp").string() + " of Plant.qlw: " + lock.string() +
                                               " is a FIFO, not a lock file, so whether another session holds the "
                                               "working copy cannot be told.\n" +
                                               NoWorkingCopyText);
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), "Quella - PLANT.QLW");
    RetitleOnTheProjectDataTab(j, "Edited unheld");
    j.program().Main().Files().WriteWorkingCopy();
    EXPECT_FALSE(fs::exists(folder / "Plant.tmp"));
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The same session edits the project and ends with File > Exit: its Yes to
// the save question saves the project (read back), and the program ends
// asking nothing more.
TEST(SharedFolderJourney, AnExitWhoseSaveLandedWithoutAWorkingCopyAsksNothingMore)
{
    TempFolder root;
    const fs::path folder = root / "team";
    fs::create_directories(folder);
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    ASSERT_EQ(::mkfifo((folder / ".Plant.lock").c_str(), 0644), 0);

    Journey j;
    j.Start();
    j.dialogs.queueMessage(MsgResult::OK);  // opened without a working copy
    j.Open(plant);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    RetitleOnTheProjectDataTab(j, "Saved at the exit");
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::Yes);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolExit")));
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
    EXPECT_EQ(j.dialogs.messageTexts(),
              std::vector<std::string>{"The project file has changed.  Do you wish to save this project?"});
    EXPECT_TRUE(j.dialogs.unscriptedMessages().empty()) << j.dialogs.unscriptedMessages().front().text;
    EXPECT_EQ(ReadSavedProject(plant).ProjectHeader.Title.trimmed(), "Saved at the exit");
}

// In a shared sticky folder another user's file has the name of Mine.qlw's
// working copy. Ctrl+O opens Mine.qlw as saved and says that its edits are
// not kept in a working copy this session; his file stays his, as it was.
TEST(SharedFolderJourney, AnOpenThatCannotKeepAWorkingCopySaysSo)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to a second user (CI runs as root)";
    TempFolder root;
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    const fs::path mine = WriteChain(shared / "Mine.qlw", 3);
    const fs::path his = WriteChain(shared / "Mine.tmp", 5);
    ASSERT_EQ(::chown(his.c_str(), 64011, 64011), 0);
    ::chmod(shared.c_str(), 01777);
    const std::string hisBytes = Bytes(his);

    Journey j;
    j.Start();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(mine);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    const std::string told = j.dialogs.messageTexts()[0];
    EXPECT_EQ(told.substr(0, his.string().size()), his.string()) << told;
    EXPECT_NE(told.find(std::string("\n") + NoWorkingCopyText), std::string::npos) << told;
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), "Quella - MINE.QLW");
    RetitleOnTheProjectDataTab(j, "Edited without a working copy");
    j.program().Main().Files().WriteWorkingCopy();
    EXPECT_EQ(Bytes(his), hisBytes);
    struct stat st {};
    ASSERT_EQ(::lstat(his.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 64011u);
}

// Her team project sub/Swap.qlw and her team's Swap.pdf and Graph.dxf (0660,
// group team) in his team folder sub (his, 2770) in a shared sticky folder;
// her own files of the same names in her private docs. His watcher moves sub
// away and puts his link to her docs in its place at a step of her Ctrl+S, her
// Save As, her File > Print to a PDF file or her Save DXF Graph (every name
// the write walks, every step it takes in the folder reached): her docs stay
// as they were, and the file lands in his folder, a file replaced keeping its
// mode and group, or the write is refused naming his link.
TEST(SharedFolderJourney, AWriteWhoseFolderIsSwappedForALinkLandsInTheFolderJudgedOrIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the folder and the link to a second user";
    static constexpr uid_t kHim = 64011;
    static constexpr gid_t kTeam = 64012;
    static constexpr const char* kHers[] = {"Swap.qlw", "Swap.tmp", "Copy.qlw", "Copy.tmp", "Swap.pdf", "Graph.dxf"};
    struct Scene {
        TempFolder root;
        fs::path shared = root / "shared";
        fs::path sub = shared / "sub";
        fs::path moved = shared / "sub-moved";
        fs::path docs = root / "docs";
        fs::path project = sub / "Swap.qlw";
        Scene()
        {
            fs::create_directories(docs);
            fs::create_directories(sub);
            WriteChain(project, 3);
            std::ofstream(sub / "Swap.pdf") << "the team's pages";
            std::ofstream(sub / "Graph.dxf") << "the team's graph";
            for (const char* name : {"Swap.qlw", "Swap.pdf", "Graph.dxf"}) {
                ::chown((sub / name).c_str(), 0, kTeam);
                ::chmod((sub / name).c_str(), 0660);
            }
            ::chown(sub.c_str(), kHim, kTeam);
            ::chmod(sub.c_str(), 02770);
            ::chmod(shared.c_str(), 01777);
            for (const char* name : kHers) {
                std::ofstream(docs / name) << "her own " << name;
                ::chmod((docs / name).c_str(), 0600);
            }
            ::chmod(docs.c_str(), 0700);
        }
        void Swap() const
        {
            fs::rename(sub, moved);
            const fs::path made = shared / "sub.his-link";
            fs::create_symlink(docs, made);
            ASSERT_EQ(::lchown(made.c_str(), kHim, kTeam), 0);
            ASSERT_EQ(::rename(made.c_str(), sub.c_str()), 0);
        }
        std::string Docs() const
        {
            std::string all;
            for (const char* name : kHers) {
                struct stat st {};
                ::lstat((docs / name).c_str(), &st);
                all += std::string(name) + " " + std::to_string(st.st_mode & 07777) + " " + Bytes(docs / name) + "\n";
            }
            return all + std::to_string(std::distance(fs::directory_iterator(docs), fs::directory_iterator()));
        }
    };
    enum class Command { Save, SaveAs, PrintToPdfFile, DxfGraph };
    struct Road {
        const char* what;
        const char* written;
        Command command;
    };
    // Whether the file at `landed` is what the road writes, not the team's file it replaced.
    const auto holdsTheWrite = [](Command command, const fs::path& landed) {
        switch (command) {
        case Command::Save:
        case Command::SaveAs: return ReadSavedProject(landed).ProjectHeader.Title.trimmed() == "Edited";
        case Command::PrintToPdfFile: return Bytes(landed).rfind("%PDF", 0) == 0;
        case Command::DxfGraph: return Bytes(landed).find("DEMAND POINT DATA:") != std::string::npos;
        }
        return false;
    };
    for (const Road& road :
         {Road{"Ctrl+S", "Swap.qlw", Command::Save}, Road{"Save As sub/Copy.qlw", "Copy.qlw", Command::SaveAs},
          Road{"Print to PDF file sub/Swap.pdf", "Swap.pdf", Command::PrintToPdfFile},
          Road{"Save DXF Graph sub/Graph.dxf", "Graph.dxf", Command::DxfGraph}}) {
        // Swapped before step `at` (none when past the last): the names and folders the writes stepped through.
        const auto writeSwappedAt = [&road, &holdsTheWrite](std::size_t at, bool refusalExpected) {
            Scene s;
            const std::string docsBefore = s.Docs();
            std::vector<fs::path> steps;
            bool armed = false;
            const auto step = [&](const fs::path& name) {
                if (!armed) return;
                if (steps.size() == at) s.Swap();
                steps.push_back(name);
            };
            Journey j{s.project.string()};
            j.Start();
            RetitleOnTheProjectDataTab(j, "Edited");
            j.program().Main().Files().WriteWorkingCopy();
            // The program's own writers, each told to report its steps.
            j.program().Main().Files().SetFileWriter([&](const fs::path& to, std::string_view bytes, unsigned most) {
                WriteOptions how;
                how.mostOpen = most;
                how.beforeEachStep = step;
                return WriteFileJudged(to, bytes, how);
            });
            j.program().SetReportFileWriter([&](const fs::path& to, std::string_view bytes) {
                WriteOptions how;
                how.throughOwnLinks = true;
                how.beforeEachStep = step;
                return WriteFileJudged(to, bytes, how);
            });
            j.dialogs.clearRecords();
            const std::string chosen = (s.sub / road.written).string();
            armed = true;
            switch (road.command) {
            case Command::Save: break;
            case Command::SaveAs:
            case Command::DxfGraph: j.dialogs.queueFile(chosen); break;
            case Command::PrintToPdfFile: j.QueuePrintToPdfFile(chosen); break;
            }
            if (refusalExpected) j.dialogs.queueMessage(MsgResult::OK);
            switch (road.command) {
            case Command::Save: j.Save(); break;
            case Command::SaveAs: EXPECT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs"))); break;
            case Command::PrintToPdfFile:
                EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
                break;
            case Command::DxfGraph:
                EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolDXF_Graph")));
                break;
            }
            armed = false;
            const std::string what = std::string(road.what) + ", swapped before step " + std::to_string(at);
            EXPECT_EQ(s.Docs(), docsBefore) << what;
            if (at < steps.size()) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(s.sub))) << what;
            }
            if (refusalExpected) {
                EXPECT_EQ(j.dialogs.messageTexts().size(), 1u) << what;
                for (const std::string& told : j.dialogs.messageTexts())
                    EXPECT_NE(told.find(s.sub.string() + " is a link made by user 64011, who is neither you nor the "
                                                         "owner of its folder, so it is not followed"),
                              std::string::npos)
                        << what << ": " << told;
            } else {
                EXPECT_TRUE(j.dialogs.messageTexts().empty()) << what << ": " << j.dialogs.messageTexts()[0];
                const fs::path landed = (at < steps.size() ? s.moved : s.sub) / road.written;
                EXPECT_TRUE(holdsTheWrite(road.command, landed)) << what;
                struct stat st {};
                EXPECT_EQ(::lstat(landed.c_str(), &st), 0) << what;
                if (road.command != Command::SaveAs) {
                    EXPECT_EQ(st.st_mode & 07777, 0660u) << what;
                    EXPECT_EQ(st.st_gid, kTeam) << what;
                }
            }
            return steps;
        };
        const std::vector<fs::path> steps = writeSwappedAt(static_cast<std::size_t>(-1), false);
        ASSERT_GE(steps.size(), 8u) << road.what;
        // Until the write of the file has opened sub, his link is met on the way and refused by name.
        std::size_t lastSub = steps.size();
        for (std::size_t i = 0; i + 1 < steps.size(); ++i)
            if (steps[i].filename() == "sub" && steps[i + 1].filename() == road.written) lastSub = i;
        ASSERT_LT(lastSub, steps.size()) << road.what;
        for (std::size_t at = 0; at < steps.size(); ++at) writeSwappedAt(at, at <= lastSub);
    }
}

}  // namespace
}  // namespace quella::testing
