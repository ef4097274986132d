#include "reports/windows/dxf_graph_command.h"

#include "project/paths.h"

namespace quella {

void RunDxfGraphCommand(const DxfGraphCommandContext& ctx)
{
    FileDialogRequest request;
    request.title = "Save as Autocad DXF File...";
    request.initialDir = ctx.session.ProjectFolder;
    request.fileName = GetFileBaseName(ctx.session.ProjectFilePath) + ".dxf";
    request.filter = "Autocad DXF File (*.dxf)|*.dxf";
    request.defaultExt = "dxf";
    request.flags = FileFlags::HideReadOnly | FileFlags::OverwritePrompt;
    const FileDialogResult chosen = ctx.dialogs.showSave(request);
    if (!chosen.accepted || chosen.fileName.empty()) return;
    const DxfExportResult r =
        ExportSupplyDemandGraphToDxf(chosen.fileName, ctx.project.SystemData, ctx.state.UnitSystem, ctx.writer);
    if (!r.written)
        ctx.dialogs.msgBox(r.message, MsgButtons::OK,
                           r.message == DxfMetricRefusal ? MessageIcon::None : MessageIcon::Exclamation);
}

}  // namespace quella
