/*
 * Ties the drawing import to the main window's commands and to the import library's events.
 * Reading from a drawing passes the options dialog, then the edition dialog, whose OK lands in
 * SelectionMade and calls the edition's import object. The exchange file is read either by command
 * or inside the event FileImportFromAutocad, which first stores the unit factor and the file path
 * in import_. The same import_ keeps the import object alive, so that calculated sizes can be
 * assigned to it later.
 */
#include "app/windows/drawing_import_link.h"

#include <fstream>
#include <sstream>

#include "app/windows/main_window.h"
#include "components/import_dwg.h"
#include "dwglink/core/assignment.h"
#include "project/exchange_file.h"
#include "services/wiring_report.h"

namespace quella {

// The registered commands and the passer hold this object's address, so it must stay in place and
// alive while either can still call it.
DrawingImportLink::DrawingImportLink(MainWindow& main, DrawingImportContext context)
    : main_(main), c_(std::move(context))
{
    c_.eventHome.EnsureCommonEventPasser();
    passer_ = c_.eventHome.GetCommonEventPasser();
    passer_.Connect(*this);
    main_.RegisterCommand(ToolCommand::ImportFromAutocad, "mnuFileImportFromAutocad_Click",
                          [this] { ReadExchangeFile(); });
    main_.RegisterCommand(ToolCommand::CalculatedSizesToDwg, "CalculatedSizestoDWG",
                          [this] { AssignCalculatedSizes(); });
    // ReadFromDwg dereferences both pointers without a test, so the command exists only when both
    // are set.
    if (c_.settings && c_.locator)
        main_.RegisterCommand(ToolCommand::ReadFromDwg, "ToolReadFromDWG", [this] { ReadFromDwg(); });
}

DrawingImportLink::~DrawingImportLink() { passer_.Disconnect(*this); }

// Lends ImportExchangeFile everything that touches a window or a dialog as hooks; the reading
// itself and the order of the hook calls are left to it.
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
    hooks.readFile = [](const std::string& path) { return ReadExchangeFileBytes(path); };
    hooks.inform = [this](const std::string& text) { c_.dialogs.msgBox(text, MsgButtons::OK, MessageIcon::None); };
    // Answers whether the import may go on. The flag marks the new project as made for an import
    // while FileNew runs, and a cancelled save question is cleared here so that it does not count
    // against the next command.
    hooks.fileNew = [this] {
        c_.session.ImportingDrawingData = true;
        main_.Files().FileNew();
        c_.session.ImportingDrawingData = false;
        if (!c_.session.SaveCancelled) return true;
        c_.session.SaveCancelled = false;
        return false;
    };
    // An open pipe data window is refilled in place; otherwise the tool opens one.
    hooks.imported = [this] {
        if (main_.IsWindowOpen(DataWindow::PipeData))
            main_.RefillWindow(DataWindow::PipeData, c_.state.UnitSystem);
        else
            main_.DispatchTool("ToolEnterEditPipeData");
    };
    ImportExchangeFile(import_, c_.project, c_.state, c_.pipeLibrary, c_.programFolder, hooks);
}

void DrawingImportLink::ReadFromDwg()
{
    ImportOptionsDialog options(main_.form().screen(), *c_.settings, c_.dialogs, c_.state.DecimalChar,
                                main_.KeyOfferer());
    options.setHelpContext = [this](int context) { main_.SetHelpContext(context); };
    const std::function<bool(int, int)> keys = main_.KeyOfferer();
    PublishUnsetLinks(options.form().widget(),
                      UnsetOf({{bool(options.setHelpContext), "setHelpContext"}, {bool(keys), "keyOfferer"}}));
    const std::optional<ImportOptions> chosen = options.ShowImportOptions(&main_.form());
    if (!chosen) return;
    // Stored before the edition dialog appears, because SelectionMade reads options_ from inside
    // that dialog's OK. After a Cancel the earlier choice stays.
    options_ = *chosen;
    // Made at the first use and kept, so the two handlers are attached once and an OK does not run
    // SelectionMade twice.
    if (!selectVersion_) {
        selectVersion_ = std::make_unique<SelectVersionDialog>(main_.form().screen(), *c_.locator, main_.KeyOfferer());
        selectVersion_->SelectionMade += [this](long& version) { SelectionMade(version); };
        selectVersion_->CloseWindow += [this] { selectVersion_->form().unload(); };
        const std::function<bool(int, int)> keys = main_.KeyOfferer();
        PublishUnsetLinks(selectVersion_->form().widget(), UnsetOf({{bool(keys), "keyOfferer"}}));
    }
    selectVersion_->ShowSelectVersion(&main_.form(), c_.iniPath);
}

