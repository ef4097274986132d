#pragma once
// How the pipe data window joins the program: as the main window's data window
// for its tool, and as the engine's pipe data window link. The window itself
// lives for the program run; these only hand on.
#include <string>

#include "app/services/unit_switch.h"
#include "app/windows/window_links.h"
#include "engine/interfaces.h"
#include "pipedata/pipedata_window.h"

namespace quella::pipedata {

class PipeDataHost final : public DataWindowHost {
public:
    explicit PipeDataHost(PipeDataWindow& window) : window_(window) {}
    bool IsOpen() const override { return window_.IsOpen(); }
    forms::Form* Form() override { return &window_.form(); }
    void Open() override { window_.Open(); }
    void Commit() override { window_.Commit(); }
    void Refill(int) override { window_.Refill(); }

private:
    PipeDataWindow& window_;
};

// The calculation's words reach the window only while it is open.
class PipeDataEngineLink final : public PipeDataWindowLink {
public:
    explicit PipeDataEngineLink(PipeDataWindow& window) : window_(window) {}
    void SetFocus() override
    {
        if (window_.IsOpen()) window_.Open();
    }
    void FocusFirstBeginNode() override
    {
        if (window_.IsOpen()) window_.Box(RowBox::BNodeNumber, 1).SetFocus();
    }
    void SendCommand(const std::string& word) override
    {
        if (window_.IsOpen()) window_.SendCommand(word);
    }
    std::string DiameterUnitText() const override { return window_.Units().Shown(UnitColumn::Diameter); }
    double DiameterFromInch(double inch) const override
    {
        return window_.Units().FromBase(UnitColumn::Diameter, inch);
    }

private:
    PipeDataWindow& window_;
};

// The unit system switch: the window shows the records again in the new
// system's units, keeping its page; no box text is converted.
class PipeDataUnitSwitch final : public UnitSwitchWindow {
public:
    explicit PipeDataUnitSwitch(PipeDataWindow& window) : window_(window) {}
    UnitWindowKind UnitKind() const override { return UnitWindowKind::PipeData; }
    void Commit() override { window_.Commit(); }
    void ConvertSelectors(int) override {}
    void Refill() override { window_.Refill(); }
    void PostCommand(const std::string& word) override { window_.SendCommand(word); }
    int DisplayRows() const override { return window_.RowsPerPage(); }
    void TakeFocusAfterUnitSwitch() override
    {
        if (window_.IsOpen()) window_.Box(RowBox::BNodeNumber, window_.CurrentRow).SetFocus();
    }

private:
    PipeDataWindow& window_;
};

}  // namespace quella::pipedata
