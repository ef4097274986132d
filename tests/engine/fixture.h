/*
 * Builds a throwaway project and pipe library for engine tests and runs an engine over them.
 * EngineTest's constructor makes an empty folder named after the running test and fills in default
 * options, and its destructor deletes the folder. A test then writes a library file if it needs
 * one, sets up pipe rows, copies them and builds the tables. The project, program state, recording
 * fakes and folder are shared with the engine, so a test reads results straight from them.
 */
#pragma once
// A small project, a pipe library file in a temporary folder and an engine with
// recording fakes, fresh for every test.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "engine/fakes.h"

namespace quella::testing {

struct LibraryDiameterSpec {
    float nominal;
    float inner;
    float elbow = 5.0f;  // every fitting kind gets this equivalent length
    // Zeroes the length of the seventh fitting kind alone; the other six keep elbow.
    bool missingFitting = false;
};

// Writes a library file with the given materials (others blank), in the file layout.
inline void WriteLibraryFile(
    const std::filesystem::path& file,
    const std::vector<std::tuple<int, std::string, std::int16_t, std::vector<LibraryDiameterSpec>>>& materials)
{
    // Fifty materials of 2500 bytes each. A material that is not listed stays all zero bytes, its
    // description included.
    std::vector<unsigned char> bytes(50 * 2500, 0);
    auto putSingle = [&](std::size_t at, float v) { std::memcpy(&bytes[at], &v, 4); };
    for (const auto& [m, description, c, diameters] : materials) {
        // Material numbers start at 1, so material 4 begins at byte 7500 and its second diameter
        // at 7500 + 32 + 136 = 7668.
        const std::size_t base = std::size_t(m - 1) * 2500;
        // The description takes exactly 30 bytes: a longer one is cut, a shorter one padded with
        // spaces.
        for (std::size_t k = 0; k < 30; ++k) bytes[base + k] = k < description.size() ? description[k] : ' ';
        std::memcpy(&bytes[base + 30], &c, 2);
        // At most 18 diameters fit (32 + 18 * 136 = 2480); a 19th would run into the next
        // material.
        for (std::size_t d = 0; d < diameters.size(); ++d) {
            const std::size_t at = base + 32 + 136 * d;
            putSingle(at, diameters[d].nominal);
            putSingle(at + 4, diameters[d].inner);
            for (int f = 0; f < 7; ++f)
                putSingle(at + 24 + 4 * f, diameters[d].missingFitting && f == 6 ? 0.0f : diameters[d].elbow);
        }
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class EngineTest : public ::testing::Test {
public:
    static std::filesystem::path MakeFolder()
    {
        // There is test info only while a test runs, so the fixture cannot be constructed outside
        // one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized tests have slashes in their names, which would otherwise split the folder
        // name into nested paths.
        for (char& c : name)
            if (c == '/') c = '_';
        return std::filesystem::temp_directory_path() / ("quella-engine-" + std::to_string(::getpid()) + "-" + name);
    }

    EngineTest()
    {
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SetDefaults();
    }
    ~EngineTest() override { std::filesystem::remove_all(folder); }

    // Options of a plain Demand run with a 7 psi minimum.
    void SetDefaults()
    {
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
        project.SystemData.SprinklerSystemType = "WET";
        CalculationRecord& cd = project.CalculationData;
        cd.DemandMode = -1;
        cd.MinHMDPressure = 7;
        cd.UseMaxImbalance = -1;
        cd.MaxNodePressureImbalance = 0.01;
        cd.InitialDampingFactor = 5;
        cd.MinimumDampingFactor = 2;
        cd.MaxAllowableWaterVelocity = 20;
        cd.MaxAllowableFrictionLoss = 20;
    }

    // The standard library: material 4 steel with four sizes, material 7 whose
    // sizes all lack the check valve length.
    void WriteStandardLibrary(const std::string& name = "PIPE.DAT")
    {
        WriteLibraryFile(folder / name,
                         {{4, "Steel Sch 40", 120, {{1.0f, 1.049f}, {1.25f, 1.38f}, {1.5f, 1.61f}, {2.0f, 2.067f}}},
                          {7, "Odd Pipe", 100, {{1.0f, 1.0f, 5.0f, true}, {2.0f, 2.0f, 5.0f, true}}}});
    }

    // An active pipe row of material 4 with a given diameter.
    PipeDataRow& Row(int i, const std::string& beg, const std::string& end, float length = 10.0f, float diameter = 2.0f)
    {
        // Rows count from 1. The reference returned lets a caller change single fields afterwards,
        // as ThreePipeLine does.
        PipeDataRow& r = project.PipeDataRows[i];
        r.BegNode = beg;
        r.EndNode = end;
        r.BegKFactor = "None";
        r.EndKFactor = "None";
        r.Active = -1;
        r.Material = 4;
        r.MeterLoss = -4.0f;
        r.Diameter = diameter;
        // A diameter of 0 marks the row as having no given diameter.
        r.DiameterGiven = diameter != 0 ? -1 : 0;
        r.Length = length;
        return r;
    }

    // 1 (inflow) - 2 - 3 - 4, with a sprinkler at 4.
    void ThreePipeLine()
    {
        Row(1, "1", "2").BegIsInflow = 1;
        Row(2, "2", "3");
        Row(3, "3", "4").EndKFactor = "5.6";
    }

    void Copy() { CopyActivePipeRowsForCalculation(project); }
    BuildOutcome CopyAndBuild()
    {
        Copy();
        return engine.BuildNodeAndPipeTables();
    }

    const NodeRecord* Node(int number) const
    {
        // The table is filled from 1 to NodeCount inclusive; a number not found gives null.
        for (int k = 1; k <= project.NodeCount; ++k)
            if (project.NodeTable[k].NodeNumber == number) return &project.NodeTable[k];
        return nullptr;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : fakes.log.messages) t.push_back(m.text);
        return t;
    }
    std::string OnlyMessage() const
    {
        EXPECT_EQ(fakes.log.messages.size(), 1u);
        // The expectation above does not stop the test, so an empty log must be caught before
        // front().
        return fakes.log.messages.empty() ? std::string() : fakes.log.messages.front().text;
    }

    // Declared before engine because members are initialized in this order and engine is
    // constructed from the four above it.
    std::filesystem::path folder = MakeFolder();
    Project project;
    ProgramState state;
    FakeEngineLinks fakes;
    Engine engine{project, state, fakes.links(), folder};
};

}  // namespace quella::testing
