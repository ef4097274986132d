#include "settings/startup_folders.h"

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

TEST(DesktopLocations, FoldersFollowTheEnvironment)
{
    // The three values are the home, config and data folders, in that order.
    const ProgramLocations xdg({"/home/ann", "/cfg", "/dat"});
    EXPECT_EQ(xdg.ProgramFolder(), "/dat/quella");
    EXPECT_EQ(xdg.DefaultCommonFolder(), "/dat/norvane");
    EXPECT_EQ(xdg.DefaultProjectsFolder(), "/home/ann/Documents/Quella Projects");
    EXPECT_EQ(xdg.WinIniFile(), "/cfg/norvane/WIN.INI");
    EXPECT_EQ(xdg.UserSettingsFile(), "/cfg/norvane/user-settings.ini");

    // Unset or relative XDG folders fall back to the usual places under HOME.
    const ProgramLocations homeOnly({"/home/ann", "relative/cfg", ""});
    EXPECT_EQ(homeOnly.ProgramFolder(), "/home/ann/.local/share/quella");
    EXPECT_EQ(homeOnly.WinIniFile(), "/home/ann/.config/norvane/WIN.INI");

    // Nothing known: no folder at all, rather than one at the file-system root.
    const ProgramLocations nothing({"", "", ""});
    EXPECT_TRUE(nothing.ProgramFolder().empty());
    EXPECT_TRUE(nothing.DefaultCommonFolder().empty());
    EXPECT_TRUE(nothing.DefaultProjectsFolder().empty());
    EXPECT_TRUE(nothing.WinIniFile().empty());
    EXPECT_TRUE(nothing.UserSettingsFile().empty());
}

class StartupFoldersTest : public ::testing::Test {
protected:
    // The order of these members matters: env takes its paths from root, and folders is built from
    // env.
    TempFolder root;
    DesktopEnvironment env{(root / "home").string(), (root / "config").string(), (root / "data").string()};
    StartupFolders folders{ProgramLocations(env)};
    ScriptedLocateUi ui;

    fs::path ProgramIni() const { return root / "data" / "quella" / "QUELLA.ini"; }
    fs::path WinIni() const { return root / "config" / "norvane" / "WIN.INI"; }
    fs::path UserSettingsFile() const { return root / "config" / "norvane" / "user-settings.ini"; }
    // Creates a folder under root and returns its path, for tests that need a recorded or located
    // folder to exist.
    fs::path MakeFolder(const char* name) const
    {
        fs::create_directories(root / name);
        return root / name;
    }
};

TEST_F(StartupFoldersTest, ProgramIniPrimitives)
{
    // The settings file is written as quella.INI, while ProgramIni() names QUELLA.ini, so these
    // reads also depend on the file being matched in any case.
    WriteBytes(root / "data" / "quella" / "quella.INI",
               "[Options]\n"
               "NumOfPipesToDisplay=8\n"
               "ConfirmPipeDeletion=1 'True\n"
               "Empty=\n"
               "Negative=-5\n"
               "Huge=99999\n"
               "[Misc]\n"
               "Comma=1234,5\n"
               "Point=1234.5\n"
               "Half=1235.5\n"
               "Long=" +
                   std::string(300, 'x') + "\n");
    // The file is found whatever the case of its name.
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "NumOfPipesToDisplay", 6), 8);
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "ConfirmPipeDeletion", 0), 1);
    // This getter has its own rules: an empty value gives 0 and not the default, a negative number
    // also gives 0, and 99999, too large for 16 bits, gives the default 6.
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "Empty", 6), 0);
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "Negative", 6), 0);
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "Huge", 6), 6);
    EXPECT_EQ(folders.GetProgramIniInteger("Options", "Absent", 6), 6);

    // The comma ends the number, leaving 1234. With a point the value is 1234.5, a half, which
    // goes to the even 1234, while 1235.5 goes to 1236.
    EXPECT_EQ(folders.ReadProgramIniLong("Misc", "Comma", 0), 1234);
    EXPECT_EQ(folders.ReadProgramIniLong("Misc", "Point", 0), 1234);
    EXPECT_EQ(folders.ReadProgramIniLong("Misc", "Half", 0), 1236);
    EXPECT_EQ(folders.ReadProgramIniInteger("Misc", "Half", 0), 1236);
    // A negative default passes through unchanged, although the Get version above turns a stored
    // negative number into 0.
    EXPECT_EQ(folders.ReadProgramIniInteger("Misc", "Absent", -3), -3);
    EXPECT_EQ(folders.ReadProgramIniString("Misc", "Long", ""), std::string(300, 'x'));

    EXPECT_TRUE(folders.WriteProgramIniString("Paths", "ProjectPath", "/p"));
    EXPECT_FALSE(fs::exists(ProgramIni()));  // written into the file that was there
    EXPECT_EQ(folders.ReadProgramIniString("Paths", "ProjectPath", ""), "/p");

    // Once start-up names the file, the primitives use it.
    folders.SetIniFilePath(root / "other.ini");
    EXPECT_EQ(folders.ReadProgramIniString("Paths", "ProjectPath", "none"), "none");
}

