#pragma once
// The windows of the composition with boxes a user types values into, each
// with the tool that opens it: the sweeps over every box walk these.

namespace quella::testing {

// How a window's values reach the program: straight into the project as a
// box is left, or only by the window's own Save.
enum class OwnSave { None, PipeLibraryTool, PumpButton };

// A window of the program, the tool that opens it, whether a page key scrolls
// its rows, its own Save, and whether its values past a bound are compared
// with their US twins kept in a saved project.
struct SweptWindow {
    const char* form;
    const char* tool;
    bool pagedRows;
    OwnSave save;
    bool limitsKept;
};

// The calculators keep no value past the window; the pipe library's Save
// refuses an entry at every low bound; the calculation window's focus, after a
// value past a bound, moves on after the click that reaches the next box.
inline constexpr SweptWindow kSweptWindows[] = {
    {"frmGPD", "ToolGPD", false, OwnSave::None, true},
    {"frmEEPipeData", "ToolEnterEditPipeData", true, OwnSave::None, true},
    {"frmNodalEditor", "ToolNodalEditor", true, OwnSave::None, true},
    {"frmCalculation", "ToolCalculation", false, OwnSave::None, false},
    {"frmEEPipeLibrary", "ToolPipeDB", false, OwnSave::PipeLibraryTool, false},
    {"frmFirePump", "ToolPumpDB", false, OwnSave::PumpButton, true},
    {"frmKFactCalc", "ToolSprinklerCalculator", false, OwnSave::None, false},
    {"frmBranchLineCalc", "ToolBranchLineCalculator", false, OwnSave::None, false},
};

}  // namespace quella::testing
