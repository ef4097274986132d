// Shows a text pop-up and two list pop-ups over a plain window and writes
// their pictures: quella_help_shot <out folder>
#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include "help/field_help_service.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "project/pipelibrary.h"
#include "project/records.h"

using namespace quella;

// Three help requests run in turn through one service, over one project and one pipe library read
// from the source data folder. For each, ask fills a request and hands it to the service, and
// shoot then grabs the form of the window that request opened. Each pop-up that another request
// follows is closed first, so no picture shows a leftover from the request before. Pictures go to
// the folder in the first argument, or to the current folder without one.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    forms::Screen screen;
    ScriptedDialogService dialogs;
    Project project;
    project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    PipeLibrary library;
    ReadPipeLibraryFile(library, QUELLA_SOURCE_DATA_DIR);
    ProgramState state;
    help::FieldHelpService service({screen, dialogs, project, library, state, [] { return 12000.0; }, {}},
                                   std::filesystem::path(QUELLA_SOURCE_DATA_DIR));
    auto shoot = [&](forms::Form* f, const char* name) {
        // Opening a window queues layout and paint events; several rounds let them, and events
        // they queue in turn, run before the grab.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        // Without a form or widget no picture is written under this name.
        if (f && f->widget()) f->widget()->grab().save(QString::fromStdString((out / name).string()));
    };
    auto ask = [&](const char* key, const char* text, const char* material) {
        HelpRequest r;
        r.key = key;
        r.text = text;
        r.materialText = material;
        r.anchorLeft = 40;
        r.anchorTop = 40;
        r.anchorWidth = 100;
        r.anchorHeight = 20;
        service.Request(r);
    };
    ask("CalculationDataNodalPressureImbalance", "", "");
    shoot(service.TextWindow().form(), "help_text.png");
    service.TextWindow().Close();
    ask("EEPipeDataKFactorB", "Dflt", "");
    shoot(service.ListWindow().form(), "help_kfactor.png");
    service.ListWindow().CloseByEscape();
    ask("EEPipeDataPipeDiameter", "2", "1");
    shoot(service.ListWindow().form(), "help_diameter.png");
    service.ListWindow().CloseByEscape();
    return 0;
}
