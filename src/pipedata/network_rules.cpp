// The network rules of the pipe data window over the records: the rules
// themselves are in core/ (node sharing, pairs, sort, fittings, results); this
// file applies them to the window's rows.
#include "pipedata/network_rules.h"

#include "pipedata/builder_tabs.h"
#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/node_sharing.h"
#include "pipedata/core/row_values.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella::pipedata {

struct NetworkRules::State {
    bool takeNodeData = true;
    HelpReturn help;
};

NetworkRules::NetworkRules(PipeDataWindow& window) : window_(window), state_(std::make_unique<State>()) {}
NetworkRules::~NetworkRules() = default;

namespace {

// The slot a record reference stands in; 0 for a record outside the network.
int SlotOf(Project& project, const PipeDataRow& pipe)
{
    auto& rows = project.PipeDataRows;
    if (rows.empty() || &pipe < &rows.front() || &pipe > &rows.back()) return 0;
    const auto slot = static_cast<int>(&pipe - &rows.front());
    return slot >= 1 && slot <= MaxPipes ? slot : 0;
}

// The node's boxes of every shown row that carries it again from the records,
// but the row `keepRow` (the row being typed in keeps its texts and caret).
// Only those boxes: the rest of the page, and the units its columns show, stay.
void RefreshRowsOfNode(PipeDataWindow& w, const std::string& node, int keepRow)
{
    const int top = w.PipeOfRow(1);
    for (const RowEnd& end : ShownEndsOfNode(w.project(), node, top, w.RowsPerPage()))
        if (end.row != keepRow) w.RefreshNodeEnd(end.row, end.side);
}

}  // namespace

void NetworkRules::ShareNodeData(PipeDataRow& pipe, int nodeSide, int mode)
{
    Project& project = window_.project();
    const int slot = SlotOf(project, pipe);
    const int side = nodeSide == 1 ? 1 : 2;
    if (slot == 0) return;
    const std::string node = NodeTextOfSide(pipe, side);
    if (NodeKey(node).empty()) return;
    // A pipe from a node to itself is refused when its box is left: until then
    // it neither takes nor gives the data of that node.
    if (IsSameNodeRow(pipe.BegNode, pipe.EndNode)) return;
    // The row that shows the pipe, 0 when it is off the page.
    const int shownRow = slot - window_.PipeOfRow(1) + 1;
    const bool onPage = shownRow >= 1 && shownRow <= window_.RowsPerPage();
    if (mode == 1) {
        if (TakeNodeData(project, slot, side) != 0 && onPage) window_.FillRow(shownRow, slot);
        return;
    }
    GiveNodeData(project, slot, side);
    RefreshRowsOfNode(window_, node, onPage ? shownRow : 0);
}

void NetworkRules::ShareNodeDataOfCurrentPipe()
{
    const int pipe = window_.CurrentPipeNumber;
    if (pipe >= 1 && pipe <= MaxPipes)
        ShareNodeData(window_.project().PipeDataRows[pipe], window_.CurrentNodeSide, state_->takeNodeData ? 1 : 2);
    state_->takeNodeData = false;
}

void NetworkRules::SetTakeNodeDataFlag(bool take) { state_->takeNodeData = take; }

void NetworkRules::UpdateNodeDataFromNodalEditor(const std::string& nodeNumber)
{
    RefreshRowsOfNode(window_, nodeNumber, 0);
}

bool NetworkRules::ValidateUniqueNodePair(int row, forms::TextBox& nodeBox)
{
    if (!PairIsTaken(row)) return true;
    // The node box that has the focus is mended, else the one the test runs for.
    RowBox focused;
    int focusedRow = 0;
    if (window_.RowBoxOf(window_.form().ActiveControl(), focused, focusedRow) && focusedRow == row &&
        (focused == RowBox::BNodeNumber || focused == RowBox::ENodeNumber)) {
        RefusePair(row, focused == RowBox::BNodeNumber ? 1 : 2);
        return false;
    }
    RefusePair(row, &nodeBox == &window_.Box(RowBox::BNodeNumber, row) ? 1 : 2);
    return false;
}

bool NetworkRules::ValidateUniqueNodePairOnLeaving(int row, int side)
{
    if (!PairIsTaken(row)) return true;
    RefusePair(row, side);
    return false;
}

bool NetworkRules::PairIsTaken(int row)
{
    const std::string beg = window_.Box(RowBox::BNodeNumber, row).Text();
    const std::string end = window_.Box(RowBox::ENodeNumber, row).Text();
    return FindPipeWithSamePair(window_.project(), beg, end, window_.PipeOfRow(row)) != 0;
}

void NetworkRules::RefusePair(int row, int side)
{
    window_.dialogs().msgBox(DuplicatePairMessage, MsgButtons::OK);
    // The node box gets back the node its pipe had before the typing, as a
    // refused same-node entry does, so no save keeps the duplicate; its text
    // stands selected for the user to mend.
    forms::TextBox& box = window_.Box(side == 1 ? RowBox::BNodeNumber : RowBox::ENodeNumber, row);
    if (window_.NodeBeforeTyping)
        if (const std::optional<std::string> before = window_.NodeBeforeTyping(row, side)) box.setText(Trim(*before));
    if (window_.NodeTypingGivenBack) window_.NodeTypingGivenBack(row, side);
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(Utf8Length(box.Text())));
}

