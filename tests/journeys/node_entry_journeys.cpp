// A node number typed into a pipe row: a pipe from a node to itself is
// refused, and the refusal changes no node's data.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "project/numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* SameNode = "Beginning and ending node can not be the same designation";

// Pipe 2 is 2→3; node 2 is estimated at 42.77 psi, node 3 at 41.97. The end
// node 2 typed into pipe 2 and Enter: the refusal leaves pipe 2's end node 3
// with 41.97, as pipe 3's start node 3 keeps it.
TEST(NodeEntryJourney, ASameNodeRefusalChangesNoNodeDatum)
{
    Journey j;
    j.Start();
    const fs::path file = WriteRunnableChain(j.home / "NODES.qlw", [](Project& p) {
        p.PipeDataRows[1].EndPressureEstimate = p.PipeDataRows[2].BegPressureEstimate = 42.77f;
        p.PipeDataRows[2].EndPressureEstimate = p.PipeDataRows[3].BegPressureEstimate = 41.97f;
    });
    j.dialogs.queueFile(file.string());
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    forms::TextBox* end = j.TextBoxIn("frmEEPipeData", "txtENodeNumber", 2);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->Text(), "3");

    j.dialogs.queueMessage(MsgResult::OK);
    Journey::TypeOver(end, QStringLiteral("2"));
    Journey::Key(Qt::Key_Return);
    Settle();
    EXPECT_EQ(j.Told(SameNode), 1);
    EXPECT_EQ(end->Text(), "3") << "the refused entry gives the box its node back";
    forms::TextBox* estimate = j.TextBoxIn("frmEEPipeData", "txtEPressEstimate", 2);
    ASSERT_NE(estimate, nullptr);
    EXPECT_NEAR(TextToDouble(estimate->Text()), 41.97, 0.005) << estimate->Text();

    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    Settle();
    const Project saved = ReadSavedProject(file);
    EXPECT_EQ(Trim(saved.PipeDataRows[2].EndNode), "3");
    EXPECT_NEAR(saved.PipeDataRows[2].EndPressureEstimate, 41.97, 0.005);
    EXPECT_NEAR(saved.PipeDataRows[3].BegPressureEstimate, 41.97, 0.005);
    EXPECT_NEAR(saved.PipeDataRows[2].BegPressureEstimate, 42.77, 0.005);
}

}  // namespace
}  // namespace quella::testing
