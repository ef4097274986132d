// The field handlers of the pipe rows. A key is judged by the column's filter
// (project/row_keys.h) and goes in as one edit; the Change that edit raises
// stores the row's column into the pipe the row shows (StoreRow), applies the
// column's change rules and gives a node datum to every other end of the node;
// leaving a box applies its leaving rule (core/row_rules.h). GotFocus selects
// the row, so a box reached with Tab stores into its own row's pipe.
#include "pipedata/row_fields.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <utility>

#include "formhelpers/fieldfilters.h"
#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/node_sharing.h"
#include "pipedata/core/row_field_table.h"
#include "pipedata/core/row_rules.h"
#include "pipedata/core/row_values.h"
#include "pipedata/network_rules.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fittings.h"
#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/textcodec.h"
#include "services/help_anchor.h"
#include "services/help_service.h"
#include "services/unit_switch.h"

namespace quella::pipedata {

namespace {

// Tab on a row's status button, the row's last stop: from the last shown row
// it goes on to the next pipe, as Enter does, instead of round to the top.
class TabPastLastRow final : public QObject {
public:
    TabPastLastRow(QWidget* button, PipeDataWindow& window, int row) : QObject(button), window_(window), row_(row) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier || row_ != window_.RowsPerPage())
            return false;
        return window_.TabPastLastRow();
    }

private:
    PipeDataWindow& window_;
    int row_;
};

constexpr int KeyDelete = 46;
constexpr int KeyBackspace = 8;

// The status button's texts and colours.
constexpr const char* StatusActive = "Active";
constexpr const char* StatusInactive = "Inact";
constexpr const char* NoNodesForStatusMessage = "Beginning node number or end node number haven't been specified.";

int SideOf(RowBox b) { return NodeSideOfBox(b) == 2 ? 2 : 1; }

class RowFields final : public PipeDataWindowPart, public HelpReply {
public:
    explicit RowFields(PipeDataWindow& w) : w_(w)
    {
        attributes_ = w.fieldAttributes();
        // A table that was never filled holds only zeros; the defaults serve then.
        if (attributes_[NumberField::ElevationBegin].Max == 0) InitFieldAttributes(attributes_);
    }

    void Connect();

    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;
    // The unit of the asking box's column: the diameter list gives its numbers in it.
    std::string ShownUnit(const HelpRequest& request) const override;

private:
    PipeDataWindow& w_;
    FieldAttributes attributes_;
    // A fittings count without its letter keeps the focus in the box once.
    std::array<bool, MaxRowsPerPage + 1> fittingsFocusOnce_{};
    // A bare count left in the fittings box was reported: the next leave lets the focus go.
    std::array<bool, MaxRowsPerPage + 1> bareCountReported_{};
    // A node number typed since its box took the focus: leaving it takes the node's data.
    std::array<std::array<bool, 3>, MaxRowsPerPage + 1> nodeNumberTyped_{};
    // The node a node number box's pipe had before the typing since the box
    // took the focus, and that pipe: a refused same-node entry puts it back.
    std::array<std::array<std::string, 3>, MaxRowsPerPage + 1> nodeBeforeTyping_{};
    std::array<std::array<int, 3>, MaxRowsPerPage + 1> pipeBeforeTyping_{};
    // The pipe before that typing, and the project's changed flag as the box
    // took the focus: an entry given back leaves the project as it was.
    std::array<std::array<std::optional<PipeDataRow>, 3>, MaxRowsPerPage + 1> recordBeforeTyping_{};
    std::array<std::array<std::int16_t, 3>, MaxRowsPerPage + 1> changedAtEntry_{};
    HelpRequest help_;
    // The status column's help text hands nothing back and, closing, moves no focus.
    struct QuietReply final : HelpReply {
        void ApplyHelpValue(const HelpRequest&, const std::string&) override {}
        void HelpClosed(const HelpRequest&) override {}
    } statusHelpReply_;

    const std::string& dec() const { return w_.state().DecimalChar; }
    bool suspended() const { return w_.RowLoading || w_.RowEventsSuspended; }
    PipeDataRow* recordOfRow(int row);

    FieldLimits limitsOf(RowBox b) const;
    RowKeyContext keyContext(RowBox b, int row);

