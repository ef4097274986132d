#pragma once
// The main window's DXF graph command ("ToolDXF_Graph"): asks where to save
// the supply/demand graph as a DXF drawing and writes it, or tells why not.
#include "platform/dialogs/dialog_service.h"
#include "project/filecommands.h"
#include "project/records.h"
#include "reports/supply_demand_dxf.h"

namespace quella {

struct DxfGraphCommandContext {
    DialogService& dialogs;
    const Project& project;
    const ProgramState& state;
    const ProjectSession& session;
    // As the PDF file is written: through a link of the user's own, and in
    // the folder the walk judged, with its group.
    DxfFileWriter writer = WriteFileThroughOwnLinks;
};

// The save dialog: title "Save as Autocad DXF File...", the project's own
// folder, "<project base name>.dxf", asking before an existing file is replaced.
// Cancel writes nothing.
void RunDxfGraphCommand(const DxfGraphCommandContext& ctx);

}  // namespace quella