TEST_F(StartupFoldersTest, ProgramAndCommonFoldersAreRecordedInBothStores)
{
    folders.SaveProgramDirectory();
    // The trailing slash is given on purpose; the recorded path must come without it. The entries
    // in both files stand in the order of these two calls.
    folders.SaveCommonDirectory(root / "common/");
    const std::string program = (root / "data" / "quella").string();
    const std::string common = (root / "common").string();
    EXPECT_EQ(ReadBytes(WinIni()),
              "[Norvane Software]\nQuellaDirectory=" + program + "\nCommonDirectory=" + common + "\n");
    EXPECT_EQ(ReadBytes(UserSettingsFile()),
              "[Norvane Software/Program Folders]\nQuellaDirectory=" + program + "\nCommonDirectory=" + common + "\n");
    // The Windows folder is the one whose WIN.INI stand-in took the entries.
    EXPECT_EQ(folders.GetWindowsDirectoryPath() / kWinIniName, WinIni());
}

TEST_F(StartupFoldersTest, CommonFolderFromThePerUserSettingsWhenWinIniHasNone)
{
    const fs::path common = MakeFolder("common");
    // WIN.INI exists and has the right section, but no CommonDirectory entry. That missing entry
    // is what sends the search on to the per-user settings.
    WriteBytes(WinIni(), "[Norvane Software]\nQuellaDirectory=/q\n");
    WriteBytes(UserSettingsFile(), "[Norvane Software/Program Folders]\nCommonDirectory=" + common.string() + "/\n");
    // The contents are kept to show that a folder found this way is just returned: neither store
    // is written, so WIN.INI does not gain the missing entry.
    const std::string winIniBefore = ReadBytes(WinIni());
    const std::string userBefore = ReadBytes(UserSettingsFile());

    EXPECT_EQ(folders.GetCommonDirectory(ui), common);
    EXPECT_TRUE(ui.AskedNothing());
    EXPECT_EQ(ReadBytes(WinIni()), winIniBefore);
    EXPECT_EQ(ReadBytes(UserSettingsFile()), userBefore);
}

TEST_F(StartupFoldersTest, GoneCommonFolderIsLocatedByItsHelpFileInAnyCase)
{
    // This folder exists and is recorded in the per-user settings, so it would be the result if
    // the search wrongly went on to that store.
    const fs::path good = MakeFolder("good");
    const fs::path located = MakeFolder("located");
    WriteBytes(located / "norvane.hlp", "help");
    // WIN.INI names a folder that has gone: the per-user record is not consulted.
    WriteBytes(WinIni(), "[Norvane Software]\nCommonDirectory=" + (root / "gone").string() + "\n");
    WriteBytes(UserSettingsFile(), "[Norvane Software/Program Folders]\nCommonDirectory=" + good.string() + "\n");
    ui.answers.push_back(located / "norvane.hlp");

    // The user picks a file, and the result is the folder that holds it. Its name is in lower
    // case, while the dialog asks for NORVANE.HLP.
    EXPECT_EQ(folders.GetCommonDirectory(ui), located);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Directory Not Found");
    // The full wording is written out here instead of using the constants, so a change to a
    // message has to be made in two places.
    EXPECT_EQ(ui.messages[0].text,
              "QUELLA encountered an error while trying to find\n"
              "the directory on your hard disk where the Norvane Software\n"
              "common files are located.  Please locate the file NORVANE.HLP in the following dialog...");
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].dialogTitle, "Locate NORVANE.HLP in the Norvane Common Directory");
    EXPECT_EQ(ui.dialogs[0].fileName, "NORVANE.HLP");
    EXPECT_EQ(ui.dialogs[0].defaultExt, ".HLP");
    EXPECT_EQ(ui.dialogs[0].filter, "Data File (*.HLP)|*.HLP");
    EXPECT_EQ(ui.dialogs[0].filterIndex, 1);

    // The located folder replaces the vanished one in WIN.INI and the existing one in the per-user
    // settings, so both stores agree afterwards.
    EXPECT_EQ(StartupFolders::ReadProfileString("Norvane Software", "CommonDirectory", WinIni()), located.string());
    EXPECT_EQ(folders.PerUserSettings().GetSetting("Norvane Software", "Program Folders", "CommonDirectory"),
              located.string());
}

