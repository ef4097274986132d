// A write lands in the folder it judged: a colleague who swaps his team folder
// for a link to her private folder at any moment of her write (any name the
// write walks, any step it takes in the folder it reached) gets her file in
// the folder judged or a refusal by name; no file of hers elsewhere changes,
// and the file replaced keeps its mode and group.
//
// The tests run as root, who plays her; he is an id no account needs, given
// to his folder and his link with chown. Elsewhere they say so and skip.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// The shared sticky folder holding his team folder sub (his, group team,
// 2770) with her team files in it (hers, 0660, group team), and her private
// docs folder holding her own files of the same names (0600).
struct Scene {
    TempFolder root;
    fs::path shared = root / "shared";
    fs::path sub = shared / "sub";
    fs::path aside = shared / "sub-moved";  // where his watcher moves sub
    fs::path docs = root / "docs";
    std::string docsBefore;

    Scene()
    {
        fs::create_directories(sub);
        fs::create_directories(docs);
        ::chmod(shared.c_str(), 01777);
        ::chmod(docs.c_str(), 0700);
        for (const char* name : {"Swap.qlw", "Copy.qlw", "Swap.pdf", "Graph.dxf", "Swap.tmp", "Copy.tmp", "Swap.qlr",
                                 "Pump.dat", "PIPE.DAT"}) {
            WriteFileBytes(docs / name, std::string("HER PRIVATE ") + name);
            ::chmod((docs / name).c_str(), 0600);
        }
        for (const char* name : {"Swap.pdf", "Graph.dxf"}) WriteFileBytes(sub / name, std::string("TEAM ") + name);
        struct : MessageSink {
            void Show(const UserMessage&) override {}
        } sink;
        ProgramState state;
        EXPECT_TRUE(WriteProjectFile(MakeProject(3, "Team project", state), state, sub / "Swap.qlw", sink).ok);
        for (const char* name : {"Swap.qlw", "Swap.pdf", "Graph.dxf"}) {
            ::chown((sub / name).c_str(), 0, kTeamGroup);
            ::chmod((sub / name).c_str(), 0660);
        }
        ::chown(sub.c_str(), kOtherUser, kTeamGroup);
        ::chmod(sub.c_str(), 02770);
        docsBefore = Listing(docs);
    }

    // His folder moved away and his link to her docs put in its place, as one
    // rename, as his watcher does.
    void Swap() const
    {
        fs::rename(sub, aside);
        const fs::path made = shared / "sub.his-link";
        fs::create_symlink(docs, made);
        ASSERT_EQ(::lchown(made.c_str(), kOtherUser, kTeamGroup), 0);
        ASSERT_EQ(::rename(made.c_str(), sub.c_str()), 0);
    }

