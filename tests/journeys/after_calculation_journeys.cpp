// Calculating, saving and calculating again, as a user does: a pipe left to
// the calculation is sized again after a save, a pump typed into a row gets
// its curve from the fire pump window and the run uses it, and a project opened
// after a refused sizing run calculates without that run's question.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/saved_projects.h"

#include "platform/forms/control.h"
#include "platform/forms/textbox.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace quella::testing {
namespace {

constexpr const char* SizingQuestion = "There are some pipe sections for which you did not specify diameters";
constexpr const char* SizingLimits = "There are some pipe sections for which you asked the program to size";

// A riser from the inflow node 1 and two branches to the sprinklers 3 and 4
// (K 5.6), material 4. `sized`: the branch 2-4 is left to the calculation,
// whose velocity limit `limits` gives. `pump`: the riser is split at node 5
// and its upper part, 5-2, is where the user types the pump.
std::filesystem::path WriteProject(const std::filesystem::path& file, bool sized, bool limits, bool pump = false)
{
    TypedNetwork n;
    if (pump) {
        n.Row("1", "5", 2, 10, "None").BegIsInflow = 1;
        n.Row("5", "2", 2, 20, "None");
    } else {
        n.Row("1", "2", 2, 20, "None").BegIsInflow = 1;
    }
    n.Row("2", "3", 1, 10, "5.6");
    PipeDataRow& last = n.Row("2", "4", 1, 15, "5.6");
    if (sized) {
        last.Diameter = 0;
        last.DiameterGiven = 0;
    }
    CalculationRecord& cd = n.project.CalculationData;
    SetRunnableCalculation(cd);
    cd.MaxAllowableWaterVelocity = limits ? 20 : 0;
    cd.MaxAllowableFrictionLoss = 0;
    return n.Write(file);
}

PipeDataRow SavedPipe(const std::filesystem::path& file, int pipe)
{
    return ReadSavedProject(file).PipeDataRows[static_cast<std::size_t>(pipe)];
}

struct CalculationJourney : Journey {
    // The box of a control array element in the window of that name.
    forms::TextBox* Box(const char* window, const char* name, int index) { return TextBoxIn(window, name, index); }
    forms::TextBox* Row(const char* name, int row) { return Box("frmEEPipeData", name, row); }
    // Types over a box's text, as a user who clicked into it and selected it.
    void TypeOver(forms::TextBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        Journey::TypeOver(box, text);
    }
    // The calculation window's Calculate button.
    std::string LastMessage() const
    {
        const auto texts = dialogs.messageTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    void Shot(const char* name)
    {
        if (const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR"))
            Main()->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }
    std::filesystem::path Folder() const { return home / "home"; }
};

TEST(AfterCalculationJourney, APipeLeftToTheCalculationIsSizedAgainAfterASave)
{
    CalculationJourney j;
    j.Start();
    const auto file = WriteProject(j.Folder() / "SIZED.qlw", true, true);
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));

    j.dialogs.queueMessage(MsgResult::Yes);
    j.Calculate();
    EXPECT_EQ(j.Told(SizingQuestion), 1);
    forms::TextBox* diameter = j.Row("txtPipeDiameter", 3);
    ASSERT_NE(diameter, nullptr);
    EXPECT_NE(TextToDouble(diameter->Text()), 0) << "the sized diameter shows";
    EXPECT_EQ(diameter->BackColor(), 255) << "on red";

    // The sized pipe's row is the current one when Ctrl+S commits the window.
    j.Click(j.Row("txtBElevation", 3)->widget());
    j.Save();
    EXPECT_EQ(SavedPipe(file, 3).DiameterGiven, 0);
    EXPECT_GT(SavedPipe(file, 3).Diameter, 0);

