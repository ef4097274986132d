// Automatic peaking as a designer meets it: a stored tree of three branch
// lines, one area group a line, whose heads need the design density's
// pressure rather than the 7 psi minimum. Checked in the calculation window,
// peaking answers with the most demanding line's figures, and those are saved.

#include "journeys/journey_fixture.h"

#include "engine/headless_run.h"

#include "platform/forms/textbox.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <tuple>
#include <vector>

namespace quella::testing {
namespace {

struct PeakingJourney : Journey {
    std::filesystem::path OpenPeakingCase(const char* name)
    {
        const auto file = home / "home" / name;
        std::filesystem::copy_file(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / name,
                                   file);
        Open(file);
        return file;
    }
    // The calculation window's box: the window brought up from the Project
    // menu, its first tab clicked (a calculation leaves it on the Solution tab).
    QCheckBox* PeakingBox()
    {
        EXPECT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        QWidget* window = FindVisible(QStringLiteral("frmCalculation"));
        auto* tabs = window ? window->findChild<QTabWidget*>() : nullptr;
        EXPECT_NE(tabs, nullptr);
        if (!tabs) return nullptr;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        Settle();
        return FindVisible<QCheckBox>(QStringLiteral("chkUseAutomaticPeakingCalculation"));
    }
    // The stored case in the home folder with the last pipe of each line left
    // without a diameter, as a designer leaves pipes for the program to size;
    // the rows left so.
    std::vector<int> WriteWithLineEndsToSize(const char* name, const std::filesystem::path& file)
    {
        Project p;
        ProgramState state;
        QuietMessageSink sink;
        EXPECT_TRUE(ReadProjectFile(p, state,
                                    std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / name,
                                    sink)
                        .ok);
        const std::vector<int> rows = LeaveBranchPipesToSize(p, false);
        EXPECT_TRUE(WriteProjectFile(p, state, file, sink).ok);
        return rows;
    }
    double InflowPressureShown()
    {
        forms::TextBox* b = TextBoxIn("frmCalculation", "txtMinReqdResidPressAtSysInflowNode", -1);
        EXPECT_NE(b, nullptr);
        return b ? TextToDouble(b->Text()) : 0.0;
    }
    // Calculates, answering Yes when asked to size the pipes left without a
    // diameter; the run says nothing else. The inflow pressure shown.
    double CalculateSizingThePipesLeft()
    {
        const std::size_t told = dialogs.messageTexts().size();
        dialogs.queueMessage(MsgResult::Yes);
        Calculate();
        EXPECT_EQ(Told("There are some pipe sections for which you did not specify diameters"), 1);
        EXPECT_EQ(dialogs.messageTexts().size(), told + 1) << dialogs.messageTexts().back();
        return InflowPressureShown();
    }
    // Calculates and says whether the run told the user anything.
    bool CalculateQuietly()
    {
        const std::size_t told = dialogs.messageTexts().size();
        Calculate();
        const bool quiet = dialogs.messageTexts().size() == told;
        EXPECT_TRUE(quiet) << dialogs.messageTexts().back();
        return quiet;
    }
};

// Three lines of six heads (K 5.6, 130 ft², 0.15 gpm/ft², so 12.13 psi at a
// head), in groups A, B and C: line C alone needs 31.91 psi at the inflow,
// the most of the three (A 30.71, B 31.31). All eighteen heads flowing need
// far more; with peaking checked the run keeps line C's group alone.
TEST(PeakingJourney, CheckedInTheCalculationWindowItAnswersWithTheMostDemandingLine)
{
    PeakingJourney j;
    j.Start();
    const auto file = j.OpenPeakingCase("tree3x6-d0.15-on-ABC.qlw");
    QCheckBox* box = j.PeakingBox();
    ASSERT_NE(box, nullptr);
    if (box->isChecked()) Journey::Click(box);
    ASSERT_FALSE(box->isChecked());
    ASSERT_TRUE(j.CalculateQuietly());
    const double everyHead = j.InflowPressureShown();

    box = j.PeakingBox();
    ASSERT_NE(box, nullptr);
    Journey::Click(box);
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(j.CalculateQuietly());
    const double peaked = j.InflowPressureShown();
    EXPECT_NEAR(peaked, 31.91, 0.02);
    EXPECT_GT(everyHead, peaked + 5);

    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(saved.CalculationData.AutomaticPeaking, 1);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, 31.912, 0.02);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, peaked, 0.006);
}

