#pragma once
// The three calculator windows, one instance each, and the entry point the
// help lists and the main window's tools open them through.
#include <memory>

#include "calculators/branch_line_window.h"
#include "calculators/fitting_length_window.h"
#include "calculators/sprinkler_kfactor_window.h"
#include "services/calculator_service.h"

namespace quella {

class CalculatorWindows final : public CalculatorService {
public:
    explicit CalculatorWindows(CalculatorsContext context);
    ~CalculatorWindows() override;

    void OpenCalculator(CalculatorKind kind, const HelpRequest& request) override;
    // The main window's tools: no asking field, nothing written back.
    void OpenFromTool(CalculatorKind kind) { OpenCalculator(kind, HelpRequest{}); }
    // The program ends: every calculator closes without writing back.
    void CloseAll();

    FittingLengthWindow& FittingLength() { return *fitting_; }
    SprinklerKFactorWindow& SprinklerKFactor() { return *sprinkler_; }
    BranchLineWindow& BranchLine() { return *branch_; }

private:
    CalculatorsContext ctx_;
    std::unique_ptr<FittingLengthWindow> fitting_;
    std::unique_ptr<SprinklerKFactorWindow> sprinkler_;
    std::unique_ptr<BranchLineWindow> branch_;
};

}  // namespace quella
