#include <gtest/gtest.h>

#include "project/filecommands.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recovery.h"
#include "project/filecommands_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public FileCommandsTest {
protected:
    // Plant.qlw as last saved and Plant.tmp with newer edits, left by a crash.
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        plant = SaveProjectFile("Plant.qlw", 2, "Saved version");
        SaveProjectFile("Plant.tmp", 3, "Left edits");
        savedBytes = ReadBytes(plant);
        leftBytes = ReadBytes(PathIn("Plant.tmp"));
    }
    std::string plant, savedBytes, leftBytes;
};

TEST_F(RecoveryTest, FirstChoiceTakesTheLeftEditsAndCopiesThemOverTheProjectFile)
{
    EXPECT_EQ(TempFileDialogCaption(plant), "Temporary File Detected:  Plant.TMP");
    windows.files = {plant};
    commands.FileOpen();  // OK at once: the preselected first choice
    ASSERT_EQ(windows.recoveryCaptions, std::vector<std::string>{"Temporary File Detected:  Plant.TMP"});
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Left edits");
    EXPECT_EQ(project.PipeCount, 3);
    EXPECT_EQ(ReadBytes(plant), leftBytes);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(windows.caption, "Quella - PLANT.QLW");
}

TEST_F(RecoveryTest, SecondChoiceOpensTheSavedVersionWithNewProjectBlankRows)
{
    windows.recoveries = {RecoveryChoice::OpenSavedVersion};
    session.mvProjectFileName = plant;  // the direct road asks the same way
    commands.FileOpen();
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Saved version");
    EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), savedBytes);
    EXPECT_FALSE(HasProjectFileChanged(PathIn("Plant.tmp"), plant));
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
    windows.recoveries = {RecoveryChoice::DoNotOpen};
    windows.files = {plant};
    commands.FileOpen();
    EXPECT_EQ(windows.recoveryCaptions.size(), 2u);
}

TEST_F(RecoveryTest, DamagedWorkingCopyLeavesTheProjectFileByteForByte)
{
    WriteBytes(PathIn("Plant.tmp"), std::string(1500, '\x7f'));
    // With a project open it stays open; with none a new project starts.
    const std::string other = SaveProjectFile("Other.qlw", 1, "Other");
    session.mvProjectFileName = other;
    commands.FileOpen();
    windows.files = {plant};
    commands.FileOpen();
    EXPECT_EQ(ReadBytes(plant), savedBytes);
    EXPECT_EQ(windows.MessageTexts(),
              std::vector<std::string>{"An error occured while trying to open the temp file left from your "
                                       "project.  The file must not be usable."});
    EXPECT_EQ(windows.messages[0].title, "Project File Open Error");
    EXPECT_EQ(session.ProjectFilePath, other);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Other");

    commands.FileClose();
    windows.files = {plant};
    commands.FileOpen();
    EXPECT_EQ(ReadBytes(plant), savedBytes);
    EXPECT_EQ(session.ProjectFilePath, PathIn("Untitled.hid"));
}

}  // namespace
}  // namespace quella::testing
