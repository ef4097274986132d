// The event behaviour the windows rely on, checked on real widgets (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/lists.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/twips.h"

using namespace quella::forms;

namespace {

class FormsEvents : public ::testing::Test {
protected:
    void SetUp() override { quella::testing::qtApp(); }

    // Shows the form and waits until it is the active window, so focus and keys reach it.
    void showActive(Form& f)
    {
        f.widget()->resize(400, 300);
        f.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    }

    Screen screen;
    std::vector<std::string> log;
};

TEST_F(FormsEvents, CodeSetOfADifferentTextFiresChangeBeforeTheSetterReturns)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    box.Change += [&] { log.push_back("Change:" + box.Text()); };
    box.setText("12");
    log.push_back("after set");
    box.setText("12");  // same text: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"Change:12", "after set"}));
}

TEST_F(FormsEvents, NestedSetsInsideChangeCompleteInside)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    box.Change += [&] {
        log.push_back("enter:" + box.Text());
        if (box.Text() == "abc") box.setText("ABC");  // re-entrant set from the handler
        log.push_back("leave:" + box.Text());
    };
    box.setText("abc");
    EXPECT_EQ(log, (std::vector<std::string>{"enter:abc", "enter:ABC", "leave:ABC", "leave:ABC"}));
    EXPECT_EQ(box.Text(), "ABC");
}

TEST_F(FormsEvents, KeyPressCanUpperCaseCancelOrRewriteTextAndCaret)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.KeyPress += [&](int& k) {
        if (k == 'a') k = 'A';  // upper-case
        if (k == 'x') k = 0;    // cancel
        if (k == 'r') {         // rewrite text and caret, then let "R" in
            box.setText("1234");
            box.setSelStart(2);
            k = 'R';
        }
    };
    int changes = 0;
    box.Change += [&] { ++changes; };
    QTest::keyClicks(box.widget(), "ab");
    EXPECT_EQ(box.Text(), "Ab");
    QTest::keyClicks(box.widget(), "x");
    EXPECT_EQ(box.Text(), "Ab");
    EXPECT_EQ(changes, 2);
    QTest::keyClick(box.widget(), Qt::Key_R);
    EXPECT_EQ(box.Text(), "12R34");  // in at the caret the handler left
    EXPECT_EQ(box.SelStart(), 3);
}

TEST_F(FormsEvents, TypedKeyReplacesTheSelectionAndHonoursMaxLength)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.setText("hello");
    box.setSelStart(1);
    box.setSelLength(3);
    QTest::keyClick(box.widget(), Qt::Key_Y);
    EXPECT_EQ(box.Text(), "hyo");
    box.setMaxLength(3);
    QTest::keyClick(box.widget(), Qt::Key_Z);
    EXPECT_EQ(box.Text(), "hyo");
    QTest::keyClick(box.widget(), Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), "ho");
}

TEST_F(FormsEvents, KeyDownWithKeyCodeZeroSwallowsDelete)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.setText("abc");
    box.setSelStart(0);
    bool swallow = true;
    int presses = 0;
    box.KeyDown += [&](int& code, int) {
        log.push_back("KeyDown:" + std::to_string(code));
        if (code == Key::Delete && swallow) code = 0;
    };
    box.KeyPress += [&](int&) { ++presses; };
    QTest::keyClick(box.widget(), Qt::Key_Delete);
    EXPECT_EQ(box.Text(), "abc");
    swallow = false;
    QTest::keyClick(box.widget(), Qt::Key_Delete);
    EXPECT_EQ(box.Text(), "bc");
    EXPECT_EQ(presses, 0);  // Delete reaches only KeyDown
    EXPECT_EQ(log, (std::vector<std::string>{"KeyDown:46", "KeyDown:46"}));
}

TEST_F(FormsEvents, ClickFromBoxAToBoxBGivesLostFocusGotFocusClick)
{
    Form f(screen, "frmTest");
    TextBox a(f, "txtA");
    TextBox b(f, "txtB");
    CommandButton c(f, "cmdC");
    a.Move(0, 0, 1500, 300);
    b.Move(0, 450, 1500, 300);
    c.Move(0, 900, 1500, 375);
    showActive(f);
    a.SetFocus();
    QApplication::processEvents();
    for (Control* ctl : std::vector<Control*>{&a, &b, &c}) {
        const std::string n = ctl->Name();
        ctl->GotFocus += [this, n] { log.push_back("GotFocus(" + n + ")"); };
        ctl->LostFocus += [this, n] { log.push_back("LostFocus(" + n + ")"); };
        ctl->Click += [this, n] { log.push_back("Click(" + n + ")"); };
    }
    QTest::mouseClick(b.widget(), Qt::LeftButton);
    QTest::mouseClick(c.widget(), Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"LostFocus(txtA)", "GotFocus(txtB)", "Click(txtB)", "LostFocus(txtB)",
                                             "GotFocus(cmdC)", "Click(cmdC)"}));
}

