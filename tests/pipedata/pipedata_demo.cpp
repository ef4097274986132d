// Shows the pipe data window on a small network and writes a picture of it:
// pipedata_demo <png> [si]
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "pipedata/window_fixture.h"

int main(int argc, char** argv)
{
    using namespace quella;
    QApplication app(argc, argv);
    const bool si = argc > 2 && std::string(argv[2]) == "si";
    // The second argument is the number of rows on a page. The unit system is 1 for SI and 0 for
    // anything else.
    pipedata::testing::WindowRun run(si ? 1 : 0, 6);
    run.AddPipes(8);
    // The records are filled before Open, so the window's first load already shows them.
    auto& rows = run.project.PipeDataRows;
    rows[1].BegIsInflow = 1;
    rows[1].BegElevation = 12.5f;
    rows[2].EndKFactor = "Dflt";
    rows[2].EndSprinklerArea = 130;
    rows[2].EndAreaGroup = "A";
    rows[3].DiameterGiven = 0;
    rows[3].Diameter = 1.25f;
    rows[3].FittingCounts[1] = 2;
    rows[3].FittingCounts[3] = 1;
    rows[4].Material = 51;
    rows[4].MeterLoss = 5;
    rows[5].Material = 54;
    rows[5].MeterLoss = -4.0f;
    rows[6].Active = 0;
    rows[7].BegKFactor = "5.6";
    rows[7].BegNonSprinklerFlow = 25;
    auto& w = run.Open();
    w.form().widget()->resize(w.form().widget()->sizeHint().expandedTo(QSize(820, 520)));
    w.Box(pipedata::RowBox::BElevation, 2).SetFocus();
    // The picture is taken inside the event loop, 300 ms on, so that pending layout, focus and
    // paint events have had time to run. The captured references stay valid because exec does not
    // return before quit.
    QTimer::singleShot(300, [&] {
        w.form().widget()->grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
