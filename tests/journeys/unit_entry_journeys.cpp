// What a box shows and takes is the number meant, in the unit and wording
// beside it: a whole-number box shown in a coarser unit takes the decimals
// that unit needs, and one that takes no decimals says so rather than run the
// digits on; the tree builder's calculated spacings, the Solution grid and the
// preview's Zoom box show what their neighbours and the user gave.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/saved_projects.h"

#include "platform/pagecanvas/qt/page_view.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "reports/report_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* WholeNumbersOnly = "This entry takes whole numbers only.";

struct UnitEntryJourney : Journey {
    using Journey::Journey;
    // A project in that unit system opened with Ctrl+O as the session's first action.
    fs::path OpenChain(int unitSystem, const std::function<void(Project&)>& edit = {})
    {
        Start();
        Main()->resize(1400, 900);
        Settle();
        const fs::path file = WriteRunnableChain(home / "UNITS.qlw", edit, unitSystem);
        Open(file);
        return file;
    }
    std::string LabelText(const char* window, const char* name, int index) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) return "<no window>";
        for (QLabel* l : form->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (const forms::Control* c = forms::controlOf(l); c && c->Index() == index)
                return l->text().trimmed().toStdString();
        return std::string("<no ") + name + ">";
    }
};

struct KeyCase {
    const char* what;
    int unitSystem;
    const char* toolName;
    const char* window;
    const char* tab;  // none: the pipe rows
    const char* box;
    int index;
    const char* typed;
    const char* shown;  // the box's text after the keys
    bool told;          // the decimal separator refused with the field's range
    std::function<double(const Project&)> stored;
    double expected;
    double tolerance;
};

// A decimal separator typed into a box that takes whole numbers never turns
// the digits around it into another number: the box shows the number as
// typed, or says it takes whole numbers and keeps what stood before the key.
TEST(UnitEntryJourney, ADecimalSeparatorIsTakenAsMeantOrRefusedAloud)
{
    const auto area = [](const Project& p) { return double(p.SystemData.AreaOfSprinklerOperation); };
    const auto endNode1 = [](const Project& p) { return TextToDouble(p.PipeDataRows[1].EndNode, "."); };
    const auto damping = [](const Project& p) { return double(p.CalculationData.InitialDampingFactor); };
    const char* gpd = "frmGPD";
    const char* calc = "frmCalculation";
    const KeyCase cases[] = {
        // Whole ft² shown in m² takes two decimals: 139.35 m² is the 1500 ft² meant.
        {"SI, area of operation in m²", 1, "ToolGPD", gpd, "System Data", "txtAreaOfSprinklerOperation", -1, "139.35",
         "139.35", false, area, 1500, 0.1},
        {"US, area of operation in ft²", 0, "ToolGPD", gpd, "System Data", "txtAreaOfSprinklerOperation", -1, "1500.",
         "1500", true, area, 1500, 0},
        {"a damping factor", 0, "ToolCalculation", calc, "Calculation", "txtInitialOscillationDampingFactor", -1, "4.",
         "4", true, damping, 4, 0},
        {"a node number", 0, "ToolEnterEditPipeData", "frmEEPipeData", nullptr, "txtENodeNumber", 1, "21.", "21", true,
         endNode1, 21, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        UnitEntryJourney j;
        const fs::path file = j.OpenChain(c.unitSystem);
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(c.toolName)));
        if (c.tab) {
            ASSERT_TRUE(j.ClickTab(c.window, QString::fromLatin1(c.tab)));
        }
        forms::TextBox* box = j.TextBoxIn(c.window, c.box, c.index);
        ASSERT_NE(box, nullptr);
        if (c.told) j.dialogs.queueMessage(MsgResult::OK);
        j.TypeOver(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->Text(), c.shown);
        EXPECT_EQ(j.Told(WholeNumbersOnly), c.told ? 1 : 0);
        j.Save();
        EXPECT_NEAR(c.stored(ReadSavedProject(file)), c.expected, c.tolerance);
    }
}

// The Global Editor's list of the K-factors the nodes carry gives them in the
// unit its box shows, so the one picked finds its nodes and takes the new one.
TEST(UnitEntryJourney, TheGlobalEditorsCurrentKFactorsAreInTheBoxsUnit)
{
    UnitEntryJourney j;
    const fs::path file = j.OpenChain(1);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
    Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewKFactor")));
    // The end node's K 5.6, with the box on L/min per bar^0.5.
    QWidget* selector = j.FindVisible(QStringLiteral("dimsoGlobalCurrentKFactor"));
    ASSERT_NE(selector, nullptr);
    ChooseUnit(j, selector, "L/min per bar^0.5");
    ASSERT_TRUE(PickRow(j, j.FindVisible(QStringLiteral("cmdGlobalCurrentKFactor")), "80.73"));
    forms::TextBox* current = j.TextBoxIn("frmEEPipeData", "txtGlobalCurrentKFactor");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Text(), "80.73");
    // The new value's box shows the project's SI unit: 115 L/min per bar^0.5 is K 7.977.
    j.TypeOver(j.TextBoxIn("frmEEPipeData", "txtGlobalNewKFactor"), QStringLiteral("115"));
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Click(j.FindVisible(QStringLiteral("cmdNodeExecute")));
    EXPECT_EQ(j.Told("1 change"), 1) << j.dialogs.messageTexts().back();
    j.Save();
    EXPECT_NEAR(TextToDouble(ReadSavedProject(file).PipeDataRows[3].EndKFactor.str(), "."), 115 * 0.0693659537, 0.001);
}

