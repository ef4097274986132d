/*
 * Checks the hydraulic calculators against worked numbers, against each other and against the
 * engine's flow law. The fitting-length tests start from one shared set of inputs and change
 * single fields, so a different result comes from the changed field. The friction factor is
 * compared with an independent iterative solution, and the Hazen-Williams loss with the engine's
 * conductance. The branch-line tests need the pipe library on disk, which their fixture loads and
 * verifies before a test body runs. Calculators that cannot give a result are expected to return
 * an empty optional, so presence is tested as well as value.
 */
#include "calculators/core/calculators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/flowlaws.h"
#include "project/numbers.h"

namespace quella {
namespace {

// Returns a fresh copy on each call, so a test can alter fields without affecting another. The
// expected lengths below depend on these exact numbers.
FittingLengthInputs Example()
{
    FittingLengthInputs in;
    in.headLoss = 1;
    in.flow = 100;
    in.diameter = 2;
    in.density = 62.37;
    in.viscosity = 2.72;
    in.roughness = 0.002;
    in.cValue = 130;
    return in;
}

TEST(FittingLength, RoughnessMethodWorkedExample)
{
    FittingLengthInputs in = Example();
    // The first update alone, then the settled value.
    const double re = 62.37 * (10.2125 * 2) * 300 / 2.72;
    // 24 * 0.0833 is about 2, so r is about twice roughness over diameter: 0.0019992 here.
    const double r = 24 * 0.002 * 0.0833 / 2;
    // The iteration starts from a factor of 0.01. With re about 140505 the logarithm's argument is
    // 0.0033301, x is 6.6951 and the first update gives 0.0223094.
    const double x = 1.74 - 2 * std::log10(r + 18.7 / re / std::sqrt(0.01));
    EXPECT_NEAR(1 / (x * x), 0.0223094, 5e-7);

    const FittingLengthResult out = AdditionalFittingLength(in);
    EXPECT_EQ(out.refusal, FittingLengthRefusal::None);
    // Putting 0.0223094 back into the same formula gives 0.0215115, the factor expected below, so
    // the result is the second update and not the fully converged root.
    EXPECT_EQ(out.updates, 2);
    EXPECT_NEAR(out.frictionFactor, 0.0215115, 5e-7);
    EXPECT_NEAR(out.lossPer100, 20.9026, 5e-5);
    ASSERT_TRUE(out.lengthFt);
    EXPECT_EQ(*out.lengthFt, 11);
}

TEST(FittingLength, CValueMethodWorkedExample)
{
    FittingLengthInputs in = Example();
    in.method = FrictionMethod::CValue;
    in.roughness = 0;  // not needed by this method
    EXPECT_NEAR(HazenWilliamsLossPerFoot(100, 2, 130), 0.0951321, 5e-7);
    const FittingLengthResult out = AdditionalFittingLength(in);
    EXPECT_EQ(out.refusal, FittingLengthRefusal::None);
    // The loss per foot is in psi, while this figure is in feet of head: 9.51321 psi per 100 ft
    // times about 144 / 62.37 gives roughly 21.964. This is why density matters to this method
    // too.
    EXPECT_NEAR(out.lossPer100, 21.9640, 5e-5);
    // value_or(-1) makes an empty result fail as a plain mismatch instead of dereferencing an
    // empty optional. 1 psi / 0.0951321 psi per foot is 10.51, cut to 10.
    EXPECT_EQ(out.lengthFt.value_or(-1), 10);
}

TEST(FittingLength, Refusals)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(FittingLengthInputs&);
        FittingLengthRefusal refusal;
    };
    const Case cases[] = {
        {"no diameter", [](FittingLengthInputs& i) { i.diameter = 0; }, FittingLengthRefusal::NotPositive},
        {"no flow", [](FittingLengthInputs& i) { i.flow = 0; }, FittingLengthRefusal::NotPositive},
        {"no density", [](FittingLengthInputs& i) { i.density = 0; }, FittingLengthRefusal::NotPositive},
        {"no viscosity", [](FittingLengthInputs& i) { i.viscosity = 0; }, FittingLengthRefusal::NotPositive},
        {"no roughness", [](FittingLengthInputs& i) { i.roughness = 0; }, FittingLengthRefusal::NotPositive},
        {"negative head loss", [](FittingLengthInputs& i) { i.headLoss = -1; }, FittingLengthRefusal::NotPositive},
        {"C of 0 with C method",
         [](FittingLengthInputs& i) {
             i.method = FrictionMethod::CValue;
             i.cValue = 0;
         },
         FittingLengthRefusal::NotPositive},
        {"density still tested with C method",
         [](FittingLengthInputs& i) {
             i.method = FrictionMethod::CValue;
             i.density = 0;
         },
         FittingLengthRefusal::NotPositive},
        {"99999 in", [](FittingLengthInputs& i) { i.diameter = 99999; }, FittingLengthRefusal::InvalidDiameter},
    };
    for (const Case& c : cases) {
        // Starting again from the example keeps one case's change from causing the next case's
        // refusal.
        FittingLengthInputs in = Example();
        c.change(in);
        const FittingLengthResult out = AdditionalFittingLength(in);
        EXPECT_EQ(out.refusal, c.refusal) << c.name;
        EXPECT_FALSE(out.lengthFt) << c.name;
    }
}

