// The helpers on real controls (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/form_procedures.h"
#include "formhelpers/formplacement.h"
#include "formhelpers/listview_handler.h"
#include "formhelpers/splitter.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/views.h"

using namespace quella;
using namespace quella::forms;
using namespace quella::formhelpers;

namespace {

class Helpers : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made. The test bodies create
    // their forms after SetUp, so this is early enough.
    void SetUp() override { quella::testing::qtApp(); }
    Screen screen;
};

// The members are built in the order they are declared, whatever the initialiser list says. The
// form must come first because the controls take it as their parent, and vp last because it takes
// all of them.
struct ViewPortWindow {
    explicit ViewPortWindow(Screen& s)
        : form(s, "frmData"),
          port(form, "View_Port"),
          view(port, "View"),
          h(form, "View_Hscr", ScrollBar::Orientation::Horizontal),
          v(form, "View_Vscr", ScrollBar::Orientation::Vertical),
          corner(form, "View_Corner"),
          vp(form, port, view, h, v, corner)
    {
        // The picture gets its size before any test calls SetUpViewPort, since the port is fitted
        // to it. Sizes are in twips, 15 to a pixel at 96 dots per inch, which is the tolerance
        // used in the tests.
        view.Move(0, 0, 9000, 6000);
    }
    Form form;
    PictureBox port;
    PictureBox view;
    ScrollBar h;
    ScrollBar v;
    PictureBox corner;
    ViewPortForm vp;
};

TEST_F(Helpers, ViewPortOnARealWindow)
{
    ViewPortWindow w(screen);
    // The window starts smaller than the picture, so the set-up has to enlarge it for the next
    // check to pass.
    w.form.setClientSize(4500, 3000);
    w.form.Show();
    w.vp.SetUpViewPort();
    // The set-up opens at the size of the whole picture (+10 twips), and the fit takes it to the picture.
    EXPECT_NEAR(w.form.ScaleWidth(), 9000, 15);
    EXPECT_FALSE(w.h.Visible());
    // Shrunk: both bars, with the maxima and large changes of the visible port.
    w.form.setClientSize(4500, 3000);
    // Lets the resize reach the form, so that the bars are laid out before they are read.
    QApplication::processEvents();
    ASSERT_TRUE(w.h.Visible());
    ASSERT_TRUE(w.v.Visible());
    const int bar = w.vp.barSize();
    const int pw = static_cast<int>(std::lround(w.port.Width()));
    // The upright bar takes its thickness from the port's width.
    EXPECT_NEAR(pw, 4500 - bar, 15);
    // The bar's range is the hidden part of the picture. With a bar 255 twips thick the port is
    // 4245 wide, the maximum is 9000 - 4245 = 4755 and the large change 4245 / 4 + 1 = 1062.
    EXPECT_EQ(w.h.Max(), 9000 - pw);
    EXPECT_EQ(w.h.LargeChange(), pw / 4 + 1);
    EXPECT_EQ(w.h.SmallChange(), 100);
    EXPECT_EQ(w.v.SmallChange(), 100);
    // Scrolled to the end, then enlarged: the picture comes back, no empty strip.
    w.h.setValue(w.h.Max());
    EXPECT_NEAR(w.view.Left(), -w.h.Max(), 15);
    w.form.setClientSize(7500, 3000);
    QApplication::processEvents();
    // The picture's own coordinate at the port's right edge. More than 9000 would mean an empty
    // strip; with a 255 twip bar the left side has to come back from -4755 to -1755.
    const double shown = -w.view.Left() + w.port.Width();
    EXPECT_NEAR(shown, 9000, 15);
    // Maximised larger than the picture: centred.
    w.form.setWindowState(WindowState::Maximized);
    QApplication::processEvents();
    // The fit is called directly as well, so the check does not hang on a resize event having
    // arrived.
    w.vp.ResizeViewPortForm();
    // Centring shows only if the screen is clearly wider than the picture, so a smaller screen
    // stops the test here.
    ASSERT_GT(w.form.ScaleWidth(), 9000 + 20);
    EXPECT_NEAR(w.port.Left(), std::trunc((w.form.ScaleWidth() - 9000) / 2), 15);
    EXPECT_NEAR(w.port.Top(), std::trunc((w.form.ScaleHeight() - 6000) / 2), 15);
    EXPECT_FALSE(w.h.Visible());
}

