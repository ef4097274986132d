/*
 * Drives the recent-project list, its File menu entries and the autosave timing through in-memory
 * settings and scripted windows. A path added to the list goes to the settings store and out
 * through the menu interface, where Menu keeps what it was handed. The autosave cases first check
 * the tick clock alone, then run whole commands and read the working copy back from disk. Settings
 * are stored before the call under test, which works from the values it finds at that moment.
 */
#include <gtest/gtest.h>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recentfiles.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// Keeps the last tool list by value for inspection after the call, and counts the calls so that a
// skipped rebuild can be told from one that gave the same list.
struct Menu : RecentFilesMenu {
    void ShowRecentFiles(const std::vector<RecentFileTool>& t) override
    {
        tools = t;
        ++rebuilds;
    }
    std::vector<RecentFileTool> tools;
    int rebuilds = 0;
};

class RecentFilesTest : public ::testing::Test {
protected:
    // Settings and menu are declared ahead of recent because members are built in this order, and
    // recent is constructed from both.
    MemorySettings settings;
    Menu menu;
    RecentFiles recent{settings, menu};
};

TEST_F(RecentFilesTest, NinthEntryDropsTheOldestAndDuplicatesChangeNothing)
{
    // Each new path goes in at File0 and pushes the others down, so after eight adds P8 is first
    // and P1 last.
    for (int i = 1; i <= 8; ++i) recent.AddToRecentFiles("/p/P" + std::to_string(i) + ".qlw");
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), "/p/P8.qlw");
    EXPECT_EQ(settings.Get("RecentFiles", "File7"), "/p/P1.qlw");
    // The blanks around the path are cut before it is stored. The list holds eight here, so P1
    // falls off and P2, at File7, becomes the oldest.
    recent.AddToRecentFiles("  /p/P9.qlw ");
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), "/p/P9.qlw");
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(settings.Get("RecentFiles", "File" + std::to_string(i)), "/p/P" + std::to_string(9 - i) + ".qlw");
    EXPECT_EQ(settings.Get("RecentFiles", "File8"), "<missing>");

    const int writes = settings.writes;
    const int rebuilds = menu.rebuilds;
    // P5 already stands at File4. The comparison passes over case and outer blanks, so nothing is
    // added, and P5 is not moved to the front either.
    recent.AddToRecentFiles(" /P/p5.QLW  ");
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(menu.rebuilds, rebuilds);
    EXPECT_EQ(menu.tools[0].caption, "&1: /p/P9.qlw");
}

TEST_F(RecentFilesTest, MenuShowsAtMostTwentyAndHidesEmptyEntriesInPlace)
{
    settings.Set("Options", "NumberOfPreviousProjectsOnFileMenu", "25");
    // Twenty-two entries against a setting of 25: both are over the cap of 20 tools.
    for (int i = 0; i <= 21; ++i)
        settings.Set("RecentFiles", "File" + std::to_string(i), "/p/F" + std::to_string(i) + ".qlw");
    // An empty entry keeps its slot as a hidden tool, so File4 is still numbered 5 and captions
    // stay in step with the file keys.
    settings.Set("RecentFiles", "File3", "");
    recent.UpdateRecentFilesOnFileMenu();
    ASSERT_EQ(menu.tools.size(), 20u);
    EXPECT_EQ(recent.RecentFileCount(), 20);
    EXPECT_EQ(menu.tools[0].name, "RecentFile1");
    EXPECT_EQ(menu.tools[0].caption, "&1: /p/F0.qlw");
    EXPECT_FALSE(menu.tools[3].visible);
    EXPECT_TRUE(menu.tools[4].visible);
    EXPECT_EQ(menu.tools[4].caption, "&5: /p/F4.qlw");
    EXPECT_EQ(menu.tools[19].caption, "&20: /p/F19.qlw");

    settings.Set("Options", "NumberOfPreviousProjectsOnFileMenu", "3");
    recent.UpdateRecentFilesOnFileMenu();
    EXPECT_TRUE(menu.tools[2].visible);
    EXPECT_FALSE(menu.tools[3].visible);
    EXPECT_FALSE(menu.tools[19].visible);
}

