// What an input method hands a box (a dead key, a compose sequence, an IME
// commit) takes the road a typed key takes: KeyPress sees each character, a
// box that refuses a letter refuses it, a box that takes text takes it, and
// text still being composed is never stored. A text box takes a commit of
// more than one character as one text, whole or not at all, as a paste. Checked for every kind of box that
// takes text, plain, locked, and with read-only toggled on and off again
// (toggling it turns Qt's input methods back on).

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"

using namespace quella::forms;

namespace {

// Text being composed (shown by the input method under the caret), and text committed.
void Compose(QWidget* w, const QString& preedit)
{
    QInputMethodEvent e(preedit, {});
    QApplication::sendEvent(w, &e);
}
void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// The roads by which an input method gives characters: a commit of one
// character, and a dead key (composing "´") then the letter that completes it.
struct Road {
    const char* name;
    std::function<void(QWidget*)> give;
    std::u32string characters;  // what KeyPress is asked about
    bool whole = false;         // more than one character at once
};

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = {
        {"commit \u00e9", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00e9")); }, U"\u00e9"},
        {"commit \u00b2", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00b2")); }, U"\u00b2"},
        {"commit \u00e9\u00b3 at once", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00e9\u00b3")); },
         U"\u00e9\u00b3", true},
        {"dead key \u00b4 then e",
         [](QWidget* w) {
             Compose(w, QString::fromUtf8("\u00b4"));
             Commit(w, QString::fromUtf8("\u00e9"));
         },
         U"\u00e9"},
    };
    return roads;
}

// A box of each kind that takes text, with its text and its set-up.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<Control>(Form&)> make;
    std::function<std::string(Control&)> text;
    std::function<void(Control&, const std::string&)> setText;
    std::function<void(Control&, bool)> lock;
    Event<>& (*change)(Control&);
    Event<int&>& (*keyPress)(Control&);
    bool judgesWhole = false;  // a text box judges a commit of several characters as one text
};

template <class Box>
Kind KindOf(const char* name, std::function<std::unique_ptr<Control>(Form&)> make)
{
    return {name,
            std::move(make),
            [](Control& c) { return static_cast<Box&>(c).Text(); },
            [](Control& c, const std::string& t) {
                static_cast<Box&>(c).setText(t);
                static_cast<Box&>(c).setSelStart(static_cast<int>(t.size()));
            },
            [](Control& c, bool on) { static_cast<Box&>(c).setLocked(on); },
            [](Control& c) -> Event<>& { return static_cast<Box&>(c).Change; },
            [](Control& c) -> Event<int&>& { return c.KeyPress; },
            std::is_same_v<Box, TextBox>};
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        KindOf<TextBox>("text box", [](Form& f) { return std::make_unique<TextBox>(f, "txtA"); }),
        KindOf<TextBox>("multi-line text box", [](Form& f) { return std::make_unique<TextBox>(f, "txtA", -1, true); }),
        KindOf<ComboBox>("editable combo",
                         [](Form& f) { return std::make_unique<ComboBox>(f, "cboA", -1, ComboStyle::DropdownCombo); }),
    };
    return kinds;
}

// What the box has been through before the input method speaks.
enum class Lock { Never, Locked, LockedThenUnlocked };

class InputMethodRoads : public ::testing::Test {
protected:
    void SetUp() override { quella::testing::qtApp(); }
    // Shows the form and waits until it is the active window, so the box can have the focus.
    static void showActive(Form& f)
    {
        f.widget()->resize(300, 200);
        f.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    }
    Screen screen;
};

// A number box (its KeyPress refuses all but digits) and a text box: the
// number box keeps its text and fires no Change; the text box takes the
// characters at the caret through one Change each (a text box takes a commit of
// several as one edit); a locked box takes nothing; KeyPress sees every
// committed character as it sees a typed key, and a text box's commit of
// several as a paste tries them: up to the one refused, none in a locked box.
TEST_F(InputMethodRoads, ACommittedCharacterGoesThroughKeyPressAsATypedOne)
{
    for (const Kind& kind : Kinds())
        for (const Lock lock : {Lock::Never, Lock::Locked, Lock::LockedThenUnlocked})
            for (const bool numberBox : {true, false})
                for (const Road& road : Roads()) {
                    SCOPED_TRACE(std::string(kind.name) + ", lock " + std::to_string(static_cast<int>(lock)) +
                                 (numberBox ? ", number box, " : ", text box, ") + road.name);
                    Form f(screen, "frmTest");
                    std::unique_ptr<Control> box = kind.make(f);
                    showActive(f);
                    box->SetFocus();
                    kind.setText(*box, "4.0");
                    if (lock != Lock::Never) kind.lock(*box, true);
                    if (lock == Lock::LockedThenUnlocked) kind.lock(*box, false);
                    std::u32string asked;
                    kind.keyPress(*box) += [&](int& k) {
                        asked += static_cast<char32_t>(k);
                        if (numberBox && (k < '0' || k > '9') && k != '.') k = 0;
                    };
                    std::vector<std::string> changes;
                    kind.change(*box) += [&] { changes.push_back(kind.text(*box)); };

                    road.give(box->widget());

                    const bool whole = road.whole && kind.judgesWhole;
                    std::u32string tried = road.characters;
                    if (whole && lock == Lock::Locked) tried.clear();
                    if (whole && numberBox && lock != Lock::Locked) tried.resize(1);
                    EXPECT_EQ(asked, tried) << "KeyPress sees each committed character";
                    const bool takes = !numberBox && lock != Lock::Locked;
                    std::string expected = "4.0";
                    if (takes)
                        for (char32_t c : road.characters) expected += QString::fromUcs4(&c, 1).toStdString();
                    EXPECT_EQ(kind.text(*box), expected);
                    EXPECT_EQ(changes.size(), takes ? (whole ? 1u : road.characters.size()) : 0u);
                    if (!changes.empty()) {
                        EXPECT_EQ(changes.back(), expected);
                    }
                }
}

