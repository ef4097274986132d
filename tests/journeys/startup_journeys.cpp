// Starting the program on a fresh machine and making a project, as a user does.

#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include "platform/profile/profile_file.h"

#include <QMdiArea>
#include <QScreen>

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

// Where a window of that size stands when it is centred over `over` as near as
// the screen allows.
QRect CentredOver(const QRect& over, QSize size, const QRect& screen)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return r;
}

// The tip of the day and the update question of a start stand over the main
// window as it shows: at half the screen on the first start, maximised at the
// next when it was left so.
TEST(StartupJourney, TheTipAndTheUpdateQuestionStandOverTheMainWindowAsItShows)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "first start");
        Journey j;
        if (maximised) {
            ASSERT_TRUE(ProfileFile(j.SettingsFile()).Write("MDIForm", "WindowState", "2"));
        }
        QRect mainShown, askShown, tipShown;
        j.OnModal("frmUpdateAsk", [&](QWidget& ask) {
            askShown = ask.frameGeometry();
            if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) mainShown = main->frameGeometry();
            if (QWidget* tip = j.FindVisible(QStringLiteral("frmTip"))) tipShown = tip->frameGeometry();
            Journey::ClickButton(ask, "cmdNo");
        });
        j.Start();
        ASSERT_TRUE(SettleUntil([&] { return !askShown.isNull(); }));
        j.Screenshot(maximised ? "startup-maximised.png" : "startup-first.png");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget* main = j.Find(QStringLiteral("frmMDI"));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->isMaximized(), maximised);
        // No placement stored: the top-left corner (and half the screen, or the
        // window's least size where that is more).
        if (!maximised) {
            EXPECT_EQ(mainShown.topLeft(), screen.topLeft());
        }
        ASSERT_FALSE(tipShown.isNull()) << "the tip stands when the question is asked";
        for (const auto& [what, shown] : {std::pair{"question", askShown}, std::pair{"tip", tipShown}}) {
            // Maximised, the window as it then shows; else as it stood.
            const QRect over = maximised ? main->frameGeometry() : mainShown;
            const QRect expected = CentredOver(over, shown.size(), screen);
            // Near: a main window below its least size still grows as it lays out.
            EXPECT_NEAR(shown.x(), expected.x(), 12)
                << what << " over the main window at " << mainShown.x() << "," << mainShown.y() << " "
                << mainShown.width() << "x" << mainShown.height();
            EXPECT_NEAR(shown.y(), expected.y(), 12) << what;
            if (shown.width() <= mainShown.width() && shown.height() <= mainShown.height()) {
                EXPECT_TRUE(over.contains(shown)) << what << " inside the main window";
            }
        }
    }
}

}  // namespace
}  // namespace quella::testing