    void onKeyPress(RowBox b, int row, int& key);
    void onKeyDown(RowBox b, int row, int& key);
    std::optional<forms::TextBox::PasteResult> onPaste(RowBox b, int row, const BoxText& box,
                                                       const std::string& pasted);
    void onChange(RowBox b, int row);
    void onGotFocus(RowBox b, int row);
    void onLostFocus(RowBox b, int row);
    void onClick(RowBox b, int row);
    void onPicker(RowBox b, int row);
    void onStatusClick(int row);
    void onStatusHelp();

    void selectRow(int row, int side);
    void linkTabOrder(int row);
    void showHints(RowBox b, int row);
    void clearHints();
    void setPanel(int panel, const std::string& text);
    void storeNodeDatum(RowBox b, int row);
    void showEquivLength(int row);
    void keepFocus(forms::TextBox& box);
    void show(const UserMessage& m);
    bool pumpRefused(int row, const std::string& materialText);
};

PipeDataRow* RowFields::recordOfRow(int row)
{
    const int pipe = w_.PipeOfRow(row);
    if (pipe < 1 || pipe > MaxPipes) return nullptr;
    return &w_.project().PipeDataRows[pipe];
}

FieldLimits RowFields::limitsOf(RowBox b) const
{
    const RowFieldInfo& info = FieldInfo(b);
    if (!info.limits) return {};
    const FieldAttribute& a = attributes_[*info.limits];
    FieldLimits l{a.Min, a.Max, a.Decimals};
    UnitColumn c;
    if (UnitColumnOfBox(b, c)) {
        l.min = static_cast<float>(w_.Units().FromBase(c, a.Min));
        l.max = static_cast<float>(w_.Units().FromBase(c, a.Max));
        l.decimals = DecimalsHoldingBasePrecision(a.Decimals, w_.Units().FromBase(c, 1.0));
        // A K-factor's maximum as its record's text keeps it in this unit.
        if (c == UnitColumn::KFactor) l.max = static_cast<float>(KFactorAsShown(w_.Units(), l.max, l.decimals, l.max));
    }
    return l;
}

RowKeyContext RowFields::keyContext(RowBox b, int row)
{
    RowKeyContext c;
    c.kind = FieldInfo(b).kind;
    c.limits = limitsOf(b);
    // A box in another unit than its record's takes a value typed finer than
    // it keeps, and rounds it on leaving.
    if (UnitColumn col;
        (c.kind == RowFieldKind::Length || c.kind == RowFieldKind::NodeValue || c.kind == RowFieldKind::KFactor) &&
        UnitColumnOfBox(b, col) && !w_.Units().ShowsBase(col))
        c.limits.decimals = DecimalsTakenByKeys(static_cast<std::int16_t>(c.limits.decimals), true);
    c.decimalChar = dec();
    c.materialText = w_.Box(RowBox::PipeMaterial, row).Text();
    c.attributes = &attributes_;
    c.maxLength = w_.Box(b, row).MaxLength();
    return c;
}

void RowFields::show(const UserMessage& m) { w_.dialogs().msgBox(m); }

bool RowFields::pumpRefused(int row, const std::string& materialText)
{
    if (Trim(materialText) != "P" || Trim(w_.Box(RowBox::PipeMaterial, row).Text()) == "P") return false;
    if (FindOtherFirePump(w_.project(), w_.PipeOfRow(row)) == 0) return false;
    w_.dialogs().msgBox(OnePumpMessage, MsgButtons::OK);
    return true;
}

// ---------------------------------------------------------------------------
// Keys

