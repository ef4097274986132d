#pragma once
// A grid of text cells for showing a model: rows and columns numbered from 0,
// fixed rows at the top drawn as headings, which stay in sight as the other
// rows scroll and never take the current cell. The grid only shows what it is
// told; nothing is read back from its cells, and the user cannot edit them.

#include <string>
#include <vector>

#include "platform/forms/control.h"

class QTableWidget;

namespace quella::forms {

class Grid : public Control {
public:
    Grid(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::Other; }

    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);

    std::string TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const std::string& text);
    // Empties every cell, the sizes stay.
    void Clear();

    void setColWidth(int col, double twips);
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    void setCellAlignment(int row, int col, int alignment);
    // Every cell of a column, the fixed rows included.
    void setColAlignment(int col, int alignment);

    // Each column as wide as its widest cell and its fixed rows' text, that text
    // word-wrapped within its row's height, and never below minTwips; with
    // fillWidth the columns then share out what the grid has to spare.
    void FitColumns(double minTwips, bool fillWidth);

    // Whether the grid is drawn (a hide-and-show forces a full repaint).
    void setRedraw(bool on);
    // Scrolled back to its first rows, the first cell below the fixed rows current.
    void ScrollToTop();

private:
    void refreshFixedRow(int row);
    void MeasureColumns(int minimumPixels);
    QTableWidget* table_;
    int fixedRows_ = 1;
    // Each column's width for its texts, in pixels; empty once a cell changed.
    std::vector<int> natural_;
    int measuredMinimum_ = 0;
};

}  // namespace quella::forms
