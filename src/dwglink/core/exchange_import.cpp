/*
 * Runs a drawing import from choosing the file to a project with rebuilt node tables. Reading and
 * parsing come first, so a cancelled choice or an unreadable file returns before the project is
 * touched.
 */
#include "dwglink/core/exchange_import.h"

#include "engine/engine.h"
#include "project/exchange_file.h"

namespace quella {

ExchangeImportOutcome ImportExchangeFile(DrawingImportState& import, Project& project, ProgramState& state,
                                         const PipeLibrary& library, const std::filesystem::path& programFolder,
                                         const ExchangeImportHooks& hooks)
{
    // The stored path is used up at once, so even a failed import leaves it empty and the next
    // call asks through chooseFile unless it is set again.
    std::string path = import.exchangeFile;
    import.exchangeFile.clear();
    if (path.empty()) {
        const std::optional<std::string> chosen = hooks.chooseFile ? hooks.chooseFile() : std::nullopt;
        if (!chosen || chosen->empty()) return ExchangeImportOutcome::Cancelled;
        path = *chosen;
    }
    const std::optional<std::string> bytes = hooks.readFile ? hooks.readFile(path) : std::nullopt;
    ExchangeReadResult read;
    if (bytes) {
        read = ParseExchangeFile(*bytes);
    } else {
        read.failure = ExchangeFailure::Unreadable;
        read.line = 1;
    }
    if (read.failure != ExchangeFailure::None) {
        if (hooks.inform) hooks.inform(read.Message());
        return ExchangeImportOutcome::NotRead;
    }
    // A false answer stops the import; a missing hook lets it go on.
    if (hooks.fileNew && !hooks.fileNew()) return ExchangeImportOutcome::Cancelled;
    // Set before ApplyImport, which receives state; otherwise the unit system stays as it was.
    if (ImportSwitchesToSI(import.unitFactor)) state.UnitSystem = 1;

    ApplyImport(read.data, project, library, state);
    // The node table from the rows, as the pipe data window's load builds it,
    // then the drawing handles of the nodes.
    QuietEngineLinks quiet;
    Engine engine(project, state, quiet.links(), programFolder);
    engine.CopyActivePipeRowsForCalculation();
    engine.BuildNodeAndPipeTables();
    // Must follow BuildNodeAndPipeTables, because the handles go into the node table built there.
    SetImportedNodeHandles(read.data, project);
    if (hooks.imported) hooks.imported();
    return ExchangeImportOutcome::Imported;
}

}  // namespace quella
