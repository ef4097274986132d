/*
 * Builds a small page, laid out in dialog units, with a message and a default OK button that
 * accepts the dialog. It holds a reference to the control, which must outlive the page, but does
 * not read or change it.
 */
#include "units/ui/dimso_edit_prop_page.h"

#include <QLabel>
#include <QPushButton>

#include "units/ui/dialog_units.h"
#include "units/ui/dimso_edit.h"

namespace quella {

CDimsoEditPropPage::CDimsoEditPropPage(DimsoEdit& control, QWidget* parent) : QDialog(parent), control_(control)
{
    setWindowTitle(QStringLiteral("General"));
    const DialogUnits du(font());
    resize(du.x(250), du.y(62) + du.y(22));
    auto* text = new QLabel(QStringLiteral("This has not been implemented."), this);
    text->setObjectName(QStringLiteral("message"));
    text->setGeometry(du.rect(7, 25, 229, 16));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(du.x(250) - du.x(50) - du.x(7), du.y(64), du.x(50), du.y(14));
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quella
