#pragma once
// The project explorer's tree as a user reads it and clicks in it.

#include "journeys/journey_fixture.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>

namespace quella::testing {

// The node of that text in the explorer's tree, or nullptr.
inline QTreeWidgetItem* ExplorerItem(const Journey& j, const std::string& text)
{
    auto* tree = j.FindVisible<QTreeWidget>(QStringLiteral("tvProjects"));
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QString::fromStdString(text)) return *it;
    return nullptr;
}

// A click on that project in the explorer's tree.
inline void SelectInTheExplorer(const Journey& j, const std::string& project)
{
    QTreeWidgetItem* item = ExplorerItem(j, project);
    ASSERT_NE(item, nullptr) << project;
    QTreeWidget* tree = item->treeWidget();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    Settle();
}

}  // namespace quella::testing
