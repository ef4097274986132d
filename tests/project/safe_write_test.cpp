// Whole-file writes: a link planted at a writer's temporary name is neither
// followed nor removed, the target ends as a regular file, a leftover of our own
// goes, and a write that fails leaves nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"
#include "project/recovery.h"
#include "project_test_support.h"
#include "work_measures.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

bool IsLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool IsRegularNotLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeWrite, APlantedLinkAtTheTemporaryNameIsNotFollowed)
{
    // Each writer of a whole file, with a link planted at <target>.saving that
    // points at a file outside the folder.
    struct Writer {
        const char* name;
        std::function<FileResult(const fs::path& folder)> write;
    };
    const Writer writers[] = {
        {"PIPE.DAT",
         [](const fs::path& folder) {
             PipeLibrary lib;
             lib[1].Description = "Steel";
             return WritePipeLibraryFile(lib, folder);
         }},
        {"Pump.dat",
         [](const fs::path& folder) {
             PumpRecord r;
             r.PumpName = "Pump A";
             return WritePumpDatabase(folder / "Pump.dat", {r});
         }},
        {"Plant.qlw",
         [](const fs::path& folder) { return WriteFileSafely(folder / "Plant.qlw", std::string(2000, 'p')); }},
    };
    for (const Writer& w : writers) {
        TempFolder outside;
        TempFolder dir;
        const fs::path victim = outside / "victim.txt";
        WriteFileBytes(victim, "keep me");
        const fs::path target = dir / w.name;
        WriteFileBytes(target, "old");
        fs::create_symlink(victim, SafeCopyTempPath(target));

        const FileResult r = w.write(dir.path());
        EXPECT_TRUE(r.ok) << w.name << ": " << r.message;
        EXPECT_EQ(ReadFileBytes(victim), "keep me") << w.name;
        EXPECT_TRUE(IsRegularNotLink(target)) << w.name;
        EXPECT_NE(ReadFileBytes(target), "old") << w.name;
        EXPECT_TRUE(IsLink(SafeCopyTempPath(target))) << w.name << ": a link that is not ours stays";
        EXPECT_EQ(NamesIn(dir.path()).size(), 2u) << w.name;
    }
}

TEST_F(FileCommandsTest, FileSaveThroughAPlantedLinkLeavesItsTargetUntouched)
{
    const fs::path outside = root / "outside.txt";
    WriteBytes(outside, "keep me");
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_EQ(session.ProjectFilePath, plant);
    Edit("Edited");
    fs::create_symlink(outside, SafeCopyTempPath(plant));
    fs::create_symlink(outside, SafeCopyTempPath(PathIn("Plant.tmp")));

    commands.FileSave();
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_EQ(ReadBytes(outside), "keep me");
    EXPECT_TRUE(IsRegularNotLink(plant));
    EXPECT_TRUE(IsRegularNotLink(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant), ReadBytes(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant).find("Edited") != std::string::npos, true);
}

TEST(SafeWrite, LeftoversPermissionsAndFailures)
{
    TempFolder dir;
    const fs::path target = dir / "Plant.qlw";

    // A leftover of an interrupted write of ours goes; the file keeps its mode.
    WriteFileBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    WriteFileBytes(dir / SaveTempName(SaveTempPrefix("Plant.qlw", 255), "Ab12Cd"), "half");
    ASSERT_TRUE(WriteFileSafely(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Plant.qlw"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link at the target is replaced by the file; what it pointed at stays.
    TempFolder outside;
    WriteFileBytes(outside / "elsewhere", "keep me");
    fs::remove(target);
    fs::create_symlink(outside / "elsewhere", target);
    ASSERT_TRUE(WriteFileSafely(target, "mine"));
    EXPECT_TRUE(IsRegularNotLink(target));
    EXPECT_EQ(ReadFileBytes(outside / "elsewhere"), "keep me");

    // A folder or a FIFO is not replaced; a missing folder says why; nothing is left.
    fs::create_directory(dir / "Sub.qlw");
    ASSERT_EQ(::mkfifo((dir / "Pipe.qlw").c_str(), 0644), 0);
    struct Case {
        fs::path to;
        std::string says;
    };
    for (const Case& c : {Case{dir / "Sub.qlw", "is a folder"}, Case{dir / "Pipe.qlw", "is not a regular file"},
                          Case{dir / "none" / "x.qlw", "No such file or directory"}}) {
        const FileResult r = WriteFileSafely(c.to, "x");
        EXPECT_FALSE(r.ok) << c.to;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"Pipe.qlw", "Plant.qlw", "Sub.qlw"}));
}

