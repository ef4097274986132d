// The shipped pipe library (data/PIPE.DAT) and template project
// (data/AUTOLOAD.QLW) are generated here from published standard dimensions, and
// the tests check the files in data/ are exactly what this generator makes.
//
// To regenerate both files after changing the tables below:
//   QUELLA_REGENERATE_DATA=1 <build>/tests/project/quella_project_tests --gtest_filter='ShippedData.*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "project/fittings.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"
#include "project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::RecordingSink;
using testing::TempFolder;

// ---- Published figures ---------------------------------------------------------------

// Equivalent pipe lengths in ft of one fitting, for Schedule 40 steel pipe at
// C 120, from the usual sprinkler table (F 45° elbow, E standard 90° elbow,
// L long-turn elbow, T tee or cross with the flow turned 90°, B butterfly valve,
// G gate valve, C swing check valve). Where the table lists no value for a size
// (butterfly and gate valves below 2 in, butterfly 3-1/2 in, check valve 3/4 in)
// the value of the next larger listed size is used, so that every diameter can
// be calculated.
struct Schedule40Row {
    double nominal;
    double insideDiameter;
    std::array<double, FittingKinds> lengths;
};
const Schedule40Row Schedule40Table[] = {
    {0.75, 0.824, {1, 2, 1, 4, 6, 1, 5}},      {1, 1.049, {1, 2, 2, 5, 6, 1, 5}},
    {1.25, 1.380, {1, 3, 2, 6, 6, 1, 7}},      {1.5, 1.610, {2, 4, 2, 8, 6, 1, 9}},
    {2, 2.067, {2, 5, 3, 10, 6, 1, 11}},       {2.5, 2.469, {3, 6, 4, 12, 7, 1, 14}},
    {3, 3.068, {3, 7, 5, 15, 10, 1, 16}},      {3.5, 3.548, {3, 8, 5, 17, 12, 1, 19}},
    {4, 4.026, {4, 10, 6, 20, 12, 2, 22}},     {5, 5.047, {5, 12, 8, 25, 9, 2, 27}},
    {6, 6.065, {7, 14, 9, 30, 10, 3, 32}},     {8, 7.981, {9, 18, 13, 35, 12, 4, 45}},
    {10, 10.020, {11, 22, 16, 50, 19, 5, 55}}, {12, 11.938, {13, 27, 18, 60, 21, 6, 65}},
};

// The table's multiplying factors for C values other than 120.
double CFactor(int c)
{
    switch (c) {
    case 100: return 0.713;
    case 120: return 1.00;
    case 130: return 1.16;
    case 140: return 1.33;
    case 150: return 1.51;
    default: return std::pow(c / 120.0, 1.852);
    }
}

struct PipeSize {
    double nominal;
    double outside;
    double inside;
};

struct PipeType {
    const char* description;
    int cValue;
    std::vector<PipeSize> sizes;
};

double Round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Steel pipe: outside diameter and wall thickness (ASME B36.10 / B36.19).
PipeSize Steel(double nominal, double outside, double wall) { return {nominal, outside, Round(outside - 2 * wall, 3)}; }

// Ductile iron pipe, thickness class 52 (AWWA C151), with the standard cement
// lining of 1/16 in for 3 to 12 in (AWWA C104).
PipeSize LinedDuctileIron(double nominal, double outside, double wall)
{
    return {nominal, outside, Round(outside - 2 * wall - 2 * 0.0625, 3)};
}

