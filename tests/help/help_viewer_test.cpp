/*
 * Drives the help viewer through its browser, lists and search box, and reads the outcome from the
 * current page, the status line and the list entries. The first two tests use the help folder in
 * the source data and take their expected counts and pages from the viewer's own book where they
 * can. The last builds a small temporary help folder with a page beside it, to see which links are
 * followed. Each test calls qtApp before it makes a viewer, because Qt widgets need an application
 * object first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "help/help_viewer.h"
#include "platform/profile/temp_folder.h"
#include "projectdata/projectdata_fixture.h"

#include <QTextCursor>
#include <QTextDocument>

namespace quella::help {
namespace {

const std::filesystem::path HelpDir = std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / HelpFolderName;

// Keeps the list's own order, which the sorting check relies on. The strings are UTF-8 and compare
// byte by byte, so capitals sort before small letters.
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
        // Emitting the signal runs the connected slots at once, with no need for the row to be
        // visible. If no entry had this title, the page would still be the one shown before the
        // loop and the check after it would fail.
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
    // Compared with the book's own search, so the test holds when topics are added to the help.
    EXPECT_EQ(found.size(), v.Book().Search("density").size());
    EXPECT_NE(std::find(found.begin(), found.end(), "Project Data: System"), found.end());
    emit v.SearchResults()->itemActivated(v.SearchResults()->item(0));
    // The first row must open the first topic the book's search returns, which ties the list's
    // order to the search's.
    EXPECT_EQ(v.CurrentPage(), v.Book().Search("density").front()->file);
    v.Search("nosuchwordanywhere");
    // A search without matches must also clear the rows left by the one before.
    EXPECT_EQ(v.SearchResults()->count(), 0);
    EXPECT_EQ(v.StatusText(), "No topic holds these words.");
}

// Clicks the link whose text is `text` as the user would.
void ClickLink(QTextBrowser* browser, const QString& text)
{
    // The first match in the document is taken, so a link's text must not occur earlier on the
    // page.
    QTextCursor at = browser->document()->find(text);
    ASSERT_FALSE(at.isNull()) << text.toStdString();
    // Drops the selection and puts the cursor after the first letter, for "upward" between u and
    // p, so that the click lands within the link and not on its edge.
    at.setPosition(at.selectionStart() + 1);
    const QPoint p = browser->cursorRect(at).center();
    // cursorRect gives viewport coordinates, so the click goes to the viewport and not to the
    // browser itself.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

TEST(HelpViewerTest, LinksAreFollowedOnlyInsideTheHelpFolder)
{
    quella::testing::qtApp();
    quella::testing::TempFolder root;
    const std::filesystem::path folder = root / "help";
    std::filesystem::create_directories(folder);
    auto write = [](const std::filesystem::path& path, const std::string& html) {
        quella::testing::WriteBytes(path, html);
    };
    // The target of all three outside links; its words appearing in the browser would show that
    // one was followed.
    write(root / "secret.html", "<html><title>Secret</title><body>outside words</body></html>");
    write(folder / ContentsPage,
          "<html><title>Contents</title><body><p><a href=\"../secret.html\">upward</a></p>"
          "<p><a href=\"file://" +
              (root / "secret.html").string() +
              "\">absolute</a></p>"
              "<p><a href=\"linked.html\">linked</a></p>"
              "<p><a href=\"topic-1.html\">inside</a></p></body></html>");
    write(folder / "topic-1.html", "<html><title>Overview</title><body>inside words</body></html>");
    // The link's name lies inside the help folder and only its resolved target lies outside, so
    // comparing the written path alone would let it through.
    std::filesystem::create_symlink(root / "secret.html", folder / "linked.html");

    HelpViewer v(folder);
    v.ShowContents();
    QTextBrowser* b = v.Browser();
    // Gives the page room to show all four links, since a click needs a point inside the viewport.
    b->resize(600, 400);
    for (const char* outside : {"upward", "absolute", "linked"}) {
        ClickLink(b, outside);
        // Staying on the contents also keeps the next link in reach for the following round.
        EXPECT_EQ(v.CurrentPage(), ContentsPage) << outside;
        EXPECT_FALSE(b->toPlainText().contains("outside words")) << outside;
        EXPECT_EQ(v.StatusText().toStdString(), "This link leads outside the help, so it is not followed.") << outside;
    }
    ClickLink(b, "inside");
    EXPECT_EQ(v.CurrentPage(), "topic-1.html");
    EXPECT_TRUE(b->toPlainText().contains("inside words"));
    // Following a link inside the folder clears the message left by the refused ones.
    EXPECT_TRUE(v.StatusText().isEmpty());
    b->backward();
    EXPECT_EQ(v.CurrentPage(), ContentsPage);
}

}  // namespace
}  // namespace quella::help
