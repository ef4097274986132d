/*
 * Shows three rows of two inputs and one result, and recomputes all three through
 * SprinklerKFactorRows when an input changes. The Cells table drives layout, number limits, start
 * texts and key movement, while Recalculate and OnHandBack address boxes by name. busy_ is set
 * while results are being written, so that a change reported from there doesn't start another
 * calculation.
 */
#include "calculators/sprinkler_kfactor_window.h"

#include "calculators/core/calculators.h"

namespace quella {

namespace {

// One box of the grid with its caption and unit. Moving an entry in the table moves the box on
// screen but not its part in the formulas, which Recalculate fixes by box name. The third column
// must stay the result: the constructor and OnLoaded treat columns 0 and 1 as inputs.
struct Cell {
    const char* box;
    const char* caption;
    const char* dimsoName;
    const char* unit;
    const char* helpKey;  // empty for the result column
};

// The three rows as they read, left to right.
constexpr Cell Cells[3][3] = {
    {{"txtHeadLoss", "Residual Pressure", "Pressure_Drop", "psi", "KFactResidPress"},
     {"txtFlowRate", "Flow Rate", "Volumetric_Flow", "gpm", "KFactFlowRate"},
     {"txtCalcKFact", "K-Factor", "K_Factor", "K", ""}},
    {{"txtSecondKfactor", "K-Factor", "K_Factor", "K", "KFactKfactor"},
     {"txtSecondPressure", "Residual Pressure", "Pressure_Drop", "psi", "KFactResidPress"},
     {"txtSecondFlow", "Flow Rate", "Volumetric_Flow", "gpm", ""}},
    {{"txtThirdFlow", "Flow Rate", "Volumetric_Flow", "gpm", "KFactFlowRate"},
     {"txtThirdKfactor", "K-Factor", "K_Factor", "K", "KFactKfactor"},
     {"txtThirdPressure", "Residual Pressure", "Pressure_Drop", "psi", ""}},
};

}  // namespace

SprinklerKFactorWindow::SprinklerKFactorWindow(CalculatorsContext& ctx)
    : CalculatorForm(ctx, "frmKFactCalc", "Sprinkler K-Factor Calculator", 5564, UnitWindowKind::KFactCalc)
{
    SetDesignSize(6600, 4000);
    // Taking a std::string makes == compare the text rather than two pointers. Any unit other than
    // K or psi gets the flow limits.
    auto limits = [](const std::string& unit) {
        return unit == "K"     ? NumberField::KFactor
               : unit == "psi" ? NumberField::CalculatorPressure
                               : NumberField::CalculatorFlow;
    };
    int label = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const Cell& cell = Cells[r][c];
            const double l = 240 + c * 2100, t = 240 + r * 1000;
            AddLabel("lblMain", label++, cell.caption, l, t, 1800, 240, true);
            AddNumber(cell.box, cell.dimsoName, cell.unit, cell.unit, limits(cell.unit), cell.helpKey, c < 2, l,
                      t + 480, 1200, l, t + 240);
            if (c == 2) {
                // The arrow ends 60 units before the result column: it starts at 4440 - 480 = 3960
                // and is 420 wide.
                forms::Label& arrow = AddLabel("lblArrow", r, "==>", l - 480, t + 510, 420, 240, true);
                arrow.setForeColor(0x000080);  // dark red
            }
        }
    AddCloseButtons(1800, 3240, 1300, 150);

    // A 3 × 3 grid: Left and Right wrap in the row, Up and Down in the column,
    // Enter goes on in reading order.
    std::vector<FocusRow> table;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The last cell gives (2 × 3 + 2 + 1) % 9 = 0, back to the first. Adding 2 modulo 3
            // steps back by one without a negative index, so Left from column 0 reaches column 2.
            const int next = (r * 3 + c + 1) % 9;
            table.push_back({Cells[r][c].box, Cells[r][(c + 2) % 3].box, Cells[r][(c + 1) % 3].box,
                             Cells[(r + 2) % 3][c].box, Cells[(r + 1) % 3][c].box, Cells[next / 3][next % 3].box});
        }
    SetFocusTable(std::move(table));
}

void SprinklerKFactorWindow::OnLoaded()
{
    for (const auto& row : Cells)
        for (int c = 0; c < 3; ++c) Box(row[c].box).setText(c < 2 ? "0" : "");
}

void SprinklerKFactorWindow::OnInputChanged(NumberBox* b)
{
    if (busy_) return;
    // When TakeKFactorCode returns true, this call stops without recalculating. b may be null,
    // which goes straight to the calculation.
    if (b && (b->name == "txtSecondKfactor" || b->name == "txtThirdKfactor") && TakeKFactorCode(*b)) return;
    Recalculate();
}

void SprinklerKFactorWindow::Recalculate()
{
    busy_ = true;
    // The order is Q, P, then K, P, then K, Q, which differs from the reading order in rows 1 and
    // 3.
    const SprinklerRowsResult out = SprinklerKFactorRows(
        Read(*Number("txtFlowRate")), Read(*Number("txtHeadLoss")), Read(*Number("txtSecondKfactor")),
        Read(*Number("txtSecondPressure")), Read(*Number("txtThirdKfactor")), Read(*Number("txtThirdFlow")));
    ShowResult(*Number("txtCalcKFact"), out.kFactor);
    ShowResult(*Number("txtSecondFlow"), out.flow);
    ShowResult(*Number("txtThirdPressure"), out.pressure);
    // Only row 1 counts, because its K-factor is the one result OnHandBack passes on.
    calculated_ = out.kFactor.has_value();
    busy_ = false;
}

void SprinklerKFactorWindow::OnHandBack() { HandBack(*Number("txtCalcKFact"), KFactorFieldMaximum, {}); }

}  // namespace quella
