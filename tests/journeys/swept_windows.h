#pragma once
// The windows of the composition with boxes a user types values into, each
// with the tool that opens it: the sweeps over every box walk these.

namespace quella::testing {

// A window of the program and the tool that opens it.
struct SweptWindow {
    const char* form;
    const char* tool;
};

inline constexpr SweptWindow kSweptWindows[] = {
    {"frmGPD", "ToolGPD"},
    {"frmEEPipeData", "ToolEnterEditPipeData"},
    {"frmNodalEditor", "ToolNodalEditor"},
    {"frmCalculation", "ToolCalculation"},
    {"frmEEPipeLibrary", "ToolPipeDB"},
    {"frmFirePump", "ToolPumpDB"},
    {"frmKFactCalc", "ToolSprinklerCalculator"},
    {"frmBranchLineCalc", "ToolBranchLineCalculator"},
};

}  // namespace quella::testing