std::vector<PipeType> StandardPipeTypes()
{
    return {
        // Copper water tube, ASTM B88: outside diameter nominal + 1/8 in.
        {"Copper Tube Type K",
         150,
         {{0.75, 0.875, 0.745},
          {1, 1.125, 0.995},
          {1.25, 1.375, 1.245},
          {1.5, 1.625, 1.481},
          {2, 2.125, 1.959},
          {2.5, 2.625, 2.435},
          {3, 3.125, 2.907},
          {3.5, 3.625, 3.385},
          {4, 4.125, 3.857},
          {5, 5.125, 4.805},
          {6, 6.125, 5.741},
          {8, 8.125, 7.583},
          {10, 10.125, 9.449},
          {12, 12.125, 11.315}}},
        {"Copper Tube Type L",
         150,
         {{0.75, 0.875, 0.785},
          {1, 1.125, 1.025},
          {1.25, 1.375, 1.265},
          {1.5, 1.625, 1.505},
          {2, 2.125, 1.985},
          {2.5, 2.625, 2.465},
          {3, 3.125, 2.945},
          {3.5, 3.625, 3.425},
          {4, 4.125, 3.905},
          {5, 5.125, 4.875},
          {6, 6.125, 5.845},
          {8, 8.125, 7.725},
          {10, 10.125, 9.625},
          {12, 12.125, 11.565}}},
        {"Copper Tube Type M",
         150,
         {{0.75, 0.875, 0.811},
          {1, 1.125, 1.055},
          {1.25, 1.375, 1.291},
          {1.5, 1.625, 1.527},
          {2, 2.125, 2.009},
          {2.5, 2.625, 2.495},
          {3, 3.125, 2.981},
          {3.5, 3.625, 3.459},
          {4, 4.125, 3.935},
          {5, 5.125, 4.907},
          {6, 6.125, 5.881},
          {8, 8.125, 7.785},
          {10, 10.125, 9.701},
          {12, 12.125, 11.617}}},
        // Material 4 is what a new project's rows get.
        {"Steel Schedule 40",
         120,
         {Steel(0.75, 1.050, 0.113), Steel(1, 1.315, 0.133), Steel(1.25, 1.660, 0.140), Steel(1.5, 1.900, 0.145),
          Steel(2, 2.375, 0.154), Steel(2.5, 2.875, 0.203), Steel(3, 3.500, 0.216), Steel(3.5, 4.000, 0.226),
          Steel(4, 4.500, 0.237), Steel(5, 5.563, 0.258), Steel(6, 6.625, 0.280), Steel(8, 8.625, 0.322),
          Steel(10, 10.750, 0.365), Steel(12, 12.750, 0.406)}},
        {"Steel Schedule 10",
         120,
         {Steel(1, 1.315, 0.109), Steel(1.25, 1.660, 0.109), Steel(1.5, 1.900, 0.109), Steel(2, 2.375, 0.109),
          Steel(2.5, 2.875, 0.120), Steel(3, 3.500, 0.120), Steel(3.5, 4.000, 0.120), Steel(4, 4.500, 0.120),
          Steel(5, 5.563, 0.134), Steel(6, 6.625, 0.134), Steel(8, 8.625, 0.188), Steel(10, 10.750, 0.188)}},
        // Sprinkler CPVC, SDR 13.5 (ASTM F442): steel pipe outside diameters.
        {"CPVC SDR 13.5",
         150,
         {{0.75, 1.050, 0.874},
          {1, 1.315, 1.101},
          {1.25, 1.660, 1.394},
          {1.5, 1.900, 1.598},
          {2, 2.375, 2.003},
          {2.5, 2.875, 2.423},
          {3, 3.500, 2.950}}},
        {"Ductile Iron Cement Lined",
         140,
         {LinedDuctileIron(3, 3.96, 0.28), LinedDuctileIron(4, 4.80, 0.29), LinedDuctileIron(6, 6.90, 0.31),
          LinedDuctileIron(8, 9.05, 0.33), LinedDuctileIron(10, 11.10, 0.35), LinedDuctileIron(12, 13.20, 0.37)}},
    };
}

