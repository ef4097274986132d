/*
 * Checks what happens when a project is opened while a working copy with newer edits lies beside
 * it. The open command asks through the scripted windows, then copies one file over the other in
 * the chosen direction or leaves both alone. The bytes of both files are recorded at setup, so a
 * test can tell which was overwritten and which was left. Failures are staged with a damaged copy,
 * a read-only folder or a full disk; the project must still open, with one message giving the
 * reason.
 */
#include <gtest/gtest.h>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recovery.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public FileCommandsTest {
protected:
    // Plant.qlw as last saved and Plant.tmp with newer edits, left by a crash.
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        // Two pipes in the saved file and three in the working copy, with different titles, let a
        // test tell which one was loaded.
        plant = SaveProjectFile("Plant.qlw", 2, "Saved version");
        SaveProjectFile("Plant.tmp", 3, "Left edits");
        savedBytes = ReadBytes(plant);
        leftBytes = ReadBytes(PathIn("Plant.tmp"));
    }
    std::string plant, savedBytes, leftBytes;
};

TEST_F(RecoveryTest, FirstChoiceTakesTheLeftEditsAndCopiesThemOverTheProjectFile)
{
    // The caption keeps the base name but shows the extension in capitals, though the file is
    // Plant.tmp.
    EXPECT_EQ(TempFileDialogCaption(plant), "Temporary File Detected:  Plant.TMP");
    windows.files = {plant};
    commands.FileOpen();  // OK at once: the preselected first choice
    ASSERT_EQ(windows.recoveryCaptions, std::vector<std::string>{"Temporary File Detected:  Plant.TMP"});
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Left edits");
    EXPECT_EQ(project.PipeCount, 3);
    // The choice makes the edits the saved version at once: the project file now equals the
    // working copy that was left.
    EXPECT_EQ(ReadBytes(plant), leftBytes);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(windows.caption, "Quella - PLANT.QLW");
}

TEST_F(RecoveryTest, SecondChoiceOpensTheSavedVersionWithNewProjectBlankRows)
{
    // The dialog returns the choice listed here; with none listed, as in the test before, the
    // first choice is taken.
    windows.recoveries = {RecoveryChoice::OpenSavedVersion};
    session.mvProjectFileName = plant;  // the direct road asks the same way
    commands.FileOpen();
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Saved version");
    // Here the copy runs the other way and the left edits are gone, so no difference between the
    // files remains.
    EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), savedBytes);
    EXPECT_FALSE(HasProjectFileChanged(PathIn("Plant.tmp"), plant));
    // The saved file has two pipes, so row 3 is the first unused one. It must hold new-project
    // values, not zeros or the third pipe of the discarded copy.
    const PipeDataRow& blank = project.PipeDataRows[3];
    EXPECT_TRUE(blank.BegNode.empty());
    EXPECT_EQ(blank.BegKFactor.trimmed(), "None");
    EXPECT_EQ(blank.EndKFactor.trimmed(), "None");
    EXPECT_FLOAT_EQ(blank.MeterLoss, -4.0f);
    EXPECT_FLOAT_EQ(blank.Diameter, -4.0f);
}

TEST_F(RecoveryTest, ThirdChoiceLeavesBothFilesAndAsksAgainNextTime)
{
    windows.recoveries = {RecoveryChoice::DoNotOpen};
    windows.files = {plant};
    commands.FileOpen();
    EXPECT_FALSE(session.ProjectOpen);
    EXPECT_EQ(ReadBytes(plant), savedBytes);
    EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), leftBytes);
    // Both files still stand and still differ, so the second open has to ask again.
    windows.recoveries = {RecoveryChoice::DoNotOpen};
    windows.files = {plant};
    commands.FileOpen();
    EXPECT_EQ(windows.recoveryCaptions.size(), 2u);
}

TEST_F(RecoveryTest, DamagedWorkingCopyLeavesTheProjectFileByteForByteAndOpensTheSavedVersion)
{
    // These 1500 equal bytes cannot be read as a project, so the first choice has to fail before
    // anything is copied over Plant.qlw.
    WriteBytes(PathIn("Plant.tmp"), std::string(1500, '\x7f'));
    // Another project is open first, so the fallback has to replace its records and its path.
    const std::string other = SaveProjectFile("Other.qlw", 1, "Other");
    session.mvProjectFileName = other;
    commands.FileOpen();
    windows.files = {plant};
    commands.FileOpen();  // the preselected first choice
    EXPECT_EQ(ReadBytes(plant), savedBytes);
    ASSERT_EQ(windows.messages.size(), 1u);
    const std::string& text = windows.messages[0].text;
    // rfind with position 0 tests for a prefix; the reader's own reason after the colon is left
    // open.
    EXPECT_EQ(text.rfind("An error occured while trying to open the temp file left from your project.  The file "
                         "must not be usable.\nThe file \"Plant.tmp\" is damaged or is not a "
                         "project file: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\nThe most recently saved version of Plant.qlw is opened instead."), std::string::npos)
        << text;
    EXPECT_EQ(text.find("was not opened"), std::string::npos) << text;
    EXPECT_EQ(windows.messages[0].title, "Project File Open Error");
    // The saved version is open, and its working copy holds it.
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Saved version");
    EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), savedBytes);
}

