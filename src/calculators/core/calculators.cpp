/*
 * Computes the calculators' numbers in free functions that take their inputs as arguments and keep
 * nothing between calls. What can't be computed comes back as a refusal code or an empty optional,
 * so a caller has to check before it shows a value. AdditionalFittingLength checks its inputs,
 * finds the head lost per 100 ft of pipe by one of two friction methods (DarcyFrictionFactor
 * supplies f for the roughness one) and divides. BranchLineKFactor relies on FindBranchLineSlot
 * for the pipe's data.
 */
#include "calculators/core/calculators.h"

#include <array>
#include <cmath>

#include "project/fittings.h"
#include "project/messagesink.h"
#include "project/numbers.h"

namespace quella {

namespace {

// The common logarithm as the natural logarithms' quotient, as the iteration
// has always taken it.
double Log10(double x) { return std::log(x) / std::log(10.0); }

}  // namespace

FrictionFactor DarcyFrictionFactor(double reynolds, double roughnessTerm)
{
    FrictionFactor out;
    // The Colebrook iteration is not meant for laminar flow.
    if (reynolds < LaminarReynoldsLimit) {
        out.f = 64.0 / reynolds;
        return out;
    }
    const double a = 18.7 / reynolds;
    // The guess and the previous value start 0.99 apart, so at least one update is made.
    double f = 0.01;
    double previous = 1;
    while (std::fabs(f - previous) > 0.001) {
        ++out.updates;
        previous = f;
        const double x = 1.74 - 2 * Log10(roughnessTerm + a / std::sqrt(previous));
        f = 1 / (x * x);
        // A NaN would fail the loop's comparison and pass as settled, so it is caught here. A 51st
        // update also counts as not settled.
        if (out.updates > 50 || !std::isfinite(f)) {
            out.settled = false;
            break;
        }
    }
    out.f = f;
    return out;
}

FittingLengthResult AdditionalFittingLength(const FittingLengthInputs& in)
{
    FittingLengthResult out;
    const bool roughnessMethod = in.method == FrictionMethod::Roughness;
    // Written as !(x > 0) so that a NaN is refused too. Only the chosen method's roughness or C
    // value is tested. A head loss of 0 passes and gives a length of 0.
    if (!(in.diameter > 0) || !(in.flow > 0) || !(in.density > 0) || !(in.viscosity > 0) ||
        (roughnessMethod && !(in.roughness > 0)) || (!roughnessMethod && !(in.cValue > 0)) || in.headLoss < 0) {
        out.refusal = FittingLengthRefusal::NotPositive;
        return out;
    }
    if (roughnessMethod && in.roughness == 0) {
        out.refusal = FittingLengthRefusal::NoRoughness;
        return out;
    }
    if (in.diameter == InvalidDiameterInches || in.diameter < 0) {
        out.refusal = FittingLengthRefusal::InvalidDiameter;
        return out;
    }
    const double d = in.diameter;
    const double eps = in.roughness * 0.0833;
    // Turns psi into feet of water: 1 psi is about 2.309 ft.
    const double head = in.headLoss / 0.433127;
    const double v = PipeVelocity(in.flow, d);

    double s = 0;
    if (roughnessMethod) {
        // With d in inches and viscosity per hour, 3600 s/h over 12 in/ft leaves the factor 300. A
        // velocity of 10 ft/s, d 2, density 62.37 and viscosity 2.72 give about 137,600.
        const double re = in.density * (v * d) * 300 / in.viscosity;
        // eps is in feet and d in inches, so 24 is the 2 of 2ε/d times 12.
        const double r = 24 * eps / d;
        const FrictionFactor ff = DarcyFrictionFactor(re, r);
        out.updates = ff.updates;
        if (!ff.settled) {
            out.refusal = FittingLengthRefusal::NotSettled;
            return out;
        }
        out.frictionFactor = ff.f;
        // Darcy-Weisbach for 100 ft of pipe: the constant is 100 × 12 / (2 × 32.2). With v 10, f
        // 0.02 and d 2, s is about 18.63.
        s = v * (v * ff.f) * 18.63354037 / d;
    } else {
        s = HazenWilliamsLossPerFoot(in.flow, d, in.cValue) * 100 / 0.433127;
    }
    out.lossPer100 = s;
    // Rounded down to whole feet: 2.309 ft of head at 18.63 ft per 100 ft is 12.39, so 12.
    if (s != 0 && std::isfinite(s)) {
        const double length = std::floor(100 * head / s);
        if (std::isfinite(length)) out.lengthFt = length;
    }
    return out;
}

SprinklerRowsResult SprinklerKFactorRows(double q1, double p1, double k2, double p2, double k3, double q3)
{
    const auto finite = [](double v) -> std::optional<double> {
        if (std::isfinite(v) && v > 0) return v;
        return std::nullopt;
    };
    SprinklerRowsResult out;
    if (q1 > 0 && p1 > 0) out.kFactor = finite(SprinklerKFactor(q1, p1));
    if (k2 > 0 && p2 > 0) out.flow = finite(SprinklerFlow(k2, p2));
    if (k3 > 0 && q3 > 0) out.pressure = finite(SprinklerPressure(q3, k3));
    return out;
}

const PipeDiameterEntry* FindBranchLineSlot(const PipeLibrary& library, int material, double diameter)
{
    if (!PipeLibrary::IsMaterial(material)) return nullptr;
    // Rounding both sides lets a float diameter, widened to double, still match a stored decimal.
    // Slots count from 1 and the first match wins.
    const double wanted = RoundToDecimals(diameter, 3);
    const PipeMaterialRecord& record = library[material];
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s)
        if (RoundToDecimals(record.Diameters[s].NominalDiameter, 3) == wanted) return &record.Diameters[s];
    return nullptr;
}

