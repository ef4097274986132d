// The pipe library as the windows read it and as the calculation reads it:
// one library, whatever the file holds past its 50 materials.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/tables.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A file of `materials` whole records, every field of every record filled
// from a seeded sequence, descriptions "Material n".
std::string LibraryBytes(int materials, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.1f, 20.0f);
    std::string bytes;
    for (int m = 1; m <= materials; ++m) {
        PipeMaterialRecord r;
        r.Description = "Material " + std::to_string(m);
        r.CValue = static_cast<std::int16_t>(100 + m);
        for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) {
            PipeDiameterEntry& e = r.Diameters[static_cast<std::size_t>(d)];
            for (float* f : {&e.NominalDiameter, &e.InnerDiameter, &e.OuterDiameter, &e.MaterialCost, &e.LaborHours,
                             &e.Weight})
                *f = value(random);
            for (auto* a : {&e.FittingEquivLength, &e.FittingCost, &e.FittingLabor, &e.FittingWeight})
                for (float& f : *a) f = value(random);
            r.SlotInUse[static_cast<std::size_t>(d)] = 1;
        }
        std::string record = EncodePipeMaterialRecord(r);
        record.resize(PipeLibraryRecordLength, '\0');
        bytes += record;
    }
    return bytes;
}

TEST(PipeLibraryAlike, TheWindowsAndTheCalculationReadTheSameFiftyMaterials)
{
    // Fewer, exactly 50, and more than 50 records, the last one cut short.
    for (const int materials : {2, 50, 51, 60}) {
        SCOPED_TRACE(materials);
        TempFolder dir;
        std::string bytes = LibraryBytes(materials, static_cast<std::uint32_t>(materials));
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
        const auto engine = ReadEngineLibrary(dir / PipeLibraryFileName);
        ASSERT_TRUE(engine.has_value());
        for (int m = 1; m <= PipeLibraryMaterials; ++m) {
            const PipeMaterialRecord& w = windows[m];
            const EngineLibraryMaterial& e = engine->Materials[static_cast<std::size_t>(m)];
            ASSERT_EQ(Trim(w.Description.str()), Trim(e.Description)) << "material " << m;
            ASSERT_EQ(w.CValue, e.CValue) << "material " << m;
            for (int d = 1; d <= PipeLibraryDiameterSlots; ++d) {
                const PipeDiameterEntry& wd = w.Diameters[static_cast<std::size_t>(d)];
                const EngineLibraryDiameter& ed = e.Diameters[static_cast<std::size_t>(d - 1)];
                ASSERT_EQ(wd.NominalDiameter, ed.NominalDiameter) << m << "/" << d;
                ASSERT_EQ(wd.InnerDiameter, ed.InnerDiameter) << m << "/" << d;
                ASSERT_EQ(wd.FittingEquivLength, ed.FittingEquivLength) << m << "/" << d;
            }
        }
    }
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