// The grid of two lines of ten heads (groups A and B, peaking checked) with
// the last pipes of its lines left to size: the calculation asks to size them,
// keeps line B's group, solves without a further word, and the sizes and the
// inflow pressure it shows are saved.
TEST(PeakingJourney, WithPipesLeftToSizeItSizesForTheGroupItKeeps)
{
    PeakingJourney j;
    j.Start();
    const auto file = j.home / "home" / "grid2x10-to-size.qlw";
    const std::vector<int> rows = j.WriteWithLineEndsToSize("grid2x10-d0.15-on.qlw", file);
    ASSERT_FALSE(rows.empty());
    j.Open(file);
    QCheckBox* box = j.PeakingBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());

    const double shown = j.CalculateSizingThePipesLeft();
    EXPECT_GT(shown, 40.0);
    j.Screenshot("peaking-with-pipes-to-size.png");

    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, shown, 0.006);
    for (int r : rows) {
        SCOPED_TRACE(r);
        EXPECT_EQ(saved.PipeDataRows[static_cast<std::size_t>(r)].DiameterGiven, 0);
        EXPECT_GT(saved.PipeDataRows[static_cast<std::size_t>(r)].Diameter, 0);
    }
}

// A mezzanine head (group A, node 31 at 30 ft at the end of 60 ft of 1 in)
// against four heads near the riser (group B): the mezzanine head stands lowest
// relative to its need, but group B needs the more at the inflow, 38.27 psi at
// 87.2 gpm. With peaking checked the run answers with group B, the report
// names it, and the inflow pressure shown is the one saved.
TEST(PeakingJourney, ItKeepsTheGroupThatNeedsTheMostNotTheLowestHeadsGroup)
{
    PeakingJourney j;
    j.Start();
    const auto file = j.home / "home" / "peak3-on.qlw";
    std::filesystem::copy_file(
        std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "signable" / "peak3-on.qlw", file);
    j.Open(file);
    QCheckBox* box = j.PeakingBox();
    ASSERT_NE(box, nullptr);
    if (!box->isChecked()) Journey::Click(box);
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(j.CalculateQuietly());
    const double shown = j.InflowPressureShown();
    EXPECT_NEAR(shown, 38.27, 0.006);

    const std::string report = j.PreviewText();
    EXPECT_NE(report.find("Group B Peak Sprinkler Output Data"), std::string::npos) << report;
    EXPECT_EQ(report.find("Group A Peak"), std::string::npos);

    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(saved.CalculationData.AutomaticPeaking, 1);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, shown, 0.006);
    EXPECT_NEAR(saved.CalculationData.DemandFlow, 87.2, 0.05);
}

// Two area groups on two lines left to size (group B's three heads 15 ft
// above group A's four): with peaking checked and the sizing question
// answered Yes, the sizes saved are the ones the engine keeps for every
// group, and the inflow pressure shown is the one saved.
TEST(PeakingJourney, WithPipesLeftToSizeTheSavedSizesServeEveryGroup)
{
    PeakingJourney j;
    j.Start();
    const auto stored =
        std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "order" / "peaking-two-groups-sized.qlw";
    const auto file = j.home / "home" / "peaking-two-groups-sized.qlw";
    std::filesystem::copy_file(stored, file);
    j.Open(file);
    QCheckBox* box = j.PeakingBox();
    ASSERT_NE(box, nullptr);
    if (!box->isChecked()) Journey::Click(box);
    ASSERT_TRUE(box->isChecked());

    const double shown = j.CalculateSizingThePipesLeft();
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(saved.CalculationData.AutomaticPeaking, 1);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, shown, 0.006);

    // The same design calculated without windows keeps the same sizes.
    const auto library = j.home / "library";
    std::filesystem::create_directories(library);
    std::filesystem::copy_file(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", library / "PIPE.DAT");
    Project engine;
    ASSERT_EQ(CalculateStoredProject(stored, library, {}, &engine).calculationError, 0);
    const Project design = ReadSavedProject(stored);
    int sized = 0;
    for (std::size_t r = 1; r < design.PipeDataRows.size(); ++r) {
        const PipeDataRow& row = design.PipeDataRows[r];
        if (Trim(row.BegNode).empty() || row.DiameterGiven != 0 || row.Material >= MaterialMeter) continue;
        SCOPED_TRACE(row.BegNode + "-" + row.EndNode);
        ++sized;
        EXPECT_EQ(saved.PipeDataRows[r].DiameterGiven, 0);
        EXPECT_GT(saved.PipeDataRows[r].Diameter, 0);
        EXPECT_EQ(saved.PipeDataRows[r].Diameter, engine.PipeDataRows[r].Diameter);
    }
    EXPECT_GT(sized, 0);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, engine.CalculationData.RequiredResidualPressure,
                0.0005);
    // Group B's line is sized for group B's heads, not left at the 1 in of a
    // solve in which it carried no water.
    for (const auto& [beg, end, diameter] : {std::tuple{"20", "21", 2.0f}, std::tuple{"21", "22", 1.5f}}) {
        SCOPED_TRACE(std::string(beg) + "-" + end);
        bool found = false;
        for (const PipeDataRow& row : saved.PipeDataRows)
            if (row.BegNode == beg && row.EndNode == end) {
                found = true;
                EXPECT_EQ(row.Diameter, diameter);
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace quella::testing