// The library: each size's fitting lengths are the Schedule 40 figures of its
// nominal size scaled, as the table's notes prescribe, by the ratio of the
// inside diameters to the power 4.87 and by the C factor, to two decimals.
PipeLibrary MakeStandardPipeLibrary()
{
    PipeLibrary lib;
    int m = 0;
    for (const PipeType& type : StandardPipeTypes()) {
        PipeMaterialRecord& rec = lib[++m];
        rec.Description = type.description;
        rec.CValue = static_cast<std::int16_t>(type.cValue);
        int slot = 0;
        for (const PipeSize& size : type.sizes) {
            const Schedule40Row* ref = nullptr;
            for (const Schedule40Row& row : Schedule40Table)
                if (row.nominal == size.nominal) ref = &row;
            if (!ref) ADD_FAILURE() << type.description << " " << size.nominal << " in has no fitting figures";
            if (!ref) continue;
            PipeDiameterEntry& e = rec.Diameters[++slot];
            e.NominalDiameter = static_cast<float>(size.nominal);
            e.InnerDiameter = static_cast<float>(size.inside);
            e.OuterDiameter = static_cast<float>(size.outside);
            const double scale = std::pow(size.inside / ref->insideDiameter, 4.87) * CFactor(type.cValue);
            for (int f = 0; f < FittingKinds; ++f)
                e.FittingEquivLength[f] = static_cast<float>(Round(ref->lengths[f] * scale, 2));
            rec.SlotInUse[slot] = 1;
        }
    }
    return lib;
}

// The template project: a new project's defaults and an empty network.
std::string MakeTemplateProject()
{
    Project p;
    ProgramState state;
    SetNewProjectDefaults(p, state);
    p.PipeCount = 0;
    p.NodeCount = 0;
    p.CalcPipeCount = 0;
    return *EncodeProjectFile(p, state);
}

// ---- The files in data/ ----------------------------------------------------------------

const std::filesystem::path DataDir = QUELLA_SOURCE_DATA_DIR;

bool Regenerating() { return std::getenv("QUELLA_REGENERATE_DATA") != nullptr; }

TEST(ShippedData, PipeLibraryIsWhatTheGeneratorMakes)
{
    const PipeLibrary lib = MakeStandardPipeLibrary();
    if (Regenerating()) {
        std::filesystem::remove(DataDir / "PIPE.DAT");
        ASSERT_TRUE(WritePipeLibraryFile(lib, DataDir).ok);
    }
    TempFolder dir;
    ASSERT_TRUE(WritePipeLibraryFile(lib, dir.path()).ok);
    const std::string shipped = ReadFileBytes(DataDir / "PIPE.DAT");
    EXPECT_EQ(shipped.size(), 124602u);
    EXPECT_TRUE(shipped == ReadFileBytes(dir / "PIPE.DAT"))
        << "data/PIPE.DAT differs from the generator; regenerate it (see the top of this file)";
}

TEST(ShippedData, TemplateProjectIsWhatTheGeneratorMakes)
{
    const std::string bytes = MakeTemplateProject();
    if (Regenerating()) testing::WriteFileBytes(DataDir / "AUTOLOAD.QLW", bytes);
    EXPECT_TRUE(ReadFileBytes(DataDir / "AUTOLOAD.QLW") == bytes)
        << "data/AUTOLOAD.QLW differs from the generator; regenerate it (see the top of this file)";
}