TEST(FittingLength, EdgeCases)
{
    FittingLengthInputs in = Example();
    in.headLoss = 0;  // passes and gives 0 ft
    EXPECT_EQ(AdditionalFittingLength(in).lengthFt.value_or(-1), 0);

    // Reynolds about 7: laminar, no iteration, a (long) length.
    in = Example();
    // Reynolds number goes with flow over diameter, so 140505 * (0.01 / 100) / (4 / 2) is about 7.
    in.flow = 0.01;
    in.diameter = 4;
    const FittingLengthResult laminar = AdditionalFittingLength(in);
    EXPECT_EQ(laminar.refusal, FittingLengthRefusal::None);
    EXPECT_EQ(laminar.updates, 0);
    EXPECT_TRUE(laminar.lengthFt);

    // The fraction of a foot is dropped: 11.0455 gives 11, and 1.9 psi gives
    // Int(20.98...) = 20.
    in = Example();
    in.headLoss = 1.9;
    EXPECT_EQ(AdditionalFittingLength(in).lengthFt.value_or(-1), 20);
}

// Colebrook–White solved to convergence, for comparison.
double ColebrookWhite(double re, double relativeRoughness)
{
    double f = 0.02;
    // Fixed-point iteration: each pass puts the last f into the right-hand side. The pass count is
    // fixed, with no tolerance test, so the reference does not depend on a stopping rule.
    for (int i = 0; i < 200; ++i) {
        const double x = -2 * std::log10(relativeRoughness / 3.7 + 2.51 / (re * std::sqrt(f)));
        f = 1 / (x * x);
    }
    return f;
}

TEST(FrictionFactorTest, WithinOnePercentOfColebrookWhite)
{
    for (double re : {4e3, 1e4, 3e4, 1e5, 3e5, 1e6, 3e6, 1e7})
        for (double rr : {0.0, 1e-5, 1e-4, 1e-3, 3e-3, 0.01}) {
            // The calculator takes twice the relative roughness, whereas ColebrookWhite takes it
            // once. Passing rr to both would compare different pipes.
            const FrictionFactor ff = DarcyFrictionFactor(re, 2 * rr);
            ASSERT_TRUE(ff.settled) << re << " " << rr;
            const double reference = ColebrookWhite(re, rr);
            EXPECT_NEAR(ff.f / reference, 1.0, 0.01) << "Re " << re << " e/d " << rr;
        }
    EXPECT_NEAR(DarcyFrictionFactor(1e5, 0).f, 0.0180, 5e-5);
    // Laminar flow uses 64 / Re, here 64 / 1000, and the roughness of 0.001 has no effect.
    EXPECT_DOUBLE_EQ(DarcyFrictionFactor(1000, 0.001).f, 0.064);
}

