// The Help menu's topics, F1 in a data window, the toolbar's customize dialog
// and the desktop calculator, on the main window as the program joins them.
#include "app_fixture.h"

#include "app/windows/help_link.h"
#include "app/windows/menu_layout.h"
#include "app/windows/pipe_data_link.h"
#include "help/help_viewer.h"
#include "pipedata/pipedata_window.h"
#include "platform/forms/control.h"
#include "services/unit_switch.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

#include <QTest>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

// The help pages come from the source tree's data folder, so the topic file names checked below
// must exist among those pages.
const fs::path HelpDir = fs::path(QUELLA_SOURCE_DATA_DIR) / help::HelpFolderName;

// PATH for the length of a test.
class PathFor {
public:
    // The member initializer runs before the body, so old_ already holds the previous PATH when it
    // is replaced. PATH belongs to the whole process, so programs started while this object lives
    // inherit the replacement too.
    explicit PathFor(const fs::path& folder) : old_(qgetenv("PATH")) { qputenv("PATH", folder.string().c_str()); }
    ~PathFor() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

// Lists the tool names of a band in band order and skips items of other kinds, so an index into
// the result counts tools, not items. The band must exist, because its pointer is used unchecked.
std::vector<std::string> BandTools(ProgramRun& run, const char* band)
{
    std::vector<std::string> out;
    for (const auto& i : run.main->toolbar().band(band)->items())
        if (i.kind == toolbar::Band::Item::Kind::Tool) out.push_back(i.name);
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(HelpCommands, MenuTopicsAndTheStoredContextThroughTheShortcut)
{
    TempFolder root;
    ProgramRun run(root);
    // The viewer is built on the main window's widget, so it is declared after the run and
    // destroyed before it.
    help::HelpViewer viewer(HelpDir, run.main->form().widget());
    JoinHelpViewer(*run.main, viewer);
    run.main->Show();
    Pump();
    auto& tb = run.main->toolbar();
    for (const char* t : {"ToolContents", "ToolSearchForHelp", "ToolOverview", "ToolFrequentlyAskedQuestions",
                          "ToolAboutNorvaneSoftware"})
        EXPECT_TRUE(tb[t].Enabled()) << t;

    run.main->DispatchTool("ToolOverview");
    EXPECT_TRUE(viewer.IsShown());
    EXPECT_EQ(viewer.CurrentPage(), "topic-1.html");
    run.main->DispatchTool("ToolFrequentlyAskedQuestions");
    EXPECT_EQ(viewer.CurrentPage(), "topic-42.html");
    run.main->DispatchTool("ToolAboutNorvaneSoftware");
    EXPECT_EQ(viewer.CurrentPage(), help::NorvanePage);
    // Search opens the viewer on its third tab, index 2, and not on a page, so the tab is checked
    // here instead of the current page.
    run.main->DispatchTool("ToolSearchForHelp");
    EXPECT_EQ(viewer.Tabs()->currentIndex(), 2);

    // From the menu, Contents is the contents whatever the window stored.
    run.main->SetHelpContext(25);
    run.main->DispatchTool("ToolContents");
    EXPECT_EQ(viewer.CurrentPage(), help::ContentsPage);
    // An empty status text shows that the stored context 25 was not looked up at all, since a
    // failed lookup would leave the no-topic message there.
    EXPECT_TRUE(viewer.StatusText().isEmpty());
    // Through its shortcut in a window: that window's topic; a context without
    // one: the contents, saying so.
    int key = 112, shift = 0;  // F1
    // The key and shift are passed as variables because the call may change them; a key the
    // toolbar has used comes back as 0.
    EXPECT_TRUE(run.main->ForwardKeyDownToToolbar(key, shift));
    EXPECT_EQ(viewer.CurrentPage(), "topic-25.html");
    run.main->SetHelpContext(3);
    // The key is set again because the first forward consumed it. Context 25 has a page of its own
    // and 3 has none, so the two calls cover both outcomes.
    key = 112;
    run.main->ForwardKeyDownToToolbar(key, shift);
    EXPECT_EQ(viewer.CurrentPage(), help::ContentsPage);
    EXPECT_EQ(viewer.StatusText().toStdString(), help::NoTopicText);
    // The tutorial still has no file.
    run.dialogs.clearRecords();
    run.main->DispatchTool("ToolTutorial");
    EXPECT_EQ(run.dialogs.last().text, "The Help File Is Not Available Yet");
}

// F1 pressed in the pipe data window opens the topic of its tab.
TEST(HelpCommands, F1InThePipeDataWindowOpensItsTopic)
{
    TempFolder root;
    // What the joined window uses outlives the main window that closes it.
    const auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units(*server);
    UnitSwitchFlags flags;
    ProjectDataFollowers followers;
    ProgramRun run(root);
    // The field attributes are filled before the window is joined, because the context built next
    // hands them to the pipe data window.
    InitFieldAttributes(run.fieldAttributes);
    pipedata::PipeDataContext c{run.screen,      run.dialogs,         run.settings, run.project, run.state, flags,
                                run.pipeLibrary, run.fieldAttributes, &units,       nullptr,     {}};
    JoinPipeDataWindow(*run.main, std::move(c), followers);
    help::HelpViewer viewer(HelpDir, run.main->form().widget());
    JoinHelpViewer(*run.main, viewer);
    run.main->Show();
    Pump();
    run.main->Files().FileNew();
    Pump();
    run.main->DispatchTool("ToolEnterEditPipeData");
    Pump();
    ASSERT_TRUE(run.main->IsWindowOpen(DataWindow::PipeData));
    EXPECT_EQ(run.main->HelpContext(), 17);
    // The key goes to the control that has the focus inside the data window, not to the main form,
    // so the test covers the whole way from a field to the help command.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_F1);
    Pump();
    EXPECT_TRUE(viewer.IsShown());
    // The page name carries the window's help context: 17 gives topic-17.html.
    EXPECT_EQ(viewer.CurrentPage(), "topic-17.html");
    EXPECT_TRUE(viewer.Browser()->toPlainText().startsWith("Pipe Data"));
    // Pictures of the viewer are saved only when the environment names a folder for them; this
    // part checks nothing and a normal run skips it.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR")) {
        viewer.Window()->grab().save(QString::fromUtf8(dir) + "/help_f1_pipedata.png");
        run.main->DispatchTool("ToolOverview");
        Pump();
        viewer.Window()->grab().save(QString::fromUtf8(dir) + "/help_overview.png");
        run.main->DispatchTool("ToolSearchForHelp");
        viewer.Search("density");
        Pump();
        viewer.Window()->grab().save(QString::fromUtf8(dir) + "/help_search_density.png");
    }
}

// Both runs share one folder, so what the first one saves is what the second one starts from. The
// inner blocks end the first run before the second is built.
TEST(CustomizeToolbar, ATutorialToolAddedToTheMainBandIsThereAtTheNextStart)
{
    TempFolder root;
    {
        ProgramRun run(root);
        run.main->Show();
        Pump();
        EXPECT_TRUE(run.main->toolbar()["ToolCustomizeToolbar"].Enabled());
        const std::vector<std::string> before = BandTools(run, kMainToolbarBand);
        ASSERT_FALSE(Has(before, "ToolTutorial"));

        // Cancel puts the band back.
        run.main->SetCustomizeRunner([](toolbar::CustomizeDialog& d) {
            // The runner stands in for the user at the dialog. What it returns tells the main
            // window whether the dialog was accepted: false goes with Cancel, true with Accept.
            EXPECT_TRUE(d.ChooseBand(kMainToolbarBand));
            EXPECT_TRUE(Has(d.ToolNames(), "ToolTutorial"));
            EXPECT_TRUE(Has(d.ToolNames(), "ToolNorvaneToolbar"));
            d.AddTool("ToolTutorial");
            d.Cancel();
            return false;
        });
        run.main->DispatchTool("ToolCustomizeToolbar");
        EXPECT_EQ(BandTools(run, kMainToolbarBand), before);

        // Added after the selected item, one removed, then OK.
        run.main->SetCustomizeRunner([](toolbar::CustomizeDialog& d) {
            d.ChooseBand(kMainToolbarBand);
            d.SelectItem(0);
            // A tool is inserted after the selected item. With items a, b, c and a selected, the
            // band becomes a, Tutorial, b, c, so index 1 is the new tool.
            EXPECT_TRUE(d.AddTool("ToolTutorial"));
            EXPECT_EQ(d.ItemTexts()[1], "Tutorial");
            // Index 2 is now the old second item. Removing it leaves a, Tutorial, c: the same
            // length as before, with the third tool back in its old place, as the checks below
            // expect.
            d.SelectItem(2);
            EXPECT_TRUE(d.RemoveSelected());
            d.Accept();
            return true;
        });
        run.main->DispatchTool("ToolCustomizeToolbar");
        const std::vector<std::string> after = BandTools(run, kMainToolbarBand);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], "ToolTutorial");
        EXPECT_EQ(after[2], before[2]);
        // The tool on the band runs its command.
        run.dialogs.clearRecords();
        // The click goes through the toolbar itself instead of DispatchTool, which proves that the
        // added tool is connected to its command.
        run.main->toolbar().clickTool("ToolTutorial");
        EXPECT_EQ(run.dialogs.last().text, "The Help File Is Not Available Yet");
    }
    {
        ProgramRun run(root);
        run.main->Show();
        Pump();
        EXPECT_EQ(BandTools(run, kMainToolbarBand)[1], "ToolTutorial");
        // Reset gives the band its own tools back.
        run.main->SetCustomizeRunner([](toolbar::CustomizeDialog& d) {
            d.ChooseBand(kMainToolbarBand);
            // Reset changes the band inside the dialog, and Accept is still needed to keep it.
            // ToolNew is checked as well, so an emptied band would not pass.
            d.Reset();
            d.Accept();
            return true;
        });
        run.main->DispatchTool("ToolCustomizeToolbar");
        EXPECT_FALSE(Has(BandTools(run, kMainToolbarBand), "ToolTutorial"));
        EXPECT_TRUE(Has(BandTools(run, kMainToolbarBand), "ToolNew"));
    }
}

