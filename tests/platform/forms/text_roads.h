#pragma once
// The roads by which a user brings a whole text into a box on a desktop, each
// driven as the user drives it: the clipboard's keys, the box's context menu,
// an input method's commit, the middle button's paste of the desktop's
// selection (an X server's own road), and the roads the box keeps closed: a
// drop of dragged text and the widget's own edit (a key binding of the
// platform), which must leave the box as it was.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace quella::testing {

struct TextRoad {
    const char* name;
    // Brings `text` into the focused widget `w`; false where this desktop has
    // no such road (no selection to paste) or the road brings no such text (an
    // input method commits no line break).
    std::function<bool(QWidget* w, const QString& text)> bring;
    bool closed = false;     // the box takes nothing by it
    bool atPointer = false;  // it puts the text in where the pointer is, past the selection
};

namespace roads {

// Where a mouse brings a text: past the end of what a box shows.
inline QWidget* TextArea(QWidget* w)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->viewport();
    return w;
}
inline QPoint PastTheEnd(QWidget* area) { return {area->width() - 4, area->height() - 4}; }

inline bool Keys(QWidget* w, const QString& text, Qt::Key key, Qt::KeyboardModifiers with)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w, key, with);
    return true;
}

inline bool ContextMenuPaste(QWidget* w, const QString& text)
{
    QApplication::clipboard()->setText(text);
    // The menu runs its own loop: Paste is chosen by its key once it shows, and
    // a menu that did not take the key is closed, so the road never hangs.
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu) return;
        QTest::keyClick(menu, Qt::Key_P);
        if (QApplication::activePopupWidget() == menu) menu->close();
    });
    const QPoint at(w->width() / 2, w->height() / 2);
    QContextMenuEvent e(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    return true;
}

inline bool Commit(QWidget* w, const QString& text)
{
    if (text.contains(QLatin1Char('\n'))) return false;
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
    return true;
}

inline bool MiddleButton(QWidget* w, const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) return false;
    clipboard->setText(text, QClipboard::Selection);
    QWidget* area = TextArea(w);
    QTest::mouseClick(area, Qt::MiddleButton, {}, PastTheEnd(area));
    return true;
}

inline bool Drop(QWidget* w, const QString& text)
{
    QWidget* area = TextArea(w);
    QMimeData data;
    data.setText(text);
    const QPoint at = PastTheEnd(area);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    return true;
}

inline bool WidgetsOwnEdit(QWidget* w, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->end(false);
        line->insert(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->moveCursor(QTextCursor::End);
        plain->insertPlainText(text);
    } else {
        return false;
    }
    // A multi-line widget is given its text back once it is done.
    QApplication::processEvents();
    return true;
}

}  // namespace roads

inline const std::vector<TextRoad>& TextRoads()
{
    static const std::vector<TextRoad> all = {
        {"Ctrl+V", [](QWidget* w, const QString& t) { return roads::Keys(w, t, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert",
         [](QWidget* w, const QString& t) { return roads::Keys(w, t, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the context menu's Paste", roads::ContextMenuPaste},
        {"an input method's commit", roads::Commit},
        {"the middle button", roads::MiddleButton, false, true},
        {"a drop", roads::Drop, true},
        {"the widget's own edit", roads::WidgetsOwnEdit, true},
    };
    return all;
}

// After an edit: Ctrl+Z gives back the text before it; then nothing the
// widget or the keys call Redo brings the edit again.
inline void RedoRoads(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->redo();
        line->undo();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->redo();
        plain->undo();
    }
    QApplication::processEvents();
}

}  // namespace quella::testing
