// What the calculation answers, as a user meets it: a grid of close-spaced
// heads at a density just above the minimum pressure calculates at once to its
// density pressure, and a supply that cannot reach its heads says which head
// and shows no result.

#include "journeys/journey_fixture.h"

#include "engine/headless_run.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <string>

namespace quella::testing {
namespace {

struct AnswerJourney : Journey {
    // A stored case opened from the user's folder.
    std::filesystem::path OpenCase(const char* name)
    {
        const auto file = home / "home" / name;
        std::filesystem::copy_file(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / name, file);
        Open(file);
        return file;
    }
    // A box of the calculation window, read as a number.
    double Shown(const char* box)
    {
        forms::TextBox* b = TextBoxIn("frmCalculation", box, -1);
        EXPECT_NE(b, nullptr) << box;
        return b ? TextToDouble(b->Text()) : 0.0;
    }
};

TEST(EngineAnswerJourney, ACloseSpacedGridCalculatesToItsDensityPressure)
{
    AnswerJourney j;
    j.Start();
    const auto file = j.OpenCase("grid-4x6-close-heads-density-no-device.qlw");
    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.dialogs.messageTexts().back();
    // 60 ft² heads at 0.25 gpm/ft², K 5.6: (0.25 x 60 / 5.6)² = 7.17 psi.
    EXPECT_NEAR(j.Shown("txtHMDActualResidualPressure"), 7.17, 0.006);
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_NEAR(saved.CalculationData.HMDResidualPressure, 7.1747, 0.001);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, 25.9, 0.05);
    EXPECT_NEAR(saved.CalculationData.DemandFlow, 413.3, 0.5);
}

TEST(EngineAnswerJourney, ASupplyThatCannotReachItsHeadsSaysWhichAndAnswersNothing)
{
    AnswerJourney j;
    j.Start();
    const auto file = j.OpenCase("heads-100ft-above-a-20psi-supply.qlw");
    const Project before = ReadSavedProject(file);
    j.dialogs.queueMessage(MsgResult::OK);
    j.Calculate();
    EXPECT_EQ(j.Told("The supply cannot reach 12 of the 12 open sprinklers, which do not flow: the lowest is at node "
                     "1011, at a calculated pressure of -23.30 psi."),
              1);
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(saved.CalculationData.HMDResidualPressure, before.CalculationData.HMDResidualPressure);
    EXPECT_EQ(saved.CalculationData.DemandFlow, before.CalculationData.DemandFlow);
}

// A tree of two lines of four heads, line 1's heads in area group A and line
// 2's in B, calculated with Use Automatic Peaking Calculation checked: the run
// keeps line 2's group, the more demanding one, so the inflow needs what line
// 2 alone needs, more than line 1 alone does.
TEST(EngineAnswerJourney, AutomaticPeakingKeepsTheMostDemandingLinesGroup)
{
    struct Run {
        const char* line1;  // the line's group; "" shuts its heads
        const char* line2;
        bool peaking;
    };
    const auto inflowPressure = [](const Run& run) {
        AnswerJourney j;
        j.Start();
        Project p;
        MakeTwoGroupTreeProject(p, run.line1, run.line2);
        const auto file = j.home / "home" / "PEAKING.qlw";
        ProgramState state;
        QuietMessageSink sink;
        EXPECT_TRUE(WriteProjectFile(p, state, file, sink).ok);
        j.Open(file);
        EXPECT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
        if (run.peaking) Journey::Click(j.FindVisible(QStringLiteral("chkUseAutomaticPeakingCalculation")));
        const std::size_t told = j.dialogs.messageTexts().size();
        j.Calculate();
        EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.dialogs.messageTexts().back();
        const double shown = j.Shown("txtMinReqdResidPressAtSysInflowNode");
        j.Save();
        const Project saved = ReadSavedProject(file);
        EXPECT_EQ(saved.CalculationData.AutomaticPeaking, run.peaking ? 1 : 0);
        EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, shown, 0.001);
        return shown;
    };
    const double line2Alone = inflowPressure({"", "B", false});
    const double line1Alone = inflowPressure({"A", "", false});
    ASSERT_GT(line2Alone, line1Alone + 0.05) << "line 2 is the more demanding";
    for (const Run& run : {Run{"A", "B", true}, Run{"B", "A", true}}) {
        SCOPED_TRACE(std::string("line 1 in ") + run.line1);
        // The shut line's pipes keep a trickle within the convergence tolerance.
        EXPECT_NEAR(inflowPressure(run), line2Alone, 0.01);
    }
}

}  // namespace
}  // namespace quella::testing