// In SI the tree builder's calculated spacings stand beside their boxes in
// metres, and the cross-main pipes it makes carry the fitting they count in
// their fittings text, which the report prints.
TEST(UnitEntryJourney, TheSiTreeBuilderShowsItsSpacingsInMetresAndNamesItsTees)
{
    UnitEntryJourney j;
    const fs::path file = j.OpenChain(1);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Tree Builder")));
    // Source 1, increment 1; the cross main 9 m, lines at most 3 m apart; each
    // side 6 m, its first head 1.2 m out, then at most every 2.4 m.
    const struct {
        const char* box;
        int index;
        const char* text;
    } typed[] = {
        {"txtCrossMaterila", -1, "4"},
        {"txtcrossdiameter", -1, "76.2"},  // 3 in
        {"txtTreeBranchMaterial", -1, "4"},
        {"txtTreeKFactor", -1, "80"},
        {"txtTreeSprinklerArea", -1, "12"},
        {"txtTreeBuilderNetWorkData", 0, "1"},
        {"txtTreeBuilderNetWorkData", 1, "1"},
        {"txtTreeBuilderNetWorkData", 3, "9"},
        {"txtTreeBuilderNetWorkData", 4, "3"},
        {"txtTreeBuilderNetWorkData", 5, "6"},
        {"txtTreeBuilderNetWorkData", 6, "6"},
        {"txtTreeBuilderNetWorkData", 7, "1.2"},
        {"txtTreeBuilderNetWorkData", 8, "1.2"},
        {"txtTreeBuilderNetWorkData", 9, "2.4"},
        {"txtTreeBuilderNetWorkData", 10, "2.4"},
    };
    for (const auto& t : typed) {
        forms::TextBox* b = j.TextBoxIn("frmEEPipeData", t.box, t.index);
        ASSERT_NE(b, nullptr) << t.box << "(" << t.index << ")";
        j.TypeOver(b, QString::fromLatin1(t.text));
    }
    // The open project's pipes are replaced.
    j.dialogs.queueMessage(MsgResult::No);
    j.Click(j.FindVisible(QStringLiteral("cmdTreeCreation")));
    // The plan rounds the line spacing to a tenth of a foot: 9.8 ft, 2.987 m.
    const std::pair<int, double> spacings[] = {{4, 9.8 * 0.3048}, {9, 2.4}, {10, 2.4}};
    for (const auto& [item, metres] : spacings) {
        const std::string shown = j.LabelText("frmEEPipeData", "lblTreeBuilderNetWorkData", item);
        EXPECT_NEAR(TextToDouble(shown, "."), metres, 0.001) << "item " << item << " reads " << shown;
    }
    j.Save();
    const Project saved = ReadSavedProject(file);
    // The feed pipe into the cross main counts a tee, and says so.
    EXPECT_EQ(saved.PipeDataRows[1].FittingCounts[3], 1);
    EXPECT_EQ(saved.PipeDataRows[1].StdFittings, "T");
}

// A hose project's Solution grid heads its flow column as the hoses' flow.
TEST(UnitEntryJourney, AHoseProjectsSolutionGridHeadsTheHoseFlow)
{
    UnitEntryJourney j;
    j.OpenChain(0, [](Project& p) { p.SystemData.PrimaryTypeOfDischarge = "Hose"; });
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    auto* grid = j.Find<QTableWidget>(QStringLiteral("MSFlexGridResults"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->item(0, 3), nullptr);
    EXPECT_EQ(grid->item(0, 3)->text().trimmed().toStdString(), "Hose Flow (gpm)");
}

// The preview's Zoom box takes the number typed: 5 and Return zoom to 5 %,
// 0 to the least, 1 %; a number of its list is not completed from what is typed.
TEST(UnitEntryJourney, ThePreviewZoomIsTheNumberTyped)
{
    TempFolder root;
    UnitEntryJourney j(WriteCalculatedReportProjectIn(root.Path()).string());
    j.Start();
    const auto [view, zoom] = j.OpenPreview();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->lineEdit(), nullptr);
    const std::pair<const char*, int> typed[] = {{"5", 5}, {"0", 1}, {"15", 15}, {"150", 150}};
    for (const auto& [text, percent] : typed) {
        SCOPED_TRACE(text);
        Journey::Click(zoom->lineEdit());
        SelectWithTheKeysAndType(zoom->lineEdit(), QString::fromLatin1(text));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(view->zoom(), percent);
        EXPECT_EQ(zoom->currentText().toStdString(), text);
    }
}

}  // namespace
}  // namespace quella::testing
