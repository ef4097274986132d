/*
 * Checks what happens between the launch and the first window: the ini file and start values, the
 * report options, the choice of project to open and the splash hand-over. The fixture runs
 * InitializeGlobalSettings on folders below a temporary root and keeps the filled objects in a
 * Run, so calling Start twice plays two launches that share files but no objects in memory. The
 * other tests need no such set-up: one reads a small ini file, the rest work on plain inputs and
 * method calls.
 */
#include "app/shell/options_defaults.h"
#include "app/shell/splash_handover.h"
#include "app/shell/startup.h"
#include "app/shell/startup_open.h"

#include "platform/profile/profile_file.h"
#include "platform/profile/temp_folder.h"
#include "settings/scripted_locate_ui.h"

#include <gtest/gtest.h>

#include <set>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScriptedLocateUi;
using testing::TempFolder;
using testing::WriteBytes;

const fs::path kShipped = fs::path(QUELLA_SOURCE_DATA_DIR);

class StartupTest : public ::testing::Test {
protected:
    TempFolder root;
    // Built from root, so it has to be declared after it. The ini file is expected below the data
    // folder and the projects folder below home.
    DesktopEnvironment env{(root / "home").string(), (root / "config").string(), (root / "data").string()};

    // Keeps what InitializeGlobalSettings filled in, together with its result in ok, so that a
    // test can look at it after the call.
    struct Run {
        Project project;
        ProgramState state;
        ProjectSession session;
        ShellGlobals globals;
        INIFileHandler settings;
        ScriptedLocateUi ui;
        bool ok = false;
    };
    // One start: fresh objects, as a new process has.
    std::unique_ptr<Run> Start()
    {
        auto r = std::make_unique<Run>();
        StartupFolders folders{ProgramLocations(env)};
        r->ok = InitializeGlobalSettings(folders, kShipped, r->ui, r->settings, r->project, r->state, r->session,
                                         r->globals);
        return r;
    }
    fs::path Ini() const { return root / "data" / "quella" / "QUELLA.ini"; }
};

TEST_F(StartupTest, FirstStartWritesExactlyTheOptionDefaultsAndAsksNothing)
{
    const auto r = Start();
    ASSERT_TRUE(r->ok);
    EXPECT_TRUE(r->ui.AskedNothing());
    EXPECT_TRUE(r->globals.FirstStart);
    EXPECT_TRUE(r->globals.StartingUp);
    EXPECT_EQ(r->globals.IniFilePath, Ini().string());
    EXPECT_EQ(r->globals.ProgramFolder, (root / "data" / "quella").string() + "/");
    EXPECT_EQ(r->session.ProjectFolder, (root / "home" / "Documents" / "Quella Projects").string() + "/");
    EXPECT_EQ(r->globals.VersionText, "6.0.300");

    // ReadSection gives the lines as stored, in file order, and no value when the section is
    // missing, hence the ASSERT before it is dereferenced. Comparing the whole list pins the order
    // and number of the keys as well as their values.
    const auto options = ProfileFile(Ini()).ReadSection("Options");
    ASSERT_TRUE(options.has_value());
    const std::vector<std::string> expected = {
        "Show Explorer at Startup=1", "Show Tips at Startup=1",    "NumberOfPreviousProjectsOnFileMenu=8",
        "OpenLastProject=0",          "NewProjectsCopyAutoload=0", "AutoSave=1",
        "AutoSaveInterval=5",         "NumOfPipesToDisplay=6",     "Double-clicking in Explorer=1"};
    EXPECT_EQ(*options, expected);
    EXPECT_FALSE(ProfileFile(Ini()).ReadSection("Miscellaneous").has_value());
    EXPECT_FALSE(ProfileFile(Ini()).ReadSection("Colors").has_value());
    // The first two characters of "6 (640x480)"; the profile file keeps no blanks around values.
    EXPECT_EQ(ProfileFile(Ini()).ReadString("Options", "NumOfPipesToDisplay", "?"), "6");
}