// Alt pressed and let go, as the keyboard gives it: the menu bar takes the keys.
void pressAlt(QWidget* w)
{
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

// A form with a menu bar whose Edit > Undo undoes the control that has the
// focus, and a box that rounds its number as it is left (as the number
// fields do): a LostFocus that came with the menu would show at once.
struct MenuForm {
    explicit MenuForm(Screen& screen) : f(screen, "frmTest"), a(f, "txtA"), b(f, "txtB")
    {
        a.Move(0, 600, 1500, 300);
        b.Move(0, 1050, 1500, 300);
        bar = new QMenuBar(f.widget());
        edit = bar->addMenu("&Edit");
        QObject::connect(edit, &QMenu::aboutToShow, [this, &screen] { atMenu = screen.ActiveControl(); });
        QObject::connect(edit->addAction("&Undo"), &QAction::triggered, [&screen] {
            if (auto* t = dynamic_cast<TextBox*>(screen.ActiveControl())) t->Undo();
        });
        a.LostFocus += [this] {
            if (a.Text() == "30") a.setText("30.0");
        };
    }
    void logFocus(std::vector<std::string>& log)
    {
        for (Control* c : std::vector<Control*>{&a, &b}) {
            const std::string n = c->Name();
            c->GotFocus += [&log, n] { log.push_back("GotFocus(" + n + ")"); };
            c->LostFocus += [&log, n] { log.push_back("LostFocus(" + n + ")"); };
        }
    }
    // Offscreen, a closed menu takes the window's activation with it: the
    // form comes back (as a click on it would) and its box has the focus.
    void backToTheBox()
    {
        f.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == a.widget(); }));
    }
    Form f;
    TextBox a, b;
    QMenuBar* bar = nullptr;
    QMenu* edit = nullptr;
    Control* atMenu = nullptr;
};

