/*
 * Loads, stores and applies a table of colours, one for each kind of control. SetUp fills the
 * defaults and reads the colours in use. Painting takes only the colours in use, so a changed
 * colour shows at the next painting call and outlasts the program only after SaveColorsToIni.
 * SetFormColorsCLASS colours the controls of the forms layer and hands windows marked for it on to
 * SetWidgetColorsCLASS, which works through the palettes of plain widgets.
 */
#include "services/color_handler.h"
#include "services/control_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <stdexcept>

#include "platform/forms/buttons.h"
#include "platform/forms/control.h"
#include "platform/forms/textbox.h"
#include "units/ui/dimso.h"

namespace quella {

namespace {
// Blue sits in the high byte and red in the low one: 80, FF, FF is half blue with full green and
// full red.
constexpr std::int32_t kLightYellow = 8454143;  // &H80FFFF

// The text colour in the role named and in the one the widget draws its text
// with (a label on a tool bar draws with the button-text role).
void SetRole(QWidget& w, QPalette::ColorRole role, std::int32_t color)
{
    // The palette is changed as a copy and set back whole. The disabled group is left out, so a
    // disabled widget keeps its own look.
    QPalette p = w.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, role, forms::toQColor(color));
        // For the Window role only the background may change: setting the foreground role too
        // would give the text the colour of its background.
        if (role != QPalette::Window) p.setColor(group, w.foregroundRole(), forms::toQColor(color));
    }
    w.setPalette(p);
}

// A control's own widget or a part of one; a plain widget may stand on a
// container control (a picture box, a frame) all the same.
bool OfAControl(const QWidget* w)
{
    // A widget inside a control that is no container counts as part of it; one inside a container
    // counts only if it is the container's own widget.
    const forms::Control* c = forms::controlOf(w);
    if (!c) return false;
    return c->widget() == w || !dynamic_cast<const forms::Container*>(c);
}

// Climbs from the widget up to and including the root, so a mark on the root exempts everything
// below it, while marks above the root do not count.
bool KeepsOwnColors(const QWidget* w, const QWidget& root)
{
    for (; w; w = w->parentWidget()) {
        if (w->property(ColorHandler::KeepOwnColors).toBool()) return true;
        if (w == &root) break;
    }
    return false;
}
}  // namespace

// The key names the stored entry: after a change here, colours saved under the old key are no
// longer found.
const char* ColorHandler::KeyOf(Kind kind)
{
    switch (kind) {
    case LblDefault: return "lblDefault";
    case LblHelpCaptionText: return "lblHelpCaptionText";
    case Frame: return "Frame";
    case SSCheck: return "SSCheck";
    case SSOption: return "SSOption";
    case Check: return "Check";
    case Option: return "Option";
    case LblHelpCaptionBackground: return "lblHelpCaptionBackground";
    case TextText: return "TextColor";
    default: return "";
    }
}

void ColorHandler::SetUp(ProfileAccessorBase& settings)
{
    settings_ = &settings;
    section_ = "Colors";
    for (auto& d : defaults_) d = 0;
    defaults_[LblHelpCaptionBackground] = kLightYellow;
    // Comes last because each read passes the kind's default along.
    GetColorsFromIni();
}

void ColorHandler::GetColorsFromIni()
{
    if (!settings_) throw std::logic_error("ColorHandler has no settings accessor");
    for (int k = 0; k < KindCount; ++k)
        colors_[k] = settings_->MyGetAppProfileLong(section_, KeyOf(static_cast<Kind>(k)), defaults_[k]);
}

void ColorHandler::SaveColorsToIni()
{
    // Like reading, saving needs an accessor and throws without one. Colours are written as
    // decimal text, the light yellow as 8454143.
    if (!settings_) throw std::logic_error("ColorHandler has no settings accessor");
    for (int k = 0; k < KindCount; ++k)
        settings_->MyWriteAppProfileString(section_, KeyOf(static_cast<Kind>(k)), std::to_string(colors_[k]));
    settings_->MyWriteAppProfileString(section_, "ShowDefaultColors", showDefaultColors_ ? "True" : "False");
}

void ColorHandler::SetFormColorsCLASS(forms::Container& argForm)
{
    for (forms::Control* c : EveryControl(argForm)) {
        switch (c->kind()) {
        case forms::ControlKind::Frame: c->setForeColor(colors_[Frame]); break;
        case forms::ControlKind::Label:
            // Any name that contains the text matches, in upper or lower case, so numbered help
            // captions are covered too.
            if (QString::fromStdString(c->Name()).contains(QStringLiteral("lblHelpCaption"), Qt::CaseInsensitive)) {
                c->setForeColor(colors_[LblHelpCaptionText]);
                c->setBackColor(colors_[LblHelpCaptionBackground]);
            } else {
                c->setForeColor(colors_[LblDefault]);
            }
            break;
        case forms::ControlKind::OptionButton: c->setForeColor(colors_[Option]); break;
        case forms::ControlKind::CheckBox: c->setForeColor(colors_[Check]); break;
        case forms::ControlKind::TextBox: c->setForeColor(colors_[TextText]); break;
        default:
            // No window carries 3-D check boxes or option buttons here; the
            // units selector is the one other kind that is painted.
            if (auto* sel = dynamic_cast<Dimso*>(c)) sel->setForeColor(colors_[LblDefault]);
            break;
        }
    }
    // Both entries get the same colour, so gaining or losing the focus does not change a field's
    // text colour.
    if (fieldColors_) {
        fieldColors_->FieldNormalForeColor = colors_[TextText];
        fieldColors_->FieldFocusForeColor = colors_[TextText];
    }
    if (QWidget* root = argForm.clientWidget(); root && root->property(PaintsPlainWidgets).toBool())
        SetWidgetColorsCLASS(*root);
}

}  // namespace quella

namespace quella {

void ColorHandler::SetWidgetColorsCLASS(QWidget& root) const
{
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (OfAControl(w) || KeepsOwnColors(w, root)) continue;
        if (qobject_cast<QGroupBox*>(w)) {
            SetRole(*w, QPalette::WindowText, colors_[Frame]);
        } else if (qobject_cast<QLabel*>(w)) {
            if (w->objectName().contains(QStringLiteral("lblHelpCaption"), Qt::CaseInsensitive)) {
                SetRole(*w, QPalette::WindowText, colors_[LblHelpCaptionText]);
                SetRole(*w, QPalette::Window, colors_[LblHelpCaptionBackground]);
                // A label does not fill its background by default; without this the Window colour
                // would not show.
                w->setAutoFillBackground(true);
            } else {
                SetRole(*w, QPalette::WindowText, colors_[LblDefault]);
            }
        } else if (qobject_cast<QRadioButton*>(w)) {
            SetRole(*w, QPalette::WindowText, colors_[Option]);
        } else if (qobject_cast<QCheckBox*>(w)) {
            SetRole(*w, QPalette::WindowText, colors_[Check]);
        } else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) {
            // An editable combo box is the parent of its line edit, which is how that edit box is
            // told apart and passed over.
            SetRole(*w, QPalette::Text, colors_[TextText]);
        }
    }
}

}  // namespace quella
