#pragma once
// The calculation window as the main window opens it: created at its first
// opening and kept for the rest of the program, so its own state outlives a
// closing, as a window's state does.
#include <functional>
#include <memory>

#include "calculation/calculation_context.h"
#include "services/window_links.h"

namespace quella {

class CalculationWindow;

class CalculationWindowHost final : public KeptWindowHost<CalculationWindow> {
public:
    // `created` sees the window once it is built (the composition tells what it left unjoined).
    explicit CalculationWindowHost(std::function<CalculationWindowContext()> makeContext,
                                   std::function<void(CalculationWindow&)> created = {});
    ~CalculationWindowHost() override;

    void Open() override;
    void Commit() override;
    void Refill(int unitSystem) override;

    CalculationWindow& Window();
    CalculationWindow* Existing() { return window_.get(); }

private:
    std::unique_ptr<CalculationWindow> Create() override;
    void Created() override;

    std::function<CalculationWindowContext()> makeContext_;
    std::function<void(CalculationWindow&)> created_;
};

}  // namespace quella