void RowFields::onKeyPress(RowBox b, int row, int& key)
{
    // Copy, cut and paste keep their own way (a paste is tried as one entry).
    if (key == 0 || key == 3 || key == 22 || key == 24) return;
    forms::TextBox& box = w_.Box(b, row);
    const RowKeyContext context = keyContext(b, row);
    const KeyOutcome out = FilterRowKey(context, BoxText{box.Text(), box.SelStart(), box.SelLength()}, key);
    const int typed = std::exchange(key, 0);
    switch (out.verdict) {
    case KeyVerdict::Refused:
        if (TakesNumber(context.kind))
            formhelpers::TellOtherSeparatorRefused(box, typed, 0, context.limits.decimals > 0, context.decimalChar);
        return;
    case KeyVerdict::Told: w_.dialogs().msgBox(out.message, MsgButtons::OK); return;
    case KeyVerdict::NeedsMaterial:
        w_.dialogs().msgBox(out.message, MsgButtons::OK);
        w_.Box(RowBox::PipeMaterial, row).SetFocus();
        return;
    case KeyVerdict::Accepted:
    case KeyVerdict::KFactorWord: break;
    }
    if (b == RowBox::PipeMaterial && pumpRefused(row, out.text)) return;
    if (out.whiten) box.setBackColor(ColorWhite);
    w_.state().InputsChanged = -1;
    box.typeText(out.text, out.caret);
}

void RowFields::onKeyDown(RowBox b, int row, int& key)
{
    if (key != KeyDelete) return;
    forms::TextBox& box = w_.Box(b, row);
    if (!DeleteKeyAllowed(keyContext(b, row), BoxText{box.Text(), box.SelStart(), box.SelLength()})) {
        key = 0;
        return;
    }
    w_.state().InputsChanged = -1;
}

std::optional<forms::TextBox::PasteResult> RowFields::onPaste(RowBox b, int row, const BoxText& box,
                                                              const std::string& pasted)
{
    // All or nothing: the text goes in as one edit only when every character passes the filter.
    const RowKeyContext context = keyContext(b, row);
    const std::optional<KeyOutcome> out = TryPaste(context, box, pasted);
    if (!out) {
        if (TakesNumber(context.kind))
            formhelpers::HoldPasteRefusal(w_.Box(b, row), pasted, context.limits.decimals > 0, context.decimalChar);
        return std::nullopt;
    }
    if (b == RowBox::PipeMaterial && pumpRefused(row, out->text)) return std::nullopt;
    if (out->whiten) w_.Box(b, row).setBackColor(ColorWhite);
    // The box may only be asking whether the text would pass; the Change of a
    // paste that goes in marks the project changed.
    return forms::TextBox::PasteResult{out->text, out->caret};
}

// ---------------------------------------------------------------------------
// Change: the store and its rules

void RowFields::storeNodeDatum(RowBox b, int row)
{
    PipeDataRow* record = recordOfRow(row);
    if (!record) return;
    const int side = SideOf(b);
    const float defaultK = w_.project().SystemData.DefaultKFactor;
    forms::TextBox& box = w_.Box(b, row);
    w_.StoreRow(row, ColumnOf(b));
    if (b == RowBox::KFactBNode || b == RowBox::KFactENode) {
        // The record holds the number a word stands for, rounded to its 6 characters.
        const std::string text = box.Text();
        const double k = w_.Units().ToBase(UnitColumn::KFactor, TextToDouble(Trim(text), dec()));
        const RowView& loaded = w_.LoadedRow(row);
        if (text == loaded[b] && loaded.shownRecord)
            RestoreBoxFields(b, *loaded.shownRecord, *record);  // the K-factor the row was filled with
        else
            (side == 1 ? record->BegKFactor : record->EndKFactor) = KFactorTextForBox(text, k, defaultK, dec());
        const KFactorWord word = KFactorWordOf(text);
        if (word == KFactorWord::None || word == KFactorWord::Inactive || word == KFactorWord::Value) {
            ScopedFlag guard(w_.RowLoading);
            box.setText(word == KFactorWord::Value ? "" : "0");
        }
    }
    // A sprinkler or the inflow node takes no non-sprinkler flow on that end.
    if (LineFlowMustBeZero(*record, side, defaultK, dec())) {
        (side == 1 ? record->BegNonSprinklerFlow : record->EndNonSprinklerFlow) = 0;
        ScopedFlag guard(w_.RowLoading);
        w_.Box(side == 1 ? RowBox::BNonSprinklerFlow : RowBox::ENonSprinklerFlow, row)
            .setText(FormatNumber(0, "##0.0", dec()));
    }
    w_.Rules().ShareNodeData(*record, side, 2);
    w_.RefreshNodeEditor(false);
    // The Global Edit tab's total area follows the sprinkler areas and K-factors.
    if (b == RowBox::KFactBNode || b == RowBox::KFactENode || b == RowBox::BSprinklerArea ||
        b == RowBox::ESprinklerArea)
        w_.RefreshTotalSprinklerArea();
}