    j.dialogs.queueMessage(MsgResult::Yes);
    j.Calculate();
    EXPECT_EQ(j.Told(SizingQuestion), 2) << "the pipe is sized again";
    EXPECT_EQ(j.Row("txtPipeDiameter", 3)->BackColor(), 255);
}

TEST(AfterCalculationJourney, AProjectOpenedAfterARefusedSizingRunCalculatesWithoutItsMessage)
{
    CalculationJourney j;
    j.Start();
    // Sizing asked for, but no limit to size by: the run is refused.
    j.Open(WriteProject(j.Folder() / "ASKED.qlw", true, false));
    j.dialogs.queueMessage(MsgResult::Yes);
    j.dialogs.queueMessage(MsgResult::OK);  // the refusal: no limit to size by
    j.Calculate();
    EXPECT_EQ(j.Told(SizingQuestion), 1);
    ASSERT_EQ(j.Told(SizingLimits), 1);

    // Every diameter given and no limits: nothing to size, nothing to refuse.
    j.dialogs.queueMessage(MsgResult::No);  // the first project is not saved
    j.Open(WriteProject(j.Folder() / "GIVEN.qlw", false, false));
    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    EXPECT_EQ(j.Told(SizingLimits), 1) << j.LastMessage();
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.LastMessage();
    auto* hmd = j.Box("frmCalculation", "txtHMDActualResidualPressure", -1);
    ASSERT_NE(hmd, nullptr);
    EXPECT_NEAR(TextToDouble(hmd->Text()), 7.0, 0.001);
}

TEST(AfterCalculationJourney, APumpTypedIntoARowTakesItsCurveFromTheFirePumpWindowAndTheRunUsesIt)
{
    CalculationJourney j;
    j.Start();
    j.Open(WriteProject(j.Folder() / "PUMP.qlw", false, false, true));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));

    j.TypeOver(j.Row("txtPipeMaterial", 2), QStringLiteral("p"));
    EXPECT_EQ(j.Row("txtPipeMaterial", 2)->Text(), "P");
    QWidget* pump = j.FindVisible(QStringLiteral("frmFirePump"));
    ASSERT_NE(pump, nullptr) << "the fire pump window comes up";
    auto* ok = pump->findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible()) << "in its apply mode";
    EXPECT_GT(pump->height(), 300) << "at its size, not a bare title bar";
    j.Shot("pump-apply-mode.png");

    const char* flows[] = {"0", "150", "300"};
    const char* pressures[] = {"60", "55", "40"};
    for (int i = 0; i < 3; ++i) {
        j.TypeOver(j.Box("frmFirePump", "Text1", i), QString::fromLatin1(flows[i]));
        j.TypeOver(j.Box("frmFirePump", "Text2", i), QString::fromLatin1(pressures[i]));
    }
    j.Click(pump->findChild<QPushButton*>(QStringLiteral("Calculate")));
    j.Shot("pump-curve-calculated.png");
    j.Click(ok);
    EXPECT_EQ(j.FindVisible(QStringLiteral("frmFirePump")), nullptr);
    EXPECT_EQ(j.Row("txtMeterLoss", 2)->Text(), "Curve") << "the pump row works on the curve";
    j.Shot("pump-row-curve.png");

    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.LastMessage();
    auto* hmd = j.Box("frmCalculation", "txtHMDActualResidualPressure", -1);
    ASSERT_NE(hmd, nullptr);
    EXPECT_NEAR(TextToDouble(hmd->Text()), 7.0, 0.001);
    // The pump lifts the water: the inflow node needs less than the 7 psi at the sprinkler.
    auto* inflow = j.Box("frmCalculation", "txtMinReqdResidPressAtSysInflowNode", -1);
    ASSERT_NE(inflow, nullptr);
    EXPECT_LT(TextToDouble(inflow->Text()), 7.0) << inflow->Text();
    j.Shot("pump-calculated.png");
}