bool AnyLeftover(const fs::path& folder)
{
    for (const auto& name : NamesIn(folder))
        if (name.find(".saving") != std::string::npos) return true;
    return false;
}

mode_t ModeOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST(SafeWrite, OnlyOurOwnDeadLeftoversOfTheTargetGo)
{
    TempFolder dir;
    TempFolder outside;
    const fs::path target = dir / "Plant.qlw";
    WriteFileBytes(target, "old");
    WriteFileBytes(outside / "victim", "keep me");
    const std::string prefix = SaveTempPrefix("Plant.qlw", 255);
    const auto ours = [&](const char* random) { return SaveTempName(prefix, random); };
    // What killed writes of ours leave.
    for (const char* random : {"Ab12Cd", "000000"}) WriteFileBytes(dir / ours(random), "half");
    // A user's own files that only look alike (names a person types, and the
    // names older writers used), a name of ours with its check spoilt, a link
    // and a folder under our names, a file of ours that has another name
    // elsewhere, and the file of a write that is still running (it holds its lock).
    std::vector<std::string> stay = {"Plant.qlw.saving-backup",
                                     "Plant.qlw.saving-2024v2",
                                     "Plant.qlw.saving-Ab12Cd",
                                     "Plant.qlw.saving",
                                     "Plant.qlw.saving-Ab12C",
                                     "Other.qlw.saving-Ab12Cd",
                                     "xPlant.qlw.saving-Ab12Cd",
                                     "Plant.qlw.savingAb12Cd",
                                     ours("Ab_2Cd"),
                                     ours("Ab12Cd") + "7",
                                     ours("Link01"),
                                     ours("Fold01"),
                                     ours("Hard01"),
                                     ours("Busy01")};
    std::string spoilt = ours("Chk001");
    spoilt.back() = spoilt.back() == '0' ? '1' : '0';
    stay.push_back(spoilt);
    for (const auto& name : stay) WriteFileBytes(dir / name, "not ours");
    fs::remove(dir / ours("Link01"));
    fs::create_symlink(outside / "victim", dir / ours("Link01"));
    fs::remove(dir / ours("Fold01"));
    fs::create_directory(dir / ours("Fold01"));
    fs::create_hard_link(dir / ours("Hard01"), outside / "kept by its other name");
    const int busy = ::open((dir / ours("Busy01")).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileSafely(target, "new"));
    std::vector<std::string> expected = stay;
    expected.push_back("Plant.qlw");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(dir.path()), expected);
    EXPECT_EQ(ReadFileBytes(outside / "victim"), "keep me");
    EXPECT_EQ(ReadFileBytes(outside / "kept by its other name"), "not ours");
    EXPECT_EQ(ReadFileBytes(target), "new");

    // The running write ends (killed): the next open of the target clears it.
    ::close(busy);
    RemoveSaveLeftovers(target);
    EXPECT_FALSE(fs::exists(dir / ours("Busy01")));
    EXPECT_TRUE(fs::exists(dir / "Plant.qlw.saving-backup"));
}