void RowFields::showEquivLength(int row)
{
    const PipeDataRow* record = recordOfRow(row);
    if (!record || !PipeLibrary::IsMaterial(record->Material)) return;
    ScopedFlag guard(w_.RowLoading);
    w_.Box(RowBox::EquivLength, row)
        .setText(FormatNumber(w_.Units().FromBase(UnitColumn::EquivLength, record->TotalEquivLength), "##0.0", dec()));
}

void RowFields::onChange(RowBox b, int row)
{
    if (suspended()) return;
    if (w_.unitFlags().UnitsRefreshing || w_.unitFlags().ProgrammaticChange) return;
    PipeDataRow* record = recordOfRow(row);
    if (!record || b == RowBox::EquivLength) return;
    forms::TextBox& box = w_.Box(b, row);
    w_.state().InputsChanged = -1;
    switch (b) {
    case RowBox::BNodeNumber:
    case RowBox::ENodeNumber: {
        const int side = SideOf(b);
        if (!nodeNumberTyped_[row][side] || pipeBeforeTyping_[row][side] != w_.PipeOfRow(row)) {
            nodeBeforeTyping_[row][side] = side == 1 ? record->BegNode : record->EndNode;
            pipeBeforeTyping_[row][side] = w_.PipeOfRow(row);
            recordBeforeTyping_[row][side] = *record;
        }
        w_.StoreRow(row, ColumnOf(b));
        nodeNumberTyped_[row][side] = true;
        w_.RefreshNodeEditor(true);
        w_.UpdateEEPipeDataFormCaption();
        return;
    }
    case RowBox::PipeMaterial: {
        if (Trim(box.Text()).empty()) {
            // An emptied material stands for the project's default one.
            record->Material = w_.project().SystemData.DefaultPipeMaterial;
            return;
        }
        StoreOptions options;
        options.fittingsTextInvalid = IsBareFittingsCount(w_.Box(RowBox::StandardFittings, row).Text(), dec());
        w_.StoreRow(row, RowColumn::PipeMaterial, options);
        w_.FillRow(row, w_.PipeOfRow(row));
        box.setSelStart(static_cast<int>(Utf8Length(box.Text())));
        if (Trim(box.Text()) == "P" && !w_.MaterialFromHelp) w_.OpenFirePumpForRow();
        return;
    }
    case RowBox::StandardFittings: {
        bareCountReported_[row] = false;
        StoreOptions options;
        options.fittingsTextInvalid = IsBareFittingsCount(box.Text(), dec());
        // The parse tells of a count without its letter; the calculation's flag stays as it was.
        const std::int16_t calculationError = w_.state().CalculationError;
        w_.state().CalculationError = 0;
        w_.StoreRow(row, RowColumn::StandardFittings, options);
        if (w_.state().CalculationError == 1) fittingsFocusOnce_[row] = true;
        w_.state().CalculationError = calculationError;
        showEquivLength(row);
        return;
    }
    case RowBox::PipeDiameter: {
        // A diameter the user enters is given, whatever its text; Undo gives
        // back what the record held. The box's colour follows the record.
        StoreOptions options;
        options.diameterTyped = box.UserEditing() && !box.Undoing();
        w_.StoreRow(row, RowColumn::PipeDiameter, options);
        box.setBackColor(DiameterBackColor(*record));
        showEquivLength(row);
        return;
    }
    case RowBox::PipeLength:
    case RowBox::NonStandardFitLength:
        w_.StoreRow(row, ColumnOf(b));
        showEquivLength(row);
        return;
    case RowBox::MeterLoss:
    case RowBox::PipeType: w_.StoreRow(row, ColumnOf(b)); return;
    default:
        if (IsNodeDataBox(b)) storeNodeDatum(b, row);
        return;
    }
}

// ---------------------------------------------------------------------------
// Focus: the row selection, hints and leaving rules

void RowFields::selectRow(int row, int side)
{
    const int old = w_.CurrentRow;
    w_.CurrentRow = row;
    w_.CurrentNodeSide = side;
    w_.MoveCurrentPipeByRows(row, old);
    w_.SyncPipeScrollBar();
    w_.UpdateEEPipeDataFormCaption();
}

