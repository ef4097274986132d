// A project in a team folder reached through a link of the folder's owner:
// the open follows it only to a project of his own. The owner is an id no
// account needs, given to the folder and the link with chown (as root, as CI
// runs); elsewhere the journey says so and skips.

#include "journeys/journey_fixture.h"

#include "project/filecommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// His 2770 team folder holds his Plant.qlw, a link to her Real.qlw (0644 in
// her 0700 folder, which he cannot enter): neither her Ctrl+O nor a start
// with it on the command line follows it; each names the link and why, and no
// Plant.tmp with her project's bytes is written in his folder.
TEST(JudgedReadJourney, AFolderOwnersLinkToHerPrivateProjectIsNotOpened)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the folder and the link to a second user";
    TempFolder root;
    const fs::path team = root / "team";
    const fs::path mine = root / "mine";
    fs::create_directories(team);
    fs::create_directories(mine);
    const fs::path own = WriteChain(mine / "Own.qlw", 3);
    const fs::path real = WriteChain(mine / "Real.qlw", 2);
    ::chmod(real.c_str(), 0644);
    ::chmod(mine.c_str(), 0700);
    const std::string realBytes = Bytes(real);
    const fs::path plant = team / "Plant.qlw";
    fs::create_symlink(real, plant);
    ASSERT_EQ(::lchown(plant.c_str(), 64011, 64011), 0);
    ASSERT_EQ(::chown(team.c_str(), 64011, 64011), 0);
    ::chmod(team.c_str(), 02770);
    const std::string why = plant.string() +
                            " is a link made by user 64011, the owner of its folder, to a file that is not his but "
                            "root's, so it is not followed: the project was not opened, and nothing was read or "
                            "written through it.";

    {
        Journey j{own.string()};
        j.Start();
        j.dialogs.queueMessage(MsgResult::OK);
        j.Open(plant);
        ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
        EXPECT_NE(j.dialogs.messageTexts()[0].find("\n" + why), std::string::npos) << j.dialogs.messageTexts()[0];
        EXPECT_EQ(j.Main()->windowTitle().toStdString(), MainWindowCaptionFor(own.string()));
    }
    {
        Journey j{plant.string()};
        j.dialogs.queueMessage(MsgResult::OK);
        j.Start();
        ASSERT_FALSE(j.dialogs.messageTexts().empty());
        EXPECT_NE(j.dialogs.messageTexts()[0].find("\n" + why), std::string::npos) << j.dialogs.messageTexts()[0];
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(team / "Plant.tmp")));
    EXPECT_EQ(Bytes(real), realBytes);
}

}  // namespace
}  // namespace quella::testing