TEST_F(StartupTest, ALaterStartKeepsTheUsersOptions)
{
    ASSERT_TRUE(Start()->ok);
    // One option is changed and another deleted. The second start must restore neither: filling in
    // defaults key by key would bring AutoSave back.
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProfileFile(Ini()).DeleteKey("Options", "AutoSave");
    const auto r = Start();
    ASSERT_TRUE(r->ok);
    EXPECT_FALSE(r->globals.FirstStart);
    EXPECT_EQ(ProfileFile(Ini()).ReadString("Options", "Show Tips at Startup", "?"), "0");
    EXPECT_FALSE(ProfileFile(Ini()).Read("Options", "AutoSave").has_value());
}

TEST_F(StartupTest, ProjectRecordsAndColoursGetTheirStartValues)
{
    fs::create_directories(Ini().parent_path());
    // An ini file that is already there means this is not a first start, even with just a Colors
    // section in it. The remark after the apostrophe must not keep the 0 from being read as false.
    WriteBytes(Ini(), "[Colors]\nShowDefaultColors=0 'False\n");
    const auto r = Start();
    ASSERT_TRUE(r->ok);
    EXPECT_FALSE(r->globals.FirstStart);
    EXPECT_FALSE(r->globals.ShowDefaultColors);
    const auto& s = r->project.SystemData;
    EXPECT_EQ(s.DefaultPipeMaterial, 4);
    EXPECT_FLOAT_EQ(s.DefaultKFactor, 5.6f);
    EXPECT_FLOAT_EQ(s.MaximumAreaPerSprinkler, 130.0f);
    // The record strings have a fixed length and come back padded with blanks: "wet" and 7 blanks
    // make 10 characters. An empty description or title is therefore 40 blanks, not an empty
    // string.
    EXPECT_EQ(s.SprinklerSystemType.str(), "wet" + std::string(7, ' '));
    EXPECT_EQ(s.PrimaryTypeOfDischarge.str(), "Sprinkler");
    EXPECT_EQ(s.HazardDescription.str(), std::string(40, ' '));
    EXPECT_EQ(r->project.ProjectHeader.Title.str(), std::string(40, ' '));
    EXPECT_EQ(r->project.ProjectHeader.ProgramVersion, 0);
    EXPECT_EQ(static_cast<int>(r->project.PipeDataRows.size()), MaxPipes + 2);
    // Either character passes, so the test does not depend on which one the machine gives.
    EXPECT_TRUE(r->state.DecimalChar == "." || r->state.DecimalChar == ",");
}

TEST(ReportOptions, MissingKeysGiveTheDefaultsAndStoredOnesAreRead)
{
    TempFolder root;
    // Some keys are named after controls rather than fields: lblMainHeader fills MainHeaderColor
    // and txtEndingPageNo fills EndingPageNumber. Keys left out here must give the defaults
    // checked further down.
    WriteBytes(root / "q.ini",
               "[ReportOptions]\nMainHeaderFont=Courier New\nBodyFontSize=12\nBodyFontBold=1 'True\n"
               "lblMainHeader=255\ntxtEndingPageNo=7\n");
    INIFileHandler ini;
    ini.SetAppProfileFileName((root / "q.ini").string());
    const auto r = ReadReportOptions(ini);
    EXPECT_EQ(r.MainHeaderFont, "Courier New");
    EXPECT_EQ(r.BodyFontSize, 12);
    EXPECT_TRUE(r.BodyFontBold);
    EXPECT_EQ(r.MainHeaderColor, 255);
    EXPECT_EQ(r.EndingPageNumber, 7);
    EXPECT_EQ(r.SecondaryHeaderFontSize, 14);
    EXPECT_TRUE(r.SecondaryHeaderFontBold);
    // The colour has its top bit set and does not fit a positive 32-bit number; the cast gives the
    // stored negative value, -2147483643.
    EXPECT_EQ(r.BodyColor, static_cast<std::int32_t>(0x80000005u));
    EXPECT_EQ(r.SecondaryHeaderColor, 0x00C0FFFF);
    EXPECT_EQ(r.LineSpacing, 100);
    EXPECT_EQ(r.chkColorGraphs, 1);
}

