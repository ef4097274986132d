// A help list asked from a calculator box shows its rows in the unit that
// box's own selector shows, and the pick arrives in that unit.
#include <gtest/gtest.h>

#include <QApplication>

#include "calculators/calculator_windows.h"
#include "help/field_help_service.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/screen.h"
#include "project/pipelibrary.h"
#include "projectdata/projectdata_fixture.h"
#include "units/dimso_server.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_module.h"

namespace quella::help {
namespace {

// Joins the real help service, calculator windows and unit server, so that a help list can be
// followed from a button click to the text in the box. The constructor loads the field attributes
// and pipe library and builds the service; Make then builds the windows, and until it has run the
// calculators pointer is empty. A test opens a calculator, sets the unit on a box's selector and
// calls Pick, which clicks the help button and picks a row. What the box or the list then holds is
// compared with the value in that unit.
struct CalculatorHelpRig {
    CalculatorHelpRig()
    {
        quella::testing::qtApp();
        InitFieldAttributes(fields);
        EXPECT_TRUE(ReadPipeLibraryFile(library, QUELLA_SOURCE_DATA_DIR).ok);
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
        project.SystemData.DefaultKFactor = 5.6f;
        FieldHelpContext hc{screen, dialogs, project, library, state, [] { return 9600.0; }, {}};
        // Set before the service is built from hc. The lambda holds this, so the rig must outlive
        // the service and stay where it is.
        hc.convertUnit = [this](std::string_view q, std::string_view from, std::string_view to, double v) {
            return ConvertWithinQuantity(units, q, from, to, v);
        };
        service = std::make_unique<FieldHelpService>(hc, std::filesystem::path(QUELLA_SOURCE_DATA_DIR));
    }
    void Make(int unitSystem)
    {
        // The unit system goes into the shared state first, so the windows are built with it
        // already in place.
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        CalculatorsContext c{screen, dialogs, state, project, library, fields, units};
        c.help = service.get();
        calculators = std::make_unique<CalculatorWindows>(std::move(c));
    }
    // The help button beside a box, clicked, and a row of its list picked.
    void Pick(CalculatorForm& w, const std::string& box, int row)
    {
        // The button's name is the box's with its three-letter prefix replaced: "txtDiameter"
        // gives "cmdDiameter".
        auto* button = dynamic_cast<forms::CommandButton*>(w.form().findControl("cmd" + box.substr(3)));
        // A fatal check leaves Pick only; the calling test runs on.
        ASSERT_NE(button, nullptr) << box;
        button->Click();
        QApplication::processEvents();
        service->ListWindow().PickRow(row);
        QApplication::processEvents();
    }

    forms::Screen screen;
    ScriptedDialogService dialogs{"QUELLA"};
    ProgramState state;
    Project project;
    PipeLibrary library;
    FieldAttributes fields;
    // Members are destroyed from the last up, so the windows go before the service they point to,
    // and the units module before the server it was built on.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units{*server};
    std::unique_ptr<FieldHelpService> service;
    std::unique_ptr<CalculatorWindows> calculators;
};

TEST(HelpListUnits, TheBranchLineDiameterInMetresTakesTheOneInchRowAsMetres)
{
    CalculatorHelpRig rig;
    rig.Make(1);
    BranchLineWindow& w = rig.calculators->BranchLine();
    rig.calculators->OpenFromTool(CalculatorKind::BranchLineKFactor);
    w.Box("txtMaterial").setText("1");
    w.Selector("txtDiameter").ConvertUnits("m");
    w.Box("txtDiameter").setText("2");
    rig.Pick(w, "txtDiameter", 0);  // the autosize row stays first
    // The library's 3/4 in and 1 in rows, in metres.
    const HelpList& list = rig.service->ListWindow().List();
    std::vector<std::string> nominal;
    // The nominal size is the text before the first tab; a row without a tab is taken whole.
    for (const std::string& r : list.rows) nominal.push_back(r.substr(0, r.find('\t')));
    // Stops the test here if the list is too short for the indexes below.
    ASSERT_GT(nominal.size(), 2u);
    // 0.75 in x 0.0254 = 0.01905 m; index 0 is the autosize row, so the library's sizes begin at
    // 1.
    EXPECT_EQ(nominal[1], "0.01905");
    EXPECT_EQ(nominal[2], "0.0254");
    rig.Pick(w, "txtDiameter", 2);
    EXPECT_EQ(w.Box("txtDiameter").Text(), "0.0254");
    w.Cancel();
}

TEST(HelpListUnits, TheRoughnessInMillimetresInUsUnitsWritesMillimetres)
{
    CalculatorHelpRig rig;
    rig.Make(0);
    FittingLengthWindow& f = rig.calculators->FittingLength();
    rig.calculators->OpenFromTool(CalculatorKind::FittingLength);
    f.Selector("txtRoughness").ConvertUnits("mm");
    rig.Pick(f, "txtRoughness", 1);  // "Old"
    // 0.004 in x 25.4 = 0.1016 mm.
    EXPECT_EQ(f.Box("txtRoughness").Text(), "0.1016");
    // Back on inches the list is the plain one again.
    f.Selector("txtRoughness").ConvertUnits("inch");
    rig.Pick(f, "txtRoughness", 0);
    // In millimetres this row would read 0.0508, so a unit left over from the first pick would
    // show here.
    EXPECT_EQ(f.Box("txtRoughness").Text(), "0.002");
    f.Cancel();
}

}  // namespace
}  // namespace quella::help
