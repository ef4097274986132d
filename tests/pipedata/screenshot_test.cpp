// Pictures of the pipe data window to look at (not run as tests): a full
// 12-row page with a sized (red) diameter, a device row and the status bar
// hints of the focused box. Run with --gtest_also_run_disabled_tests; the
// pictures go to QUELLA_SCREENSHOT_DIR (default /tmp).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <map>

#include "pipedata/window_fixture.h"
#include "project/fieldattributes.h"
#include "project/pipelibrary.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

std::string ShotPath(const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

TEST(PipeDataScreenshot, DISABLED_TwelveRowsWithASizedDiameterADeviceAndTheHints)
{
    WindowRun run(0, 12);
    InitFieldAttributes(run.fieldAttributes);
    ReadPipeLibraryFile(run.pipeLibrary, QUELLA_SOURCE_DATA_DIR);
    run.AddPipes(14);
    for (int i = 1; i <= 14; ++i) {
        auto& p = run.project.PipeDataRows[i];
        p.Material = 4;
        p.Diameter = 2;
        p.EndKFactor = "5.6";
        p.EndElevation = 12.5f;
        p.EndSprinklerArea = 130;
    }
    run.project.PipeDataRows[1].BegIsInflow = 1;
    run.project.PipeDataRows[1].EndKFactor = "0";
    run.project.PipeDataRows[2].DiameterGiven = 0;  // sized by the calculation: red
    run.project.PipeDataRows[2].Diameter = 1.25f;
    run.project.PipeDataRows[3].Material = MaterialMeter;  // a device row
    run.project.PipeDataRows[3].MeterLoss = 5;
    run.project.PipeDataRows[4].FittingCounts = {0, 2, 1, 3, 0, 0, 0};
    std::map<int, std::string> panels;
    PipeDataContext c = run.Context();
    c.links.setPanelText = [&panels](int panel, const std::string& text) { panels[panel] = text; };
    run.window = std::make_unique<PipeDataWindow>(c);
    auto& w = run.Open();
    static_cast<void>(QTest::qWaitForWindowActive(w.form().widget()));
    w.Box(RowBox::EElevation, 5).SetFocus();
    Pump();
    const QPixmap window = w.form().widget()->grab();
    QImage shot(window.width(), window.height() + 30, QImage::Format_RGB32);
    shot.fill(Qt::lightGray);
    QPainter p(&shot);
    p.drawPixmap(0, 0, window);
    p.drawText(QRect(8, window.height() + 4, 300, 22), Qt::AlignVCenter, QString::fromStdString(panels[2]));
    p.drawText(QRect(320, window.height() + 4, 200, 22), Qt::AlignVCenter, QString::fromStdString(panels[3]));
    p.end();
    ASSERT_TRUE(shot.save(QString::fromStdString(ShotPath("pipedata_rows.png"))));
}

}  // namespace
}  // namespace quella::pipedata