TEST(DesktopCalculator, TheFirstCalculatorOnThePathStartsAndNoneSaysSo)
{
    TempFolder root;
    ProgramRun run(root);
    run.main->Show();
    Pump();
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    {
        // The folder is still empty and is the whole search path, so a calculator installed on the
        // test machine cannot be found.
        PathFor path(bin);
        run.dialogs.clearRecords();
        run.main->DispatchTool("ToolCalculator");
        ASSERT_EQ(run.dialogs.records().size(), 1u);
        EXPECT_EQ(run.dialogs.last().text, "Cannot find Window's Calculator.");
        EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Exclamation);
    }
    // galculator comes before xcalc.
    for (const char* name : {"galculator", "xcalc"}) {
        const fs::path script = bin / name;
        std::ofstream(script) << "#!/bin/sh\ntouch \"" << (root / name).string() << ".started\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    {
        PathFor path(bin.string() + ":/bin:/usr/bin");
        run.dialogs.clearRecords();
        run.main->DispatchTool("ToolCalculator");
        EXPECT_TRUE(run.dialogs.records().empty());
    }
    const fs::path started = root / "galculator.started";
    // The program runs on its own: a busy machine may take a while to start it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 20 milliseconds and gives up after 60 seconds, so a quick start costs little
    // time and a failed one cannot hang the test.
    while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(started));
    // Checked after galculator has had its chance to start, so a second program launched along
    // with it has had time to show up too.
    EXPECT_FALSE(fs::exists(root / "xcalc.started"));
}

}  // namespace
}  // namespace quella
