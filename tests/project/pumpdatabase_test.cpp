// Pump.dat: the record layout byte for byte, counting, finding by name, and
// writes that replace the whole file or leave it as it was.
#include "project/pumpdatabase.h"

#include "platform/files/safe_files.h"

#include "project_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <set>
#include <thread>

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Fills the five points at indices 0 to 4 and leaves index 5 of both arrays at the record's
// default. With the default `flow0` of 0, point 0 has a flow of 0 but an empty pressure, so a test
// that needs it wholly empty must set `Flow[0]` itself.
PumpRecord Named(const std::string& name, double flow0 = 0)
{
    PumpRecord r;
    r.PumpName = name;
    r.HeadUnits = 1;
    for (int i = 0; i < 5; ++i) r.Flow[i] = r.Pressure[i] = EmptyPumpPoint;
    r.Flow[0] = flow0;
    return r;
}

std::string Hex(const std::string& bytes)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    // The bytes must be read as unsigned: a signed char such as 0xC3 would be negative, and `c >>
    // 4` would then index before the start of `d`.
    for (unsigned char c : bytes) {
        if (!s.empty()) s += ' ';
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

TEST(PumpDatabase, RecordIsPackedInFieldOrder)
{
    PumpRecord r = Named("P1");
    r.Flow[0] = EmptyPumpPoint;
    const std::string b = EncodePumpRecord(r);
    // 130 bytes are six 8-byte flows at 0, six 8-byte pressures at 48, a 2-byte unit at 96 and a
    // 32-byte name at 98.
    ASSERT_EQ(b.size(), 130u);
    for (int i = 0; i < 5; ++i) {
        // These bytes are the little-endian double -10000, the empty marker. The sixth slot of
        // each array, at offsets 40 and 88, is zero instead.
        EXPECT_EQ(Hex(b.substr(8 * i, 8)), "00 00 00 00 00 88 C3 C0") << i;
        EXPECT_EQ(Hex(b.substr(48 + 8 * i, 8)), "00 00 00 00 00 88 C3 C0") << i;
    }
    EXPECT_EQ(b.substr(40, 8), std::string(8, '\0'));
    EXPECT_EQ(b.substr(88, 8), std::string(8, '\0'));
    EXPECT_EQ(Hex(b.substr(96, 2)), "01 00");
    EXPECT_EQ(b.substr(98), "P1" + std::string(30, ' '));

    const PumpRecord back = DecodePumpRecord(b);
    // Comparing the encoded bytes covers every field at once, including the sixth slots and the
    // padding of the name.
    EXPECT_EQ(EncodePumpRecord(back), b);
    EXPECT_TRUE(back.PointIsEmpty(0));
}

TEST(PumpDatabase, NamesAreCutTo32Bytes)
{
    PumpRecord r = Named(std::string(40, 'X'));
    EXPECT_EQ(EncodePumpRecord(r).substr(98), std::string(32, 'X'));
    // The cut also applies to a record that was never encoded, so names listed from memory match
    // those read back from disk.
    EXPECT_EQ(PumpNames({r}), std::vector<std::string>{std::string(32, 'X')});
    r.PumpName = "Sixsix";
    EXPECT_EQ(EncodePumpRecord(r).substr(98), "Sixsix" + std::string(26, ' '));
}

TEST(PumpDatabase, MissingFileIsEmptyAndFirstWriteCreatesIt)
{
    TempFolder dir;
    const auto file = PumpDatabasePath(dir.path());
    EXPECT_EQ(file.filename(), "Pump.dat");
    // Starts with a record in the vector to show that a successful read replaces the contents
    // rather than adding to them.
    std::vector<PumpRecord> records{Named("stale")};
    ASSERT_TRUE(ReadPumpDatabase(file, records));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    // Record numbers count from 1, so 1 on a missing file is N + 1 with N = 0, an append.
    ASSERT_TRUE(SavePumpRecord(file, 1, Named("P1")));
    EXPECT_EQ(std::filesystem::file_size(file), 130u);
}

TEST(PumpDatabase, FoundWithoutRegardToCase)
{
    TempFolder dir;
    WriteFileBytes(dir / "PUMP.DAT", EncodePumpRecord(Named("A")));
    EXPECT_EQ(PumpDatabasePath(dir.path()), dir / "PUMP.DAT");
    std::vector<PumpRecord> records;
    ASSERT_TRUE(ReadPumpDatabase(PumpDatabasePath(dir.path()), records));
    // A missing file also reads successfully, as an empty list, so the name is what proves that
    // the existing file was opened.
    EXPECT_EQ(PumpNames(records), std::vector<std::string>{"A"});
}

TEST(PumpDatabase, TrailingPieceIsNoPumpAndTheNextAppendOverwritesIt)
{
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    // 130 + 130 + 50 = 310 bytes, which hold two whole records and a piece of 50 bytes.
    WriteFileBytes(file, EncodePumpRecord(Named("A")) + EncodePumpRecord(Named("B")) + std::string(50, 'z'));
    std::vector<PumpRecord> records;
    ASSERT_TRUE(ReadPumpDatabase(file, records));
    EXPECT_EQ(PumpNames(records), (std::vector<std::string>{"A", "B"}));

    // The third pump goes at 260; the window asks for record N + 1.
    ASSERT_TRUE(SavePumpRecord(file, 3, Named("C")));
    const std::string bytes = ReadFileBytes(file);
    // 3 * 130 = 390: the new record starts where the piece began, so none of the 'z' bytes remain
    // and later records stay aligned.
    ASSERT_EQ(bytes.size(), 390u);
    EXPECT_EQ(bytes.substr(260), EncodePumpRecord(Named("C")));
}

TEST(PumpDatabase, SaveReplacesItsRecordAndKeepsTheOthersBytes)
{
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    // 1.0 / 3.0 has no exact binary or short decimal form, so a detour through float or rounded
    // text would change A's bytes.
    PumpRecord a = Named("A", 1.0 / 3.0), b = Named("B"), c = Named("C");
    a.Flow[5] = 123.25;  // never shown, carried
    ASSERT_TRUE(WritePumpDatabase(file, {a, b, c}));
    b.Flow[0] = 500;
    ASSERT_TRUE(SavePumpRecord(file, 2, b));
    EXPECT_EQ(ReadFileBytes(file), EncodePumpRecord(a) + EncodePumpRecord(b) + EncodePumpRecord(c));
}

TEST(PumpDatabase, DeleteKeepsTheOrderOfTheOthers)
{
    struct Case {
        int number;
        std::vector<std::string> left;
    };
    // Covers a middle, the first and the last record, since each closes the gap differently.
    for (const Case& k : {Case{2, {"A", "C"}}, Case{1, {"B", "C"}}, Case{3, {"A", "B"}}}) {
        TempFolder dir;
        const auto file = dir / "Pump.dat";
        ASSERT_TRUE(WritePumpDatabase(file, {Named("A", 1), Named("B", 2), Named("C", 3)}));
        ASSERT_TRUE(DeletePumpRecord(file, k.number));
        std::vector<PumpRecord> records;
        ASSERT_TRUE(ReadPumpDatabase(file, records));
        EXPECT_EQ(PumpNames(records), k.left) << k.number;
    }
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    ASSERT_TRUE(WritePumpDatabase(file, {Named("Only")}));
    ASSERT_TRUE(DeletePumpRecord(file, 1));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Deleting the last remaining pump leaves an empty file in place; it does not remove it.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(PumpDatabase, FindByNameTakesTheFirstWholeNameWithoutRegardToCase)
{
    // "Big Pump A" comes first because it contains "Pump A": a substring search would answer 1
    // instead of 2. Records 2 and 3 differ by case alone, so the lower number has to win.
    const std::vector<PumpRecord> records{Named("Big Pump A"), Named("PUMP A"), Named("Pump A")};
    struct Case {
        const char* text;
        int number;
    };
    // Blanks around the text are ignored. No match gives the record count plus one, here 3 + 1 =
    // 4, which is also the number that appends in `SavePumpRecord`. Blank text matches nothing.
    for (const Case& k :
         {Case{"Pump A", 2}, Case{"  pump a ", 2}, Case{"Big Pump A", 1}, Case{"Pump", 4}, Case{"", 4}, Case{"   ", 4}})
        EXPECT_EQ(FindPumpByName(records, k.text), k.number) << k.text;
    EXPECT_TRUE(PumpNamesEqual("Pump A", "pump a"));
    EXPECT_FALSE(PumpNamesEqual("Pump A", "Pump AB"));
}

TEST(PumpDatabase, FailedWriteLeavesTheFileAsItWas)
{
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    ASSERT_TRUE(WritePumpDatabase(file, {Named("A"), Named("B")}));
    const std::string before = ReadFileBytes(file);

    FileResult r;
    if (::geteuid() == 0) {
        // The superuser writes into read-only folders: the write fails by stand-in.
        const PumpFileWriter failing = [](const std::filesystem::path&, std::string_view) {
            FileResult f;
            f.errorNumber = 70;
            return f;
        };
        r = SavePumpRecord(file, 3, Named("C"), failing);
        EXPECT_FALSE(DeletePumpRecord(file, 1, failing));
    } else {
        ::chmod(dir.path().c_str(), 0555);
        // Mode 0555 takes write permission from the folder, not from Pump.dat, so rewriting the
        // file in place would still succeed. The expected failure depends on the writer needing a
        // new entry in the folder.
        r = SavePumpRecord(file, 3, Named("C"));
        EXPECT_FALSE(DeletePumpRecord(file, 1));
        ::chmod(dir.path().c_str(), 0755);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.errorNumber, 0);
    EXPECT_EQ(ReadFileBytes(file), before);
    // A failed write must not leave a partly written or temporary file beside the database either.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "Pump.dat") << "left behind: " << e.path();
}

// A Pump.dat that cannot be read whole is not rewritten, and the refusal
// names the file and the cause, as the reader gives them.
TEST(PumpDatabase, ARefusedReadBeforeAWriteNamesItsCause)
{
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(file); }},
        {"too long", [&] { WriteFileBytes(file, std::string((MaxPumpRecords + 1) * PumpRecordLength, ' ')); }},
    };
    for (const Case& c : cases) {
        // The first case leaves a folder under this name, so it has to go before the next case can
        // write a file there.
        std::filesystem::remove_all(file);
        c.make();
        // Takes the expected message from the same size limit, so the text is not fixed here. The
        // "too long" case exceeds that limit by exactly one record.
        const FileResult fits = CheckFileToRead(file, MaxPumpRecords * PumpRecordLength);
        ASSERT_FALSE(fits.ok) << c.what;
        for (const FileResult& r : {SavePumpRecord(file, 1, Named("A")), DeletePumpRecord(file, 1)}) {
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_NE(r.errorNumber, 0) << c.what;
            EXPECT_EQ(r.message, fits.message) << c.what;
        }
    }
}

