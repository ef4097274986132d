#pragma once
// The pipe data window in the unit system switch: it shows the records again in
// the new system's units, keeping its page; no box text is converted.
#include <string>

#include "pipedata/pipedata_window.h"
#include "services/unit_switch.h"

namespace quella::pipedata {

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
        if (!window_.IsOpen()) return;
        // Kept as the window's last focus too: the activation that follows the
        // dialog's closing gives the focus to that control.
        forms::TextBox& box = window_.Box(RowBox::BNodeNumber, window_.CurrentRow);
        window_.LastFocusedControl = &box;
        box.SetFocus();
    }

private:
    PipeDataWindow& window_;
};

}  // namespace quella::pipedata
