#include "app_fixture.h"

#include "app/windows/about_box.h"
#include "app/windows/progress_window.h"
#include "app/windows/tip_window.h"
#include "platform/profile/profile_file.h"

#include <QWidget>

#include <QSizeGrip>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::EnsureApplication;
using testing::Pump;
using testing::TempFolder;
using testing::WriteBytes;

TEST(ProgressWindow, ShowsWhatItsUserSetsAndCancelOnlyRaisesTheFlag)
{
    EnsureApplication();
    forms::Screen screen;
    ProgramState state;
    int offered = 0;
    ProgressWindow progress(screen, state, [&](int, int) { return ++offered, false; });
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_EQ(progress.Title(), "Converting...");

    // Setting the status line loads the window without showing it.
    progress.SetStatus("Please Wait ...");
    EXPECT_TRUE(progress.IsOpen());
    EXPECT_FALSE(progress.Visible());

    progress.SetTitle("Calculating...");
    progress.SetValue(10);
    progress.Show();
    progress.BringToFront();
    Pump();
    EXPECT_TRUE(progress.Visible());
    EXPECT_EQ(progress.Title(), "Calculating...");
    EXPECT_EQ(progress.StatusText(), "Please Wait ...");
    EXPECT_DOUBLE_EQ(progress.Value(), 10);
    EXPECT_TRUE(progress.CancelVisible());
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR"))
        progress.form()->widget()->grab().save(QString::fromUtf8(dir) + "/progress.png");
    progress.SetValue(250);
    EXPECT_DOUBLE_EQ(progress.Value(), 100);

    EXPECT_FALSE(progress.CancelPressed());
    progress.ClickCancel();
    EXPECT_EQ(state.CalculationCancelled, 1);
    EXPECT_TRUE(progress.CancelPressed());
    EXPECT_TRUE(progress.IsOpen());  // whoever runs decides what to do

    progress.SetCancelVisible(false);
    EXPECT_FALSE(progress.CancelVisible());
    progress.Close();
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_EQ(progress.Title(), "Converting...");
    EXPECT_EQ(state.CalculationCancelled, 1);  // kept until the next Calculate clears it
}

TEST(ProgressWindow, TheDrawingImportDrivesItThroughTheEventPasser)
{
    TempFolder root;
    testing::ProgramRun run(root);
    ProfileFile(root / "data" / "quella" / "QUELLA.ini").Write("Options", "Show Tips at Startup", "0");
    run.main->Show();
    Pump();
    EventPasserRef passer = PublicFunctions(run.eventHome).CommonEventPasser();
    ASSERT_TRUE(passer);
    std::string caption = "Importing...", label = "Reading pipes";
    float value = 40;
    bool cancel = false;
    passer.TriggerStatusShow();
    passer.TriggerStatusCaption(caption);
    passer.TriggerStatusLabel(label);
    passer.TriggerStatusProgressBar(value);
    passer.TriggerStatusCancelVisible(cancel);
    auto& p = run.main->Progress();
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.Title(), "Importing...");
    EXPECT_EQ(p.StatusText(), "Reading pipes");
    EXPECT_DOUBLE_EQ(p.Value(), 40);
    EXPECT_FALSE(p.CancelVisible());
    passer.TriggerStatusUnload();
    EXPECT_FALSE(p.IsOpen());
}

class TipWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        settings.SetAppProfileFileName((root / "QUELLA.ini").string());
        WriteBytes(root / "TIPOFDAY.TXT", "Alpha\nBeta\n\nDelta\n");
    }
    std::string Option() const { return ProfileFile(root / "QUELLA.ini").ReadString("Options", "Show Tips at Startup", "<missing>"); }
    TempFolder root;
    forms::Screen screen;
    INIFileHandler settings;
    double next = 0;
};

TEST_F(TipWindowTest, ShowsARandomTipAndNextTipDrawsAgain)
{
    TipWindow tips(screen, settings, root / "TIPOFDAY.TXT", [&] { return next; });
    next = 0.3;  // the second of four
    tips.Show();
    EXPECT_EQ(tips.TipText(), "Beta");
    next = 0.6;
    tips.ClickNextTip();
    EXPECT_EQ(tips.TipText(), "");  // an empty line is a tip too
    next = 0.99;
    tips.ClickNextTip();
    EXPECT_EQ(tips.TipText(), "Delta");
    EXPECT_EQ(tips.form()->Caption(), "Tip of the Day");
}

TEST_F(TipWindowTest, TheStartUpOptionFollowsTheCheckBox)
{
    struct Case {
        const char* stored;
        bool checked;
        const char* after;
    } cases[] = {{nullptr, true, "1"}, {"0", false, "0"}, {"2", true, "1"}};
    for (const auto& c : cases) {
        if (c.stored)
            ProfileFile(root / "QUELLA.ini").Write("Options", "Show Tips at Startup", c.stored);
        else
            ProfileFile(root / "QUELLA.ini").DeleteKey("Options", "Show Tips at Startup");
        TipWindow tips(screen, settings, root / "TIPOFDAY.TXT", [] { return 0.0; });
        tips.Show();
        EXPECT_EQ(tips.ShowAtStartupChecked(), c.checked) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(Option(), c.after) << (c.stored ? c.stored : "missing");
        tips.ClickShowAtStartup();
        EXPECT_EQ(Option(), c.checked ? "0" : "1");
        tips.Close();
    }
}

TEST_F(TipWindowTest, AMissingTipsFileExplainsItself)
{
    TipWindow tips(screen, settings, root / "none" / "TIPOFDAY.TXT", [] { return 0.5; });
    tips.Show();
    EXPECT_EQ(tips.TipText(), TipsFileMissingText());
    tips.ClickNextTip();
    EXPECT_EQ(tips.TipText(), TipsFileMissingText());
    tips.ClickOK();
    Pump();
    EXPECT_FALSE(tips.IsOpen());
}

TEST(AboutBox, ShowsTheDescriptionAndTheVersionAndOpensWithoutItsPicture)
{
    EnsureApplication();
    forms::Screen screen;
    AboutBox box(screen, nullptr, "/nonexistent/QuellaAbout.bmp", "6.0.12", {});
    box.Load();
    EXPECT_EQ(box.form().Caption(), "About QUELLA");
    EXPECT_EQ(box.VersionLine(), " Version 6.0.12");
    EXPECT_EQ(box.Description(), AboutProgramDescription());
    EXPECT_NE(box.Description().find("(NFPA 13).  QUELLA can handle"), std::string::npos);
    EXPECT_FALSE(box.ShowsPicture());
    // A dialog: its close button only, and no status strip or size grip.
    const Qt::WindowFlags flags = box.form().widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(box.form().widget()->findChildren<QStatusBar*>().isEmpty());
    EXPECT_TRUE(box.form().widget()->findChildren<QSizeGrip*>().isEmpty());
    // The shipped picture of our own.
    AboutBox shipped(screen, nullptr, std::string(QUELLA_SOURCE_DATA_DIR) + "/QuellaAbout.bmp", "6.0.12", {});
    shipped.Load();
    EXPECT_TRUE(shipped.ShowsPicture());
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR")) {
        box.form().widget()->show();
        Pump();
        box.form().widget()->grab().save(QString::fromUtf8(dir) + "/about.png");
    }
}

}  // namespace
}  // namespace quella
