/*
 * Checks the handlers behind the Edit and Window menus on a real toolbar control. Opening a band
 * makes its handler bring the tools up to date: the Edit tools follow the focused control, and the
 * Window band is rebuilt from the list of child windows. Clicking a tool then runs the command on
 * the focused box or through the window host. Most window tests use a fake host that logs the
 * calls, while the last one uses real forms to check that windows are told apart by identity and
 * not by caption.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/toolbar/toolbar.h"
#include "services/edit_menu_handler.h"
#include "services/services_support.h"
#include "services/window_menu_handler.h"

namespace quella {
namespace {

using toolbar::BandType;

struct EditFixture : testing::QtFirst, ::testing::Test {
    EditFixture()
    {
        testing::qtApp();
        auto& edit = bar.addBand("Edit", BandType::Popup, "&Edit");
        for (const char* t : {"ToolUndo", "ToolCut", "ToolCopy", "ToolPaste", "ToolDelete", "ToolSelectAll"}) {
            bar.addTool(t, t);
            edit.addTool(t);
        }
        // A second band is needed to check that closing a band other than Edit enables the Edit
        // tools again.
        bar.addBand("File", BandType::Popup, "&File");
        handler.AttachEditMenuToToolbar(bar);
        // Both sources read the fixture's fields when they are called, so a test changes the focus
        // or the clipboard state by assignment. clipText serves the enabling of the tools; the
        // command test pastes successfully while it is false.
        handler.setFocusedControlSource([this] { return focused; });
        handler.setClipboardHasText([this] { return clipText; });
    }
    bool enabled(const char* t) { return bar[t].Enabled(); }
    // Gives one digit for each tool in menu order, so a single comparison covers all six and a
    // failure shows which tool is wrong.
    std::string states()
    {
        std::string s;
        for (const char* t : {"ToolUndo", "ToolCut", "ToolCopy", "ToolPaste", "ToolDelete", "ToolSelectAll"})
            s += enabled(t) ? '1' : '0';
        return s;
    }
    forms::Screen screen;
    forms::Form form{screen, "frmData"};
    forms::TextBox box{form, "txtBox"};
    forms::CommandButton button{form, "cmdGo"};
    toolbar::ToolbarControl bar;
    CEditMenuHandler handler{screen};
    forms::Control* focused = nullptr;
    bool clipText = false;
};

TEST_F(EditFixture, EnablingFollowsTheFocusedControlWhenTheBandOpens)
{
    box.setText("hello");
    box.setSelStart(1);
    box.setSelLength(2);
    // Two characters are selected throughout. An unlocked box allows Cut, Copy, Delete and Select
    // All, plus Paste if the clipboard has text. Locking it leaves Copy and Select All, which
    // change nothing. A button or no focus at all turns everything off, and Undo is off in each
    // case.
    struct Case {
        forms::Control* focus;
        bool locked, clip;
        const char* expected;  // Undo Cut Copy Paste Delete SelectAll
    } cases[] = {
        {&box, false, false, "011011"},   {&box, false, true, "011111"},    {&box, true, true, "001001"},
        {&button, false, true, "000000"}, {nullptr, false, true, "000000"},
    };
    for (const auto& c : cases) {
        box.setLocked(c.locked);
        focused = c.focus;
        clipText = c.clip;
        // Opening the band as the menu does.
        emit bar.band("Edit")->menu()->aboutToShow();
        EXPECT_EQ(states(), c.expected);
        EXPECT_EQ(bar["ToolUndo"].Caption(), "Can't Undo");
        // Any band closing enables all six for their keys.
        emit bar.band("File")->menu()->aboutToHide();
        // Without this step a tool disabled for one control would stay disabled after the focus
        // moved on, since the states are worked out when the band opens.
        EXPECT_EQ(states(), "111111");
    }
    EXPECT_EQ(bar["ToolDelete"].Caption(), "&Delete\tDel");
}

TEST_F(EditFixture, CommandsActOnTheFocusedBox)
{
    focused = &box;
    // The length is above 255 on purpose: a selection length squeezed into one byte would come
    // back as 44 instead of 300.
    const std::string longText(300, 'x');
    box.setText(longText);
    bar.clickTool("ToolSelectAll");
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 300);

    box.setText("abcd");
    box.setSelStart(1);
    int changes = 0;
    box.Change += [&] { ++changes; };
    bar.clickTool("ToolDelete");  // no selection: the character after the caret
    EXPECT_EQ(box.Text(), "acd");
    EXPECT_EQ(box.SelStart(), 1);
    EXPECT_EQ(changes, 1);

    // The delete command has to offer the key to the box's KeyDown handlers first and stop if they
    // set it to 0. This handler stays connected for the rest of the test, and Cut is not held up
    // by it.
    box.KeyDown += [](int& key, int) {
        if (key == 46) key = 0;  // the window swallows Delete
    };
    bar.clickTool("ToolDelete");
    EXPECT_EQ(box.Text(), "acd");

    // Cut takes "ac" and leaves the caret at 0, so pasting there must restore "acd".
    box.setSelStart(0);
    box.setSelLength(2);
    bar.clickTool("ToolCut");
    EXPECT_EQ(box.Text(), "d");
    bar.clickTool("ToolPaste");
    EXPECT_EQ(box.Text(), "acd");

    focused = &button;
    // Nothing is compared afterwards; the test passes if the click neither throws nor crashes.
    bar.clickTool("ToolSelectAll");  // ignored by a control that is no text box
}

// A main window of our own making: children in load order.
class FakeHost : public MdiWindowHost {
public:
    std::vector<Child> children;
    std::optional<std::uint64_t> active;
    std::vector<std::string> log;
    std::vector<Child> Children() override { return children; }
    std::optional<std::uint64_t> ActiveChild() override { return active; }
    void Arrange(int a) override { log.push_back("Arrange " + std::to_string(a)); }
    // Logs the state as its number and also stores it in the child, so a list built later sees the
    // change. Going by the commands below, 0 is restored, 1 minimized and 2 maximized.
    void SetState(std::uint64_t id, forms::WindowState s) override
    {
        log.push_back("State " + std::to_string(id) + " " + std::to_string(static_cast<int>(s)));
        for (auto& c : children)
            if (c.id == id) c.state = s;
    }
    // Activate and Close are logged but change neither active nor children. A test that needs
    // another active window or a closed one must edit those fields itself.
    void Activate(std::uint64_t id) override { log.push_back("Activate " + std::to_string(id)); }
    void Close(std::uint64_t id) override { log.push_back("Close " + std::to_string(id)); }
};

struct WindowFixture : testing::QtFirst, ::testing::Test {
    WindowFixture()
    {
        testing::qtApp();
        auto& w = bar.addBand("Window", BandType::Popup, "&Window");
        for (const char* t : {"ToolArrangeIcons", "ToolCascade", "ToolTileHorizontal", "ToolTileVertical",
                              "ToolMinimizeWindow", "ToolRestoreWindow", "ToolMaximizeWindow", "ToolCloseWindow"}) {
            bar.addTool(t, t);
            w.addTool(t);
        }
        handler.AttachWindowMenuToToolbar(bar);
    }
    // Adds windows numbered from 1 with ids from 101, so the id in a tool name or log line shows
    // which window is meant.
    void open(int n)
    {
        for (int i = 1; i <= n; ++i)
            host.children.push_back(
                {static_cast<std::uint64_t>(100 + i), "Window " + std::to_string(i), forms::WindowState::Normal});
    }
    // Lists the band from top to bottom, with "|" for a separator, so order and grouping can be
    // compared together.
    std::vector<std::string> bandItems()
    {
        std::vector<std::string> out;
        for (const auto& it : bar.band("Window")->items())
            out.push_back(it.kind == toolbar::Band::Item::Kind::Separator ? "|" : it.name);
        return out;
    }
    FakeHost host;
    toolbar::ToolbarControl bar;
    CWindowMenuHandler handler{host};
};

TEST_F(WindowFixture, NoChildWindow)
{
    emit bar.band("Window")->menu()->aboutToShow();
    // The band has been put into a new order: the fixture added Arrange Icons first, and here it
    // comes fourth. Restore has no place in the band without a maximized window, but its tool
    // still exists and must be disabled.
    EXPECT_EQ(bandItems(),
              (std::vector<std::string>{"ToolCascade", "ToolTileHorizontal", "ToolTileVertical", "ToolArrangeIcons",
                                        "ToolMinimizeWindow", "ToolMaximizeWindow", "ToolCloseWindow"}));
    for (const char* t : {"ToolCascade", "ToolMaximizeWindow", "ToolCloseWindow", "ToolRestoreWindow"})
        EXPECT_FALSE(bar[t].Enabled()) << t;
    EXPECT_TRUE(handler.Entries().empty());
}

TEST_F(WindowFixture, ThreeChildrenTheThirdActiveAndMaximized)
{
    open(3);
    host.children[2].state = forms::WindowState::Maximized;
    host.active = 103;
    handler.BandOpen("Window");
    const auto items = bandItems();
    // Seven commands, one separator and three windows make 11. For a maximized active window
    // Restore takes the place at index 5 that Maximize has otherwise, so the number of commands
    // stays seven.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[5], "ToolRestoreWindow");
    EXPECT_EQ(items[7], "|");
    EXPECT_EQ(items[8], "ToolWindowList101");
    EXPECT_TRUE(bar["ToolRestoreWindow"].Enabled());
    EXPECT_TRUE(bar["ToolCascade"].Enabled());
    const auto& e = handler.Entries();
    EXPECT_EQ(e[0].caption, "&1: Window 1");
    // Identifiers count up from 35180 in list order, which gives the twelfth window 35191 in the
    // next test.
    EXPECT_EQ(e[0].identifier, 35180);
    EXPECT_TRUE(e[0].beginGroup);
    EXPECT_FALSE(e[1].beginGroup);
    EXPECT_EQ(e[2].caption, "&3: Window 3");
    EXPECT_EQ(e[2].description, "Window 3");
    EXPECT_TRUE(e[2].checked);
    EXPECT_FALSE(e[0].checked);
    EXPECT_TRUE(bar["ToolWindowList103"].Checked());
    EXPECT_FALSE(bar["ToolWindowList101"].Checked());
}

TEST_F(WindowFixture, TwelveChildrenNumbering)
{
    open(12);
    handler.BandOpen("Window");
    const auto& e = handler.Entries();
    ASSERT_EQ(e.size(), 12u);
    EXPECT_EQ(e[8].caption, "&9: Window 9");
    // The digit after the ampersand is the access key. Windows 1 to 9 use their own digit and the
    // tenth uses its 0; from the eleventh on there is no key, as the ten digits are used up.
    EXPECT_EQ(e[9].caption, "1&0: Window 10");
    EXPECT_EQ(e[10].caption, "11: Window 11");
    EXPECT_EQ(e[11].caption, "12: Window 12");
    EXPECT_EQ(e[11].identifier, 35191);
    EXPECT_EQ(bandItems()[5], "ToolMaximizeWindow");
    EXPECT_FALSE(bar["ToolRestoreWindow"].Enabled());
}

TEST_F(WindowFixture, AnEntryFindsItsOwnWindowAndRestoresIt)
{
    open(2);
    // With equal captions a search by text could pick window 101. The click must reach 102 through
    // the id in the tool's name, and must restore the minimized window before activating it.
    host.children[1].caption = host.children[0].caption;  // one caption, two windows
    host.children[1].state = forms::WindowState::Minimized;
    handler.BandOpen("Window");
    bar.clickTool("ToolWindowList102");
    EXPECT_EQ(host.log, (std::vector<std::string>{"State 102 0", "Activate 102"}));
    host.log.clear();
    // The band is not rebuilt here, so its tool still names a window that is gone. The click must
    // then do nothing, neither fail nor act on the other window.
    host.children.pop_back();  // closed since the list was built
    bar.clickTool("ToolWindowList102");
    EXPECT_TRUE(host.log.empty());
}

TEST_F(WindowFixture, CommandsActOnTheActiveChild)
{
    open(1);
    handler.BandOpen("Window");
    bar.clickTool("ToolCloseWindow");  // no active child: nothing
    host.active = 101;
    for (const char* t : {"ToolCascade", "ToolTileHorizontal", "ToolTileVertical", "ToolArrangeIcons",
                          "ToolMinimizeWindow", "ToolMaximizeWindow", "ToolCloseWindow"})
        bar.clickTool(t);
    // Opening the band with no active window left Restore disabled, so it is enabled by hand
    // before the click.
    bar["ToolRestoreWindow"].setEnabled(true);
    bar.clickTool("ToolRestoreWindow");
    // The first Close, made with no active child, left no entry. Arrange takes 0 for cascade, 1
    // for horizontal and 2 for vertical tiles, and 3 for icons. Restore still finds window 101
    // after Close because the fake host keeps it.
    EXPECT_EQ(host.log, (std::vector<std::string>{"Arrange 0", "Arrange 1", "Arrange 2", "Arrange 3", "State 101 1",
                                                  "State 101 2", "Close 101", "State 101 0"}));
}

TEST(WindowMenu, CustomizeTexts)
{
    const std::string t = CWindowMenuHandler::CustomizeTexts();
    EXPECT_EQ(t.rfind("Customize Toolbar;Tool&bars;", 0), 0u);
    EXPECT_NE(t.find(";Toolbar name already exists.  Use another name.;Ctrl;"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 8), "Bksp;Alt");
    // 25 semicolons separate 26 texts. A semicolon inside one of them would split it and change
    // the count.
    EXPECT_EQ(std::count(t.begin(), t.end(), ';'), 25);
}

TEST(WindowMenu, RealMainWindowListsItsChildrenByIdentity)
{
    testing::qtApp();
    forms::Screen screen;
    forms::MdiForm main(screen, "frmMDI");
    forms::Form a(screen, "frmA"), b(screen, "frmB");
    a.setCaption("Same");
    b.setCaption("Same");
    main.Show();
    a.ShowAsMdiChild(main);
    b.ShowAsMdiChild(main);
    FormsMdiHost host(main);
    const auto children = host.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NE(children[0].id, children[1].id);
    EXPECT_EQ(host.Find(children[1].id), &b);
    // Children builds its list anew on each call, so an id must not depend on the call; the menu
    // keeps ids between opening and click.
    EXPECT_EQ(host.Children()[1].id, children[1].id);  // stable while open
    // The object b still exists after unloading, but its window is gone, so the host must no
    // longer find it.
    b.unload();
    EXPECT_EQ(host.Find(children[1].id), nullptr);
}

}  // namespace
}  // namespace quella
