#pragma once
// The report's sections, in composing order. Each writes through the context's
// canvas and follows the common section pattern of the page frame.
#include "reports/report_context.h"

namespace quella {

void ComposeTitlePage(ReportContext& ctx);
void ComposeGeneralProjectDataSection(ReportContext& ctx);
void ComposeNodeInputSection(ReportContext& ctx);
void ComposePipeInputSection(ReportContext& ctx);
void ComposePumpCurveSection(ReportContext& ctx);
void ComposeNodeGroupingsSection(ReportContext& ctx);
void ComposePipeOutputSection(ReportContext& ctx);
void ComposeSprinklerOutputSection(ReportContext& ctx);
void ComposeOutputSummarySection(ReportContext& ctx);
// In place of the output sections while the project holds no calculation's
// answers (never calculated, or a step since changed its network).
void ComposeNoResultsSection(ReportContext& ctx);
inline constexpr const char* NoResultsText =
    "The project holds no calculation results for its present network. Calculate the project again to report them.";

// The report's last section, the supply/demand graph (report_graph.cpp). While
// SupplyDemandGraphBuilt is false it composes nothing and the driver starts no
// page for it. It follows the common section pattern with the main title
// "Fire " + DischargeWord + " Output Data", reads ctx.SupplyPressureAtDemand
// (psi) and the report's copies, keeps its display-unit results in
// ctx.GraphSupplyPressureAtDemand and ctx.GraphDemandStartPressure, and may
// reach the engine's tables through ctx.engine.
extern const bool SupplyDemandGraphBuilt;
void ComposeSupplyDemandGraphSection(ReportContext& ctx);
// Said under the demand point data when the calculated residual pressure is
// below zero: the graph, which starts at zero pressure, cannot show the point.
inline constexpr const char* NegativeDemandPointText =
    "The demand point lies below the graph: the fire pump alone lifts the demand.";

}  // namespace quella