TEST(FrictionFactorTest, HazenWilliamsAgreesWithEngineLaw)
{
    const double loss = HazenWilliamsLossPerFoot(100, 2.067, 120);
    EXPECT_NEAR(loss, 0.0940, 5e-5);
    // The engine's conductance for 1 ft: Q^1.85 = g dP.
    const double g = HazenWilliamsConductance(120, 2.067, 1, false);
    // Solving the engine's law for dP over 1 ft gives the loss per foot directly, so the two can
    // be compared without a length factor.
    EXPECT_NEAR(std::pow(100.0, 1.85) / g, loss, 1e-9);
}

TEST(SprinklerRows, Table)
{
    struct Case {
        // Three independent rows, each solving K = Q / sqrt(P) for another unknown: q1 and p1 give
        // K, k2 and p2 give flow, k3 and q3 give pressure. For example 22.4 / sqrt(16) = 5.6, and
        // (22.4 / 5.6) squared = 16.
        double q1, p1, k2, p2, k3, q3;
        std::optional<double> k, q, p;
    };
    const Case cases[] = {
        {22.4, 16, 5.6, 16, 5.6, 22.4, 5.6, 22.4, 16.0},
        {14.8, 7, 5.6, 7, 0, 0, 5.5939, 14.8162, std::nullopt},
        {100, 0.01, 0, 0, 0, 0, 1000, std::nullopt, std::nullopt},
        {0, 16, -5.6, 16, 5.6, -1, std::nullopt, std::nullopt, std::nullopt},
        {22.4, -16, 5.6, -16, 0, 22.4, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const SprinklerRowsResult out = SprinklerKFactorRows(c.q1, c.p1, c.k2, c.p2, c.k3, c.q3);
        // Presence must match before the value is read. One row may be empty while the others
        // still have results, as in the second case.
        ASSERT_EQ(out.kFactor.has_value(), c.k.has_value()) << c.q1;
        if (c.k) {
            EXPECT_NEAR(*out.kFactor, *c.k, 1e-4);
        }
        ASSERT_EQ(out.flow.has_value(), c.q.has_value()) << c.q1;
        if (c.q) {
            EXPECT_NEAR(*out.flow, *c.q, 1e-4);
        }
        ASSERT_EQ(out.pressure.has_value(), c.p.has_value()) << c.q1;
        if (c.p) {
            EXPECT_NEAR(*out.pressure, *c.p, 1e-9);
        }
    }
    EXPECT_EQ(FormatNumber(*SprinklerKFactorRows(14.8, 7, 0, 0, 0, 0).kFactor, ResultMask), "5.59");
    EXPECT_EQ(FormatNumber(*SprinklerKFactorRows(0, 0, 5.6, 7, 0, 0).flow, ResultMask), "14.82");
    EXPECT_EQ(FormatNumber(*SprinklerKFactorRows(0, 0, 0, 0, 5.6, 22.4).pressure, ResultMask), "16.0");
}

// Runs the branch-line calculator on the shipped pipe library. The checks in SetUp pin the library
// data used here, so changed data fails there, before the test body, and not as a puzzling K
// factor. GoogleTest builds a new fixture for each test, so edits to the library do not carry
// over.
class BranchLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ReadPipeLibraryFile(library, QUELLA_SOURCE_DATA_DIR).ok);
        const PipeDiameterEntry* slot = FindBranchLineSlot(library, 4, 1);
        ASSERT_NE(slot, nullptr);
        ASSERT_FLOAT_EQ(slot->InnerDiameter, 1.049f);
        ASSERT_EQ(library[4].CValue, 120);
        ASSERT_FLOAT_EQ(slot->FittingEquivLength[1], 2.0f);
    }
    // The defaults describe 1 in pipe of material 4 with no fittings and no extra length. Only
    // length and k must be given; the later arguments are positional, with diameter before
    // material.
    std::optional<float> K(float length, float k, const char* fittings = "", float diameter = 1, int material = 4,
                           float nonStd = 0)
    {
        BranchLineInputs in;
        in.material = material;
        in.diameter = diameter;
        in.length = length;
        in.nonStandardLength = nonStd;
        in.fittings = fittings;
        in.kFactor = k;
        return BranchLineKFactor(library, in);
    }
    PipeLibrary library;
};

