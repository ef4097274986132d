#pragma once
// The older (DOS edition) project format ".qlr": 80-byte records, little-endian.
// Record 1 is the header, records 2-15 and 18 the project and calculation data,
// the nodes start at record 80 and the pipes follow the last node. Several
// quantities are stored scaled (K x 100, elevation x 10, flow x 10, pressure x
// 100, diameter x 1000, lengths and losses x 10).
#include <filesystem>
#include <string>
#include <string_view>

#include "project/recordio.h"
#include "project/records.h"

namespace quella {

inline constexpr std::size_t OlderRecordLength = 80;
inline constexpr std::int16_t OlderFormatVersion = 501;
inline constexpr std::int16_t OlderFormatMark = 1134;
inline constexpr int OlderFirstNodeRecord = 80;

// The file starts with the older format's header (its version and mark), which
// a project file's first record cannot hold.
bool IsOlderProjectFile(std::string_view bytes);
bool IsOlderProjectFile(const std::filesystem::path& path);

// Reads the bytes of an older file into the project, which the caller has given
// the new-project defaults. Every count is checked against the capacity and the
// file's length before anything is filled: on failure the project is untouched
// and the result's message is the text to show.
FileResult ImportDosProjectFile(std::string_view bytes, Project& project);

// The older file for the project as it stands. Its node list is built from the
// pipe rows (ascending node numbers, each node's data from the first row that
// touches it); the project's stored node table and results are not touched.
std::string ExportDosProjectFile(const Project& project, const ProgramState& state);

}  // namespace quella
