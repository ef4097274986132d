#pragma once
// The field handlers of the pipe rows: key filters, write-through to the
// record, focus hints, leaving rules and pickers of the 21 row box arrays, the
// status buttons and the pickers. Install connects them to a window once, at
// its construction; whatever state they keep is handed to the window with
// KeepPart and lives as long as the window.
namespace quella::pipedata {

class PipeDataWindow;

class RowFieldHandlers {
public:
    static void Install(PipeDataWindow& window);
};

}  // namespace quella::pipedata