TEST(StartupOpen, DecidesWhatOpensAtStartUp)
{
    // Stands in for the disk: the decision asks about files through the exists callback, so no
    // real file is needed.
    const std::set<std::string> existing = {"/work/Here.qlw", "/p/Plant.qlw"};
    auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    using K = StartupOpenPlan::Kind;
    // The untitled working copy affects the offer but not the choice of project: the two Plant.qlw
    // rows differ just in untitledLeft and offer, and expect the same kind and path.
    struct Case {
        const char* commandLine;
        bool untitledLeft;
        K kind;
        const char* path;
        bool offer;
    } cases[] = {
        {"/x/Named.QLW", false, K::OpenProject, "/x/Named.QLW", false},   // named wins, even missing
        {"  Here.qlw ", false, K::OpenProject, "/work/Here.qlw", false},  // found in the working folder
        {"Plant.qlw", false, K::OpenProject, "/p/Plant.qlw", false},      // else in the projects folder
        {"notes.txt", false, K::NoProject, "", false},                    // not a project: ignored
        // A left untitled working copy is offered first, also before a named project.
        {"Plant.qlw", true, K::OpenProject, "/p/Plant.qlw", true},
        {"", true, K::NoProject, "", true},
        {"", false, K::NoProject, "", false},
    };
    for (const auto& c : cases) {
        StartupOpenInputs in;
        in.commandLine = c.commandLine;
        // One folder comes without a closing slash and the other with one; the expected paths have
        // exactly one slash before the file name in both cases.
        in.workingFolder = "/work";
        in.projectFolder = "/p/";
        in.untitledWorkingCopyExists = c.untitledLeft;
        const auto plan = DecideStartupOpen(in, exists);
        EXPECT_EQ(plan.kind, c.kind) << c.commandLine << " / " << c.untitledLeft;
        EXPECT_EQ(plan.path, c.path) << c.commandLine << " / " << c.untitledLeft;
        EXPECT_EQ(plan.offerUntitledRecovery, c.offer) << c.commandLine << " / " << c.untitledLeft;
    }
    // Of these four calls one says yes: a first argument of true, or a second of 0 or 2, is enough
    // to refuse.
    EXPECT_TRUE(ShouldStartNewProject(false, 1));
    EXPECT_FALSE(ShouldStartNewProject(true, 1));
    EXPECT_FALSE(ShouldStartNewProject(false, 2));
    EXPECT_FALSE(ShouldStartNewProject(false, 0));
}

TEST(SplashHandOver, HandsOverOnceWhateverAsksFirst)
{
    // A request during loading returns false but is remembered, so LoadFinished returns true and
    // the hand-over happens there. Later requests get false, as it is already done.
    SplashHandOver duringLoad;
    EXPECT_FALSE(duringLoad.Request());  // a key while loading waits
    EXPECT_TRUE(duringLoad.LoadFinished());
    EXPECT_FALSE(duringLoad.Request());

    // Nobody asked during loading, so LoadFinished returns false and the first request after it
    // gets the true. A caller acts on a true result, and the repeated requests must not make it
    // act twice.
    SplashHandOver waiting;
    EXPECT_FALSE(waiting.LoadFinished());  // start the timer
    EXPECT_TRUE(waiting.ReadyToHandOver());
    EXPECT_TRUE(waiting.Request());   // a click
    EXPECT_FALSE(waiting.Request());  // the tick after it
    EXPECT_FALSE(waiting.Request());  // more keys
    EXPECT_TRUE(waiting.HandOverRequested());
}

}  // namespace
}  // namespace quella
