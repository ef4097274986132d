#pragma once
// The timers the program runs on its own while the user types (the autosave,
// the explorer's clock, a form's Timer control), made to come round now: each
// repeating timer of the program's windows that is running has its timeout
// raised, so its handler runs as the timer would run it.

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace quella::testing {

// How many timers came round.
inline int FireProgramTimers()
{
    std::vector<QPointer<QTimer>> running;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTimer* t : top->findChildren<QTimer*>())
            if (t->isActive() && !t->isSingleShot()) running.emplace_back(t);
    int fired = 0;
    // A handler may end another timer (a window it closes).
    for (const QPointer<QTimer>& t : running)
        if (t && t->isActive()) fired += QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection) ? 1 : 0;
    return fired;
}

}  // namespace quella::testing
