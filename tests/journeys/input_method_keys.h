#pragma once
// What an input method sends a box: text it is composing (a dead key waiting
// for its letter) and text it commits, sent where the keyboard sends, to the
// widget with the focus.

#include "journeys/journey_fixture.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace quella::testing {

inline void Compose(QWidget* w, const QString& preedit)
{
    QInputMethodEvent e(preedit, {});
    QApplication::sendEvent(w, &e);
    Settle(5);
}
inline void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
    Settle(5);
}
// A dead key, then the key that completes it: the input method shows the
// accent while it waits and commits the composed character.
inline void DeadKey(QWidget* w, const char* accent, const char* composed)
{
    Compose(w, QString::fromUtf8(accent));
    Commit(w, QString::fromUtf8(composed));
}

}  // namespace quella::testing
