// A colour chosen with the colour picker travels through the settings file to
// the units selectors and their numeric boxes as one value: what the picker
// gives is what the settings file keeps, and what the selectors take and paint.

#include <gtest/gtest.h>

#include "components/ui/color_picker.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "services/color_handler.h"
#include "services/services_support.h"
#include "units/dimso_server.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_edit.h"
#include "units/ui/dimso_module.h"

#include <QApplication>

#include <memory>
#include <string>

namespace quella {
namespace {

using testing::TempIni;

struct ColourValues : testing::QtFirst, ::testing::Test {
    TempIni f;
    ScriptedDialogService dialogs;
    ColorPickerShared shared{dialogs};
    ColorPicker picker{shared};
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule module{*server};
    forms::Screen screen;
    forms::Form form{screen, "frmTest"};
};

TEST_F(ColourValues, APickedLabelColourReachesTheUnitsSelectorAsTheSettingsFileKeepsIt)
{
    struct Case {
        const char* what;
        OleColor picked;
        const char* kept;  // the settings file's text
    };
    const Case cases[] = {
        {"red", rgbColor(255, 0, 0), "255"},
        {"a mixed colour", rgbColor(18, 52, 86), "5649426"},
        {"window text", systemColor(SystemColorIndex::WindowText), "-2147483640"},
        {"button face", systemColor(SystemColorIndex::ButtonFace), "-2147483633"},
    };
    Dimso selector(form, "dimsoTest", module);
    for (const Case& c : cases) {
        picker.setColor(c.picked);
        bool showDefault = false;
        ColorHandler saving(showDefault);
        saving.SetUp(f.ini);
        saving.setColorlblDefault(picker.Color());
        saving.SaveColorsToIni();
        EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "lblDefault", "?"), c.kept) << c.what;

        // The next start reads it back and paints the window's selector with it.
        ColorHandler reading(showDefault);
        reading.SetUp(f.ini);
        reading.SetFormColorsCLASS(form);
        EXPECT_EQ(selector.ForeColor(), c.picked) << c.what;
        EXPECT_EQ(toQColorOrFace(selector.ForeColor()), toQColorOrFace(c.picked, QApplication::palette())) << c.what;
    }
}

// A numeric box's colours set from the picker's value read back as that value,
// and a small number is the system colour of that index.
TEST_F(ColourValues, ANumericBoxKeepsThePickersValue)
{
    DimsoEdit edit(form, "dimsoEdit");
    struct Case {
        OleColor set;
        OleColor kept;
    };
    const Case cases[] = {
        {rgbColor(0, 128, 0), rgbColor(0, 128, 0)},
        {systemColor(SystemColorIndex::Window), systemColor(SystemColorIndex::Window)},
        {SystemColorIndex::WindowText, systemColor(SystemColorIndex::WindowText)},
    };
    for (const Case& c : cases) {
        picker.setColor(c.set);
        edit.setBackColor(picker.Color());
        edit.setErrorColor(picker.Color());
        EXPECT_EQ(edit.BackColor(), c.kept) << c.set;
        EXPECT_EQ(edit.ErrorColor(), c.kept) << c.set;
        picker.setControlBackColor(edit.BackColor());
        EXPECT_EQ(picker.ControlBackColor(), c.kept) << c.set;
    }
}

}  // namespace
}  // namespace quella
