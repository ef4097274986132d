#include "reports/report_sections.h"

namespace quella {

// Stand-in until the supply/demand graph section is built.
const bool SupplyDemandGraphBuilt = false;

void ComposeSupplyDemandGraphSection(ReportContext& /*ctx*/) {}

}  // namespace quella