// A folder that turned read-only or full since the crash: each choice opens
// something, says why it could not be kept there, and leaves both files as they were.
TEST_F(RecoveryTest, AReadOnlyOrFullFolderStillOpensWhatTheChoiceNames)
{
    const std::string cannotCreate = "Cannot create a file in " + root.string() + "/Projects: Read-only file system";
    const std::string keepElsewhere = "Use File|Save As to save the project in another folder.";
    // On a full disk the file named in the reason depends on the direction of the copy: recovered
    // edits go to Plant.qlw, the saved version goes to Plant.tmp. In a read-only folder both
    // choices give the same reason.
    struct Case {
        RecoveryChoice choice;
        bool full;
        const char* title;
        std::string reason;
    } cases[] = {
        {RecoveryChoice::OpenWorkingCopy, false, "Left edits", cannotCreate},
        {RecoveryChoice::OpenWorkingCopy, true, "Left edits", "Cannot write " + plant + ": No space left on device"},
        {RecoveryChoice::OpenSavedVersion, false, "Saved version", cannotCreate},
        {RecoveryChoice::OpenSavedVersion, true, "Saved version",
         "Cannot write " + PathIn("Plant.tmp") + ": No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.full ? " full" : " read-only"));
        windows.answers = {Answer::No};  // the recovered edits of the case before are dropped
        commands.FileClose();
        windows.answers.clear();
        windows.messages.clear();
        readOnlyFolders.clear();
        // Both paths are set to fail, since the choice decides which is written. The set is
        // emptied after the open so that an unused entry cannot hit a later step.
        if (c.full)
            fullDiskOnce = {plant, PathIn("Plant.tmp")};
        else
            readOnlyFolders.insert(Folder());
        windows.recoveries = {c.choice};
        windows.files = {plant};
        commands.FileOpen();
        fullDiskOnce.clear();
        ASSERT_TRUE(session.ProjectOpen);
        EXPECT_EQ(session.ProjectFilePath, plant);
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), c.title);
        EXPECT_TRUE(session.WorkingFilePath.empty());
        // Both files must be unchanged after each case, which also lets the next one start from
        // the same pair.
        EXPECT_EQ(ReadBytes(plant), savedBytes);
        EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), leftBytes);
        ASSERT_EQ(windows.messages.size(), 1u);
        const std::string& text = windows.messages[0].text;
        EXPECT_EQ(windows.messages[0].title, "Project File Open Error");
        EXPECT_NE(text.find("\n" + c.reason + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(keepElsewhere), std::string::npos) << text;
        EXPECT_EQ(text.find("must not be usable"), std::string::npos) << text;
        EXPECT_EQ(text.find("is the current project"), std::string::npos) << text;
    }
    // The recovered edits exist only in memory: Exit asks before it drops them.
    readOnlyFolders.clear();
    commands.FileClose();
    windows.recoveries = {RecoveryChoice::OpenWorkingCopy};
    windows.files = {plant};
    readOnlyFolders.insert(Folder());
    commands.FileOpen();
    windows.questions.clear();
    windows.answers = {Answer::Cancel};
    // Nothing was typed since the open, yet Exit must ask; Cancel then makes it return false.
    EXPECT_FALSE(commands.ExitProgram());
    ASSERT_EQ(windows.questions.size(), 1u);
    EXPECT_EQ(windows.questions[0].text, "The project file has changed.  Do you wish to save this project?");
}

TEST_F(RecoveryTest, TheUntitledWorkOfAReadOnlyFolderOpensWithoutAWorkingCopy)
{
    SaveProjectFile("Untitled.tmp", 2, "Untitled work");
    readOnlyFolders.insert(Folder());
    windows.answers = {Answer::OK};
    ASSERT_TRUE(commands.OfferUntitledRecovery(false));
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Untitled work");
    EXPECT_TRUE(session.WorkingFilePath.empty());
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_NE(windows.messages[0].text.find("\nCannot create a file in " + root.string() +
                                            "/Projects: Read-only file system\n"),
              std::string::npos)
        << windows.messages[0].text;
    // Save goes to Save As, which writes from memory into a folder that can be written.
    fs::create_directories(root / "Other");
    const std::string copy = (root / "Other" / "Work.qlw").string();
    // This folder is not in the read-only set, so the dialog's answer leads to a place where the
    // write can succeed.
    windows.files = {copy};
    windows.messages.clear();
    commands.FileSave();
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_NE(ReadBytes(copy).find("Untitled work"), std::string::npos);
}

}  // namespace
}  // namespace quella::testing