TEST_F(FormsEvents, AMenuOpenedByTheKeyboardIsNoFocusChange)
{
    MenuForm m(screen);
    showActive(m.f);
    m.a.SetFocus();
    QApplication::processEvents();
    m.logFocus(log);
    QTest::keyClicks(m.a.widget(), "30");

    // Alt, then E and U: the menu bar has the keys, the box keeps the focus.
    pressAlt(m.a.widget());
    ASSERT_TRUE(qobject_cast<QMenuBar*>(QApplication::focusWidget())) << "Alt gave the menu bar the keys";
    EXPECT_EQ(m.a.Text(), "30");
    EXPECT_EQ(screen.ActiveControl(), &m.a);
    EXPECT_TRUE(m.a.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(m.atMenu, &m.a) << "the menu opens on the box";
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_U);
    QApplication::processEvents();
    EXPECT_EQ(m.a.Text(), "") << "the typing undone";
    m.backToTheBox();

    // Alt+E held together, the menu left with Esc.
    QTest::keyClicks(m.a.widget(), "30");
    QTest::keyPress(m.a.widget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(m.a.widget(), Qt::Key_E, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(m.atMenu, &m.a);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    m.backToTheBox();
    EXPECT_EQ(m.a.Text(), "30");
    EXPECT_TRUE(log.empty()) << log.front();
}

// The focus that goes on from the menu bar leaves the box then, before the
// next control's GotFocus.
TEST_F(FormsEvents, TheFocusGoingOnFromAKeyboardMenuLeavesTheBoxThen)
{
    struct Case {
        const char* name;
        std::function<void(MenuForm&)> onward;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a click on the other box",
         [](MenuForm& m) { QTest::mouseClick(m.b.widget(), Qt::LeftButton); },
         {"LostFocus(txtA)", "GotFocus(txtB)"}},
        {"code's focus on the other box", [](MenuForm& m) { m.b.SetFocus(); }, {"LostFocus(txtA)", "GotFocus(txtB)"}},
        {"the form's own background",
         [](MenuForm& m) { m.f.widget()->setFocus(Qt::MouseFocusReason); },
         {"LostFocus(txtA)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuForm m(screen);
        showActive(m.f);
        m.a.SetFocus();
        QApplication::processEvents();
        log.clear();
        m.logFocus(log);
        QTest::keyClicks(m.a.widget(), "30");
        pressAlt(m.a.widget());
        ASSERT_TRUE(qobject_cast<QMenuBar*>(QApplication::focusWidget()));
        c.onward(m);
        QApplication::processEvents();
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(m.a.Text(), "30.0") << "the box was left";
        EXPECT_NE(screen.ActiveControl(), &m.a);
    }
}

TEST_F(FormsEvents, KeyPreviewLetsTheFormSeeTheKeyFirstAndCancelIt)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    f.setKeyPreview(true);
    f.KeyDown += [&](int& code, int) {
        log.push_back("Form.KeyDown");
        if (code == Key::F1 + 1) code = 0;  // F2 is the form's own
    };
    f.KeyPress += [&](int& k) {
        log.push_back("Form.KeyPress");
        if (k == '#') k = 0;
    };
    box.KeyDown += [&](int&, int) { log.push_back("Box.KeyDown"); };
    box.KeyPress += [&](int&) { log.push_back("Box.KeyPress"); };
    QTest::keyClick(box.widget(), Qt::Key_1);
    EXPECT_EQ(log, (std::vector<std::string>{"Form.KeyDown", "Box.KeyDown", "Form.KeyPress", "Box.KeyPress"}));
    log.clear();
    QTest::keyClick(box.widget(), Qt::Key_F2);
    EXPECT_EQ(log, (std::vector<std::string>{"Form.KeyDown"}));
    log.clear();
    QTest::keyClick(box.widget(), '#');
    EXPECT_EQ(log, (std::vector<std::string>{"Form.KeyDown", "Box.KeyDown", "Form.KeyPress"}));
    EXPECT_EQ(box.Text(), "1");
}

TEST_F(FormsEvents, KeyDownTellsWhetherTheKeyIsHeldDown)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    f.setKeyPreview(true);
    std::vector<bool> repeats;
    f.KeyDown += [&](int&, int) { repeats.push_back(f.KeyAutoRepeat()); };
    box.KeyDown += [&](int&, int) { repeats.push_back(f.KeyAutoRepeat()); };
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(box.widget(), &first);
    const std::size_t firstCount = repeats.size();
    ASSERT_GE(firstCount, 2u);  // the form first, then the box
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(box.widget(), &held);
    ASSERT_EQ(repeats.size(), 2 * firstCount);
    for (std::size_t i = 0; i < repeats.size(); ++i) EXPECT_EQ(repeats[i], i >= firstCount) << i;
}

TEST_F(FormsEvents, PasteGoesThroughTheSameKeyPressFilter)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.KeyPress += [&](int& k) {
        if (k != 8 && (k < '0' || k > '9') && k != 22) k = 0;  // digits only
    };
    int changes = 0;
    box.Change += [&] { ++changes; };
    // All or nothing: a character the filter refuses leaves the box as it was.
    box.setText("7");
    box.setSelStart(1);
    changes = 0;
    QApplication::clipboard()->setText(QStringLiteral("1a2-3"));
    QTest::keyClick(box.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "7");
    EXPECT_EQ(box.SelStart(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(box.CanUndo());
    // Every character passing: the text goes in as one edit, one Change.
    QApplication::clipboard()->setText(QStringLiteral("123"));
    QTest::keyClick(box.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "7123");
    EXPECT_EQ(changes, 1);
    QTest::keyClick(box.widget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box.Text(), "7123123");
    box.Undo();
    EXPECT_EQ(box.Text(), "7123") << "a paste is one step";
    // The context menu's Paste takes the same road.
    QApplication::clipboard()->setText(QStringLiteral("4x"));
    box.paste(QApplication::clipboard()->text().toStdString());
    EXPECT_EQ(box.Text(), "7123");
}

// A refused key's words stand while the user types on in the box, and go when
// its text is typed back to where the key was refused or the focus leaves it;
// a paste refused whole tells the words its refused character gave, once.
TEST_F(FormsEvents, ARefusedKeysWordsStandUntilTheBoxIsLeftOrTypedBack)
{
    Form f(screen, "frmTest");
    TextBox a(f, "txtA");
    TextBox b(f, "txtB");
    a.Move(0, 0, 1500, 300);
    b.Move(0, 450, 1500, 300);
    showActive(f);
    screen.setKeyRefusalTeller([this](const std::string& words) { log.push_back(words); });
    a.KeyPress += [&](int& k) {
        if (k != ',') return;
        k = 0;
        if (a.Pasting())
            screen.holdPasteRefusal("no comma");
        else
            screen.tellKeyRefused("no comma", a.widget());
    };
    a.SetFocus();
    QApplication::processEvents();
    QTest::keyClicks(a.widget(), QStringLiteral("12,5"));
    EXPECT_EQ(a.Text(), "125");
    EXPECT_EQ(log, (std::vector<std::string>{"no comma"})) << "the words stand after the next key";
    QTest::keyClick(a.widget(), Qt::Key_Backspace);
    EXPECT_EQ(log, (std::vector<std::string>{"no comma", ""})) << "the text typed back takes them away";
    QTest::keyClicks(a.widget(), QStringLiteral(",6"));
    b.SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"no comma", "", "no comma", ""})) << "leaving the box takes them away";

    log.clear();
    a.SetFocus();
    QApplication::processEvents();
    a.SelectAll();
    QApplication::clipboard()->setText(QStringLiteral("3,5"));
    QTest::keyClick(a.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(a.Text(), "126");
    EXPECT_EQ(log, (std::vector<std::string>{"no comma"})) << "a refused paste tells its words once";
    QApplication::clipboard()->setText(QStringLiteral("3x"));
    QTest::keyClick(a.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(a.Text(), "3x") << "a paste without a refused character goes in";
    EXPECT_EQ(log, (std::vector<std::string>{"no comma"})) << "and tells nothing";
}

TEST_F(FormsEvents, UndoTakesBackTheLastEditOnceAndThroughChange)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    TextBox other(f, "txtB");
    showActive(f);
    box.Change += [&] { log.push_back(box.Text()); };
    box.setText("12");
    EXPECT_FALSE(box.CanUndo());  // text set by code leaves nothing to undo
    box.SetFocus();
    box.SelectAll();
    QTest::keyClicks(box.widget(), "250");  // one run of typing, one step
    ASSERT_TRUE(box.CanUndo());
    log.clear();
    QTest::keyClick(box.widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(log, std::vector<std::string>{"12"});
    EXPECT_FALSE(box.CanUndo());  // one level: the undo is not undone
    QTest::keyClick(box.widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "12");

    // A caret moved between two keys starts a new step; so does a paste.
    box.setSelStart(2);
    QTest::keyClicks(box.widget(), "3");
    box.setSelStart(0);
    QTest::keyClicks(box.widget(), "9");
    EXPECT_EQ(box.Text(), "9123");
    box.Undo();
    EXPECT_EQ(box.Text(), "123");
    box.setSelStart(3);
    box.paste("4");
    box.Undo();
    EXPECT_EQ(box.Text(), "123");

    // A Change handler that rewrites the text keeps the step.
    TextBox upper(f, "txtC");
    upper.Change += [&] {
        const std::string t = upper.Text();
        std::string u = t;
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == t) return;
        upper.setText(u);
        upper.setSelStart(static_cast<int>(u.size()));
    };
    upper.SetFocus();
    QTest::keyClicks(upper.widget(), "ab");
    EXPECT_EQ(upper.Text(), "AB");
    upper.Undo();
    EXPECT_EQ(upper.Text(), "");

    // A locked box cannot undo.
    QTest::keyClicks(upper.widget(), "x");
    upper.setLocked(true);
    EXPECT_FALSE(upper.CanUndo());
}

