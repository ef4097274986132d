/*
 * Computes the K-factor of a branch line from its material, diameter, length, fittings and
 * sprinkler, and shows it as the inputs change. The constructor lays out the rows and the focus
 * order, and OnLoaded gives the boxes their starting values. Each input change leads to
 * Recalculate, which reads every box in fixed units, calls BranchLineKFactor and shows the result
 * or none. The busy_ flag keeps changes made during that work from starting it again. Fittings
 * text is checked with messages only when its box is left.
 */
#include "calculators/branch_line_window.h"

#include "calculators/core/calculators.h"
#include "formhelpers/fieldfilters.h"
#include "project/fittings.h"
#include "project/messagesink.h"
#include "project/numbers.h"

#include <cctype>

namespace quella {

namespace {

// Row i has its box at 240 + i * RowStep and its label 45 lower, at 285 + i * RowStep, so row 2
// stands at 1200 and 1245. Changing RowStep moves the rows but not the close buttons, which have a
// fixed top.
constexpr double LabelLeft = 120, UnitLeft = 2150, BoxLeft = 3050, BoxWidth = 1300, RowStep = 480;

// The fittings parser's messages as message boxes.
class DialogMessages final : public MessageSink {
public:
    // Keeps a reference only, so the dialog service must outlive this object; OnTextLostFocus
    // makes one for the length of a single parse.
    explicit DialogMessages(DialogService& d) : d_(d) {}
    void Show(const UserMessage& m) override { d_.msgBox(m); }

private:
    DialogService& d_;
};

}  // namespace

BranchLineWindow::BranchLineWindow(CalculatorsContext& ctx)
    : CalculatorForm(ctx, "frmBranchLineCalc", "Branch Line K-Factor Calculator", 5587, UnitWindowKind::BranchLineCalc)
{
    SetDesignSize(4845 + 600, 5130);
    auto label = [this](int i, const char* caption) {
        AddLabel("lblMain", i, caption, LabelLeft, 285 + i * RowStep, 2000, 240);
    };
    label(0, "Material");
    AddText("txtMaterial", "BranchLineMaterial", BoxLeft, 240, BoxWidth);
    label(1, "Diameter");
    AddNumber("txtDiameter", "Fine_Length", "inch", "inch", NumberField::Diameter, "BranchLinePipeDiameter", true,
              BoxLeft, 240 + RowStep, BoxWidth, UnitLeft, 285 + RowStep);
    label(2, "Length");
    AddNumber("txtLength", "Length", "ft", "ft", NumberField::Length, "BranchLinePipeLength", true, BoxLeft,
              240 + 2 * RowStep, BoxWidth, UnitLeft, 285 + 2 * RowStep);
    label(3, "Standard Fittings");
    AddText("txtStandard", "BranchLineStandardFitting", BoxLeft, 240 + 3 * RowStep, BoxWidth);
    label(4, "Non-Standard Fittings");
    AddNumber("txtNonstandard", "Length", "ft", "ft", NumberField::NonStandardFittingLength,
              "BranchLineNonStandardFitting", true, BoxLeft, 240 + 4 * RowStep, BoxWidth, UnitLeft, 285 + 4 * RowStep);
    label(5, "Sprinkler K-Factor");
    AddNumber("txtSprinkler", "K_Factor", "K", "K", NumberField::KFactor, "BranchLineSprinkler", true, BoxLeft,
              240 + 5 * RowStep, BoxWidth, UnitLeft, 285 + 5 * RowStep);
    AddLabel("lblMain", 6, "Calculated K-Factor", LabelLeft, 240 + 6.5 * RowStep, 2700, 240, true);
    AddNumber("txtCalcKFact", "K_Factor", "K", "K", NumberField::KFactor, "", false, BoxLeft, 240 + 7.2 * RowStep,
              BoxWidth, BoxLeft, 240 + 6.5 * RowStep);
    AddCloseButtons(1200, 4150, 1300, 150);

    // The boxes form a ring. Adding 6 modulo 7 steps back by one without going negative: the first
    // box has txtCalcKFact before it, and that box leads on to txtMaterial. Both the 7 and the 6
    // must follow the length of this list.
    static constexpr const char* order[] = {"txtMaterial",    "txtDiameter",  "txtLength",   "txtStandard",
                                            "txtNonstandard", "txtSprinkler", "txtCalcKFact"};
    std::vector<FocusRow> table;
    for (int i = 0; i < 7; ++i) {
        const char* prev = order[(i + 6) % 7];
        const char* next = order[(i + 1) % 7];
        table.push_back({order[i], nullptr, nullptr, prev, next, next});
    }
    SetFocusTable(std::move(table));
}

void BranchLineWindow::OnLoaded()
{
    Box("txtMaterial").setText("4");
    for (const char* b : {"txtDiameter", "txtLength", "txtNonstandard", "txtSprinkler"}) Box(b).setText("0");
    Box("txtStandard").setText("");
    Box("txtCalcKFact").setText("");
}

// Cuts a typed number to a whole one, so 4.7 gives 4, and returns 0 for anything outside 1 to
// PipeLibraryMaterials. Recalculate is stricter and gives no result for a fraction.
int BranchLineWindow::Material() const
{
    const double m = TextToDouble(const_cast<BranchLineWindow*>(this)->Box("txtMaterial").Text(), dec());
    return m >= 1 && m <= PipeLibraryMaterials ? static_cast<int>(m) : 0;
}

double BranchLineWindow::DiameterInch() { return Read(*Number("txtDiameter"), "inch"); }

void BranchLineWindow::OnInputChanged(NumberBox* b)
{
    // Recalculate writes to the result box; a change reported from that write must not start
    // another calculation.
    if (busy_) return;
    // When TakeKFactorCode reports that it handled the sprinkler entry, this change starts no
    // calculation of its own.
    if (b && b->name == "txtSprinkler" && TakeKFactorCode(*b)) return;
    Recalculate();
}

// The reads ask for inch, ft and K whatever units the boxes show, because BranchLineKFactor gets
// plain numbers without a unit. No path returns early between setting and clearing busy_; one that
// did would leave the window deaf to later input.
void BranchLineWindow::Recalculate()
{
    busy_ = true;
    BranchLineInputs in;
    const double material = TextToDouble(Box("txtMaterial").Text(), dec());
    in.material = material >= 1 && material <= PipeLibraryMaterials ? static_cast<int>(material) : 0;
    in.diameter = static_cast<float>(Read(*Number("txtDiameter"), "inch"));
    in.length = static_cast<float>(Read(*Number("txtLength"), "ft"));
    in.nonStandardLength = static_cast<float>(Read(*Number("txtNonstandard"), "ft"));
    in.fittings = Box("txtStandard").Text();
    in.kFactor = static_cast<float>(Read(*Number("txtSprinkler"), "K"));
    std::optional<double> k;
    // The typed number must equal its whole, in-range form. For 4.5 the cut value is 4, the two
    // differ, and k stays empty; -1 becomes 0 and fails the same way.
    if (material == in.material)
        if (const auto r = BranchLineKFactor(ctx_.library, in)) k = *r;
    ShowResult(*Number("txtCalcKFact"), k, "K");
    // Follows the latest attempt, so an input that yields no K-factor also withdraws an earlier
    // result.
    calculated_ = k.has_value();
    busy_ = false;
}

void BranchLineWindow::OnTextKeyPress(forms::TextBox& box, int& key)
{
    if (box.Name() == "txtMaterial") {
        formhelpers::FilterPipeMaterialKeyPress(key, box, ctx_.fields, ctx_.state.InputsChanged, dec());
        return;
    }
    // Letters are capitalised before the filter sees them, so lower-case fitting codes can be
    // typed as well.
    key = std::toupper(key);
    FilterFittingsKeyPress(key, FittingsBoxState{box.Text(), box.SelStart(), box.SelLength()}, ctx_.state);
}

void BranchLineWindow::OnTextLostFocus(forms::TextBox& box)
{
    // The fittings text is parsed quietly while it is typed; what is wrong with
    // it is told once the box is left.
    if (box.Name() != "txtStandard") return;
    // The counts and the trailing value are thrown away; this parse is run only for the messages
    // it shows.
    FittingCountArray counts{};
    std::int16_t trailing = 0;
    DialogMessages messages(ctx_.dialogs);
    ParseStandardFittingsText(box.Text(), counts, trailing, messages);
}

void BranchLineWindow::ShowTextHints(forms::TextBox& box)
{
    if (!ctx_.setPanelText) return;
    if (box.Name() == "txtMaterial")
        ctx_.setPanelText(
            2, NumericRangeHint(ctx_.fields.number[static_cast<std::size_t>(NumberField::MaterialNumber)], dec()));
    else
        ctx_.setPanelText(2, TextLengthHint(ctx_.fields.text[static_cast<std::size_t>(TextField::StandardFittings)]));
    ctx_.setPanelText(3, "Units: None");
}

// The calculated box is what goes back, not the sprinkler entry.
void BranchLineWindow::OnHandBack() { HandBack(*Number("txtCalcKFact"), KFactorFieldMaximum, {}); }

}  // namespace quella
