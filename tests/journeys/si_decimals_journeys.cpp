// Values that belong to the user and to the project shown: decimals typed in
// metres and square metres kept to the file and into the calculation, the Tree
// Builder's calculated figures of the project on the screen, and a network
// made in place of a calculated one keeping none of its results.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "project/builders.h"
#include "project/numbers.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PipeData = "frmEEPipeData";
constexpr const char* Calculation = "frmCalculation";
constexpr const char* SaveQuestion = "The project file has changed.";
constexpr double FeetPerMetre = 3.28083989501312;
constexpr double SquareFeetPerSquareMetre = 10.7639104167097;

struct ProjectShownJourney : Journey {
    void MainKey(Qt::Key key)
    {
        Main()->activateWindow();
        QTest::keyClick(Main(), key, Qt::ControlModifier);
        Settle();
    }
    // A label's caption, on whichever tab of its window; or the shown element of a label array.
    std::string Caption(const char* label, int index = -1) const
    {
        auto* l = index < 0 ? Find<QLabel>(QString::fromLatin1(label))
                            : FindElement<QLabel>(QString::fromLatin1(label), index);
        return l ? l->text().trimmed().toStdString() : std::string("<no ") + label + ">";
    }
    // The pipe data window in front, on the tab of that caption.
    void PipeDataTab(const char* tab)
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
        if (QWidget* w = FindVisible(QString::fromLatin1(PipeData))) w->activateWindow();
        Settle(5);
        ASSERT_TRUE(ClickTab(PipeData, QString::fromLatin1(tab))) << tab;
    }
};

// ---------------------------------------------------------------------------
// Decimals typed in SI units

// A chain 1-2-3-4 in SI, node 4 a K 5.6 sprinkler, with a density to spread
// over its area.
fs::path WriteSiChain(const fs::path& file)
{
    return WriteRunnableChain(
        file,
        [](Project& p) {
            p.SystemData.AreaOfSprinklerOperation = 1500;
            p.SystemData.MinimumDesiredDensity = 0.2f;
            p.CalculationData.MinDesiredDensity = 0.2f;
            p.PipeDataRows[3].EndSprinklerArea = 130;
        },
        1);
}