// A tree whose every branch pipe is left to the calculation, at 0.3 gpm/ft²:
// its density target settles only on the calculation's second attempt. The
// user sees the sizing question and then the results, nothing of the first
// attempt, and the sized pipes and results are saved; shown in SI units, the
// same calculation stores the same figures.
TEST(AfterCalculationJourney, ADesignSolvedOnlyOnTheSecondAttemptShowsItsResultsAndSavesThem)
{
    std::vector<Project> saved;
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "SI" : "US");
        CalculationJourney j;
        j.Start();
        const auto file = j.Folder() / "RUNAWAY.qlw";
        std::filesystem::copy_file(
            std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "density-runs-away-tree.qlw", file);
        j.Open(file);
        if (si) {
            ASSERT_TRUE(ChooseUnitSystem(j, true));
        }
        const std::size_t told = j.dialogs.messageTexts().size();
        j.dialogs.queueMessage(MsgResult::Yes);
        j.Calculate();
        EXPECT_EQ(j.Told(SizingQuestion), 1);
        EXPECT_EQ(j.dialogs.messageTexts().size(), told + 1) << j.LastMessage();
        auto* hmd = j.Box("frmCalculation", "txtHMDActualResidualPressure", -1);
        ASSERT_NE(hmd, nullptr);
        const double shown = TextToDouble(hmd->Text());
        if (!si) {
            EXPECT_GT(shown, 7.0) << hmd->Text();
            EXPECT_LT(shown, 60.0) << hmd->Text();
        }
        j.Shot(si ? "second-attempt-calculated-si.png" : "second-attempt-calculated.png");

        j.Save();
        saved.push_back(ReadSavedProject(file));
        const Project& back = saved.back();
        int sized = 0;
        for (int i = 1; i <= back.PipeCount; ++i) {
            const PipeDataRow& r = back.PipeDataRows[static_cast<std::size_t>(i)];
            if (r.DiameterGiven != 0 || r.BegNode.empty()) continue;
            EXPECT_GT(r.Diameter, 0) << "pipe " << i;
            ++sized;
        }
        EXPECT_GT(sized, 10);
        if (!si) {
            EXPECT_NEAR(back.CalculationData.HMDResidualPressure, shown, 0.01);
        }
    }
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_DOUBLE_EQ(saved[1].CalculationData.HMDResidualPressure, saved[0].CalculationData.HMDResidualPressure);
    EXPECT_DOUBLE_EQ(saved[1].CalculationData.DemandFlow, saved[0].CalculationData.DemandFlow);
    for (int i = 1; i <= saved[0].PipeCount; ++i)
        EXPECT_EQ(saved[1].PipeDataRows[static_cast<std::size_t>(i)].Diameter,
                  saved[0].PipeDataRows[static_cast<std::size_t>(i)].Diameter)
            << "pipe " << i;
}

// The pipe left to the calculation may be at most 1 in, and the velocity
// allowed is 2 ft/s: the sprinkler's flow through 1 in is faster. The run
// ends with its results and names the pipe it could not keep within the
// limits; the saved project keeps the size it ended at.
TEST(AfterCalculationJourney, ASizedPipeTheAllowedSizesCannotKeepWithinTheLimitsIsNamed)
{
    CalculationJourney j;
    j.Start();
    const auto file = WriteProject(j.Folder() / "LIMITS.qlw", true, true);
    Project p = ReadSavedProject(file);
    p.CalculationData.MaxAllowableWaterVelocity = 2;
    p.CalculationData.MaxDiameterForTypeGroup[0] = 1;
    ProgramState state;
    QuietMessageSink sink;
    ASSERT_TRUE(WriteProjectFile(p, state, file, sink).ok);
    j.Open(file);
    j.dialogs.queueMessage(MsgResult::Yes);
    j.dialogs.queueMessage(MsgResult::OK);
    j.Calculate();
    EXPECT_EQ(j.Told(SizingQuestion), 1);
    EXPECT_EQ(j.Told("The automatic pipe sizing could not keep these pipe sections within the Maximum Allowable "
                     "Water Velocity and Maximum Allowable Frictional Loss: 2-4."),
              1)
        << j.LastMessage();
    auto* hmd = j.Box("frmCalculation", "txtHMDActualResidualPressure", -1);
    ASSERT_NE(hmd, nullptr);
    EXPECT_NEAR(TextToDouble(hmd->Text()), 7.0, 0.001) << "the results stand";
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    j.Save();
    EXPECT_EQ(SavedPipe(file, 3).DiameterGiven, 0);
    EXPECT_FLOAT_EQ(SavedPipe(file, 3).Diameter, 1.0f);
}

