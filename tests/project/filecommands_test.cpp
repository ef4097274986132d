/*
 * Drives the file commands with a scripted user and checks what they leave in memory, on disk, in
 * the settings and in the window captions. A test queues replies in windows.answers and
 * windows.files, runs a command, then reads back the questions, dialogs and messages it caused. A
 * project lives in two files, the saved one and a .tmp working copy beside it, and the tests
 * follow both through each command. FileOpen has two roads: a path placed in
 * session.mvProjectFileName opens directly, otherwise the dialog supplies one. Replies must be
 * queued before the command runs.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// Compared as a whole string, so the two spaces between the sentences count.
const char* const Prompt = "The project file has changed.  Do you wish to save this project?";

TEST(FileNames, WorkingCopyCaptionAndExtension)
{
    EXPECT_EQ(WorkingCopyPathOf("/p/Plant.qlw"), "/p/Plant.tmp");
    // Just the last extension is replaced: a.b.QLW gives a.b.tmp, not a.tmp.
    EXPECT_EQ(WorkingCopyPathOf("/p/a.b.QLW"), "/p/a.b.tmp");
    // The dot here belongs to the folder. A search for the last dot in the whole path would cut it
    // to /p.tmp.
    EXPECT_EQ(WorkingCopyPathOf("/p.d/Plant"), "/p.d/Plant.tmp");
    EXPECT_EQ(WorkingCopyPathOf("/p/Untitled.hid"), "/p/Untitled.tmp");
    EXPECT_TRUE(HasProjectExtension("/p/x.QlW"));
    // What counts is the end of the name, in either case; a .qlw in the middle is not enough.
    EXPECT_FALSE(HasProjectExtension("/p/x.qlw.bak"));
    EXPECT_FALSE(HasProjectExtension("/p/x.qlr"));
    EXPECT_EQ(MainWindowCaptionFor("/p/Plant.qlw"), "Quella - PLANT.QLW");
    EXPECT_EQ(MainWindowCaptionFor("/p/untitled.HID"), "Quella - (UNTITLED)");
}

TEST_F(FileCommandsTest, NewProjectIsUntitledWithWorkingCopyAndWindows)
{
    // Set before FileNew, because the windows are opened as part of that command.
    settings.Set("EnterEditPipeData", "TabOnTop", "1");
    commands.FileNew();
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(session.ProjectFilePath, PathIn("Untitled.hid"));
    EXPECT_EQ(session.WorkingFilePath, PathIn("Untitled.tmp"));
    EXPECT_TRUE(FileExists(PathIn("Untitled.tmp")));
    // Untitled.hid is a name held in the session with no file behind it; a new project has its
    // working copy alone on disk.
    EXPECT_FALSE(FileExists(PathIn("Untitled.hid")));
    EXPECT_EQ(windows.caption, "Quella - (UNTITLED)");
    EXPECT_TRUE(windows.toolsEnabled);
    EXPECT_TRUE(windows.IsWindowOpen(DataWindow::ProjectData));
    EXPECT_TRUE(windows.IsWindowOpen(DataWindow::PipeData));
    EXPECT_FALSE(windows.IsWindowOpen(DataWindow::Calculation));
    // Row 1 already carries default values although the new project has no pipes yet.
    EXPECT_EQ(project.PipeDataRows[1].BegKFactor.trimmed(), "None");
}

TEST_F(FileCommandsTest, SavePromptAppearsOnlyAfterAChangeWithItsExactTexts)
{
    commands.FileNew();
    commands.FileClose();  // untouched new project: nothing to ask
    EXPECT_TRUE(windows.questions.empty());
    EXPECT_FALSE(session.ProjectOpen);
    EXPECT_EQ(windows.caption, "QUELLA");

    commands.FileNew();
    Edit("Changed");
    // Replies are queued before the command, since the question is asked and answered inside
    // FileClose.
    windows.answers = {Answer::Cancel};
    commands.FileClose();
    ASSERT_EQ(windows.questions.size(), 1u);
    EXPECT_EQ(windows.questions[0].text, Prompt);
    EXPECT_EQ(windows.questions[0].title, "Project has changed");
    EXPECT_EQ(windows.questions[0].buttons, QuestionButtons::YesNoCancel);
    EXPECT_EQ(windows.questions[0].icon, MessageIcon::Question);
    // Cancel keeps everything.
    EXPECT_TRUE(session.ProjectOpen);
    // The flag has to be down again when a command ends, whichever way the user answered.
    EXPECT_FALSE(session.SaveCancelled);
    EXPECT_TRUE(FileExists(PathIn("Untitled.tmp")));

    // An opened project that is saved unchanged (even one stored with
    // InputsChanged set) is not asked about.
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    // The edited untitled project is still open after the Cancel, so FileOpen asks about it first;
    // No lets the open go on.
    windows.answers = {Answer::No};
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_EQ(session.ProjectFilePath, plant);
    // The set flag goes into the working copy and, through FileSave, into the project file. The
    // close below must stay silent although the flag is set.
    state.InputsChanged = -1;
    commands.WriteWorkingCopy();
    commands.FileSave();
    // Drops the question asked by FileOpen, so that what follows counts for FileClose alone.
    windows.questions.clear();
    commands.FileClose();
    EXPECT_TRUE(windows.questions.empty());
}

TEST_F(FileCommandsTest, SaveOfUntitledRunsSaveAsAndAppendsTheExtension)
{
    commands.FileNew();
    Edit("First");
    // Typed without an extension; the checks below expect x.qlw for the project and x.tmp for the
    // working copy.
    windows.files = {PathIn("x")};
    commands.FileSave();
    ASSERT_EQ(windows.fileRequests.size(), 1u);
    const FileChoice& c = windows.fileRequests[0];
    EXPECT_TRUE(c.save);
    EXPECT_EQ(c.title, "Save File As...");
    // The filter joins its label and pattern with a bar; this takes the label, up to the first
    // bar.
    EXPECT_EQ(c.filter.substr(0, c.filter.find('|')), "QUELLA File (*.qlw)");
    EXPECT_EQ(c.fileName, "*.qlw");
    EXPECT_EQ(c.defaultExt, "qlw");
    EXPECT_EQ(c.initialDir, Folder());
    EXPECT_TRUE(c.overwritePrompt);

    EXPECT_EQ(session.ProjectFilePath, PathIn("x.qlw"));
    EXPECT_EQ(session.WorkingFilePath, PathIn("x.tmp"));
    EXPECT_TRUE(FileExists(PathIn("x.qlw")));
    EXPECT_TRUE(FileExists(PathIn("x.tmp")));
    // The working copy follows the project to its new name, and the one under the old name must
    // not stay behind.
    EXPECT_FALSE(FileExists(PathIn("Untitled.tmp")));
    EXPECT_EQ(windows.caption, "Quella - X.QLW");
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), PathIn("x.qlw"));
    // After a save the two files must compare as unchanged, or a close right afterwards would ask
    // for nothing.
    EXPECT_FALSE(HasProjectFileChanged(session.WorkingFilePath, session.ProjectFilePath));
    EXPECT_TRUE(windows.messages.empty());
}

TEST_F(FileCommandsTest, SaveAsRefusesOtherExtensionsAndAsksAgain)
{
    commands.FileNew();
    struct Case {
        std::string name;
        bool refused;
    };
    // a.b.qlw is refused although it ends in qlw, and y. although nothing follows its dot. x.QLW
    // passes because case does not matter.
    for (const Case& k : {Case{"a.b.qlw", true}, Case{"y.", true}, Case{"z.txt", true}, Case{"x.QLW", false}}) {
        windows.messages.clear();
        windows.fileRequests.clear();
        // The second reply is used when the first is refused and the dialog comes back. The list
        // is set afresh each round, so an unused fallback does not carry over.
        windows.files = {PathIn(k.name), PathIn("fallback.qlw")};
        commands.FileSaveAs();
        if (k.refused) {
            ASSERT_EQ(windows.messages.size(), 1u) << k.name;
            EXPECT_EQ(windows.messages[0].title, "File Save As Error");
            EXPECT_EQ(windows.messages[0].text,
                      "It is not necessary to specify the filename's extension.  Although, if you specify the "
                      "filename's extension, it must be \"qlw\".");
            // One request for the refused name and one for the fallback.
            EXPECT_EQ(windows.fileRequests.size(), 2u);
            EXPECT_EQ(session.ProjectFilePath, PathIn("fallback.qlw"));
            EXPECT_FALSE(FileExists(PathIn(k.name)));
        } else {
            EXPECT_TRUE(windows.messages.empty());
            EXPECT_EQ(session.ProjectFilePath, PathIn(k.name));
            EXPECT_TRUE(FileExists(PathIn(k.name)));
        }
    }
}

TEST_F(FileCommandsTest, SaveCommitsTheOpenWindowsBeforeWriting)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 1, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    // Marks three windows as open by hand, so that the save has all of them to commit.
    windows.open = {{DataWindow::ProjectData, true}, {DataWindow::PipeData, true}, {DataWindow::Calculation, true}};
    state.UnitSystem = 1;
    // Removes what opening the project logged; the comparison below covers the save alone.
    windows.log.clear();
    commands.FileSave();
    // The whole sequence is compared, so a different order, a missing commit or an additional
    // refill fails the test.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"commit gpd", "refill gpd 1", "commit pipes", "commit calc", "refill calc 1"}));
}

TEST_F(FileCommandsTest, NewFromTemplateTakesRecordsOneToFiveAndNoNetwork)
{
    // The template has three pipes, so the zero counts checked further down show that its network
    // was left behind.
    Project t = MakeProject(3, "Template title", state);
    t.SystemData.DefaultPipeMaterial = 7;
    t.ClientInfo.Name = "Client of template";
    t.CalculationData.MinHMDPressure = 12.5f;
    NullSink sink;
    ASSERT_TRUE(WriteProjectFile(t, state, PathIn("Autoload.qlw"), sink).ok);

    settings.Set("Options", "NewProjectsCopyAutoload", "1");
    commands.FileNew();
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Template title");
    EXPECT_EQ(project.ClientInfo.Name.trimmed(), "Client of template");
    EXPECT_EQ(project.SystemData.DefaultPipeMaterial, 7);
    EXPECT_FLOAT_EQ(project.CalculationData.MinHMDPressure, 12.5f);
    EXPECT_EQ(project.PipeCount, 0);
    EXPECT_EQ(project.NodeCount, 0);
    EXPECT_TRUE(project.PipeDataRows[1].BegNode.empty());
    // The node is blank but the material is the template's 7: row 1 is filled from the system data
    // taken over, not copied from the template's own first pipe.
    EXPECT_EQ(project.PipeDataRows[1].Material, 7);
    EXPECT_EQ(state.LoadingTemplate, 0);

    // Off: the plain defaults.
    settings.Set("Options", "NewProjectsCopyAutoload", "0");
    commands.FileNew();
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "");
    // The plain default 4 differs from the template's 7, so a value left from the previous project
    // would show here.
    EXPECT_EQ(project.SystemData.DefaultPipeMaterial, 4);
}

TEST_F(FileCommandsTest, YesFollowedByCancelledOrFailedSaveCancelsTheCommand)
{
    commands.FileNew();
    Edit("Unsaved work");
    // Yes, then Cancel in Save As.
    windows.answers = {Answer::Yes};
    // No file is queued, which the scripted Save As dialog treats as Cancel.
    commands.FileClose();
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_TRUE(FileExists(PathIn("Untitled.tmp")));
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Unsaved work");

    // The same for New and for the Open dialog.
    windows.answers = {Answer::Yes};
    commands.FileNew();
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Unsaved work");
    windows.answers = {Answer::Yes};
    commands.FileOpen();
    // The last dialog shown is still Save As, so FileOpen stopped before it reached its own Open
    // dialog.
    EXPECT_EQ(windows.fileRequests.back().title, "Save File As...");
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Unsaved work");
    EXPECT_FALSE(session.SaveCancelled);

    // The exit stops too.
    windows.answers = {Answer::Yes};
    // False means the program has to stay open; the working copy must then survive as well.
    EXPECT_FALSE(commands.ExitProgram());
    EXPECT_TRUE(FileExists(PathIn("Untitled.tmp")));
}

TEST_F(FileCommandsTest, NoDiscardsAndCloseStoresTheFolder)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    // The bytes before the edit, to show later that answering No leaves the saved file untouched.
    const std::string saved = ReadBytes(plant);
    session.mvProjectFileName = plant;
    commands.FileOpen();
    Edit("Edited");
    windows.answers = {Answer::No};
    commands.FileClose();
    EXPECT_FALSE(session.ProjectOpen);
    EXPECT_FALSE(FileExists(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant), saved);
    EXPECT_TRUE(session.ProjectFilePath.empty());
    EXPECT_TRUE(session.WorkingFilePath.empty());
    EXPECT_EQ(settings.Get("Paths", "ProjectPath"), Folder());
    EXPECT_EQ(settings.Get("RecentFiles", "LastOpened"), "");
    EXPECT_FALSE(windows.toolsEnabled);

    // Close with nothing open asks nothing and writes no folder.
    settings.values.erase("Paths|ProjectPath");
    // Without this key, the read below gives "<missing>" unless the second close writes the folder
    // again.
    windows.questions.clear();
    commands.FileClose();
    EXPECT_TRUE(windows.questions.empty());
    EXPECT_EQ(settings.Get("Paths", "ProjectPath"), "<missing>");
    EXPECT_EQ(windows.caption, "QUELLA");
}

TEST_F(FileCommandsTest, OpenDialogRoadKeepsThePreviousProjectUntilTheNewOneIsRead)
{
    const std::string a = SaveProjectFile("A.qlw", 2, "Project A");
    SaveProjectFile("B.qlw", 3, "Project B");
    // The extension is right but the content is not, so the failure comes from reading the file
    // and not from its name.
    WriteBytes(PathIn("Damaged.qlw"), "not a project file at all");
    session.mvProjectFileName = a;
    commands.FileOpen();
    ASSERT_EQ(project.ProjectHeader.Title.trimmed(), "Project A");
    Edit("A with edits");
    const std::string working = ReadBytes(PathIn("A.tmp"));

    struct Case {
        // No value stands for a cancelled dialog.
        std::optional<std::string> chosen;
        std::string message;  // "" = none
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {PathIn("Missing.qlw"), "Error: File not found.\n\n" + PathIn("Missing.qlw")},
        {PathIn("Damaged.qlw"),
         "An error occured while trying to open your project.  The project that was open when you attempted this "
         "operation is the current project."},
    };
    // Each round answers No, yet project A and its edit must survive. Discarding may take effect
    // only once another project has been read; doing it at the answer would leave the user with
    // neither.
    for (const Case& k : cases) {
        windows.messages.clear();
        windows.answers = {Answer::No};  // discard, then the open does not happen
        windows.files = {k.chosen};
        commands.FileOpen();
        EXPECT_TRUE(session.ProjectOpen);
        EXPECT_EQ(session.ProjectFilePath, a);
        EXPECT_EQ(session.WorkingFilePath, PathIn("A.tmp"));
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "A with edits");
        // A has two pipes and B three, so the count tells which network is in memory.
        EXPECT_EQ(project.PipeCount, 2);
        EXPECT_EQ(ReadBytes(PathIn("A.tmp")), working);
        EXPECT_FALSE(FileExists(PathIn("Damaged.tmp")));
        if (k.message.empty())
            EXPECT_TRUE(windows.messages.empty());
        else
            EXPECT_EQ(windows.MessageTexts(), std::vector<std::string>{k.message});
    }

    // A successful open closes A: its working copy goes after B was read.
    windows.answers = {Answer::No};
    // Chosen without an extension; B.qlw is what opens.
    windows.files = {PathIn("B")};
    commands.FileOpen();
    EXPECT_EQ(session.ProjectFilePath, PathIn("B.qlw"));
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Project B");
    EXPECT_EQ(project.PipeCount, 3);
    EXPECT_FALSE(FileExists(PathIn("A.tmp")));
    EXPECT_TRUE(FileExists(PathIn("B.tmp")));
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), PathIn("B.qlw"));
    EXPECT_EQ(windows.caption, "Quella - B.QLW");
    const FileChoice& dlg = windows.fileRequests.back();
    EXPECT_EQ(dlg.title, "Open");
    EXPECT_EQ(dlg.fileName, "*.QLW");
    EXPECT_EQ(dlg.filter.substr(0, dlg.filter.find('|')), "QUELLA File (*.QLW)");
}

TEST_F(FileCommandsTest, OlderFilesAreRecognisedByHeaderAndOnlyQlwOpens)
{
    // A project file of any size opens; an older file is refused by its header.
    SaveProjectFile("Real.qlw", 0, "Real");
    // 6400 zero bytes with two numbers at the front, each stored low byte first: 501 becomes F5 01
    // and 1134 becomes 6E 04.
    std::string older(80 * 80, '\0');
    older[0] = static_cast<char>(501 & 0xFF);
    older[1] = static_cast<char>(501 >> 8);
    older[2] = static_cast<char>(1134 & 0xFF);
    older[3] = static_cast<char>(1134 >> 8);
    WriteBytes(PathIn("Old.qlw"), older);
    WriteBytes(PathIn("Other.txt"), std::string(3870, 'x'));

    windows.files = {PathIn("Old.qlw")};
    commands.FileOpen();
    EXPECT_EQ(windows.MessageTexts(),
              std::vector<std::string>{"This is a DOS QUELLA Project File.  Please select Convert DOS QUELLA Project "
                                       "Files from the File menu."});
    EXPECT_FALSE(session.ProjectOpen);

    windows.messages.clear();
    windows.files = {PathIn("Other.txt")};
    commands.FileOpen();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_FALSE(session.ProjectOpen);
    // A refused file must not leave a working copy beside it.
    EXPECT_FALSE(FileExists(PathIn("Other.tmp")));

    // Saved with no pipes at all: an empty network is still a valid project.
    windows.files = {PathIn("Real.qlw")};
    commands.FileOpen();
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Real");
}

TEST_F(FileCommandsTest, DialogOpenClearsTinyExteriorHoseValuesButTheDirectRoadKeepsThem)
{
    Project p = MakeProject(1, "Hose", state);
    p.SystemData.TestFlowRate[1] = 1E-20f;
    NullSink sink;
    ASSERT_TRUE(WriteProjectFile(p, state, PathIn("Hose.qlw"), sink).ok);
    session.mvProjectFileName = PathIn("Hose.qlw");
    commands.FileOpen();
    // This comparison allows a few units in the last place, not an absolute margin, so a value
    // cleared to zero would fail it.
    EXPECT_FLOAT_EQ(project.SystemData.TestFlowRate[1], 1E-20f);
    commands.FileClose();
    windows.files = {PathIn("Hose.qlw")};
    commands.FileOpen();
    EXPECT_EQ(project.SystemData.TestFlowRate[1], 0.0f);
}

TEST_F(FileCommandsTest, RecentEntryOpensWithoutDialogButWithThePrompt)
{
    const std::string a = SaveProjectFile("A.qlw", 1, "A");
    const std::string b = SaveProjectFile("B.qlw", 1, "B");
    session.mvProjectFileName = b;
    commands.FileOpen();
    // A is opened after B and so heads the recent list, with B second.
    session.mvProjectFileName = a;
    commands.FileOpen();
    commands.Recent().UpdateRecentFilesOnFileMenu();
    EXPECT_EQ(windows.tools[0].caption, "&1: " + a);
    EXPECT_EQ(windows.tools[1].caption, "&2: " + b);
    Edit("A edited");
    windows.fileRequests.clear();
    windows.answers = {Answer::No};
    // Entries count from 1 while windows.tools counts from 0, so entry 2 is tools[1], project B.
    commands.OpenRecentFile(2);
    EXPECT_EQ(windows.questions.size(), 1u);
    EXPECT_TRUE(windows.fileRequests.empty());
    EXPECT_EQ(session.ProjectFilePath, b);
    EXPECT_FALSE(session.OpenFromRecentList);
    // The entry of the open project does nothing.
    windows.questions.clear();
    // Opening B moved it to the top, so the menu is refreshed and entry 1 is now the open project.
    commands.Recent().UpdateRecentFilesOnFileMenu();
    commands.OpenRecentFile(1);
    EXPECT_TRUE(windows.questions.empty());
}

TEST_F(FileCommandsTest, DroppedFilesGetThePromptAndOnlyOneQlwOpens)
{
    const std::string a = SaveProjectFile("A.qlw", 1, "A");
    const std::string b = SaveProjectFile("B.qlw", 1, "B");
    session.mvProjectFileName = a;
    commands.FileOpen();
    Edit("A edited");

    commands.OpenDroppedFiles({a, b});
    EXPECT_EQ(windows.messages.back().text, "Only one file may be dropped into QUELLA at a time.");
    EXPECT_EQ(windows.messages.back().title, "Too Many Files Dropped");

    windows.answers = {Answer::Cancel};
    commands.OpenDroppedFiles({b});
    // The list was not cleared after the two-file drop, so a count of one also shows that the drop
    // was refused without a question.
    EXPECT_EQ(windows.questions.size(), 1u);
    EXPECT_EQ(session.ProjectFilePath, a);

    windows.answers = {Answer::Yes};
    commands.OpenDroppedFiles({b});
    EXPECT_EQ(session.ProjectFilePath, b);
    EXPECT_FALSE(FileExists(PathIn("A.tmp")));
    // Reads A back from disk into a separate project, because the one in memory is now B. The
    // edited title proves that Yes saved before B was opened.
    Project check;
    NullSink sink;
    ProgramState st;
    ASSERT_TRUE(ReadProjectFile(check, st, a, sink).ok);
    EXPECT_EQ(check.ProjectHeader.Title.trimmed(), "A edited");

    windows.questions.clear();
    // The wrong extension is turned away before the prompt, so the user is not asked to save for
    // an open that cannot happen.
    commands.OpenDroppedFiles({PathIn("notes.txt")});
    EXPECT_TRUE(windows.questions.empty());
    EXPECT_EQ(session.ProjectFilePath, b);
}

TEST_F(FileCommandsTest, DiskFullOnSaveKeepsThePathAndSaysNothingWasSaved)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    const std::string saved = ReadBytes(plant);
    session.mvProjectFileName = plant;
    commands.FileOpen();
    // Opening put Plant in the list. With the entry erased, a failed save that still updated the
    // list would show.
    settings.values.erase("RecentFiles|File0");
    Edit("Edited");

    // The working copy cannot be written.
    fullDiskOnce.insert(PathIn("Plant.tmp"));
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].title, "Saving Project File Error");
    EXPECT_NE(windows.messages[0].text.find("in order to save this file"), std::string::npos);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(ReadBytes(plant), saved);
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), "<missing>");
    // Clears away whatever the failed write left, before the next case starts.
    fs::remove(PathIn("Plant.tmp"));

    // The copy over the project file cannot be made.
    commands.WriteWorkingCopy();
    // The failure now hits the project file itself, which must keep its old bytes even though the
    // copy over it breaks off.
    fullDiskOnce.insert(plant);
    windows.messages.clear();
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].title, "Saving Project File Error");
    EXPECT_EQ(ReadBytes(plant), saved);
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), "<missing>");

    // And with a full disk the prompt's Yes does not let Close go on.
    fullDiskOnce.insert(plant);
    // A failed save counts like a cancelled one: the project stays open, and its working copy
    // still holds the edit.
    windows.answers = {Answer::Yes};
    commands.FileClose();
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_TRUE(FileExists(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant), saved);
}

TEST_F(FileCommandsTest, CommandsAreNotRunAgainFromInsideADialog)
{
    commands.FileNew();
    Edit("x");
    int inner = 0;
    // Runs while a dialog is showing. The counter lets only the first call try FileNew, so the
    // test cannot nest without end if the guard fails.
    windows.duringDialog = [&] {
        if (inner++ == 0) commands.FileNew();
    };
    windows.answers = {Answer::Cancel};
    commands.FileClose();
    // The lambda refers to the local counter, so it is removed before that variable goes out of
    // scope.
    windows.duringDialog = nullptr;
    // The single question is FileClose's own; the inner FileNew returned without asking and
    // without replacing the project.
    EXPECT_EQ(windows.questions.size(), 1u);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "x");
}

TEST_F(FileCommandsTest, ExitDeletesTheWorkingCopiesAndKeepsNoLastProject)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 1, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    // Exit must sweep this file away too, although the open project is Plant.
    WriteBytes(PathIn("Untitled.hid"), "x");
    EXPECT_TRUE(commands.ExitProgram());
    EXPECT_FALSE(FileExists(PathIn("Plant.tmp")));
    EXPECT_FALSE(FileExists(PathIn("Untitled.hid")));
    EXPECT_TRUE(FileExists(plant));
    // The start-up option starts a new project; no last project is kept.
    EXPECT_EQ(settings.Get("RecentFiles", "LastOpened"), "");
    EXPECT_EQ(settings.Get("Paths", "ProjectPath"), Folder());
}

}  // namespace
}  // namespace quella::testing
