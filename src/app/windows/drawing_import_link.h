#pragma once
// The drawing exchange file joined to the main window: the tools
// ToolOpenAutocadDatafile ("Open Autocad File...") and CalculatedSizestoDWG.
#include <filesystem>
#include <memory>

#include "dwglink/core/exchange_import.h"
#include "platform/dialogs/dialog_service.h"
#include "project/filecommands.h"

namespace quella {

class MainWindow;

struct DrawingImportContext {
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    const PipeLibrary& pipeLibrary;
    std::filesystem::path programFolder;
};

// The import state lives as long as the returned object.
std::shared_ptr<DrawingImportState> JoinDrawingImport(MainWindow& main, DrawingImportContext context);

}  // namespace quella
