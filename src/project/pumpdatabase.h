#pragma once
// The pump database Pump.dat in the program folder: named fire pumps with up to
// five points of their curve, in gpm and psi. The file is a sequence of 130-byte
// little-endian records without header; a trailing piece shorter than a record
// is no pump. Every write replaces the whole file through WriteFileSafely, so
// the file is always either its old or its new self; a Pump.dat that is the
// user's link to another file writes that file and stays a link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/filecommands.h"
#include "project/fixedtext.h"

namespace quella {

inline constexpr std::size_t PumpRecordLength = 130;
// The most records a Pump.dat may hold; a longer file is refused unread.
inline constexpr std::size_t MaxPumpRecords = 32767;
inline constexpr const char* PumpDatabaseFileName = "Pump.dat";
// Flow and pressure both at this value: the point is empty.
inline constexpr double EmptyPumpPoint = -10000.0;

struct PumpRecord {
    std::array<double, 6> Flow{};      // gpm; 0..4 are curve points 1..5, 5 is never used
    std::array<double, 6> Pressure{};  // psi
    std::int16_t HeadUnits = 0;
    FixedText<32> PumpName;  // blank-padded, cut to 32 bytes

    bool PointIsEmpty(int i) const { return Flow[i] == EmptyPumpPoint && Pressure[i] == EmptyPumpPoint; }
};

std::string EncodePumpRecord(const PumpRecord& r);
PumpRecord DecodePumpRecord(std::string_view bytes);  // bytes: at least PumpRecordLength

// Pump.dat in the folder, found without regard to case; the canonical spelling
// when the file does not exist yet.
std::filesystem::path PumpDatabasePath(const std::filesystem::path& programFolder);

// The complete records of the file in order; a missing file reads as empty.
// false (and no records) when the file exists but cannot be read, is not a
// regular file or is longer than MaxPumpRecords records.
bool ReadPumpDatabase(const std::filesystem::path& file, std::vector<PumpRecord>& records);

// The names for the list: without trailing blanks, in file order.
std::vector<std::string> PumpNames(const std::vector<PumpRecord>& records);

// 1-based number of the first record whose name, blanks around it removed,
// equals the text (blanks around it removed) without regard to case; N + 1 when
// none does or the text is empty.
int FindPumpByName(const std::vector<PumpRecord>& records, std::string_view text);

// Two names that the list and the file take for the same pump.
bool PumpNamesEqual(std::string_view a, std::string_view b);

// How the whole file is written: WriteFileThroughOwnLinks, or a stand-in in tests.
using PumpFileWriter = std::function<FileResult(const std::filesystem::path&, std::string_view)>;

// The whole file from the records.
FileResult WritePumpDatabase(const std::filesystem::path& file, const std::vector<PumpRecord>& records,
                             const PumpFileWriter& writer = WriteFileThroughOwnLinks);
// Record `number` (1-based) replaced, or appended when it is past the last one.
FileResult SavePumpRecord(const std::filesystem::path& file, int number, const PumpRecord& record,
                          const PumpFileWriter& writer = WriteFileThroughOwnLinks);
// The file without record `number`; the others keep their bytes and order.
FileResult DeletePumpRecord(const std::filesystem::path& file, int number,
                            const PumpFileWriter& writer = WriteFileThroughOwnLinks);

}  // namespace quella
