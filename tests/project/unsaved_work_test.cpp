// Work that cannot be saved is never lost without a question: a failed save
// says why, Exit asks before it drops changes that exist only in memory, and a
// project in a folder that cannot be written to opens read-only.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "other_users.h"
#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

const char* const QuitQuestion = "The project could not be saved. Quit anyway and lose the changes?";
const char* const SavePrompt = "The project file has changed.  Do you wish to save this project?";
const char* const SaveFailed = "An error occured while trying to save your project.  No file was saved.";

class UnsavedWorkTest : public FileCommandsTest {
protected:
    void OpenPlant()
    {
        plant = SaveProjectFile("Plant.qlw", 2, "Plant");
        session.mvProjectFileName = plant;
        commands.FileOpen();
        ASSERT_EQ(session.ProjectFilePath, plant);
        windows.messages.clear();
    }
    // The project as it stands no longer fits its file (as a network of more
    // nodes than a project holds did before the capacity checks).
    void MakeUnsavable()
    {
        project.NodeCount = MaxPipes + 1;
        project.ProjectHeader.Title = "Edited";
        commands.WriteWorkingCopy();
    }
    int QuitQuestions() const
    {
        int n = 0;
        for (const auto& q : windows.questions)
            if (q.text == QuitQuestion) {
                EXPECT_EQ(q.buttons, QuestionButtons::YesNo);
                EXPECT_TRUE(q.secondIsDefault);
                ++n;
            }
        return n;
    }
    // Save As of Plant.qlw into a folder that can be written; the new project file.
    std::string SaveAsIntoAnotherFolder()
    {
        fs::create_directories(root / "Other");
        const std::string copy = (root / "Other" / "Plant.qlw").string();
        windows.files = {copy};
        windows.messages.clear();
        commands.FileSaveAs();
        EXPECT_TRUE(windows.messages.empty()) << windows.messages.front().text;
        EXPECT_EQ(session.ProjectFilePath, copy);
        return copy;
    }
    std::string plant;
};

TEST_F(UnsavedWorkTest, ExitAsksEveryTimeAProjectCouldNotBeSaved)
{
    OpenPlant();
    MakeUnsavable();
    const std::string before = ReadBytes(plant);
    // No (the default) keeps the program running, every time it is asked.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        windows.answers = {Answer::Yes, Answer::No};  // the save prompt, then the question
        EXPECT_FALSE(commands.ExitProgram()) << attempt;
        EXPECT_EQ(QuitQuestions(), attempt);
        EXPECT_TRUE(session.ProjectOpen);
    }
    // The failed save said why, on a line of its own.
    ASSERT_FALSE(windows.messages.empty());
    EXPECT_EQ(windows.messages.back().text,
              std::string(SaveFailed) + "\nThe project has 1001 nodes; a project holds 0 to 1000.");
    EXPECT_EQ(ReadBytes(plant), before);

    // Cancel in the save prompt is the user's own: no question, no exit.
    windows.questions.clear();
    windows.answers = {Answer::Cancel};
    EXPECT_FALSE(commands.ExitProgram());
    EXPECT_EQ(QuitQuestions(), 0);

    windows.questions.clear();
    windows.answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(commands.ExitProgram());
    EXPECT_EQ(QuitQuestions(), 1);
}

TEST_F(UnsavedWorkTest, ExitWithoutChangesOrAfterNoAsksNothingMore)
{
    OpenPlant();
    windows.answers = {};
    EXPECT_TRUE(commands.ExitProgram());
    EXPECT_EQ(QuitQuestions(), 0);

    OpenPlant();
    MakeUnsavable();
    windows.questions.clear();
    windows.answers = {Answer::No};  // the save prompt's No: the user drops the changes
    EXPECT_TRUE(commands.ExitProgram());
    EXPECT_EQ(QuitQuestions(), 0);
}

TEST_F(UnsavedWorkTest, SaveFailureNamesTheReasonAndAFullDiskKeepsItsMessage)
{
    OpenPlant();
    Edit("Edited");
    readOnlyFolders.insert(Folder());
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].text, std::string(SaveFailed) + "\nCannot create a file in " + root.string() +
                                            "/Projects: Read-only file system");
    readOnlyFolders.clear();

    windows.messages.clear();
    fullDiskOnce.insert(plant);
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].title, "Saving Project File Error");
    EXPECT_EQ(windows.messages[0].text.find('\n'), std::string::npos);
}