// A KeyPress handler that works out the whole text of a key (a field filter
// that pads or reformats) puts it in with typeText: a user edit that Undo
// takes back, through a Change that says it is an undo.
TEST_F(FormsEvents, TextAKeyHandlerTypesIsAUserEditThatUndoTakesBack)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.KeyPress += [&](int& k) {
        if (k < '0' || k > '9') return;
        const std::string t = box.Text();
        const int s = box.SelStart(), l = box.SelLength();
        const std::string next = t.substr(0, s) + static_cast<char>(k) + t.substr(s + l);
        k = 0;
        box.typeText(next, s + 1);
    };
    std::vector<bool> undoing;
    box.Change += [&] { undoing.push_back(box.Undoing()); };
    box.setText("7");
    box.SetFocus();
    box.SelectAll();
    QTest::keyClicks(box.widget(), "12");
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(box.SelStart(), 2) << "the caret the handler gave";
    ASSERT_TRUE(box.CanUndo()) << "the keys went in as a user edit";
    undoing.clear();
    QTest::keyClick(box.widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "7") << "the whole run of typing is one step";
    EXPECT_EQ(undoing, std::vector<bool>{true});
    EXPECT_FALSE(box.Undoing());
}

TEST_F(FormsEvents, CtrlASelectsTheWholeTextAndAClickThatFocusesKeepsWhatGotFocusSelected)
{
    Form f(screen, "frmTest");
    TextBox a(f, "txtA");
    TextBox b(f, "txtB");
    a.Move(0, 0, 2000, 300);
    b.Move(0, 600, 2000, 300);
    showActive(f);
    b.setText("0");
    b.GotFocus += [&] {
        b.setSelStart(0);
        b.setSelLength(static_cast<int>(b.Text().size()));
    };
    a.SetFocus();
    QTest::mouseClick(b.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(b.widget()->width() - 4, 5));
    EXPECT_TRUE(b.hasFocus());
    EXPECT_EQ(b.SelLength(), 1);
    QTest::keyClicks(b.widget(), "250");
    EXPECT_EQ(b.Text(), "250");
    // A second click in the focused box places the caret as usual.
    QTest::mouseClick(b.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(b.widget()->width() - 4, 5));
    EXPECT_EQ(b.SelLength(), 0);

    a.setText("Plant 7");
    a.SetFocus();
    a.setSelStart(3);
    QTest::keyClick(a.widget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(a.Text(), "Plant 7");
    EXPECT_EQ(a.SelStart(), 0);
    EXPECT_EQ(a.SelLength(), 7);
}

TEST_F(FormsEvents, SettingACheckBoxValueByCodeFiresClick)
{
    Form f(screen, "frmTest");
    CheckBox chk(f, "chkA");
    chk.Click += [&] { log.push_back("Click:" + std::to_string(chk.Value())); };
    chk.setValue(1);
    chk.setValue(1);  // unchanged: no Click
    chk.setValue(2);
    chk.setValue(0);
    EXPECT_EQ(log, (std::vector<std::string>{"Click:1", "Click:2", "Click:0"}));
    log.clear();
    showActive(f);
    QTest::mouseClick(chk.widget(), Qt::LeftButton, {}, QPoint(5, chk.widget()->height() / 2));
    EXPECT_EQ(log, (std::vector<std::string>{"Click:1"}));
}

TEST_F(FormsEvents, OptionButtonsSetByCodeFireClickAndClearTheirSiblings)
{
    Form f(screen, "frmTest");
    OptionButton a(f, "optA", 0), b(f, "optA", 1);
    a.Click += [&] { log.push_back("A"); };
    b.Click += [&] { log.push_back("B"); };
    a.setValue(true);
    b.setValue(true);
    b.setValue(true);
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
}

TEST_F(FormsEvents, DefaultAndCancelButtonsTakeEnterAndEsc)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    CommandButton ok(f, "cmdOK"), cancel(f, "cmdCancel");
    ok.setDefault(true);
    cancel.setCancel(true);
    ok.Click += [&] { log.push_back("OK"); };
    cancel.Click += [&] { log.push_back("Cancel"); };
    box.KeyPress += [&](int&) { log.push_back("KeyPress"); };
    showActive(f);
    box.SetFocus();
    QTest::keyClick(box.widget(), Qt::Key_Return);
    QTest::keyClick(box.widget(), Qt::Key_Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST_F(FormsEvents, FormLoadsOnceAndCloseAsksQueryUnloadWithTheReason)
{
    Form f(screen, "frmTest");
    int cancelNext = 1;
    f.Load += [&] { log.push_back("Load"); };
    f.QueryUnload += [&](int& cancel, UnloadMode mode) {
        log.push_back("QueryUnload:" + std::to_string(static_cast<int>(mode)));
        cancel = cancelNext;
    };
    f.Unload += [&](int&) { log.push_back("Unload"); };
    f.load();
    f.Show();
    f.Show();
    EXPECT_FALSE(f.widget()->close());  // the user's close, cancelled
    EXPECT_TRUE(f.Visible());
    cancelNext = 0;
    EXPECT_TRUE(f.unload());
    EXPECT_FALSE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(log, (std::vector<std::string>{"Load", "QueryUnload:0", "QueryUnload:1", "Unload"}));
}

TEST_F(FormsEvents, MainWindowClosingAsksEveryChildBeforeUnloadingAny)
{
    MdiForm main(screen, "frmMDI");
    Form child(screen, "frmChild");
    main.QueryUnload += [&](int&, UnloadMode m) { log.push_back("main.Query:" + std::to_string(static_cast<int>(m))); };
    main.Unload += [&](int&) { log.push_back("main.Unload"); };
    child.QueryUnload +=
        [&](int&, UnloadMode m) { log.push_back("child.Query:" + std::to_string(static_cast<int>(m))); };
    child.Unload += [&](int&) { log.push_back("child.Unload"); };
    main.Show();
    child.ShowAsMdiChild(main);
    ASSERT_EQ(main.children().size(), 1u);
    EXPECT_TRUE(main.widget()->close());
    EXPECT_EQ(log, (std::vector<std::string>{"main.Query:0", "child.Query:4", "child.Unload", "main.Unload"}));
    EXPECT_TRUE(main.children().empty());
}

TEST_F(FormsEvents, ModalShowReturnsWhenTheFormUnloads)
{
    Form f(screen, "frmDialog");
    CommandButton ok(f, "cmdOK");
    ok.Click += [&] { f.unload(); };
    f.Activate += [&] {
        log.push_back("Activate");
        ok.doClick();
    };
    f.ShowModal();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(log, (std::vector<std::string>{"Activate"}));
}

TEST_F(FormsEvents, ComboListIndexByCodeFiresClickAndTextFiresChange)
{
    Form f(screen, "frmTest");
    ComboBox cbo(f, "cboA");
    cbo.AddItem("One");
    cbo.AddItem("Two");
    EXPECT_EQ(cbo.ListIndex(), -1);
    cbo.Click += [&] { log.push_back("Click:" + cbo.Text()); };
    cbo.Change += [&] { log.push_back("Change:" + cbo.Text()); };
    cbo.setListIndex(1);
    cbo.setListIndex(1);
    cbo.setText("free text");
    EXPECT_EQ(cbo.ListIndex(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"Change:Two", "Click:Two", "Change:free text"}));
}

TEST_F(FormsEvents, GeometryIsInTwipsAndReadsBackAsSet)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    const double tpp = twipsPerPixelX();
    box.Move(1500, 300, 1200, 285);
    EXPECT_EQ(box.widget()->x(), static_cast<int>(std::lround(1500 / tpp)));
    EXPECT_DOUBLE_EQ(box.Left(), 1500);
    EXPECT_DOUBLE_EQ(box.Height(), 285);
    box.widget()->move(10, 10);  // moved by Qt: read from the pixels
    EXPECT_DOUBLE_EQ(box.Left(), 10 * tpp);
}

