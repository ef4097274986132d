/*
 * Exercises the progress window, the tips, the About box and the temporary-file dialog, mostly
 * each on its own with a Screen and callbacks supplied by the test. The Qt application has to
 * exist before a form is created, so tests without the whole program start with EnsureApplication.
 * Settings and tips are real files in a temporary folder, which the tests write and read beside
 * the windows. One test runs the whole program to drive the progress window through the event
 * passer, and the last one checks the label colours of three windows with one shared loop.
 */
#include "app_fixture.h"

#include "app/windows/about_box.h"
#include "app/windows/progress_window.h"
#include "app/windows/recovery_dialog.h"
#include "app/windows/tip_window.h"
#include "platform/profile/profile_file.h"
#include "services/color_handler.h"
#include "services/control_walk.h"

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

// Follows one window from unloaded through loaded unseen, shown and cancelled to closed. IsOpen
// answers whether the form is loaded, which is not the same as Visible.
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
    // Values above the range are held at the top: 250 reads back as 100.
    progress.SetValue(250);
    EXPECT_DOUBLE_EQ(progress.Value(), 100);

    EXPECT_FALSE(progress.CancelPressed());
    progress.ClickCancel();
    EXPECT_EQ(state.CalculationCancelled, 1);
    EXPECT_TRUE(progress.CancelPressed());
    EXPECT_TRUE(progress.IsOpen());  // whoever runs decides what to do

    progress.SetCancelVisible(false);
    EXPECT_FALSE(progress.CancelVisible());
    // Closing unloads the form, so the title falls back to its default. The cancel flag lives in
    // ProgramState and is not touched by it.
    progress.Close();
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_EQ(progress.Title(), "Converting...");
    EXPECT_EQ(state.CalculationCancelled, 1);  // kept until the next Calculate clears it
}

TEST(ProgressWindow, TheImbalanceLabelShowsItsWholeText)
{
    EnsureApplication();
    forms::Screen screen;
    ProgramState state;
    ProgressWindow progress(screen, state, [](int, int) { return false; });
    progress.SetLabelsVisible(true);
    progress.SetPercentText("100%");
    progress.Show();
    Pump();
    QWidget *label = nullptr, *percent = nullptr, *cancel = nullptr;
    // The controls are found by name, as the window gives no direct access to them. Form order
    // does not matter because the loop runs to its end.
    for (forms::Control* c : EveryControl(*progress.form())) {
        if (c->Name() == "Label1") label = c->widget();
        if (c->Name() == "Label2") percent = c->widget();
        if (c->Name() == "cmdCancel") cancel = c->widget();
    }
    // Stops here if a name was not found, before the geometry is read through a null pointer.
    ASSERT_TRUE(label && percent && cancel);
    // Measured in the label's own font, so the needed width follows whatever font the platform
    // supplies.
    const int needed = label->fontMetrics().horizontalAdvance(QStringLiteral("finished meeting imbalance criteria"));
    EXPECT_GE(label->width(), needed);
    EXPECT_GE(percent->width(), percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    // From left to right come percentage, label and Cancel button, without overlap. geometry() is
    // relative to the parent widget, so these comparisons hold only while the three share one
    // parent.
    EXPECT_LE(percent->geometry().right(), label->geometry().left());
    EXPECT_LE(label->geometry().right(), cancel->geometry().left());
    progress.Close();
}

TEST(ProgressWindow, TheDrawingImportDrivesItThroughTheEventPasser)
{
    TempFolder root;
    testing::ProgramRun run(root);
    // Written before the main window shows, so that start-up finds the tips switched off.
    ProfileFile(root / "data" / "quella" / "QUELLA.ini").Write("Options", "Show Tips at Startup", "0");
    run.main->Show();
    Pump();
    // The progress window is reached only through the shared event passer, the way another
    // component would do it. Nothing below calls it directly until the results are read.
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
        // Four tips, the third of them an empty line. The line break after "Delta" does not begin
        // a fifth.
        WriteBytes(root / "TIPOFDAY.TXT", "Alpha\nBeta\n\nDelta\n");
    }
    std::string Option() const
    {
        // The default "<missing>" keeps an absent key apart from a stored value, even an empty
        // one.
        return ProfileFile(root / "QUELLA.ini").ReadString("Options", "Show Tips at Startup", "<missing>");
    }
    TempFolder root;
    forms::Screen screen;
    INIFileHandler settings;
    // Stands in for the random number, from 0 up to but not including 1.
    double next = 0;
};

TEST_F(TipWindowTest, ShowsARandomTipAndNextTipDrawsAgain)
{
    // The lambda captures next by reference, so a test sets the number before the call that draws.
    TipWindow tips(screen, settings, root / "TIPOFDAY.TXT", [&] { return next; });
    next = 0.3;  // the second of four
    // 0.3 of four tips is 1.2, which gives index 1, "Beta". In the same way 0.6 gives 2.4 and the
    // empty line at index 2, and 0.99 gives 3.96 and "Delta" at index 3.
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
    // The stored text, the state of the check box it leads to, and the text in the file after
    // showing. A missing key counts as on and is written as "1"; "2" also counts as on and is
    // brought to "1".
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
        // The click turns the option round and writes it at once, so the file is read before
        // Close.
        tips.ClickShowAtStartup();
        EXPECT_EQ(Option(), c.checked ? "0" : "1");
        tips.Close();
    }
}