// Writes of a file while leftovers are cleared beside it, as a second instance
// starting or another open does: the clean-up takes no file of a running
// write, so every write succeeds.
TEST(SafeWrite, ACleanUpRacingWritesTakesNoRunningWritesFile)
{
    // How many writes each case races, between its writers; a case stops
    // short of them after 45 s on a machine that slow.
    constexpr int kRacingWrites = 300;
    struct Case {
        const char* what;
        std::string name;
        int writers;   // threads writing the target, each clearing leftovers first
        bool cleaner;  // a thread that only clears the target's leftovers
    };
    const std::string longName = std::string(246, 'L') + ".qlw";  // its temporaries are shortened
    const Case cases[] = {
        {"a clean-up beside a write", "Plant.qlw", 1, true},
        {"two writers of one file", "PIPE.DAT", 2, false},
        {"two writers of one long name", longName, 2, false},
        {"two writers and a clean-up", "Plant.qlw", 2, true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const fs::path target = dir / c.name;
        const std::string bytes(4000, 'q');
        std::atomic<bool> stop{false};
        std::atomic<int> writes{0};
        std::atomic<int> failed{0};
        std::string firstFailure;
        std::mutex failureLock;
        std::vector<std::thread> threads;
        for (int w = 0; w < c.writers; ++w)
            threads.emplace_back([&] {
                while (!stop) {
                    const FileResult r = WriteFileSafely(target, bytes);
                    ++writes;
                    if (!r) {
                        ++failed;
                        const std::lock_guard<std::mutex> hold(failureLock);
                        if (firstFailure.empty()) firstFailure = r.message;
                    }
                }
            });
        if (c.cleaner)
            threads.emplace_back([&] {
                while (!stop) RemoveSaveLeftovers(target);
            });
        WaitForRounds(writes, kRacingWrites, std::chrono::seconds(45));
        stop = true;
        for (auto& t : threads) t.join();
        EXPECT_EQ(failed.load(), 0) << c.what << ", of " << writes.load() << " writes: " << firstFailure;
        EXPECT_GT(writes.load(), 10) << c.what;
        EXPECT_EQ(ReadFileBytes(target), bytes) << c.what;
        EXPECT_FALSE(AnyLeftover(dir.path())) << c.what;
        std::printf("[ race     ] %s: %d writes, %d failed\n", c.what, writes.load(), failed.load());
    }
}

TEST(SafeWrite, ANewFileGetsTheModeTheUmaskGivesAnExistingOneKeepsItsOwn)
{
    TempFolder dir;
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    for (const Case c : {Case{077, 0600}, Case{022, 0644}, Case{027, 0640}, Case{002, 0664}}) {
        UmaskFor mask(c.umask);
        const fs::path fresh = dir / ("New" + std::to_string(c.umask) + ".qlw");
        ASSERT_TRUE(WriteFileSafely(fresh, "bytes"));
        EXPECT_EQ(ModeOf(fresh), c.expected) << "umask " << std::oct << c.umask;
        // Written again, and after the user changed it: its mode stays.
        ::chmod(fresh.c_str(), 0604);
        ASSERT_TRUE(WriteFileSafely(fresh, "again"));
        EXPECT_EQ(ModeOf(fresh), 0604u) << "umask " << std::oct << c.umask;
    }
    EXPECT_FALSE(AnyLeftover(dir.path()));
}

// A file replaced keeps its permission bits, never a set-user-id, set-group-id
// or sticky bit: a program mode another user gave the file he wrote is not
// handed on to the user's.
TEST(SafeWrite, AReplacedFileKeepsItsPermissionBitsButNoSpecialOnes)
{
    TempFolder dir;
    const fs::path file = dir / "R.pdf";
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case c :
         {Case{06777, 0777}, Case{04755, 0755}, Case{02750, 0750}, Case{01644, 0644}, Case{0640, 0640}}) {
        WriteFileBytes(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        ASSERT_EQ(ModeOf(file), c.before);
        ASSERT_TRUE(WriteFileSafely(file, "new"));
        EXPECT_EQ(ModeOf(file), c.after) << std::oct << c.before;
    }
}

// Names that check as a write's temporaries but stand for a file with another
// name (tens of thousands of them, as a colleague could plant) are judged
// without being opened, and cost a save only a bounded look.
TEST(SafeWrite, ManyNamesLikeTemporariesAreNotOpenedAndCostASaveLittle)
{
    TempFolder dir;
    const fs::path target = dir / "Plant.qlw";
    WriteFileBytes(target, "old");
    WriteFileBytes(dir / "kept", "its own name");
    const std::string prefix = SaveTempPrefix("Plant.qlw", 255);
    std::set<std::string> planted;
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 40000; ++i) {
        std::string random;
        for (int n = i, k = 0; k < 6; ++k, n /= 62) random += kChars[n % 62];
        const std::string name = SaveTempName(prefix, random);
        ASSERT_EQ(::link((dir / "kept").c_str(), (dir / name).c_str()), 0) << name;
        planted.insert(name);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);

    // What a look at every name costs: a listing of the whole folder.
    const WorkDone listing = WorkOf([&] {
        std::size_t names = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++names;
        EXPECT_GT(names, planted.size());
    });
    const WorkDone save = WorkOf([&] { ASSERT_TRUE(WriteFileSafely(target, "new")); });

    int plantedOpened = 0;
    alignas(inotify_event) char buf[1 << 16];
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0 && planted.count(e->name)) ++plantedOpened;
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(plantedOpened, 0);
    // The save looks at a few of them, not at each: less than the listing.
    EXPECT_LT(save.processor, listing.processor)
        << save.ProcessorSeconds() << " s, a listing " << listing.ProcessorSeconds() << " s";
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ReadFileBytes(dir / "kept"), "its own name");
}