TEST_F(FormsEvents, CommandGuardRefusesASecondRunFromInsideDoEvents)
{
    bool busy = false;
    int runs = 0;
    std::function<void()> command = [&] {
        CommandGuard guard(busy);
        if (!guard) return;
        ++runs;
        if (runs == 1) command();  // as a Cancel click inside DoEvents would
        DoEvents();
    };
    command();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(busy);
}

TEST_F(FormsEvents, ScreenPointerIsOneValue)
{
    screen.setMousePointer(Pointer::Hourglass);
    EXPECT_EQ(screen.MousePointer(), 11);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    screen.setMousePointer(Pointer::Hourglass);
    screen.setMousePointer(Pointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormsEvents, ControlPointerShowsItsShapeAndTheArrowForAnyOtherValue)
{
    Form f(screen, "frmA");
    TextBox box(f, "txtA");
    const struct {
        int pointer;
        Qt::CursorShape shape;
    } cases[] = {
        {Pointer::Arrow, Qt::ArrowCursor},
        {Pointer::IBeam, Qt::IBeamCursor},
        {4, Qt::ArrowCursor},
        {Pointer::SizeNS, Qt::SizeVerCursor},
        {Pointer::Hourglass, Qt::WaitCursor},
        {Pointer::ArrowHourglass, Qt::BusyCursor},
        {15, Qt::SizeAllCursor},
        {Pointer::Link, Qt::PointingHandCursor},
        {16, Qt::ArrowCursor},
        {99, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        box.setMousePointer(c.pointer);
        EXPECT_EQ(box.MousePointer(), c.pointer);
        EXPECT_EQ(box.widget()->cursor().shape(), c.shape) << "pointer " << c.pointer;
    }
    box.setMousePointer(Pointer::Default);
    EXPECT_FALSE(box.widget()->testAttribute(Qt::WA_SetCursor));
}

}  // namespace

namespace {

// A box that takes no "%" and at most `limit` characters, by its own filter or by its hook.
struct LimitedBox {
    LimitedBox(Form& f, const char* name, int limit, bool hooked) : box(f, name)
    {
        box.setMaxLength(limit);
        auto refuse = [](int& k) {
            if (k == '%') k = 0;
        };
        if (!hooked) {
            box.KeyPress += [refuse](int& k) { refuse(k); };
            return;
        }
        box.setPasteHook([refuse](const std::string& text, int start, int length,
                                  const std::string& pasted) -> std::optional<TextBox::PasteResult> {
            for (char c : pasted) {
                int k = static_cast<unsigned char>(c);
                refuse(k);
                if (k == 0) return std::nullopt;
            }
            std::string t = text;
            t.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), pasted);
            return TextBox::PasteResult{t, start + static_cast<int>(pasted.size())};
        });
    }
    TextBox box;
};

}  // namespace