TEST_F(TipWindowTest, AMissingTipsFileExplainsItself)
{
    // The folder "none" is never created, so the tips file cannot be opened.
    TipWindow tips(screen, settings, root / "none" / "TIPOFDAY.TXT", [] { return 0.5; });
    tips.Show();
    EXPECT_EQ(tips.TipText(), TipsFileMissingText());
    // With no tips to draw from, Next Tip keeps the explanation on show.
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
    // The leading space belongs to the text of the line.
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
    // Only for the picture is the box shown at all; the checks above need it loaded, not visible.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR")) {
        box.form().widget()->show();
        Pump();
        box.form().widget()->grab().save(QString::fromUtf8(dir) + "/about.png");
    }
}

// The program's small windows paint with the input colours as they load,
// the colours in use at that moment (after the Options dialog changed them too).
// "(recommended)" stands beside the choice that opens selected: the first
// (on the line under it) while the project is the version the copy was made
// from, the fourth (in its own words) once the project was saved since.
TEST(TempFileDialog, TheRecommendedChoiceIsTheOnePreselected)
{
    EnsureApplication();
    forms::Screen screen;
    for (const bool savedSince : {false, true}) {
        RecoveryQuestion q;
        q.caption = "Temporary File Detected:  Plant.TMP";
        if (savedSince) {
            q.savedSince = "Plant.qlw was saved by ana on 2026-12-17 21:40, after this temporary file was made.";
            q.keptAs = "/team/Plant (unsaved inputs of ana, 2026-12-17 21.30).qlw";
        }
        TempFileDialog dialog(screen, nullptr, q, nullptr);
        dialog.Load();
        // Every selected choice is collected, not just the first, so a dialog with none or two
        // selected fails the comparison as well.
        std::vector<int> checked;
        std::vector<int> recommended;  // the choices "(recommended)" stands beside
        for (forms::Control* c : EveryControl(dialog.form())) {
            if (c->kind() == forms::ControlKind::OptionButton) {
                const auto* option = static_cast<forms::OptionButton*>(c);
                if (option->Value()) checked.push_back(c->Index());
                if (option->Caption().find("(recommended)") != std::string::npos) recommended.push_back(c->Index());
            }
            // lblMore(1) is the line under choice 0.
            if (c->kind() == forms::ControlKind::Label && c->Name() == "lblMore" && c->Index() == 1 &&
                static_cast<forms::Label*>(c)->Caption().find("(recommended)") != std::string::npos)
                recommended.push_back(0);
        }
        EXPECT_EQ(checked, std::vector<int>{savedSince ? 3 : 0}) << savedSince;
        // Equal lists mean that the mark appears exactly once and beside the selected choice.
        EXPECT_EQ(recommended, checked) << savedSince;
    }
}

TEST(InputColors, EverySmallWindowPaintsItsLabelsWithTheColoursInUseAtLoad)
{
    EnsureApplication();
    TempFolder root;
    INIFileHandler settings;
    settings.SetAppProfileFileName((root / "QUELLA.ini").string());
    // Colours are stored as decimal text: 0x0000C0 is written as "192".
    ProfileFile(root / "QUELLA.ini").Write("Colors", "lblDefault", std::to_string(0x0000C0));
    ProfileFile(root / "QUELLA.ini").Write("Colors", "Option", std::to_string(0x00A000));
    // With this false the stored colour is the one in use, which the ASSERT below confirms.
    bool showDefault = false;
    ColorHandler colors(showDefault);
    colors.SetUp(settings);
    ASSERT_EQ(colors.ColorInUse(ColorHandler::LblDefault), 0x0000C0);
    forms::Screen screen;
    ProgramState state;

    // The form lives only as long as its window, and the window only as long as the call. So open
    // runs the checks through a callback instead of returning the form.
    struct Window {
        const char* name;
        std::function<void(const std::function<void(forms::Form&)>&)> open;  // hands the loaded form over
    };
    const std::vector<Window> windows = {
        {"About box",
         [&](const auto& read) {
             AboutBox box(screen, nullptr, "", "6.0.12", {});
             // The colours have to be set before Load, because the labels are painted while
             // loading. In the progress window SetStatus does the loading, so SetColors precedes
             // it there too.
             box.SetColors(&colors);
             box.Load();
             read(box.form());
         }},
        {"progress window",
         [&](const auto& read) {
             ProgressWindow progress(screen, state, [](int, int) { return false; });
             progress.SetColors(&colors);
             progress.SetStatus("Please Wait ...");
             read(*progress.form());
             progress.Close();
         }},
        {"temporary-file dialog",
         [&](const auto& read) {
             TempFileDialog dialog(screen, nullptr, "Temporary File Detected:  Plant.TMP", &colors);
             dialog.Load();
             read(dialog.form());
         }},
    };
    // The first round uses the colour already stored, the second a different one. The second fails
    // if a window took its colour from the settings file instead of from the handler.
    for (const std::int32_t color : {0x0000C0, 0x804000}) {
        colors.setColorlblDefault(color);  // what the Options dialog does
        for (const auto& w : windows) {
            // Counted so that a window in which the walk finds no label cannot pass unnoticed.
            int labels = 0;
            w.open([&](forms::Form& form) {
                for (forms::Control* c : EveryControl(form)) {
                    if (c->kind() == forms::ControlKind::Label) {
                        ++labels;
                        EXPECT_EQ(c->ForeColor(), static_cast<forms::Color>(color)) << w.name << " " << c->Name();
                    }
                    if (c->kind() == forms::ControlKind::OptionButton) {
                        // Only the label colour changes between the rounds; option buttons keep
                        // their own stored colour in both.
                        EXPECT_EQ(c->ForeColor(), static_cast<forms::Color>(0x00A000)) << w.name << " " << c->Name();
                    }
                }
            });
            EXPECT_GT(labels, 0) << w.name;
        }
    }
}

}  // namespace
}  // namespace quella
