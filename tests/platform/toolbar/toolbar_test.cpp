/*
 * Exercises the tool bar control: tools are defined once by name, bands list them by that name and
 * become menus or bars, and clicks from a Qt action, from code or from a key press reach the same
 * listeners. A tool holds its own state, such as checked, and its QAction follows. The arrangement
 * can be written out as text and loaded into another control, and a text or item list that names
 * something unknown is rejected whole.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QActionEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/forms/qt_test_app.h"
#include "platform/toolbar/toolbar.h"

using namespace quella::toolbar;

namespace {

// Each test starts with four tools and three bands. ToolNew is in both the File menu and the tool
// bar, while ToolCalculation is in no band and so can be reached only by its key, its action or
// code.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quella::testing::qtApp();
        tb.addTool("ToolNew", "&New", "Ctrl+N");
        tb.addTool("ToolSave", "&Save", "Ctrl+S");
        tb.addTool("ToolCalculation", "&Calculate", "F5");
        tb.addTool("ToolDelete", "&Delete", "Del");
        auto& file = tb.addBand("mnuFile", BandType::Popup, "&File");
        file.addTool("ToolNew");
        file.addTool("ToolSave");
        file.addSeparator();
        file.addTool("ToolDelete");
        // On the control, addBand defines a band; on a band, it enters one by name, here the
        // mnuFile defined above.
        tb.addBand("MenuBar", BandType::MenuBar).addBand("mnuFile");
        tb.addBand("tbrMain", BandType::Toolbar, "Standard").addTool("ToolNew");
    }
    ToolbarControl tb;
    std::vector<std::string> log;
};

TEST_F(ToolbarTest, ClicksReachEveryListenerInOrder)
{
    tb.addToolClickListener([&](Tool& t) { log.push_back("main:" + t.Name()); });
    tb.addToolClickListener([&](Tool& t) { log.push_back("edit:" + t.Name()); });
    // Triggering the QAction and calling clickTool must end in the same listeners, called in the
    // order they were added.
    tb["ToolSave"].action()->trigger();  // as a menu click
    tb.clickTool("ToolNew");
    tb["ToolNew"].setEnabled(false);
    tb.clickTool("ToolNew");  // disabled: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"main:ToolSave", "edit:ToolSave", "main:ToolNew", "edit:ToolNew"}));
}

TEST_F(ToolbarTest, KeysOfferedFromAnyWindowRunAccelerators)
{
    tb.addToolClickListener([&](Tool& t) { log.push_back(t.Name()); });
    // The second argument is a bit mask with 1 for Shift and 2 for Ctrl, and the result tells
    // whether a tool took the key.
    EXPECT_TRUE(tb.offerKeyDown('S', 2));
    EXPECT_TRUE(tb.offerKeyDown(116, 0));       // F5
    EXPECT_FALSE(tb.offerKeyDown('S', 0));      // plain S is typing
    EXPECT_FALSE(tb.offerKeyDown('S', 2 | 1));  // Ctrl+Shift+S is not Ctrl+S
    // Hiding a tool also switches off its shortcut; 46 is the key code of Del.
    tb["ToolDelete"].setVisible(false);
    EXPECT_FALSE(tb.offerKeyDown(46, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"ToolSave", "ToolCalculation"}));
}

TEST_F(ToolbarTest, CaptionsShowAccessKeyAndShortcutAndTheStateIsTheProgramsOwn)
{
    // Qt menus show what follows a tab in the shortcut column, so the caption carries both parts.
    EXPECT_EQ(tb["ToolSave"].action()->text().toStdString(), "&Save\tCtrl+S");
    tb["ToolCalculation"].setChecked(true);
    // Qt flips a checkable action when it is triggered, so the control has to set the mark back to
    // the tool's own state.
    tb["ToolCalculation"].action()->trigger();
    EXPECT_TRUE(tb["ToolCalculation"].Checked());  // a click does not toggle it
    EXPECT_TRUE(tb["ToolCalculation"].action()->isChecked());
    int k = 0, s = 0;
    // F1 is 112, so F4 is 115; Ctrl 2 and Shift 1 add up to 3.
    EXPECT_TRUE(parseShortcut("Ctrl+Shift+F4", k, s));
    EXPECT_EQ(k, 115);
    EXPECT_EQ(s, 3);
    EXPECT_FALSE(parseShortcut("Hyper+Q", k, s));
}

TEST_F(ToolbarTest, BandsBuildMenusAndPopUp)
{
    QMainWindow win;
    tb.attach(&win);
    ASSERT_EQ(win.menuBar()->actions().size(), 1);
    EXPECT_EQ(win.menuBar()->actions()[0]->text().toStdString(), "&File");
    QMenu* file = tb.band("mnuFile")->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().size(), 4);  // two tools, a separator, one tool
    // The call must return while the menu is still open, or the visibility check after it would
    // fail.
    QMenu* shown = tb.popupBandAt("mnuFile", QPoint(20, 20));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    shown->close();
    EXPECT_EQ(tb.popupBandAt("nothing", QPoint()), nullptr);
}

// A menu that refills its own band as it opens keeps its entry on the menu bar
// all the while (the bar is filled anew only when its entries change); a new
// menu on the bar does reach it.
TEST_F(ToolbarTest, RefillingABandLeavesTheMenuBarsEntriesInPlace)
{
    QMainWindow win;
    tb.attach(&win);
    QList<QAction*> removed;
    // Qt sends ActionRemoved when an action is taken off a widget, so this also catches a bar that
    // is emptied and refilled with the same entries. Returning false lets the events pass on to
    // the bar.
    struct Watch : QObject {
        QList<QAction*>& removed;
        explicit Watch(QList<QAction*>& r) : removed(r) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ActionRemoved) removed.push_back(static_cast<QActionEvent*>(e)->action());
            return false;
        }
    } watch(removed);
    // Installed after attach, so that the first filling of the bar is not recorded.
    win.menuBar()->installEventFilter(&watch);
    QAction* fileEntry = win.menuBar()->actions().value(0);
    Band& file = *tb.band("mnuFile");
    file.clear();
    file.addTool("ToolSave");
    EXPECT_TRUE(removed.isEmpty()) << "the bar kept its entries";
    EXPECT_EQ(win.menuBar()->actions().value(0), fileEntry);
    // The menu itself was refilled, from four entries to one, though its entry on the bar stayed.
    EXPECT_EQ(tb.band("mnuFile")->menu()->actions().size(), 1);

    tb.addBand("mnuHelp", BandType::Popup, "&Help").addTool("ToolNew");
    tb.band("MenuBar")->addBand("mnuHelp");
    ASSERT_EQ(win.menuBar()->actions().size(), 2);
    EXPECT_EQ(win.menuBar()->actions()[1]->text().toStdString(), "&Help");
    win.menuBar()->removeEventFilter(&watch);
}

TEST_F(ToolbarTest, LayoutFileRoundTripsAndADamagedFileChangesNothing)
{
    const auto path = (std::filesystem::temp_directory_path() / "quella_toolbar_test.lyt").string();
    tb["ToolSave"].setEnabled(false);
    // The layout text separates its fields with tabs, so this tip survives the round trip only if
    // the tab inside it is escaped.
    tb["ToolNew"].setToolTipText("New\tproject");
    {
        // The program writes the text through its safe writer; here a plain file does.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << tb.layoutText();
        ASSERT_TRUE(out.good());
    }
    // This control starts with no tools or bands, so loading has to define them as well as arrange
    // them.
    ToolbarControl other;
    std::string error;
    ASSERT_TRUE(other.loadLayout(path, &error)) << error;
    EXPECT_EQ(other.layoutText(), tb.layoutText());
    EXPECT_FALSE(other["ToolSave"].Enabled());
    EXPECT_EQ(other["ToolNew"].ToolTipText(), "New\tproject");
    EXPECT_EQ(other["ToolSave"].shortcutKey(), 'S');

    const std::string before = other.layoutText();
    // The text is valid up to its last line, so the error comes up only after the rest has been
    // read, and still nothing may change.
    const std::string bad = tb.layoutText() + "item\tmnuFile\ttool\tToolMissing\n";
    EXPECT_FALSE(other.applyLayoutText(bad, &error));
    EXPECT_NE(error.find("unknown tool"), std::string::npos);
    EXPECT_FALSE(other.applyLayoutText("something else\n", &error));
    EXPECT_EQ(other.layoutText(), before);
    EXPECT_FALSE(other.loadLayout(path + ".missing", &error));
    std::remove(path.c_str());
}

}  // namespace

// What the customize dialog writes into a band: a name that is no tool or
// band (or the band itself) is refused whole, and the band keeps its items.
TEST(ToolbarBandItems, SetItemsTakesKnownToolsOnlyAndTheLayoutKeepsThem)
{
    quella::testing::qtApp();
    ToolbarControl tb;
    tb.addTool("ToolNew", "&New");
    tb.addTool("ToolTutorial", "Tutorial");
    tb.addBand("Help", BandType::Popup, "&Help");
    auto& bar = tb.addBand("Main", BandType::Toolbar, "Main");
    bar.addTool("ToolNew");
    using K = Band::Item::Kind;
    // Copied by value, so that the later comparison is not made against the band's current list.
    const std::vector<Band::Item> before = bar.items();
    EXPECT_THROW(bar.setItems({{K::Tool, "ToolNew"}, {K::Tool, "NoSuchTool"}}), std::invalid_argument);
    EXPECT_THROW(bar.setItems({{K::Band, "Main"}}), std::invalid_argument);
    ASSERT_EQ(bar.items().size(), before.size());
    bar.setItems({{K::Tool, "ToolTutorial"}, {K::Separator, {}}, {K::Tool, "ToolNew"}, {K::Band, "Help"}});
    // Main is defined here but left empty, so the items found in it below must come from the
    // layout text.
    ToolbarControl again;
    again.addTool("ToolNew", "&New");
    again.addTool("ToolTutorial", "Tutorial");
    again.addBand("Help", BandType::Popup, "&Help");
    again.addBand("Main", BandType::Toolbar, "Main");
    ASSERT_TRUE(again.applyLayoutText(tb.layoutText()));
    const auto& items = again.band("Main")->items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].name, "ToolTutorial");
    EXPECT_EQ(items[1].kind, K::Separator);
    EXPECT_EQ(items[3].name, "Help");
}
