#pragma once
// What a calculation window is made with in the tests and the benchmark: the
// one QApplication first, then the screen, a main-window area, scripted
// dialogs, fresh records and the shipped units file.
#include <memory>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "services/unit_switch.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::testing {

struct CalculationWindowParts {
    struct AppFirst {
        AppFirst() { qtApp(); }
    } appFirst;
    forms::Screen screen;
    forms::MdiForm host{screen, "frmMDI"};
    ScriptedDialogService dialogs;
    Project project;
    ProgramState state;
    ProjectSession session;
    UnitSwitchFlags flags;
    FieldAttributes attributes = [] {
        FieldAttributes a;
        InitFieldAttributes(a);
        return a;
    }();
    FieldColors colors = [] {
        FieldColors c;
        InitDefaultColors(c);
        return c;
    }();
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units{*server};
};

}  // namespace quella::testing
