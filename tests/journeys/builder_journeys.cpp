// A sprinkler tree made with the pipe data window's tree builder, its branch
// lines left to the calculation: sized, saved, and sized alike once more.

#include "journeys/journey_fixture.h"

#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

constexpr const char* SizingQuestion = "There are some pipe sections for which you did not specify diameters";
constexpr const char* PipeData = "frmEEPipeData";
constexpr const char* Calculation = "frmCalculation";

struct TreeJourney : Journey {
    void MainKey(Qt::Key key)
    {
        Main()->activateWindow();
        QTest::keyClick(Main(), key, Qt::ControlModifier);
        Settle();
    }
    void TypeIn(const char* window, const char* box, int index, const char* text)
    {
        forms::TextBox* b = TextBoxIn(window, box, index);
        ASSERT_NE(b, nullptr) << box << "(" << index << ")";
        TypeOver(b, QString::fromLatin1(text));
        EXPECT_EQ(b->Text(), text) << box << "(" << index << ")";
    }
    std::string Caption(const char* label) const
    {
        auto* l = FindVisible<QLabel>(QString::fromLatin1(label));
        return l ? l->text().trimmed().toStdString() : std::string("<no ") + label + ">";
    }
    std::string Messages() const
    {
        std::string all;
        for (const std::string& t : dialogs.messageTexts()) all += t.substr(0, 100) + " | ";
        return all;
    }
    // The calculation window's Calculate button, the sizing question answered Yes.
    void CalculateWithSizing()
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        ASSERT_TRUE(ClickTab(Calculation, QStringLiteral("Calculation")));
        auto* calculate = FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
        ASSERT_NE(calculate, nullptr);
        dialogs.queueMessage(MsgResult::Yes);
        Click(calculate);
        Settle(100);
    }
};

Project ReadSaved(const std::filesystem::path& file)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    QuietMessageSink sink;
    EXPECT_TRUE(ReadProjectFile(p, s, file, sink).ok) << file;
    return p;
}

std::vector<float> Diameters(const Project& p)
{
    std::vector<float> d;
    for (int i = 1; i <= p.PipeCount; ++i) d.push_back(p.PipeDataRows[static_cast<std::size_t>(i)].Diameter);
    return d;
}