    // Each file of the folder: its name, mode, group and bytes.
    static std::string Listing(const fs::path& folder)
    {
        std::vector<std::string> lines;
        for (const auto& e : fs::directory_iterator(folder)) {
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            lines.push_back(e.path().filename().string() + " " + std::to_string(st.st_mode & 07777) + " " +
                            std::to_string(st.st_gid) + " " + ReadFileBytes(e.path()));
        }
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
};

// Counts the steps of the write once armed and swaps his folder at the step `at`.
struct Seam {
    const Scene* scene = nullptr;
    bool armed = false;
    std::size_t at = static_cast<std::size_t>(-1);
    std::vector<fs::path> steps;
    void operator()(const fs::path& p)
    {
        if (!armed) return;
        if (steps.size() == at) scene->Swap();
        steps.push_back(p);
    }
};

WriteOptions Through(Seam& seam, bool throughOwnLinks, unsigned mostOpen = 0777)
{
    WriteOptions how;
    how.mostOpen = mostOpen;
    how.throughOwnLinks = throughOwnLinks;
    how.beforeEachStep = [&seam](const fs::path& p) { seam(p); };
    return how;
}

// One road of the program's writes into sub: what it writes there, and the
// write itself with the program's writer given the seam.
struct Road {
    const char* what;
    std::vector<std::string> written;
    std::function<FileResult(const Scene&, Seam&)> run;
};

// A write of the file commands: the project opened from sub and edited, the
// seam armed for `act` only; the messages shown are the outcome.
FileResult ByTheFileCommands(const Scene& s, Seam& seam, const std::function<void(ProgramRun&)>& act)
{
    ProgramRun run(s.sub.string() + "/");
    run.commands.SetFileWriter([&seam](const fs::path& to, std::string_view bytes, unsigned mostOpen) {
        return WriteFileJudged(to, bytes, Through(seam, false, mostOpen));
    });
    run.session.mvProjectFileName = (s.sub / "Swap.qlw").string();
    run.commands.FileOpen();
    EXPECT_TRUE(run.session.ProjectOpen);
    run.project.ProjectHeader.Title = "Edited";
    run.commands.WriteWorkingCopy();
    seam.armed = true;
    act(run);
    seam.armed = false;
    std::string told;
    for (const std::string& t : run.windows.MessageTexts()) told += t + "\n";
    return FileResult{told.empty(), 0, told};
}

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = {
        {"Ctrl+S",
         {"Swap.qlw"},
         [](const Scene& s, Seam& seam) {
             return ByTheFileCommands(s, seam, [](ProgramRun& r) { r.commands.FileSave(); });
         }},
        {"Save As sub/Copy.qlw",
         {"Copy.qlw"},
         [](const Scene& s, Seam& seam) {
             return ByTheFileCommands(s, seam, [&s](ProgramRun& r) {
                 r.windows.files = {(s.sub / "Copy.qlw").string()};
                 r.commands.FileSaveAs();
             });
         }},
        {"the working copy",
         {"Swap.tmp"},
         [](const Scene& s, Seam& seam) {
             return ByTheFileCommands(s, seam, [](ProgramRun& r) {
                 r.project.ProjectHeader.Title = "Edited again";
                 r.commands.WriteWorkingCopy();
             });
         }},
        {"the older-format export",
         {"Swap.qlr"},
         [](const Scene& s, Seam& seam) {
             return ByTheFileCommands(s, seam, [&s](ProgramRun& r) {
                 r.windows.files = {(s.sub / "Swap.qlr").string()};
                 r.commands.SaveToOlderProject();
             });
         }},
        {"Pump.dat",
         {"Pump.dat"},
         [](const Scene& s, Seam& seam) {
             seam.armed = true;
             return WritePumpDatabase(
                 s.sub / "Pump.dat", {PumpRecord{}},
                 [&seam](const fs::path& p, std::string_view b) { return WriteFileJudged(p, b, Through(seam, true)); });
         }},
        {"PIPE.DAT",
         {"PIPE.DAT"},
         [](const Scene& s, Seam& seam) {
             seam.armed = true;
             return WritePipeLibraryFile(PipeLibrary{}, s.sub, [&seam](const fs::path& p, std::string_view b) {
                 return WriteFileJudged(p, b, Through(seam, true));
             });
         }},
        {"a whole file (the DXF graph)",
         {"Graph.dxf"},
         [](const Scene& s, Seam& seam) {
             seam.armed = true;
             return WriteFileJudged(s.sub / "Graph.dxf", "NEW GRAPH", Through(seam, false));
         }},
        {"a file through the user's links (a PDF file, the settings)",
         {"Swap.pdf"},
         [](const Scene& s, Seam& seam) {
             seam.armed = true;
             return WriteFileJudged(s.sub / "Swap.pdf", "NEW PAGES", Through(seam, true));
         }},
    };
    return roads;
}

// Every road, his folder swapped at each step of the write: her docs stay as
// they were, and the write either lands in his (moved) folder, keeping the
// mode and group of the file it replaces, or is refused naming his link.
TEST(JudgedWrite, ASwapForALinkAtAnyMomentOfEveryWriteLandsInTheFolderJudgedOrIsRefused)
{
    SKIP_UNLESS_ROOT();
    for (const Road& road : Roads()) {
        std::size_t count = 0;
        {
            Scene s;
            Seam seam;
            seam.scene = &s;
            const FileResult r = road.run(s, seam);
            ASSERT_TRUE(r.ok) << road.what << ": " << r.message;
            count = seam.steps.size();
        }
        ASSERT_GE(count, 4u) << road.what;
        std::size_t landed = 0;
        std::size_t refused = 0;
        for (std::size_t at = 0; at < count; ++at) {
            Scene s;
            const std::string before = Scene::Listing(s.sub);
            Seam seam;
            seam.scene = &s;
            seam.at = at;
            const FileResult r = road.run(s, seam);
            const std::string what = std::string(road.what) + ", swapped before step " + std::to_string(at);
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(s.sub))) << what;
            EXPECT_EQ(Scene::Listing(s.docs), s.docsBefore) << what;
            if (r.ok) {
                ++landed;
                for (const std::string& name : road.written) {
                    struct stat st {};
                    ASSERT_EQ(::lstat((s.aside / name).c_str(), &st), 0) << what << ": " << name;
                    EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
                    if (before.find(name + " ") != std::string::npos) {
                        EXPECT_EQ(st.st_mode & 07777, 0660u) << what << ": " << name;
                        EXPECT_EQ(st.st_gid, kTeamGroup) << what << ": " << name;
                    }
                }
            } else {
                ++refused;
                EXPECT_NE(r.message.find(s.sub.string() + " is a link made by user 64011, who is neither you nor "
                                                          "the owner of its folder, so it is not followed"),
                          std::string::npos)
                    << what << ": " << r.message;
            }
        }
        EXPECT_GT(landed, 0u) << road.what;
        EXPECT_GT(refused, 0u) << road.what;
    }
}