// A paste longer than the box takes keeps the characters that fit, the
// selection counted as replaced, by the box's own filter and by a paste hook
// alike; a refused character among them, or in the part cut off (up to a line
// break, which ends the paste), still refuses the whole paste.
TEST_F(FormsEvents, APasteKeepsTheCharactersThatFit)
{
    const struct Case {
        const char* before;
        int selStart, selLength;
        const char* pasted;
        const char* after;
    } cases[] = {
        {"", 0, 0, "WXYZ12", "WXYZ"},     {"AB", 2, 0, "WXYZ12", "ABWX"}, {"ABC", 1, 1, "123456", "A12C"},
        {"ABCD", 0, 4, "123456", "1234"}, {"ABCD", 4, 0, "12", "ABCD"},   {"", 0, 0, "W%", ""},
        {"", 0, 0, "WXY%", ""},           {"", 0, 0, "12\n34", "12"},     {"AB", 2, 0, "WXY%", "AB"},
        {"", 0, 0, "WXYZ%", ""},          {"AB", 1, 0, "WX%", "AB"},      {"ABC", 0, 3, "1234\n%", "1234"},
    };
    for (bool hooked : {false, true}) {
        Form f(screen, "frmTest");
        LimitedBox limited(f, "txtA", 4, hooked);
        TextBox& box = limited.box;
        showActive(f);
        box.SetFocus();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hooked ? "hook: " : "filter: ") + c.before + " + " + c.pasted);
            box.setText(c.before);
            box.setSelStart(c.selStart);
            box.setSelLength(c.selLength);
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            QTest::keyClick(box.widget(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box.Text(), c.after);
        }
    }
}

