// The program's help as a user reaches it: F1 in a window opens that
// window's topic, the Help menu's topics and search, and every help context
// the windows store while a user goes through them has its topic.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "help/core/help_book.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTextBrowser>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace quella::testing {
namespace {

const help::HelpBook& Book()
{
    static const help::HelpBook book =
        help::HelpBook::Read(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / help::HelpFolderName);
    return book;
}

std::string PageShown(Journey& j)
{
    auto* browser = j.FindVisible<QTextBrowser>(QStringLiteral("browser"));
    return browser ? browser->source().fileName().toStdString() : std::string();
}

void Grab(Journey& j, const char* name)
{
    const char* dir = std::getenv("QUELLA_GRAB_DIR");
    if (!dir) return;
    if (QWidget* w = j.FindVisible(QStringLiteral("frmHelpViewer")))
        w->grab().save(QString::fromUtf8(dir) + "/" + name);
}

// A new project, its update question answered, the pipe data window open.
QWidget* OpenPipeData(Journey& j)
{
    j.Start();
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    return j.FindVisible(QStringLiteral("frmEEPipeData"));
}

TEST(HelpJourney, F1InThePipeDataWindowOpensItsTopicAndTheHelpMenuItsOwn)
{
    Journey j;
    QWidget* pipeData = OpenPipeData(j);
    ASSERT_NE(pipeData, nullptr);
    Settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    Journey::Key(Qt::Key_F1);
    Settle();
    EXPECT_EQ(PageShown(j), "topic-17.html");
    Grab(j, "help_f1_pipedata.png");

    // The Global Editor tab's own topic.
    pipeData->activateWindow();
    auto* tabs = pipeData->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    Settle();
    if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_F1);
    Settle();
    EXPECT_EQ(PageShown(j), "topic-18.html");

    // The menu's Contents is the contents; Overview topic 1; FAQ topic 42.
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolContents")));
    EXPECT_EQ(PageShown(j), help::ContentsPage);
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolOverview")));
    EXPECT_EQ(PageShown(j), "topic-1.html");
    Grab(j, "help_overview.png");
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolFrequentlyAskedQuestions")));
    EXPECT_EQ(PageShown(j), "topic-42.html");
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolAboutNorvaneSoftware")));
    EXPECT_EQ(PageShown(j), help::NorvanePage);

    // Search for Help On: the words typed, Enter lists the topics holding them.
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolSearchForHelp")));
    auto* box = j.FindVisible<QLineEdit>(QStringLiteral("txtSearch"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), box);
    Journey::Type(QStringLiteral("density"));
    Journey::Key(Qt::Key_Return);
    auto* results = box->parentWidget()->findChild<QListWidget*>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->count(), static_cast<int>(Book().Search("density").size()));
    EXPECT_GE(results->count(), 3);
    Grab(j, "help_search_density.png");
}

// A first user's question, asked with F1 in a pipe row: how the inflow node
// is marked and what a first calculation needs; a search for it finds it.
TEST(HelpJourney, F1InAPipeRowTellsHowToMarkTheInflowNodeAndTheSearchFindsIt)
{
    Journey j;
    QWidget* pipeData = OpenPipeData(j);
    ASSERT_NE(pipeData, nullptr);
    forms::TextBox* node = j.TextBoxIn("frmEEPipeData", "txtBNodeNumber", 1);
    ASSERT_NE(node, nullptr);
    Journey::Click(node->widget());
    Journey::Key(Qt::Key_F1);
    Settle();
    ASSERT_EQ(PageShown(j), "topic-17.html");
    auto* browser = j.FindVisible<QTextBrowser>(QStringLiteral("browser"));
    ASSERT_NE(browser, nullptr);
    const QString page = browser->toPlainText();
    // The band's seven tools, each by its caption, and nothing it lacks.
    for (const char* tool :
         {"Add Pipe", "Delete Pipe", "Sort Pipe", "Clear Pipe", "Mark Inflow Node", "Unmark Inflow Node", "CPLD"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(tool))) << tool;
    EXPECT_FALSE(page.contains(QStringLiteral("pages through"))) << "the band has no paging tools";
    EXPECT_TRUE(page.contains(QStringLiteral("then click Mark Inflow Node")));
    // From the rows to a calculation: the settings its checks ask for.
    for (const char* needed : {"Minimum Residual Pressure At HMD Sprinkler Node", "Minimum Desired Density",
                               "Imbalance", "Initial Damping Factor", "Minimum Damping Factor", "Calculate"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(needed))) << needed;
    Grab(j, "help_f1_pipe_row.png");

    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolSearchForHelp")));
    auto* box = j.FindVisible<QLineEdit>(QStringLiteral("txtSearch"));
    ASSERT_NE(box, nullptr);
    Journey::Type(QStringLiteral("inflow"));
    Journey::Key(Qt::Key_Return);
    auto* results = box->parentWidget()->findChild<QListWidget*>();
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(results->findItems(QStringLiteral("Pipe Data"), Qt::MatchExactly).isEmpty());
}

