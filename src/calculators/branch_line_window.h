#pragma once
// "Branch Line K-Factor Calculator": a sprinkler and the pipe that feeds it as
// one K-factor at the branch line's inlet, recalculated at every change and
// handed to the K-factor field that asked.
#include "calculators/calculator_form.h"

namespace quella {

class BranchLineWindow final : public CalculatorForm {
public:
    explicit BranchLineWindow(CalculatorsContext& ctx);
    void Recalculate();
    // The material and nominal diameter (inch) the window shows, for the
    // fitting length calculator it opens.
    int Material() const;
    double DiameterInch();

private:
    void OnLoaded() override;
    void OnInputChanged(NumberBox* b) override;
    void OnHandBack() override;
    void OnTextKeyPress(forms::TextBox& box, int& key) override;
    void OnTextLostFocus(forms::TextBox& box) override;
    void ShowTextHints(forms::TextBox& box) override;
    bool busy_ = false;
};

}  // namespace quella