// Her Exit's removal of her working copy, his folder swapped at each step:
// her file of that name in her docs stays, whatever the moment.
TEST(JudgedWrite, TheWorkingCopyIsRemovedOnlyInTheFolderJudged)
{
    SKIP_UNLESS_ROOT();
    // Swapped at `at` (none when past the last step): whether the copy was removed.
    std::size_t count = 0;
    const auto removeSwappedAt = [&count](std::size_t at) {
        Scene s;
        const fs::path working = s.sub / "Swap.tmp";
        WriteFileBytes(working, "HER WORKING COPY");
        struct stat st {};
        EXPECT_EQ(::lstat(working.c_str(), &st), 0);
        Seam seam;
        seam.scene = &s;
        seam.at = at;
        seam.armed = true;
        const bool removed = RemoveOwnFile(working, st.st_dev, st.st_ino, [&seam](const fs::path& p) { seam(p); });
        if (at == static_cast<std::size_t>(-1)) count = seam.steps.size();
        EXPECT_EQ(Scene::Listing(s.docs), s.docsBefore) << "swapped before step " << at;
        // Swapped before the walk opened his folder, his link is met and not
        // followed; after, the removal is in his folder, wherever it is moved.
        const bool beforeHisFolder = at < count && at + 3 <= count;
        EXPECT_EQ(removed, !beforeHisFolder) << "swapped before step " << at;
        if (at < count) {
            EXPECT_EQ(fs::exists(s.aside / "Swap.tmp"), beforeHisFolder) << "step " << at;
        }
    };
    removeSwappedAt(static_cast<std::size_t>(-1));
    ASSERT_GE(count, 4u);
    for (std::size_t at = 0; at < count; ++at) removeSwappedAt(at);
}

// A folder owner's link is followed by a write only into a folder of his or
// to a file of his: his link in his team folder to her docs writes nothing
// there and says so; his link to another folder of his is followed.
TEST(JudgedWrite, AFolderOwnersLinkLeadsAWriteOnlyIntoAFolderOfHis)
{
    SKIP_UNLESS_ROOT();
    Scene s;
    const fs::path year = s.sub / "2026";
    fs::create_directories(year);
    ::chown(year.c_str(), kOtherUser, kTeamGroup);
    const fs::path toDocs = s.sub / "docs";
    const fs::path toYear = s.sub / "current";
    fs::create_symlink(s.docs, toDocs);
    fs::create_symlink(year, toYear);
    for (const fs::path& link : {toDocs, toYear}) ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kTeamGroup), 0);

    const std::string his = toDocs.string() + " is a link made by user 64011, the owner of its folder, ";
    const std::string notFollowed =
        " that is not his but root's, so it is not followed: nothing was written to the "
        "file it leads to.";
    for (const bool through : {false, true}) {
        WriteOptions how;
        how.throughOwnLinks = through;
        for (const auto& [name, text] :
             {std::pair<const char*, std::string>{"Swap.pdf", his + "to a file" + notFollowed},
              {"New.pdf", his + "into a folder" + notFollowed}}) {
            const FileResult r = WriteFileJudged(toDocs / name, "NEW PAGES", how);
            EXPECT_FALSE(r.ok) << name;
            EXPECT_EQ(r.errorNumber, 70) << name;
            EXPECT_EQ(r.message, text) << name;
            fs::path target;
            EXPECT_EQ(ResolveLinkedFile(toDocs / name, target).message, text) << name;
        }
        EXPECT_EQ(Scene::Listing(s.docs), s.docsBefore);

        // Written anew, then replaced: the file is hers, the folder his.
        for (const char* bytes : {"FIRST", "SECOND"}) {
            EXPECT_TRUE(WriteFileJudged(toYear / "Plan.pdf", bytes, how).ok);
            EXPECT_EQ(ReadFileBytes(year / "Plan.pdf"), bytes);
        }
    }
}

}  // namespace
}  // namespace quella::testing
