/*
 * Runs the folder set-up of a program start against temporary home, config and data folders, then
 * checks what was created, copied, recorded and asked. A start builds new objects, so whatever the
 * next start knows must come from disk. Tests run a first start, damage or change something, and
 * start again. The last two work without that fixture: one with no known folders, the other on
 * finding the shipped files.
 */
#include "settings/provisioning.h"

#include "platform/profile/temp_folder.h"
#include "settings/scripted_locate_ui.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScriptedLocateUi;
using testing::TempFolder;
using testing::WriteBytes;

// The shipped files as kept with the test data. The tests compare copies with them byte for byte,
// so nothing here may write into this folder.
const fs::path kShipped = fs::path(QUELLA_TEST_DATA_DIR) / "settings" / "shipped";

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at empty temporary folders.
class FirstStartTest : public ::testing::Test {
protected:
    // Must stay above env, whose initial value takes its paths from this folder.
    TempFolder root;
    DesktopEnvironment env{(root / "home").string(), (root / "config").string(), (root / "data").string()};

    // One start of the program: fresh objects, as a new process has.
    std::optional<EstablishedFolders> Start(ScriptedLocateUi& ui)
    {
        // The result is empty when the start has to be given up, for example when the common
        // folder cannot be located.
        StartupFolders folders{ProgramLocations(env)};
        return EstablishFolders(folders, kShipped, ui);
    }

    // These expected paths are spelled out here instead of being asked of ProgramLocations, so a
    // change in the layout shows up as a failure.
    fs::path ProgramFolder() const { return root / "data" / "quella"; }
    fs::path ProjectsFolder() const { return root / "home" / "Documents" / "Quella Projects"; }
    fs::path CommonFolder() const { return root / "data" / "norvane"; }
    fs::path WinIni() const { return root / "config" / "norvane" / "WIN.INI"; }
    fs::path UserSettingsFile() const { return root / "config" / "norvane" / "user-settings.ini"; }
};

TEST_F(FirstStartTest, CreatesTheFoldersCopiesTheShippedFilesAndAsksNothing)
{
    ScriptedLocateUi ui;
    const auto started = Start(ui);
    ASSERT_TRUE(started.has_value());
    EXPECT_TRUE(ui.AskedNothing());

    EXPECT_EQ(started->programFolder, ProgramFolder());
    EXPECT_EQ(started->projectFolder, ProjectsFolder());
    EXPECT_EQ(started->commonFolder, CommonFolder());
    // This tells whether the settings file was there before the start. It is false here although
    // the start itself leaves a QUELLA.ini behind.
    EXPECT_FALSE(started->provision.settingsFileExisted);
    EXPECT_TRUE(started->provision.projectsFolderCreated);
    EXPECT_TRUE(started->provision.commonFolderCreated);
    EXPECT_TRUE(started->provision.problems.empty());

    for (const char* name : {"PIPE.DAT", "Pump.dat", "AUTOLOAD.QLW", "DIMSO.UNT", "NORVANE.HLP"})
        EXPECT_EQ(ReadBytes(ProgramFolder() / name), ReadBytes(kShipped / name)) << name;
    EXPECT_EQ(ReadBytes(ProgramFolder() / "pictures" / "MarkInflow.bmp"),
              ReadBytes(kShipped / "pictures" / "MarkInflow.bmp"));
    // The template goes to two places: the program folder, checked above, and the projects folder.
    EXPECT_EQ(ReadBytes(ProjectsFolder() / "AUTOLOAD.QLW"), ReadBytes(kShipped / "AUTOLOAD.QLW"));
    EXPECT_TRUE(fs::is_regular_file(CommonFolder() / "NORVANE.HLP"));

    EXPECT_EQ(ReadBytes(ProgramFolder() / "QUELLA.ini"), "[Paths]\nProjectPath=" + ProjectsFolder().string() + "\n");
    // The same two folders are recorded in WIN.INI and in the per-user settings, under different
    // headings. CommonDirectory comes first in both, so the order in which the start records them
    // is pinned too.
    EXPECT_EQ(ReadBytes(WinIni()), "[Norvane Software]\nCommonDirectory=" + CommonFolder().string() +
                                       "\nQuellaDirectory=" + ProgramFolder().string() + "\n");
    EXPECT_EQ(ReadBytes(UserSettingsFile()),
              "[Norvane Software/Program Folders]\nCommonDirectory=" + CommonFolder().string() +
                  "\nQuellaDirectory=" + ProgramFolder().string() + "\n");

    // The next start finds everything in place: nothing asked, nothing copied.
    ScriptedLocateUi again;
    const auto second = Start(again);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(again.AskedNothing());
    EXPECT_TRUE(second->provision.settingsFileExisted);
    EXPECT_TRUE(second->provision.copiedFiles.empty());
    EXPECT_FALSE(second->provision.projectsFolderCreated);
    EXPECT_FALSE(second->provision.commonFolderCreated);
}