TEST_F(Helpers, PlacementSavesAndRestoresTwipsInTheSettings)
{
    MemoryProfileSettings settings;
    FormPlacement placement(settings, screen);
    Form f(screen, "frmPlaced");
    f.Move(1500, 1200, 6000, 4500);
    placement.SavePosition(f, "QUELLA.ini");
    // Numbers are stored as text in a section named after the form. The result is dereferenced, so
    // the key must have been written by the save above.
    EXPECT_EQ(*settings.read("QUELLA.ini", "frmPlaced", "Left"), "1500");
    EXPECT_EQ(*settings.read("QUELLA.ini", "frmPlaced", "Width"), "6000");
    EXPECT_EQ(*settings.read("QUELLA.ini", "frmPlaced", "WindowState"), "0");
    // A second form with the same name reads the first one's section, so its own size and place
    // must give way.
    Form g(screen, "frmPlaced");
    g.Move(0, 0, 3000, 3000);
    placement.RestorePosition(g, "QUELLA.ini");
    EXPECT_NEAR(g.Left(), 1500, 15);
    EXPECT_NEAR(g.Width(), 6000, 15);
    settings.write("QUELLA.ini", "frmPlaced", "WindowState", "1");  // minimised reopens normal
    placement.RestorePosition(g, "QUELLA.ini");
    EXPECT_EQ(g.windowState(), WindowState::Normal);
    // A section without Left: the form stays where it is.
    Form h(screen, "frmNew");
    h.Move(3000, 1500, 3000, 3000);
    placement.RestorePosition(h, "QUELLA.ini");
    EXPECT_NEAR(h.Left(), 3000, 15);
}

TEST_F(Helpers, BusyPointersNest)
{
    {
        HourGlass outer(screen);
        {
            HourGlass inner(screen);
            // 11 is the hourglass and 0 the default pointer. Each object works through its
            // lifetime, so the braces decide when a pointer is given back.
            EXPECT_EQ(screen.MousePointer(), 11);
        }
        EXPECT_EQ(screen.MousePointer(), 11);  // the inner one keeps the outer's hourglass
    }
    EXPECT_EQ(screen.MousePointer(), 0);
    screen.setMousePointer(Pointer::Cross);
    {
        // The object needs a name: an unnamed temporary would be gone at the end of the statement,
        // not of the block.
        HourGlassAndArrow busy(screen);
    }
    EXPECT_EQ(screen.MousePointer(), 0);  // the default, not what showed before
}

TEST_F(Helpers, SplitterDragMovesTheChildrenWithinTheMargins)
{
    Form f(screen, "frmSplit");
    PictureBox box(f, "picContainer");
    // Without a border the inside is the full 6000 high, which the sums below rely on.
    box.setBorderStyle(0);
    box.Move(0, 0, 6000, 6000);
    TextBox top(box, "txtTop"), bottom(box, "txtBottom");
    PictureBox bar(box, "fraBar");
    // The bar is placed before Init, which divides the box at the position it finds.
    bar.setTop(3000);
    HorizontalSplitter s;
    s.Init(box, bar, &top, &bottom);
    s.setMinimumSplitterBarTopMargin(600);
    s.setMinimumSplitterBarBottomMargin(600);
    EXPECT_EQ(s.BarHeight(), 120);
    EXPECT_NEAR(top.Height(), 3000, 15);
    // The lower child gets what the upper one and the bar leave: 6000 - 3000 - 120 = 2880.
    EXPECT_NEAR(bottom.Height(), 6000 - 3000 - 120, 15);
    s.barMouseMove(-500);  // no mouse-down: nothing moves
    EXPECT_NEAR(bar.Top(), 3000, 15);
    s.barMouseDown();
    // The argument is an offset from the bar's present top: 3000 - 1500 = 1500.
    s.barMouseMove(-1500);
    EXPECT_NEAR(bar.Top(), 1500, 15);
    EXPECT_NEAR(top.Height(), 1500, 15);
    // 1500 - 1200 = 300 lies above the margin of 600. The move is refused as a whole; the bar does
    // not go on to 600.
    s.barMouseMove(-1200);  // above the top margin: stays
    EXPECT_NEAR(bar.Top(), 1500, 15);
    s.barMouseUp();
    EXPECT_FALSE(s.dragging());
    // A height of 0 is not taken and the bar keeps its 120.
    s.setBarHeight(0);
    EXPECT_EQ(s.BarHeight(), 120);
}

