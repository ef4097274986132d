#pragma once
// The calculation window's Solution grid as a user reads it.

#include <QModelIndex>
#include <QString>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

namespace quella::testing {

// What the grid shows at its top left: the heading's text when its heading
// row is in sight there, else the row that is.
inline QString HeadingShownAtTop(QTableWidget& grid)
{
    const QPoint at = grid.viewport()->mapTo(grid.window(), QPoint(4, 4));
    QWidget* w = grid.window()->childAt(at);
    auto* view = w ? qobject_cast<QTableView*>(w->parentWidget()) : nullptr;
    if (!view) return QStringLiteral("<nothing>");
    const QModelIndex i = view->indexAt(view->viewport()->mapFrom(grid.window(), at));
    return i.isValid() && i.row() == 0 ? i.data().toString() : QStringLiteral("row %1").arg(i.row());
}

}  // namespace quella::testing
