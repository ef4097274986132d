#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "help/help_viewer.h"
#include "projectdata/projectdata_fixture.h"

namespace quella::help {
namespace {

const std::filesystem::path HelpDir = std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / HelpFolderName;

std::vector<std::string> Texts(QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

TEST(HelpViewerTest, TopicsContentsAndTheMissingTopic)
{
    quella::testing::qtApp();
    HelpViewer v(HelpDir);
    v.ShowTopic(17);
    EXPECT_TRUE(v.IsShown());
    EXPECT_EQ(v.CurrentPage(), "topic-17.html");
    EXPECT_TRUE(v.Browser()->toPlainText().startsWith("Pipe Data"));
    EXPECT_TRUE(v.StatusText().isEmpty());
    // A context without a topic: the contents, saying so.
    v.ShowTopic(9);
    EXPECT_EQ(v.CurrentPage(), ContentsPage);
    EXPECT_EQ(v.StatusText().toStdString(), NoTopicText);
    // Back returns to the topic before, forward again; the contents command clears the status line.
    v.Browser()->backward();
    EXPECT_EQ(v.CurrentPage(), "topic-17.html");
    v.Browser()->forward();
    EXPECT_EQ(v.CurrentPage(), ContentsPage);
    v.ShowContents();
    EXPECT_TRUE(v.StatusText().isEmpty());
    v.ShowPage(NorvanePage);
    EXPECT_EQ(v.CurrentPage(), NorvanePage);
    // The contents list and the index name every topic; the index by title.
    EXPECT_EQ(v.ContentsList()->count(), static_cast<int>(v.Book().Topics().size()) - 1);
    const std::vector<std::string> index = Texts(v.IndexList());
    EXPECT_TRUE(std::is_sorted(index.begin(), index.end()));
    // A click on an index entry opens its topic.
    QListWidget* list = v.IndexList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != "Overview") continue;
        emit list->itemClicked(list->item(i));
    }
    EXPECT_EQ(v.CurrentPage(), "topic-1.html");
}

TEST(HelpViewerTest, SearchListsTheTopicsHoldingTheWords)
{
    quella::testing::qtApp();
    HelpViewer v(HelpDir);
    v.ShowSearch();
    EXPECT_EQ(v.Tabs()->currentIndex(), 2);
    QTest::keyClicks(v.SearchBox(), "density");
    QTest::keyClick(v.SearchBox(), Qt::Key_Return);
    const std::vector<std::string> found = Texts(v.SearchResults());
    EXPECT_EQ(found.size(), v.Book().Search("density").size());
    EXPECT_NE(std::find(found.begin(), found.end(), "Project Data: System"), found.end());
    emit v.SearchResults()->itemActivated(v.SearchResults()->item(0));
    EXPECT_EQ(v.CurrentPage(), v.Book().Search("density").front()->file);
    v.Search("nosuchwordanywhere");
    EXPECT_EQ(v.SearchResults()->count(), 0);
    EXPECT_EQ(v.StatusText(), "No topic holds these words.");
}

}  // namespace
}  // namespace quella::help
