#pragma once
// A pipe data window on a fresh project, with scripted dialogs and the shipped
// units file, as the program makes one.
#include <QApplication>
#include <memory>

#include "app/services/unit_switch.h"
#include "app/settings/ini_file_handler.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::pipedata::testing {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "quella_pipedata_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void Pump()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

struct WindowRun {
    explicit WindowRun(int unitSystem = 0, int rows = 6)
    {
        EnsureApplication();
        settings.SetAppProfileFileName((folder / "QUELLA.ini").string());
        settings.MyWriteAppProfileString("Options", "NumOfPipesToDisplay", std::to_string(rows));
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        SetNewProjectDefaults(project, state);
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.DefaultPipeMaterial = 1;
    }
    ~WindowRun()
    {
        window.reset();
        Pump();
    }
    PipeDataWindow& Open()
    {
        if (!window) window = std::make_unique<PipeDataWindow>(Context());
        window->Open();
        Pump();
        return *window;
    }
    PipeDataContext Context()
    {
        PipeDataContext c{screen, dialogs, settings, project, state, unitFlags, pipeLibrary, fieldAttributes,
                          &module, nullptr, {}};
        c.links.writeProjectFile = [this] { ++writes; };
        c.links.pictureFolder = QUELLA_SOURCE_DATA_DIR;
        return c;
    }
    // Pipes 1..n: 10-20, 20-30, ... with material 1.
    void AddPipes(int n)
    {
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
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule module{*server, QUELLA_SOURCE_DATA_DIR};
    std::unique_ptr<PipeDataWindow> window;
    int writes = 0;
};

}  // namespace quella::pipedata::testing
