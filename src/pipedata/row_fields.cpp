// Stand-ins of the row field handlers until they are built: a change stores
// its row with its column unless a guard is set; the status button toggles.
#include "pipedata/row_fields.h"

#include "app/services/unit_switch.h"
#include "pipedata/pipedata_window.h"

namespace quella::pipedata {

void RowFieldHandlers::Install(PipeDataWindow& w)
{
    for (int b = 0; b < RowBoxCount; ++b) {
        const auto box = static_cast<RowBox>(b);
        w.Boxes(box).onElement([&w, box](forms::TextBox& t, int row) {
            t.Change += [&w, box, row] {
                if (w.RowLoading || w.RowEventsSuspended || w.unitFlags().UnitsRefreshing) return;
                w.StoreRow(row, ColumnOf(box));
                w.state().InputsChanged = -1;
            };
            t.GotFocus += [&w, box, row] {
                if (w.RowLoading || w.RowEventsSuspended) return;
                w.CurrentPipeNumber = w.PipeOfRow(row);
                w.CurrentRow = row;
                w.CurrentNodeSide = NodeSideOfBox(box) == 2 ? 2 : 1;
                w.LastFocusedControl = &w.Box(box, row);
                w.SyncPipeScrollBar();
                w.UpdateEEPipeDataFormCaption();
            };
        });
    }
    w.StatusButtons().onElement([&w](forms::CommandButton& b, int row) {
        b.Click += [&w, &b, row] {
            if (w.RowLoading || w.RowEventsSuspended) return;
            const bool active = b.Caption() == "Active";
            b.setCaption(active ? "Inact" : "Active");
            b.setForeColor(active ? ColorRed : ColorGreen);
            w.StoreRow(row, RowColumn::Status);
            w.state().InputsChanged = -1;
        };
    });
}

}  // namespace quella::pipedata