// Whatever a handler throws is reported through the screen, with the control
// (or the form) and the event it was in, and the raise goes on with the next
// handler: nothing leaves the event, for every kind of control.
TEST_F(FormsEvents, AFaultInAHandlerIsReportedAndGoesNoFurther)
{
    std::vector<std::string> reported;
    screen.setHandlerFaultReport([&](const std::string& sub, std::exception_ptr fault) {
        try {
            std::rethrow_exception(fault);
        } catch (const std::exception& e) {
            reported.push_back(sub + ": " + e.what());
        }
    });
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    CommandButton button(f, "cmdA");
    CheckBox check(f, "chkA");
    OptionButton option(f, "optA", 0);
    ComboBox combo(f, "cboA");
    ScrollBar bar(f, "scrA", ScrollBar::Orientation::Horizontal);
    Timer timer(f, "tmrA");
    timer.setInterval(0);
    combo.AddItem("one");
    combo.AddItem("two");
    box.Move(0, 0, 1200, 300);
    button.Move(0, 400, 1200, 300);
    button.setVisible(true);
    box.setVisible(true);
    int after = 0;
    auto fail = [&](auto& event) {
        event += [](auto&&...) { throw std::runtime_error("broken"); };
        event += [&after](auto&&...) { ++after; };
    };
    const struct Case {
        const char* sub;
        std::function<void()> arm, raise;
    } cases[] = {
        {"txtA_KeyPress of frmTest", [&] { fail(box.KeyPress); },
         [&] {
             box.SetFocus();
             QTest::keyClick(box.widget(), Qt::Key_A);
         }},
        // The KeyPress that failed above refuses every key from then on.
        {"txtA_Change of frmTest",
         [&] {
             box.KeyPress.clear();
             fail(box.Change);
         },
         [&] { QTest::keyClick(box.widget(), Qt::Key_B); }},
        {"cmdA_Click of frmTest", [&] { fail(button.Click); },
         [&] { QTest::mouseClick(button.widget(), Qt::LeftButton); }},
        {"cmdA_MouseDown of frmTest", [&] { fail(button.MouseDown); },
         [&] { QTest::mouseClick(button.widget(), Qt::LeftButton); }},
        {"chkA_Click of frmTest", [&] { fail(check.Click); }, [&] { check.setValue(1); }},
        {"optA_Click of frmTest", [&] { fail(option.Click); }, [&] { option.setValue(true); }},
        {"cboA_Click of frmTest", [&] { fail(combo.Click); }, [&] { combo.setListIndex(1); }},
        {"scrA_Change of frmTest", [&] { fail(bar.Change); }, [&] { bar.setValue(bar.Value() + 1); }},
        {"tmrA_Timer of frmTest",
         [&] {
             fail(timer.Elapsed);
             timer.setInterval(1);
         },
         [&] {
             // Until the timer has fired once, however busy the machine.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return std::find(reported.begin(), reported.end(), "tmrA_Timer of frmTest: broken") !=
                            reported.end();
                 },
                 60000))
                 << "the timer never fired";
             timer.setInterval(0);
         }},
        {"Form_Resize of frmTest", [&] { fail(f.Resize); }, [&] { f.widget()->resize(420, 310); }},
        {"txtA_LostFocus of frmTest",
         [&] {
             fail(box.LostFocus);
             box.SetFocus();
         },
         [&] { button.SetFocus(); }},
    };
    showActive(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        reported.clear();
        after = 0;
        c.arm();
        c.raise();
        QApplication::processEvents();
        // Handlers armed for the cases before may be raised again on the way.
        EXPECT_NE(std::find(reported.begin(), reported.end(), std::string(c.sub) + ": broken"), reported.end());
        EXPECT_GE(after, 1) << "the next handler still ran";
    }
    // With nowhere to report, the fault goes on up as before.
    screen.setHandlerFaultReport({});
    Form bare(screen, "frmBare");
    CommandButton lone(bare, "cmdB");
    lone.Click += [] { throw std::runtime_error("up"); };
    EXPECT_THROW(lone.Click(), std::runtime_error);
}