TEST_F(Helpers, ProceduresPlaceOwnAndFindWindowsByHandle)
{
    FormHandlerProcedures manager(screen, PlacementBuild::UpdateManager);
    FormHandlerProcedures program(screen, PlacementBuild::MainProgram);
    // The two builds measure different areas: the update manager the whole screen, the main
    // program only the work area. Centring without a window depends on this.
    EXPECT_EQ(manager.ScreenAreaWidth(), screen.Width());
    EXPECT_EQ(program.ScreenAreaWidth(), screen.WorkAreaWidth());

    MdiForm main(screen, "frmMain");
    main.setCaption("Quella - PLANT.QLW");
    // A fixed border rules out the ordinary reason to count as resizable, so only the MDI rule can
    // make the first answer true.
    main.setBorderStyle(BorderStyle::FixedSingle);
    main.Move(1500, 1500, 9000, 6000);
    main.Show();
    // The MDI rule belongs to the update manager's build alone.
    EXPECT_TRUE(manager.IsResizableForm(main));
    EXPECT_FALSE(program.IsResizableForm(main));

    Form dialog(screen, "frmUpdateOptions");
    dialog.setBorderStyle(BorderStyle::FixedDialog);
    dialog.setCaption("Quella 6 - Update Options");
    dialog.Move(0, 0, 3000, 2000);
    manager.CenterFormOverWindowHandle(dialog, &main, true);
    EXPECT_EQ(dialog.owner(), &main);
    // Centres are compared, not edges, with two pixels of tolerance because both positions may be
    // rounded.
    EXPECT_NEAR(dialog.Left() + dialog.Width() / 2, main.Left() + main.Width() / 2, 30);
    EXPECT_NEAR(dialog.Top() + dialog.Height() / 2, main.Top() + main.Height() / 2, 30);
    // Without a window: the middle of the screen area, not owned.
    Form loose(screen, "frmLoose");
    loose.Move(0, 0, 3000, 2000);
    program.CenterFormOverWindowHandle(loose, nullptr, true);
    // Ownership was asked for, but with no window there is nothing to own the form.
    EXPECT_EQ(loose.owner(), nullptr);
    EXPECT_NEAR(loose.Left(), (program.ScreenAreaWidth() - 3000) / 2, 15);

    // Topmost without moving or sizing it, shown as it was.
    dialog.Show();
    // Qt hides a window when its flags change, so the place, the size and the visible state have
    // to be put back; they are noted here for comparison.
    const double left = dialog.Left(), top = dialog.Top(), width = dialog.Width();
    manager.MakeWindowTopmost(&dialog);
    EXPECT_TRUE(dialog.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog.Visible());
    EXPECT_NEAR(dialog.Left(), left, 15);
    EXPECT_NEAR(dialog.Top(), top, 15);
    EXPECT_NEAR(dialog.Width(), width, 15);

    // A window of the family by the caption it shows; an unloaded form has no window.
    EXPECT_EQ(manager.FindProgramWindowByCaption("Quella"), &main);
    EXPECT_EQ(manager.FindProgramWindowByCaption("Update Options"), &dialog);
    EXPECT_EQ(manager.FindWindowByCaptionAndClass(nullptr, "Quella 6*", "*FormDC"), &dialog);
    // Caption and class must match the same window. The dialog fits the caption but not the class,
    // and the main window's caption lacks the 6.
    EXPECT_EQ(manager.FindWindowByCaptionAndClass(nullptr, "Quella 6*", "*MDIForm"), nullptr);
    Form hidden(screen, "frmHidden");
    hidden.setCaption("Never Loaded");
    EXPECT_EQ(manager.FindProgramWindowByCaption("Never Loaded"), nullptr);
    // Unloading takes the form out of the search, although the object itself still exists.
    dialog.unload();
    EXPECT_EQ(manager.FindProgramWindowByCaption("Update Options"), nullptr);
    main.unload();
}

