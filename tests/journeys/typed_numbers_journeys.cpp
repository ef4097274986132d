// Numbers as a user types them on a desktop of another country: the report
// windows' page and zoom boxes take digits only by every road, the other
// decimal separator is refused with a word (the keypad's decimal key types the
// program's decimal character), the Global Editor
// finds the nodes of a current value given in SI, and the small rules of the
// hints, the units dialog, the fire pump boxes and the help window; every
// number the pipe data rows show is written in the locale's decimal character.

#include "installed_dependency.h"
#include "journeys/input_method_keys.h"
#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/number_locale.h"
#include "journeys/saved_projects.h"

#include "platform/forms/form.h"
#include "project/fieldattributes.h"
#include "project/numbers.h"
#include "project/records.h"
#include "services/control_walk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

std::string Panel(const Journey& j, int n)
{
    auto* label = j.Find<QLabel>(QStringLiteral("panel%1").arg(n));
    return label ? label->text().toStdString() : std::string();
}

void AltGr(QWidget* w, Qt::Key key, const char* character)
{
    QTest::sendKeyEvent(QTest::Click, w, key, QString::fromUtf8(character), Qt::ControlModifier | Qt::AltModifier);
    Settle(5);
}

// The roads by which a character no number holds comes at a box.
struct Road {
    const char* name;
    std::function<void(QWidget*)> send;
};
const Road kRoads[] = {
    {"Alt+5", [](QWidget*) { Journey::AltWith(Qt::Key_5); }},
    {"AltGr+Q giving @", [](QWidget* w) { AltGr(w, Qt::Key_Q, "@"); }},
    {"a dead key and e", [](QWidget* w) { DeadKey(w, "\u00b4", "\u00e9"); }},
    {"an input method's \xC2\xB2", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00b2")); }},
    {"a paste of 5\xC3\xA9",
     [](QWidget* w) {
         QApplication::clipboard()->setText(QString::fromUtf8("5\u00e9"));
         QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
     }},
};

// Every editable list box of Report Options and Print Preview (the page boxes
// and the zoom) holds a whole number: no road puts another character into it,
// no entry completes what is typed, and a digit still goes in.
TEST(TypedNumbersJourney, TheReportWindowsPageAndZoomBoxesTakeDigitsOnly)
{
    ChainJourney j;
    j.OpenChain();
    int boxes = 0;
    for (const auto& [tool, window] :
         {std::pair{"ToolReportOptions", "frmReportOptions"}, {"ToolPreview", "frmPreview"}}) {
        QWidget* form = j.Bring(window, tool);
        ASSERT_NE(form, nullptr) << tool;
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            if (!box->isEditable() || !box->isVisible()) continue;
            ++boxes;
            SCOPED_TRACE(std::string(window) + " " + box->objectName().toStdString());
            QLineEdit* edit = box->lineEdit();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(box->completer(), nullptr) << "an entry completes what is typed";
            const QString typed =
                box->objectName() == QLatin1String("ToolZoom") ? QStringLiteral("75") : QStringLiteral("1");
            Journey::Click(edit);
            SelectWithTheKeysAndType(edit, typed);
            for (const Road& road : kRoads) {
                SCOPED_TRACE(road.name);
                if (QApplication::focusWidget() != edit) Journey::Click(edit);
                QTest::keyClick(edit, Qt::Key_End);
                road.send(edit);
                EXPECT_EQ(edit->text(), typed);
            }
            if (QApplication::focusWidget() != edit) Journey::Click(edit);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_0);
            EXPECT_EQ(edit->text(), typed + "0") << "a digit goes in";
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
    }
    EXPECT_EQ(boxes, 3) << "the mini preview's page box, and Print Preview's zoom and page boxes";

    // Print Preview zooms to what the box shows.
    const auto [view, zoom] = j.OpenPreview();
    ASSERT_TRUE(view && zoom);
    Journey::Click(zoom->lineEdit());
    SelectWithTheKeysAndType(zoom->lineEdit(), QStringLiteral("75"));
    DeadKey(zoom->lineEdit(), "\u00b4", "\u00e9");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    Settle(10);
    EXPECT_EQ(view->zoom(), 75);
}