// Help > Readme opens the user's copy with the desktop's program for it, and
// in the program's own help window where the desktop has none.
TEST(HelpJourney, HelpReadmeShowsTheReadmeOfTheProgramFolder)
{
    Journey j;
    j.Start();
    const std::filesystem::path copy = j.home / "data" / "quella" / "README.txt";
    ASSERT_TRUE(std::filesystem::exists(copy)) << "copied in at the start";
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReadme")));
    ASSERT_EQ(j.openedAddresses.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(j.openedAddresses[0])),
              QUrl::fromLocalFile(QString::fromStdString(std::filesystem::weakly_canonical(copy).string())));
    EXPECT_TRUE(j.dialogs.messageTexts().empty());

    j.desktopOpens = false;
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReadme")));
    EXPECT_EQ(j.openedAddresses.size(), 2u);
    EXPECT_EQ(j.Told("No program is set up"), 0);
    auto* browser = j.FindVisible<QTextBrowser>(QStringLiteral("browser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("QUELLA\n======")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Where its files live")));
    Grab(j, "help_readme.png");
}

// Every help context a user's tour of the windows and their tabs stores has a topic.
TEST(HelpJourney, EveryContextTheWindowsStoreHasATopic)
{
    Journey j;
    ASSERT_NE(OpenPipeData(j), nullptr);
    // Where the user is, F1 shows the topic of the help context that place
    // stored (-1: a page that is no topic).
    std::set<int> stored;
    const auto note = [&] {
        Settle();
        QWidget* active = QApplication::activeWindow();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "something has the keyboard";
        QTest::keyClick(keys, Qt::Key_F1);
        Settle();
        const std::string page = PageShown(j);
        stored.insert(page.rfind("topic-", 0) == 0 ? std::atoi(page.c_str() + 6) : -1);
        if (active) active->activateWindow();
        Settle(5);
    };
    const auto tour = [&](const char* tool, const char* form) {
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
        Settle();
        QWidget* w = j.FindVisible(QString::fromLatin1(form));
        ASSERT_NE(w, nullptr) << form;
        w->activateWindow();
        note();
        for (QTabBar* bar : w->findChildren<QTabBar*>()) {
            if (!bar->isVisible()) continue;
            for (int t = 0; t < bar->count(); ++t) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
                note();
            }
        }
    };
    tour("ToolEnterEditPipeData", "frmEEPipeData");
    // Leaving the pipe rows of a project without an inflow node for another data window warns.
    j.dialogs.queueMessage(MsgResult::OK);
    tour("ToolGPD", "frmGPD");
    EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
    tour("ToolCalculation", "frmCalculation");
    tour("ToolPipeDB", "frmEEPipeLibrary");
    tour("ToolNodalEditor", "frmNodalEditor");
    tour("ToolProjectExplorer", "frmExplorer");
    tour("ToolSprinklerCalculator", "frmKFactCalc");
    tour("ToolBranchLineCalculator", "frmBranchLineCalc");
    tour("ToolReportOptions", "frmReportOptions");
    for (int c : stored) EXPECT_NE(Book().Topic(c), nullptr) << "topic " << c << " shown by F1";
    // The tour went through each window's own topics, not one left over.
    for (int c : {17, 18, 19, 20, 11, 12, 13, 14, 15, 22, 23, 24, 25, 5566, 35, 5564, 5587, 28, 29})
        EXPECT_TRUE(stored.count(c)) << "context " << c << " never stored";
}

}  // namespace
}  // namespace quella::testing