TEST_F(Helpers, FocusMovesSkipAnOpenComboListAndFilterBoxes)
{
    Form f(screen, "frmFocus");
    TextBox a(f, "txtA");
    ComboBox c(f, "cboB");
    a.Move(0, 0, 1500, 300);
    c.Move(0, 450, 1500, 300);
    c.AddItem("One");
    c.AddItem("Two");
    f.widget()->resize(300, 200);
    f.Show();
    // A control has the focus only in an active window, so without this wait the focus checks
    // could fail by timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    ControlFocusTarget toA(a), toC(c);
    a.SetFocus();
    a.setText("12.5");
    // The caret stands after the second of four characters, so Right still has text to cross.
    a.setSelStart(2);
    int key = 39;  // Right inside the text: the caret moves
    EXPECT_FALSE(HandleFocusMoveKey(&a, key, 0, FocusNeighbours{nullptr, &toC, nullptr, &toC, &toC}));
    EXPECT_EQ(key, 39);
    key = 40;
    // Down leaves the box wherever the caret is. The key is passed by reference and comes back as
    // 0, so the control does not act on it a second time; a key left alone keeps its code.
    EXPECT_TRUE(HandleFocusMoveKey(&a, key, 0, FocusNeighbours{nullptr, &toC, nullptr, &toC, &toC}));
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(c.hasFocus());
    c.setDroppedDown(true);
    QApplication::processEvents();
    ASSERT_TRUE(IsComboDroppedDown(c));
    key = 38;  // the open list keeps Up
    EXPECT_FALSE(HandleFocusMoveKey(&c, key, 0, FocusNeighbours{&toA, nullptr, &toA, nullptr, &toA}));
    EXPECT_EQ(key, 38);
    // With the list closed, the same key moves the focus out of the combo again.
    c.setDroppedDown(false);
    QApplication::processEvents();
    key = 38;
    EXPECT_TRUE(HandleFocusMoveKey(&c, key, 0, FocusNeighbours{&toA, nullptr, &toA, nullptr, &toA}));
}

TEST_F(Helpers, NumericFilterThroughATypedBox)
{
    Form f(screen, "frmFilter");
    TextBox box(f, "txtLength");
    FieldAttributes table;
    InitFieldAttributes(table);
    // The filter gets the key by reference and can change it before the box takes it. The lambda
    // holds the box and the table by reference, so both must outlive the typing.
    box.KeyPress += [&](int& k) { formhelpers::FilterNumericKeyPress(k, box, table[NumberField::Length], "."); };
    f.widget()->resize(300, 200);
    f.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    box.SetFocus();
    // Real key events run the filter once per character. The minus, the third decimal 5 and the x
    // are refused, which leaves 12.34.
    QTest::keyClicks(box.widget(), "-12.345x");
    EXPECT_EQ(box.Text(), "12.34");
    QApplication::processEvents();
}