TEST(ShippedData, PipeLibraryHoldsThePublishedFigures)
{
    PipeLibrary lib;
    ASSERT_TRUE(ReadPipeLibraryFile(lib, DataDir).ok);
    auto entry = [&](int m, float nominal) -> const PipeDiameterEntry& {
        for (int s = 1; s <= PipeLibraryDiameterSlots; ++s)
            if (lib[m].Diameters[s].NominalDiameter == nominal) return lib[m].Diameters[s];
        ADD_FAILURE() << "material " << m << " has no " << nominal << " in";
        return lib[m].Diameters[0];
    };
    EXPECT_EQ(lib[4].Description.trimmed(), "Steel Schedule 40");
    EXPECT_EQ(lib[4].CValue, 120);
    EXPECT_FLOAT_EQ(entry(4, 2).InnerDiameter, 2.067f);
    EXPECT_FLOAT_EQ(entry(4, 2).OuterDiameter, 2.375f);
    EXPECT_FLOAT_EQ(entry(4, 2).FittingEquivLength[1], 5.0f);   // 90° elbow
    EXPECT_FLOAT_EQ(entry(4, 4).FittingEquivLength[3], 20.0f);  // tee
    EXPECT_FLOAT_EQ(entry(4, 6).FittingEquivLength[6], 32.0f);  // check valve

    EXPECT_EQ(lib[5].Description.trimmed(), "Steel Schedule 10");
    EXPECT_FLOAT_EQ(entry(5, 2).InnerDiameter, 2.157f);
    // (2.157 / 2.067)^4.87 × 5 ft
    EXPECT_FLOAT_EQ(entry(5, 2).FittingEquivLength[1], 6.15f);

    EXPECT_EQ(lib[2].Description.trimmed(), "Copper Tube Type L");
    EXPECT_EQ(lib[2].CValue, 150);
    EXPECT_FLOAT_EQ(entry(2, 1).InnerDiameter, 1.025f);
    EXPECT_FLOAT_EQ(entry(1, 2).InnerDiameter, 1.959f);
    EXPECT_FLOAT_EQ(entry(3, 4).InnerDiameter, 3.935f);
    EXPECT_EQ(lib[6].CValue, 150);
    EXPECT_FLOAT_EQ(entry(6, 1).InnerDiameter, 1.101f);
    EXPECT_EQ(lib[7].CValue, 140);
    EXPECT_FLOAT_EQ(entry(7, 6).InnerDiameter, 6.155f);
    EXPECT_EQ(lib[8].Description.trimmed(), "");

    // Every filled slot is usable by a calculation: nominal and inside diameter
    // and all seven fitting lengths set, diameters ascending.
    for (int m = 1; m <= 7; ++m) {
        float previous = 0;
        for (int s = 1; s <= PipeLibraryDiameterSlots; ++s) {
            const PipeDiameterEntry& e = lib[m].Diameters[s];
            if (e.NominalDiameter == 0) continue;
            EXPECT_GT(e.NominalDiameter, previous) << m << "/" << s;
            EXPECT_GT(e.InnerDiameter, 0) << m << "/" << s;
            EXPECT_GT(e.OuterDiameter, e.InnerDiameter) << m << "/" << s;
            for (float len : e.FittingEquivLength) EXPECT_GT(len, 0) << m << "/" << s;
            EXPECT_EQ(lib[m].SlotInUse[s], 1);
            previous = e.NominalDiameter;
        }
    }
}

TEST(ShippedData, TwoInchScheduleFortyRowGetsItsElbowLengths)
{
    PipeLibrary lib;
    ASSERT_TRUE(ReadPipeLibraryFile(lib, DataDir).ok);
    Project p;
    ProgramState state;
    SetNewProjectDefaults(p, state);
    PipeDataRow& row = p.PipeDataRows[1];
    row.Length = 10;
    row.Diameter = 2;
    row.NonStdFittingLength = 1.5f;
    RecordingSink sink;
    std::int16_t trailing = 0;
    ParseStandardFittingsText("2E", row.FittingCounts, trailing, state, sink);
    EXPECT_EQ(row.Material, 4);
    UpdatePipeEquivalentLength(p, 1, lib, state);
    EXPECT_FLOAT_EQ(row.TotalEquivLength, 10 + 2 * 5.0f + 1.5f);
}

TEST(ShippedData, TemplateOpensAsAnEmptyProject)
{
    Project p;
    ProgramState state;
    RecordingSink sink;
    const FileResult r = ReadProjectFile(p, state, DataDir / "AUTOLOAD.QLW", sink);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(p.PipeCount, 0);
    EXPECT_EQ(p.NodeCount, 0);
    EXPECT_EQ(p.SystemData.DefaultPipeMaterial, 4);
    EXPECT_EQ(p.SystemData.DefaultKFactor, 0.0f);
    EXPECT_EQ(p.SystemData.SprinklerSystemType.trimmed(), "WET");
    EXPECT_EQ(p.ProjectHeader.ProgramVersion, ProgramVersionNumber());
    EXPECT_EQ(p.CalculationData.DemandMode, -1);
    EXPECT_EQ(p.CpldName, "Alarm Check Valve");
    EXPECT_EQ(state.InputsChanged, 0);
    EXPECT_EQ(p.PipeDataRows[1].Material, 4);
    // Found in its folder whatever the case of its name.
    EXPECT_EQ(FindFileIgnoringCase(DataDir, "autoload.qlw").filename(), "AUTOLOAD.QLW");
}

}  // namespace
}  // namespace quella