void RowFields::setPanel(int panel, const std::string& text)
{
    if (w_.links().setPanelText) w_.links().setPanelText(panel, text);
}

void RowFields::clearHints()
{
    setPanel(2, "Range: ");
    setPanel(3, "Units: ");
}

void RowFields::showHints(RowBox b, int row)
{
    const RowFieldInfo& info = FieldInfo(b);
    clearHints();
    if (info.kind == RowFieldKind::AreaGroup) {
        setPanel(2, "Range: Up to 6 characters");
        setPanel(3, "Units: Text");
        return;
    }
    if (info.kind == RowFieldKind::StandardFittings) {
        setPanel(2, "Range: Up to " + std::to_string(FittingsTextMaxLength) + " characters");
        setPanel(3, "Units: None");
        return;
    }
    if (!info.limits) return;
    FieldAttribute shown = attributes_[*info.limits];
    const FieldLimits l = limitsOf(b);
    shown.Min = l.min;
    shown.Max = l.max;
    // The decimals the box keeps, so that each bound hinted is one it shows.
    shown.Decimals = static_cast<std::int16_t>(l.decimals);
    setPanel(2, "Range: " + NumericRangeText(shown, dec()));
    UnitColumn c;
    if (!UnitColumnOfBox(b, c) || (b == RowBox::MeterLoss && w_.Box(b, row).Text() == "Curve"))
        setPanel(3, "Units: None");
    else
        setPanel(3, "Units: " + w_.Units().Shown(c));
}

void RowFields::onGotFocus(RowBox b, int row)
{
    forms::TextBox& box = w_.Box(b, row);
    w_.LastFocusedControl = &box;
    // A diameter the calculation sized keeps its red; every other box has its text selected.
    const int length = static_cast<int>(Utf8Length(box.Text()));
    if (b == RowBox::PipeDiameter && box.BackColor() == ColorRed) {
        box.setSelLength(length);
    } else {
        box.setSelStart(0);
        box.setSelLength(length);
    }
    if (b == RowBox::BNodeNumber || b == RowBox::ENodeNumber) {
        nodeNumberTyped_[row][SideOf(b)] = false;
        changedAtEntry_[row][SideOf(b)] = w_.state().InputsChanged;
    }
    showHints(b, row);
    // The window's own focus moves (keys, paging, Add, activation, help return) select the row themselves.
    if (suspended() || w_.KeyNavigating || w_.RowsPaging || w_.HelpReturnInProgress || w_.AddingPipe || w_.Activating ||
        w_.FormLoading) {
        w_.CurrentNodeSide = SideOf(b);
        return;
    }
    selectRow(row, SideOf(b));
}

void RowFields::keepFocus(forms::TextBox& box)
{
    // After the focus change under way has finished.
    QTimer::singleShot(0, box.widget(), [&box] {
        box.SetFocus();
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(Utf8Length(box.Text())));
    });
}