TEST_F(StartupFoldersTest, CommonFolderSearchGivesUpOnAWrongFileACancelOrAFailingDialog)
{
    const fs::path folder = MakeFolder("elsewhere");
    WriteBytes(folder / "OTHER.HLP", "x");
    struct Case {
        const char* what;
        std::optional<fs::path> answer;
        bool throws;
    };
    // The chosen file must have the right name and must exist. A cancelled dialog and one that
    // throws are treated the same way, and the exception does not reach the caller.
    const Case cases[] = {
        {"another file", folder / "OTHER.HLP", false},
        {"the right name that does not exist", folder / "NORVANE.HLP", false},
        {"cancel", std::nullopt, false},
        {"a failing dialog", std::nullopt, true},
    };
    // The same folders object serves all four cases, so a failed search must leave nothing behind
    // that would satisfy the next one.
    for (const Case& c : cases) {
        ScriptedLocateUi script;
        script.answers.push_back(c.answer);
        script.throwFromDialog = c.throws;
        EXPECT_EQ(folders.GetCommonDirectory(script), std::nullopt) << c.what;
        // The first message asks for the file and the second says that the program will end.
        ASSERT_EQ(script.messages.size(), 2u) << c.what;
        EXPECT_EQ(script.messages[1].title, "File Not Found");
        EXPECT_EQ(script.messages[1].text,
                  "The Norvane Software common directory was not found.  \n"
                  "Since QUELLA requires files in this directory, the program will have to end.");
    }
    // Giving up records nothing, so neither file has been created after four failed searches.
    EXPECT_FALSE(fs::exists(WinIni()));
    EXPECT_FALSE(fs::exists(UserSettingsFile()));
}

TEST_F(StartupFoldersTest, RecordedProjectsFolderIsUsedAsItIs)
{
    const fs::path projects = MakeFolder("Quella Projects");
    // The path is recorded with a trailing slash and must come back without it, with no question
    // asked.
    ASSERT_TRUE(folders.WriteProgramIniString("Paths", "ProjectPath", projects.string() + "/"));
    EXPECT_EQ(folders.GetProjectDirectory(ui), projects);
    EXPECT_TRUE(ui.AskedNothing());
}

TEST_F(StartupFoldersTest, GoneProjectsFolderIsLocatedByTheTemplate)
{
    // An entry that names a missing folder sends the search to the dialog, where the template
    // identifies the right folder. The template is again named in another case than the one asked
    // for.
    ASSERT_TRUE(folders.WriteProgramIniString("Paths", "ProjectPath", (root / "gone").string()));
    const fs::path located = MakeFolder("moved projects");
    WriteBytes(located / "Autoload.qlw", "template");
    ui.answers.push_back(located / "Autoload.qlw");

    EXPECT_EQ(folders.GetProjectDirectory(ui), located);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Directory Not Found");
    EXPECT_EQ(ui.messages[0].text,
              "QUELLA encountered an error while trying to find\n"
              "the directory on your hard disk where the Norvane Software\n"
              "Quella project files are located.  Please locate the file\n"
              "AUTOLOAD.QLW in the following dialog...");
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].dialogTitle, "Locate AUTOLOAD.QLW in the Norvane Quella Projects Directory");
    EXPECT_EQ(ui.dialogs[0].fileName, "AUTOLOAD.QLW");
    EXPECT_EQ(ui.dialogs[0].defaultExt, ".QLW");
    EXPECT_EQ(ui.dialogs[0].filter, "Data File (*.QLW)|*.QLW");
    // The new path replaces the vanished one in the settings file. The user interface is also told
    // once, and it gets the folder, not the chosen file.
    EXPECT_EQ(folders.ReadProgramIniString("Paths", "ProjectPath", ""), located.string());
    EXPECT_EQ(ui.locatedProjectFolders, std::vector<fs::path>{located});
}

TEST_F(StartupFoldersTest, ProjectsFolderSearchGivesUpWhenNotLocated)
{
    // No ProjectPath is recorded in this test, which leads to the dialog just as a vanished folder
    // does. Called directly, the search ends with an empty result and a second message; the start
    // in the provisioning tests goes on with the default folder instead.
    ui.answers.push_back(std::nullopt);
    EXPECT_EQ(folders.GetProjectDirectory(ui), std::nullopt);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, "File Not Found");
    EXPECT_EQ(ui.messages[1].text,
              "The Norvane Software Quella projects directory was not found.  \n"
              "Since QUELLA requires files in this directory, the program will have to end.");
    EXPECT_TRUE(ui.locatedProjectFolders.empty());
    // A search that fails must not create the settings file.
    EXPECT_FALSE(fs::exists(ProgramIni()));
}

}  // namespace
}  // namespace quella
