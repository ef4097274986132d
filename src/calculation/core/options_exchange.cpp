/*
 * Carries the option values between the project's calculation record and a plain
 * CalculationOptions, with LoadOptions reading and CommitOptions writing. Loading reduces
 * contradicting mode flags to one choice and clears the limit of the criterion not in use.
 * Committing writes the choices back as -1 or 0, runs the pump search and lets the run state
 * decide which residual pressures are stored. The pump's outcome goes into ProgramState and
 * CommitState, which the caller owns.
 */
#include "calculation/core/options_exchange.h"

#include <algorithm>

#include "engine/pump.h"
#include "project/numbers.h"

namespace quella::calc {

namespace {

std::int16_t NodeNumberOf(const std::string& text)
{
    // Halves go to the even neighbour, and a number ToInteger has no result for becomes node 0.
    return ToInteger(RoundHalfEven(TextToDouble(Trim(text)))).value_or(0);
}

}  // namespace

// Modes in the record are stored as -1 and 0 but check boxes as 0 and 1, so a stored -1 reads as
// unchecked here.
int CheckValueOf(std::int16_t stored) { return stored == 0 || stored == 1 ? stored : 0; }

std::optional<std::int16_t> FirstMarkedInflowNode(const Project& project)
{
    // The active pipe rows themselves, as the calculation copies them: a mark
    // moved since the last copy is seen at once.
    const int n = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    // Rows count from 1 and element 0 is skipped. With an empty vector n is -1 and the loop does
    // not run.
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& r = project.PipeDataRows[i];
        // A row needs both node texts even when the marked end alone would give the number.
        if (r.Active != -1 || Trim(r.BegNode).empty() || Trim(r.EndNode).empty()) continue;
        if (r.BegIsInflow == 1) return NodeNumberOf(r.BegNode);
        if (r.EndIsInflow == 1) return NodeNumberOf(r.EndNode);
    }
    return std::nullopt;
}

CalculationOptions LoadOptions(const Project& project)
{
    const CalculationRecord& cd = project.CalculationData;
    CalculationOptions o;
    o.comment = Trim(cd.CalculationComment.str());
    for (int f = 0; f < field::Count; ++f) o.values[static_cast<std::size_t>(f)] = MemberValue(cd, f);
    // Option buttons of one frame: the one the load sets last wins.
    o.supply = cd.SupplyMode != 0;
    // If the record has both modes set, supply wins; if it has neither, both stay false.
    o.demand = cd.DemandMode != 0 && !o.supply;
    o.useAverageImbalance = cd.UseAverageImbalance != 0;
    o.useMaximumImbalance = cd.UseMaxImbalance != 0 && !o.useAverageImbalance;
    // Without a choice the window selects the maximum criterion.
    if (!o.useMaximumImbalance && !o.useAverageImbalance) o.useMaximumImbalance = true;
    // An imbalance box is filled only when its choice is set in the record; the
    // chosen button empties the other one.
    o.values[field::MaximumImbalance] =
        o.useMaximumImbalance && cd.UseMaxImbalance != 0 ? cd.MaxNodePressureImbalance : 0.0;
    // No second look at the record is needed, because useAverageImbalance is true only when the
    // record has it set. The maximum may have been chosen by default, hence the extra test above.
    o.values[field::AverageImbalance] = o.useAverageImbalance ? cd.AverageNodePressureImbalance : 0.0;
    o.automaticPeaking = cd.AutomaticPeaking;
    o.residualEstimates = cd.UseResidualPressureEstimates;
    o.warnFrictionLoss = cd.WarnNonAutosizedFrictionLoss <= 1 && cd.WarnNonAutosizedFrictionLoss >= 0
                             ? cd.WarnNonAutosizedFrictionLoss
                             : 0;
    o.noDiameterIncrease = cd.NoDiameterIncreaseDownstream <= 1 && cd.NoDiameterIncreaseDownstream >= 0
                               ? cd.NoDiameterIncreaseDownstream
                               : 0;
    o.convergeFlowImbalance = CheckValueOf(cd.ConvergeToFlowImbalance);
    // The search only decides whether a label is shown; the number comes from
    // RealFirstInflowNodeNumber. The optional is tested for presence, so a marked node numbered 0
    // also counts.
    o.inflowNode1 = FirstMarkedInflowNode(project) ? project.RealFirstInflowNodeNumber : 0;
    o.inflowNode2 = cd.InflowNodes[1];
    o.inflowNode3 = cd.InflowNodes[2];
    return o;
}