// Text being composed is the input method's, not the box's: it fires no
// Change and is not in the text, so leaving the box in the middle of a dead-key
// sequence stores nothing of it. A KeyPress that replaces the character changes
// what goes in, as for a typed key, and the committed run is one Undo step.
TEST_F(InputMethodRoads, ComposingTextIsNeverStoredAndACommitIsATypedEdit)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtTitle");
    showActive(f);
    box.SetFocus();
    box.setText("Caf");
    box.setSelStart(3);
    int changes = 0;
    box.Change += [&] { ++changes; };
    box.KeyPress += [](int& k) {
        if (k == 0xE9) k = 0xC9;  // é to É
    };
    Compose(box.widget(), QString::fromUtf8("\u00b4"));
    EXPECT_EQ(box.Text(), "Caf");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(box.CanUndo());
    Commit(box.widget(), QString::fromUtf8("\u00e9s"));
    EXPECT_EQ(box.Text(), "Caf\u00c9s");
    EXPECT_EQ(box.SelStart(), 5);
    EXPECT_EQ(changes, 1) << "a commit of two characters is one edit";
    QTest::keyClicks(box.widget(), "!");
    EXPECT_EQ(box.Text(), "Caf\u00c9s!");
    box.Undo();
    EXPECT_EQ(box.Text(), "Caf") << "the commit and the keys after it are one run of typing";
}

// A box with a length limit keeps it for committed characters too.
TEST_F(InputMethodRoads, ACommitKeepsTheBoxLengthLimit)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.setMaxLength(4);
    box.setText("ab");
    box.setSelStart(2);
    Commit(box.widget(), QString::fromUtf8("\u00e9\u00e8\u00ea"));
    EXPECT_EQ(box.Text(), "ab\u00e9\u00e8");
}

// A box whose KeyPress works out the whole text of each key and types it
// itself (and sets the key to 0): a paste whose every character it types goes
// in as one edit with one Change; one it refuses leaves the box and its record
// as they were, with no Change to store anything.
TEST_F(InputMethodRoads, APasteIsAllOrNothingAlsoWhereTheFilterTypesTheKeysItself)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    showActive(f);
    box.SetFocus();
    box.KeyPress += [&](int& k) {
        if (k == 8 || k == 22) return;
        const bool digit = k >= '0' && k <= '9';
        const std::string t = box.Text();
        const int s = box.SelStart(), l = box.SelLength();
        const std::string next =
            t.substr(0, static_cast<std::size_t>(s)) + static_cast<char>(k) + t.substr(static_cast<std::size_t>(s + l));
        k = 0;
        if (digit) box.typeText(next, s + 1);
    };
    std::vector<std::string> stored;
    box.Change += [&] { stored.push_back(box.Text()); };
    box.setText("5");
    box.setSelStart(1);
    stored.clear();
    box.paste("12");
    EXPECT_EQ(box.Text(), "512");
    EXPECT_EQ(stored, std::vector<std::string>{"512"});
    for (const char* refused : {"3a", "a3", "3\u00e9", "4.0\u00b3"}) {
        SCOPED_TRACE(refused);
        stored.clear();
        box.paste(refused);
        EXPECT_EQ(box.Text(), "512");
        EXPECT_TRUE(stored.empty()) << "nothing stored";
    }
    box.Undo();
    EXPECT_EQ(box.Text(), "5") << "the refused pastes left the paste that went in as the step to undo";
}

// Ctrl with any letter leaves the text as it was (Ctrl+H is no Backspace,
// Ctrl+M no new line), in a text box, a multi-line one and an editable combo,
// also where the filter does the Backspace itself: KeyDown hears the key,
// KeyPress hears no code from it, and Backspace itself still deletes.
TEST_F(InputMethodRoads, CtrlWithALetterEditsNothing)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Form f(screen, "frmTest");
        std::unique_ptr<Control> box = kind.make(f);
        showActive(f);
        box->SetFocus();
        kind.setText(*box, "12.5");
        std::vector<int> asked;
        kind.keyPress(*box) += [&](int& k) {
            asked.push_back(k);
            if (k != 8) return;
            // A filter that works out a Backspace itself.
            const std::string t = kind.text(*box);
            if (!t.empty()) kind.setText(*box, t.substr(0, t.size() - 1));
            k = 0;
        };
        bool ctrlH = false;
        box->KeyDown += [&](int& code, int shift) { ctrlH = ctrlH || (code == 'H' && shift == 2); };
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) {
            if (key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z) continue;  // the clipboard and Undo
            QTest::keyClick(box->widget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
            EXPECT_EQ(kind.text(*box), "12.5") << "Ctrl+" << static_cast<char>(key);
        }
        EXPECT_TRUE(ctrlH) << "KeyDown hears Ctrl+H";
        EXPECT_EQ(std::find(asked.begin(), asked.end(), 8), asked.end()) << "KeyPress hears no Backspace";
        kind.setText(*box, "12.5");  // the caret back at the end (Ctrl+A selected the whole text)
        QTest::keyClick(box->widget(), Qt::Key_Backspace);
        EXPECT_EQ(kind.text(*box), "12.");
    }
}

}  // namespace