TEST_F(FirstStartTest, TheDefaultProjectsFolderRemovedLaterIsMadeAgainWithTheTemplate)
{
    ScriptedLocateUi first;
    ASSERT_TRUE(Start(first).has_value());
    fs::remove_all(ProjectsFolder());

    ScriptedLocateUi ui;
    const auto started = Start(ui);
    ASSERT_TRUE(started.has_value());
    // The recorded path is the default one, so its loss is repaired without a question. A vanished
    // folder of the user's own choice does lead to one, as the next test shows.
    EXPECT_TRUE(ui.AskedNothing());
    EXPECT_EQ(started->projectFolder, ProjectsFolder());
    EXPECT_TRUE(started->provision.projectsFolderCreated);
    EXPECT_EQ(ReadBytes(ProjectsFolder() / "AUTOLOAD.QLW"), ReadBytes(kShipped / "AUTOLOAD.QLW"));
}

TEST_F(FirstStartTest, AnotherProjectsFolderThatHasGoneIsLocatedOrReplacedByTheDefault)
{
    ScriptedLocateUi first;
    ASSERT_TRUE(Start(first).has_value());
    const fs::path elsewhere = root / "home" / "Jobs";
    fs::create_directories(elsewhere);
    {
        // A separate object records the user's folder and is gone before the next start, which
        // must then find the path in the settings file.
        StartupFolders folders{ProgramLocations(env)};
        ASSERT_TRUE(folders.WriteProgramIniString("Paths", "ProjectPath", elsewhere.string()));
    }
    fs::remove_all(elsewhere);

    // Cancelled: the program goes on with the default folder, which it records.
    ScriptedLocateUi ui;
    const auto started = Start(ui);
    ASSERT_TRUE(started.has_value());
    // One message, not two: with the default folder to fall back on, the start does not go on to
    // the message that ends the program. No answer is scripted, so the dialog counts as cancelled.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Directory Not Found");
    EXPECT_EQ(ui.messages[0].text, folder_texts::kProjectsNotFound);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].fileName, "AUTOLOAD.QLW");
    EXPECT_EQ(ui.dialogs[0].initialDir, ProjectsFolder().string());
    EXPECT_EQ(started->projectFolder, ProjectsFolder());
    EXPECT_TRUE(fs::is_regular_file(ProjectsFolder() / "AUTOLOAD.QLW"));
    EXPECT_FALSE(fs::exists(elsewhere));
    StartupFolders folders{ProgramLocations(env)};
    EXPECT_EQ(folders.ReadProgramIniString("Paths", "ProjectPath", ""), ProjectsFolder().string());

    // Locating the template in another folder makes that the projects folder.
    const fs::path moved = root / "home" / "Moved";
    WriteBytes(moved / "AUTOLOAD.QLW", "template");
    // The cancelled start has just recorded the default folder, so the vanished one is put back to
    // make the search run again.
    ASSERT_TRUE(folders.WriteProgramIniString("Paths", "ProjectPath", elsewhere.string()));
    ScriptedLocateUi locating;
    locating.answers.push_back(moved / "AUTOLOAD.QLW");
    const auto again = Start(locating);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->projectFolder, moved);
}

TEST_F(FirstStartTest, SettingsFilesThatAreFoldersGiveDefaultsAndEveryFailedWriteIsTold)
{
    // WIN.INI, the per-user settings and QUELLA.ini are folders: nothing can be
    // read or written, and nothing throws.
    fs::create_directories(WinIni());
    fs::create_directories(UserSettingsFile());
    fs::create_directories(ProgramFolder() / "QUELLA.ini");
    // Collects the file of each failed write. It is declared before folders, which is given a
    // pointer to it, and so outlives it.
    struct Recorder : ProfileWriteReporter {
        std::vector<fs::path> failed;
        void WriteFailed(const fs::path& file) override { failed.push_back(file); }
    } recorder;
    StartupFolders folders{ProgramLocations(env)};
    folders.SetWriteReporter(&recorder);
    ScriptedLocateUi ui;
    // Declared outside the macro so that the assignment can be its statement. Whether the start
    // succeeds is not checked, just that it does not throw.
    std::optional<EstablishedFolders> started;
    EXPECT_NO_THROW(started = EstablishFolders(folders, kShipped, ui));
    EXPECT_FALSE(recorder.failed.empty());
    for (const fs::path& f : recorder.failed)
        EXPECT_TRUE(f == WinIni() || f == UserSettingsFile() || f == ProgramFolder() / "QUELLA.ini") << f;
    // With a folder in place of the settings file, a read still gives the caller's default.
    EXPECT_EQ(folders.ReadProgramIniString("Paths", "ProjectPath", "default"), "default");
}

