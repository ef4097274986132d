/*
 * Delays making the calculation window until it is first needed and passes the main window's
 * requests on to it. Commit and Refill act only on an open window and do not create one, while
 * Open and Window go through Made.
 */
#include "calculation/calculation_host.h"

#include "calculation/calculation_window.h"

namespace quella {

CalculationWindowHost::CalculationWindowHost(std::function<CalculationWindowContext()> makeContext,
                                             std::function<void(CalculationWindow&)> created)
    : makeContext_(std::move(makeContext)), created_(std::move(created))
{}

CalculationWindowHost::~CalculationWindowHost() = default;

void CalculationWindowHost::Commit()
{
    if (IsOpen()) window_->MyData_Put();
}

void CalculationWindowHost::Refill(int)
{
    if (IsOpen()) window_->Refill();
}

void CalculationWindowHost::Open() { Made().Open(); }
CalculationWindow& CalculationWindowHost::Window() { return Made(); }

std::unique_ptr<CalculationWindow> CalculationWindowHost::Create()
{
    // The context is asked for only now, when the window is really made.
    return std::make_unique<CalculationWindow>(makeContext_());
}

void CalculationWindowHost::Created()
{
    if (created_) created_(*window_);
}

}  // namespace quella
