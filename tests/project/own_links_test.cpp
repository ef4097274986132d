// The program folder's files may be the user's own links to files elsewhere (a
// team's pipe library and pump list): a write goes through the link into the
// file it names, which keeps its mode, and the link stays a link, so the user
// goes on sharing the team's file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"
#include "project/recordio.h"
#include "project_test_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

PumpRecord PumpNamed(const std::string& name)
{
    PumpRecord r;
    r.PumpName = name;
    r.Flow[1] = 500;
    r.Pressure[1] = 100;
    return r;
}

TEST(OwnLinks, TheLibraryAndPumpWritesGoThroughTheUsersLinkAndKeepIt)
{
    struct Case {
        const char* what;
        const char* name;  // in the program folder
        // Writes through the program folder; false when the write failed.
        std::function<bool(const fs::path& programFolder)> write;
        // Whether the team's file holds the change.
        std::function<bool(const fs::path& teamFile)> changed;
    };
    const Case cases[] = {
        {"a pipe library save", "PIPE.DAT",
         [](const fs::path& folder) {
             PipeLibrary lib;
             EXPECT_TRUE(ReadPipeLibraryFile(lib, folder).ok);
             lib[7].Description = "Team copper";
             return WritePipeLibraryFile(lib, folder).ok;
         },
         [](const fs::path& team) {
             PipeLibrary lib;
             EXPECT_TRUE(ReadPipeLibraryFile(lib, team.parent_path()).ok);
             return lib[7].Description.trimmed() == "Team copper";
         }},
        {"a pump saved", "Pump.dat",
         [](const fs::path& folder) { return SavePumpRecord(folder / "Pump.dat", 2, PumpNamed("Team pump")).ok; },
         [](const fs::path& team) {
             std::vector<PumpRecord> records;
             EXPECT_TRUE(ReadPumpDatabase(team, records));
             return records.size() == 2 && records[1].PumpName.trimmed() == "Team pump";
         }},
        {"a pump deleted", "Pump.dat",
         [](const fs::path& folder) { return DeletePumpRecord(folder / "Pump.dat", 1).ok; },
         [](const fs::path& team) {
             std::vector<PumpRecord> records;
             EXPECT_TRUE(ReadPumpDatabase(team, records));
             return records.empty();
         }},
    };
    for (const Case& c : cases)
        for (const bool relative : {false, true})
            for (const bool chained : {false, true}) {
                const std::string what = std::string(c.what) + (relative ? ", relative link" : ", absolute link") +
                                         (chained ? ", chained" : "");
                TempFolder home;
                const fs::path program = home / "program";
                const fs::path team = home / "team";
                fs::create_directories(program);
                fs::create_directories(team);
                const fs::path teamFile = team / c.name;
                if (std::string(c.name) == "PIPE.DAT") {
                    PipeLibrary lib;
                    lib[7].Description = "Copper";
                    ASSERT_TRUE(WritePipeLibraryFile(lib, team).ok);
                } else {
                    ASSERT_TRUE(WritePumpDatabase(teamFile, {PumpNamed("Old pump")}).ok);
                }
                ::chmod(teamFile.c_str(), 0664);
                // The user's own link, maybe through a second link of hers.
                fs::path linkTarget = relative ? fs::path("../team") / c.name : teamFile;
                if (chained) {
                    fs::create_symlink(linkTarget, home / "program" / "via");
                    linkTarget = "via";
                }
                const fs::path link = program / c.name;
                fs::create_symlink(linkTarget, link);

                EXPECT_TRUE(c.write(program)) << what;
                EXPECT_TRUE(fs::is_symlink(link)) << what << ": the link was replaced by a file of its own";
                EXPECT_EQ(fs::read_symlink(link), linkTarget) << what;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(teamFile))) << what;
                EXPECT_TRUE(c.changed(teamFile)) << what << ": the team's file does not hold the change";
                struct stat st {};
                ASSERT_EQ(::stat(teamFile.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0664u) << what;
            }
}

// A link that leads nowhere is no file to write: the write says so and makes
// no file of its own in the link's place.
TEST(OwnLinks, ALinkToNothingIsNotReplacedByANewFile)
{
    TempFolder program;
    const fs::path link = program / "Pump.dat";
    fs::create_symlink(program / "gone" / "Pump.dat", link);
    const FileResult r = WritePumpDatabase(link, {PumpNamed("P")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              link.string() + " is a link to " + (program / "gone" / "Pump.dat").string() + ", which cannot be found.");
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace quella::testing
