// The pipe data window's toolbar: add, delete, sort and clear pipes, mark and
// unmark the inflow node, and the named device's dialog.
#include "pipedata/core/network_rules_core.h"
#include "pipedata/cpld_dialog.h"
#include "pipedata/network_rules.h"
#include "pipedata/pipedata_window.h"
#include "services/wiring_report.h"

#include "platform/dialogs/dialog_service.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "settings/ini_file_handler.h"

#include <cmath>

namespace quella::pipedata {

// Runs one command at a time: a call that arrives while a body is still running, for instance
// during a message box, returns at once. The flag is cleared after a throw as well, since
// otherwise every later tool would be ignored.
void PipeDataWindow::RunTool(const char* name, const std::function<void()>& body)
{
    (void)name;
    if (toolRunning_) return;
    toolRunning_ = true;
    try {
        body();
    } catch (...) {
        // A failing command ends without a message; its scoped guards are gone.
    }
    toolRunning_ = false;
    // Reached after an early return or a throw in the body too, so the link hears of every command
    // that ran.
    if (ctx_.links.inflowMarkMoved) ctx_.links.inflowMarkMoved();
}

void PipeDataWindow::DispatchTool(const std::string& toolName)
{
    if (toolName == "ToolAddPipe") {
        RunTool("AddPipe", [this] {
            // The add stores the current row itself, into its own pipe.
            AddPipe();
            ctx_.state.InputsChanged = -1;
        });
        return;
    }
    // Unknown names leave here, before the row is stored or RunTool notifies the link.
    if (toolName != "ToolDeletePipe" && toolName != "ToolSortPipe" && toolName != "ToolClearPipe" &&
        toolName != "ToolMarkInflowNode" && toolName != "ToolUnmarkInflowNode" && toolName != "CPLD")
        return;
    // Capturing the name by reference is enough because RunTool calls the body before it returns.
    RunTool(toolName.c_str(), [this, &toolName] {
        // The tools work on the records, so text still standing in the current row's boxes has to
        // be stored first.
        StoreRow(CurrentRow, RowColumn::WholeRow);
        if (toolName == "ToolDeletePipe") {
            DeleteCurrentPipe();
        } else if (toolName == "ToolSortPipe") {
            // Returns from the lambda, not from the dispatch, so RunTool still finishes its own
            // steps.
            if (!rules_->SortAvailable()) return;
            rules_->SortPipesByNodeNumbers();
            ctx_.state.InputsChanged = -1;
        } else if (toolName == "ToolClearPipe") {
            ClearAllPipes();
        } else if (toolName == "ToolMarkInflowNode") {
            CheckInflowNodeSinglePipe();
            if (InflowCheckState == 1) return;
            // An end of 0 skips the K-factor and flow tests, and MarkInflowNode below still runs.
            const int end = PickInflowEnd();
            if (end != 0) {
                const RowBox k = end == 1 ? RowBox::KFactBNode : RowBox::KFactENode;
                const RowBox f = end == 1 ? RowBox::BNonSprinklerFlow : RowBox::ENonSprinklerFlow;
                const RowColumn kc = ColumnOf(k), fc = ColumnOf(f);
                const std::string dc = ctx_.state.DecimalChar;
                // What the box stands for: a shown default K is still the word "Dflt".
                const PipeDataRow& record = ctx_.project.PipeDataRows[CurrentPipeNumber];
                std::string kText = Box(k, CurrentRow).Text();
                // A box text equal to the one loaded was not edited, so the record's own text is
                // judged in its place; an edited text is judged as typed.
                if (kText == loaded_[CurrentRow][k])
                    kText = BlankTrimmed(end == 1 ? record.BegKFactor : record.EndKFactor);
                if (TextToDouble(Trim(kText), dc) != 0) {
                    ctx_.dialogs.msgBox(
                        "Inflow Node can not be a Sprinkler Node. Specify a zero K-Factor for this "
                        "node if you want this node to be the inflow node or choose another node as "
                        "the inflow node.",
                        MsgButtons::OK, MessageIcon::Information, "Input Data Error");
                    Box(k, CurrentRow).SetFocus();
                    return;
                }
                // Whatever read as zero, a blank included, is written as a plain 0 and stored in
                // its own column.
                Box(k, CurrentRow).setText("0");
                StoreRow(CurrentRow, kc);
                if (TextToDouble(Trim(Box(f, CurrentRow).Text()), dc) != 0) {
                    ctx_.dialogs.msgBox("A Zero Non-Sprinkler Flow of System Inflow Node Must Be Given.",
                                        MsgButtons::OK, MessageIcon::Information, "Input Data Error");
                    Box(f, CurrentRow).SetFocus();
                    return;
                }
                Box(f, CurrentRow).setText("0");
                StoreRow(CurrentRow, fc);
            }
            MarkInflowNode();
            ctx_.state.InputsChanged = -1;
            LastBegNodeLeft = LastEndNodeLeft = 0;
        } else if (toolName == "ToolUnmarkInflowNode") {
            UnmarkInflowNode();
            ctx_.state.InputsChanged = -1;
            LastBegNodeLeft = LastEndNodeLeft = 0;
        } else if (toolName == "CPLD") {
            ShowCpldDialog();
        }
    });
}

// Accepts 0 to MaxPipes + 1, one slot beyond the pipes at either side. The qualified call reaches
// the namespace function; unqualified, it would find this member again.
void PipeDataWindow::ResetPipeRecord(int pipe)
{
    if (pipe < 0 || pipe > MaxPipes + 1) return;
    pipedata::ResetPipeRecord(ctx_.project, pipe);
}

// Checks the pipe and node limits, asks about copying, stores the current row, then takes the
// first free record and brings it into view. Without copying, the free record is left as it is and
// the user types into its row.
void PipeDataWindow::AddPipe()
{
    GetTotalNumOfPipes();
    if (PipesDefinedCount >= MaxPipes) {
        ctx_.dialogs.msgBox("No more pipe sections can be added.  The maximum number of pipe sections is 1000.",
                            MsgButtons::OK, MessageIcon::Exclamation);
        return;
    }
    // The new pipe brings two new nodes; the node table holds as many as the file.
    if (const int nodes = NetworkNodeCount(ctx_.project, MaxPipes) + 2; nodes > MaxNetworkNodes) {
        ctx_.dialogs.msgBox(NodeCapacityMessage(nodes), MsgButtons::OK, MessageIcon::Exclamation);
        return;
    }
    ScopedFlag adding(AddingPipe);
    const int oldRow = CurrentRow;
    const bool copy = ctx_.dialogs.msgBox("Do you want to copy the values from the current pipe to the new pipe?",
                                          MsgButtons::YesNo, MessageIcon::None, "Copy pipe data?") == MsgResult::Yes;
    rules_->ShareNodeDataOfCurrentPipe();
    // A copy is read from the record, not from the boxes, so the current row must be stored before
    // it.
    StoreRow(CurrentRow, RowColumn::WholeRow);

    // A slot is free when both node numbers are blank, so gaps are filled first: with pipes 1, 2
    // and 4 in use, the new pipe becomes 3.
    int slot = 0;
    for (int p = 1; p <= MaxPipes && slot == 0; ++p) {
        const auto& row = ctx_.project.PipeDataRows[p];
        if (Trim(row.BegNode).empty() && Trim(row.EndNode).empty()) slot = p;
    }
    if (slot == 0) return;

    // The next multiple of 10 above the highest node number; none above 9999.
    auto newNodes = [this](PipeDataRow& pipe) {
        double h = 0;
        for (int p = 1; p <= MaxPipes; ++p) {
            const auto& row = ctx_.project.PipeDataRows[p];
            if (Trim(row.BegNode).empty() || Trim(row.EndNode).empty()) continue;
            h = std::max({h, TextToDouble(row.BegNode, ctx_.state.DecimalChar),
                          TextToDouble(row.EndNode, ctx_.state.DecimalChar)});
        }
        // A highest node of 47 gives 50 and 60; 50 itself gives 60 and 70.
        const long long beg = (static_cast<long long>(std::floor(h / 10)) + 1) * 10;
        const long long end = beg + 10;
        // Both ends must fit: a highest node of 9985 gives 9990 and 10000, so both are left blank
        // for the user to fill in.
        if (end > 9999) {
            pipe.BegNode.clear();
            pipe.EndNode.clear();
        } else {
            pipe.BegNode = std::to_string(beg);
            pipe.EndNode = std::to_string(end);
        }
        // The record was copied whole, so the inflow marks are cleared here; otherwise the new
        // pipe would carry the source's mark on a different node.
        pipe.BegIsInflow = pipe.EndIsInflow = 0;
        pipe.AbsHandle.blank();
    };
    auto copyInto = [&](int target) {
        PipeDataRow& dest = ctx_.project.PipeDataRows[target];
        dest = ctx_.project.PipeDataRows[PipeOfRow(oldRow)];
        newNodes(dest);
    };

    // Finds the row by distance from the current pipe: with pipe 10 in row 3, slot 12 belongs in
    // row 5. A result outside the page takes the branch that refills all rows.
    const int row = slot - CurrentPipeNumber + CurrentRow;
    if (row >= 1 && row <= rowsPerPage_) {
        if (copy) {
            copyInto(slot);
            CurrentPipeNumber = slot;
            CurrentRow = row;
            FillRow(row, slot);
        }
        Box(RowBox::BNodeNumber, row).SetFocus();
        // Read after SetFocus, because the focus events may already have selected the row; the
        // move below then counts from where they left it.
        const int before = CurrentRow;
        CurrentRow = row;
        CurrentNodeSide = 1;
        if (!copy) MoveCurrentPipeByRows(CurrentRow, before);
        LastFocusedControl = &Box(RowBox::BNodeNumber, row);
    } else {
        if (copy) copyInto(slot);
        int first = slot;
        // Keeps the last page full: with MaxPipes 1000 and ten rows, slot 995 starts the page at
        // 991 and lands in row 5.
        if (slot + rowsPerPage_ - 1 > MaxPipes) first = MaxPipes - rowsPerPage_ + 1;
        for (int r = 1; r <= rowsPerPage_; ++r) {
            BlankPipeRow(r);
            FillRow(r, first + r - 1);
        }
        // The focus goes to the new pipe's own row.
        CurrentRow = slot - first + 1;
        CurrentPipeNumber = slot;
        CurrentNodeSide = 1;
        Box(RowBox::BNodeNumber, CurrentRow).SetFocus();
        LastFocusedControl = &Box(RowBox::BNodeNumber, CurrentRow);
    }
    SyncPipeScrollBar();
    UpdateEEPipeDataFormCaption();
    RefreshNodeEditor(true);
}

// Empties the record in place: later pipes keep their numbers, and the freed slot can be taken by
// the next added pipe.
void PipeDataWindow::DeleteCurrentPipe()
{
    if (FormLoading) return;
    rules_->ShareNodeDataOfCurrentPipe();
    // The default of -1 means the question is asked unless the setting holds 0.
    const int confirm = ctx_.settings.MyGetAppProfileInteger("Options", "ConfirmPipeDeletion", -1);
    if (confirm != 0) {
        const auto answer = ctx_.dialogs.msgBox("Delete pipe number " + std::to_string(CurrentPipeNumber) + "?",
                                                MsgButtons::YesNo, MessageIcon::Question, "Confirm Pipe Delete");
        if (answer != MsgResult::Yes) {
            Box(RowBox::BNodeNumber, CurrentRow).SetFocus();
            return;
        }
    }
    // The record is reset before the row is filled from it, so the boxes show the emptied pipe.
    ResetPipeRecord(CurrentPipeNumber);
    FillRow(CurrentRow, CurrentPipeNumber);
    Box(RowBox::BNodeNumber, CurrentRow).SetFocus();
    // The engine's tables follow the network without the pipe, as after a Global Edit step.
    if (ctx_.links.rebuildEngineTables) ctx_.links.rebuildEngineTables();
    RefreshNodeEditor(true);
    CurrentNodeSide = 1;
    ctx_.state.InputsChanged = -1;
    UpdateEEPipeDataFormCaption();
}

void PipeDataWindow::ClearAllPipes()
{
    const auto answer = ctx_.dialogs.msgBox(
        "WARNING!  This operation will clear all existing pipes from your project.  Are you sure you want to "
        "continue?",
        MsgButtons::YesNoCancel, MessageIcon::Question, "Clear all pipes");
    // No and Cancel both end here, before any record is touched.
    if (answer != MsgResult::Yes) return;
    GetTotalNumOfPipes();
    for (int p = 1; p <= PipesDefinedCount; ++p) ResetPipeRecord(p);
    // The sort reloads the rows itself, so the other branch has to do it directly.
    if (rules_->SortAvailable()) {
        rules_->SortPipesByNodeNumbers();
    } else {
        ReloadRows();
    }
    RefreshNodeEditor(true);
    ctx_.state.InputsChanged = -1;
}

// The dialog is created on first use and kept, so its unset links are published once, while the
// host is handed over at each showing.
void PipeDataWindow::ShowCpldDialog()
{
    if (!cpld_) {
        cpld_ = std::make_unique<CpldDialog>(ctx_.screen, ctx_.project, ctx_.state);
        PublishUnsetLinks(cpld_->form().widget(), UnsetOf({{ctx_.links.host != nullptr, "host"}}));
    }
    cpld_->Show(ctx_.links.host);
}

}  // namespace quella::pipedata