// A copy is never more open than the file it copies, whatever the umask or
// the mode of the file it replaces.
TEST(SafeWrite, ACopyIsNeverMoreOpenThanWhatItCopies)
{
    UmaskFor mask(022);
    TempFolder dir;
    struct Case {
        mode_t source;
        std::optional<mode_t> replaced;  // the mode of the file written over, if any
        mode_t expected;
    };
    const Case cases[] = {{0600, std::nullopt, 0600}, {0640, std::nullopt, 0640}, {0666, std::nullopt, 0644},
                          {0600, 0644, 0600},         {0644, 0600, 0600},         {0640, 0604, 0600}};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path source = dir / ("Source" + std::to_string(++n) + ".qlw");
        const fs::path copy = dir / ("Copy" + std::to_string(n) + ".qlw");
        WriteFileBytes(source, "project");
        ::chmod(source.c_str(), c.source);
        if (c.replaced) {
            WriteFileBytes(copy, "older");
            ::chmod(copy.c_str(), *c.replaced);
        }
        ASSERT_TRUE(CopyFileSafely(source, copy)) << n;
        EXPECT_EQ(ModeOf(copy), c.expected) << "case " << n;
        ASSERT_TRUE(WriteFileSafelyAtMost(copy, "again", FilePermissions(source))) << n;
        EXPECT_EQ(ModeOf(copy), c.expected) << "case " << n << ", written again";
    }
}

// Under umask 022, a project its owner keeps private gets a private working
// copy however it is made: at open, after a crash's recovery, or written anew.
TEST_F(FileCommandsTest, AWorkingCopyIsNeverMoreOpenThanItsProject)
{
    UmaskFor mask(022);
    for (const mode_t mode : {0600u, 0640u, 0644u}) {
        const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
        ::chmod(plant.c_str(), mode);
        const std::string working = PathIn("Plant.tmp");
        session.mvProjectFileName = plant;
        commands.FileOpen();
        ASSERT_EQ(session.WorkingFilePath, working);
        EXPECT_EQ(ModeOf(working), mode) << std::oct << mode << ": opened";
        fs::remove(working);
        Edit("Edited");
        EXPECT_EQ(ModeOf(working), mode) << std::oct << mode << ": written anew";
        commands.FileSave();
        EXPECT_EQ(ModeOf(plant), mode) << std::oct << mode << ": saved";
        commands.FileClose();
        ASSERT_FALSE(FileExists(working));

        // A crash left an open copy: the saved version copied over it is private too.
        SaveProjectFile("Plant.tmp", 3, "Left edits");
        ::chmod(working.c_str(), 0644);
        windows.recoveries = {RecoveryChoice::OpenSavedVersion};
        session.mvProjectFileName = plant;
        commands.FileOpen();
        EXPECT_EQ(ModeOf(working), mode) << std::oct << mode << ": recovered";
        commands.FileClose();
        EXPECT_TRUE(windows.messages.empty()) << windows.messages.front().text;
    }
}