// 4 branch lines of 6 sprinklers (3 on each side of the cross main), the cross
// main 3 in, the branch lines without a diameter; Demand mode at 7 psi and a
// velocity limit of 20 ft/s to size by.
TEST(BuilderJourney, ATreeWithUnsizedBranchLinesIsSizedSavedAndSizedAlikeAgain)
{
    TreeJourney j;
    j.Start();
    j.MainKey(Qt::Key_N);
    // The project data window of the new project: every head of the tree flows.
    ASSERT_TRUE(j.ClickTab("frmGPD", QStringLiteral("System Data")));
    j.TypeIn("frmGPD", "txtAreaOfSprinklerOperation", -1, "3200");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.ClickTab(PipeData, QStringLiteral("Tree Builder")));

    j.TypeIn(PipeData, "txtCrossMaterila", -1, "4");
    j.TypeIn(PipeData, "txtcrossdiameter", -1, "3");
    j.TypeIn(PipeData, "txtTreeBranchMaterial", -1, "4");
    j.TypeIn(PipeData, "txtTreeKFactor", -1, "5.6");
    j.TypeIn(PipeData, "txtTreeSprinklerArea", -1, "130");
    struct Item {
        int index;
        const char* text;
    };
    // Increment 1 from source 1; cross main 30 ft, lines 10 ft apart; each side
    // 20 ft long, its first head 4 ft out, then every 8 ft.
    const Item items[] = {{0, "1"},  {1, "1"}, {3, "30"}, {4, "10"}, {5, "20"},
                          {6, "20"}, {7, "4"}, {8, "4"},  {9, "8"},  {10, "8"}};
    for (const Item& it : items) j.TypeIn(PipeData, "txtTreeBuilderNetWorkData", it.index, it.text);
    j.Click(j.FindVisible(QStringLiteral("cmdTreeCreation")));
    EXPECT_EQ(j.Caption("lblCalculatedNumberOfRow"), "4") << j.Messages();
    EXPECT_EQ(j.Caption("lblCalculatedNumOfSprinklerPerRow"), "6");
    j.Screenshot("journey-tree-builder.png");

    // The tree's feed pipe, 1 to 2, is the first row: its node 1 is the inflow.
    ASSERT_TRUE(j.ClickTab(PipeData, QStringLiteral("Pipe Data")));
    const std::string caption = j.FindVisible(QString::fromLatin1(PipeData))->windowTitle().toStdString();
    EXPECT_EQ(caption.rfind("Enter/Edit Pipe Data: Pipe 1 of", 0), 0u) << caption;
    EXPECT_NE(caption.find("28 Pipes Defined"), std::string::npos) << caption;
    forms::TextBox* first = j.TextBoxIn(PipeData, "txtBNodeNumber", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), "1");
    j.Click(first->widget());
    ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Pipe Data"), QStringLiteral("Mark Inflow Node")));

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    j.Click(j.FindVisible(QStringLiteral("optDemandMode")));
    j.TypeIn(Calculation, "txtMinPressureAtHMDNode", -1, "7");
    j.TypeIn(Calculation, "txtMinimumDesiredDensity", -1, "0.1");
    j.TypeIn(Calculation, "txtMaximumNodePressureImbalance", -1, "0.01");
    j.TypeIn(Calculation, "txtInitialOscillationDampingFactor", -1, "1");
    j.TypeIn(Calculation, "txtMinimumOscillationDampingFactor", -1, "1");
    ASSERT_TRUE(j.ClickTab(Calculation, QStringLiteral("Pipe Sizing/Constraints")));
    j.TypeIn(Calculation, "txtSizingMaximumAllowableWaterVelocity", -1, "20");

    j.CalculateWithSizing();
    EXPECT_EQ(j.Told(SizingQuestion), 1) << j.Messages();
    EXPECT_EQ(j.Caption("lblNumberOfUniquePipeSections"), "28") << j.Messages();
    EXPECT_EQ(j.Caption("lblNumberOfFlowingSprinklers"), "24");
    forms::TextBox* hmd = j.TextBoxIn(Calculation, "txtHMDActualResidualPressure");
    ASSERT_NE(hmd, nullptr);
    EXPECT_GE(TextToDouble(hmd->Text()), 7.0) << hmd->Text();
    j.Screenshot("journey-tree-sized.png");

    // Ctrl+S on the untitled project asks for its name.
    const auto file = j.home / "home" / "TREE.qlw";
    j.dialogs.queueFile(file.string());
    j.MainKey(Qt::Key_S);
    ASSERT_TRUE(std::filesystem::exists(file)) << j.Messages();
    const Project saved = ReadSaved(file);
    ASSERT_EQ(saved.PipeCount, 28);
    int branchPipes = 0;
    for (int i = 1; i <= saved.PipeCount; ++i) {
        const PipeDataRow& r = saved.PipeDataRows[static_cast<std::size_t>(i)];
        EXPECT_GT(r.Diameter, 0) << "pipe " << i << " has its size";
        if (r.DiameterGiven == 0)
            ++branchPipes;
        else
            EXPECT_EQ(r.Diameter, 3.0f) << "pipe " << i << " is a cross main pipe, its size given";
    }
    EXPECT_EQ(branchPipes, 24) << "each branch line pipe is still the calculation's to size";

    j.CalculateWithSizing();
    EXPECT_EQ(j.Told(SizingQuestion), 2) << "sized again: " << j.Messages();
    // The user looks the sized rows over: into a sized diameter, along the row
    // and down the tree, through its pages, typing nothing.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    forms::TextBox* sized = j.TextBoxIn(PipeData, "txtPipeDiameter", 2);
    ASSERT_NE(sized, nullptr);
    EXPECT_GT(TextToDouble(sized->Text()), 0) << "the size shows";
    j.Click(sized->widget());
    for (int k = 0; k < 3; ++k) Journey::Key(Qt::Key_Tab);
    for (int k = 0; k < 8; ++k) Journey::Key(Qt::Key_Down);
    for (int k = 0; k < 3; ++k) Journey::Key(Qt::Key_PageDown);
    for (int k = 0; k < 3; ++k) Journey::Key(Qt::Key_PageUp);
    j.MainKey(Qt::Key_S);
    const Project again = ReadSaved(file);
    EXPECT_EQ(Diameters(again), Diameters(saved)) << "the same sizes";
    for (int i = 1; i <= again.PipeCount; ++i)
        EXPECT_EQ(again.PipeDataRows[static_cast<std::size_t>(i)].DiameterGiven,
                  saved.PipeDataRows[static_cast<std::size_t>(i)].DiameterGiven)
            << "pipe " << i;

    // Closed and opened again, it is sized alike once more.
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    j.dialogs.queueFile(file.string());
    j.MainKey(Qt::Key_O);
    j.CalculateWithSizing();
    EXPECT_EQ(j.Told(SizingQuestion), 3) << j.Messages();
    EXPECT_EQ(j.Caption("lblNumberOfUniquePipeSections"), "28") << j.Messages();
    j.MainKey(Qt::Key_S);
    EXPECT_EQ(Diameters(ReadSaved(file)), Diameters(saved)) << "the same sizes";
}

}  // namespace
}  // namespace quella::testing