TEST(AutoSaveClockTest, IntervalCountsTicksOfOneMinute)
{
    struct Case {
        const char* autoSave;
        const char* interval;
        std::vector<bool> writes;  // for ticks 1..6
    };
    // Intervals of 0, 1000 and abc behave like 5, so the first write comes at tick 5. The leading
    // 1 of "1 'True" is enough to switch autosave on, while -1 and 2 leave it off.
    const Case cases[] = {
        {"1", "5", {false, false, false, false, true, false}},
        {"1", "1", {true, true, true, true, true, true}},
        {"1", "0", {false, false, false, false, true, false}},  // no interval: the default
        {"1", "1000", {false, false, false, false, true, false}},
        {"1", "2", {false, true, false, true, false, true}},
        {"1", "abc", {false, false, false, false, true, false}},
        {"-1", "1", {false, false, false, false, false, false}},
        {"2", "1", {false, false, false, false, false, false}},
        {"1 'True", "1", {true, true, true, true, true, true}},
    };
    EXPECT_EQ(AutoSaveTimerIntervalMs, 60000);
    for (const Case& k : cases) {
        MemorySettings s;
        s.Set("Options", "AutoSave", k.autoSave);
        s.Set("Options", "AutoSaveInterval", k.interval);
        AutoSaveClock clock;
        for (std::size_t t = 0; t < k.writes.size(); ++t) {
            const bool due = clock.Tick(s, true);
            EXPECT_EQ(due, k.writes[t]) << k.autoSave << " / " << k.interval << " tick " << t + 1;
            // The count starts over once a write is reported: with an interval of 2, ticks 2, 4
            // and 6 are due.
            if (due) clock.Written();
        }
    }
}

TEST_F(FileCommandsTest, AutosaveWritesOnlyWhileAProjectIsOpenAndNoCommandRuns)
{
    // An interval of 1 makes every tick due, so a missing write can come only from the state of
    // the commands.
    settings.Set("Options", "AutoSave", "1");
    settings.Set("Options", "AutoSaveInterval", "1");
    commands.AutoSaveTick();  // nothing open: nothing written anywhere
    EXPECT_TRUE(fs::is_empty(root / "Projects"));

    commands.FileNew();
    project.ProjectHeader.Title = "typed";
    commands.AutoSaveTick();
    EXPECT_EQ(windows.statusTexts, (std::vector<std::string>{"Autosaving...", ""}));
    NullSink sink;
    Project back;
    ProgramState st;
    ASSERT_TRUE(ReadProjectFile(back, st, PathIn("Untitled.tmp"), sink).ok);
    EXPECT_EQ(back.ProjectHeader.Title.trimmed(), "typed");

    // A tick inside the Save As dialog writes nothing; the write comes at the
    // next tick after the command.
    windows.statusTexts.clear();
    windows.duringDialog = [&] { commands.AutoSaveTick(); };
    commands.FileSaveAs();
    windows.duringDialog = nullptr;
    EXPECT_TRUE(windows.statusTexts.empty());
    commands.AutoSaveTick();
    // Two texts, the notice and its clearing, stand for one write.
    EXPECT_EQ(windows.statusTexts.size(), 2u);

    // After Close no working copy is named and nothing is recreated.
    windows.answers = {Answer::No};
    commands.FileClose();
    ASSERT_FALSE(session.ProjectOpen);
    commands.AutoSaveTick();
    EXPECT_FALSE(FileExists(PathIn("Untitled.tmp")));
}

// A tick while the box that has the focus holds an edit writes at once, and
// waits for nothing: every edit already left goes as it stands, the box's own
// field as it stood before its edit began. The box's hint is given back.
TEST_F(FileCommandsTest, AutosaveWritesEveryEditLeftAndTheEditedBoxsFieldAsItStoodBefore)
{
    settings.Set("Options", "AutoSave", "1");
    settings.Set("Options", "AutoSaveInterval", "1");
    commands.FileNew();
    const std::string copy = PathIn("Untitled.tmp");
    // Reads the copy from disk and joins client name and title, so one comparison covers a
    // finished edit and the one under way.
    auto written = [&] {
        NullSink sink;
        Project back;
        ProgramState st;
        EXPECT_TRUE(ReadProjectFile(back, st, copy, sink).ok);
        return back.ClientInfo.Name.trimmed() + " | " + back.ProjectHeader.Title.trimmed();
    };
    const std::vector<std::string> hint{"Range: 0 to 9"};
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        windows.statusTexts = hint;
        project.ClientInfo.Name = "left " + std::to_string(tick);
        project.ProjectHeader.Title = "";
        // Taken after the name is set and before the half-typed title, so the write carries the
        // new name with the old, empty title.
        windows.beforeEdit = ProjectRecords{project, state};
        project.ProjectHeader.Title = "half typed";
        commands.AutoSaveTick();
        EXPECT_EQ(written(), "left " + std::to_string(tick) + " | ");
        EXPECT_EQ(windows.statusTexts, (std::vector<std::string>{"Range: 0 to 9", "Autosaving...", "Range: 0 to 9"}));
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "half typed") << "the records keep what the box holds";
    }

    // Left, the box's field goes at the next tick.
    windows.beforeEdit.reset();
    // With no snapshot the records go as they are; the name is still that of the third round.
    commands.AutoSaveTick();
    EXPECT_EQ(written(), "left 3 | half typed");
}

}  // namespace
}  // namespace quella::testing
