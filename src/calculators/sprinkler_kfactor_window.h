#pragma once
// "Sprinkler K-Factor Calculator": Q = K·√P in three rows (K from P and Q,
// Q from K and P, P from Q and K), recalculated at every change; row 1's
// K-factor goes back to the K-factor field that asked.
#include "calculators/calculator_form.h"

namespace quella {

class SprinklerKFactorWindow final : public CalculatorForm {
public:
    explicit SprinklerKFactorWindow(CalculatorsContext& ctx);
    void Recalculate();

private:
    void OnLoaded() override;
    void OnInputChanged(NumberBox* b) override;
    void OnHandBack() override;
    bool busy_ = false;
};

}  // namespace quella
