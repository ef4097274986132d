#pragma once
// The drawing import joined to the main window: the tools
// ToolOpenAutocadDatafile ("Open Autocad File...") and CalculatedSizestoDWG,
// and the import library's events FileImportFromAutocad (the exchange file is
// read inside the event) and ExportError.
#include <filesystem>
#include <memory>

#include "app/windows/drawing_import_dialogs.h"
#include "components/event_passer.h"
#include "dwglink/core/drawing_program.h"
#include "dwglink/core/exchange_import.h"
#include "platform/dialogs/dialog_service.h"
#include "project/filecommands.h"
#include "settings/ini_file_handler.h"

namespace quella {

class MainWindow;

struct DrawingImportContext {
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    const PipeLibrary& pipeLibrary;
    std::filesystem::path programFolder;
    EventPasserHome& eventHome;
    // The import from a drawing (ToolReadFromDWG); without settings the tool
    // stays unjoined.
    INIFileHandler* settings = nullptr;
    std::string iniPath{};
    const DrawingProgramLocator* locator = nullptr;
    const ImportDwgFactory* factory = nullptr;
};

class DrawingImportLink final : public EventPasserSink {
public:
    DrawingImportLink(MainWindow& main, DrawingImportContext context);
    ~DrawingImportLink() override;
    DrawingImportLink(const DrawingImportLink&) = delete;
    DrawingImportLink& operator=(const DrawingImportLink&) = delete;

    DrawingImportState& State() { return import_; }

    // The exchange file command: the handed-over file, or the one the user picks.
    void ReadExchangeFile();
    void AssignCalculatedSizes();
    // ToolReadFromDWG: the options, then the edition dialog.
    void ReadFromDwg();
    // The edition dialog's OK: the drawing file, the save question, the
    // project windows closed, the edition's import object and its call.
    void SelectionMade(long argVersion);

    void FileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen) override;
    void ExportError() override;

private:
    void ShowAssignErrorMessage();

    MainWindow& main_;
    DrawingImportContext c_;
    DrawingImportState import_;
    ImportOptions options_;
    std::unique_ptr<SelectVersionDialog> selectVersion_;
    EventPasserRef passer_;
};

// The link lives as long as the returned object.
std::unique_ptr<DrawingImportLink> JoinDrawingImport(MainWindow& main, DrawingImportContext context);

}  // namespace quella