void RowFields::onLostFocus(RowBox b, int row)
{
    if (!w_.HelpReturnInProgress) w_.KeepCurrentPipe = false;
    if (suspended() || b == RowBox::EquivLength) return;
    forms::TextBox& box = w_.Box(b, row);
    const RowFieldInfo& info = FieldInfo(b);
    LeaveOutcome out;
    switch (info.kind) {
    case RowFieldKind::NodeNumber: {
        const int side = SideOf(b);
        const int number = ToInteger(RoundHalfEven(TextToDouble(Trim(box.Text()), dec()))).value_or(0);
        w_.LastBegNodeLeft = side == 1 ? number : 0;
        w_.LastEndNodeLeft = side == 1 ? 0 : number;
        // A refused entry gives the box back the node its pipe had before the typing.
        const bool typedHere = nodeNumberTyped_[row][side] && pipeBeforeTyping_[row][side] == w_.PipeOfRow(row);
        out = LeaveNodeNumberBox(box.Text(), w_.Box(side == 1 ? RowBox::ENodeNumber : RowBox::BNodeNumber, row).Text(),
                                 typedHere ? nodeBeforeTyping_[row][side] : std::string());
        // A pair another pipe has is refused however the box is left, as Enter refuses it.
        if (!out.message && nodeNumberTyped_[row][side] && !w_.Rules().ValidateUniqueNodePairOnLeaving(row, side)) {
            nodeNumberTyped_[row][side] = false;
            keepFocus(box);
            return;
        }
        if (!out.message && nodeNumberTyped_[row][side]) {
            // A node number entered takes the data that node already has elsewhere.
            if (PipeDataRow* record = recordOfRow(row)) w_.Rules().ShareNodeData(*record, side, 1);
        }
        nodeNumberTyped_[row][side] = false;
        break;
    }
    case RowFieldKind::AreaGroup: out = LeaveAreaGroupBox(box.Text()); break;
    case RowFieldKind::Material: out = LeaveMaterialBox(box.Text(), w_.project().SystemData.DefaultPipeMaterial); break;
    case RowFieldKind::DeviceLoss: out = LeaveDeviceLossBox(box.Text(), dec()); break;
    case RowFieldKind::StandardFittings: {
        if (IsBareFittingsCount(box.Text(), dec()) && !Trim(box.Text()).empty() && !bareCountReported_[row]) {
            bareCountReported_[row] = true;
            // A bare count is read now: it has no letter, so the counts go and the focus stays once.
            if (PipeDataRow* record = recordOfRow(row)) {
                struct Sink final : MessageSink {
                    RowFields& f;
                    explicit Sink(RowFields& ff) : f(ff) {}
                    void Show(const UserMessage& m) override { f.show(m); }
                } sink(*this);
                std::int16_t trailing = 0;
                if (ParseStandardFittingsText(Trim(box.Text()), record->FittingCounts, trailing, sink))
                    fittingsFocusOnce_[row] = true;
            }
        }
        if (fittingsFocusOnce_[row]) {
            fittingsFocusOnce_[row] = false;
            keepFocus(box);
            return;
        }
        if (const PipeDataRow* record = recordOfRow(row)) {
            const std::string normal = Trim(MakeStandardFittingsText(*record));
            if (PipeLibrary::IsMaterial(record->Material) && normal != box.Text()) out.text = normal;
        }
        break;
    }
    case RowFieldKind::KFactor:
        // A box left as the row showed it holds the record's value.
        if (box.Text() != w_.LoadedRow(row)[b])
            if (auto kept = KFactorTextOnLeaving(w_.Units(), box.Text(), limitsOf(b).decimals, limitsOf(b).max,
                                                 RowPicture(UnitColumn::KFactor, true), dec()))
                out.text = std::move(kept);
        break;
    case RowFieldKind::Length:
    case RowFieldKind::NodeValue: {
        // A box left as the row showed it holds the record's value: nothing to set or round.
        if (box.Text() == w_.LoadedRow(row)[b]) break;
        UnitColumn c;
        const bool converted = UnitColumnOfBox(b, c);
        const bool otherUnit = converted && !w_.Units().ShowsBase(c);
        if (!info.leaveMax && !info.leaveMin && !otherUnit) break;
        auto shown = [&](double base) { return converted ? w_.Units().FromBase(c, base) : base; };
        LeaveLimits limits;
        if (info.leaveMin) limits.min = shown(*info.leaveMin);
        if (info.leaveMax) limits.max = shown(*info.leaveMax);
        limits.decimals = info.limits ? limitsOf(b).decimals : 1;
        limits.mask = info.leaveMask.empty() ? std::string_view("0.0") : info.leaveMask;
        // A device row shows no length.
        if (b == RowBox::PipeLength && !box.Enabled()) break;
        out = LeaveNumberBox(box.Text(), limits, dec());
        break;
    }
    default: break;
    }
    if (out.text) {
        // A value taken is only shown in the row's form: Undo still gives back
        // what the box held before it was typed. One set to a limit starts afresh.
        if (out.message)
            box.setText(*out.text);
        else
            box.setTextKeepingUndo(*out.text);
    }
    if (out.message) show(*out.message);
    if (out.keepFocus) {
        keepFocus(box);
        return;
    }
    clearHints();
}

