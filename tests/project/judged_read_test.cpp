// A file is judged and read as one: a colleague who swaps his file, or a
// folder on its way, for a link to her private file at any moment of her read
// or her open gets her his file or a refusal, never her file; and a folder
// owner's link is followed by a read, as by a write, only to a file of his own.
//
// The tests run as root, who plays her; he is an id no account needs, given
// to his files and links with chown. Elsewhere they say so and skip.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project_test_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kHim = 64011;

#define SKIP_UNLESS_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files and links to a second user (CI runs as root)"

// His link at `at` to `to`, made under another name and renamed over `at`
// as one step, as a colleague watching the folder would.
void SwapForHisLink(const fs::path& at, const fs::path& to)
{
    const fs::path made = at.parent_path() / (at.filename().string() + ".his-link");
    fs::create_symlink(to, made);
    ASSERT_EQ(::lchown(made.c_str(), kHim, kHim), 0);
    ASSERT_EQ(::rename(made.c_str(), at.c_str()), 0) << at;
}

// Her private file in her own 0700 folder; the shared sticky folder holding
// his folder team with his Plant.qlw in it.
struct Folders {
    TempFolder root;
    fs::path mine = root / "mine";
    fs::path shared = root / "shared";
    fs::path team = shared / "team";
    fs::path plant = team / "Plant.qlw";
    fs::path real = mine / "Real.qlw";
    Folders()
    {
        fs::create_directories(mine);
        fs::create_directories(team);
        ::chmod(mine.c_str(), 0700);
        ::chmod(shared.c_str(), 01777);
        WriteFileBytes(real, "HER PRIVATE PROJECT");
        ::chmod(real.c_str(), 0644);
        WriteFileBytes(plant, "HIS PROJECT");
        ::chown(team.c_str(), kHim, kHim);
        ::chown(plant.c_str(), kHim, kHim);
    }
};

// At each name her read walks, his file or his folder is swapped for his link
// to hers (a folder moved aside first, as a folder cannot be renamed over):
// up to the moment that name is opened the read refuses the link, after it
// the read holds his file already and reads it; her file is never read.
TEST(JudgedRead, ASwapForALinkAtAnyMomentReadsHisFileOrRefuses)
{
    SKIP_UNLESS_ROOT();
    std::vector<fs::path> steps;
    {
        Folders f;
        std::string bytes;
        ASSERT_TRUE(ReadFileNoForeignLinks(f.plant, bytes, 1000, nullptr,
                                           [&](const fs::path& name) { steps.push_back(name); }));
        ASSERT_EQ(bytes, "HIS PROJECT");
    }
    ASSERT_GE(steps.size(), 3u);
    for (const bool swapFolder : {false, true})
        for (std::size_t at = 0; at < steps.size(); ++at) {
            Folders f;
            const fs::path swapped = swapFolder ? f.team : f.plant;
            const std::size_t swappedStep = steps.size() - (swapFolder ? 2 : 1);
            std::size_t step = 0;
            std::string bytes;
            ReadFacts facts;
            const FileResult r = ReadFileNoForeignLinks(f.plant, bytes, 1000, &facts, [&](const fs::path&) {
                if (step++ != at) return;
                if (swapFolder) {
                    fs::rename(f.team, f.shared / "team-aside");
                    SwapForHisLink(f.team, f.mine);
                } else {
                    SwapForHisLink(f.plant, f.real);
                }
            });
            const std::string what = std::string(swapFolder ? "his folder" : "his file") + " swapped before step " +
                                     std::to_string(at) + " (" + steps[at].string() + ")";
            EXPECT_EQ(bytes.find("HER"), std::string::npos) << what;
            if (at <= swappedStep) {
                EXPECT_FALSE(r.ok) << what;
                EXPECT_EQ(r.errorNumber, 70) << what;
                EXPECT_TRUE(facts.linkRefused) << what;
                EXPECT_NE(r.message.find(swapped.string() + " is a link made by user 64011"), std::string::npos)
                    << what << ": " << r.message;
            } else {
                EXPECT_TRUE(r.ok) << what << ": " << r.message;
                EXPECT_EQ(bytes, "HIS PROJECT") << what;
            }
        }
}

// Which links a read follows, and which a write: his link in his own folder
// is followed by both only to a file of his; his link in another's folder by
// neither; her own and root's by both.
TEST(JudgedRead, AFolderOwnersLinkIsReadOnlyToAFileOfHisOwn)
{
    SKIP_UNLESS_ROOT();
    struct Case {
        const char* what;
        uid_t linkMaker;
        uid_t folderOwner;
        uid_t fileOwner;
        bool read;
        bool written;
    };
    const Case cases[] = {
        {"the folder owner's link to his own file", kHim, kHim, kHim, true, true},
        {"the folder owner's link to her file", kHim, kHim, 0, false, false},
        {"his link in her folder to his file", kHim, 0, kHim, false, false},
        {"her own link in his folder to her file", 0, kHim, 0, true, true},
    };
    for (const Case& c : cases) {
        Folders f;
        const fs::path file = f.mine / "Target.qlw";
        WriteFileBytes(file, "THE FILE");
        ::chown(file.c_str(), c.fileOwner, c.fileOwner);
        const fs::path folder = f.root / "links";
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 02770);
        ::chown(folder.c_str(), c.folderOwner, c.folderOwner);
        const fs::path link = folder / "Plant.qlw";
        fs::create_symlink(file, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkMaker, c.linkMaker), 0);

        std::string bytes;
        const FileResult r = ReadFileNoForeignLinks(link, bytes, 1000);
        EXPECT_EQ(r.ok, c.read) << c.what << ": " << r.message;
        EXPECT_EQ(bytes, c.read ? "THE FILE" : "") << c.what;
        EXPECT_EQ(FindForeignLinkToRead(link).has_value(), !c.read) << c.what;
        if (!c.read && c.folderOwner == c.linkMaker) {
            EXPECT_EQ(r.message, link.string() +
                                     " is a link made by user 64011, the owner of its folder, to a file that is "
                                     "not his but root's, so it is not followed: nothing was read through it.")
                << c.what;
        }
        fs::path target;
        EXPECT_EQ(ResolveLinkedFile(link, target).ok, c.written) << c.what;
    }
}

