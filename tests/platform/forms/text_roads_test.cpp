// Every road a user brings a whole text into a box by goes through the box's
// rules as one text, all or nothing, as a paste does: its key filter or its
// paste hook, and its length. A text the box refuses is told as a refused
// paste and leaves the box, its record and its undo step as they were; one it
// takes goes in as one edit, one Change, that Ctrl+Z gives back and no Redo
// brings again. What the box shows is what its record holds, every road.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/text_roads.h"
#include "platform/forms/textbox.h"

using namespace quella::forms;
using quella::testing::TextRoad;
using quella::testing::TextRoads;

namespace {

// Takes a digit and one decimal point; refuses a comma with words.
bool TakesNumberKey(int k, const std::string& text)
{
    if (k >= '0' && k <= '9') return true;
    return k == '.' && text.find('.') == std::string::npos;
}

// A box as a window sets one up, and the record its Change stores.
struct Box {
    const char* name;
    std::function<std::unique_ptr<TextBox>(Form&, Screen&)> make;
};

std::unique_ptr<TextBox> NumberByFilter(Form& f, Screen& screen)
{
    auto box = std::make_unique<TextBox>(f, "txtNumber");
    box->setMaxLength(6);
    TextBox* b = box.get();
    box->KeyPress += [b, &screen](int& k) {
        if (k == 8 || TakesNumberKey(k, b->Text())) return;
        if (k == ',') {
            if (b->Pasting())
                screen.holdPasteRefusal("no comma");
            else
                screen.tellKeyRefused("no comma", b->widget());
        }
        k = 0;
    };
    return box;
}

// A box whose key filter refuses every key but a digit, the clipboard's
// included, and whose paste hook judges a paste whole.
std::unique_ptr<TextBox> NumberByHook(Form& f, Screen& screen)
{
    auto box = std::make_unique<TextBox>(f, "txtHooked");
    box->setMaxLength(6);
    box->KeyPress += [](int& k) {
        if (k != 8 && (k < '0' || k > '9')) k = 0;
    };
    box->setPasteHook([&screen](const std::string& text, int start, int length,
                                const std::string& pasted) -> std::optional<TextBox::PasteResult> {
        std::string t = text;
        t.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        for (char c : pasted)
            if (!TakesNumberKey(static_cast<unsigned char>(c), t)) {
                if (c == ',') screen.holdPasteRefusal("no comma");
                return std::nullopt;
            } else if (c == '.') {
                t += c;
            }
        std::string out = text;
        out.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), pasted);
        return TextBox::PasteResult{out, start + static_cast<int>(pasted.size())};
    });
    return box;
}

std::unique_ptr<TextBox> Text(Form& f, Screen&, bool multiLine)
{
    auto box = std::make_unique<TextBox>(f, "txtTitle", -1, multiLine);
    box->setMaxLength(multiLine ? 20 : 8);
    return box;
}

const Box kBoxes[] = {
    {"a number box by its key filter", NumberByFilter},
    {"a number box by its paste hook", NumberByHook},
    {"a text box of 8", [](Form& f, Screen& s) { return Text(f, s, false); }},
    {"a multi-line text box of 20", [](Form& f, Screen& s) { return Text(f, s, true); }},
};

// Each text brought after "3", the caret at the end: what each box shows
// then, in the order of kBoxes; nullptr where it refuses the text. A comma
// refused is told with its words.
struct Brought {
    const char* text;
    const char* shown[4];
};
const Brought kTexts[] = {
    {"12,5", {nullptr, nullptr, "312,5", "312,5"}},
    {"12.5", {"312.5", "312.5", "312.5", "312.5"}},
    {"ab", {nullptr, nullptr, "3ab", "3ab"}},
    {"130abc", {nullptr, nullptr, "3130abc", "3130abc"}},
    {"-5", {nullptr, nullptr, "3-5", "3-5"}},
    {"1e30", {nullptr, nullptr, "31e30", "31e30"}},
    {"12\n34 and more", {"312", "312", "312", "312\n34 and more"}},
    {"1234567890", {"312345", "312345", "31234567", "31234567890"}},
};

class BoxRoads : public ::testing::Test {
protected:
    void SetUp() override { quella::testing::qtApp(); }
    static void showActive(Form& f)
    {
        f.widget()->resize(400, 300);
        f.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    }
    Screen screen;
};

TEST_F(BoxRoads, EveryRoadIsJudgedByTheBoxsRulesAsOneText)
{
    std::vector<std::string> told;
    screen.setKeyRefusalTeller([&told](const std::string& words) {
        if (!words.empty()) told.push_back(words);
    });
    int roadsRun = 0;
    for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
        Form f(screen, "frmTest");
        std::unique_ptr<TextBox> box = kBoxes[b].make(f, screen);
        box->Move(0, 0, 3000, 900);
        std::string record;
        int changes = 0;
        box->Change += [&] {
            record = box->Text();
            ++changes;
        };
        showActive(f);
        box->SetFocus();
        QWidget* w = box->widget();
        for (const TextRoad& road : TextRoads())
            for (const Brought& t : kTexts) {
                SCOPED_TRACE(std::string(kBoxes[b].name) + ", " + road.name + " of \"" + t.text + "\"");
                box->setText("3");
                box->setSelStart(1);
                changes = 0;
                told.clear();
                if (!road.bring(w, QString::fromUtf8(t.text))) continue;
                ++roadsRun;
                const char* expected = road.closed ? nullptr : t.shown[b];
                EXPECT_EQ(box->Text(), expected ? expected : "3");
                EXPECT_EQ(record, box->Text()) << "the record holds what the box shows";
                EXPECT_EQ(changes, expected ? 1 : 0);
                const bool comma = !road.closed && !expected && std::string(t.text) == "12,5";
                EXPECT_EQ(told, comma ? std::vector<std::string>{"no comma"} : std::vector<std::string>{})
                    << "a refused comma is told once, as a refused paste";
                if (!expected) {
                    EXPECT_FALSE(box->CanUndo()) << "nothing went in to undo";
                    continue;
                }
                QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(box->Text(), "3") << "Ctrl+Z gives back the text before";
                EXPECT_EQ(record, "3");
                quella::testing::RedoRoads(w);
                EXPECT_EQ(box->Text(), "3") << "no Redo brings the edit again";
                EXPECT_EQ(record, "3");
            }
    }
    EXPECT_GT(roadsRun, 0);
    if (!QApplication::clipboard()->supportsSelection())
        std::printf("[ roads    ] no selection on %s: the middle button is tried on the X server's journeys\n",
                    qPrintable(QApplication::platformName()));
}

// A locked box takes a text by no road a user has (the widget's own edit,
// which no user reaches in a read-only widget, is code).
TEST_F(BoxRoads, ALockedBoxTakesNothingByAnyRoad)
{
    Form f(screen, "frmTest");
    TextBox box(f, "txtA");
    box.Move(0, 0, 3000, 300);
    int changes = 0;
    box.Change += [&] { ++changes; };
    showActive(f);
    box.SetFocus();
    box.setText("3");
    box.setLocked(true);
    changes = 0;
    for (const TextRoad& road : TextRoads()) {
        if (road.name == std::string("the widget's own edit")) continue;
        SCOPED_TRACE(road.name);
        road.bring(box.widget(), QStringLiteral("12"));
        EXPECT_EQ(box.Text(), "3");
    }
    EXPECT_EQ(changes, 0);
}

}  // namespace