TEST_F(UnsavedWorkTest, AProjectInAFolderThatCannotBeWrittenToOpensReadOnly)
{
    plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    const std::string saved = ReadBytes(plant);
    readOnlyFolders.insert(Folder());
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Plant");
    EXPECT_TRUE(session.WorkingFilePath.empty());
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].text, "The folder " + (root / "Projects").string() +
                                            " cannot be written to, so Plant.qlw is opened read-only: changes cannot "
                                            "be kept there.  Use File|Save As to save the project in another folder.");
    EXPECT_EQ(windows.messages[0].text.find("moved or damaged"), std::string::npos);

    // Unchanged, it closes without a question.
    windows.messages.clear();
    commands.FileClose();
    EXPECT_TRUE(windows.questions.empty());
    EXPECT_FALSE(session.ProjectOpen);

    // Changed: Save says why it cannot; Save As into another folder keeps the work.
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);
    Edit("Edited");
    windows.messages.clear();
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].text, std::string(SaveFailed) + "\nCannot create a file in " +
                                            (root / "Projects").string() + ": Read-only file system");
    EXPECT_EQ(ReadBytes(plant), saved);

    const std::string copy = SaveAsIntoAnotherFolder();
    EXPECT_EQ(session.WorkingFilePath, (root / "Other" / "Plant.tmp").string());
    EXPECT_NE(ReadBytes(copy).find("Edited"), std::string::npos);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(session.WorkingFilePath));
}

// A disk with no room for the working copy opens the project from memory, as
// a folder that cannot be written to does: it can be read, and saved elsewhere.
TEST_F(UnsavedWorkTest, AProjectOnAFullDiskOpensFromMemoryAndSaveAsKeepsTheWork)
{
    plant = SaveProjectFile("Plant.qlw", 3, "Plant");
    const std::string saved = ReadBytes(plant);
    fullFolders.insert(Folder());
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(project.PipeCount, 3);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Plant");
    EXPECT_TRUE(session.WorkingFilePath.empty());
    EXPECT_FALSE(FileExists(PathIn("Plant.tmp")));
    EXPECT_EQ(windows.MessageTexts(),
              std::vector<std::string>{"The working copy of Plant.qlw could not be written beside it:\nCannot write " +
                                       PathIn("Plant.tmp") +
                                       ": No space left on device\nIt is open, but changes cannot be kept in that "
                                       "folder.  Use File|Save As to save the project in another folder."});

    // Save says the disk is full, in the words a full disk has; the file stays.
    Edit("Edited");
    windows.messages.clear();
    commands.FileSave();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].title, "Saving Project File Error");
    EXPECT_NE(windows.messages[0].text.find("is full or corrupted"), std::string::npos) << windows.messages[0].text;
    EXPECT_EQ(ReadBytes(plant), saved);

    const std::string copy = SaveAsIntoAnotherFolder();
    EXPECT_NE(ReadBytes(copy).find("Edited"), std::string::npos);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(session.WorkingFilePath));

    // Room again: a project opened without its working copy saves in place.
    // That session runs in a child process which then ends as a crash does, so
    // that the next session finds its working copy left and no longer held.
    fullFolders.clear();
    const std::string working = PathIn("Plant.tmp");
    const std::string told = RunInChild([&] {
        session.mvProjectFileName = plant;
        fullFolders.insert(Folder());
        commands.FileOpen();
        fullFolders.clear();
        Edit("Saved in place");
        windows.messages.clear();
        commands.FileSave();
        // Saved in its own folder, it has its working copy there again: the
        // edits after the save are offered back after a crash.
        const std::string afterSave = Joined(windows.MessageTexts()) + "|" + session.WorkingFilePath + "|" +
                                      (ReadBytes(working) == ReadBytes(plant) ? "copy as saved" : "copy differs");
        Edit("After the save");
        return afterSave;
    });
    EXPECT_EQ(told, "|" + working + "|copy as saved");
    EXPECT_NE(ReadBytes(plant).find("Saved in place"), std::string::npos);
    Project nextProject;
    ProgramState nextState;
    ProjectSession next;
    next.ProjectFolder = session.ProjectFolder;
    ScriptedWindows nextWindows;
    FileCommands nextCommands(nextProject, nextState, next, settings, nextWindows);
    next.mvProjectFileName = plant;
    nextCommands.FileOpen();
    EXPECT_EQ(nextWindows.recoveryCaptions.size(), 1u);
    EXPECT_EQ(nextProject.ProjectHeader.Title.trimmed(), "After the save");
}

