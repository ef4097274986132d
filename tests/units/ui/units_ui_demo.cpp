// A window with unit selectors beside text boxes and a numeric edit control, to
// look at the controls (run it under a display; it closes itself after a while
// when a number of seconds is given).

#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "units/dimso_server.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_edit.h"
#include "units/ui/dimso_module.h"

using namespace quella;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule module(*server);
    forms::Screen screen;
    forms::Form form(screen, "frmDemo");
    form.setCaption("Units of measure");
    form.setClientSize(6000, 3000);

    forms::Label l1(form, "lbl1"), l2(form, "lbl2"), l3(form, "lbl3"), l4(form, "lbl4");
    l1.setCaption("Pressure drop:");
    l2.setCaption("Pipe length:");
    l3.setCaption("Flow:");
    l4.setCaption("K-factor:");
    l1.Move(240, 300, 1500, 300);
    l2.Move(240, 800, 1500, 300);
    l3.Move(240, 1300, 1500, 300);
    l4.Move(240, 1800, 1500, 300);

    forms::TextBox drop(form, "txtDrop"), length(form, "txtLength"), flow(form, "txtFlow");
    drop.Move(1800, 240, 1400, 360);
    length.Move(1800, 740, 1400, 360);
    flow.Move(1800, 1240, 1400, 360);
    drop.setText("12.5");
    length.setText("Dflt");
    flow.setText("150");

    Dimso dsoDrop(form, "dsoDrop", module), dsoLength(form, "dsoLength", module), dsoFlow(form, "dsoFlow", module),
        dsoK(form, "dsoK", module);
    dsoDrop.Move(3300, 240, 400, 360);
    dsoLength.Move(3300, 740, 400, 360);
    dsoFlow.Move(3300, 1240, 400, 360);
    dsoK.Move(3300, 1740, 400, 360);
    dsoDrop.setDimsoName("Pressure_Drop");
    dsoDrop.setDecimalPlaces("2");
    dsoLength.setDimsoName("Length");
    dsoFlow.setDimsoName("Volumetric_Flow");
    dsoFlow.setControlStyle(1);
    dsoK.setDimsoName("K_Factor");
    dsoDrop.AddhWnd(drop);
    dsoLength.AddhWnd(length);
    dsoFlow.AddhWnd(flow);

    DimsoEdit ft(form, "FT");
    ft.Move(1800, 1740, 1400, 360);
    ft.setStatusBorder(2);
    ft.setStatusWidth(2);
    ft.setMinValue(0);
    ft.setMaxValue(175);
    dsoK.AddhWnd(ft);
    ft.SetValue(5.6);

    // A field that still needs a value shows its status band.
    forms::Label l5(form, "lbl5");
    l5.setCaption("Minimum K:");
    l5.Move(240, 2300, 1500, 300);
    DimsoEdit minimum(form, "FTMin");
    minimum.Move(1800, 2240, 1400, 360);
    minimum.setStatusBorder(2);
    minimum.setStatusWidth(2);

    // The drop is shown converted to kPa, as a user's change would.
    dsoDrop.ConvertUnits("kPa");
    dsoLength.ConvertGroup(1);

    form.Show();
    if (argc > 1) QTimer::singleShot(std::atoi(argv[1]) * 1000, &app, &QApplication::quit);
    return app.exec();
}
