/*
 * Shows a small modal box with an icon, a line of text, optional credits and an OK button, and
 * returns once it is closed.
 */
#include "units/ui/dimso_about.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "units/ui/dialog_units.h"

namespace quella {

void ShowAboutBox(QWidget* parent, const std::string& caption, const std::string& line, const std::string& credits)
{
    QDialog box(parent);
    box.setWindowTitle(QString::fromStdString(caption));
    // Positions are scaled by the box's font, while the icon keeps a fixed 32 pixels.
    const DialogUnits du(box.font());
    box.setFixedSize(du.x(260), du.y(57));
    // The child widgets belong to box, which destroys them when it goes out of scope.
    auto* icon = new QLabel(&box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setGeometry(du.x(8), du.y(16), 32, 32);
    auto* first = new QLabel(QString::fromStdString(line), &box);
    first->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    first->setGeometry(du.rect(35, 5, 160, 15));
    // Without credits the second panel is left out; the box keeps its size.
    if (!credits.empty()) {
        auto* second = new QLabel(QString::fromStdString(credits), &box);
        second->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        second->setWordWrap(true);
        second->setGeometry(du.rect(35, 20, 160, 32));
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    ok->setGeometry(du.rect(205, 5, 43, 14));
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    box.exec();
}

}  // namespace quella
