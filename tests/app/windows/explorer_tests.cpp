/*
 * Runs the whole program against a temporary folder and drives its project explorer through the
 * tree, the tools and scripted dialog answers, then checks the project files on disk, the messages
 * and the details list. The fixture supplies the paths and joins the explorer to the main window.
 * Tests begin with a short program run that sets up the folders, put project files in place, and
 * start a second run that lists them. Dialog answers must be queued before the tool that asks for
 * them, and files changed behind the explorer's back show up after a refresh.
 */
#include "app_fixture.h"

#include "app/windows/explorer_window.h"
#include "app/windows/main_window.h"
#include "platform/profile/profile_file.h"
#include "project/filecommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

class ExplorerTest : public ::testing::Test {
protected:
    TempFolder root;
    // The fixture spells out the folders that a program run uses under the temporary root, so
    // tests can place and inspect files without asking the program.
    fs::path Projects() const { return root / "home" / "Documents" / "Quella Projects"; }
    fs::path Ini() const { return root / "data" / "quella" / "QUELLA.ini"; }
    // Puts a real project file, taken from the source data folder fixed at build time, into the
    // projects folder under the given name. The folder must exist already, which is why a program
    // run comes first: copy_file does not create folders and would throw.
    void Copy(const std::string& name) const
    {
        fs::copy_file(fs::path(QUELLA_SOURCE_DATA_DIR) / "AUTOLOAD.QLW", Projects() / name,
                      fs::copy_options::overwrite_existing);
    }
    // The explorer of a program run, opened from its tool.
    ExplorerWindow& Open(ProgramRun& run, ExplorerHost*& host)
    {
        // The explorer is joined before the main window is shown, so it can already be open after
        // the first Pump if the settings ask for that. The callback refers to run, which must
        // therefore outlive the host.
        host = &JoinProjectExplorer(*run.main, run.screen, run.dialogs, run.settings, run.session,
                                    [&run] { return run.folders.PerUserSettings(); });
        run.main->Show();
        Pump();
        // Uses the tool only when the window is not open yet, so the helper works with either
        // start-up setting.
        if (!host->IsOpen()) run.main->DispatchTool("ToolProjectExplorer");
        Pump();
        // The reference is good only as long as the host keeps this window. The caller also gets
        // the host, to ask whether it is still open.
        return *host->Window();
    }
    static bool Enabled(ExplorerWindow& e, const char* tool) { return e.Toolbar()[tool].Enabled(); }
};

TEST_F(ExplorerTest, AnEmptyFolderShowsTheRootAndTheFolderOnly)
{
    {
        ProgramRun setup(root);
    }
    // The first run leaves a sample project in the folder. Without it, the second run's tree holds
    // just the two fixed nodes, the root and the projects folder.
    fs::remove(Projects() / "AUTOLOAD.QLW");
    ProgramRun run(root);
    ExplorerHost* host = nullptr;
    ExplorerWindow& e = Open(run, host);
    ASSERT_TRUE(host->IsOpen());
    EXPECT_EQ(e.form().Caption(), "Project Explorer");
    EXPECT_EQ(e.Tree().NodeCount(), 2);
    EXPECT_EQ(e.Tree().NodeText("QUELLAProjects"), run.session.ProjectFolder);
    e.SelectNode("QUELLAProjects");
    EXPECT_EQ(e.Details().ItemCount(), 0);
    // With no project selected and none copied, neither the tools for a selected project nor Paste
    // has anything to work on.
    for (const char* t :
         {"ToolOpenSelectedProject", "ToolDeleteSelectedProject", "ToolCopySelectedProject", "ToolPasteProject"})
        EXPECT_FALSE(Enabled(e, t)) << t;
    e.SelectNode("NorvaneSoftware");
    EXPECT_EQ(e.Details().ItemCount(), 4);
}

