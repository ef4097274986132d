/*
 * Builds all that a pipe data window needs to run inside a test: a Qt application, a settings file
 * in a temporary folder, a project with defaults, a units server and scripted dialogs. A test
 * makes a WindowRun, fills the project with pipes, then calls Open, which creates the window on
 * first use and processes its events. The window works on the run's own project and state, so a
 * test can change records directly and read back what the window stored.
 */
#pragma once
// A pipe data window on a fresh project, with scripted dialogs and the shipped
// units file, as the program makes one.
#include <QApplication>
#include <memory>

#include "pipedata/pipedata_window.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"
#include "services/unit_switch.h"
#include "settings/ini_file_handler.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::pipedata::testing {

// QApplication keeps references to argc and argv, hence the static storage. The instance is left
// alive for the whole process, so all tests share one.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "quella_pipedata_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Handling an event can post further ones, such as focus changes after an activation, so one pass
// may not settle the window.
inline void Pump()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A full network with values that no shown picture holds exactly.
inline void FillFullNetwork(Project& project)
{
    // Records are numbered from 1. The differing moduli mix the cases: pipe 39 is a multiple of
    // 13, so its material is 51 + 39 % 4 = 54, and being odd it gets the curve value -4. Pipe 13
    // gets material 52 with loss 7.77.
    for (int i = 1; i <= MaxPipes; ++i) {
        auto& p = project.PipeDataRows[i];
        p.BegNode = std::to_string(i);
        p.EndNode = std::to_string(i + 1);
        p.BegKFactor = i % 3 == 0 ? "Dflt" : (i % 3 == 1 ? "5.6" : "0");
        p.EndKFactor = i % 5 == 0 ? "None" : "8.0";
        p.BegElevation = static_cast<float>(i) * 0.3701f;
        p.EndElevation = -static_cast<float>(i) * 0.1234f;
        p.BegPressureEstimate = static_cast<float>(i) * 0.017f;
        p.BegSprinklerArea = 130.33f;
        p.BegAreaGroup = i % 2 ? "A" : "";
        p.BegNonSprinklerFlow = static_cast<float>(i % 7) * 3.333f;
        p.Active = i % 11 == 0 ? 0 : -1;
        p.Material = static_cast<std::int16_t>(i % 13 == 0 ? 51 + i % 4 : 1 + i % 50);
        // Only the pump carries a curve.
        p.MeterLoss = p.Material == 54 && i % 2 ? -4.0f : (p.Material > 50 ? 7.77f : 0.0f);
        p.Diameter = 1.049f + static_cast<float>(i % 9) * 0.01f;
        p.DiameterGiven = i % 4 == 0 ? 0 : -1;
        p.Length = static_cast<float>(i) * 1.23456f;
        p.NonStdFittingLength = static_cast<float>(i % 5) * 0.3333f;
        p.NonStdFittingLengthWhole = 0;
        p.TotalEquivLength = p.Material > 50 ? 0 : p.Length + p.NonStdFittingLength;
        p.PipeType = static_cast<std::int16_t>(i % 11);
    }
}

struct WindowRun {
    explicit WindowRun(int unitSystem = 0, int rows = 6)
    {
        EnsureApplication();
        settings.SetAppProfileFileName((folder / "QUELLA.ini").string());
        // Written before a window exists, so that it opens with this page size. A window keeps it
        // between 3 and 12: a stored 20 gives 12 rows and a stored 0 gives 3.
        settings.MyWriteAppProfileString("Options", "NumOfPipesToDisplay", std::to_string(rows));
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        SetNewProjectDefaults(project, state);
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.DefaultPipeMaterial = 1;
    }
    ~WindowRun()
    {
        // The window goes first, while the project, screen and module it uses are still alive; the
        // pump then handles events left over from closing it.
        window.reset();
        Pump();
    }
    PipeDataWindow& Open()
    {
        // A window that a test has already put in place with its own context is kept.
        if (!window) window = std::make_unique<PipeDataWindow>(Context());
        window->Open();
        Pump();
        return *window;
    }
    PipeDataContext Context()
    {
        PipeDataContext c{screen,      dialogs,         settings, project, state, unitFlags,
                          pipeLibrary, fieldAttributes, &module,  nullptr, {}};
        // The link captures this, so the run must stay where it is and outlive the windows made
        // from the context.
        c.links.writeProjectFile = [this] { ++writes; };
        c.links.pictureFolder = QUELLA_SOURCE_DATA_DIR;
        return c;
    }
    // Pipes 1..n: 10-20, 20-30, ... with material 1.
    void AddPipes(int n)
    {
        // There is no range check, so n must not exceed MaxPipes. Neighbouring pipes share a node:
        // pipe 1 ends at 20, where pipe 2 begins.
        for (int i = 1; i <= n; ++i) {
            auto& p = project.PipeDataRows[i];
            p.BegNode = std::to_string(i * 10);
            p.EndNode = std::to_string(i * 10 + 10);
            p.Material = 1;
            p.Active = -1;
            p.DiameterGiven = -1;
            p.Diameter = 1;
            p.Length = 10;
            p.BegKFactor = "0";
            p.EndKFactor = "0";
        }
    }

    quella::testing::TempFolder folder;
    forms::Screen screen;
    ScriptedDialogService dialogs{"QUELLA"};
    INIFileHandler settings;
    Project project;
    ProgramState state;
    UnitSwitchFlags unitFlags;
    PipeLibrary pipeLibrary;
    FieldAttributes fieldAttributes;
    // Members are initialised in declaration order, and the module takes *server, so the server
    // has to be declared before it.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule module{*server, QUELLA_SOURCE_DATA_DIR};
    std::unique_ptr<PipeDataWindow> window;
    int writes = 0;
};

}  // namespace quella::pipedata::testing