// Every box of a metre or square-metre field typed with two decimals in an SI
// session: left with Tab it shows what was typed, and the file holds the
// typed value converted, not the value a decimal short of it.
TEST(SiDecimalsJourney, TwoDecimalsTypedInMetresStayInTheBoxAndReachTheFile)
{
    struct Case {
        const char* window;
        const char* tab;  // of the pipe data window; none for another window
        const char* box;
        int index;  // a pipe row, a node editor row, a network item; -1: a single box
        const char* typed;
        double usPerShown;
        std::function<double(const Project&)> stored;
    };
    const Case cases[] = {
        {PipeData, "Pipe Data", "txtBElevation", 2, "3.66", FeetPerMetre,
         [](const Project& p) { return p.PipeDataRows[2].BegElevation; }},
        {PipeData, "Pipe Data", "txtESprinklerArea", 3, "11.15", SquareFeetPerSquareMetre,
         [](const Project& p) { return p.PipeDataRows[3].EndSprinklerArea; }},
        {PipeData, "Pipe Data", "txtNonStandardFitLength", 2, "0.91", FeetPerMetre,
         [](const Project& p) { return p.PipeDataRows[2].NonStdFittingLength; }},
        {PipeData, "Tree Builder", "txtTreeElevation", -1, "4.27", FeetPerMetre,
         [](const Project& p) { return p.TreeBuilder.Elevation; }},
        {PipeData, "Tree Builder", "txtTreeSprinklerArea", -1, "9.29", SquareFeetPerSquareMetre,
         [](const Project& p) { return p.TreeBuilder.SprinklerArea; }},
        {PipeData, "Grid Builder", "txtGridElevation", -1, "4.27", FeetPerMetre,
         [](const Project& p) { return p.GridBuilder.Elevation; }},
        {PipeData, "Grid Builder", "txtGridSprinklerArea", -1, "11.15", SquareFeetPerSquareMetre,
         [](const Project& p) { return p.GridBuilder.SprinklerArea; }},
        // The node editor lists nodes 1 to 4: row 4 is the sprinkler node.
        {"frmNodalEditor", nullptr, "txtNodeElevation", 2, "3.66", FeetPerMetre,
         [](const Project& p) { return p.PipeDataRows[2].BegElevation; }},
        {"frmNodalEditor", nullptr, "txtNodeSprinklerArea", 4, "11.15", SquareFeetPerSquareMetre,
         [](const Project& p) { return p.PipeDataRows[3].EndSprinklerArea; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed);
        ProjectShownJourney j;
        const fs::path file = WriteSiChain(j.home / "SI.qlw");
        j.Start();
        j.Open(file);
        if (c.tab) {
            j.PipeDataTab(c.tab);
        } else {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
            if (QWidget* w = j.FindVisible(QString::fromLatin1(c.window))) w->activateWindow();
            Settle(5);
        }
        if (::testing::Test::HasFatalFailure()) return;
        forms::TextBox* box = j.TextBoxIn(c.window, c.box, c.index);
        ASSERT_NE(box, nullptr);
        Journey::TypeOver(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->Text(), c.typed) << "every key went in";
        Journey::Key(Qt::Key_Tab);
        EXPECT_EQ(box->Text(), c.typed) << "leaving the box keeps its decimals";
        j.MainKey(Qt::Key_S);
        const Project saved = ReadSavedProject(file);
        const double expected = TextToDouble(c.typed) * c.usPerShown;
        EXPECT_NEAR(c.stored(saved), expected, 1e-4 * expected);
    }
}

// The sprinkler area typed in square metres is the area the density covers:
// the most demanding sprinkler flows the density times 11.15 m² (120.02 ft²),
// not times the 11.1 m² a refused decimal would leave.
TEST(SiDecimalsJourney, AnAreaTypedWithTwoDecimalsIsTheAreaTheDensityCovers)
{
    ProjectShownJourney j;
    const fs::path file = WriteSiChain(j.home / "SI.qlw");
    j.Start();
    j.Open(file);
    j.PipeDataTab("Pipe Data");
    if (::testing::Test::HasFatalFailure()) return;
    forms::TextBox* area = j.TextBoxIn(PipeData, "txtESprinklerArea", 3);
    ASSERT_NE(area, nullptr);
    Journey::TypeOver(area, QStringLiteral("11.15"));
    Journey::Key(Qt::Key_Tab);
    j.Calculate();
    j.MainKey(Qt::Key_S);
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(saved.CalculationData.HMDNode, 4);
    EXPECT_NEAR(saved.CalculationData.HMDFlow, 0.2 * 11.15 * SquareFeetPerSquareMetre, 0.005)
        << "the density 0.2 gpm/ft² over 120.02 ft²";
}

// ---------------------------------------------------------------------------
// The Tree Builder's figures of the project shown

// A chain project whose Tree Builder holds a tree of `rows` branch lines of
// `perSide` + 1 sprinklers each side, spaced `spacing` ft apart.
fs::path WriteTreeProject(const fs::path& file, int rows, int perSide, float spacing)
{
    return WriteRunnableChain(file, [=](Project& p) {
        TreeBuilderRecord& t = p.TreeBuilder;
        t.CrossDiameter = 3;
        t.CrossMaterial = 4;
        t.BranchDiameter = 1.25f;
        t.BranchMaterial = 4;
        t.KFactor = 5.6f;
        t.SprinklerArea = 130;
        t.NumberingIncrement = 1;
        t.SourceNode = 1;
        t.BranchLineSpacing = 10;
        t.CrossMainLength = 10.0f * static_cast<float>(rows - 1);
        for (float* side : {&t.LeftBranchLength, &t.RightBranchLength})
            *side = 4 + spacing * static_cast<float>(perSide);
        t.LeftFirstSprinklerDistance = t.RightFirstSprinklerDistance = 4;
        t.LeftSprinklerSpacing = t.RightSprinklerSpacing = spacing;
    });
}

// The Calculated column (I and J, the sprinkler spacings used) and the
// estimate of rows and sprinklers per row.
struct TreeFigures {
    std::string left, right, rows, perRow;
    bool operator==(const TreeFigures&) const = default;
};
void PrintTo(const TreeFigures& f, std::ostream* os)
{
    *os << "I " << f.left << ", J " << f.right << ", rows " << f.rows << ", per row " << f.perRow;
}

TreeFigures ShownTreeFigures(ProjectShownJourney& j)
{
    j.PipeDataTab("Tree Builder");
    return {j.Caption("lblTreeBuilderNetWorkData", TreeLeftSpacing),
            j.Caption("lblTreeBuilderNetWorkData", TreeRightSpacing), j.Caption("lblCalculatedNumberOfRow"),
            j.Caption("lblCalculatedNumOfSprinklerPerRow")};
}

// A 2 × 2 tree (I = J = 5 ft) made in one project; the project shown next,
// however it came, shows the figures of its own tree input (4 rows of 6,
// I = J = 8 ft), or none when it has no tree input.
TEST(SiDecimalsJourney, TheTreeBuilderShowsTheFiguresOfTheProjectShown)
{
    enum class Next { Open, CloseThenOpen, New };
    struct Case {
        const char* what;
        Next next;
        TreeFigures expected;
    };
    const TreeFigures second{"8.0", "8.0", "4", "6"};
    const Case cases[] = {
        {"another project opened", Next::Open, second},
        {"the project closed, another opened", Next::CloseThenOpen, second},
        {"a new project", Next::New, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectShownJourney j;
        const fs::path first = WriteTreeProject(j.home / "FIRST.qlw", 2, 1, 5);
        const fs::path other = WriteTreeProject(j.home / "OTHER.qlw", 4, 2, 8);
        j.Start();
        j.Open(first);
        EXPECT_EQ(ShownTreeFigures(j), (TreeFigures{"5.0", "5.0", "2", "4"})) << "its own tree planned on showing";
        // The tree made in place of the chain.
        j.dialogs.queueMessage(MsgResult::No);
        Journey::Click(j.FindVisible(QStringLiteral("cmdTreeCreation")));
        Settle(50);
        ASSERT_EQ(j.Told("There are existing pipes"), 1);
        EXPECT_EQ(ShownTreeFigures(j), (TreeFigures{"5.0", "5.0", "2", "4"}));
        j.dialogs.queueMessage(MsgResult::No);  // the made tree is not kept
        switch (c.next) {
        case Next::Open: j.Open(other); break;
        case Next::CloseThenOpen:
            ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
            j.Open(other);
            break;
        case Next::New: j.MainKey(Qt::Key_N); break;
        }
        EXPECT_EQ(j.Told(SaveQuestion), 1);
        EXPECT_EQ(ShownTreeFigures(j), c.expected);
    }
}

// ---------------------------------------------------------------------------
// A network made in place of a calculated one

// A calculated chain 100-101-102-103 (inflow node 100, the sprinkler 103),
// the calculation window open beside the pipe data window; then a tree or a
// grid made with "No" (the old pipes deleted). The calculation window and the
// saved file hold none of the old network's results and no inflow node.
TEST(SiDecimalsJourney, ANetworkMadeInPlaceOfACalculatedOneKeepsNoneOfItsResults)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "tree");
        ProjectShownJourney j;
        const fs::path file = WriteRunnableChain(j.home / "CALCULATED.qlw", [](Project& p) {
            for (int i = 1; i <= 3; ++i) {
                PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
                r.BegNode = std::to_string(99 + i);
                r.EndNode = std::to_string(100 + i);
            }
            p.RealFirstInflowNodeNumber = 100;
            p.CalculationData.InflowNodes[0] = 100;
        });
        j.Start();
        j.Main()->resize(1500, 1000);
        Settle();
        j.Open(file);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        j.Calculate();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(j.Caption("lblHMDSprinklerNodeNumber"), "103") << "the chain was calculated";
        ASSERT_EQ(j.Caption("lblSystemInflowNodeNumber"), "100");

        j.PipeDataTab(grid ? "Grid Builder" : "Tree Builder");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(grid ? j.TypeGridBuilderExample() : j.TypeTreeBuilderExample());
        j.dialogs.queueMessage(MsgResult::No);
        Journey::Click(j.FindVisible(QString::fromLatin1(grid ? "cmdGridCreation" : "cmdTreeCreation")));
        Settle(50);
        ASSERT_EQ(j.Told("There are existing pipes"), 1);
        // Leaving the pipe rows, the user is told the made network has no inflow node yet.
        j.dialogs.queueMessage(MsgResult::OK);

        // The calculation window, left open, shows no result of the deleted pipes.
        ASSERT_NE(j.FindVisible(QString::fromLatin1(Calculation)), nullptr);
        ASSERT_TRUE(j.ClickTab(Calculation, QStringLiteral("Solution")));
        for (const char* label :
             {"lblHMDSprinklerNodeNumber", "lblNumberOfUniquePipeSections", "lblNumberOfFlowingSprinklers"})
            EXPECT_EQ(j.Caption(label), "0") << label;
        EXPECT_EQ(j.Caption("lblSystemInflowNodeNumber"), "");

        j.MainKey(Qt::Key_S);
        EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
        const Project saved = ReadSavedProject(file);
        const CalculationRecord& cd = saved.CalculationData;
        EXPECT_EQ(cd.UniquePipeSectionCount, 0);
        EXPECT_EQ(cd.HMDNode, 0);
        EXPECT_EQ(cd.HMDFlow, 0);
        EXPECT_EQ(cd.DemandFlow, 0);
        EXPECT_EQ(saved.NodeCount, 0);
        EXPECT_EQ(saved.CalcPipeCount, 0);
        EXPECT_EQ(saved.PipeResults[1].ResultBegNode, 0);
        EXPECT_EQ(cd.InflowNodes[0], 0);
        EXPECT_EQ(saved.RealFirstInflowNodeNumber, 0);
        EXPECT_GT(saved.PipeCount, 10) << "the made network was saved";
    }
}

}  // namespace
}  // namespace quella::testing
