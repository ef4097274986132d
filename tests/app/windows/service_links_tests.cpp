/*
 * Drives the assembled program through its toolbar and checks that each tool reaches the service
 * window behind it. JoinedRun builds the program, joins the service windows and shows the main
 * window. A test then clicks or dispatches a tool, pumps the event loop and reads back forms,
 * settings or program state. What has to outlast the program is checked with a second JoinedRun on
 * the same folder.
 */
#include "app_fixture.h"

#include "app/windows/service_links.h"

#include <QMenu>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

// The program as it is assembled: the menu handlers, the colours and the dialogs joined.
struct JoinedRun {
    explicit JoinedRun(const TempFolder& root) : run(root, {}, FormMenuHandlers(screen))
    {
        // The colours take in the settings before the service windows are built around them.
        colors.SetUp(run.settings);
        services =
            std::make_unique<ServiceWindows>(ServiceContext{run.screen, run.dialogs, run.settings, colors, run.state,
                                                            run.project, run.session, run.globals, flags},
                                             *run.main);
        services->Join();
        run.main->Show();
        Pump();
    }
    ~JoinedRun()
    {
        // The service windows hold on to members of this struct, so they go first. Pumping right
        // after lets their pending deletions run while the main window still exists.
        services.reset();
        Pump();
    }
    std::vector<std::string> WindowBand()
    {
        // A separator becomes "|", so one list of strings shows both the order of the entries and
        // where the groups divide.
        std::vector<std::string> out;
        for (const auto& it : run.main->toolbar().band("Window")->items())
            out.push_back(it.kind == toolbar::Band::Item::Kind::Separator ? "|" : it.name);
        return out;
    }

    // Stands before run because the constructor builds the menu handlers from it while
    // initialising run, and members are initialised in the order they are declared.
    forms::Screen screen;
    ProgramRun run;
    bool showDefault = true;
    ColorHandler colors{showDefault};
    UnitSwitchFlags flags;
    std::unique_ptr<ServiceWindows> services;
};

TEST(ServiceLinks, EditAndWindowToolsAnswerOnceTheirHandlersJoin)
{
    TempFolder root;
    JoinedRun j(root);
    auto& tb = j.run.main->toolbar();
    for (const char* t : {"ToolCut", "ToolCopy", "ToolPaste", "ToolSelectAll", "ToolCascade"})
        EXPECT_TRUE(j.run.main->ToolAvailable(t)) << t;
    EXPECT_TRUE(tb["ToolCut"].Enabled());

    // The Window band lists the open children, rebuilt as it opens.
    forms::Form a(j.run.screen, "frmA"), b(j.run.screen, "frmB");
    a.setCaption("First");
    b.setCaption("Second");
    a.ShowAsMdiChild(j.run.main->form());
    b.ShowAsMdiChild(j.run.main->form());
    Pump();
    // The list is rebuilt on the menu's aboutToShow signal. Emitting it by hand gives the rebuild
    // without opening a popup.
    emit tb.band("Window")->menu()->aboutToShow();
    const auto items = j.WindowBand();
    // One separator and two window entries are needed. With fewer, size() - 3 would wrap round,
    // since the size is unsigned.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[items.size() - 3], "|");
    EXPECT_EQ(tb[items[items.size() - 2]].Caption(), "&1: First");
    EXPECT_EQ(tb[items.back()].Caption(), "&2: Second");
    EXPECT_TRUE(tb["ToolCascade"].Enabled());

    // A list entry fronts its window.
    tb.clickTool(items[items.size() - 2]);
    Pump();
    EXPECT_EQ(j.run.main->ActiveChildName(), "frmA");
    a.unload();
    b.unload();
}

TEST(ServiceLinks, OptionsAndUnitsToolsOpenTheirDialogs)
{
    TempFolder root;
    JoinedRun j(root);
    auto& tb = j.run.main->toolbar();
    ASSERT_TRUE(tb["ToolOptions"].Enabled());
    ASSERT_TRUE(tb["ToolUnits"].Enabled());

    tb.clickTool("ToolOptions");
    Pump();
    ASSERT_NE(j.services->Options(), nullptr);
    EXPECT_TRUE(j.services->Options()->form().Visible());
    EXPECT_EQ(j.services->Options()->form().Caption(), "Options");
    // A picture is saved only when QUELLA_GRAB_DIR is set; it has no part in the checks.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR"))
        j.services->Options()->form().widget()->grab().save(QString::fromUtf8(dir) + "/options_offscreen.png");
    j.services->Options()->Close();
    Pump();
    tb.clickTool("ToolOptions");  // opens again after a close
    Pump();
    EXPECT_TRUE(j.services->Options()->form().Visible());
    j.services->Options()->Close();

    // "Select Data Units": SI with OK switches the unit system and the settings.
    EXPECT_EQ(j.run.state.UnitSystem, 0);
    tb.clickTool("ToolUnits");
    Pump();
    ASSERT_NE(j.services->Units(), nullptr);
    auto& units = *j.services->Units();
    EXPECT_TRUE(units.form().Visible());
    EXPECT_EQ(units.form().Caption(), "Select Data Units");
    units.OptSI().setValue(true);
    units.CmdOK().doClick();
    Pump();
    EXPECT_EQ(j.run.state.UnitSystem, 1);
    EXPECT_TRUE(j.run.settings.MyGetAppProfileBoolean("Units", "Metric", false));
    // Switching with OK asks nothing. The text of the last dialog is read only if the check fails,
    // which is when a record exists.
    EXPECT_TRUE(j.run.dialogs.records().empty()) << "asked " << j.run.dialogs.last().text;
}

