/*
 * Builds a small modal message box in two stages. The constructor lays out a label with a
 * placeholder text and the OK button in dialog units; Prepare then fits label, box and button to
 * the real message. exec runs Prepare before the dialog is shown, so the box appears at its final
 * size.
 */
#include "units/ui/valid_range_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "units/ui/dialog_units.h"

namespace quella {

CValidRangeDlg::CValidRangeDlg(QWidget* owner, std::string message) : QDialog(owner), message_(std::move(message))
{
    // Stays above the other windows, as the box is meant to.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Valid Range"));
    setModal(true);
    const DialogUnits du(font());
    resize(du.x(133), du.y(42));
    messageLabel_ = new QLabel(QStringLiteral("The valid range is:  "), this);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messageLabel_->setGeometry(du.rect(6, 8, 122, 11));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setGeometry(du.rect(6, 23, 50, 14));
    QObject::connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

int CValidRangeDlg::exec()
{
    Prepare();
    return QDialog::exec();
}

void CValidRangeDlg::Prepare()
{
    // Makes a second exec, or an earlier direct call, harmless.
    if (prepared_) return;
    prepared_ = true;
    const QString text = QString::fromStdString(message_);
    const QFontMetrics fm(messageLabel_->font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // The label's left edge serves as margin on both sides: a 300 pixel text with margin 10 needs
    // a width of 320.
    const int margin = messageLabel_->x();
    messageLabel_->resize(w, h);
    // Never narrower than the box was designed.
    if (width() < w + 2 * margin) resize(w + 2 * margin, height());
    // Has to follow the resize, because the centre is taken from the final width.
    ok_->move((width() - ok_->width()) / 2, ok_->y());
    messageLabel_->setText(text);
}

}  // namespace quella