TEST_F(FirstStartTest, ACommonFolderRemovedLaterLeadsToTheLocateMessage)
{
    ScriptedLocateUi first;
    ASSERT_TRUE(Start(first).has_value());
    fs::remove_all(CommonFolder());

    ScriptedLocateUi ui;
    // Unlike the default projects folder, a recorded common folder that has gone is not made
    // again. The unanswered dialog ends the start with an empty result and a second message.
    EXPECT_EQ(Start(ui), std::nullopt);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, folder_texts::kCommonNotFound);
    EXPECT_EQ(ui.messages[1].text, folder_texts::kCommonGiveUp);
    EXPECT_FALSE(fs::exists(CommonFolder()));
}

TEST_F(FirstStartTest, MissingShippedFilesAreCopiedAgainAndUserFilesAreKept)
{
    ScriptedLocateUi first;
    ASSERT_TRUE(Start(first).has_value());
    // Two shipped files are removed, but pipe.dat then stands in for PIPE.DAT under another case.
    // DIMSO.UNT is therefore the one file the next start has to copy.
    fs::remove(ProgramFolder() / "DIMSO.UNT");
    fs::remove(ProgramFolder() / "PIPE.DAT");
    WriteBytes(ProgramFolder() / "pipe.dat", "the user's own library");
    WriteBytes(ProgramFolder() / "Pump.dat", "the user's pumps");
    WriteBytes(ProjectsFolder() / "AUTOLOAD.QLW", "the user's template");

    ScriptedLocateUi ui;
    const auto started = Start(ui);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->provision.copiedFiles, std::vector<fs::path>{ProgramFolder() / "DIMSO.UNT"});
    EXPECT_EQ(ReadBytes(ProgramFolder() / "pipe.dat"), "the user's own library");
    // This can hold only on a file system that tells upper from lower case; elsewhere pipe.dat
    // would answer to this name.
    EXPECT_FALSE(fs::exists(ProgramFolder() / "PIPE.DAT"));
    EXPECT_EQ(ReadBytes(ProgramFolder() / "Pump.dat"), "the user's pumps");
    EXPECT_EQ(ReadBytes(ProjectsFolder() / "AUTOLOAD.QLW"), "the user's template");
}

TEST_F(FirstStartTest, ExistingSettingsAreReportedAndKept)
{
    // The name differs in case from QUELLA.ini. The start has to use this file, add [Paths] after
    // the user's section and leave no second file beside it.
    WriteBytes(ProgramFolder() / "Quella.INI", "[Options]\nAutoSave=0\n");
    ScriptedLocateUi ui;
    const auto started = Start(ui);
    ASSERT_TRUE(started.has_value());
    EXPECT_TRUE(started->provision.settingsFileExisted);
    EXPECT_EQ(ReadBytes(ProgramFolder() / "Quella.INI"),
              "[Options]\nAutoSave=0\n\n[Paths]\nProjectPath=" + ProjectsFolder().string() + "\n");
    EXPECT_FALSE(fs::exists(ProgramFolder() / "QUELLA.ini"));
}

TEST(Provisioning, WithoutAnyKnownFolderNothingIsWritten)
{
    TempFolder cwd;
    const fs::path before = fs::current_path();
    // With no known folder, a path built carelessly would be relative and land in the current
    // folder. Moving to an empty one makes such a stray file visible.
    fs::current_path(cwd.Path());
    StartupFolders folders{ProgramLocations({"", "", ""})};
    const ProvisionReport report = ProvisionFolders(folders, kShipped);
    folders.SaveProgramDirectory();
    folders.SaveCommonDirectory("");
    // The old folder is restored before the checks and before cwd is destroyed, so the process is
    // not left in a folder that has gone.
    fs::current_path(before);

    EXPECT_FALSE(report.problems.empty());
    EXPECT_TRUE(report.copiedFiles.empty());
    EXPECT_TRUE(fs::is_empty(cwd.Path()));
}

TEST(Provisioning, ShippedFilesAreFoundBesideTheInstalledProgramFirst)
{
    TempFolder prefix;
    const fs::path exe = prefix / "bin" / "quella";
    const fs::path source = prefix / "src" / "data";
    // For bin/quella the first choice is share/quella under the same prefix. As long as that
    // folder does not exist, the second argument is used; with neither there, the result is empty.
    // The executable itself is never created, so its path alone is enough.
    fs::create_directories(source);
    EXPECT_EQ(FindShippedFilesFolder(exe, source), source);
    fs::create_directories(prefix / "share" / "quella");
    EXPECT_EQ(FindShippedFilesFolder(exe, source), prefix / "share" / "quella");
    TempFolder bare;
    EXPECT_TRUE(FindShippedFilesFolder(bare / "bin" / "quella", bare / "none").empty());
    EXPECT_FALSE(CurrentExecutablePath().empty());
}

}  // namespace
}  // namespace quella
