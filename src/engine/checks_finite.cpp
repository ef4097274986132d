// Numbers the solver cannot work with: a value that is not finite (NaN or
// infinite, as a damaged file or a stray calculation can leave them), a K-factor
// text that is neither a number nor one of the K-factor words, values far
// outside what the options allow, and values no sprinkler network can hold.
// Each is refused before the run starts, with a message naming the pipe, the
// node or the option. So is a network with more nodes than the node table (and
// the project file) can hold.
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"
#include "project/pipetotals.h"

namespace quella {

namespace {

bool Finite(double v) { return std::isfinite(v); }

const char* const FiniteTail =
    " is not a number that can be calculated.  You must enter a finite value for "
    "calculations to proceed.";

bool IsKFactorWord(const std::string& t) { return t.empty() || t == "Dflt" || t == "None" || t == "Inact"; }

// What a sprinkler network can hold, in the stored units, with room to spare
// above what the data windows let the user type: a value beyond is a damaged
// file or a stray import, and the solve would end in absurd pressures.
struct Bounds {
    double low, high;
    const char* unit;  // after the number, or empty
};
constexpr Bounds ElevationBounds{-10000, 10000, " ft"};
constexpr Bounds LengthBounds{0, 100000, " ft"};
constexpr Bounds DiameterBounds{0, 100, " in"};
constexpr Bounds KFactorBounds{0, 1000, ""};

// Empty when the value lies within its bounds, else the message.
std::string OutOfBounds(float value, const Bounds& b, const std::string& what, const std::string& decimalChar)
{
    if (value >= b.low && value <= b.high) return {};
    return what + " is " + SingleToText(value, decimalChar) + b.unit +
           ", which no sprinkler network can have.  You must enter a value from " + DoubleToText(b.low) + " to " +
           DoubleToText(b.high) + b.unit + " for calculations to proceed.";
}

// As a negative sprinkler area is told, for a value of the project data.
std::string NegativeMessage(const std::string& name)
{
    std::string capital = name;
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    return capital + " is negative.  You must enter " + (name[0] == 'i' || name[0] == 'o' ? "an " : "a ") + name +
           " as a value greater than or equal to zero for calculations to proceed.";
}

}  // namespace

int Engine::CheckFiniteInputs()
{
    Project& pj = project_;
    const int rows = RowLimit(pj);
    const std::string dc = state_.DecimalChar;
    auto inputError = [&](const std::string& text) {
        Say(text, MessageIcon::Information, "Input Data Error");
        return 1;
    };
    auto rowError = [&](const std::string& text) {
        inputError(text);
        links_.pipeData.SetFocus();
        return 1;
    };

    // The node table holds no more nodes than the project file: a run must not
    // leave a project that can no longer be saved.
    if (const int nodes = NetworkNodeCount(pj, rows, {}, true); nodes > MaxNetworkNodes)
        return rowError(NodeCapacityMessage(nodes));

    for (int i = 1; i <= rows; ++i) {
        const PipeDataRow& p = pj.PipeDataRows[i];
        if (p.Active == 0 || Trim(p.BegNode).empty() || Trim(p.EndNode).empty()) continue;
        const std::string pipe = " of pipe #" + std::to_string(i);
        for (const auto& [value, what] : {std::pair<float, const char*>{p.Diameter, "The diameter"},
                                          {p.Length, "The length"},
                                          {p.MeterLoss, "The device loss"},
                                          {p.NonStdFittingLength, "The non-standard fitting length"},
                                          {p.TotalEquivLength, "The total equivalent length"}})
            if (!Finite(value)) return rowError(what + pipe + FiniteTail);
        std::string bad = OutOfBounds(p.Length, LengthBounds, "The length" + pipe, dc);
        if (bad.empty())
            bad = OutOfBounds(p.NonStdFittingLength, LengthBounds, "The non-standard fitting length" + pipe, dc);
        // A diameter not given is sized; a device's diameter is not used.
        if (bad.empty() && p.DiameterGiven != 0 && p.Material < MaterialMeter)
            bad = OutOfBounds(p.Diameter, DiameterBounds, "The diameter" + pipe, dc);
        if (!bad.empty()) return rowError(bad);
        // The pump curve gives the boost of a fire pump whose loss is not fixed.
        if (p.Material == MaterialFirePump && p.MeterLoss == PumpCurveMarker &&
            pj.CalculationData.PumpCoefficients[0] < 0)
            return rowError("The fire pump curve" + pipe + " gives a pressure boost of " +
                            DoubleToText(pj.CalculationData.PumpCoefficients[0], dc) +
                            " psi at no flow.  A pump curve must give a boost of 0 psi or more at no flow for "
                            "calculations to proceed.");
        for (int end = 0; end < 2; ++end) {
            const bool b = end == 0;
            const std::string node =
                " of node " + Trim(b ? p.BegNode : p.EndNode) + " (pipe #" + std::to_string(i) + ")";
            for (const auto& [value, what] :
                 {std::pair<float, const char*>{b ? p.BegElevation : p.EndElevation, "The elevation"},
                  {b ? p.BegSprinklerArea : p.EndSprinklerArea, "The sprinkler area"},
                  {b ? p.BegNonSprinklerFlow : p.EndNonSprinklerFlow, "The non-sprinkler flow"},
                  {b ? p.BegPressureEstimate : p.EndPressureEstimate, "The pressure estimate"}})
                if (!Finite(value)) return rowError(what + node + FiniteTail);
            if (const std::string bad =
                    OutOfBounds(b ? p.BegElevation : p.EndElevation, ElevationBounds, "The elevation" + node, dc);
                !bad.empty())
                return rowError(bad);
            const std::string k = BlankTrimmed(b ? p.BegKFactor : p.EndKFactor);
            if (IsKFactorWord(k)) continue;
            if (!IsNumeric(k, state_.DecimalChar))
                return rowError("The K-Factor \"" + k + "\"" + node +
                                " is not a number.  You must enter a K-Factor as a number, Dflt, None or Inact for "
                                "calculations to proceed.");
            // The calculation keeps K-factors as Singles.
            const float kValue = static_cast<float>(TextToDouble(k, state_.DecimalChar));
            if (!Finite(kValue)) return rowError("The K-Factor" + node + FiniteTail);
            if (const std::string bad = OutOfBounds(kValue, KFactorBounds, "The K-Factor" + node, dc); !bad.empty())
                return rowError(bad);
        }
    }

    const SystemDataRecord& sd = pj.SystemData;
    if (!Finite(sd.DefaultKFactor)) return inputError(std::string("The default K-Factor") + FiniteTail);
    if (const std::string bad = OutOfBounds(sd.DefaultKFactor, KFactorBounds, "The default K-Factor", dc); !bad.empty())
        return inputError(bad);
    for (int s = 0; s < 2; ++s)
        for (const auto& [value, what] :
             {std::pair<float, const char*>{sd.TestStaticPressure[s], "The static pressure of the water supply"},
              {sd.TestResidualPressure[s], "The residual pressure of the water supply"},
              {sd.TestFlowRate[s], "The flow rate of the water supply"}})
            if (!Finite(value)) return inputError(what + std::string(FiniteTail));

    // The design figures of the project data, as a file may bring them: a
    // density or an allowance that is not a number, or is below zero, is
    // refused as a sprinkler area is, not calculated as something else.
    for (const auto& [value, what, name] :
         {std::tuple<float, const char*, const char*>{sd.MinimumDesiredDensity, "The minimum desired density",
                                                      "minimum desired density"},
          {sd.InRackSprinklerAllowance, "The in-rack sprinkler allowance", "in-rack sprinkler allowance"},
          {sd.InsideHoseStreamAllowance, "The inside hose stream allowance", "inside hose stream allowance"},
          {sd.OutsideHoseStreamAllowance, "The outside hose stream allowance", "outside hose stream allowance"}}) {
        if (!Finite(value)) return inputError(what + std::string(FiniteTail));
        if (value < 0) return inputError(NegativeMessage(name));
    }

    const CalculationRecord& cd = pj.CalculationData;
    auto option = [&](double value, const std::string& what) {
        return Finite(value) ? 0 : inputError(what + FiniteTail);
    };
    if (option(cd.MinHMDPressure, "The minimum residual pressure at the HMD sprinkler node") ||
        option(cd.MinDesiredDensity, "The minimum desired density") ||
        (cd.MinDesiredDensity < 0 && inputError(NegativeMessage("minimum desired density"))) ||
        option(cd.MaxNodePressureImbalance, "The maximum nodal pressure imbalance") ||
        option(cd.AverageNodePressureImbalance, "The average nodal pressure imbalance") ||
        option(cd.MaxAllowableWaterVelocity, "The maximum allowable water velocity") ||
        option(cd.MaxAllowableFrictionLoss, "The maximum allowable friction loss"))
        return 1;
    for (std::size_t k = 0; k < cd.InflowResidualPressure.size(); ++k)
        if (option(cd.InflowResidualPressure[k], "The residual pressure of inflow node " +
                                                     std::to_string(k == 0 ? cd.InflowNodes[1] : cd.InflowNodes[k])))
            return 1;
    for (std::size_t k = 0; k < cd.InflowPressureList.size(); ++k)
        if (option(cd.InflowPressureList[k], "The pressure of inflow node " + std::to_string(cd.InflowNodeList[k])))
            return 1;
    for (std::size_t g = 0; g < cd.MinDiameterForTypeGroup.size(); ++g)
        if (option(cd.MinDiameterForTypeGroup[g], "The minimum diameter of type group " + std::to_string(g)) ||
            option(cd.MaxDiameterForTypeGroup[g], "The maximum diameter of type group " + std::to_string(g)))
            return 1;
    for (std::size_t k = 0; k < 5; ++k)
        if (option(cd.PumpFlows[k], "The fire pump's flow of curve point " + std::to_string(k + 1)) ||
            option(cd.PumpPressures[k], "The fire pump's pressure of curve point " + std::to_string(k + 1)) ||
            option(cd.PumpCoefficients[k], "The fire pump's curve coefficient c" + std::to_string(k)))
            return 1;
    // The damping factors are percentages of the step.
    struct Damping {
        int value;
        const char* what;
        CalculationOption box;
    };
    for (const Damping& d :
         {Damping{cd.InitialDampingFactor, "Initial Damping Factor", CalculationOption::InitialDampingFactor},
          Damping{cd.MinimumDampingFactor, "Minimum Damping Factor", CalculationOption::MinimumDampingFactor}})
        if (d.value != 0 && (d.value < 1 || d.value > 100)) {
            inputError("The " + std::string(d.what) + " must be from 1 to 100.");
            links_.calculation.ShowTab(0);
            links_.calculation.FocusOption(d.box);
            return 1;
        }
    return 0;
}

}  // namespace quella