TEST_F(Helpers, ComboAndLockHelpers)
{
    Form f(screen, "frmCombo");
    ComboBox c(f, "cboType");
    c.AddItem("Wet");
    c.AddItem("Dry");
    // Blanks around the text are ignored and the index counts from 0. A text not found gives -1
    // unless adding is allowed.
    EXPECT_EQ(FindOrAddComboItem(c, "Wet ", false), 0);
    EXPECT_EQ(FindOrAddComboItem(c, "Deluge", false), -1);
    int clicks = 0;
    // The counter is attached only now, so the single click comes from the call that adds and
    // selects an entry.
    c.Click += [&] { ++clicks; };
    // The new entry is stored without its blanks and selected, which raises Click once just as a
    // user's choice would.
    EXPECT_EQ(FindOrAddComboItem(c, " Deluge ", true), 2);
    EXPECT_EQ(c.List(2), "Deluge");
    EXPECT_EQ(c.ListIndex(), 2);
    EXPECT_EQ(clicks, 1);
    TextBox t(f, "txtLocked");
    SetControlLocked(true, t, true, false);
    EXPECT_TRUE(t.Locked());
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.BackColor(), SysColor::buttonFace());
    CheckBox chk(f, "chk");
    SetControlLocked(true, chk, true, true);  // not a box: untouched
    EXPECT_TRUE(chk.Enabled());
    ControlArray<OptionButton> opts(f, "optMode");
    opts.add(1);
    opts.add(2);
    opts.add(3);
    // The array counts from 1, and before any button is set the answer is 1, not 0 or an error.
    EXPECT_EQ(GetCheckedOptionIndex(opts), 1);
    opts[3].setValue(true);
    EXPECT_EQ(GetCheckedOptionIndex(opts), 3);
}

TEST_F(Helpers, ListViewWidthsAndSortInTheSettings)
{
    MemoryProfileSettings settings;
    ListViewHandler handler(settings);
    Form f(screen, "frmList");
    ListView list(f, "lvwFiles");
    list.AddColumn("Name", 1500);
    list.AddColumn("Size", 900);
    list.setColumnWidth(2, 1200);
    handler.SaveColumnWidths(list, "x.ini", "frmList");
    EXPECT_EQ(*settings.read("x.ini", "frmList", "ColumnHeaderWidth2"), "1200");
    // The width is changed after saving, so 1200 can come back only from the settings.
    list.setColumnWidth(2, 600);
    settings.write("x.ini", "frmList", "ColumnHeaderWidth7", "99");  // beyond the count: ignored
    handler.RestoreColumnWidths(list, "x.ini", "frmList");
    EXPECT_NEAR(list.ColumnWidth(2), 1200, 15);
    // With nothing stored the first column is the answer, so a caller gets a column that exists.
    EXPECT_EQ(handler.RestoreSortSettings(list, "x.ini", "frmList"), 1);  // nothing stored
    list.setSortOrder(1);
    // The column is passed in, but the direction is taken from the list itself. Restoring returns
    // the column and sets the direction on the list.
    handler.SaveSortSettings(list, 2, "x.ini", "frmList");
    list.setSortOrder(0);
    EXPECT_EQ(handler.RestoreSortSettings(list, "x.ini", "frmList"), 2);
    EXPECT_EQ(list.SortOrder(), 1);
    handler.ShowSortIndicator(list, 2);
    EXPECT_EQ(list.SortIndicatorColumn(), 2);
    // The list has two columns, so 5 leaves no column marked.
    handler.ShowSortIndicator(list, 5);
    EXPECT_EQ(list.SortIndicatorColumn(), 0);
    handler.SetColumnHeadersFlat(true, list);
    EXPECT_TRUE(list.HeadersFlat());
    for (const char* n : {"b", "c", "a"}) list.AddItem(n);
    list.setSortKey(1);
    list.setSortOrder(0);
    list.Sort();
    EXPECT_EQ(list.ItemText(1), "a");
    // Items count from 1 and all three fit into the list, so the last visible one is the third.
    EXPECT_EQ(handler.GetLastVisibleListItem(list), 3);
}

}  // namespace