void RowFields::onClick(RowBox b, int row)
{
    if (b == RowBox::EquivLength) {
        w_.Rules().ShareNodeDataOfCurrentPipe();
        return;
    }
    if (w_.RowEventsSuspended && b != RowBox::BNodeNumber && b != RowBox::MeterLoss) return;
    selectRow(row, SideOf(b));
}

// ---------------------------------------------------------------------------
// The status button

void RowFields::onStatusClick(int row)
{
    if (w_.HelpReturnInProgress) return;
    w_.KeepCurrentPipe = false;
    selectRow(row, 2);
    PipeDataRow* record = recordOfRow(row);
    if (!record) return;
    forms::CommandButton& button = w_.StatusButton(row);
    if (record->Active == -1) {
        button.setCaption(StatusInactive);
        button.setForeColor(ColorRed);
    } else if (Trim(w_.Box(RowBox::BNodeNumber, row).Text()).empty() ||
               Trim(w_.Box(RowBox::ENodeNumber, row).Text()).empty()) {
        w_.dialogs().msgBox(NoNodesForStatusMessage, MsgButtons::OK, MessageIcon::Exclamation);
        return;
    } else {
        button.setCaption(StatusActive);
        button.setForeColor(ColorGreen);
    }
    w_.StoreRow(row, RowColumn::Status);
    w_.state().InputsChanged = -1;
}

// ---------------------------------------------------------------------------
// Pickers and the help reply

void RowFields::onPicker(RowBox b, int row)
{
    HelpService* service = w_.links().help;
    if (!service) return;
    w_.KeepCurrentPipe = false;
    selectRow(row, SideOf(b));
    forms::TextBox& box = w_.Box(b, row);
    HelpRequest r;
    r.key = std::string(FieldInfo(b).helpKey);
    r.text = box.Text();
    r.materialText = w_.Box(RowBox::PipeMaterial, row).Text();
    r.reply = this;
    r.boxName = std::string(BoxName(b));
    r.boxIndex = row;
    r.pipe = w_.PipeOfRow(row);
    r.side = SideOf(b);
    AnchorHelpBelow(r, box);
    // The box being left runs its leaving rules before the help window exists.
    w_.StatusButton(row).SetFocus();
    // The diameter list needs a library material; a device row has none to
    // offer, and the row stays current with the focus on its status button.
    if (b == RowBox::PipeDiameter && !Trim(r.materialText).empty() && !IsNumeric(Trim(r.materialText), dec())) return;
    // The equivalent length is shown only: the focus comes back to the type below
    // it; the loss of a pipe row (a number as material) to the material.
    forms::TextBox* back = &box;
    if (b == RowBox::EquivLength) back = &w_.Box(RowBox::PipeType, row);
    if (b == RowBox::MeterLoss && IsNumeric(Trim(r.materialText), dec())) back = &w_.Box(RowBox::PipeMaterial, row);
    w_.HelpCallerControl = back;
    w_.HelpCallerRow = row;
    w_.HelpCallerPipe = r.pipe;
    if (b == RowBox::MeterLoss && Trim(r.materialText) == "P") {
        w_.OpenFirePumpForRow();
        return;
    }
    help_ = r;
    service->Request(r);
}

void RowFields::onStatusHelp()
{
    HelpService* service = w_.links().help;
    if (!service) return;
    // No row becomes current and the focus stays where it is.
    HelpRequest r;
    r.key = "EEPipeDataActive";
    r.reply = &statusHelpReply_;
    r.boxName = "cmdActive";
    r.boxIndex = 1;
    AnchorHelpBelow(r, w_.StatusButton(1));
    service->Request(r);
}

void RowFields::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    if (!FindHelpValueRule(request.key)) return;
    w_.Rules().SetHelpReturn({request.key, value, request.boxIndex, request.pipe});
    w_.SendCommand("UpdateEEPipeDataFromHelpWindow");
}

void RowFields::HelpClosed(const HelpRequest&) { w_.GainFocusFromHelp(); }

std::string RowFields::ShownUnit(const HelpRequest& request) const
{
    RowBox b;
    UnitColumn c;
    if (!BoxOfName(request.boxName, b) || !UnitColumnOfBox(b, c)) return {};
    return w_.Units().Shown(c);
}

// ---------------------------------------------------------------------------

