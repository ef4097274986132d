#pragma once
// The fire pump window as the main window's "ToolPumpDB" data window: its
// command opens the window in database mode (or fronts it when open).

#include "pump/fire_pump_window.h"
#include "services/window_links.h"

namespace quella {

class PumpDatabaseHost final : public DataWindowHost {
public:
    explicit PumpDatabaseHost(FirePumpWindow& window) : window_(window) {}
    bool IsOpen() const override { return window_.IsOpen(); }
    forms::Form* Form() override { return window_.IsOpen() ? &window_.form() : nullptr; }
    void Open() override { window_.OpenDatabaseMode(); }
    // At the program's end, before the save question.
    void Commit() override { window_.CommitForExit(); }

private:
    FirePumpWindow& window_;
};

}  // namespace quella