TEST_F(ExplorerTest, UpperCaseProjectsOpenByDoubleClickAndDeleteWhenClosed)
{
    {
        ProgramRun setup(root);
    }
    // The two names cover both spellings of the extension. The node key is "Project-" and the file
    // name with its case kept, as in "Project-JOB.QLW".
    Copy("JOB.QLW");
    Copy("Job2.qlw");
    // A .tmp file with the same stem makes Job2 show the working copy picture. JOB has none and
    // keeps the plain one.
    std::ofstream(Projects() / "Job2.tmp") << "x";
    ProgramRun run(root);
    ExplorerHost* host = nullptr;
    ExplorerWindow& e = Open(run, host);
    ASSERT_TRUE(e.Tree().HasNode("Project-JOB.QLW"));
    EXPECT_EQ(e.NodeImage("Project-JOB.QLW"), explorer::ProjectImage);
    EXPECT_EQ(e.NodeImage("Project-Job2.qlw"), explorer::WorkingCopyImage);
    e.SelectNode("Project-JOB.QLW");
    EXPECT_TRUE(Enabled(e, "ToolOpenSelectedProject"));
    EXPECT_EQ(e.Details().SubItem(1, 2), (Projects() / "JOB.QLW").string());
    EXPECT_EQ(e.Details().SubItem(8, 2), "Not Open");
    EXPECT_EQ(e.form().Caption(), "Exploring - JOB.QLW");

    e.DoubleClickSelected();
    Pump();
    ASSERT_TRUE(run.session.ProjectOpen);
    EXPECT_EQ(run.session.ProjectFilePath, (Projects() / "JOB.QLW").string());
    EXPECT_TRUE(host->IsOpen()) << "the explorer stays open through File Open";
    // Selecting the node again fills the details anew, so row 8 can change from "Not Open" to
    // "Open".
    e.SelectNode("Project-JOB.QLW");
    EXPECT_EQ(e.Details().SubItem(8, 2), "Open");

    // The open project is not deleted.
    run.dialogs.clearRecords();
    e.RunTool("ToolDeleteSelectedProject");
    // A single record means the refusal comes at once, without first asking whether to delete.
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().text, "The open project cannot be deleted.  Close it first.");
    EXPECT_TRUE(fs::exists(Projects() / "JOB.QLW"));

    run.main->DispatchTool("ToolClose");
    Pump();
    EXPECT_FALSE(run.session.ProjectOpen);
    EXPECT_TRUE(host->IsOpen()) << "the explorer stays open through File Close";
    run.dialogs.clearRecords();
    // No must leave the file alone and Yes must delete it. Trying them in this order lets one file
    // serve for both.
    run.dialogs.queueMessage(MsgResult::No);
    e.SelectNode("Project-JOB.QLW");
    e.RunTool("ToolDeleteSelectedProject");
    EXPECT_TRUE(fs::exists(Projects() / "JOB.QLW"));
    run.dialogs.queueMessage(MsgResult::Yes);
    e.RunTool("ToolDeleteSelectedProject");
    // The question is still the last record after Yes, so a delete that works shows no message of
    // its own.
    EXPECT_EQ(run.dialogs.last().text,
              "Are you sure you want to delete the selected project file?\n\n" + (Projects() / "JOB.QLW").string());
    EXPECT_FALSE(fs::exists(Projects() / "JOB.QLW"));
    EXPECT_FALSE(e.Tree().HasNode("Project-JOB.QLW"));
}

TEST_F(ExplorerTest, PasteMakesACopyInTheFolderOnly)
{
    {
        ProgramRun setup(root);
    }
    Copy("Job.qlw");
    ProgramRun run(root);
    ExplorerHost* host = nullptr;
    ExplorerWindow& e = Open(run, host);
    e.SelectNode("Project-Job.qlw");
    e.RunTool("ToolCopySelectedProject");
    // Copy only remembers the path. The file is read at Paste, so a change between the two
    // matters, as the failure test below shows.
    EXPECT_EQ(e.CopiedProjectPath(), (Projects() / "Job.qlw").string());
    EXPECT_TRUE(Enabled(e, "ToolPasteProject"));

    // The answer has no extension; Paste adds it and writes Copy.qlw.
    run.dialogs.queueInput("Copy");
    e.RunTool("ToolPasteProject");
    EXPECT_TRUE(fs::exists(Projects() / "Copy.qlw"));
    EXPECT_TRUE(e.Tree().HasNode("Project-Copy.qlw"));
    EXPECT_EQ(run.dialogs.records().back().title, "Paste Project");

    struct Refusal {
        const char* answer;
        const char* message;
    };
    // The last two answers hold a period as well as a slash, yet they get the folder message, so
    // the check for a folder name takes precedence. "Copy.old" has no slash and gets the message
    // about the period.
    for (const Refusal& r : {Refusal{"Copy.old", "Your filename cannot contain a period."},
                             Refusal{"../x.qlw", "Your filename cannot contain a folder name."},
                             Refusal{"sub/x.qlw", "Your filename cannot contain a folder name."}}) {
        run.dialogs.clearRecords();
        run.dialogs.queueInput(r.answer);
        e.RunTool("ToolPasteProject");
        // Two records are the name prompt and the refusal, so nothing more is asked after a bad
        // name.
        ASSERT_EQ(run.dialogs.records().size(), 2u) << r.answer;
        EXPECT_EQ(run.dialogs.last().text, r.message);
    }
    // Looks where "../x.qlw" would have landed, one level above the projects folder.
    EXPECT_FALSE(fs::exists(Projects().parent_path() / "x.qlw"));
    EXPECT_FALSE(fs::exists(Projects() / "sub"));

    // An existing name asks first.
    fs::resize_file(Projects() / "Copy.qlw", 10);
    run.dialogs.clearRecords();
    run.dialogs.queueInput("Copy");
    run.dialogs.queueMessage(MsgResult::No);
    e.RunTool("ToolPasteProject");
    EXPECT_EQ(run.dialogs.last().text, "Copy.qlw already exists.  Do you want to replace it?");
    EXPECT_EQ(fs::file_size(Projects() / "Copy.qlw"), 10u);
    run.dialogs.queueInput("Copy");
    run.dialogs.queueMessage(MsgResult::Yes);
    e.RunTool("ToolPasteProject");
    EXPECT_EQ(fs::file_size(Projects() / "Copy.qlw"), fs::file_size(Projects() / "Job.qlw"));

    // The open project is not pasted over.
    e.SelectNode("Project-Job.qlw");
    e.DoubleClickSelected();
    Pump();
    ASSERT_TRUE(run.session.ProjectOpen);
    run.dialogs.clearRecords();
    // Job.qlw is both the copied file and the open project here, so this name aims the paste at
    // the open file.
    run.dialogs.queueInput("Job");
    e.RunTool("ToolPasteProject");
    EXPECT_EQ(run.dialogs.last().text, "The open project cannot be replaced.");
}

