#pragma once
// The drawing exchange file: the text file the drawing import writes (a header,
// node lines, element lines), read whole into ImportData before anything of the
// open project changes, and then applied to a fresh project as pipe rows and
// the default settings of an imported network.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella {

inline constexpr const char* ExchangeFileTooManyPipesMessage =
    "The number of pipes in this file exceeds the maximum number of pipe sections (1000).  The file was not loaded.";

struct ExchangeNode {
    std::int16_t Number = 0;
    float KFactor = 0;           // 0 = none, 1 = the project's default K-factor
    float Elevation = 0;         // ft
    float NonSprinklerFlow = 0;  // gpm
    std::string AreaGroup;
    std::string Handle;
};

struct ExchangeElement {
    std::string Word;  // "PIPE", "PUMP", "METER" or another
    std::string Handle;
    std::int16_t BegNode = 0, EndNode = 0;
    std::int16_t Material = 0;  // 0 = the project's default material
    float Diameter = 0;         // inch; 0 or less: sized by the program
    float Length = 0;           // ft
    std::array<std::int16_t, FittingKinds> Fittings{};
    float NonStdFittingLength = 0;  // ft
    std::string TypeGroup;          // blank = none
};

struct ImportData {
    std::string InflowText;  // the inflow node as the header writes it
    std::vector<ExchangeNode> Nodes;
    std::vector<ExchangeElement> Elements;
};

enum class ExchangeFailure {
    None,
    Unreadable,       // truncated or malformed; line says where
    TooManyElements,  // more than MaxPipes elements
    TooManyNodes,     // the elements join more nodes than the node table holds
};

struct ExchangeReadResult {
    ExchangeFailure failure = ExchangeFailure::None;
    int line = 0;   // 1-based line of the first fault
    int nodes = 0;  // with TooManyNodes: how many the elements join
    ImportData data;
    // The message to show for a failure; empty for none.
    std::string Message() const;
};

// The largest exchange file read: far above what a drawing of MaxPipes
// elements writes. A longer file, a folder, a FIFO or a device is refused
// without being read.
inline constexpr std::size_t MaxExchangeFileBytes = 8u * 1024 * 1024;
// The bytes of the file, or nullopt when it is refused or cannot be read.
std::optional<std::string> ReadExchangeFileBytes(const std::filesystem::path& path);

// Reads the whole file. Numbers are read with "." whatever the locale. Node
// lines of six items (with the handle), five (no handle) and four (no area group
// or handle) are taken; "PIPE" lines of 15 items after the word, or 14 (no type
// group); "PUMP" and "METER" lines give their two node numbers. At most
// MaxPipes elements and MaxPipes + 1 node lines (the nodes of a tree that size).
ExchangeReadResult ParseExchangeFile(std::string_view bytes);

// Whether a drawing unit factor switches the display to SI units: any factor
// but 1/12 (as a single) and 0.
bool ImportSwitchesToSI(float unitFactor);

// Fills a freshly made project from the file: the default settings of an
// imported network (damping by element count), one pipe row per element with
// the node data of both ends (the last node line of a number counts; a node
// without a line has no sprinkler, elevation 0 and no flow), K-factor texts in
// the user's decimal character, and the rows' equivalent lengths.
void ApplyImport(const ImportData& data, Project& project, const PipeLibrary& library, const ProgramState& state);

// After the node table is built from the rows: each node takes the handle of the
// first node line with its number.
void SetImportedNodeHandles(const ImportData& data, Project& project);

}  // namespace quella
