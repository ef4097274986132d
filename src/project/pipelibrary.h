#pragma once
// The pipe library: up to 50 pipe materials, each with up to 15 diameters and,
// per diameter, the pipe's dimensions, cost, labour and weight and those of the
// seven standard fittings. Shared by all projects; kept in "PIPE.DAT" in the
// program folder as 50 records of 2500 bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files/safe_files.h"
#include "project/fixedtext.h"
#include "project/recordio.h"
#include "project/records.h"

namespace quella {

inline constexpr int PipeLibraryMaterials = 50;
inline constexpr int PipeLibraryDiameterSlots = 15;
inline constexpr std::size_t PipeLibraryRecordLength = 2500;
// Bytes of a record that carry data; the rest of the 2500 is never written.
inline constexpr std::size_t PipeMaterialDataLength = 2102;
inline constexpr const char* PipeLibraryFileName = "PIPE.DAT";

// One diameter of a material: 34 Singles in this order. Fitting arrays are in
// the order of the fitting letters F, E, L, T, B, G, C.
struct PipeDiameterEntry {
    float NominalDiameter = 0;                             // inch; a pipe row's Diameter is matched against it
    float InnerDiameter = 0;                               // inch
    float OuterDiameter = 0;                               // inch
    float MaterialCost = 0;                                // $ per ft
    float LaborHours = 0;                                  // hours per ft
    float Weight = 0;                                      // lb per ft
    std::array<float, FittingKinds> FittingEquivLength{};  // ft, one fitting
    std::array<float, FittingKinds> FittingCost{};         // $
    std::array<float, FittingKinds> FittingLabor{};        // hours
    std::array<float, FittingKinds> FittingWeight{};       // lb

    bool operator==(const PipeDiameterEntry&) const = default;
};

struct PipeMaterialRecord {
    FixedText<30> Description;  // blank = no material in this slot
    std::int16_t CValue = 0;    // Hazen-Williams C
    // Diameter slots 1..15; element 0 is not used.
    std::array<PipeDiameterEntry, PipeLibraryDiameterSlots + 1> Diameters{};
    // 1 for a slot the pipe library window filled; element 0 is not used.
    std::array<std::int16_t, PipeLibraryDiameterSlots + 1> SlotInUse{};

    PipeMaterialRecord() { Description.blank(); }
    bool operator==(const PipeMaterialRecord&) const = default;
};

// Materials 1..50; material number m is library[m]. Element 0 is not used.
// Materials 51..54 of a pipe row are devices and have no library record.
struct PipeLibrary {
    std::array<PipeMaterialRecord, PipeLibraryMaterials + 1> Materials{};

    PipeMaterialRecord& operator[](int m) { return Materials[static_cast<std::size_t>(m)]; }
    const PipeMaterialRecord& operator[](int m) const { return Materials[static_cast<std::size_t>(m)]; }
    static bool IsMaterial(int m) { return m >= 1 && m <= PipeLibraryMaterials; }
};

// The 2102 data bytes of one material record, and back. Decoding takes as many
// bytes as there are; missing bytes read as zeros.
std::string EncodePipeMaterialRecord(const PipeMaterialRecord& record);
PipeMaterialRecord DecodePipeMaterialRecord(std::string_view bytes);

// The library file in the program folder, found without regard to case.
std::filesystem::path PipeLibraryPath(const std::filesystem::path& programFolder);

// Reads the 50 records of the library file into the library. A record beyond
// the end of the file reads as a blank description and every number 0. A
// missing file is not created: the result says so (errorNumber 53) and every
// material is blank. On any other failure the library is left as it was.
// A file that holds materials past the 50 is read alike (the calculation reads
// the same 50); the result is ok and its message tells the user.
FileResult ReadPipeLibraryFile(PipeLibrary& library, const std::filesystem::path& programFolder);
// What the user is told of a library file with materials past the 50.
std::string PipeLibraryMaterialsPastTheLastMessage(const std::filesystem::path& file);

// Reads one material record (1..50) of the library file into library[m]; a
// record beyond the end reads blank. A missing file leaves it as it was.
FileResult ReadPipeLibraryRecord(PipeLibrary& library, int m, const std::filesystem::path& programFolder);

// Writes the 50 materials as records 1..50. A new file is 50 × 2500 - 398 bytes
// long (the last record is not padded); an existing file keeps the bytes
// behind each record's data and anything behind record 50, records past the
// 50 included. Written by WriteFileThroughOwnLinks, or a stand-in in tests.
FileResult WritePipeLibraryFile(const PipeLibrary& library, const std::filesystem::path& programFolder,
                                const FileWriter& writer = WriteFileThroughOwnLinks);

}  // namespace quella