// Adds the fittings' equivalent lengths to the pipe length, then averages flow over the root of
// inlet pressure for four sprinkler pressures. Inlet pressure is the sprinkler's plus friction
// loss only. For K 5.6 at 7 psi the flow is about 14.8 gpm; with 3 psi of friction the inlet has
// 10 psi, which makes that term about 4.69.
std::optional<float> BranchLineKFactor(const PipeLibrary& library, const BranchLineInputs& in)
{
    if (!(in.diameter > 0) || !(in.length > 0) || !(in.kFactor > 0) || in.nonStandardLength < 0) return std::nullopt;
    const PipeDiameterEntry* slot = FindBranchLineSlot(library, in.material, in.diameter);
    if (slot == nullptr) return std::nullopt;
    const double c = library[in.material].CValue;
    const double d = slot->InnerDiameter;
    if (!(c > 0) || !(d > 0)) return std::nullopt;

    // Typing goes on while this runs: a half-typed text uses the counts so far.
    FittingCountArray counts{};
    std::int16_t trailing = 0;
    QuietMessageSink quiet;
    ParseStandardFittingsText(in.fittings, counts, trailing, quiet);
    float length = in.length + in.nonStandardLength;
    for (int k = 0; k < FittingKinds; ++k)
        length += static_cast<float>(counts[static_cast<std::size_t>(k)]) *
                  slot->FittingEquivLength[static_cast<std::size_t>(k)];

    static constexpr std::array<double, 4> startPressures{7, 10, 15, 20};
    float sum = 0;
    for (double p0 : startPressures) {
        const float q = static_cast<float>(SprinklerFlow(in.kFactor, p0));
        const float f = static_cast<float>(HazenWilliamsLossPerFoot(q, d, c));
        const float p = static_cast<float>(p0 + static_cast<double>(f) * length);
        sum += static_cast<float>(q / std::sqrt(p));
    }
    const float k = sum / 4;
    if (!std::isfinite(k) || !(k > 0)) return std::nullopt;
    return k;
}

WriteBackText MakeWriteBackText(double valueBase, double valueInTargetUnit, double maximumBase,
                                std::string_view decimalChar)
{
    WriteBackText out;
    // The limit is tested in the base unit, so the target field's unit doesn't affect it. A K of
    // 326.99 still passes, while 330 returns tooLarge with no text.
    if (valueBase > maximumBase) {
        out.tooLarge = true;
        return out;
    }
    out.text = FormatNumber(valueInTargetUnit, ResultMask, decimalChar);
    return out;
}

}  // namespace quella
