#pragma once
// The project file: a sequence of 1000-byte records, each filled with blanks and
// then packed in field order, little-endian, Windows-1252 texts.
//
//   1 header  2 client  3 company  4 building  5 system data
//   6 pipe count n, then n pipe rows
//   tree builder, grid builder, calculation record
//   r pipe results (r = UniquePipeSectionCount)
//   node count a, calculation pipe count b, a nodes, b calculation pipes
//   four final imbalances, first inflow node, unit system,
//   the three device names, InputsChanged
//
// 21 + n + r + a + b records in all. Files of older versions end earlier (see
// ProjectFileVersion).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "project/messagesink.h"
#include "project/recordio.h"
#include "project/records.h"

namespace quella {

inline constexpr std::size_t ProjectRecordLength = 1000;
// The change test compares this many records at most: the largest file has
// 4,021 records.
inline constexpr int ProjectFileMaxRecords = 4100;
inline constexpr const char* ProjectFileErrorTitle = "Project File Error";
inline constexpr const char* DefaultCpldName = "Alarm Check Valve";
inline constexpr const char* DefaultCpldLongAbbreviation = "Alarm CV";
inline constexpr const char* DefaultCpldShortAbbreviation = "ACV";

// The records of the file for the project as it stands, or nullopt when a count
// exceeds MaxPipes or a record does not fit its 1000 bytes (reason says which).
std::optional<std::string> EncodeProjectFile(const Project& project, const ProgramState& state,
                                             std::string* reason = nullptr);

// Writes the whole project to the working copy, through the writer: a new
// file, flushed and renamed over the old copy, so a copy is always one whole
// write (a kill in the middle leaves the previous copy). A blank path, a count over MaxPipes or a record
// that does not fit writes nothing and returns a failure with the reason (no
// message is shown for these). A full or damaged disk shows the "Project File
// Error" message and returns errorNumber 61: the caller then takes the working
// copy's path as the project's path, so the damaged copy is not taken for a
// changed project. Any other file error shows "Error <number>".
FileResult WriteProjectFile(const Project& project, const ProgramState& state,
                            const std::filesystem::path& workingFilePath, MessageSink& messages,
                            const FileWriter& writer = WriteFileSafely);

// The version of a project file, from its header: the digits of
// ProgramVersion, or of OldProgramVersion when that is 0, counting only when
// they begin with "6".
struct ProjectFileVersion {
    std::string text;  // empty for files before version 6
    std::int64_t number = 0;

    static ProjectFileVersion Of(const ProjectHeaderRecord& header);
    // Files up to 6.0.115 carry no device names that count: their defaults apply.
    bool HasDeviceNames() const { return !text.empty() && number > 60115; }
    bool HasInputsChanged() const { return !text.empty() && number > 60117; }
    bool HasExteriorHoseFlow() const { return !text.empty() && number >= 60121; }
};

// Reads the working copy into the project. Everything is checked before the
// project is touched: a missing or unreadable file, a file that is not a
// project file, a count below 0 or above MaxPipes, a text longer than its record
// or a file that ends early shows one "Project File Error" message, returns a
// failure and leaves project and state as they were. On success the records,
// rows, tables, counts, UnitSystem and InputsChanged are those of the file (with
// state.LoadingTemplate set, results, nodes and calculation pipes are skipped),
// and the K-factor texts of the rows use state.DecimalChar.
// shownName, when given, names the file in the message instead of the working copy.
FileResult ReadProjectFile(Project& project, ProgramState& state, const std::filesystem::path& workingFilePath,
                           MessageSink& messages, const std::string& shownName = {});

// The last sentence of the message for a damaged file.
inline constexpr const char* ProjectNotOpenedText = "  The project was not opened.";

// The same from the bytes of a file already in memory; fileName only names the
// file in the message.
FileResult ReadProjectFileBytes(Project& project, ProgramState& state, std::string_view bytes,
                                const std::string& fileName, MessageSink& messages);

// Reads records 1-5 of a project file (the template "AUTOLOAD.QLW" for File New)
// into the header, client, company, building and system data records. Nothing
// is changed and nothing shown when it fails; the result says why.
FileResult ReadProjectHeaderRecords(Project& project, const std::filesystem::path& path);

// Record 1 of a project file, the header, from its first 1000 bytes (a shorter
// record reads as far as it goes, the rest left as constructed); nullopt when
// not even the version and the title are there.
std::optional<ProjectHeaderRecord> DecodeProjectHeaderRecord(std::string_view record);

// Compares the working copy with the saved project file, record by record,
// the first 640 bytes of each (enough for the largest record). A blank project
// path gives false; a missing or unreadable file counts as changed. Creates no
// file.
bool HasProjectFileChanged(const std::filesystem::path& workingFilePath, const std::filesystem::path& projectFilePath);

}  // namespace quella
