// The pipe data window's keys: the toolbar first, then Enter and the arrows
// along the row table, PageUp and PageDown, and the window-wide key press.
#include "pipedata/builder_fields.h"
#include "pipedata/builder_tabs.h"
#include "pipedata/network_rules.h"
#include "pipedata/pipedata_window.h"

#include "project/focusmoves.h"
#include "project/numbers.h"

namespace quella::pipedata {

namespace {
constexpr int kEnter = 13;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;

bool IsNodeDataBox(RowBox b)
{
    switch (b) {
    case RowBox::KFactBNode:
    case RowBox::KFactENode:
    case RowBox::BElevation:
    case RowBox::EElevation:
    case RowBox::BSprinklerArea:
    case RowBox::ESprinklerArea:
    case RowBox::BSprinklerGroup:
    case RowBox::ESprinklerGroup:
    case RowBox::BNonSprinklerFlow:
    case RowBox::ENonSprinklerFlow: return true;
    default: return false;
    }
}
}  // namespace

void PipeDataWindow::OnFormKeyPress(int& keyAscii)
{
    if (keyAscii >= 'a' && keyAscii <= 'z') keyAscii = keyAscii - 'a' + 'A';
    // Enter moves the focus (key down); in a box it types nothing.
    if (keyAscii == kEnter) {
        const forms::Control* c = form_->ActiveControl();
        if (c && (c->kind() == forms::ControlKind::TextBox || c->kind() == forms::ControlKind::ComboBox)) keyAscii = 0;
    }
}

void PipeDataWindow::OnFormKeyDown(int& keyCode, int shift)
{
    if (FormLoading) return;
    KeepCurrentPipe = false;
    // The toolbar's shortcuts were offered the key by the form's key offerer.
    forms::Control* active = form_->ActiveControl();
    int direction = FocusDirection::None;
    const bool moveKey = IsFocusMoveKey(keyCode, shift);
    if (moveKey) {
        if (active && active->kind() == forms::ControlKind::TextBox) {
            const auto* box = static_cast<const forms::TextBox*>(active);
            FocusControlState st;
            st.kind = FocusControlKind::TextBox;
            st.selStart = box->SelStart();
            st.selLength = box->SelLength();
            st.textLength = static_cast<int>(QString::fromStdString(box->Text()).size());
            direction = GetFocusMoveDirection(st, keyCode, shift);
        }
    } else if (keyCode == kPageUp || keyCode == kPageDown) {
        if (CurrentTab() != 0) return;
        ScopedFlag navigating(KeyNavigating);
        RowBox box;
        int row = 0;
        if (RowBoxOf(active, box, row)) {
            if (box == RowBox::BNodeNumber || box == RowBox::ENodeNumber) {
                // A pair another pipe has is told, as for every key, and the page stays.
                if (!rules_->ValidateUniqueNodePair(row, Box(RowBox::ENodeNumber, row))) {
                    keyCode = 0;
                    return;
                }
                rules_->SetTakeNodeDataFlag(true);
                rules_->ShareNodeDataOfCurrentPipe();
            } else if (IsNodeDataBox(box) || (keyCode == kPageUp && box == RowBox::MeterLoss)) {
                rules_->SetTakeNodeDataFlag(false);
                rules_->ShareNodeDataOfCurrentPipe();
            }
        }
        const int v = PageScrollValue(keyCode == kPageUp, CurrentPipeNumber, CurrentRow, rowsPerPage_, MaxPipes);
        if (v != scrPipe_->Value()) {
            ScopedFlag suspended(RowEventsSuspended);
            scrPipe_->setValue(v);
        }
        // The page key is spent: a box does nothing with it, and passed on it
        // would travel up the containers and page again from each of them.
        keyCode = 0;
        return;
    } else {
        return;
    }

    if (CurrentTab() == 1) {
        if (!active || direction == FocusDirection::None) return;
        const auto partner = GlobalEditPartner(active->Name());
        if (partner.empty()) return;
        if (auto* target = GlobalEditPage().findControl(std::string(partner))) target->SetFocus();
        return;
    }
    if (CurrentTab() == 2 || CurrentTab() == 3) {
        // The builder tabs move by their focus tables. A key that moved the focus
        // is spent: passed on, it would travel up the containers and move again.
        if (active && direction != FocusDirection::None && Builders().FieldEvents().MoveFocus(*active, direction))
            keyCode = 0;
        return;
    }
    if (CurrentTab() != 0) return;
    RowBox box;
    int row = 0;
    if (!RowBoxOf(active, box, row) || direction == FocusDirection::None) return;
    CurrentRow = row;
    CurrentNodeSide = NodeSideOfBox(box) == 2 ? 2 : 1;

    // A node pair that another pipe has: the rules told the user; nothing moves.
    if (box == RowBox::BNodeNumber || box == RowBox::ENodeNumber) {
        if (!rules_->ValidateUniqueNodePair(row, Box(RowBox::ENodeNumber, row))) {
            keyCode = 0;
            return;
        }
    }
    {
        // A node number takes the node's data, a node datum gives it, however
        // the focus reached the box (a click, Add Pipe or a key).
        ScopedFlag navigating(KeyNavigating);
        if (box == RowBox::BNodeNumber || box == RowBox::ENodeNumber) {
            rules_->SetTakeNodeDataFlag(true);
            rules_->ShareNodeDataOfCurrentPipe();
        } else if (IsNodeDataBox(box)) {
            rules_->SetTakeNodeDataFlag(false);
            rules_->ShareNodeDataOfCurrentPipe();
        }
    }

    MoveAlongRows(box, row, direction, keyCode);
}

bool PipeDataWindow::TabPastLastRow()
{
    if (FormLoading || CurrentTab() != 0) return false;
    // Tab from the last shown row's last stop goes on to the next pipe, as
    // Enter from that row's pipe type does; at the last pipe it goes its way.
    const int pipe = PipeOfRow(rowsPerPage_);
    CurrentRow = rowsPerPage_;
    CurrentPipeNumber = pipe;
    CurrentNodeSide = 2;
    int keyCode = kEnter;
    MoveAlongRows(RowBox::PipeType, rowsPerPage_, FocusDirection::Enter, keyCode);
    return keyCode == 0;
}

void PipeDataWindow::MoveAlongRows(RowBox box, int row, int direction, int& keyCode)
{
    NavigationInput in;
    in.box = box;
    in.direction = static_cast<Direction>(direction);
    in.row = row;
    in.rows = rowsPerPage_;
    in.pipe = CurrentPipeNumber;
    in.side = CurrentNodeSide;
    in.maxPipes = MaxPipes;
    for (int i = 0; i < 3; ++i) {
        const int p = CurrentPipeNumber - 1 + i;
        const int r = row - 1 + i;
        if (r >= 1 && r <= rowsPerPage_)
            in.materials[i] = Box(RowBox::PipeMaterial, r).Text();
        else if (p >= 1 && p <= MaxPipes)
            in.materials[i] = MaterialText(ctx_.project.PipeDataRows[p].Material);
    }
    in.lossEnabled = Box(RowBox::MeterLoss, row).Enabled();
    const NavigationTarget t = RowNavigationTarget(in);
    if (t.action == NavigationAction::Swallow) {
        keyCode = 0;
        return;
    }
    if (t.scroll != 0) {
        {
            ScopedFlag paging(RowsPaging);
            if (t.scroll < 0) {
                ShiftRowContentsDown();
                FillRow(1, CurrentPipeNumber - 1);
            } else {
                ShiftRowContentsUp();
                FillRow(rowsPerPage_, CurrentPipeNumber + 1);
            }
        }
        // The focus follows its pipe into the next row.
        const int pipe = CurrentPipeNumber;
        CurrentRow = t.scroll < 0 ? row + 1 : row - 1;
        Box(box, CurrentRow).SetFocus();
        CurrentPipeNumber = pipe;
    }
    if (t.action != NavigationAction::Move) return;
    // The focus events of the boxes may select the row themselves; the move
    // counts from the row and pipe it started with.
    const int oldRow = CurrentRow;
    const int oldPipe = CurrentPipeNumber;
    forms::TextBox& target = Box(t.box, t.row);
    target.SetFocus();
    CurrentPipeNumber = oldPipe;
    CurrentRow = t.row;
    CurrentNodeSide = NodeSideOfBox(t.box) == 2 ? 2 : 1;
    LastFocusedControl = &target;
    MoveCurrentPipeByRows(CurrentRow, oldRow);
    KeepCurrentPipe = false;
    SyncPipeScrollBar();
    UpdateEEPipeDataFormCaption();
    rules_->SetTakeNodeDataFlag(t.box == RowBox::BNodeNumber || t.box == RowBox::ENodeNumber);
    keyCode = 0;
}

}  // namespace quella::pipedata