// Each round forks a child that rewrites the file without pause, kills it at a different moment
// and checks that what remains is one complete version. The pump count and the first flows both
// derive from the same number, so a truncated file or a mix of two versions shows up.
TEST(PumpDatabase, KilledWhileWritingLeavesTheOldOrTheNewFileWhole)
{
    TempFolder dir;
    const auto file = dir / "Pump.dat";
    // Version i holds 1 + i % 200 pumps whose first flow is i.
    auto version = [](int i) {
        std::vector<PumpRecord> v;
        // Version 0 has 1 pump, version 199 has 200 and version 200 has 1 again, so the file both
        // grows and shrinks between writes.
        for (int k = 0; k <= i % 200; ++k) v.push_back(Named("P" + std::to_string(k), i));
        return v;
    };
    // A child killed before its first write finishes must still leave a valid file, so one has to
    // exist before the first round.
    ASSERT_TRUE(WritePumpDatabase(file, version(0)));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit, which keeps the child from returning into the test runner; the
            // signal ends it.
            for (int i = 1;; ++i) WritePumpDatabase(file, version(i));
        }
        // The delays are 30, 53, 76, 99 and 122 ms, to vary the point at which the write is cut
        // off.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 23 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Reading is sound here because `waitpid` has confirmed the child's end; `kill` alone does
        // not wait for it.
        std::vector<PumpRecord> records;
        ASSERT_TRUE(ReadPumpDatabase(file, records));
        const std::string bytes = ReadFileBytes(file);
        ASSERT_EQ(bytes.size() % 130, 0u);
        ASSERT_FALSE(records.empty());
        // Recovers the version from the file itself, as the parent cannot know how far the child
        // got. A first flow of 250 means 1 + 250 % 200 = 51 pumps, or 6630 bytes.
        const int i = static_cast<int>(records[0].Flow[0]);
        EXPECT_EQ(bytes.size(), 130u * (1 + i % 200)) << "version " << i;
        for (const PumpRecord& r : records) EXPECT_EQ(r.Flow[0], i);
    }
}

}  // namespace
}  // namespace quella
