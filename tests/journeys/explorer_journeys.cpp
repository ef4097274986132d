// The project explorer beside the file commands, as a user sees it.

#include "journeys/explorer_picks.h"
#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
        }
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

// The recent-file entries as the File menu shows them, in order.
QStringList RecentEntries(Journey&)
{
    QStringList shown;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == QStringLiteral("File"))
            for (QAction* a : menu->actions())
                if (a->objectName().startsWith(QStringLiteral("RecentFile")) && a->isVisible()) shown << a->text();
    return shown;
}

// A listed project deleted in the explorer: its entry, chosen, says which file is
// gone, and the explorer's question named it before. Save As does not list a
// project and a listed one reopened keeps its place (the list grows only by
// projects new to it and by File Save).
TEST(ExplorerJourney, ARecentProjectDeletedInTheExplorerIsNamedWhenChosen)
{
    Journey j;
    const fs::path plant = WriteChain(j.ProjectsFolder() / "Plant.qlw", 2);
    const fs::path mill = WriteChain(j.ProjectsFolder() / "Mill.qlw", 2);
    j.Start();
    for (const fs::path& p : {plant, mill, plant}) {
        j.dialogs.queueFile(p.string());
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOpen"))) << p;
    }
    EXPECT_EQ(RecentEntries(j), (QStringList{QString::fromStdString("&1: " + mill.string()),
                                             QString::fromStdString("&2: " + plant.string())}));
    j.dialogs.queueFile((j.ProjectsFolder() / "Works.qlw").string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs")));
    ASSERT_TRUE(fs::exists(j.ProjectsFolder() / "Works.qlw"));
    EXPECT_EQ(RecentEntries(j).size(), 2);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolClose")));

    if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
    }
    auto* tree = j.FindVisible<QTreeWidget>(QStringLiteral("tvProjects"));
    ASSERT_NE(tree, nullptr);
    const auto items = tree->findItems(QStringLiteral("Plant.qlw"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    tree->scrollToItem(items.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.front()).center());
    Settle();
    j.dialogs.queueMessage(MsgResult::Yes);
    ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Delete Selected Project")));
    Settle();
    ASSERT_FALSE(fs::exists(plant));
    EXPECT_EQ(j.Told("Are you sure you want to delete the selected project file?\n\n" + plant.string()), 1);

    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("RecentFile2")));
    ASSERT_EQ(j.dialogs.records().size(), 1u);
    EXPECT_EQ(j.dialogs.last().text, "Error: File not found.\n\n" + plant.string());
    EXPECT_EQ(j.dialogs.last().icon, MessageIcon::Exclamation);
}

// Her team project sub/Swap.qlw, chosen in the explorer of the folder sub; her
// private docs hold a Swap.qlw of their own. While the delete question stands,
// sub is moved away and a link to her docs put in its place: her own link (the
// name then leads to another file than the one chosen), or, as root can show,
// the link of a colleague who owns sub (one no walk follows). Her Yes deletes
// neither file and says why, naming the file.
TEST(ExplorerJourney, ADeleteWhoseFolderIsSwappedForALinkDeletesNothingElse)
{
    struct Swap {
        const char* what;
        uid_t linkOwner;  // 0: her own link
    };
    for (const Swap& swap : {Swap{"her own link", 0}, Swap{"his link", 64011}}) {
        if (swap.linkOwner != 0 && ::geteuid() != 0) {
            std::cout << "[ SKIPPED ] " << swap.what << ": needs root, to give the link to a second user\n";
            continue;
        }
        TempFolder root;
        const fs::path team = root / "team";
        const fs::path sub = team / "sub";
        const fs::path docs = root / "docs";
        fs::create_directories(sub);
        fs::create_directories(docs);
        ::chmod(team.c_str(), 01777);
        const fs::path chosen = WriteChain(sub / "Swap.qlw", 2);
        const fs::path hers = WriteChain(docs / "Swap.qlw", 3);
        ::chmod(hers.c_str(), 0600);
        const std::string herBytes = Bytes(hers);
        const std::string teamBytes = Bytes(chosen);
        if (swap.linkOwner != 0) {
            ASSERT_EQ(::chown(sub.c_str(), swap.linkOwner, swap.linkOwner), 0);
        }

        Journey j;
        j.Start();
        if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
        }
        j.dialogs.queueFolder(sub.string());
        ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Browse For Projects Folder")));
        Settle();
        SelectInTheExplorer(j, "Swap.qlw");
        const std::string file = (sub / "Swap.qlw").string();
        const std::string question = "Are you sure you want to delete the selected project file?\n\n" + file;
        j.dialogs.onMessage = [&](const ScriptedDialogService::Record& r) {
            if (r.text != question) return;
            fs::rename(sub, team / "sub.away");
            fs::create_symlink(docs, sub);
            if (swap.linkOwner != 0) {
                ASSERT_EQ(::lchown(sub.c_str(), swap.linkOwner, swap.linkOwner), 0);
            }
        };
        j.dialogs.clearRecords();
        j.dialogs.queueMessage(MsgResult::Yes);
        j.dialogs.queueMessage(MsgResult::OK);
        ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Delete Selected Project")));
        Settle();
        j.dialogs.onMessage = nullptr;

        const std::string why =
            swap.linkOwner == 0
                ? file + " is no longer the file that was chosen, so it was not deleted."
                : sub.string() +
                      " is a link made by user 64011, who is neither you nor the owner of its folder, so "
                      "it is not followed: nothing was deleted through it.";
        EXPECT_EQ(j.dialogs.messageTexts(),
                  (std::vector<std::string>{question, "The project file " + file + " could not be deleted.\n" + why}))
            << swap.what;
        EXPECT_EQ(Bytes(hers), herBytes) << swap.what;
        EXPECT_EQ(Bytes(team / "sub.away" / "Swap.qlw"), teamBytes) << swap.what;
    }
}