// The branches 2-3 and 2-4 left to the calculation; the sizing run shows 2-4's
// diameter on red. What the user does in that box decides what the record
// holds, and the box's colour says it: a diameter typed, even the very text the
// sizing chose, is given (white) and the next sizing run keeps it; passing
// through the box by a click and Tab keeps it to be sized (red), and so does a
// diameter erased. Saved with Ctrl+S, read back, and Pipe Data opened again.
TEST(AfterCalculationJourney, ADiameterTypedIntoASizedBoxIsGivenAndShownSo)
{
    constexpr int Red = 255, White = 0xFFFFFF;
    struct Case {
        const char* what;
        const char* typed;  // nullptr: a click and Tab; "" erased
        bool given;
    };
    const Case cases[] = {
        {"a click and Tab", nullptr, false},
        {"the text the sizing chose, typed", "=", true},
        {"another size typed", "1.5", true},
        {"erased", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalculationJourney j;
        j.Start();
        TypedNetwork n;
        n.Row("1", "2", 2, 20, "None").BegIsInflow = 1;
        for (const char* end : {"3", "4"}) {
            PipeDataRow& r = n.Row("2", end, 0, 12, "5.6");
            r.DiameterGiven = 0;
        }
        SetRunnableCalculation(n.project.CalculationData);
        n.project.CalculationData.MaxAllowableWaterVelocity = 20;
        n.project.CalculationData.MaxAllowableFrictionLoss = 0;
        const auto file = n.Write(j.Folder() / "TYPED.qlw");
        j.Open(file);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        j.dialogs.queueMessage(MsgResult::Yes);
        j.Calculate();
        ASSERT_EQ(j.Told(SizingQuestion), 1);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        forms::TextBox* box = j.Row("txtPipeDiameter", 3);
        ASSERT_NE(box, nullptr);
        const std::string sized = box->Text();
        ASSERT_NE(TextToDouble(sized), 0);
        ASSERT_EQ(box->BackColor(), Red);

        if (!c.typed) {
            Journey::Click(box->widget());
        } else if (std::string(c.typed) == "=") {
            j.TypeOver(box, QString::fromStdString(sized));
        } else if (*c.typed) {
            j.TypeOver(box, QString::fromLatin1(c.typed));
        } else {
            j.TypeOver(box, QStringLiteral("1"));
            Journey::Key(Qt::Key_Backspace);
        }
        Journey::Key(Qt::Key_Tab);
        const std::string shown = box->Text();
        EXPECT_EQ(box->BackColor(), c.given ? White : Red) << "the colour says what the record holds";
        j.Save();
        const PipeDataRow saved = SavedPipe(file, 3);
        EXPECT_EQ(saved.DiameterGiven, c.given ? -1 : 0);
        if (c.given) {
            EXPECT_FLOAT_EQ(saved.Diameter, static_cast<float>(TextToDouble(shown)));
        }

        // Pipe Data opened again shows what the file holds.
        ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCloseWindow")));
        Settle(30);
        ASSERT_EQ(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        box = j.Row("txtPipeDiameter", 3);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->BackColor(), c.given ? White : Red) << "reopened";
        if (!c.given) continue;

        // The next sizing run sizes 2-3 and keeps the diameter typed.
        j.dialogs.queueMessage(MsgResult::Yes);
        j.Calculate();
        EXPECT_EQ(j.Told(SizingQuestion), 2);
        j.Save();
        EXPECT_EQ(SavedPipe(file, 3).DiameterGiven, -1);
        EXPECT_FLOAT_EQ(SavedPipe(file, 3).Diameter, saved.Diameter) << "the typed size kept";
    }
}

}  // namespace
}  // namespace quella::testing
