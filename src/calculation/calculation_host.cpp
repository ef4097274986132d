#include "calculation/calculation_host.h"

#include "calculation/calculation_window.h"

namespace quella {

CalculationWindowHost::CalculationWindowHost(std::function<CalculationWindowContext()> makeContext,
                                             std::function<void(CalculationWindow&)> created)
    : makeContext_(std::move(makeContext)), created_(std::move(created))
{
}

CalculationWindowHost::~CalculationWindowHost() = default;

bool CalculationWindowHost::IsOpen() const { return window_ && window_->IsOpen(); }
forms::Form* CalculationWindowHost::Form() { return window_ ? &window_->form() : nullptr; }
void CalculationWindowHost::Open() { Window().Open(); }

void CalculationWindowHost::Commit()
{
    if (IsOpen()) window_->MyData_Put();
}

void CalculationWindowHost::Refill(int)
{
    if (IsOpen()) window_->Refill();
}

CalculationWindow& CalculationWindowHost::Window()
{
    if (!window_) {
        window_ = std::make_unique<CalculationWindow>(makeContext_());
        if (created_) created_(*window_);
    }
    return *window_;
}

}  // namespace quella
