#pragma once
// "Additional Fitting Length Calculator": the length of straight pipe that
// loses the head a non-standard fitting loses, handed to the pipe row or the
// branch-line calculator that asked.
#include "calculators/calculator_form.h"

namespace quella {

namespace forms {
class OptionButton;
}

class FittingLengthWindow final : public CalculatorForm {
public:
    explicit FittingLengthWindow(CalculatorsContext& ctx);

    void Calculate();
    forms::OptionButton& Method(int i) { return *method_[static_cast<std::size_t>(i)]; }
    forms::CommandButton& CalculateButton() { return *calculate_; }

    // The inside diameter (inch) to start with for the asking field; 0 for none.
    std::function<double(const HelpRequest&)> startDiameterOf;

private:
    void OnLoaded() override;
    void OnHandBack() override;
    void OnTextLostFocus(forms::TextBox&) override {}

    std::array<forms::OptionButton*, 2> method_{};
    forms::CommandButton* calculate_ = nullptr;
};

inline constexpr const char* NotPositiveText = "All values must be greater than zero.  Please try again.";
inline constexpr const char* NotPositiveTitle = "Values must be greater than zero";
inline constexpr const char* NoRoughnessText = "You need to enter a value for roughness.";
inline constexpr const char* InvalidDiameterText =
    "Invalid Diameter entered for given pipe section.  Please check the inputs and try again.";
inline constexpr const char* InvalidDiameterTitle = "Invalid Pipe Diameter";
inline constexpr const char* NotSettledText =
    "The friction factor did not settle for these values.  Please check the inputs and try again.";

}  // namespace quella
