#include "app/windows/drawing_import_link.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/windows/main_window.h"
#include "dwglink/core/assignment.h"

namespace quella {

std::shared_ptr<DrawingImportState> JoinDrawingImport(MainWindow& main, DrawingImportContext context)
{
    auto import = std::make_shared<DrawingImportState>();
    main.RegisterCommand(ToolCommand::ImportFromAutocad, "mnuFileImportFromAutocad_Click", [&main, import, c = context] {
        ExchangeImportHooks hooks;
        hooks.chooseFile = [&c, &main]() -> std::optional<std::string> {
            FileDialogRequest request;
            request.title = "Open Autocad File...";
            request.initialDir = c.session.ProjectFolder;
            request.fileName = "*.qta";
            request.filter = "Autocad File (*.qta)|*.qta";
            request.defaultExt = "qta";
            request.flags = 6;
            request.owner = main.form().widget();
            const FileDialogResult r = c.dialogs.showOpen(request);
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
        hooks.inform = [&c](const std::string& text) { c.dialogs.msgBox(text, MsgButtons::OK, MsgIcon::None); };
        hooks.fileNew = [&c, &main] {
            c.session.ImportingDrawingData = true;
            main.Files().FileNew();
            c.session.ImportingDrawingData = false;
            if (!c.session.SaveCancelled) return true;
            c.session.SaveCancelled = false;
            return false;
        };
        hooks.imported = [&main, &c] {
            if (main.IsWindowOpen(DataWindow::PipeData))
                main.RefillWindow(DataWindow::PipeData, c.state.UnitSystem);
            else
                main.DispatchTool("ToolEnterEditPipeData");
        };
        ImportExchangeFile(*import, c.project, c.state, c.pipeLibrary, c.programFolder, hooks);
    });
    main.RegisterCommand(ToolCommand::CalculatedSizesToDwg, "CalculatedSizestoDWG", [import, c = context] {
        AssignCalculatedData(import->current.get(), *import, c.project, c.state, [&c] {
            c.dialogs.msgBox(AssignErrorText, MsgButtons::OK, MsgIcon::Exclamation, AssignErrorTitle);
        });
    });
    return import;
}

}  // namespace quella
