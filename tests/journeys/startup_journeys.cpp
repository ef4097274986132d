// Starting the program on a fresh machine and making a project, as a user does.

#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include <QMdiArea>

namespace quella::testing {
namespace {

TEST(StartupJourney, AFreshHomeStartsTheMainWindowAndFileNewOpensAProject)
{
    Journey j;
    ASSERT_EQ(j.program().Ready(), Program::Readiness::Ready);
    j.Start();
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());

    // Ctrl+N, the accelerator a user presses, makes a new project.
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    // A new project opens on its project data window; the update question of a first start stood before.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quella - (UNTITLED)"));
    EXPECT_EQ(j.modalsShown, std::vector<std::string>{"frmUpdateAsk"});
    EXPECT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr);
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    EXPECT_NE(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);
}

}  // namespace
}  // namespace quella::testing
