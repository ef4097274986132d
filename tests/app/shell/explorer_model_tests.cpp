/*
 * Checks the rules behind the project explorer without opening a window: the tree of projects, the
 * detail rows, the decision on a pasted name, the pane layout and the folder listing. The tree,
 * row, paste and layout functions are given their input directly, with a function standing in for
 * the question whether a file exists. The ListFolder tests use real folders under the temporary
 * directory. In the program's terms a listing supplies names and sizes, from which the tree and
 * the rows are built.
 */
#include "app/shell/explorer_model.h"

#include "project/projectfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace quella::explorer {
namespace {

// Gives each name the same size of 1000, for tests in which the size does not matter.
std::vector<ListedFile> Files(std::initializer_list<const char*> names)
{
    std::vector<ListedFile> out;
    for (const char* n : names) out.push_back({n, 1000});
    return out;
}

// Builds a lookup that ignores case, as the tree must find "job.TMP" beside "JOB.QLW". The set is
// captured by copy because the local one is gone once the function returns.
std::function<bool(const std::string&)> InFolder(std::initializer_list<const char*> names)
{
    std::set<std::string> lower;
    for (const char* n : names) {
        std::string s(n);
        // The cast to unsigned char is needed because std::tolower is undefined for a negative
        // char, which bytes beyond ASCII can give.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lower.insert(s);
    }
    return [lower](const std::string& name) {
        std::string s(name);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.count(s) > 0;
    };
}

TEST(ExplorerModel, TreeOfTheProjectsFolderWithItsCompanionImages)
{
    // An empty folder: the root and the folder node only.
    const auto empty = BuildTree("/p/", {}, InFolder({}));
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].key, "NorvaneSoftware");
    EXPECT_EQ(empty[0].image, RootImage);
    EXPECT_EQ(empty[1].key, "QUELLAProjects");
    EXPECT_EQ(empty[1].text, "/p/");
    EXPECT_EQ(empty[1].parentKey, "NorvaneSoftware");

    struct Case {
        std::initializer_list<const char*> folder;
        int image;
    };
    // A backup outranks a working copy, and a working copy outranks the plain project: with both
    // Job.tmp and Job.bak present the backup image is shown.
    const Case cases[] = {
        {{"Job.qlw"}, ProjectImage},
        {{"Job.qlw", "Job.tmp"}, WorkingCopyImage},
        {{"Job.qlw", "Job.tmp", "Job.bak"}, BackupImage},
        {{"JOB.QLW", "job.TMP"}, WorkingCopyImage},
    };
    for (const Case& c : cases) {
        std::vector<ListedFile> listing;
        for (const char* n : c.folder) listing.push_back({n, 10});
        const auto nodes = BuildTree("/p/", listing, InFolder(c.folder));
        // Three nodes are the root, the folder and one project; the companions only choose the
        // image and get no node of their own.
        ASSERT_EQ(nodes.size(), 3u) << *c.folder.begin();
        EXPECT_EQ(nodes[2].image, c.image) << *c.folder.begin();
        // The key keeps the name exactly as listed, in its own case, behind the prefix "Project-".
        EXPECT_EQ(nodes[2].key, std::string("Project-") + *c.folder.begin());
        EXPECT_EQ(nodes[2].parentKey, "QUELLAProjects");
    }

    // Job.old.qlw is listed only when a companion of its base name "Job" exists.
    EXPECT_EQ(BuildTree("/p/", Files({"Job.old.qlw"}), InFolder({"Job.old.qlw"})).size(), 2u);
    EXPECT_EQ(BuildTree("/p/", Files({"Job.old.qlw"}), InFolder({"Job.old.qlw", "Job.bak"})).size(), 3u);

    // Sorted by text; at most 1001 projects, in listing order.
    const auto sorted = BuildTree("/p/", Files({"b.qlw", "A.qlw", "c.txt"}), InFolder({"b.qlw", "A.qlw", "c.txt"}));
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[2].text, "A.qlw");
    EXPECT_EQ(sorted[3].text, "b.qlw");
    std::vector<ListedFile> many;
    // Of these 1005 projects only 1001 get a node, which with the root and the folder node makes
    // 1003.
    for (int i = 0; i < 1005; ++i) many.push_back({"p" + std::to_string(i) + ".qlw", 1});
    EXPECT_EQ(BuildTree("/p/", many, [](const std::string&) { return true; }).size(), 2u + 1001u);
}