void SearchPump(const Project& project, ProgramState& state, CommitState& commit)
{
    const RowPump pump = FindRowPump(project);
    if (pump.onCurve) state.PumpCurveActive = -1;
    // The test reads the state and not the search result, so a PumpCurveActive of -1 from before
    // the call also gives a boost of 0.
    commit.pumpBoostPressure = state.PumpCurveActive == -1 ? 0.0f : pump.constantBoost;
    commit.reportPumpBoost = commit.pumpBoostPressure;
}

void CommitOptions(const CalculationOptions& o, Project& project, ProgramState& state, CommitState& commit,
                   const CommitContext& context)
{
    CalculationRecord& cd = project.CalculationData;
    cd.CalculationComment = Trim(o.comment);
    cd.MinHMDPressure = static_cast<float>(o.values[field::MinHMDPressure]);
    cd.MinDesiredDensity = static_cast<float>(o.values[field::MinimumDesiredDensity]);
    // In demand mode the record keeps the first inflow node it had.
    if (o.supply) cd.InflowNodes[0] = o.inflowNode1;
    cd.InflowNodes[1] = o.inflowNode2;
    cd.InflowNodes[2] = o.inflowNode3;

    SearchPump(project, state, commit);

    // The pressures as given: the run adds a constant pump's boost in the
    // solve, so that nothing the window stores carries it.
    if (context.runInProgress && o.supply) {
        // InflowResidualPressure1 to 3 are consecutive field numbers, so k = 2 reads field 4, the
        // third pressure.
        for (int k = 0; k < 3; ++k)
            cd.InflowResidualPressure[static_cast<std::size_t>(k)] =
                o.values[static_cast<std::size_t>(field::InflowResidualPressure1 + k)];
    } else if (o.demand || !context.runInProgress) {
        // Pressures 2 and 3 keep their recorded values here. During a run with neither mode set,
        // no branch applies and the three pressures stay as they were.
        cd.InflowResidualPressure[0] = o.values[field::InflowResidualPressure1];
    }

    // Goes through SetMemberValue for its rounding to a whole number: 2.5 is stored as 2.
    SetMemberValue(cd, field::InitialDampingFactor, o.values[field::InitialDampingFactor]);
    SetMemberValue(cd, field::MinimumDampingFactor, o.values[field::MinimumDampingFactor]);
    cd.DemandMode = o.demand ? -1 : 0;
    cd.SupplyMode = o.supply ? -1 : 0;
    cd.AutomaticPeaking = static_cast<std::int16_t>(o.automaticPeaking);
    cd.UseResidualPressureEstimates = static_cast<std::int16_t>(o.residualEstimates);
    cd.UseMaxImbalance = o.useMaximumImbalance ? -1 : 0;
    cd.UseAverageImbalance = o.useAverageImbalance ? -1 : 0;
    // The limit LoadOptions cleared for the unused criterion is written back as 0 unless its value
    // was changed in between.
    cd.MaxNodePressureImbalance = o.values[field::MaximumImbalance];
    cd.AverageNodePressureImbalance = o.values[field::AverageImbalance];
    cd.MaxAllowableWaterVelocity = o.values[field::MaximumVelocity];
    cd.MaxAllowableFrictionLoss = o.values[field::MaximumFrictionLoss];
    cd.WarnNonAutosizedFrictionLoss = static_cast<std::int16_t>(o.warnFrictionLoss);
    cd.NoDiameterIncreaseDownstream = static_cast<std::int16_t>(o.noDiameterIncrease);
    for (int g = 0; g <= 10; ++g) {
        cd.MinDiameterForTypeGroup[static_cast<std::size_t>(g)] =
            o.values[static_cast<std::size_t>(field::TypeGroupMin(g))];
        cd.MaxDiameterForTypeGroup[static_cast<std::size_t>(g)] =
            o.values[static_cast<std::size_t>(field::TypeGroupMax(g))];
    }

    // Taken from the record after the narrowing to Single above, so both places start from the
    // same rounded density.
    project.SystemData.MinimumDesiredDensity = cd.MinDesiredDensity;
    if (!context.calculationRunning) cd.ConvergeToFlowImbalance = static_cast<std::int16_t>(o.convergeFlowImbalance);
}

}  // namespace quella::calc
