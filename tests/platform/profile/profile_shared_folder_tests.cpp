// A settings file in a folder other users share is replaced through the
// program's file writer: it keeps its group, and a link another user planted
// in its place is not followed. Giving a file or a link to a second user
// needs root (as the tests run in CI); elsewhere these say so and skip.
#include "platform/profile/profile_file.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr uid_t kOtherUser = 64011;
constexpr gid_t kTeamGroup = 64012;

struct Recorder : ProfileWriteReporter {
    std::vector<std::filesystem::path> failed;
    void WriteFailed(const std::filesystem::path& file) override { failed.push_back(file); }
};

TEST(ProfileSharedFolder, ASettingsFileKeepsItsGroupAndIsNotWrittenThroughAnotherUsersLink)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to a second user (CI runs as root)";
    TempFolder dir;
    const auto team = dir / "QUELLA.ini";
    WriteBytes(team, "[Options]\nAutoSave=0\n");
    ASSERT_EQ(::chown(team.c_str(), 0, kTeamGroup), 0);
    ::chmod(team.c_str(), 0660);
    ProfileFile teamIni(team);
    ASSERT_TRUE(teamIni.Write("Options", "AutoSave", "1"));
    struct stat st {};
    ASSERT_EQ(::stat(team.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kTeamGroup);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    // In a shared sticky folder another user makes WIN.INI a link to a file of ours.
    TempFolder mine;
    const auto victim = mine / "notes.txt";
    WriteBytes(victim, "keep me");
    ::chmod(dir.Path().c_str(), 01777);
    const auto planted = dir / "WIN.INI";
    std::filesystem::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
    Recorder recorder;
    ProfileFile ini(planted, &recorder);
    EXPECT_FALSE(ini.Write("Options", "AutoSave", "1"));
    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(recorder.failed, std::vector<std::filesystem::path>{planted});
}

}  // namespace
}  // namespace quella