TEST(ExplorerModel, FolderRowsAndKilobytes)
{
    // The two backups differ only in case and both must be shown. The rows follow the order of the
    // listing, and notes.txt gets no row.
    const std::vector<ListedFile> listing = {
        {"OLD.BAK", 2048}, {"old.bak", 1536}, {"Job.TMP", 2560}, {"Job.QLW", 512}, {"notes.txt", 9999}};
    const auto rows = FolderRows(listing);
    ASSERT_EQ(rows.size(), 4u);  // every backup, working and project file, in any case
    EXPECT_EQ(rows[0].item, "OLD.BAK");
    EXPECT_EQ(rows[0].value, "2KB");
    EXPECT_EQ(rows[1].value, "2KB");  // 1.5 KB: halves to even
    EXPECT_EQ(rows[2].value, "2KB");  // 2.5 KB: halves to even
    EXPECT_EQ(rows[3].value, "0KB");  // 0.5 KB
    EXPECT_EQ(KilobyteText(12 * 1024), "12KB");
    // 32767 KB is the largest size that is written out; one kilobyte more gives an empty text
    // instead of a number.
    EXPECT_EQ(KilobyteText(32767ull * 1024), "32767KB");
    EXPECT_EQ(KilobyteText(32768ull * 1024), "");
}

TEST(ExplorerModel, HeaderDetailsFromAHandBuiltRecord)
{
    // Offsets 0 the older version, 2 the title, 42 the designer, 82 the date, 404 the version.
    struct Case {
        std::int32_t version;
        std::int16_t older;
        const char* shown;
    };
    // The version is read as one digit, one digit and the rest, so 60121 gives 6.0.121 and 6012
    // gives 6.0.12. At 40000 the older field decides: 503 gives 5.0.3, while 501 gives 6.0.0. Two
    // zeros give no version at all.
    const Case cases[] = {
        {60121, 0, "6.0.121"}, {6012, 0, "6.0.12"}, {40000, 503, "5.0.3"}, {40000, 501, "6.0.0"}, {0, 0, ""}};
    for (const Case& c : cases) {
        // The record is filled with blanks, so the title, designer and date are padded on the
        // right and the rows must show them trimmed.
        std::string record(1000, ' ');
        // Numbers are stored with the low byte first: 503 is 0x01F7 and becomes F7 01. The version
        // below is laid out the same way in four bytes, 60121 as D9 EA 00 00.
        record[0] = static_cast<char>(c.older & 0xFF);
        record[1] = static_cast<char>((c.older >> 8) & 0xFF);
        std::memcpy(&record[2], "Warehouse", 9);
        std::memcpy(&record[42], "J. Smith", 8);
        std::memcpy(&record[82], "03/04/2026", 10);
        for (int i = 0; i < 4; ++i) record[404 + i] = static_cast<char>((c.version >> (8 * i)) & 0xFF);
        const auto header = DecodeProjectHeaderRecord(record);
        ASSERT_TRUE(header.has_value());
        ProjectFacts facts;
        facts.path = "/p/Warehouse.qlw";
        facts.header = header;
        facts.size = 21000;
        const auto rows = ProjectRows(facts);
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[0].value, "/p/Warehouse.qlw");
        EXPECT_EQ(rows[1].value, "Warehouse");
        EXPECT_EQ(rows[2].value, "J. Smith");
        EXPECT_EQ(rows[3].value, "03/04/2026");
        EXPECT_EQ(rows[4].item, "QUELLA Version No:");
        EXPECT_EQ(rows[4].value, c.shown) << c.version;
        EXPECT_EQ(rows[6].value, "21000 bytes");
        EXPECT_EQ(rows[7].value, "Not Open");
        EXPECT_EQ(rows[8].value, "No");
    }
    // A record too short to hold the fields gives no header, rather than one read past its end.
    EXPECT_FALSE(DecodeProjectHeaderRecord("short").has_value());
}

