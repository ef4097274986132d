/*
 * Lays out the additional fitting length form and connects it to AdditionalFittingLength. The
 * constructor creates the boxes by name, and the later methods look them up by the same names, so
 * a renamed box has to change everywhere, the focus table included. OnLoaded fills in start
 * values, Calculate runs on the button's click, converts the inputs to US units and shows a length
 * or a message, and OnHandBack passes on the result box. calculated_ records whether the last
 * completed calculation gave a length.
 */
#include "calculators/fitting_length_window.h"

#include "calculators/core/calculators.h"
#include "project/numbers.h"
#include "units/ui/dimso.h"

namespace quella {

namespace {

// RowHeight is the distance from one row's top to the next, not a box height: the right column's
// rows start at 240, 840, 1440, 2040 and 2640, which keeps them above the buttons at 3360.
constexpr double RowHeight = 600;
constexpr double LabelWidth = 1500;
constexpr double UnitWidth = 900;
constexpr double BoxWidth = 1100;

FieldAttribute Limits(float min, float max, int decimals)
{
    FieldAttribute a;
    a.Min = min;
    a.Max = max;
    a.Decimals = static_cast<std::int16_t>(decimals);
    return a;
}

}  // namespace

FittingLengthWindow::FittingLengthWindow(CalculatorsContext& ctx)
    : CalculatorForm(ctx, "frmAddFitCalc", "Additional Fitting Length Calculator", 5565, UnitWindowKind::AddFitCalc)
{
    SetDesignSize(8400, 4300);
    using N = NumberField;
    const double left = 120, right = 4200;
    auto row = [this](const char* label, int index, double l, double t) {
        AddLabel("lblMain", index, label, l, t + 45, LabelWidth, 240);
    };
    // Each row reads label, unit selector, box. On the left the selector starts at 120 + 1500 =
    // 1620 and the box at 1620 + 900 + 30 = 2550.
    const double lx = left + LabelWidth, bx = lx + UnitWidth + 30;
    row("Head Loss", 0, left, 240);
    AddNumber("txtHeadLoss", "Pressure_Drop", "psi", "psi", N::CalculatorPressure, "AddFitHeadLoss", true, bx, 240,
              BoxWidth, lx, 285);
    row("Flow Rate", 1, left, 240 + RowHeight);
    AddNumber("txtFlowRate", "Volumetric_Flow", "gpm", "gpm", N::CalculatorFlow, "AddFitFlowRate", true, bx,
              240 + RowHeight, BoxWidth, lx, 285 + RowHeight);
    AddLabel("lblMain", 2, "Calculated Additional Fitting Length", left, 240 + 2.5 * RowHeight, 4000, 240, true);
    AddNumber("txtCalcAddLen", "Length", "ft", "ft", Limits(0, 9999.99f, 2), "", false, bx, 240 + 3.2 * RowHeight,
              BoxWidth, lx, 285 + 3.2 * RowHeight);

    const double rl = right + LabelWidth, rb = rl + UnitWidth + 30;
    row("Diameter", 3, right, 240);
    AddNumber("txtDia", "Fine_Length", "inch", "inch", N::Diameter, "AddFitDiameter", true, rb, 240, BoxWidth, rl, 285);
    row("Density", 4, right, 240 + RowHeight);
    AddNumber("txtDensity", "Density", "lb/ft³", "lb/ft³", N::FittingDensity, "AddFitDensity", true, rb,
              240 + RowHeight, BoxWidth, rl, 285 + RowHeight);
    row("Viscosity:", 5, right, 240 + 2 * RowHeight);
    AddNumber("txtViscosity", "Dynamic_Viscosity", "cP", "cP", N::FittingViscosity, "AddFitViscosity", true, rb,
              240 + 2 * RowHeight, BoxWidth, rl, 285 + 2 * RowHeight);
    // controls_ takes ownership while method_ keeps a plain pointer, so the pointer must be taken
    // before the move. Index 0 is Roughness and index 1 is C Value, and Calculate depends on that
    // order.
    auto option = [this](int i, const char* caption, double l, double t) {
        auto o = std::make_unique<forms::OptionButton>(form_, "optRoughness", i);
        o->setCaption(caption);
        o->Move(l, t, LabelWidth, 285);
        method_[static_cast<std::size_t>(i)] = o.get();
        controls_.push_back(std::move(o));
    };
    option(0, "Roughness", right, 240 + 3 * RowHeight);
    AddNumber("txtRoughness", "Fine_Length", "inch", "inch", N::FittingRoughness, "AddFitRoughness", true, rb,
              240 + 3 * RowHeight, BoxWidth, rl, 285 + 3 * RowHeight);
    option(1, "C Value", right, 240 + 4 * RowHeight);
    AddNumber("txtCValue", "", "", "", Limits(0.01f, 200, 2), "AddFitCValue", true, rb, 240 + 4 * RowHeight, BoxWidth,
              rl, 0);

    calculate_ = &AddButton("btnCalculate", "&Calculate", 1500, 3360, 1500, 375);
    calculate_->setDefault(true);
    form_.setDefaultButton(calculate_);
    calculate_->Click += [this] { Calculate(); };
    AddCloseButtons(3150, 3360, 1500, 150);

    // A roughness below the smallest the box shows is raised to it.
    forms::TextBox& roughness = Box("txtRoughness");
    // A typed 0 becomes 0.0001 and so passes the greater-than-zero test in
    // AdditionalFittingLength. The text is written with the regional decimal character because the
    // same character is used to read it back.
    roughness.LostFocus += [this, &roughness] {
        if (IsOpen() && TextToDouble(roughness.Text(), dec()) < 0.0001)
            roughness.setText(ChangeToRegionalDeciChar("0.0001", dec()));
    };

    // Each row names a box, then its targets for Left, Right, Up, Down and Enter. With two
    // columns, Left and Right both cross over, while Down and Enter both step down and wrap within
    // the column. Crossing isn't always reversible: Density leads to Head Loss, but Head Loss
    // leads to Diameter.
    SetFocusTable({
        {"txtHeadLoss", "txtDia", "txtDia", "txtCalcAddLen", "txtFlowRate", "txtFlowRate"},
        {"txtFlowRate", "txtViscosity", "txtViscosity", "txtHeadLoss", "txtCalcAddLen", "txtCalcAddLen"},
        {"txtCalcAddLen", "txtRoughness", "txtRoughness", "txtFlowRate", "txtHeadLoss", "txtHeadLoss"},
        {"txtDia", "txtHeadLoss", "txtHeadLoss", "txtCValue", "txtDensity", "txtDensity"},
        {"txtDensity", "txtHeadLoss", "txtHeadLoss", "txtDia", "txtViscosity", "txtViscosity"},
        {"txtViscosity", "txtFlowRate", "txtFlowRate", "txtDensity", "txtRoughness", "txtRoughness"},
        {"txtRoughness", "txtCalcAddLen", "txtCalcAddLen", "txtViscosity", "txtCValue", "txtCValue"},
        {"txtCValue", "txtCalcAddLen", "txtCalcAddLen", "txtRoughness", "txtDia", "txtDia"},
    });
}

void FittingLengthWindow::OnLoaded()
{
    double d = startDiameterOf ? startDiameterOf(asking_) : 0;
    // Covers an unset startDiameterOf as well as a 0, negative or NaN answer from it, so the
    // diameter starts at 2 inches.
    if (!(d > 0)) d = 2;
    SetStart(*Number("txtHeadLoss"), 1);
    SetStart(*Number("txtFlowRate"), 100);
    SetStart(*Number("txtDia"), d);
    SetStart(*Number("txtDensity"), 62.37);
    SetStart(*Number("txtViscosity"), 1.12444);
    SetStart(*Number("txtRoughness"), 0.002);
    SetStart(*Number("txtCValue"), 130);
    Box("txtCalcAddLen").setText("");
    method_[0]->setValue(true);
}

// Gathers the inputs, runs the computation once and reports either one message or the length.
void FittingLengthWindow::Calculate()
{
    // Each box's number is read in the unit its selector shows; nothing is rewritten.
    FittingLengthInputs in;
    in.headLoss = Read(*Number("txtHeadLoss"), "psi");
    in.flow = Read(*Number("txtFlowRate"), "gpm");
    in.diameter = Read(*Number("txtDia"), "inch");
    in.density = Read(*Number("txtDensity"), "lb/ft³");
    // The box is set up in cP, but the Reynolds number formula needs lb/(ft·h): 1.12444 cP is read
    // as about 2.72.
    in.viscosity = Read(*Number("txtViscosity"), "lb/ft-h");
    in.roughness = Read(*Number("txtRoughness"), "inch");
    in.cValue = Read(*Number("txtCValue"));
    // Only the C Value button is asked, so Roughness applies whenever that one is off.
    in.method = method_[1]->Value() ? FrictionMethod::CValue : FrictionMethod::Roughness;
    const FittingLengthResult out = AdditionalFittingLength(in);
    // A refusal returns before the result box and calculated_ are touched, so this method leaves
    // both as they were.
    switch (out.refusal) {
    case FittingLengthRefusal::NotPositive: Message(NotPositiveText, MessageIcon::None, NotPositiveTitle); return;
    case FittingLengthRefusal::NoRoughness:
        Message(NoRoughnessText);
        Box("txtRoughness").SetFocus();
        return;
    case FittingLengthRefusal::InvalidDiameter:
        Message(InvalidDiameterText, MessageIcon::None, InvalidDiameterTitle);
        return;
    case FittingLengthRefusal::NotSettled: Message(NotSettledText); return;
    case FittingLengthRefusal::None: break;
    }
    ShowResult(*Number("txtCalcAddLen"), out.lengthFt, "ft");
    // Without a refusal the length can still be empty, when the loss per 100 ft is 0 or not
    // finite; then there is no result to count as calculated.
    calculated_ = out.lengthFt.has_value();
}

// The result box goes up to 9999.99 ft, but the limit passed here is 999.9 ft, so a length of 1200
// ft can be shown and still be over the limit.
void FittingLengthWindow::OnHandBack() { HandBack(*Number("txtCalcAddLen"), NonStandardLengthMaximum, {}); }

}  // namespace quella
