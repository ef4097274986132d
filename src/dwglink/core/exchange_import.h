#pragma once
// Reading a drawing exchange file into a new project: the whole file is read
// before File New runs, so a damaged file leaves the open project as it was.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella {

class IImportDwg;

// What the last drawing import handed over with FileImportFromAutocad.
struct DrawingImportState {
    std::string exchangeFile;  // empty: the user is asked for the file
    float unitFactor = 0;      // the drawing's unit factor; 0 before any import
    // The import object of the last drawing import; none before one has run
    // (the drawing program does not run on this system).
    std::shared_ptr<IImportDwg> current;
};

// What the command asks of the windows.
struct ExchangeImportHooks {
    // The Open dialog ("Open Autocad File...", "Autocad File (*.qta)"); nullopt
    // when cancelled.
    std::function<std::optional<std::string>()> chooseFile;
    // The file's bytes; nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> readFile;
    // A message with an OK button and the program's title.
    std::function<void(const std::string& text)> inform;
    // File New on behalf of the reader (no template, no data windows); false
    // when its save question was cancelled.
    std::function<bool()> fileNew;
    // After the rows and tables are in place: shows the pipe data window.
    std::function<void()> imported;
};

enum class ExchangeImportOutcome {
    Imported,
    Cancelled,  // the file dialog or File New's save question
    NotRead,    // the message was shown; the open project is unchanged
};

// The command: the file (asked for when none was handed over), read whole,
// File New, the display units from the unit factor, the rows and settings, the
// engine's node table and the node handles. The handed-over file is forgotten
// whatever happens, so that the next use of the tool asks for a file.
ExchangeImportOutcome ImportExchangeFile(DrawingImportState& import, Project& project, ProgramState& state,
                                         const PipeLibrary& library, const std::filesystem::path& programFolder,
                                         const ExchangeImportHooks& hooks);

}  // namespace quella