// The open of his Plant.qlw, his file swapped for his link to her private
// project between the open's look at it and its read: she is told, her
// project is not shown under his name and no working copy of it is written.
TEST_F(FileCommandsTest, AnOpenWhoseFileIsSwappedForALinkBeforeTheReadRefuses)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    TempFolder ana;
    ::chmod(ana.path().c_str(), 0700);
    {
        Project p = MakeProject(4, "Her private project", state);
        NullSink sink;
        ASSERT_TRUE(WriteProjectFile(p, state, ana / "Real.qlw", sink));
    }
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "His project");
    ASSERT_EQ(::chown(plant.c_str(), kHim, kHim), 0);
    bool swapped = false;
    commands.SetFileReader([&](const fs::path& p, std::string& b, std::uintmax_t most, ReadFacts* facts) {
        if (!swapped && p == plant) {
            swapped = true;
            SwapForHisLink(plant, ana / "Real.qlw");
        }
        return ReadFileNoForeignLinks(p, b, most, facts);
    });
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(swapped);
    EXPECT_NE(project.ProjectHeader.Title.trimmed(), "Her private project");
    EXPECT_FALSE(fs::exists(fs::symlink_status(WorkingCopyPathOf(plant))));
    const std::vector<std::string> texts = windows.MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(plant + " is a link made by user 64011, who is neither you nor the owner of its folder"),
              std::string::npos)
        << texts[0];
}

// The explorer's paste of his Plant.qlw, swapped for his link to her private
// project just before the read: nothing is copied, and the link is named.
TEST_F(FileCommandsTest, APasteWhoseFileIsSwappedForALinkBeforeTheReadCopiesNothing)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    TempFolder ana;
    ::chmod(ana.path().c_str(), 0700);
    WriteBytes(ana / "Real.qlw", "HER PRIVATE PROJECT");
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "His project");
    ASSERT_EQ(::chown(plant.c_str(), kHim, kHim), 0);
    commands.SetFileReader([&](const fs::path& p, std::string& b, std::uintmax_t most, ReadFacts* facts) {
        SwapForHisLink(p, ana / "Real.qlw");
        return ReadFileNoForeignLinks(p, b, most, facts);
    });
    const std::string copy = PathIn("Copy.qlw");
    const FileResult r = commands.CopyProjectFile(plant, copy);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 70);
    EXPECT_EQ(r.message, plant +
                             " is a link made by user 64011, who is neither you nor the owner of its folder, so it is "
                             "not followed: nothing was read through it.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
}

// His 2770 team folder holds his Plant.qlw, a link to her Real.qlw in her
// 0700 folder: her open does not follow it, says which link and why, and
// writes no Plant.tmp; a link of his to a project of his own opens.
TEST_F(FileCommandsTest, AnOpenFollowsNoFolderOwnersLinkToAnotherUsersFile)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 02770);
    ::chown(Folder().c_str(), kHim, kHim);
    TempFolder ana;
    ::chmod(ana.path().c_str(), 0700);
    {
        Project p = MakeProject(4, "Her private project", state);
        NullSink sink;
        ASSERT_TRUE(WriteProjectFile(p, state, ana / "Real.qlw", sink));
        ::chmod((ana / "Real.qlw").c_str(), 0644);
    }
    const std::string own = SaveProjectFile("Own.qlw", 3, "Own");
    const std::string his = SaveProjectFile("His.qlw", 2, "His own");
    ASSERT_EQ(::chown(his.c_str(), kHim, kHim), 0);
    struct Case {
        const char* name;
        fs::path to;
        bool opens;
    };
    const Case cases[] = {{"Plant.qlw", ana / "Real.qlw", false}, {"Linked.qlw", his, true}};
    for (const bool dialogRoad : {false, true})
        for (const Case& c : cases) {
            const std::string link = PathIn(c.name);
            if (!fs::is_symlink(fs::symlink_status(link))) {
                fs::create_symlink(c.to, link);
                ASSERT_EQ(::lchown(link.c_str(), kHim, kHim), 0);
            }
            session.mvProjectFileName = own;
            commands.FileOpen();
            windows.messages.clear();
            if (dialogRoad) {
                windows.answers = {Answer::No};
                windows.files = {link};
            } else {
                session.mvProjectFileName = link;
            }
            commands.FileOpen();
            const std::string what = std::string(c.name) + (dialogRoad ? " by the dialog" : " by name");
            if (c.opens) {
                EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "His own") << what;
                EXPECT_TRUE(windows.MessageTexts().empty()) << what;
                continue;
            }
            EXPECT_NE(project.ProjectHeader.Title.trimmed(), "Her private project") << what;
            EXPECT_FALSE(fs::exists(fs::symlink_status(WorkingCopyPathOf(link)))) << what;
            const std::vector<std::string> texts = windows.MessageTexts();
            ASSERT_EQ(texts.size(), 1u) << what;
            EXPECT_NE(texts[0].find("\n" + link +
                                    " is a link made by user 64011, the owner of its folder, to a file that is not "
                                    "his but root's, so it is not followed: the project was not opened, and "
                                    "nothing was read or written through it."),
                      std::string::npos)
                << what << ": " << texts[0];
        }
}

}  // namespace
}  // namespace quella::testing
