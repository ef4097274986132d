// What the calculation answers, as a user meets it: a grid of close-spaced
// heads at a density just above the minimum pressure calculates at once to its
// density pressure, and a supply that cannot reach its heads says which head
// and shows no result.

#include "journeys/journey_fixture.h"

#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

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
    // The calculation window's Calculate button.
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

}  // namespace
}  // namespace quella::testing