TEST_F(UnsavedWorkTest, AFolderTurnedReadOnlyGivesOurReasonAndSaveAsStillKeepsTheWork)
{
    OpenPlant();
    Edit("Edited");
    const std::string saved = ReadBytes(plant);
    const std::string cannotCreate = "Cannot create a file in " + root.string() + "/Projects: Read-only file system";
    readOnlyFolders.insert(Folder());

    // An edit that cannot reach the working copy says why, in our words.
    Edit("Edited later");
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0].text,
              "An error occured while updating your project.  Your latest changes could not be written to its "
              "working copy.\n" +
                  cannotCreate);
    EXPECT_EQ(windows.messages[0].title, ProjectFileErrorTitle);

    // Exit: the save prompt, the save's reason, and the question; No keeps the program running.
    windows.messages.clear();
    windows.answers = {Answer::Yes, Answer::No};
    EXPECT_FALSE(commands.ExitProgram());
    EXPECT_EQ(windows.MessageTexts(), std::vector<std::string>{std::string(SaveFailed) + "\n" + cannotCreate});
    EXPECT_EQ(QuitQuestions(), 1);
    for (const auto& m : windows.messages) EXPECT_NE(m.text.rfind("Error ", 0), 0u) << m.text;
    EXPECT_EQ(ReadBytes(plant), saved);

    // Save As into another folder keeps the work although the old working copy cannot be written.
    const std::string copy = SaveAsIntoAnotherFolder();
    EXPECT_NE(ReadBytes(copy).find("Edited later"), std::string::npos);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(session.WorkingFilePath));
    windows.answers = {};
    EXPECT_TRUE(commands.ExitProgram());
    EXPECT_TRUE(windows.messages.empty());
}

// A project written by another writer: the same records, the unused tail of
// the header record filled otherwise than this program fills it.
void EncodeAsAnotherWriter(const std::string& file)
{
    std::string bytes = ReadBytes(file);
    for (std::size_t i = 640; i < ProjectRecordLength; ++i) bytes[i] = bytes[i] == '\0' ? ' ' : '\0';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A project of another writer's encoding, opened without a working copy (a
// folder that cannot be written to, a full disk, something at the working
// copy's lock name) and left untouched: Exit asks nothing, as the save
// question asks only about edits; once edited, the save question is asked.
TEST_F(UnsavedWorkTest, AnUntouchedProjectOfAnotherEncodingExitsAskingNothing)
{
    struct Road {
        const char* what;
        std::function<void()> set;
    };
    const Road roads[] = {
        {"a folder that cannot be written to", [&] { readOnlyFolders.insert(Folder()); }},
        {"a full disk", [&] { fullFolders.insert(Folder()); }},
        {"a FIFO at the lock's name", [&] { ::mkfifo(PathIn(".Plant.lock").c_str(), 0644); }},
    };
    for (const Road& road : roads) {
        plant = SaveProjectFile("Plant.qlw", 2, "Plant");
        const std::string ours = ReadBytes(plant);
        EncodeAsAnotherWriter(plant);
        ASSERT_NE(ReadBytes(plant), ours);
        const std::string theirs = ReadBytes(plant);
        road.set();
        for (const bool edited : {false, true}) {
            session.mvProjectFileName = plant;
            commands.FileOpen();
            ASSERT_EQ(session.ProjectFilePath, plant) << road.what;
            ASSERT_EQ(project.ProjectHeader.Title.trimmed(), "Plant") << road.what;
            ASSERT_TRUE(session.WorkingFilePath.empty()) << road.what;
            if (edited) Edit("Edited");
            windows.questions.clear();
            windows.answers = {Answer::Cancel};  // the save prompt, when there is one
            EXPECT_EQ(commands.ExitProgram(), !edited) << road.what;
            EXPECT_EQ(windows.questions.size(), edited ? 1u : 0u) << road.what;
            if (edited) {
                EXPECT_EQ(windows.questions.front().text, SavePrompt) << road.what;
            }
            EXPECT_EQ(ReadBytes(plant), theirs) << road.what;
            windows.answers = {Answer::No, Answer::Yes};
            commands.ExitProgram();
        }
        readOnlyFolders.clear();
        fullFolders.clear();
        fs::remove(PathIn(".Plant.lock"));
    }
}

}  // namespace
}  // namespace quella::testing