TEST(ExplorerModel, PasteNameRule)
{
    const auto none = [](const std::string&) { return false; };
    struct Case {
        const char* answer;
        PasteDecision::Kind kind;
        const char* result;  // target or message
    };
    // Blanks around the answer are dropped and an empty rest does nothing. A .qlw ending is kept
    // in the case it was typed and is otherwise added. The folder check comes before the period
    // check, so ".." is refused as a folder name, while ".qlw" with no name before it is refused
    // for its period.
    const Case cases[] = {
        {"Copy", PasteDecision::Kind::Copy, "/p/Copy.qlw"},
        {"Copy.qlw", PasteDecision::Kind::Copy, "/p/Copy.qlw"},
        {"COPY.QLW", PasteDecision::Kind::Copy, "/p/COPY.QLW"},
        {"  Copy  ", PasteDecision::Kind::Copy, "/p/Copy.qlw"},
        {"Copy.old", PasteDecision::Kind::Refused, "Your filename cannot contain a period."},
        {"../x.qlw", PasteDecision::Kind::Refused, "Your filename cannot contain a folder name."},
        {"sub/x.qlw", PasteDecision::Kind::Refused, "Your filename cannot contain a folder name."},
        {"sub\\x", PasteDecision::Kind::Refused, "Your filename cannot contain a folder name."},
        {"..", PasteDecision::Kind::Refused, "Your filename cannot contain a folder name."},
        {"Open", PasteDecision::Kind::Refused, "The open project cannot be replaced."},
        {"", PasteDecision::Kind::Nothing, ""},
        {"   ", PasteDecision::Kind::Nothing, ""},
        {".qlw", PasteDecision::Kind::Refused, "Your filename cannot contain a period."},
        {"  .QLW", PasteDecision::Kind::Refused, "Your filename cannot contain a period."},
    };
    for (const Case& c : cases) {
        // The answer "Open" turns into /p/Open.qlw, which is the open project passed here, and is
        // therefore refused.
        const auto d = DecidePaste(c.answer, "/p/", "/p/Open.qlw", "/p/Open.tmp", none);
        EXPECT_EQ(d.kind, c.kind) << c.answer;
        EXPECT_EQ(d.kind == PasteDecision::Kind::Copy ? d.target : d.message, c.result) << c.answer;
    }
    // A target that already exists is not refused; the decision only carries the fact to the
    // caller.
    EXPECT_TRUE(DecidePaste("Copy", "/p/", "", "", [](const std::string&) { return true; }).exists);

    // The folder holds names of 255 bytes: a longer one is told, not tried.
    const std::string longest(251, 'a');
    EXPECT_EQ(DecidePaste(longest, "/p/", "", "", none).kind, PasteDecision::Kind::Copy);
    const auto tooLong = DecidePaste(longest + "b", "/p/", "", "", none);
    EXPECT_EQ(tooLong.kind, PasteDecision::Kind::Refused);
    EXPECT_EQ(tooLong.message, "The name is too long.");
}

TEST(ExplorerModel, PaneLayoutClampsTheSplitter)
{
    PaneSizes s;
    s.windowWidth = 6000;
    s.innerHeight = 5000;
    s.toolbarHeight = 400;
    s.titleTop = 400;
    s.titleHeight = 300;
    s.statusHeight = 300;
    // Both panes keep at least 1500: a splitter dropped at 200 moves to 1500, and one dropped at
    // 5000 in a window 6000 wide moves back to 4500.
    const PaneLayout dropped = LayoutPanes(200, s);
    EXPECT_EQ(dropped.splitter, 1500);
    EXPECT_EQ(dropped.treeWidth, 1500);
    EXPECT_EQ(dropped.listLeft, 1540);
    // The list loses the splitter position and 140 more, so it is 6000 - 1640 = 4360 wide, and its
    // title is 4320.
    EXPECT_EQ(dropped.listWidth, 6000 - (1500 + 140));
    EXPECT_EQ(dropped.title1Left, 1560);
    EXPECT_EQ(dropped.title1Width, dropped.listWidth - 40);
    EXPECT_EQ(dropped.treeTop, 700);
    EXPECT_EQ(dropped.treeHeight, 5000 - (400 + 300 + 300));
    EXPECT_EQ(LayoutPanes(5000, s).splitter, 4500);
    s.windowWidth = 3000;
    // At a width of 3000 the lower and upper limits meet at 1500, so each position ends up there.
    for (double x : {0.0, 1500.0, 2000.0, 9000.0}) EXPECT_EQ(LayoutPanes(x, s).splitter, 1500) << x;
    s.toolbarVisible = false;
    s.statusVisible = false;
    // With both bars hidden the tree starts right below the title's height, at 300 instead of 700.
    EXPECT_EQ(LayoutPanes(2000, s).treeTop, 300);
    EXPECT_EQ(LayoutPanes(2000, s).treeHeight, 5000 - 700);
}

}  // namespace
}  // namespace quella::explorer