// After a handler's fault the raiser reads the event's safe result, whatever
// the handler had set before it failed and whatever a later handler sets: the
// key swallowed or refused, the window kept; a paste whose filter fails goes
// nowhere. Each fault is told once.
TEST_F(FormsEvents, AFaultLeavesTheEventsSafeResult)
{
    int told = 0;
    screen.setHandlerFaultReport([&](const std::string&, std::exception_ptr) { ++told; });
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    box.Move(0, 0, 1200, 300);
    box.setVisible(true);
    showActive(f);
    const auto throwing = [](auto&&...) { throw std::runtime_error("broken"); };
    const struct Case {
        const char* name;
        std::function<void()> arm;
        Qt::Key key;
        bool keyDown;  // a KeyDown's fault: no KeyPress follows
    } keys[] = {
        // The character let through (upper-cased) before the fault.
        {"KeyPress",
         [&] {
             box.KeyPress += [](int& k) {
                 k = 'X';
                 throw std::runtime_error("broken");
             };
         },
         Qt::Key_X, false},
        {"the form's KeyPress", [&] { f.KeyPress += throwing; }, Qt::Key_X, false},
        // Delete reaches KeyDown alone: not swallowed, it would take the 2.
        {"KeyDown", [&] { box.KeyDown += throwing; }, Qt::Key_Delete, true},
        {"the form's KeyDown", [&] { f.KeyDown += throwing; }, Qt::Key_Delete, true},
        // A key that types a character goes no further either: a filter that
        // types the key itself (as the row boxes' does) never sees it.
        {"KeyDown, a Backspace", [&] { box.KeyDown += throwing; }, Qt::Key_Backspace, true},
        {"the form's KeyDown, a digit", [&] { f.KeyDown += throwing; }, Qt::Key_5, true},
        // A later handler that lets the key through does not undo the fault.
        {"KeyPress, then a handler that lets it in",
         [&] {
             box.KeyPress += throwing;
             box.KeyPress += [](int& k) { k = 'Y'; };
         },
         Qt::Key_X, false},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(c.name);
        box.KeyPress.clear();
        box.KeyDown.clear();
        f.KeyPress.clear();
        f.KeyDown.clear();
        f.setKeyPreview(true);
        box.setText("12");
        box.SetFocus();
        box.setSelStart(1);
        told = 0;
        c.arm();
        int pressed = 0;
        box.KeyPress += [&pressed](int&) { ++pressed; };
        QTest::keyClick(box.widget(), c.key);
        EXPECT_EQ(box.Text(), "12");
        EXPECT_EQ(told, 1);
        if (c.keyDown) {
            EXPECT_EQ(pressed, 0) << "no KeyPress after the KeyDown that failed";
        }
    }
    box.KeyPress.clear();
    box.KeyDown.clear();
    f.KeyPress.clear();
    f.KeyDown.clear();

    // A paste whose filter fails: the box as it was.
    box.setPasteHook([](const std::string&, int, int, const std::string&) -> std::optional<TextBox::PasteResult> {
        throw std::runtime_error("broken");
    });
    told = 0;
    box.setText("12");
    box.setSelStart(2);
    QApplication::clipboard()->setText(QStringLiteral("34"));
    QTest::keyClick(box.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(told, 1);

    // Events without a result. A Change that fails gives the box back what it
    // showed before the edit, with the Change that lets the window hold it
    // again; the next key goes on from there.
    box.setPasteHook({});
    TextBox other(f, "txtB");
    other.Move(0, 400, 1200, 300);
    other.setVisible(true);
    std::vector<std::string> changes;
    bool failChange = false;
    box.Change += [&] {
        changes.push_back(box.Text());
        if (std::exchange(failChange, false)) throw std::runtime_error("broken");
    };
    box.setText("12");
    box.SetFocus();
    box.setSelStart(2);
    changes.clear();
    told = 0;
    failChange = true;
    QTest::keyClick(box.widget(), Qt::Key_5);
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(changes, (std::vector<std::string>{"125", "12"}));
    EXPECT_EQ(told, 1);
    QTest::keyClick(box.widget(), Qt::Key_5);
    EXPECT_EQ(box.Text(), "125") << "the next key goes in at the caret";

    // Leaving rules that fail give back what the box showed as it was
    // entered, or as code set it since; rules that hold keep the edit.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "holding");
        other.SetFocus();
        box.setText("0.0");
        box.SetFocus();
        box.SelectAll();
        for (const Qt::Key k : {Qt::Key_Minus, Qt::Key_4, Qt::Key_0}) QTest::keyClick(box.widget(), k);
        ASSERT_EQ(box.Text(), "-40");
        box.LostFocus.clear();
        if (fails) box.LostFocus += throwing;
        changes.clear();
        told = 0;
        other.SetFocus();
        EXPECT_EQ(box.Text(), fails ? "0.0" : "-40");
        EXPECT_EQ(changes, fails ? std::vector<std::string>{"0.0"} : std::vector<std::string>{});
        EXPECT_EQ(told, fails ? 1 : 0);
    }
    box.LostFocus.clear();
    box.Change.clear();

    // The question or the unload that fails keeps the window, by the user's close and by code.
    for (const bool inQuery : {true, false}) {
        SCOPED_TRACE(inQuery ? "QueryUnload" : "Unload");
        f.QueryUnload.clear();
        f.Unload.clear();
        if (inQuery) {
            f.QueryUnload += [](int& cancel, UnloadMode) {
                cancel = 0;
                throw std::runtime_error("broken");
            };
            f.QueryUnload += [](int& cancel, UnloadMode) { cancel = 0; };
        } else {
            f.Unload += [](int& cancel) {
                cancel = 0;
                throw std::runtime_error("broken");
            };
        }
        told = 0;
        EXPECT_FALSE(f.widget()->close());
        EXPECT_FALSE(f.unload());
        EXPECT_TRUE(f.isLoaded());
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(told, 2);
    }
    f.QueryUnload.clear();
    f.Unload.clear();
    EXPECT_TRUE(f.unload());
}

// An edit the box's leaving rules have still to see: the user's keys and
// Undo make one, text set by code does not; the box left (by the focus, or
// by its rules run where it stands) or entered again holds none.
TEST_F(FormsEvents, ABoxKnowsAnEditItsLeavingHasNotSeen)
{
    Form f(screen, "frmTest");
    TextBox a(f, "txtA");
    TextBox b(f, "txtB");
    a.Move(0, 0, 1500, 300);
    b.Move(0, 450, 1500, 300);
    showActive(f);
    a.SetFocus();
    QApplication::processEvents();
    a.setText("12");
    EXPECT_FALSE(a.EditedSinceEntered()) << "text set by code";
    QTest::keyClick(a.widget(), Qt::Key_5);
    EXPECT_TRUE(a.EditedSinceEntered());
    leaveFocusedBox(nullptr, true);
    EXPECT_FALSE(a.EditedSinceEntered()) << "its leaving rules have run";
    EXPECT_TRUE(a.widget()->hasFocus());
    QTest::keyClick(a.widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(a.EditedSinceEntered()) << "an Undo is the user's edit";
    b.SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(b.EditedSinceEntered());
    a.SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(a.EditedSinceEntered()) << "entered again";
}

// The focus given back by code to the box that holds it raises no GotFocus,
// and the box is entered all the same: its whole text is selected, so the
// next key replaces it.
TEST_F(FormsEvents, FocusGivenBackToTheBoxThatHoldsItSelectsItsText)
{
    Form f(screen, "frmTest");
    TextBox a(f, "txtA");
    showActive(f);
    a.SetFocus();
    QApplication::processEvents();
    a.setText("0.0");
    a.setSelStart(3);
    int entries = 0;
    a.GotFocus += [&] { ++entries; };
    a.SetFocus();
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(a.SelStart(), 0);
    EXPECT_EQ(a.SelLength(), 3);
    QTest::keyClick(a.widget(), Qt::Key_5);
    EXPECT_EQ(a.Text(), "5");
}
