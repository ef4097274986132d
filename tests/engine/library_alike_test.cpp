// The pipe library as the calculation takes it from the file the windows read
// and write: one library, whatever the file holds past its 50 materials.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/tables.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// `materials` records, every field of every record filled from a seeded
// sequence, descriptions "Material n".
std::vector<PipeMaterialRecord> LibraryRecords(int materials, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.1f, 20.0f);
    std::vector<PipeMaterialRecord> records;
    for (int m = 1; m <= materials; ++m) {
        PipeMaterialRecord r;
        r.Description = "Material " + std::to_string(m);
        r.CValue = static_cast<std::int16_t>(100 + m);
        for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) {
            PipeDiameterEntry& e = r.Diameters[static_cast<std::size_t>(d)];
            for (float* f :
                 {&e.NominalDiameter, &e.InnerDiameter, &e.OuterDiameter, &e.MaterialCost, &e.LaborHours, &e.Weight})
                *f = value(random);
            for (auto* a : {&e.FittingEquivLength, &e.FittingCost, &e.FittingLabor, &e.FittingWeight})
                for (float& f : *a) f = value(random);
            r.SlotInUse[static_cast<std::size_t>(d)] = 1;
        }
        records.push_back(r);
    }
    return records;
}

// The file of those records, each padded to its 2500 bytes.
std::string LibraryBytes(const std::vector<PipeMaterialRecord>& records)
{
    std::string bytes;
    for (const PipeMaterialRecord& r : records) {
        std::string record = EncodePipeMaterialRecord(r);
        record.resize(PipeLibraryRecordLength, '\0');
        bytes += record;
    }
    return bytes;
}

std::string LibraryBytes(int materials, std::uint32_t seed) { return LibraryBytes(LibraryRecords(materials, seed)); }

TEST(PipeLibraryAlike, TheCalculationTakesTheFiftyMaterialsTheFileHolds)
{
    // Fewer, exactly 50, and more than 50 records, the last one cut short.
    for (const int materials : {2, 50, 51, 60}) {
        SCOPED_TRACE(materials);
        TempFolder dir;
        const std::vector<PipeMaterialRecord> written =
            LibraryRecords(materials, static_cast<std::uint32_t>(materials));
        std::string bytes = LibraryBytes(written);
        bytes.resize(bytes.size() - 700);
        WriteFileBytes(dir / PipeLibraryFileName, bytes);

        PipeLibrary windows;
        const FileResult read = ReadPipeLibraryFile(windows, dir.path());
        ASSERT_TRUE(read.ok) << read.message;
        // Told only where the file holds materials the program does not show.
        EXPECT_EQ(read.message.empty(), materials <= 50) << read.message;
        if (materials > 50) {
            EXPECT_EQ(read.message, PipeLibraryMaterialsPastTheLastMessage(dir / PipeLibraryFileName));
        }
        const auto engine = LoadEngineLibrary(dir.path());
        ASSERT_TRUE(engine.has_value());
        // The file's layout: a 30-byte description, the C value, then 15
        // diameter blocks of 34 singles (nominal, inside, ..., fitting lengths
        // from the seventh). A field cut off by the file's end reads 0.
        auto inFile = [&](int m, std::size_t offset, float v) {
            return static_cast<std::size_t>(m - 1) * PipeLibraryRecordLength + offset + 4 <= bytes.size() ? v : 0.0f;
        };
        for (int m = 1; m <= PipeLibraryMaterials; ++m) {
            const EngineLibraryMaterial& e = engine->Materials[static_cast<std::size_t>(m)];
            if (m > materials) {
                ASSERT_EQ(e.Description, std::string(30, ' ')) << "material " << m;
                ASSERT_EQ(e.CValue, 0) << "material " << m;
                for (const EngineLibraryDiameter& ed : e.Diameters) ASSERT_EQ(ed.NominalDiameter, 0) << m;
                continue;
            }
            const PipeMaterialRecord& w = written[static_cast<std::size_t>(m - 1)];
            ASSERT_EQ(e.Description, w.Description.str()) << "material " << m;
            ASSERT_EQ(e.CValue, w.CValue) << "material " << m;
            for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) {
                const PipeDiameterEntry& wd = w.Diameters[static_cast<std::size_t>(d)];
                const EngineLibraryDiameter& ed = e.Diameters[static_cast<std::size_t>(d - 1)];
                const std::size_t block = 32 + 136 * static_cast<std::size_t>(d - 1);
                ASSERT_EQ(ed.NominalDiameter, inFile(m, block, wd.NominalDiameter)) << m << "/" << d;
                ASSERT_EQ(ed.InnerDiameter, inFile(m, block + 4, wd.InnerDiameter)) << m << "/" << d;
                for (int f = 0; f < FittingKinds; ++f)
                    ASSERT_EQ(ed.FittingEquivLength[static_cast<std::size_t>(f)],
                              inFile(m, block + 24 + 4 * static_cast<std::size_t>(f),
                                     wd.FittingEquivLength[static_cast<std::size_t>(f)]))
                        << m << "/" << d << "/" << f;
            }
        }
    }
}

// Without a file, or with one that cannot be read, the calculation has no library.
TEST(PipeLibraryAlike, NoLibraryWithoutAReadableFile)
{
    TempFolder none;
    EXPECT_FALSE(LoadEngineLibrary(none.path()).has_value());
    TempFolder folder;
    std::filesystem::create_directory(folder / PipeLibraryFileName);
    EXPECT_FALSE(LoadEngineLibrary(folder.path()).has_value());
    // Found without regard to case, as the windows find it.
    TempFolder lower;
    WriteFileBytes(lower / "pipe.dat", LibraryBytes(3, 1));
    const auto lib = LoadEngineLibrary(lower.path());
    ASSERT_TRUE(lib.has_value());
    EXPECT_EQ(Trim(lib->Materials[3].Description), "Material 3");
}

TEST(PipeLibraryAlike, ASaveKeepsTheMaterialsPastTheFiftyAsTheyAre)
{
    TempFolder dir;
    const std::string before = LibraryBytes(60, 7);
    WriteFileBytes(dir / PipeLibraryFileName, before);
    PipeLibrary lib;
    ASSERT_TRUE(ReadPipeLibraryFile(lib, dir.path()).ok);
    lib[3].CValue = 99;
    ASSERT_TRUE(WritePipeLibraryFile(lib, dir.path()).ok);
    const std::string after = ReadFileBytes(dir / PipeLibraryFileName);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t fifty = PipeLibraryRecordLength * PipeLibraryMaterials;
    EXPECT_TRUE(after.compare(fifty, std::string::npos, before, fifty, std::string::npos) == 0)
        << "the records past the 50 changed";
    std::int16_t c = 0;
    std::memcpy(&c, after.data() + 2 * PipeLibraryRecordLength + 30, 2);
    EXPECT_EQ(c, 99);
    // Blank records past the 50 are nothing to tell.
    std::string blankTail = LibraryBytes(50, 7) + std::string(3 * PipeLibraryRecordLength, '\0');
    WriteFileBytes(dir / PipeLibraryFileName, blankTail);
    EXPECT_EQ(ReadPipeLibraryFile(lib, dir.path()).message, "");
}

}  // namespace
}  // namespace quella
