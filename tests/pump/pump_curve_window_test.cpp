// Show Pump Curve: the plot window draws the fitted curve, or closes with the
// message when the values cannot be drawn.
#include "pump_test_support.h"

#include <QAbstractSlider>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace quella {
namespace {

using testing::PumpEvents;

// Checks the plot that the fire pump window opens for its curve: axis labels, titles, visible
// drawing, and closing with a message when nothing can be drawn. The fixture tests type or choose
// points, press Show Pump Curve and inspect the plot owned by the fire pump window. The last test
// needs no fire pump window; it places a plot directly in main windows of two sizes to check the
// scroll bars. Pictures are saved on request along the way.
class PumpCurveWindowTest : public testing::PumpWindowFixture {};

// Saves a picture only when QUELLA_GRAB_DIR is set. The checks do not depend on it, so an ordinary
// run writes nothing.
void Grab(forms::Form& form, const char* name)
{
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR"))
        form.widget()->grab().save(QString::fromUtf8(dir) + "/" + name);
}

TEST_F(PumpCurveWindowTest, WorkedExampleIsDrawn)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    TypePoint(0, "0", "120");
    TypePoint(1, "1000", "100");
    TypePoint(2, "1500", "65");
    Grab(w.form(), "fire_pump_apply.png");
    w.ShowCurveButton().doClick();  // fits first: the boxes changed
    PumpEvents();
    PumpCurveWindow& plot = w.CurvePlot();
    ASSERT_TRUE(plot.IsLoaded());
    EXPECT_TRUE(plot.PumpCurveDrawn());
    EXPECT_EQ(plot.form().Caption(), "Pump Curve");
    EXPECT_EQ(plot.FlowTitle(), "Flowrate gpm");
    EXPECT_EQ(plot.PressureTitle(), "Pressure psi");
    EXPECT_EQ(plot.Plot().xLabels[10], "1,500");
    EXPECT_EQ(plot.Plot().yLabels[1], "67");
    Grab(plot.form(), "pump_curve.png");

    // Something is drawn inside the grid: not all pixels share one colour.
    const QImage img = plot.form().widget()->grab().toImage();
    // Samples every third pixel in both directions, which is enough to tell a drawing from a blank
    // area and saves time.
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);

    // A second drawing reuses the window and keeps its titles.
    w.ConvertSelectors(1);
    w.ShowCurveButton().doClick();
    EXPECT_EQ(plot.FlowTitle(), "Flowrate gpm");
    // The largest flow, 1500 gpm, is about 5678 L/min after the switch, and the axis ends above it
    // at 6000.
    EXPECT_EQ(plot.Plot().xmax, 6000);
}

TEST_F(PumpCurveWindowTest, ValuesThatCannotBeDrawnCloseThePlot)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    // Three points at the same pressure are enough for a fit, so the refusal here comes from the
    // plot and not from the point count.
    TypePoint(0, "0", "100");
    TypePoint(1, "1000", "100");
    TypePoint(2, "1500", "100");
    w.ShowCurveButton().doClick();
    EXPECT_EQ(dialogs.last().text, "Values are too large and cause an error.  Please reduce some values.");
    EXPECT_FALSE(w.CurvePlot().IsLoaded());

    TypePoint(2, "", "");
    // The message of the first attempt must go, since the whole list of texts is compared below.
    dialogs.clearRecords();
    w.ShowCurveButton().doClick();
    // Once from the fit, once from the plot.
    EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{"You must specify at least 3 pump curve points.",
                                                                "You must specify at least 3 pump curve points."}));
    EXPECT_FALSE(w.CurvePlot().IsLoaded());
}

TEST_F(PumpCurveWindowTest, DatabaseModeScreenshot)
{
    FirePumpWindow& w = Make();
    std::vector<PumpRecord> records(2);
    records[0].PumpName = "Main Pump 1500";
    records[1].PumpName = "Booster 750";
    // Marks five slots as empty in both records. The first pump then gets its points; the second
    // stays without any.
    for (auto& r : records)
        for (int i = 0; i < 5; ++i) r.Flow[i] = r.Pressure[i] = EmptyPumpPoint;
    records[0].Flow = {0, 1000, 1500, EmptyPumpPoint, EmptyPumpPoint, 0};
    records[0].Pressure = {120, 100, 65, EmptyPumpPoint, EmptyPumpPoint, 0};
    ASSERT_TRUE(WritePumpDatabase(File(), records));
    w.OpenDatabaseMode();
    w.PumpList().setListIndex(0);
    PumpEvents();
    Grab(w.form(), "fire_pump_database.png");
    EXPECT_EQ(w.Equation().Caption(), "Head = 120 + 0.013333Q + -0.000033Q^2");
}

// In a main window smaller than the plot the window stays inside it and the
// plot scrolls in its view port; in a large one it shows whole, without bars.
TEST(PumpCurveViewPort, ThePlotScrollsWhenTheMainWindowIsSmaller)
{
    // Qt needs its application object before the first widget, and this test has no fixture to
    // create it.
    testing::EnsurePumpTestApp();
    for (const QSize mainSize : {QSize(520, 380), QSize(1400, 1000)}) {
        const bool small = mainSize.width() < 600;
        forms::Screen screen;
        ScriptedDialogService dialogs;
        forms::MdiForm host(screen, "frmMDI");
        host.Show();
        host.mainWindow()->resize(mainSize);
        PumpEvents();
        // Declared after the host, so it is destroyed first, while the main window it was placed
        // in still exists.
        PumpCurveWindow plot(screen, dialogs, ".");
        plot.SetMainWindow(&host);
        // A curve from 120 at no flow down to 75 at 1500, as 0.00002 * 1500^2 = 45. The result 0
        // means it could be drawn.
        ASSERT_EQ(plot.DrawPumpCurve({120, 0, -0.00002, 0, 0}, {0, 1000, 1500, 0, 0}), 0);
        plot.ShowWindow();
        PumpEvents();
        QWidget* area = host.mdiArea()->viewport();
        QWidget* outer = plot.form().widget()->parentWidget();  // the sub-window
        ASSERT_NE(outer, nullptr);
        auto* vBar = plot.form().widget()->findChild<QWidget*>("View_Vscr");
        auto* hBar = plot.form().widget()->findChild<QWidget*>("View_Hscr");
        auto* view = plot.form().widget()->findChild<QWidget*>("View");
        ASSERT_TRUE(vBar && hBar && view);
        EXPECT_EQ(vBar->isVisible(), small) << mainSize.width();
        EXPECT_EQ(hBar->isVisible(), small) << mainSize.width();
        // The large window has no bars to move, so the remaining checks apply to the small one
        // only.
        if (!small) continue;
        // The position of the sub-window is relative to the area that holds it, so it can be
        // compared with the area's width and height.
        EXPECT_LE(outer->geometry().right(), area->width());
        EXPECT_LE(outer->geometry().bottom(), area->height());
        const int before = view->y();
        auto* bar = dynamic_cast<QAbstractSlider*>(vBar);
        // The named control may be the slider itself or a widget around one; both cases are
        // handled.
        if (!bar) bar = vBar->findChild<QAbstractSlider*>();
        ASSERT_NE(bar, nullptr);
        bar->setValue(bar->maximum());
        PumpEvents();
        // Moving the bar to its end pushes the view up inside its port, so its y becomes smaller.
        EXPECT_LT(view->y(), before) << "the plot moved up";
        if (const char* dir = std::getenv("QUELLA_GRAB_DIR"))
            host.mainWindow()->grab().save(QString::fromUtf8(dir) + "/pump_curve_small.png");
    }
}

}  // namespace
}  // namespace quella