// The tool-tip switch of Options reaches the toolbar and survives a restart;
// the Auto Save minutes keep what was chosen, and a 0 typed there is no interval.
TEST(ServiceLinks, ToolbarTipsAndAutoSaveMinutesKeepWhatWasChosen)
{
    TempFolder root;
    {
        // The inner scope ends the first program completely, so the second one can know the
        // choices only from what was written to the folder.
        JoinedRun j(root);
        EXPECT_TRUE(j.run.main->toolbar().ShowToolTips());
        j.run.main->DispatchTool("ToolOptions");
        Pump();
        OptionsDialog* options = j.services->Options();
        ASSERT_NE(options, nullptr);
        options->ChkToolbarTips().setValue(0);
        options->ChkAutoSave().setValue(1);
        options->TxtAutoSave().setText("12");
        options->CmdOK().doClick();
        Pump();
        EXPECT_FALSE(j.run.main->toolbar().ShowToolTips());
        j.run.main->DispatchTool("ToolOptions");
        Pump();
        // The pointer from the first opening is used again here, so the test relies on the dialog
        // object outliving its OK.
        EXPECT_EQ(options->ChkToolbarTips().Value(), 0);
        EXPECT_EQ(options->TxtAutoSave().Text(), "12");
        options->TxtAutoSave().setText("0");
        options->CmdOK().doClick();
        Pump();
        // The typed 0 is stored as 5, not as 0 and not as the earlier 12.
        EXPECT_EQ(j.run.Ini("Options", "AutoSaveInterval"), "5");
        EXPECT_TRUE(j.run.main->Exit());
    }
    JoinedRun again(root);
    EXPECT_FALSE(again.run.main->toolbar().ShowToolTips());
    // Only a plain number of at most 999 is kept: "999" passes, while "1000" and "7a" both give
    // "5".
    EXPECT_EQ(AutoSaveMinutesText("1000"), "5");
    EXPECT_EQ(AutoSaveMinutesText("999"), "999");
    EXPECT_EQ(AutoSaveMinutesText("7a"), "5");
}

// A data window in the units dialog's list only while it has joined.
class CountingUnitWindow final : public UnitSwitchWindow {
public:
    UnitWindowKind UnitKind() const override { return UnitWindowKind::FirePump; }
    void Commit() override { ++commits; }
    // Logs the group of each conversion; choosing SI in the dialog sends 1.
    void ConvertSelectors(int group) override { groups.push_back(group); }
    void Refill() override {}
    int commits = 0;
    std::vector<int> groups;
};

TEST(ServiceLinks, UnitsDialogConvertsTheWindowsThatJoinedTheList)
{
    TempFolder root;
    JoinedRun j(root);
    CountingUnitWindow joined, left;
    j.run.main->JoinUnitSwitchList(&joined);
    j.run.main->JoinUnitSwitchList(&left);
    j.run.main->JoinUnitSwitchList(&joined);  // once only
    j.run.main->SetActiveUnitSwitchWindow(&left);
    // Leaving also clears the active window when it is the one that leaves, so no pointer to it
    // stays behind.
    j.run.main->LeaveUnitSwitchList(&left);
    EXPECT_EQ(j.run.main->OpenUnitSwitchWindows(), std::vector<UnitSwitchWindow*>{&joined});
    EXPECT_EQ(j.run.main->ActiveUnitSwitchWindow(), nullptr);

    j.run.main->toolbar().clickTool("ToolUnits");
    Pump();
    auto& units = *j.services->Units();
    units.OptSI().setValue(true);
    units.CmdOK().doClick();
    Pump();
    // Two entries for the same window would make this 2, so the count also covers the repeated
    // join above.
    EXPECT_EQ(joined.commits, 1);
    EXPECT_EQ(joined.groups, std::vector<int>{1});
    EXPECT_EQ(left.commits, 0);
    EXPECT_TRUE(left.groups.empty());
}

}  // namespace
}  // namespace quella