// A Paste or Delete that fails says which file and why, in place of the
// bare error number. A full disk and a folder that cannot be written to are
// the file writer's stand-in: the tests run as root.
TEST_F(ExplorerTest, AFailedPasteOrDeleteNamesTheFileAndTheReason)
{
    {
        ProgramRun setup(root);
    }
    Copy("Job.qlw");
    ProgramRun run(root);
    ExplorerHost* host = nullptr;
    ExplorerWindow& e = Open(run, host);
    const std::string job = (Projects() / "Job.qlw").string();
    const std::string copy = (Projects() / "Copy.qlw").string();
    // The writer below holds this by reference, so a case switches the failure on by setting the
    // text, and an empty text lets the real writer run.
    std::string failWith;
    run.main->Files().SetFileWriter([&](const fs::path& to, std::string_view bytes, unsigned mostOpen) {
        if (failWith == "full")
            return FileResult{false, 61, "Cannot write " + to.string() + ": No space left on device"};
        if (failWith == "read-only")
            return FileResult{false, 70,
                              "Cannot create a file in " + to.parent_path().string() + ": Read-only file system"};
        return WriteFileSafelyAtMost(to, bytes, mostOpen);
    });
    const fs::path elsewhere = root / "elsewhere.qlw";
    // A good copy kept outside the projects folder. It restores Job.qlw between cases and is also
    // the target of the link case.
    fs::copy_file(job, elsewhere);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"full", [&] { failWith = "full"; }, "Cannot write " + copy + ": No space left on device"},
        {"read-only", [&] { failWith = "read-only"; },
         "Cannot create a file in " + Projects().string() + ": Read-only file system"},
        {"link",
         [&] {
             // The original is moved aside before a link takes its name. From then on Job.saved
             // exists, and the loop restores from it.
             fs::rename(job, root / "Job.saved");
             fs::create_symlink(elsewhere, job);
         },
         job + " is now a link to " + elsewhere.string() + ", not a project file of its own."},
        {"gone", [&] { fs::remove(job); }, job + " is no longer there."},
    };
    for (const Case& c : cases) {
        failWith.clear();
        // On a link this removes the link itself and not the file it points to, so elsewhere.qlw
        // survives for the later cases.
        fs::remove(job);
        fs::copy_file(root / (fs::exists(root / "Job.saved") ? "Job.saved" : "elsewhere.qlw"), job);
        e.RunTool("ToolRefreshProjectList");
        e.SelectNode("Project-Job.qlw");
        e.RunTool("ToolCopySelectedProject");
        // The failure is made after Copy and before Paste. The project is thus listed, selected
        // and copied normally, and the trouble is met only when Paste reads or writes.
        c.make();
        run.dialogs.clearRecords();
        run.dialogs.queueInput("Copy");
        e.RunTool("ToolPasteProject");
        ASSERT_EQ(run.dialogs.records().size(), 2u) << c.what;
        EXPECT_EQ(run.dialogs.last().text, "The project could not be pasted as " + copy + ".\n" + c.reason) << c.what;
        EXPECT_EQ(run.dialogs.last().title, "Paste Project") << c.what;
        // A failed paste must leave no partial file under the new name.
        EXPECT_FALSE(fs::exists(copy)) << c.what;
    }

    // Deleted since it was listed, and a folder put in its place: each says why.
    failWith.clear();
    // The last case above has already removed the file. Removing a missing file is no error for
    // fs::remove, so this line holds either way and copy_file finds the name free.
    fs::remove(job);
    fs::copy_file(elsewhere, job);
    e.RunTool("ToolRefreshProjectList");
    struct Removal {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const Removal removals[] = {
        {"gone", [&] { fs::remove(job); }, "No such file or directory"},
        {"a folder",
         [&] {
             fs::remove(job);
             // The folder holds another folder, so it is not empty and the clean-up below needs
             // remove_all.
             fs::create_directories(fs::path(job) / "inside");
         },
         "Is a directory"},
    };
    for (const Removal& r : removals) {
        e.SelectNode("Project-Job.qlw");
        // Made after the node is selected, so the explorer still believes in the file and the
        // delete itself has to find out.
        r.make();
        run.dialogs.clearRecords();
        run.dialogs.queueMessage(MsgResult::Yes);
        e.RunTool("ToolDeleteSelectedProject");
        // The two records are the question, answered with Yes, and the message that the delete
        // failed.
        ASSERT_EQ(run.dialogs.records().size(), 2u) << r.what;
        EXPECT_EQ(run.dialogs.last().text, "The project file " + job + " could not be deleted.\n" + r.reason) << r.what;
        fs::remove_all(job);
        fs::copy_file(elsewhere, job);
        e.RunTool("ToolRefreshProjectList");
    }
    for (const auto& m : run.dialogs.messageTexts()) EXPECT_EQ(m.find("ActiveBar_Click"), std::string::npos) << m;
}

