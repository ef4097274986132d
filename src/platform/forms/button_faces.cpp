#include "platform/forms/button_faces.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include "platform/forms/buttons.h"

namespace quella::forms {

namespace {
// A small raised key with the mark on it, 11 by 15 pixels so it fits the
// narrow pickers beside the row boxes.
QPixmap DrawFace(ButtonFace face)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int w = 11, h = 15;
    QPixmap pix(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF key(0.5, 0.5, w - 1.0, h - 1.0);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(key, 2, 2);
    if (face == ButtonFace::Help) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QColor(0, 0, 160));
        p.drawText(key, Qt::AlignCenter, QStringLiteral("?"));
    } else {
        const qreal cx = w / 2.0, cy = h / 2.0;
        const QPointF arrow[] = {{cx - 3.5, cy - 1.5}, {cx + 3.5, cy - 1.5}, {cx, cy + 2.5}};
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.drawPolygon(arrow, 3);
    }
    return pix;
}
}  // namespace

void SetButtonFace(ImageButton& button, ButtonFace face)
{
    const QPixmap pix = DrawFace(face);
    button.setPicture(pix);
}

}  // namespace quella::forms
