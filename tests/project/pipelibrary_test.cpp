/*
 * Checks that the pipe library, 50 materials in records of 2500 bytes, keeps its byte layout and
 * survives a write and a read. DistinctLibrary fills a library with differing values, and the
 * tests write it into a temporary folder, then compare raw bytes at computed offsets or read the
 * records back. Others start from a missing, a cut or an existing file, to fix what the reader
 * leaves in memory and which bytes the writer leaves alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "project/pipelibrary.h"
#include "project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A library with a distinct value in every field, so a field out of place shows.
PipeLibrary DistinctLibrary()
{
    // Materials and slots count from 1. Steps of 0.25 stay exact in a float up to the last value,
    // 6375.5, so the tests can compare floats for equality.
    PipeLibrary lib;
    float v = 0.5f;
    for (int m = 1; m <= PipeLibraryMaterials; ++m) {
        PipeMaterialRecord& r = lib[m];
        r.Description = "Material " + std::to_string(m) + " Ä";
        // 101 to 150 fits into one byte, so the layout test can check the low byte alone.
        r.CValue = static_cast<std::int16_t>(100 + m);
        for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) {
            PipeDiameterEntry& e = r.Diameters[d];
            for (float* f :
                 {&e.NominalDiameter, &e.InnerDiameter, &e.OuterDiameter, &e.MaterialCost, &e.LaborHours, &e.Weight})
                *f = v += 0.25f;
            for (auto* a : {&e.FittingEquivLength, &e.FittingCost, &e.FittingLabor, &e.FittingWeight})
                for (float& f : *a) f = v += 0.25f;
            // Odd slots are in use and even ones are not, so both values occur in a record.
            r.SlotInUse[d] = static_cast<std::int16_t>(d % 2);
        }
    }
    return lib;
}

// Copies the bytes out, as an offset in a record need not be aligned for a float. The caller keeps
// offset + 4 within bytes.
float SingleAt(const std::string& bytes, std::size_t offset)
{
    float f;
    std::memcpy(&f, bytes.data() + offset, 4);
    return f;
}

TEST(PipeLibraryFile, WritesTheRecordLayoutAndReadsEveryFieldBack)
{
    TempFolder dir;
    const PipeLibrary lib = DistinctLibrary();
    ASSERT_TRUE(WritePipeLibraryFile(lib, dir.path()).ok);

    const std::string bytes = ReadFileBytes(dir / "PIPE.DAT");
    ASSERT_EQ(bytes.size(), 124602u);  // 50 × 2500, the last record not padded
    // Material 3, slot 2: description at 0, C at 30, slot d at 32 + 136 (d - 1),
    // its fitting lengths at +24 and weights at +108, SlotInUse at 2072.
    const std::size_t rec = 2 * 2500;
    // In the file the Ä is the single byte 0xC4, so 12 characters and 18 blanks fill the 30 bytes.
    EXPECT_EQ(bytes.substr(rec, 30), std::string("Material 3 \xC4") + std::string(18, ' '));
    EXPECT_EQ(static_cast<unsigned char>(bytes[rec + 30]), 103);
    const PipeDiameterEntry& e = lib[3].Diameters[2];
    EXPECT_EQ(SingleAt(bytes, rec + 32 + 136), e.NominalDiameter);
    EXPECT_EQ(SingleAt(bytes, rec + 32 + 136 + 24), e.FittingEquivLength[0]);
    // Weight 6 lies at 108 + 6 × 4 = 132, the last four bytes of the 136-byte slot.
    EXPECT_EQ(SingleAt(bytes, rec + 32 + 136 + 108 + 24), e.FittingWeight[6]);
    EXPECT_EQ(bytes[rec + 2072 + 2], 0);  // slot 2 not in use
    EXPECT_EQ(bytes[rec + 2072], 1);      // slot 1 in use
    // In a new file the gap from 2102 to 2500 is zeros. The last record has no gap, hence 49 ×
    // 2500 + 2102 = 124602 bytes.
    EXPECT_EQ(bytes.substr(rec + 2102, 398), std::string(398, '\0'));

    PipeLibrary back;
    ASSERT_TRUE(ReadPipeLibraryFile(back, dir.path()).ok);
    for (int m = 1; m <= PipeLibraryMaterials; ++m) EXPECT_EQ(back[m], lib[m]) << "material " << m;
    EXPECT_EQ(back[3].Description.trimmed(), "Material 3 Ä");
}

TEST(PipeLibraryFile, MissingFileIsReportedAndNotCreated)
{
    TempFolder dir;
    // Filled beforehand, so the blanks and zeros below show that a failed read clears the library.
    PipeLibrary lib = DistinctLibrary();
    const FileResult r = ReadPipeLibraryFile(lib, dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 53);
    EXPECT_FALSE(std::filesystem::exists(dir / "PIPE.DAT"));
    for (int m = 1; m <= PipeLibraryMaterials; ++m) {
        EXPECT_EQ(lib[m].Description.trimmed(), "") << m;
        EXPECT_EQ(lib[m].CValue, 0);
    }
}

TEST(PipeLibraryFile, ShortFileGivesBlankMaterialsBehindItsEnd)
{
    TempFolder dir;
    const PipeLibrary full = DistinctLibrary();
    ASSERT_TRUE(WritePipeLibraryFile(full, dir.path()).ok);
    std::string bytes = ReadFileBytes(dir / "PIPE.DAT");
    WriteFileBytes(dir / "PIPE.DAT", bytes.substr(0, 5000));  // exactly two records

    // Also starts full: materials 3 to 50 come out empty because the read resets them, and a short
    // file still counts as a success.
    PipeLibrary lib = DistinctLibrary();
    ASSERT_TRUE(ReadPipeLibraryFile(lib, dir.path()).ok);
    EXPECT_EQ(lib[1], full[1]);
    EXPECT_EQ(lib[2], full[2]);
    for (int m = 3; m <= PipeLibraryMaterials; ++m) ASSERT_EQ(lib[m], PipeMaterialRecord{}) << m;
    EXPECT_EQ(lib[3].Description.trimmed(), "");
}

TEST(PipeLibraryFile, RewriteKeepsTheBytesBehindEachRecordAndFindsAnyCase)
{
    TempFolder dir;
    // An existing library spelled otherwise, with data in the unused tails.
    std::string old(125000, '\x5A');
    WriteFileBytes(dir / "Pipe.Dat", old);

    PipeLibrary lib = DistinctLibrary();
    ASSERT_TRUE(WritePipeLibraryFile(lib, dir.path()).ok);
    // The existing "Pipe.Dat" was written, no second file made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    const std::string bytes = ReadFileBytes(dir / "Pipe.Dat");
    ASSERT_EQ(bytes.size(), 125000u);
    // The old gaps keep their 0x5A and the file its 125000 bytes, where a new file would have
    // 124602.
    EXPECT_EQ(bytes.substr(2102, 398), std::string(398, '\x5A'));
    EXPECT_EQ(bytes.substr(49 * 2500 + 2102), std::string(398, '\x5A'));

    PipeLibrary back;
    ASSERT_TRUE(ReadPipeLibraryFile(back, dir.path()).ok);
    EXPECT_EQ(back[50], lib[50]);
}

TEST(PipeLibraryFile, ReadsOneRecordAlone)
{
    TempFolder dir;
    const PipeLibrary full = DistinctLibrary();
    ASSERT_TRUE(WritePipeLibraryFile(full, dir.path()).ok);
    PipeLibrary lib;
    ASSERT_TRUE(ReadPipeLibraryRecord(lib, 7, dir.path()).ok);
    EXPECT_EQ(lib[7], full[7]);
    // Material 7 lands in its own place and its neighbour stays empty; 51 lies past the last
    // material.
    EXPECT_EQ(lib[6], PipeMaterialRecord{});
    EXPECT_FALSE(ReadPipeLibraryRecord(lib, 51, dir.path()).ok);
}

}  // namespace
}  // namespace quella