TEST_F(BranchLine, ShippedLibraryCases)
{
    struct Case {
        float length, k;
        const char* fittings;
        const char* shown;
    };
    const Case cases[] = {
        {20, 5.6f, "", "5.1"},
        {100, 5.6f, "", "3.94"},
        {50, 8.0f, "", "5.67"},
        {20, 5.6f, "2E", "5.02"},
        // A half-typed text uses the counts so far: "2" adds nothing yet.
        {20, 5.6f, "2", "5.1"},
    };
    for (const Case& c : cases) {
        const std::optional<float> k = K(c.length, c.k, c.fittings);
        ASSERT_TRUE(k) << c.shown;
        EXPECT_EQ(FormatNumber(*k, ResultMask), c.shown);
        // Friction raises the inlet pressure above the sprinkler's for the same flow, so the K
        // factor seen at the inlet must be smaller.
        EXPECT_LT(*k, c.k);
    }
    // The non-standard length adds like pipe: 18 ft + 2 ft equals 20 ft.
    EXPECT_FLOAT_EQ(*K(18, 5.6f, "", 1, 4, 2), *K(20, 5.6f));
}

TEST_F(BranchLine, NoResult)
{
    // This pair brackets the tolerance for matching a diameter to the 1 in slot: 0.0004 off still
    // matches, 0.0006 off does not.
    EXPECT_TRUE(K(20, 5.6f, "", 1.0004f));
    EXPECT_FALSE(K(20, 5.6f, "", 1.0006f));
    EXPECT_FALSE(K(0, 5.6f));
    EXPECT_FALSE(K(20, 0));
    EXPECT_FALSE(K(-20, 5.6f));
    EXPECT_FALSE(K(20, 5.6f, "", 1, 51));
    // A negative extra length is refused by itself, even though the total of 19 ft would be
    // positive.
    EXPECT_FALSE(K(20, 5.6f, "", 1, 4, -1));
    // This edit stays in the fixture's library for the rest of the test, so checks that need a
    // valid C value belong above it.
    library[4].CValue = 0;
    EXPECT_FALSE(K(20, 5.6f));
}

TEST(WriteBack, TextAndLimit)
{
    EXPECT_EQ(MakeWriteBackText(5.6, 5.6, KFactorFieldMaximum, ".").text, "5.6");
    // The text comes from the second argument, written with the given decimal separator.
    EXPECT_EQ(MakeWriteBackText(5.6, 80.6, KFactorFieldMaximum, ",").text, "80,6");
    EXPECT_FALSE(MakeWriteBackText(326.99, 326.99, KFactorFieldMaximum, ".").tooLarge);
    const WriteBackText big = MakeWriteBackText(1000, 1000, KFactorFieldMaximum, ".");
    EXPECT_TRUE(big.tooLarge);
    EXPECT_TRUE(big.text.empty());
    // The limit applies to the first argument: 1200 is over it, although 365.76, the same length
    // in metres, is below the 999.9 accepted next.
    EXPECT_TRUE(MakeWriteBackText(1200, 365.76, NonStandardLengthMaximum, ".").tooLarge);
    EXPECT_EQ(MakeWriteBackText(999.9, 999.9, NonStandardLengthMaximum, ".").text, "999.9");
}

}  // namespace
}  // namespace quella

namespace quella {
namespace {

// At the inlet pressure the branch line finds for a 7 psi sprinkler, the
// engine's flow law for the same 20 ft of 1 in pipe carries the sprinkler's flow.
TEST(BranchLineCrossCheck, EngineFlowLawCarriesTheSprinklerFlow)
{
    const double q = std::sqrt(7.0) * 5.6;
    const double inlet = 7 + HazenWilliamsLossPerFoot(q, 1.049, 120) * 20;
    const double g = HazenWilliamsConductance(120, 1.049, 20, false);
    // Subtracting 7 leaves only the friction loss, about 1.49 psi over 20 ft. The engine must turn
    // that back into the 14.82 gpm it was computed from.
    EXPECT_NEAR(FlowFromHeadDifference(g, inlet - 7).flow, q, 0.01);
}

}  // namespace
}  // namespace quella