TEST_F(Helpers, RangeAndUnitsHintsWritePanelsTwoAndThree)
{
    Form form(screen, "frmHints");
    StatusBar bar(form, "StatusBar");
    // Panels count from 1 and the hints go to the second and third, so the bar needs three before
    // the first call.
    for (int i = 0; i < 3; ++i) bar.AddPanel();
    ShowRangeHint(bar, "0 to 100");
    ShowUnitsHint(bar, UnitsWord::SquareFeet);
    EXPECT_EQ(bar.PanelText(2), "Range: 0 to 100");
    EXPECT_EQ(bar.PanelText(3), "Units: Feet\u00B2");
    const std::pair<UnitsWord, const char*> words[] = {{UnitsWord::Inch, "Inch"},           {UnitsWord::Feet, "Feet"},
                                                       {UnitsWord::None, "None"},           {UnitsWord::Text, "Text"},
                                                       {UnitsWord::DollarsPerHour, "$/hr"}, {UnitsWord::Hours, "Hours"},
                                                       {UnitsWord::Dollars, "Dollars"}};
    for (const auto& [w, text] : words) {
        ShowUnitsHint(bar, w);
        EXPECT_EQ(bar.PanelText(3), std::string("Units: ") + text);
    }
    // Clearing keeps the leading word and its blank and removes only what follows.
    ClearRangeAndUnitsHints(bar);
    EXPECT_EQ(bar.PanelText(2), "Range: ");
    EXPECT_EQ(bar.PanelText(3), "Units: ");
    // A second form of the call takes the unit as plain text, for units without a word of their
    // own.
    ShowUnitsHint(bar, "psi");
    ClearUnitsHint(bar);
    EXPECT_EQ(bar.PanelText(3), "Units: ");
    ShowTextLengthHint(bar, TextFieldAttribute{0, 40});
    EXPECT_EQ(bar.PanelText(2), "Range: Up to 40 characters");
}

TEST_F(Helpers, AnIntegerBoxReadsAsAWholeNumberAfterLeavingIt)
{
    Form form(screen, "frmInteger");
    TextBox box(form, "txtInterval");
    struct Case {
        const char* typed;
        const char* decimalChar;
        const char* shown;
    };
    // Decimals are rounded, so 5.6 gives 6, and the comma works the same where it is the decimal
    // character. Negative, too large, empty and unreadable entries become 0; 40000 is not cut to
    // the nearest allowed number.
    const Case cases[] = {{"007", ".", "7"},   {"5.6", ".", "6"}, {"5,6", ",", "6"}, {"-3", ".", "0"},
                          {"40000", ".", "0"}, {"", ".", "0"},    {"ten", ".", "0"}};
    for (const Case& c : cases) {
        box.setText(c.typed);
        FormatIntegerTextBox(box, c.decimalChar);
        EXPECT_EQ(box.Text(), c.shown) << '"' << c.typed << '"';
    }
}

TEST_F(Helpers, ShowingAFormOwnedRestoresItsPlacementOnlyTheFirstTime)
{
    MemoryProfileSettings settings;
    FormPlacement placement(settings, screen);
    Form owner(screen, "frmOwner");
    Form f(screen, "frmOwned");
    f.Move(1500, 1200, 4000, 3000);
    placement.SavePosition(f, "QUELLA.ini", &owner);
    // Moved away after saving, so the first showing has something to restore.
    f.Move(3000, 2400, 4000, 3000);
    Form* ownerOut = nullptr;
    // The caller keeps this flag between calls. The first showing sets it, and while it is true
    // the stored place is not applied again.
    bool restored = false;
    placement.ShowFormOwned(f, &owner, ownerOut, restored, "QUELLA.ini");
    EXPECT_TRUE(restored);
    EXPECT_EQ(ownerOut, &owner);
    EXPECT_EQ(f.owner(), &owner);
    EXPECT_TRUE(f.Visible());
    EXPECT_NEAR(f.Left(), 1500, 15);
    EXPECT_NEAR(f.Top(), 1200, 15);
    // Shown again: where the user left it, and without an owner when none is given.
    f.Move(3000, 2400, 4000, 3000);
    // The caller's owner variable is overwritten on each call, so passing none clears the earlier
    // owner.
    placement.ShowFormOwned(f, nullptr, ownerOut, restored, "QUELLA.ini");
    EXPECT_EQ(ownerOut, nullptr);
    EXPECT_NEAR(f.Left(), 3000, 15);
}
