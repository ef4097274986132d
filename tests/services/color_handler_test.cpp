/*
 * Checks how ColorHandler loads colours from the settings file, saves them and paints them on
 * windows. SetUp reads the "Colors" section, the setters then change single colours, and a paint
 * call puts the colours in use on a window. There are two paint paths: SetFormColorsCLASS for form
 * controls and SetWidgetColorsCLASS for plain Qt widgets, which pick a colour by the kind of
 * control and, for help captions, by name. The setters follow SetUp in these tests, so what it
 * loaded does not replace them.
 */
#include <gtest/gtest.h>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "services/color_handler.h"
#include "services/services_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace quella {
namespace {

using testing::TempIni;

// The colours 1 to 7 in use: labels, help caption text and back, frames,
// check boxes, option buttons, text boxes.
void SetKindsOneToSeven(ColorHandler& h)
{
    // Each kind gets a number of its own, so a mix-up between two kinds shows in the result. The
    // low byte is red, so colour 4 is QColor(4, 0, 0) on a plain widget.
    h.setColorlblDefault(1);
    h.setColorLblHelpCaptionText(2);
    h.setColorLblHelpCaptionBackground(3);
    h.setColorFrame(4);
    h.setColorCheck(5);
    h.setColorOption(6);
    h.setColorTextText(7);
}

TEST(ColorHandler, EmptySectionGivesDefaultsAndSaveWritesEveryKey)
{
    testing::qtApp();
    TempIni f;
    bool showDefault = true;
    ColorHandler h(showDefault);
    h.SetUp(f.ini);
    // With nothing stored each kind is 0, apart from the help caption background.
    for (int k = 0; k < ColorHandler::KindCount; ++k) {
        const auto kind = static_cast<ColorHandler::Kind>(k);
        EXPECT_EQ(h.ColorInUse(kind), kind == ColorHandler::LblHelpCaptionBackground ? 8454143 : 0) << k;
    }
    h.setColorTextText(255);
    // The handler holds a reference to this variable, so changing it here reaches the next save
    // without a setter call.
    showDefault = false;
    h.SaveColorsToIni();
    EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "TextColor", "?"), "255");
    EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "lblHelpCaptionBackground", "?"), "8454143");
    EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "ShowDefaultColors", "?"), "False");
    // The text box colour is stored under TextColor; a key named after its setter must not appear.
    EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "TextText", "absent"), "absent");
    h.setShowDefaultColors(true);
    h.SaveColorsToIni();
    EXPECT_EQ(f.ini.MyGetAppProfileString("Colors", "ShowDefaultColors", "?"), "True");
    // Keys in the order they are read and written.
    const std::string text = f.text();
    const char* order[] = {
        "lblDefault=", "lblHelpCaptionText=",       "Frame=",     "SSCheck=",          "SSOption=", "Check=",
        "Option=",     "lblHelpCaptionBackground=", "TextColor=", "ShowDefaultColors="};
    // Each search starts where the last key was found, so a key out of order is missed. This also
    // keeps short names apart: "Check=" is sought after "SSOption=", past the "Check=" inside
    // "SSCheck=".
    size_t at = 0;
    for (const char* k : order) {
        const size_t p = text.find(k, at);
        ASSERT_NE(p, std::string::npos) << k;
        at = p;
    }
}

TEST(ColorHandler, HexadecimalAndWordsReadByLeadingNumber)
{
    TempIni f;
    f.ini.MyWriteAppProfileString("Colors", "Frame", "&HFF");
    f.ini.MyWriteAppProfileString("Colors", "Check", "blue");
    bool showDefault = true;
    ColorHandler h(showDefault);
    h.SetUp(f.ini);
    // &HFF is read as hexadecimal, 255. The word has no leading number and gives 0.
    EXPECT_EQ(h.ColorInUse(ColorHandler::Frame), 255);
    EXPECT_EQ(h.ColorInUse(ColorHandler::Check), 0);
}

