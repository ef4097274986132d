// The project explorer beside the file commands, as a user sees it.

#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

QStringList ExplorerTexts(QTreeWidget& tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) texts << (*it)->text(0);
    return texts;
}

// Save As, and Save of a project never saved (which asks for a name the same way).
TEST(ExplorerJourney, AProjectSavedAsANewFileIsListedWithoutRefresh)
{
    for (const char* tool : {"ToolSaveAs", "ToolSave"}) {
        Journey j;
        j.Start();
        if (!j.FindVisible(QStringLiteral("frmExplorer"))) ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
        auto* tree = j.FindVisible<QTreeWidget>(QStringLiteral("tvProjects"));
        ASSERT_NE(tree, nullptr) << tool;
        const QStringList before = ExplorerTexts(*tree);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_FALSE(before.join('|').contains(QStringLiteral("Plant"), Qt::CaseInsensitive));

        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNew")));
        const fs::path folder = j.home / "home" / "Documents" / "Quella Projects";
        ASSERT_TRUE(fs::is_directory(folder));
        j.dialogs.queueFile((folder / "Plant.qlw").string());
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
        ASSERT_TRUE(fs::exists(folder / "Plant.qlw")) << tool;

        // The same tree, not a new window: the saved project is in it at once.
        ASSERT_EQ(j.FindVisible<QTreeWidget>(QStringLiteral("tvProjects")), tree);
        const QStringList after = ExplorerTexts(*tree);
        EXPECT_TRUE(after.contains(QStringLiteral("Plant.qlw"))) << tool << ": " << after.join('|').toStdString();
        EXPECT_EQ(after.size(), before.size() + 1) << tool << ": " << after.join('|').toStdString();
    }
}

}  // namespace
}  // namespace quella::testing