namespace quella::explorer {
namespace {

TEST(ExplorerModel, ListingLeavesOutLinks)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time apart, and the removal clears
    // what an earlier run with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("quella-explorer-links-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub.qlw");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the folder is listed.
    std::ofstream(folder / "Plant.qlw") << "p";
    std::ofstream(folder / "elsewhere.txt") << "e";
    fs::create_symlink(folder / "elsewhere.txt", folder / "Linked.qlw");
    // This link leads to a plain project in the same folder and is still left out, so being a link
    // is enough. The directory sub.qlw is left out too, despite its ending.
    fs::create_symlink(folder / "Plant.qlw", folder / "Alias.qlw");
    std::vector<std::string> names;
    for (const ListedFile& f : ListFolder(folder)) names.push_back(f.name);
    // A directory is read in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Plant.qlw", "elsewhere.txt"}));
    fs::remove_all(folder);
}

// The projects folder as the session names it (with its closing "/"): hidden
// files are left out and each file keeps its size; a folder that is not there
// lists nothing and says why.
TEST(ExplorerModel, ListingOfTheProjectsFolderKeepsSizesAndSaysWhyNothingIsListed)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("quella-explorer-sizes-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "Plant.qlw") << std::string(3000, 'p');
    std::ofstream(folder / ".Hidden.qlw") << "h";
    // Starts with old text to show that a successful listing clears the reason rather than leaving
    // it as it was.
    std::string whyNot = "stale";
    const auto listed = ListFolder(folder.string() + "/", &whyNot);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Plant.qlw");
    EXPECT_EQ(listed[0].size, 3000u);
    EXPECT_EQ(whyNot, "");

    EXPECT_TRUE(ListFolder(folder / "gone", &whyNot).empty());
    EXPECT_EQ(whyNot, "Cannot list " + (folder / "gone").string() + ": No such file or directory");
    fs::remove_all(folder);
}

// A colleague's team folder in a shared sticky folder, swapped for his link
// to her private folder: the explorer lists none of her files and says which
// link it did not follow. Needs root, who plays her; he is an id no account
// needs, given to his link with lchown.
TEST(ExplorerModel, AFolderSwappedForAnotherUsersLinkListsNothing)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to a second user (CI runs as root)";
    namespace fs = std::filesystem;
    // The expected message below spells this number out, so the two must be changed together.
    constexpr uid_t kHim = 64011;
    const fs::path root = fs::temp_directory_path() / ("quella-explorer-swap-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path shared = root / "shared";
    const fs::path mine = root / "mine";
    fs::create_directories(shared);
    fs::create_directories(mine);
    ::chmod(shared.c_str(), 01777);
    ::chmod(mine.c_str(), 0700);
    std::ofstream(mine / "Private.qlw") << "her own";
    const fs::path team = shared / "team";
    fs::create_symlink(mine, team);
    // lchown changes the owner of the link itself; chown would follow it and give away her private
    // folder instead.
    ASSERT_EQ(::lchown(team.c_str(), kHim, kHim), 0);

    std::string whyNot;
    // The closing "/" would make an ordinary path lookup go through the link, so the refusal has
    // to hold for this form too, and the message names the link without it.
    EXPECT_TRUE(ListFolder(team.string() + "/", &whyNot).empty());
    EXPECT_EQ(whyNot, team.string() +
                          " is a link made by user 64011, who is neither you nor the owner of its folder, so it is not "
                          "followed: nothing was listed through it.");
    // Her own link to the same folder is followed.
    ASSERT_EQ(::lchown(team.c_str(), 0, 0), 0);
    // Only the owner of the link has changed since the refusal, so the one file listed now shows
    // that the owner decides. The reason must be cleared again.
    ASSERT_EQ(ListFolder(team, &whyNot).size(), 1u);
    EXPECT_EQ(whyNot, "");
    fs::remove_all(root);
}

}  // namespace
}  // namespace quella::explorer
