#pragma once
// The engine's own tables next to the project's stored ones (NodeTable, CalcPipes,
// PipeResults live in Project): sorted node numbers, device pairs, the per-run
// copy of the pipe library and the per-material sizing tables.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella {

// One device element (meter, back-flow preventer, named device, fire pump).
struct DevicePairRecord {
    std::int16_t BegNode = 0;  // 10000 = the system inflow node
    std::int16_t EndNode = 0;
    double Loss = 0;  // psi; 0 for a fire pump
};

inline constexpr int LibraryMaterials = PipeLibraryMaterials;
inline constexpr int LibraryDiameterSlots = PipeLibraryDiameterSlots;

// What the engine uses of one diameter slot of the pipe library.
struct EngineLibraryDiameter {
    float NominalDiameter = 0;                             // inch
    float InnerDiameter = 0;                               // inch
    std::array<float, FittingKinds> FittingEquivLength{};  // ft, F E L T B G C

    // A slot the calculation may use: every dimension the engine reads is there.
    bool Usable() const;
};

struct EngineLibraryMaterial {
    std::string Description;  // as stored, blanks included
    std::int16_t CValue = 0;
    std::array<EngineLibraryDiameter, LibraryDiameterSlots> Diameters{};
};

// The pipe library as the engine reads it from the library file for each run.
// Materials 1..50; slot 0 unused.
struct EngineLibrary {
    std::array<EngineLibraryMaterial, LibraryMaterials + 1> Materials{};
};

// What the engine uses of the library as the project reads it.
EngineLibrary EngineLibraryFrom(const PipeLibrary& library);

// The library file of the program folder (PipeLibraryPath) read by
// ReadPipeLibraryFile: records past the end of the file read blank. nullopt when
// the file is missing or cannot be read.
std::optional<EngineLibrary> LoadEngineLibrary(const std::filesystem::path& programFolder);

// Working tables of one engine. Index 0 of every vector is unused, as in the
// project's arrays.
struct EngineTables {
    std::vector<std::int16_t> SortedNodeNumbers;  // 1..NodeCount, ascending
    int CountedPipes = 0;                         // pipe rows with at least one node number, active or not
    // Pipe row each CalcPipes record was built from (1..CalcPipeCount).
    std::vector<int> CalcPipeSourceRows;
    float AreaFactor = 1.0f;        // 1.3 for a dry system
    int FlowingSprinklerCount = 0;  // set by the solver after a solve

    std::vector<DevicePairRecord> DevicePairs;  // 1..DeviceCount
    int DeviceCount = 0;

    // -1 when the nodes reached from the inflow node number the complete rows.
    std::int16_t NodesEqualPipes = 0;

    // Per-material tables, loaded from the library file by each pipe data check.
    std::array<std::int16_t, 55> MaterialCValues{};
    std::array<std::int16_t, 55> MaterialDiameterCounts{};
    std::array<std::array<double, LibraryDiameterSlots + 1>, LibraryMaterials + 1> MaterialDiameters{};
    std::filesystem::path PipeLibraryPath;
    EngineLibrary Library;  // the library as last read

    // Node numbers of each calculation pipe record's ends (1..CalcPipeCount), read
    // from its texts by the table build; 10000 is the first inflow node.
    std::vector<std::int16_t> CalcPipeBegNumbers, CalcPipeEndNumbers;

    // Material description of each PipeResults record.
    std::vector<std::string> ResultMaterialTexts;

    // The fire pump's supply side: calculation pipe numbers 1..MaxPipes, ended by
    // the first 0; entry 0 stays 0. Kept as it was when a network has no pump.
    std::vector<std::int16_t> PumpPathList = std::vector<std::int16_t>(std::size_t(MaxPipes) + 2, 0);
    // Boost by which the supply-side pressures were lowered, psi (0 without a pump).
    double PumpBoostUsed = 0;
    // Entry 1 the pump's discharge node, entry 2 its suction node (0 at the inflow).
    std::array<std::int16_t, 3> PumpNodePair{};
    // The first fire pump's ends as the tables number them (10000 the inflow),
    // found with its supply side: the suction end is the one the inflow reaches
    // without passing the pump. 0 when no walk from the inflow reaches the pump.
    int PumpSuctionNode = 0, PumpDischargeNode = 0;
    // What the near-open link that joins the pump's ends lost in the last
    // solve, its suction pressure less its discharge pressure, psi.
    double PumpLinkLoss = 0;
};

// Free operations on the project that windows call as well as the engine.

// Copies the pipe rows into CalcPipeRows position by position: active rows with
// their K-factor texts turned into numbers, inactive rows with empty node texts.
// K-factor texts are read with decimalChar, the one they were stored with.
void CopyActivePipeRowsForCalculation(Project& project, std::string_view decimalChar = ".");

// A pipe row with a node number after a row without any.
bool HasBlankRowsBetweenPipes(const Project& project);
// A pipe row whose two trimmed node texts are equal and not empty; 0 for none.
int FirstEqualNodeRow(const Project& project);
inline bool HasEqualNodeRows(const Project& project) { return FirstEqualNodeRow(project) != 0; }

// The number a node text stands for as a whole node number (0 for none).
std::int16_t NodeValue(const std::string& text);

bool IsDeviceMaterial(int material);

}  // namespace quella
