#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "help/core/help_book.h"

namespace quella::help {
namespace {

const std::string DataDir = QUELLA_SOURCE_DATA_DIR;

std::vector<std::string> Files(const std::vector<const HelpTopic*>& topics)
{
    std::vector<std::string> out;
    for (const HelpTopic* t : topics) out.push_back(t->file);
    return out;
}

TEST(HelpBook, TitlesTextNumbersAndSearch)
{
    const HelpBook book = HelpBook::FromPages({
        {"topic-42.html",
         "<html><head><title>Questions &amp; Answers</title></head><body><h1>Q</h1>"
         "<p>Why is the <b>Density</b>\n   low?</p></body></html>"},
        {"topic-7.html", "<title>Preview</title><body>Pages and zoom; density of ink.</body>"},
        {"norvane.html", "<title>About</title><body>The maker.</body>"},
        {"notes.html", "<body>No title here</body>"},
        {"topic-x.html", "<title>Odd</title>"},
    });
    ASSERT_EQ(book.Topics().size(), 5u);
    // Numbered topics first, in number order; then the pages reached by name.
    EXPECT_EQ(book.Topics()[0].number, 7);
    EXPECT_EQ(book.Topics()[1].number, 42);
    EXPECT_EQ(book.Topics()[2].number, -1);
    EXPECT_EQ(book.Topic(42)->title, "Questions & Answers");
    EXPECT_EQ(book.Topic(42)->text, "q why is the density low?");
    EXPECT_EQ(book.Page("notes.html")->title, "notes.html");
    EXPECT_EQ(book.Topic(3), nullptr);
    EXPECT_EQ(book.Topic(-1), nullptr);

    EXPECT_EQ(Files(book.Search("DENSITY")), (std::vector<std::string>{"topic-7.html", "topic-42.html"}));
    EXPECT_EQ(Files(book.Search("density  low")), std::vector<std::string>{"topic-42.html"});
    EXPECT_EQ(Files(book.Search("answers")), std::vector<std::string>{"topic-42.html"});  // the title counts
    EXPECT_TRUE(book.Search("   ").empty());
    EXPECT_TRUE(book.Search("sprinkler").empty());
    EXPECT_EQ(book.Index().front()->title, "About");
}

TEST(HelpBook, FileNamesOfNumberedTopics)
{
    struct Case {
        const char* file;
        int number;
    } cases[] = {{"topic-0.html", 0}, {"topic-5587.html", 5587}, {"topic-.html", -1},        {"topic-1a.html", -1},
                 {"topic-1.htm", -1}, {"Topic-1.html", -1},      {"topic-9999999.html", -1}, {"contents.html", -1}};
    for (const Case& c : cases) EXPECT_EQ(TopicNumberOfFile(c.file), c.number) << c.file;
    EXPECT_EQ(HelpBook::TopicFile(17), "topic-17.html");
}

// Every help context a window of the program stores has its topic in the
// shipped help book, and every topic link leads to a page that exists.
TEST(HelpBook, ShippedBookHasATopicForEveryContextTheWindowsStore)
{
    const HelpBook book = HelpBook::Read(DataDir + "/" + HelpFolderName);
    const std::set<int> stored = {
        0,                           // the units dialog
        1,    42,                    // Help > Overview, Help > Frequently Asked Questions
        7,                           // the report preview
        11,   12,   13,   14,   15,  // the project data window's pages
        17,   18,   19,   20,        // the pipe data window's tabs
        22,   23,   24,              // the calculation window's tabs
        25,                          // the pipe library
        28,   29,                    // the report options tabs
        32,   33,   34,              // the Options dialog's tabs
        35,                          // the project explorer
        202,                         // the drawing import options
        217,                         // the fire pump window
        5564, 5565, 5566, 5587,      // the calculators and the node editor
    };
    for (int c : stored) EXPECT_NE(book.Topic(c), nullptr) << "no topic " << c;
    ASSERT_NE(book.Page(ContentsPage), nullptr);
    ASSERT_NE(book.Page(NorvanePage), nullptr);
    EXPECT_EQ(book.Topic(1)->title, "Overview");
    EXPECT_EQ(book.Topic(42)->title, "Frequently Asked Questions");
    EXPECT_FALSE(book.Search("density").empty());
    for (const HelpTopic& t : book.Topics()) {
        std::ifstream in(book.Folder() / t.file);
        const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::regex href("href=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
            EXPECT_NE(book.Page((*it)[1].str()), nullptr) << t.file << " links to " << (*it)[1].str();
    }
}

}  // namespace
}  // namespace quella::help
