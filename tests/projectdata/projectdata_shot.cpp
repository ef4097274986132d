// Shows the project data window on a sample project and writes a picture of one page.
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <string>

#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"
#include "projectdata/project_data_window.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

// Takes page, unit system and output path by position, so a path can be given only after both
// numbers. std::stoi throws on text that does not start with a number.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace quella;
    const int page = argc > 1 ? std::stoi(argv[1]) : 0;
    const int si = argc > 2 ? std::stoi(argv[2]) : 0;
    const std::string out = argc > 3 ? argv[3] : "/tmp/gpd.png";
    auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    // units is built on *server; server is declared first and therefore outlives it.
    DimsoModule units(*server);
    forms::Screen screen;
    QtDialogService dialogs;
    Project project;
    ProgramState state;
    state.UnitSystem = static_cast<std::int16_t>(si);
    ProjectSession session;
    FieldAttributes attributes;
    InitFieldAttributes(attributes);
    FieldColors colors;
    UnitSwitchFlags flags;
    // h, like s below, is a reference, so the assignments fill the project that the window is
    // given.
    auto& h = project.ProjectHeader;
    h.Title = "Warehouse 4 sprinkler system";
    h.DesignedBy = "J. Smith";
    h.CodeReference = "Light hazard";
    h.Comment = "Second floor storage area.";
    auto& s = project.SystemData;
    s.InsideHoseStreamAllowance = 100;
    s.OutsideHoseStreamAllowance = 250;
    s.DefaultPipeMaterial = 4;
    s.DefaultKFactor = 5.6f;
    s.SprinklerMake = "Standard";
    s.TemperatureRating = 155;
    s.HazardDescription = "Ordinary Hazard 1";
    s.MinimumDesiredDensity = 0.15f;
    s.SprinklerSystemType = "Wet";
    s.AreaOfSprinklerOperation = 1500;
    s.MaximumAreaPerSprinkler = 130;
    s.HydrantElevation = 12.5f;
    // This list and the next two belong together by position: 72, 58 and 1000 are one test, 70,
    // 45.5 and 1250 the other.
    s.TestStaticPressure = {72, 70};
    s.TestResidualPressure = {58, 45.5f};
    s.TestFlowRate = {1000, 1250};
    s.CalculatedResidualPressure = 64.2876f;
    s.CalculatedFlowRate = 412.5f;
    s.PrimaryTypeOfDischarge = "Sprinkler";
    ProjectDataWindow w(ProjectDataContext{screen,
                                           dialogs,
                                           project,
                                           state,
                                           session,
                                           attributes,
                                           colors,
                                           units,
                                           flags,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           {},
                                           nullptr});
    w.Open();
    // Neither timer fires before app.exec() runs. The page changes at 200 ms and the picture
    // follows at 500 ms, which leaves time for the new page to be laid out and painted. The
    // lambdas hold references to locals of main, which live until exec returns.
    QTimer::singleShot(200, [&] { w.Tabs().setTab(page); });
    QTimer::singleShot(500, [&] {
        // grab() renders the widget itself, so other windows lying over it do not show. The suffix
        // of the path picks the image format.
        w.form().widget()->grab().save(QString::fromStdString(out));
        QApplication::quit();
    });
    return app.exec();
}