// The part of a temporary name kept from the target's name ends on a whole
// UTF-8 character.
bool CutBetweenCharacters(const std::string& prefix)
{
    const auto end = prefix.find('~') != std::string::npos ? prefix.find('~') : prefix.size();
    std::size_t i = 0;
    while (i < end) {
        const auto c = static_cast<unsigned char>(prefix[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    }
    return i == end;
}

TEST(SafeWrite, NamesUpToTheFoldersLimitAreWritten)
{
    TempFolder dir;
    const long nameMax = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GE(nameMax, 255);
    std::string twoByte;  // "é" is two bytes in UTF-8
    while (twoByte.size() + 2 + 4 <= 250) twoByte += "\xc3\xa9";
    const std::vector<std::string> names = {std::string(241, 'a') + ".qlw", std::string(238, 'b') + ".qlw",
                                            std::string(251, 'c') + ".qlw", twoByte + ".qlw", twoByte + "x.qlw"};
    for (const auto& name : names) {
        ASSERT_LE(name.size(), 255u);
        const fs::path target = dir / name;
        const std::string prefix = SaveTempPrefix(name, nameMax);
        const std::string leftover = SaveTempName(prefix, "q1w2e3");
        EXPECT_LE(leftover.size(), static_cast<std::size_t>(nameMax)) << name.size();
        // A long name is cut between characters, never inside one.
        EXPECT_TRUE(CutBetweenCharacters(prefix)) << name.size();
        // A leftover of an interrupted write of that name goes at the next write.
        WriteFileBytes(dir / leftover, "half");
        const FileResult r = WriteFileSafely(target, "bytes of " + std::to_string(name.size()));
        ASSERT_TRUE(r.ok) << name.size() << ": " << r.message;
        EXPECT_EQ(ReadFileBytes(target), "bytes of " + std::to_string(name.size()));
        EXPECT_FALSE(AnyLeftover(dir.path())) << name.size();
    }
    // Two long names alike in their first bytes keep their leftovers apart.
    const std::string a = std::string(250, 'z') + "1.qlw";
    const std::string b = std::string(250, 'z') + "2.qlw";
    EXPECT_NE(SaveTempPrefix(a, 255), SaveTempPrefix(b, 255));
    EXPECT_EQ(SaveTempPrefix("Plant.qlw", 255), "Plant.qlw.saving-");
}

// Each whole-file writer, killed at random while it writes again and again: the
// target is always one whole version, and the next write leaves no temporary
// file behind however many the kills left.
TEST(SafeWrite, KilledWritesLeaveAWholeFileAndTheNextWriteClearsTheRest)
{
    struct Writer {
        const char* name;
        std::function<FileResult(const fs::path& folder, int version)> write;
        std::function<int(const fs::path& folder)> versionIn;  // -1: not whole
    };
    // Versions told apart by their bytes: a long run of one letter, then its number.
    auto bytesOf = [](int v) {
        return std::string(120000 + v % 7 * 5000, static_cast<char>('a' + v % 26)) + std::to_string(v);
    };
    auto versionOf = [bytesOf](const std::string& bytes) {
        const auto end = bytes.find_first_of("0123456789");
        if (end == std::string::npos) return -1;
        const int v = std::stoi(bytes.substr(end));
        return bytes == bytesOf(v) ? v : -1;
    };
    const Writer writers[] = {
        {"PIPE.DAT",
         [](const fs::path& folder, int v) {
             PipeLibrary lib;
             lib[1].Description = "Steel " + std::to_string(v);
             return WritePipeLibraryFile(lib, folder);
         },
         [](const fs::path& folder) {
             PipeLibrary lib;
             if (!ReadPipeLibraryFile(lib, folder)) return -1;
             const std::string d = lib[1].Description.trimmed();
             return d.rfind("Steel ", 0) == 0 ? std::stoi(d.substr(6)) : -1;
         }},
        {"Pump.dat",
         [](const fs::path& folder, int v) {
             PumpRecord r;
             r.PumpName = "Pump " + std::to_string(v);
             return WritePumpDatabase(folder / "Pump.dat", std::vector<PumpRecord>(40, r));
         },
         [](const fs::path& folder) {
             std::vector<PumpRecord> records;
             if (!ReadPumpDatabase(folder / "Pump.dat", records) || records.size() != 40) return -1;
             const std::string n = records[0].PumpName.trimmed();
             return n.rfind("Pump ", 0) == 0 ? std::stoi(n.substr(5)) : -1;
         }},
        {"Graph.dxf", [&](const fs::path& folder, int v) { return WriteFileSafely(folder / "Graph.dxf", bytesOf(v)); },
         [&](const fs::path& folder) { return versionOf(ReadFileBytes(folder / "Graph.dxf")); }},
    };
    std::mt19937 rng(815);
    for (const Writer& w : writers) {
        TempFolder dir;
        ASSERT_TRUE(w.write(dir.path(), 0)) << w.name;
        int leftovers = 0;
        for (int kill = 0; kill < 100; ++kill) {
            const int from = (kill + 1) * 100000;
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Says so as it starts writing, so the kill falls among its writes
                // however slowly a loaded machine starts it.
                ::close(ready[0]);
                (void)!::write(ready[1], "w", 1);
                ::close(ready[1]);
                for (int v = from;; ++v) w.write(dir.path(), v);
            }
            ::close(ready[1]);
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            // Every other kill falls as soon as a temporary file shows, so some
            // fall inside a write however slowly this build writes; the others
            // at a random moment of the child's loop.
            if (kill % 2) {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!AnyLeftover(dir.path()) && std::chrono::steady_clock::now() < giveUp) {}
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
            }
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            if (AnyLeftover(dir.path())) ++leftovers;
            const int v = w.versionIn(dir.path());
            ASSERT_TRUE(v == 0 || (v >= 100000 && v < from + 100000)) << w.name << " kill " << kill << ": " << v;
        }
        ASSERT_TRUE(w.write(dir.path(), 1)) << w.name;
        EXPECT_FALSE(AnyLeftover(dir.path())) << w.name;
        EXPECT_EQ(w.versionIn(dir.path()), 1) << w.name;
        // Kills fell inside a write.
        EXPECT_GT(leftovers, 0) << w.name;
    }
}

}  // namespace
}  // namespace quella::testing