void DrawingImportLink::SelectionMade(long argVersion)
{
    // The dialog instance stays: this runs inside its OK.
    if (selectVersion_) selectVersion_->form().unload();
    const std::string name =
        GetDrawingProgramProductName(argVersion, true) + " " + GetDrawingProgramEditionName(argVersion);
    FileDialogRequest request;
    request.title = "Open " + name + " Drawing...";
    request.initialDir = c_.session.ProjectFolder;
    request.fileName = "*.dwg";
    request.filter = name + " Drawing (*.dwg)|*.dwg";
    request.defaultExt = "dwg";
    request.flags = 6;
    request.owner = main_.form().widget();
    const FileDialogResult r = c_.dialogs.showOpen(request);
    if (!r.accepted) return;
    // The save question comes before the library runs, so that Cancel
    // imports nothing and leaves every window open.
    main_.Files().IsProjectOpenOrChanged();
    // The cancel is consumed here; left set, it would look like a cancel to the next command that
    // tests it.
    if (c_.session.SaveCancelled) {
        c_.session.SaveCancelled = false;
        return;
    }
    main_.UnloadProjectWindows();
    try {
        std::shared_ptr<IImportDwg> dwg = c_.factory ? c_.factory->CreateImportDwg(argVersion) : nullptr;
        if (!dwg) return;  // the edition's library is not installed
        // Kept beyond this call: AssignCalculatedSizes hands the same object to the assignment.
        import_.current = dwg;
        // Materials count from 1, so the vector has one place more and index 0 stays empty. Each
        // description is trimmed, then padded or cut to exactly 30 characters.
        std::vector<std::string> descriptions(PipeLibraryMaterials + 1);
        for (int m = 1; m <= PipeLibraryMaterials; ++m) {
            descriptions[m] = c_.pipeLibrary[m].Description.trimmed();
            descriptions[m].resize(30, ' ');
        }
        // Strips blanks at both ends. A name of blanks alone becomes empty: the first erase takes
        // everything, and in the second npos + 1 wraps to 0.
        std::string file = r.fileName;
        file.erase(0, file.find_first_not_of(' '));
        file.erase(file.find_last_not_of(' ') + 1);
        // Local copies, so nothing the call does to these arguments reaches options_, the session
        // or the state.
        bool colors = options_.changeColors, diameters = options_.excludeDiameters, ns = options_.includeNStdData,
             fittings = options_.excludeFittings, reposition = options_.repositionTags;
        float tag = options_.tagFactor;
        std::string folder = c_.session.ProjectFolder, deci = c_.state.DecimalChar;
        c_.state.CalculationCancelled = 0;
        dwg->FileImportFromDWG(file, import_.unitFactor, import_.exchangeFile, colors, diameters, ns, fittings, tag,
                               reposition, folder, descriptions, deci);
    } catch (...) {
        // Every failure of the library ends the command without a message.
    }
}

// The pointer handed over is null as long as no import object has been stored.
void DrawingImportLink::AssignCalculatedSizes()
{
    AssignCalculatedData(import_.current.get(), import_, c_.project, c_.state, [this] { ShowAssignErrorMessage(); });
}

void DrawingImportLink::FileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen)
{
    // Both values must be in import_ before ReadExchangeFile runs, since ImportExchangeFile gets
    // them from there.
    import_.unitFactor = argUnitFactor;
    import_.exchangeFile = argAutoCADFileToOpen;
    ReadExchangeFile();
}

void DrawingImportLink::ExportError() { ShowAssignErrorMessage(); }

void DrawingImportLink::ShowAssignErrorMessage()
{
    c_.dialogs.msgBox(AssignErrorText, MsgButtons::OK, MessageIcon::Exclamation, AssignErrorTitle);
}

std::unique_ptr<DrawingImportLink> JoinDrawingImport(MainWindow& main, DrawingImportContext context)
{
    return std::make_unique<DrawingImportLink>(main, std::move(context));
}

}  // namespace quella
