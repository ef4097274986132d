#include "app/windows/drawing_import_link.h"

#include <fstream>
#include <sstream>

#include "app/windows/main_window.h"
#include "dwglink/core/assignment.h"

namespace quella {

DrawingImportLink::DrawingImportLink(MainWindow& main, DrawingImportContext context)
    : main_(main), c_(std::move(context))
{
    c_.eventHome.EnsureCommonEventPasser();
    passer_ = c_.eventHome.GetCommonEventPasser();
    passer_.Connect(*this);
    main_.RegisterCommand(ToolCommand::ImportFromAutocad, "mnuFileImportFromAutocad_Click", [this] { ReadExchangeFile(); });
    main_.RegisterCommand(ToolCommand::CalculatedSizesToDwg, "CalculatedSizestoDWG", [this] { AssignCalculatedSizes(); });
}

DrawingImportLink::~DrawingImportLink() { passer_.Disconnect(*this); }

void DrawingImportLink::ReadExchangeFile()
{
    ExchangeImportHooks hooks;
    hooks.chooseFile = [this]() -> std::optional<std::string> {
        FileDialogRequest request;
        request.title = "Open Autocad File...";
        request.initialDir = c_.session.ProjectFolder;
        request.fileName = "*.qta";
        request.filter = "Autocad File (*.qta)|*.qta";
        request.defaultExt = "qta";
        request.flags = 6;
        request.owner = main_.form().widget();
        const FileDialogResult r = c_.dialogs.showOpen(request);
        if (!r.accepted) return std::nullopt;
        return r.fileName;
    };
    hooks.readFile = [](const std::string& path) -> std::optional<std::string> {
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    hooks.inform = [this](const std::string& text) { c_.dialogs.msgBox(text, MsgButtons::OK, MsgIcon::None); };
    hooks.fileNew = [this] {
        c_.session.ImportingDrawingData = true;
        main_.Files().FileNew();
        c_.session.ImportingDrawingData = false;
        if (!c_.session.SaveCancelled) return true;
        c_.session.SaveCancelled = false;
        return false;
    };
    hooks.imported = [this] {
        if (main_.IsWindowOpen(DataWindow::PipeData))
            main_.RefillWindow(DataWindow::PipeData, c_.state.UnitSystem);
        else
            main_.DispatchTool("ToolEnterEditPipeData");
    };
    ImportExchangeFile(import_, c_.project, c_.state, c_.pipeLibrary, c_.programFolder, hooks);
}

void DrawingImportLink::AssignCalculatedSizes()
{
    AssignCalculatedData(import_.current.get(), import_, c_.project, c_.state, [this] { ShowAssignErrorMessage(); });
}

void DrawingImportLink::FileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen)
{
    import_.unitFactor = argUnitFactor;
    import_.exchangeFile = argAutoCADFileToOpen;
    ReadExchangeFile();
}

void DrawingImportLink::ExportError() { ShowAssignErrorMessage(); }

void DrawingImportLink::ShowAssignErrorMessage()
{
    c_.dialogs.msgBox(AssignErrorText, MsgButtons::OK, MsgIcon::Exclamation, AssignErrorTitle);
}

std::unique_ptr<DrawingImportLink> JoinDrawingImport(MainWindow& main, DrawingImportContext context)
{
    return std::make_unique<DrawingImportLink>(main, std::move(context));
}

}  // namespace quella
