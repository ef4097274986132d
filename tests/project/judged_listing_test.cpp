// A folder is listed from the folder its walk judged: each name as it is (a
// link never followed, so never taken for a file), and a colleague who swaps
// his team folder for a link to her private folder at any step of her
// listing gets his names or a refusal, never hers.
//
// The tests that need a second user run as root, who plays her; he is an id
// no account needs, given to his folders and links with chown. Elsewhere they
// say so and skip.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project_test_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kHim = kOtherUser;

// Each entry as "name file size" or "name other", sorted.
std::string Shown(const std::vector<FolderEntry>& entries)
{
    std::vector<std::string> lines;
    for (const FolderEntry& e : entries)
        lines.push_back(e.name + (e.regularFile ? " file " + std::to_string(e.size) : std::string(" other")));
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

std::string Listed(const fs::path& folder, FileResult* result = nullptr)
{
    std::vector<FolderEntry> entries;
    const FileResult r = ListFolderJudged(folder, entries);
    if (result) *result = r;
    return r ? Shown(entries) : "<refused> " + r.message;
}

// Files, a folder, hidden names and her own links, to a file and to a folder:
// a link is listed as what it is, not as the file it leads to; the folder is
// reached through her own link too, and named with a closing "/".
TEST(JudgedListing, EachNameIsListedAsItIsNotAsALinkLeads)
{
    TempFolder root;
    const fs::path team = root / "team";
    fs::create_directories(team / "2026");
    WriteFileBytes(team / "Plant.qlw", std::string(1234, 'p'));
    WriteFileBytes(team / ".hidden", "h");
    fs::create_symlink(team / "Plant.qlw", team / "Alias.qlw");
    fs::create_symlink(team / "2026", team / "current");
    fs::create_symlink(team, root / "projects");
    const std::string want = ".hidden file 1\n2026 other\nAlias.qlw other\nPlant.qlw file 1234\ncurrent other\n";
    for (const fs::path& way : {team, fs::path(team.string() + "/"), root / "projects", root / "projects/"})
        EXPECT_EQ(Listed(way), want) << way;

    struct Case {
        fs::path folder;
        int errorNumber;
        std::string message;
    };
    const Case cases[] = {
        {team / "gone", 76, "Cannot list " + (team / "gone").string() + ": No such file or directory"},
        {team / "Plant.qlw", 76, "Cannot list " + (team / "Plant.qlw").string() + ": Not a directory"},
        {team / "gone" / "deeper", 76, "Cannot reach " + (team / "gone").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        FileResult r;
        Listed(c.folder, &r);
        EXPECT_FALSE(r.ok) << c.folder;
        EXPECT_EQ(r.errorNumber, c.errorNumber) << c.folder;
        EXPECT_EQ(r.message, c.message) << c.folder;
    }

    // A name in any case is looked up in that listing: the spelling asked for
    // wins, else the first in name order; a link is found as what it is.
    WriteFileBytes(team / "plant.QLW", "q");
    WriteFileBytes(team / "PLANT.qlw", "Q");
    const struct {
        const char* asked;
        const char* found;  // nullptr: none
        bool regularFile;
    } lookups[] = {
        {"plant.QLW", "plant.QLW", true}, {"Plant.QLW", "PLANT.qlw", true}, {"ALIAS.QLW", "Alias.qlw", false},
        {"CURRENT", "current", false},    {"Untitled.tmp", nullptr, false},
    };
    for (const auto& l : lookups) {
        const std::optional<FolderEntry> entry = FindEntryIgnoringCase(root / "projects", l.asked);
        ASSERT_EQ(entry.has_value(), l.found != nullptr) << l.asked;
        EXPECT_EQ(FindFileIgnoringCase(root / "projects", l.asked), root / "projects" / (l.found ? l.found : l.asked))
            << l.asked;
        if (!entry) continue;
        EXPECT_EQ(entry->name, l.found) << l.asked;
        EXPECT_EQ(entry->regularFile, l.regularFile) << l.asked;
    }
}

// The shared sticky folder (root's) holding his team folder with his files,
// and her private folder with hers.
struct Folders {
    TempFolder root;
    fs::path mine = root / "mine";
    fs::path shared = root / "shared";
    fs::path team = shared / "team";
    fs::path his = team / "2026";
    Folders()
    {
        fs::create_directories(mine);
        fs::create_directories(his);
        ::chmod(mine.c_str(), 0700);
        ::chmod(shared.c_str(), 01777);
        WriteFileBytes(mine / "Private.qlw", "HER");
        WriteFileBytes(team / "Team.qlw", "HIS");
        WriteFileBytes(his / "Other.qlw", "HIS");
        for (const fs::path& p : {team, team / "Team.qlw", his, his / "Other.qlw"}) ::chown(p.c_str(), kHim, kHim);
    }
};

// Which links a listing follows, as a write does: her own anywhere; his in
// the shared folder never; his in his own folder only to a folder whose
// folder is his.
TEST(JudgedListing, AnotherUsersLinkOnTheWayIsRefused)
{
    SKIP_UNLESS_ROOT();
    Folders f;
    const std::string notFollowed = ", so it is not followed: nothing was listed through it.";
    struct Case {
        const char* what;
        fs::path link;
        fs::path to;
        bool his;
        fs::path listed;  // the folder listed, through the link
        std::string told;
    };
    const Case cases[] = {
        {"his link in the shared folder", f.shared / "docs", f.mine, true, f.shared / "docs",
         "<refused> " + (f.shared / "docs").string() +
             " is a link made by user 64011, who is neither you nor the owner of its folder" + notFollowed},
        {"his link on the way", f.shared / "docs", f.root.path(), true, f.shared / "docs" / "mine",
         "<refused> " + (f.shared / "docs").string() +
             " is a link made by user 64011, who is neither you nor the owner of its folder" + notFollowed},
        {"his link in his folder to hers", f.team / "docs", f.mine, true, f.team / "docs",
         "<refused> " + (f.team / "docs").string() +
             " is a link made by user 64011, the owner of its folder, into a folder that is not his but root's" +
             notFollowed},
        {"his link in his folder to a folder of his in it", f.team / "current", f.his, true, f.team / "current",
         "Other.qlw file 3\n"},
        {"her link in the shared folder", f.shared / "docs", f.mine, false, f.shared / "docs", "Private.qlw file 3\n"},
    };
    for (const Case& c : cases) {
        fs::create_symlink(c.to, c.link);
        if (c.his) {
            ASSERT_EQ(::lchown(c.link.c_str(), kHim, kHim), 0) << c.what;
        }
        FileResult r;
        EXPECT_EQ(Listed(c.listed, &r), c.told) << c.what;
        EXPECT_EQ(r.errorNumber, r ? 0 : 70) << c.what;
        // A name looked up in another case is found only where the folder
        // is listed: through a refused link the name is left as asked.
        const std::string name = r ? c.told.substr(0, c.told.find(' ')) : "Private.qlw";
        std::string asked = name;
        for (char& ch : asked) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(FindFileIgnoringCase(c.listed, asked), c.listed / (r ? name : asked)) << c.what;
        // Nor is a file told there through a refused link, spelled as it is.
        for (const std::string& spelled : {name, asked}) {
            const std::optional<FolderEntry> entry = FindEntryIgnoringCase(c.listed, spelled);
            EXPECT_EQ(entry.has_value(), r.ok) << c.what << " " << spelled;
            if (!entry) continue;
            EXPECT_EQ(entry->name, name) << c.what;
            EXPECT_TRUE(entry->regularFile) << c.what;
        }
        fs::remove(c.link);
    }
}

// At each step of her listing of his team folder, the folder is moved aside
// and his link to her private folder put in its place: up to the step that
// walks to it the link is refused by name, after it the folder is opened
// without following the link, which fails; her names are never listed.
TEST(JudgedListing, ASwapForALinkAtAnyStepListsHisNamesOrNothing)
{
    SKIP_UNLESS_ROOT();
    std::vector<fs::path> steps;
    {
        Folders f;
        std::vector<FolderEntry> entries;
        ASSERT_TRUE(ListFolderJudged(f.team, entries, [&](const fs::path& p) { steps.push_back(p); }));
        ASSERT_EQ(Shown(entries), "2026 other\nTeam.qlw file 3\n");
    }
    // The names walked, the team folder last, then the step before it is opened.
    ASSERT_GE(steps.size(), 3u);
    const std::size_t walksToTeam = steps.size() - 2;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        Folders f;
        std::size_t step = 0;
        std::vector<FolderEntry> entries;
        const FileResult r = ListFolderJudged(f.team, entries, [&](const fs::path&) {
            if (step++ != at) return;
            fs::rename(f.team, f.shared / "team-aside");
            SwapForLinkOf(kHim, f.team, f.mine);
        });
        const std::string what = "swapped before step " + std::to_string(at) + " (" + steps[at].string() + ")";
        EXPECT_EQ(Shown(entries).find("Private"), std::string::npos) << what;
        EXPECT_FALSE(r.ok) << what;
        if (at <= walksToTeam) {
            EXPECT_EQ(r.errorNumber, 70) << what;
            EXPECT_EQ(r.message.find(f.team.string() + " is a link made by user 64011"), 0u)
                << what << ": " << r.message;
        } else {
            // The link at the name is not opened (the system's words for it vary).
            EXPECT_EQ(r.message.rfind("Cannot list " + f.team.string() + ": ", 0), 0u) << what << ": " << r.message;
        }
    }
}

}  // namespace
}  // namespace quella::testing