// A.qlw and B.qlw in a folder of their own: B picked by a click, or by a click
// on A and the Down key. Yes to the question deletes B, and only B; B renamed
// over by another file while the question stands is refused, naming it, and
// the file now at its name is left as it is.
TEST(ExplorerJourney, ADeleteTakesTheProjectPickedByTheKeysAndRefusesOneSwappedWhileAsked)
{
    struct Pick {
        const char* what;
        bool byKeys;
        bool swapped;
    };
    for (const Pick& pick :
         {Pick{"clicked", false, false}, Pick{"by the keys", true, false}, Pick{"clicked, then swapped", false, true},
          Pick{"by the keys, then swapped", true, true}}) {
        SCOPED_TRACE(pick.what);
        TempFolder root;
        const fs::path folder = root / "projects";
        fs::create_directories(folder);
        const fs::path a = WriteChain(folder / "A.qlw", 1);
        const fs::path b = WriteChain(folder / "B.qlw", 2);
        const fs::path other = WriteChain(root / "Other.qlw", 3);
        const std::string aBytes = Bytes(a);
        const std::string otherBytes = Bytes(other);

        Journey j;
        j.Start();
        if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
        }
        j.dialogs.queueFolder(folder.string());
        ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Browse For Projects Folder")));
        Settle();
        if (pick.byKeys) {
            SelectInTheExplorer(j, "A.qlw");
            QTreeWidgetItem* item = ExplorerItem(j, "A.qlw");
            ASSERT_NE(item, nullptr);
            QTest::keyClick(item->treeWidget(), Qt::Key_Down);
            Settle();
            ASSERT_EQ(item->treeWidget()->currentItem(), ExplorerItem(j, "B.qlw"));
        } else {
            SelectInTheExplorer(j, "B.qlw");
        }
        const std::string file = b.string();
        const std::string question = "Are you sure you want to delete the selected project file?\n\n" + file;
        j.dialogs.onMessage = [&](const ScriptedDialogService::Record& r) {
            if (r.text == question && pick.swapped) fs::rename(other, b);
        };
        j.dialogs.clearRecords();
        j.dialogs.queueMessage(MsgResult::Yes);
        if (pick.swapped) j.dialogs.queueMessage(MsgResult::OK);
        ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Delete Selected Project")));
        Settle();
        j.dialogs.onMessage = nullptr;

        std::vector<std::string> told{question};
        if (pick.swapped)
            told.push_back("The project file " + file + " could not be deleted.\n" + file +
                           " is no longer the file that was chosen, so it was not deleted.");
        EXPECT_EQ(j.dialogs.messageTexts(), told);
        if (pick.swapped) {
            EXPECT_EQ(Bytes(b), otherBytes) << "the file now at B's name stays";
        } else {
            EXPECT_FALSE(fs::exists(b));
        }
        EXPECT_EQ(Bytes(a), aBytes);
    }
}

}  // namespace
}  // namespace quella::testing
