#pragma once
// What the calculation window's option controls hold, and its exchange with
// CalculationData: the load fills the controls from the record, the commit
// stores them back (with the pump search and the inflow pressure rule). The
// numeric boxes are kept as values in their base units; a box's text is only
// ever written from its value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calculation/core/option_fields.h"
#include "project/records.h"

namespace quella::calc {

struct CalculationOptions {
    std::string comment;
    std::array<double, field::Count> values{};  // base units
    bool demand = false;
    bool supply = false;
    bool useMaximumImbalance = false;
    bool useAverageImbalance = false;
    int automaticPeaking = 0;  // check box values 0 or 1
    int residualEstimates = 0;
    int warnFrictionLoss = 0;
    int noDiameterIncrease = 0;
    int convergeFlowImbalance = 0;
    // The inflow node labels; 0 shows an empty label.
    std::int16_t inflowNode1 = 0;
    std::int16_t inflowNode2 = 0;
    std::int16_t inflowNode3 = 0;
};

// A check box shows a stored value of 0 or 1; anything else shows unchecked.
int CheckValueOf(std::int16_t stored);

// The first active pipe row (the rows a calculation copies) marked as inflow
// with both node texts, the beginning tested first: its node number; nullopt
// when no row is so marked.
std::optional<std::int16_t> FirstMarkedInflowNode(const Project& project);

// The controls as the record gives them (US units). The inflow node label shows
// RealFirstInflowNodeNumber while a calculation row is marked as inflow. An
// imbalance box is filled only when its choice is set.
CalculationOptions LoadOptions(const Project& project);

// What the commit needs to know of the run it may be part of.
struct CommitContext {
    bool runInProgress = false;       // the run has validated the options and solves now
    bool calculationRunning = false;  // CalculationInProgress: results belong to the run
    bool savingProject = false;
};

// The window's own state that outlives one commit.
struct CommitState {
    float pumpBoostPressure = 0;  // psi, the fixed pressure of the network's pump
    float reportPumpBoost = 0;    // what the report subtracts
};

// The pump in the calculation rows: PumpCurveActive -1 for a pump on its curve,
// else the pump's fixed pressure (the last matching row's); no pump gives 0.
void SearchPump(const Project& project, ProgramState& state, CommitState& commit);

// Stores the controls into CalculationData: the comment (trimmed, cut or padded to
// 100 characters), the values, the modes and checks, the inflow node of the label
// (Supply only), the residual pressures by the run rule, and the density into
// SystemData. PumpCurveActive and the pump boost come from the calculation rows.
// ConvergeToFlowImbalance is kept during a run (its check box stores at its click).
// Results are never read back: they come only from the engine.
void CommitOptions(const CalculationOptions& options, Project& project, ProgramState& state, CommitState& commit,
                   const CommitContext& context);

}  // namespace quella::calc
