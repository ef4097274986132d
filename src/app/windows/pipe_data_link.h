#pragma once
// Joins the pipe data window (frmEEPipeData) to the main window: created the
// first time its tool opens it, then kept for the program run; the file
// commands commit and refill it, the units dialog switches it, the project
// data window relabels it, and the engine reaches it through the link returned.

#include "engine/interfaces.h"
#include "nodes/model/links.h"
#include "pipedata/pipedata_window.h"
#include "services/project_data_followers.h"

namespace quella {

class MainWindow;

class FirePumpLink;
class PumpRowsView;

// The engine's view of the window; valid while the main window lives. The
// context's links to the main window are filled in here.
PipeDataWindowLink& JoinPipeDataWindow(MainWindow& main, pipedata::PipeDataContext context,
                                       ProjectDataFollowers& followers);

// What the fire pump window meets of the pipe data window joined above: the rows
// it has drawn again, and where it hands itself in.
PumpRowsView& PipeDataPumpRows(PipeDataWindowLink& joined);
void JoinFirePumpToPipeData(PipeDataWindowLink& joined, FirePumpLink& firePump);

// The node editor joined to the pipe data window: the window's node-data
// changes and a calculation's pressures refresh the editor, and the editor's
// stores draw the window's rows again.
void JoinNodeEditorToPipeData(PipeDataWindowLink& joined, nodes::NodeEditorLink& editor);
nodes::NodeEditorCalls NodeEditorCallsOf(PipeDataWindowLink& joined);

// The engine's node table and calculation pipes built again from the pipe
// records, after a step that adds or deletes pipes; nothing is built while a
// free slot lies between used ones or a pipe joins a node to itself. A build
// drops the last calculation's answers, which no longer fit the network, so
// that no report or save shows them beside the new tables. The build's message
// (design areas missing) goes through `dialogs`.
std::function<void()> EngineTablesRebuild(Project& project, ProgramState& state, DialogService& dialogs,
                                          std::filesystem::path programFolder);

}  // namespace quella