bool NetworkRules::SortAvailable() const { return true; }

void NetworkRules::SortPipesByNodeNumbers()
{
    quella::pipedata::SortPipesByNodeNumbers(window_.project());
    window_.GetTotalNumOfPipes();
    window_.ReloadRows();
}

double NetworkRules::FittingLength(int row)
{
    const std::string& dc = window_.state().DecimalChar;
    const std::string material = window_.Box(RowBox::PipeMaterial, row).Text();
    const std::string shown = Trim(window_.Box(RowBox::PipeDiameter, row).Text());
    double inch = window_.Units().ToBase(UnitColumn::Diameter, TextToDouble(shown, dc));
    // A diameter shown in another unit is matched on two decimals of its inch value.
    if (!window_.Units().ShowsBase(UnitColumn::Diameter)) inch = DiameterForLibraryMatch(inch);
    return quella::pipedata::FittingLength(window_.pipeLibrary(), material, inch,
                                           window_.Box(RowBox::StandardFittings, row).Text());
}

void NetworkRules::SetHelpReturn(HelpReturn help) { state_->help = std::move(help); }

void NetworkRules::ApplyHelpWindowValue()
{
    HelpReturn help = std::move(state_->help);
    state_->help = HelpReturn{};
    const HelpValueRule* rule = FindHelpValueRule(help.key);
    // Only the row boxes belong to this window's rows; the tabs take their own keys.
    if (rule && rule->target == HelpTarget::GlobalEditBox) {
        window_.ApplyGlobalEditPick(std::string(rule->box), help.value);
        return;
    }
    // A builder box is written enabled or not and keeps the focus where it is;
    // its own change handling takes the value.
    if (rule && rule->target == HelpTarget::BuilderBox) {
        if (forms::TextBox* box = window_.Builders().FindBox(std::string(rule->box))) box->setText(Trim(help.value));
        return;
    }
    if (!rule || rule->target != HelpTarget::RowBox) return;
    const std::string value = Trim(help.value);
    int row = help.row;
    if (help.pipe != 0) row = help.pipe - window_.PipeOfRow(1) + 1;
    RowBox box;
    if (!BoxOfName(rule->box, box)) return;
    const bool onPage = row >= 1 && row <= window_.RowsPerPage();
    // A calculator may answer after its row has scrolled away: the value still
    // goes to the pipe it was asked for, through its record.
    if (!onPage && (help.pipe < 1 || help.pipe > MaxPipes)) return;
    const int pipe = onPage ? window_.PipeOfRow(row) : help.pipe;
    if (rule->onePumpRule) {
        if (onPage) window_.MaterialFromHelp = true;
        const bool wasPump = onPage ? window_.Box(box, row).Text() == "P"
                                    : window_.project().PipeDataRows[pipe].Material == MaterialFirePump;
        if (value == "P" && !wasPump && FindOtherFirePump(window_.project(), pipe) != 0) {
            window_.dialogs().msgBox(OnePumpMessage, MsgButtons::OK);
            return;
        }
    }
    if (!onPage) {
        window_.StoreIntoPipe(pipe, box, value, rule->whiteBackground);
        return;
    }
    forms::TextBox& target = window_.Box(box, row);
    if (rule->whiteBackground) {
        target.setBackColor(ColorWhite);
        window_.DiameterPickRow = row;
    }
    target.setText(value);
    if (rule->focusWhenEnabled && target.Enabled() && target.Visible()) target.SetFocus();
}

void NetworkRules::ShowCalculatedPressures()
{
    PipeDataWindow& w = window_;
    const std::string& dc = w.state().DecimalChar;
    auto toShown = [&w](double psi) { return w.Units().FromBase(UnitColumn::PressEstimate, psi); };
    ScopedFlag guard(w.RowLoading);
    for (int row = 1; row <= w.RowsPerPage(); ++row) {
        const struct {
            RowBox node, pressure;
        } ends[] = {{RowBox::BNodeNumber, RowBox::BPressEstimate}, {RowBox::ENodeNumber, RowBox::EPressEstimate}};
        for (const auto& e : ends)
            if (auto psi = SolvedPressureOfNode(w.project(), w.Box(e.node, row).Text()))
                w.ShowResultInRow(row, e.pressure, ResultPressureText(*psi, toShown, dc));
    }
    w.RefreshNodeEditor(false);
}

void NetworkRules::ShowAutoSizedDiameters()
{
    PipeDataWindow& w = window_;
    auto toShown = [&w](double inch) { return w.Units().FromBase(UnitColumn::Diameter, inch); };
    ScopedFlag guard(w.RowLoading);
    for (int row = 1; row <= w.RowsPerPage(); ++row) {
        const auto d = ResultDiameterForRow(w.project(), w.Box(RowBox::BNodeNumber, row).Text(),
                                            w.Box(RowBox::ENodeNumber, row).Text(), toShown, w.state().DecimalChar);
        if (!d) continue;
        w.ShowResultInRow(row, RowBox::PipeDiameter, d->text);
        w.ShowDiameterColor(row, d->sized ? ColorRed : ColorWhite);
    }
}

}  // namespace quella::pipedata