// The other convention's separator, as a German keyboard's "," under a "."
// decimal character (and "." under ","), or the thousands mark of the locale,
// is refused, and told at once in the status bar: "1,250" typed is 1250 and
// "950,5" is 9505 with the word in sight, never 950.5 or 9505 unseen. The
// words stay while the user types on, and go as the focus leaves the box.
TEST(TypedNumbersJourney, TheOtherSeparatorIsRefusedWithAWord)
{
    for (const DecimalLocale& l : kDecimalLocales) {
        SCOPED_TRACE(l.locale);
        const NumberLocale locale(l.locale);
        QUELLA_NEEDS_INSTALLED(DecimalCharFromLocale() == l.decimal, std::string("the ") + l.locale + " locale");
        const QString other(QChar::fromLatin1(l.other));
        const std::string words = OtherSeparatorRefusedWords(l.decimal, true);
        // "head", the other separator (told, nothing typed), then "tail" (the words still in sight), then Tab.
        const auto typeAcross = [&](ChainJourney& j, forms::TextBox* box, const char* head, const char* tail) {
            Journey::TypeOver(box, QString::fromLatin1(head));
            Journey::Type(other);
            EXPECT_EQ(box->Text(), head) << "the separator is refused";
            EXPECT_EQ(Panel(j, 1), words) << "and told";
            Journey::Type(QString::fromLatin1(tail));
            EXPECT_EQ(box->Text(), std::string(head) + tail);
            EXPECT_EQ(Panel(j, 1), words) << "the words stay while the user types on";
            Journey::Key(Qt::Key_Tab);
            EXPECT_EQ(Panel(j, 1), "") << "and go as the focus leaves the box";
        };
        {
            ChainJourney j;
            j.OpenChain(1);
            QWidget* gpd = j.Bring("frmGPD", "ToolGPD");
            ASSERT_NE(gpd, nullptr);
            forms::TextBox* hose = j.TextBoxIn("frmGPD", "txtOutsideHoseStreamAllowance");
            ASSERT_NE(hose, nullptr);
            typeAcross(j, hose, "950", "5");
            j.Save();
            EXPECT_NEAR(ReadSavedProject(j.file).SystemData.OutsideHoseStreamAllowance, 9505 / 3.785411784, 1e-2);
        }
        {
            ChainJourney j;
            j.OpenChain(0);
            forms::TextBox* length = j.TextBoxIn("frmEEPipeData", "txtPipeLength", 2);
            ASSERT_NE(length, nullptr);
            typeAcross(j, length, "1", "250");
            j.Save();
            EXPECT_FLOAT_EQ(ReadSavedProject(j.file).PipeDataRows[2].Length, 1250.0f);
        }
    }
}

// The keypad's decimal key types the program's decimal character whatever the
// keyboard's layout puts on it: "3" keypad-decimal "5" is 3.5 under either locale.
TEST(TypedNumbersJourney, TheKeypadsDecimalKeyTypesTheDecimalCharacter)
{
    for (const DecimalLocale& l : kDecimalLocales) {
        SCOPED_TRACE(l.locale);
        const NumberLocale locale(l.locale);
        QUELLA_NEEDS_INSTALLED(DecimalCharFromLocale() == l.decimal, std::string("the ") + l.locale + " locale");
        ChainJourney j;
        j.OpenChain(0);
        forms::TextBox* length = j.TextBoxIn("frmEEPipeData", "txtPipeLength", 1);
        ASSERT_NE(length, nullptr);
        for (const Qt::Key key : {Qt::Key_Period, Qt::Key_Comma}) {
            Journey::TypeOver(length, QStringLiteral("3"));
            QTest::keyClick(length->widget(), key, Qt::KeypadModifier);
            Journey::Type(QStringLiteral("5"));
            EXPECT_EQ(length->Text(), std::string("3") + l.decimal + "5")
                << "keypad " << (key == Qt::Key_Period ? "." : ",");
        }
        EXPECT_EQ(Panel(j, 1), "");
        Journey::Key(Qt::Key_Tab);
        j.Save();
        EXPECT_FLOAT_EQ(ReadSavedProject(j.file).PipeDataRows[1].Length, 3.5f);
    }
}

