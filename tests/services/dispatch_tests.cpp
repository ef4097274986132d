/*
 * Checks how a toolbar tool's name is turned into something to run: a table of commands, a reader
 * of numbered recent-file names, and the list of project tools with or without the two library
 * tools. Table names and recent-file names must not overlap, so a table name has one meaning. The
 * tests share no state and need no window.
 */
#include "services/tool_dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quella {
namespace {

TEST(ToolDispatch, EveryTableNameFindsItsOwnCommandAndNoOther)
{
    std::set<std::string> names;
    for (const auto& e : ToolDispatchTable()) {
        EXPECT_TRUE(names.insert(e.tool).second) << "listed twice: " << e.tool;
        const auto c = LookupToolCommand(e.tool);
        ASSERT_TRUE(c) << e.tool;
        EXPECT_EQ(*c, e.command) << e.tool;
        EXPECT_FALSE(RecentFileToolNumber(e.tool)) << e.tool;
    }
    EXPECT_EQ(ToolDispatchTable().size(), 50u);
}

TEST(ToolDispatch, NamesThatDifferInCaseOrBlanksRunNothing)
{
    for (const char* name : {"toolnew", "ToolNew ", " ToolNew", "TOOLNEW", "ToolNe", "", "tbcheckforupdate", "mnuFile",
                             "ToolsToolbar", "HelpNorvaneSoftOnTheWeb", "ToolCut", "ToolCascade"}) {
        EXPECT_FALSE(LookupToolCommand(name)) << '"' << name << '"';
        EXPECT_FALSE(RecentFileToolNumber(name)) << '"' << name << '"';
    }
}

TEST(ToolDispatch, RecentFileToolsReadTheNumberAfterTenCharacters)
{
    // The number is read at a fixed place, after ten characters, wherever "RecentFile" stands in
    // the name. "xRecentFile3" leaves "e3", which reads as 0, not 3. Such a name still gives a
    // result, unlike the names above, which give none.
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"RecentFile1", 1}, {"RecentFile3", 3},  {"RecentFile20", 20}, {"RecentFile", 0},
                 {"RecentFileX", 0}, {"xRecentFile3", 0}, {"MyRecentFile", 0}};
    for (const auto& c : cases) {
        const auto n = RecentFileToolNumber(c.name);
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(*n, c.number) << c.name;
    }
}

TEST(ToolDispatch, ProjectToolsFollowTheTableOfTools)
{
    const auto on = ProjectTools(true);
    const auto off = ProjectTools(false);
    // The table: seven File tools, six Project tools, two Reports tools.
    EXPECT_EQ(on.size(), 15u);
    EXPECT_EQ(off.size(), 13u);
    for (const auto& t : off) {
        EXPECT_NE(std::string(t.tool), "ToolPipeDB");
        EXPECT_NE(std::string(t.tool), "ToolPumpDB");
    }
    int libraryTools = 0;
    for (const auto& t : on)
        if (std::string(t.tool) == "ToolPipeDB" || std::string(t.tool) == "ToolPumpDB") ++libraryTools;
    EXPECT_EQ(libraryTools, 2);
}

}  // namespace
}  // namespace quella
