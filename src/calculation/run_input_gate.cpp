#include "calculation/run_input_gate.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quella {

RunInputGate::RunInputGate(std::function<bool(const QWidget*)> allowed) : allowed_(std::move(allowed))
{
    qApp->installEventFilter(this);
}

RunInputGate::~RunInputGate()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool RunInputGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Close: break;
    default: return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (allowed_ && allowed_(widget))) return false;
    // A question or message the run itself asks (the sizing question, a
    // failure's OK box) waits in its own modal dialog: it must be answerable.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (modal == widget || modal->isAncestorOf(widget)))
        return false;
    if (event->type() == QEvent::Close) event->ignore();
    return true;
}

}  // namespace quella
