#pragma once
// The ten column selectors as unit pickers: a unit the user picks is shown in
// every row of its column at once, drawn from the records, and remembered for
// the project; while the focus is in the column its range and unit hints
// follow. The program's own unit settings (fills, the unit switch) go through
// PipeDataWindow::ShowColumnUnits and remember nothing.
#include <string>

#include "project/row_columns.h"

namespace quella::pipedata {

class PipeDataWindow;

class RowUnitsView {
public:
    explicit RowUnitsView(PipeDataWindow& window);
    // The selector of column `c` changed its unit (picked, or set without converting).
    void AfterChange(UnitColumn c);

    // The range and unit hints of a focused row box in the units its column shows.
    std::string RangeHint(RowBox box) const;

private:
    PipeDataWindow& window_;
};

}  // namespace quella::pipedata