// Under a "," locale every number the pipe data rows show is written with the
// decimal comma, in every column the window's rows hold (the flow at a
// sprinkler of the default K-factor and a device row's fittings among them),
// in US and in SI: a "." stands only as a grouping mark before the comma.
TEST(TypedNumbersJourney, EveryNumberThePipeDataRowsShowTakesTheLocalesDecimalComma)
{
    const DecimalLocale& l = kDecimalLocales[1];
    const NumberLocale locale(l.locale);
    QUELLA_NEEDS_INSTALLED(DecimalCharFromLocale() == l.decimal, std::string("the ") + l.locale + " locale");
    for (const int units : {0, 1}) {
        SCOPED_TRACE(units == 0 ? "US" : "SI");
        ChainJourney j;
        // Pipe 2 a meter: a device row beside the pipe rows.
        j.OpenChain(units, [](Project& p) { p.PipeDataRows[2].Material = MaterialMeter; });
        QWidget* window = j.FindVisible(QStringLiteral("frmEEPipeData"));
        ASSERT_NE(window, nullptr);
        const forms::Form* form = forms::formOfWindow(window);
        ASSERT_NE(form, nullptr);
        std::set<std::string> columns;
        for (forms::Control* c : EveryControl(*form)) {
            auto* box = dynamic_cast<forms::TextBox*>(c);
            if (!box || box->Index() < 1 || box->Index() > 3 || !box->widget()->isVisible()) continue;
            const std::string text = Trim(box->Text());
            const bool number = !text.empty() && text.find_first_not_of("0123456789.,-") == std::string::npos;
            if (!number || text.find_first_of(".,") == std::string::npos) continue;
            columns.insert(box->Name());
            const auto point = text.rfind('.'), comma = text.rfind(',');
            EXPECT_TRUE(point == std::string::npos || (comma != std::string::npos && comma > point))
                << box->Name() << "(" << box->Index() << ") shows " << text;
        }
        EXPECT_GE(columns.size(), 10u) << "the rows show their numbers";
    }
}

// Nodes at 14 ft and at 14.1 ft, 3 cm apart, in SI: the Global Editor's
// current-elevation list shows them as the rows do, 4.267 and 4.298 m, each
// once; each picked changes its own three ends and no other, as a typed 4.27
// does, while a typed 4.3 stands for both. The box keeps what the list shows
// and rounds what is typed finer. Saved and read back.
TEST(TypedNumbersJourney, GlobalEditByTwoElevationsWithin5cmInSiChangesTheNodesOfEach)
{
    const struct {
        const char* current;
        bool picked;
        const char* kept;  // what the box holds when it is left
        int at14, at141;   // ends changed at 14 ft and at 14.1 ft
    } cases[] = {
        {"4.267", true, "4.267", 3, 0}, {"4.298", true, "4.298", 0, 3},   {"4.27", false, "4.27", 3, 0},
        {"4.3", false, "4.3", 3, 3},    {"4.2984", false, "4.298", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picked ? "picked " : "typed ") + c.current);
        ChainJourney j;
        j.AnswerEveryQuestion();
        j.OpenChain(1, [](Project& p) {
            const float ends[3][2] = {{14, 14}, {14, 14.1f}, {14.1f, 14.1f}};
            for (std::size_t i = 1; i <= 3; ++i) {
                p.PipeDataRows[i].BegElevation = ends[i - 1][0];
                p.PipeDataRows[i].EndElevation = ends[i - 1][1];
            }
        });
        ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
        Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewElevation")));
        forms::TextBox* current = j.TextBoxIn("frmEEPipeData", "txtGlobalCurrentElevation");
        ASSERT_NE(current, nullptr);
        Journey::Click(current->widget());
        EXPECT_EQ(Panel(j, 2), "Range: -998.677 to 998.677") << "the decimals the list shows";
        EXPECT_EQ(Panel(j, 3), "Units: m");
        QWidget* picker = j.FindVisible(QStringLiteral("cmdGlobalCurrentElevation"));
        if (c.picked) {
            Journey::Click(picker);
            Settle(50);
            EXPECT_EQ(HelpListRows(j), (std::vector<std::string>{"4.267", "4.298"}));
            Journey::Key(Qt::Key_Escape);
            Settle(50);
            ASSERT_TRUE(PickRow(j, picker, c.current));
        } else {
            Journey::TypeOver(current, QString::fromLatin1(c.current));
        }
        Journey::TypeOver(j.TextBoxIn("frmEEPipeData", "txtGlobalNewElevation"), QStringLiteral("5"));
        EXPECT_EQ(current->Text(), c.kept);
        Journey::Click(j.FindVisible(QStringLiteral("cmdNodeExecute")));
        EXPECT_EQ(j.Told("The current Nodal Elevation you input"), 0);
        EXPECT_EQ(j.Told(std::to_string(c.at14 + c.at141) + " changes made"), 1);
        j.Save();
        const Project back = ReadSavedProject(j.file);
        int at14 = 0, at141 = 0;
        const float before[3][2] = {{14, 14}, {14, 14.1f}, {14.1f, 14.1f}};
        for (std::size_t i = 1; i <= 3; ++i)
            for (int side : {0, 1}) {
                const float now = side == 0 ? back.PipeDataRows[i].BegElevation : back.PipeDataRows[i].EndElevation;
                if (now == before[i - 1][side]) continue;
                EXPECT_NEAR(now, 5 / 0.3048, 1e-3) << "pipe " << i;
                ++(before[i - 1][side] == 14 ? at14 : at141);
            }
        EXPECT_EQ(at14, c.at14);
        EXPECT_EQ(at141, c.at141);
    }
}