void RowFields::Connect()
{
    w_.NodeBeforeTyping = [this](int row, int side) -> std::optional<std::string> {
        if (row < 1 || row > MaxRowsPerPage || side < 1 || side > 2) return std::nullopt;
        if (!nodeNumberTyped_[row][side] || pipeBeforeTyping_[row][side] != w_.PipeOfRow(row)) return std::nullopt;
        return nodeBeforeTyping_[row][side];
    };
    w_.NodeTypingGivenBack = [this](int row, int side) {
        if (row < 1 || row > MaxRowsPerPage || side < 1 || side > 2) return;
        if (!nodeNumberTyped_[row][side] || pipeBeforeTyping_[row][side] != w_.PipeOfRow(row)) return;
        PipeDataRow* record = recordOfRow(row);
        if (!record || !recordBeforeTyping_[row][side]) return;
        *record = *recordBeforeTyping_[row][side];
        w_.state().InputsChanged = changedAtEntry_[row][side];
    };
    for (int i = 0; i < RowBoxCount; ++i) {
        const auto b = static_cast<RowBox>(i);
        w_.Boxes(b).onElement([this, b](forms::TextBox& t, int row) {
            t.KeyPress += [this, b, row](int& key) { onKeyPress(b, row, key); };
            t.KeyDown += [this, b, row](int& key, int) { onKeyDown(b, row, key); };
            t.Change += [this, b, row] { onChange(b, row); };
            t.GotFocus += [this, b, row] { onGotFocus(b, row); };
            t.LostFocus += [this, b, row] { onLostFocus(b, row); };
            t.Click += [this, b, row] { onClick(b, row); };
            t.setPasteHook([this, b, row](const std::string& text, int start, int length, const std::string& pasted) {
                return onPaste(b, row, BoxText{text, start, length}, pasted);
            });
        });
        w_.Pickers(b).onElement([this, b](forms::ImageButton& p, int row) {
            p.setEnabled(w_.links().help != nullptr);
            p.Click += [this, b, row] { onPicker(b, row); };
        });
    }
    forms::ImageButton& statusHelp = w_.StatusHelpButton();
    statusHelp.setEnabled(w_.links().help != nullptr);
    statusHelp.Click += [this] { onStatusHelp(); };
    w_.StatusButtons().onElement([this](forms::CommandButton& button, int row) {
        button.Click += [this, row] { onStatusClick(row); };
        if (QWidget* b = button.widget()) b->installEventFilter(new TabPastLastRow(b, w_, row));
        // A row's boxes exist before its status button: Tab goes along the
        // beginning line, then the end line, the status button and the next row.
        linkTabOrder(row);
    });
}

void RowFields::linkTabOrder(int row)
{
    static constexpr RowBox order[] = {
        RowBox::BNodeNumber,       RowBox::PipeMaterial,     RowBox::PipeDiameter,      RowBox::KFactBNode,
        RowBox::BElevation,        RowBox::BPressEstimate,   RowBox::BSprinklerArea,    RowBox::BSprinklerGroup,
        RowBox::BNonSprinklerFlow, RowBox::StandardFittings, RowBox::ENodeNumber,       RowBox::MeterLoss,
        RowBox::PipeLength,        RowBox::KFactENode,       RowBox::EElevation,        RowBox::EPressEstimate,
        RowBox::ESprinklerArea,    RowBox::ESprinklerGroup,  RowBox::ENonSprinklerFlow, RowBox::NonStandardFitLength,
        RowBox::PipeType};
    if (!w_.Boxes(RowBox::BNodeNumber).exists(row)) return;
    w_.Box(RowBox::EquivLength, row).setTabStop(false);
    QWidget* previous = row > 1 && w_.StatusButtons().exists(row - 1) ? w_.StatusButton(row - 1).widget() : nullptr;
    auto link = [&previous](QWidget* next) {
        if (previous && next) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (RowBox b : order) link(w_.Box(b, row).widget());
    link(w_.StatusButton(row).widget());
}

}  // namespace

void RowFieldHandlers::Install(PipeDataWindow& window)
{
    auto fields = std::make_unique<RowFields>(window);
    fields->Connect();
    window.KeepPart(std::move(fields));
}

}  // namespace quella::pipedata
