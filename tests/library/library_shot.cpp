// Shows the pipe library window on the shipped PIPE.DAT and writes a picture of it.
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <filesystem>
#include <string>

#include "library/pipe_library_window.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

// The first argument picks the unit system (0 when absent) and the second the picture's path;
// std::stoi throws when the first is not a number.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace quella;
    const int si = argc > 1 ? std::stoi(argv[1]) : 0;
    const std::string out = argc > 2 ? argv[2] : "/tmp/library.png";
    auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units(*server);
    forms::Screen screen;
    QtDialogService dialogs;
    ProgramState state;
    state.UnitSystem = static_cast<std::int16_t>(si);
    FieldAttributes attributes;
    InitFieldAttributes(attributes);
    FieldColors colors;
    PipeLibrary shared;
    const std::filesystem::path folder = QUELLA_SOURCE_DATA_DIR;
    PipeLibraryContext ctx{screen, dialogs, state, attributes, colors, units, shared, nullptr, nullptr, {}};
    // Read only: the picture never writes the shipped file.
    ctx.links.readLibrary = [folder](PipeLibrary& lib) { return ReadPipeLibraryFile(lib, folder); };
    PipeLibraryWindow w(std::move(ctx));
    w.Open();
    // The timer can fire only once app.exec() runs, so pending show and layout events get half a
    // second before the grab. Capturing by reference works because w and out live until exec()
    // returns, and quit() is what makes it return.
    QTimer::singleShot(500, [&] {
        w.form().widget()->grab().save(QString::fromStdString(out));
        QApplication::quit();
    });
    return app.exec();
}