TEST_F(ExplorerTest, OpensAtStartUpWithItsPlacementAndView)
{
    {
        ProgramRun setup(root);
    }
    Copy("Job.qlw");
    // Declared outside the block because the second run is compared with them after the first has
    // ended.
    double left = 0, width = 0;
    {
        ProgramRun run(root);
        ExplorerHost* host = nullptr;
        ExplorerWindow& e = Open(run, host);
        e.form().Move(600, 450, 7200, 5400);
        Pump();
        // Reads back what the window really took, since the position and size asked for may be
        // adjusted on the way.
        left = e.form().Left();
        width = e.form().Width();
        e.Details().setView(1);
        // Leaving the program is what saves the placement and view. The block then ends the first
        // run, so the second has only the stored settings to go by.
        EXPECT_TRUE(run.main->Exit());
        Pump();
    }
    EXPECT_EQ(
        ProfileFile(root / "config" / "norvane" / "user-settings.ini").ReadString("QUELLA/Settings", "ViewMode", ""),
        "1");
    // Written between the two runs, so that the second finds it on starting. This option is kept
    // in QUELLA.ini, while the view mode checked above is in the user settings file.
    ProfileFile(Ini()).Write("Options", "Show Explorer at Startup", "1");
    ProgramRun run(root);
    // Joined by hand and not through Open, which would use the tool if the window were missing and
    // so hide a failure to open at start-up.
    ExplorerHost& host = JoinProjectExplorer(*run.main, run.screen, run.dialogs, run.settings, run.session,
                                             [&run] { return run.folders.PerUserSettings(); });
    run.main->Show();
    Pump();
    ASSERT_TRUE(host.IsOpen());
    // A difference of up to 20 units is accepted, so small shifts in restoring the window do not
    // fail the test.
    EXPECT_NEAR(host.Window()->form().Left(), left, 20);
    EXPECT_NEAR(host.Window()->form().Width(), width, 20);
    EXPECT_EQ(host.Window()->Details().View(), 1);
    EXPECT_TRUE(host.Window()->Tree().HasNode("Project-Job.qlw"));
    // Saves a picture of the main window only when the variable names a folder. The checks are
    // already done by then.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR")) {
        host.Window()->SelectNode("Project-Job.qlw");
        Pump();
        run.main->form().mainWindow()->grab().save(QString::fromUtf8(dir) + "/explorer.png");
    }
}

}  // namespace
}  // namespace quella
