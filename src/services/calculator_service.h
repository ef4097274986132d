#pragma once
// The calculators a help list opens: its OK or Branch Line button hands the
// asking field's request on, and the calculator writes its result back through
// that request's reply when it closes. A request without a key (a main-window
// tool) writes nothing back.
#include "services/help_service.h"

namespace quella {

enum class CalculatorKind { FittingLength, SprinklerKFactor, BranchLineKFactor };

class CalculatorService {
public:
    virtual ~CalculatorService() = default;
    // Shows the calculator; one already open only comes to the front and keeps
    // the field it was first asked for.
    virtual void OpenCalculator(CalculatorKind kind, const HelpRequest& request) = 0;
};

}  // namespace quella
