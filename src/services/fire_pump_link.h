#pragma once
// The seam between the pipe data window and the fire pump window. The fire pump
// window implements FirePumpLink; the pipe data window calls it for a row whose
// material is "P" and asks it whether it is open, to keep it in front. The pipe
// data window implements PumpRowsView, through which the fire pump window has
// the shown rows drawn again after it changed the pump rows' records.

namespace quella {

class FirePumpLink {
public:
    virtual ~FirePumpLink() = default;
    // A displayed row's material is "P" (its loss button, its material becoming
    // "P", a help window closing over it): opens the fire pump window in apply
    // mode, or gives it the focus when it is open.
    virtual void OpenForPumpRow() = 0;
    // From the end of the window's opening until its closing.
    virtual bool IsFirePumpWindowOpen() const = 0;
    // Gives the open window the focus (the pipe data window, activated while
    // the fire pump window is open, hands the focus back).
    virtual void FrontFirePumpWindow() = 0;
};

class PumpRowsView {
public:
    virtual ~PumpRowsView() = default;
    virtual bool IsPipeDataWindowOpen() const = 0;
    // The records of the pipe rows changed (the pump rows' loss): the window
    // shows its rows again from the records, setting no change mark.
    virtual void RedrawPipeRows() = 0;
};

}  // namespace quella