TEST(ColorHandler, PaintsEachKindAndTheFieldColours)
{
    testing::qtApp();
    TempIni f;
    // The flag asks for default colours, yet the set colours are painted below: this call does not
    // hold them back.
    bool showDefault = true;
    ColorHandler h(showDefault);
    h.SetUp(f.ini);
    SetKindsOneToSeven(h);
    FieldColors fc;
    h.setFieldColors(&fc);

    forms::Screen screen;
    forms::Form form(screen, "frmTest");
    forms::Frame frame(form, "fraA");
    // One caption inside a frame and one in capitals directly on the form: nested controls are
    // reached and names match whatever their case.
    forms::Label help(frame, "lblHelpCaption");
    forms::Label helpText(form, "LBLHELPCAPTIONTEXT");
    forms::Label other(form, "Label11");
    forms::CheckBox check(form, "chk");
    forms::OptionButton option(form, "opt");
    forms::TextBox box(form, "txt");
    // Text boxes take a text colour only, and buttons take none, so these two values must survive
    // the painting.
    box.setBackColor(0x123456);
    forms::CommandButton button(form, "cmd");
    button.setForeColor(99);
    h.SetFormColorsCLASS(form);

    EXPECT_EQ(frame.ForeColor(), 4);
    EXPECT_EQ(help.ForeColor(), 2);
    EXPECT_EQ(help.BackColor(), 3);
    EXPECT_EQ(helpText.ForeColor(), 2);
    EXPECT_EQ(helpText.BackColor(), 3);
    EXPECT_EQ(other.ForeColor(), 1);
    EXPECT_EQ(check.ForeColor(), 5);
    EXPECT_EQ(option.ForeColor(), 6);
    EXPECT_EQ(box.ForeColor(), 7);
    EXPECT_EQ(box.BackColor(), 0x123456);
    EXPECT_EQ(button.ForeColor(), 99);
    // Edit fields get the text box colour both at rest and with the focus.
    EXPECT_EQ(fc.FieldNormalForeColor, 7);
    EXPECT_EQ(fc.FieldFocusForeColor, 7);
}

// A window of plain widgets: each kind as its rule says, in the role its text
// is drawn with; what keeps its own colours, what belongs to a control and a
// list's edit box are left alone.
TEST(ColorHandler, PaintsPlainWidgetsByTheSameRules)
{
    testing::qtApp();
    TempIni f;
    bool showDefault = false;
    ColorHandler h(showDefault);
    h.SetUp(f.ini);
    SetKindsOneToSeven(h);

    forms::Screen screen;
    forms::Form form(screen, "frmPlain");
    forms::PictureBox view(form, "View");  // plain widgets stand on it
    forms::Label control(form, "lblControl");
    // The label of a form control is a Qt widget too. Its colour must stay, or the plain widget
    // pass would undo what was set through the control.
    control.setForeColor(0x0000FF);
    QWidget* root = form.clientWidget();
    auto* group = new QGroupBox("Frame", view.clientWidget());
    auto* label = new QLabel("Label", group);
    auto* help = new QLabel("Help", root);
    help->setObjectName("LblHelpCaption");
    auto* check = new QCheckBox("Check", group);
    auto* option = new QRadioButton("Option", group);
    auto* edit = new QLineEdit(root);
    auto* combo = new QComboBox(root);
    // Makes the combo box create an inner QLineEdit, which must not be painted as a text box.
    combo->setEditable(true);
    auto* sample = new QLabel("Sample", root);
    sample->setProperty(ColorHandler::KeepOwnColors, true);
    // Carries no property itself; it is passed over because its parent keeps its own colours.
    auto* inSample = new QLabel("Inside", sample);
    auto* bar = new QToolBar(root);
    auto* onBar = new QLabel("Zoom:", bar);
    bar->addWidget(onBar);
    // Both colours are noted before painting, as the expectations compare against them afterwards.
    const QColor comboText = combo->lineEdit()->palette().color(QPalette::Text);
    const QColor sampleText = sample->palette().color(QPalette::WindowText);
    h.SetWidgetColorsCLASS(*root);

    const auto text = [](QWidget* w) { return w->palette().color(w->foregroundRole()); };
    EXPECT_EQ(group->palette().color(QPalette::WindowText), QColor(4, 0, 0));
    EXPECT_EQ(text(label), QColor(1, 0, 0));
    EXPECT_EQ(text(help), QColor(2, 0, 0));
    EXPECT_EQ(help->palette().color(QPalette::Window), QColor(3, 0, 0));
    EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(5, 0, 0));
    EXPECT_EQ(option->palette().color(QPalette::WindowText), QColor(6, 0, 0));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(7, 0, 0));
    EXPECT_EQ(combo->lineEdit()->palette().color(QPalette::Text), comboText);
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), sampleText);
    EXPECT_EQ(inSample->palette().color(QPalette::WindowText), sampleText);
    EXPECT_EQ(text(onBar), QColor(1, 0, 0)) << "a label on a tool bar draws with another role";
    EXPECT_EQ(control.ForeColor(), 0x0000FF);
    // 0x0000FF has just the low byte set, which is full red in Qt's terms.
    EXPECT_EQ(control.widget()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
}

}  // namespace
}  // namespace quella