// In SI the range hints of the pipe rows and of the node editor show the
// decimals their boxes keep: an elevation takes 998.67 m, and says so.
TEST(TypedNumbersJourney, SiRangeHintsShowTheDecimalsTheBoxesKeep)
{
    ChainJourney j;
    j.OpenChain(1);
    const struct {
        const char* window;
        const char* tool;
        const char* box;
        int index;
    } boxes[] = {
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtBElevation", 1},
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtEElevation", 2},
        {"frmNodalEditor", "ToolNodalEditor", "txtNodeElevation", 1},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        ASSERT_NE(j.Bring(b.window, b.tool), nullptr);
        forms::TextBox* box = j.TextBoxIn(b.window, b.box, b.index);
        ASSERT_NE(box, nullptr);
        Journey::Click(box->widget());
        EXPECT_EQ(Panel(j, 2), "Range: -998.67 to 998.67");
        Journey::TypeOver(box, QStringLiteral("998.67"));
        Journey::Key(Qt::Key_Tab);
        EXPECT_EQ(j.Told("Value is too"), 0);
        EXPECT_EQ(box->Text(), "998.67");
    }
}

// [Units] Metric as QUELLA.ini holds it; empty when it holds none.
std::string MetricSetting(const fs::path& ini)
{
    std::ifstream in(ini);
    std::string line, section, value;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') section = line;
        if (section == "[Units]" && line.rfind("Metric=", 0) == 0) value = line.substr(7);
    }
    return value;
}

// A click on the unit option already selected, then OK, runs the whole
// switch: [Units] Metric is written.
TEST(TypedNumbersJourney, TheUnitOptionAlreadySelectedThenOkWritesTheSetting)
{
    ChainJourney j;
    j.OpenChain(1);  // the project's SI; the settings still say US
    ASSERT_NE(MetricSetting(j.SettingsFile()), "1 'True");
    ASSERT_TRUE(ChooseUnitSystem(j, true));
    EXPECT_EQ(MetricSetting(j.SettingsFile()), "1 'True");
}

// The fire pump's boxes in SI: a pressure left far below the limit shows the
// limit rounded inward, and a typed third decimal is rounded, never cut.
TEST(TypedNumbersJourney, TheSiFirePumpBoxesRoundInward)
{
    ChainJourney j;
    j.AnswerEveryQuestion();
    j.OpenChain(1);
    ASSERT_NE(j.Bring("frmFirePump", "ToolPumpDB"), nullptr);
    forms::TextBox* pressure = j.TextBoxIn("frmFirePump", "Text2", 0);
    forms::TextBox* flow = j.TextBoxIn("frmFirePump", "Text1", 1);
    ASSERT_TRUE(pressure && flow);
    Journey::TypeOver(pressure, QStringLiteral("-99999"));
    Journey::Key(Qt::Key_Tab);
    EXPECT_EQ(j.Told("Value is too low"), 1);
    EXPECT_EQ(pressure->Text(), "-68940.67");
    Journey::TypeOver(flow, QStringLiteral("1892.706"));
    Journey::Key(Qt::Key_Tab);
    EXPECT_EQ(flow->Text(), "1892.71");
}

// The help window's Search tab, clicked, takes the words typed next; Escape
// closes the help window as it closes the help lists.
TEST(TypedNumbersJourney, TheHelpSearchTabTakesTheKeysAndEscapeCloses)
{
    ChainJourney j;
    j.OpenChain();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolContents")));
    QWidget* help = j.FindVisible(QStringLiteral("frmHelpViewer"));
    ASSERT_NE(help, nullptr);
    auto* tabs = help->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    help->activateWindow();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    Settle(20);
    EXPECT_EQ(QApplication::focusWidget(), help->findChild<QLineEdit*>(QStringLiteral("txtSearch")));
    Journey::Type(QStringLiteral("pump"));
    EXPECT_EQ(help->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->text(), "pump");
    Journey::Key(Qt::Key_Escape);
    Settle(20);
    EXPECT_FALSE(help->isVisible());
}

}  // namespace
}  // namespace quella::testing
