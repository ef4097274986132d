#include "reports/windows/dxf_graph_command.h"

#include <filesystem>

#include "project/calculation_results.h"

namespace quella {

void RunDxfGraphCommand(const DxfGraphCommandContext& ctx)
{
    // Beside the project, named after it, as its PDF file is offered; an
    // untitled project's path is in the projects folder.
    const std::filesystem::path project(ctx.session.ProjectFilePath);
    std::string stem = project.stem().string();
    if (stem.empty()) stem = "Untitled";
    FileDialogRequest request;
    request.title = "Save as Autocad DXF File...";
    request.initialDir = project.has_parent_path() ? project.parent_path().string() : ctx.session.ProjectFolder;
    request.fileName = stem + ".dxf";
    request.filter = "Autocad DXF File (*.dxf)|*.dxf";
    request.defaultExt = "dxf";
    request.flags = FileFlags::HideReadOnly | FileFlags::OverwritePrompt;
    const FileDialogResult chosen = ctx.dialogs.showSave(request);
    if (!chosen.accepted || chosen.fileName.empty()) return;
    // The graph of the answers the report prints: the run's hydrant test beside its demand point.
    Project shown = ctx.project;
    AsTheRunPrints(shown, ctx.state.InputsChanged);
    const DxfExportResult r =
        ExportSupplyDemandGraphToDxf(chosen.fileName, shown.SystemData, ctx.state.UnitSystem, ctx.writer);
    if (!r.written)
        ctx.dialogs.msgBox(r.message, MsgButtons::OK,
                           r.message == DxfMetricRefusal ? MessageIcon::None : MessageIcon::Exclamation);
}

}  // namespace quella
