/*
 * Shows a grid of text cells in a QTableWidget whose first rows stay put while the rest scroll. A
 * second view of the same model lies over the top of the viewport and repaints those rows; sizes
 * and horizontal position pass from the table to that view, not back. The grid keeps texts,
 * alignments and heading looks in the table's items, created when first needed. Column fitting
 * starts from cached text widths, so a mere resize only shares out the room again. The fixed row
 * count lives in both the grid and its table, and setFixedRows keeps the two equal.
 */
#include "platform/forms/grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "platform/forms/twips.h"

namespace quella::forms {

namespace {

Qt::Alignment QtAlignment(int a)
{
    // Codes 1, 4 and 7 choose left, centre and right, all centred vertically; other codes fall
    // back to left.
    switch (a) {
    case 1: return Qt::AlignLeft | Qt::AlignVCenter;
    case 4: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 7: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A table whose first rows stand still at its top as its other rows scroll
// under them, as a grid's fixed rows do: they are drawn again by a view of the
// same cells laid over the viewport's top, and the current cell never goes
// into them.
class FixedRowsTable final : public QTableWidget {
public:
    // Both views share one model, so texts and formats need no copying. Section sizes and scroll
    // positions belong to each view separately, which is why the signals connected here have to
    // carry them over.
    explicit FixedRowsTable(QWidget* parent) : QTableWidget(parent), fixed_(new QTableView(this))
    {
        // Pixel steps, so that a row comes out from under the fixed rows whole.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        fixed_->setModel(model());
        // The overlay takes no focus, selection or edits, so the current cell is kept by the table
        // alone.
        fixed_->setFocusPolicy(Qt::NoFocus);
        fixed_->setSelectionMode(QAbstractItemView::NoSelection);
        fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fixed_->horizontalHeader()->hide();
        fixed_->verticalHeader()->hide();
        fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixed_->setFrameShape(QFrame::NoFrame);
        fixed_->setWordWrap(true);
        // The overlay and the viewport are siblings; without this order the scrolling rows could
        // be painted over the fixed ones.
        viewport()->stackUnder(fixed_);
        connect(horizontalHeader(), &QHeaderView::sectionResized, fixed_,
                [this](int column, int, int size) { fixed_->setColumnWidth(column, size); });
        // A row's new height can change the height of the whole overlay, so it is placed again,
        // whereas a column's new width only has to be copied.
        connect(verticalHeader(), &QHeaderView::sectionResized, fixed_, [this](int row, int, int size) {
            fixed_->setRowHeight(row, size);
            placeFixedRows();
        });
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, fixed_->horizontalScrollBar(), &QScrollBar::setValue);
        connect(model(), &QAbstractItemModel::rowsInserted, fixed_, [this] { placeFixedRows(); });
        connect(model(), &QAbstractItemModel::rowsRemoved, fixed_, [this] { placeFixedRows(); });
        placeFixedRows();
    }

    void setFixedRowCount(int rows)
    {
        // May exceed the number of rows present; the loops that use it stop at rowCount() as well.
        count_ = rows;
        placeFixedRows();
    }

    // The top, the first row under the fixed ones current.
    void toTop()
    {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        // With no row below the fixed ones, the current cell is left as it is.
        if (rowCount() > count_ && columnCount() > 0) setCurrentCell(count_, 0);
    }

    // The base class counts a row as visible once it is inside the viewport, even if the overlay
    // covers it. The extra step scrolls back by the covered part: with 20 pixels of fixed rows and
    // the row at y = 5, hidden is 15, and the row ends up at y = 20. This relies on the bar
    // counting in pixels.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        QTableWidget::scrollTo(index, hint);
        if (!index.isValid() || index.row() < count_) return;
        // A row is in sight only below the fixed rows.
        const int hidden = fixedHeight() - rowViewportPosition(index.row());
        if (hidden > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - hidden);
    }

protected:
    // Covers keyboard moves: a target inside the fixed rows becomes the first row below them in
    // the same column, so Home or Page Up cannot end in a heading. If there is no such row, the
    // current cell stays.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
        if (!next.isValid() || next.row() >= count_) return next;
        return rowCount() > count_ ? model()->index(count_, next.column()) : currentIndex();
    }

    // Covers the other ways into a fixed row, such as a click or a call from code. Setting the
    // index calls this method again, but that row is no longer below count_, so the recursion ends
    // after one step.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableWidget::currentChanged(current, previous);
        if (current.isValid() && current.row() < count_ && rowCount() > count_)
            setCurrentIndex(model()->index(count_, current.column()));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        placeFixedRows();
    }

    // Qt calls this when its layout of bars and viewport changes, which can happen without a
    // resize of the table itself.
    void updateGeometries() override
    {
        QTableWidget::updateGeometries();
        placeFixedRows();
    }

private:
    // Adds up only rows that exist, so a count of 3 in a table of 2 rows gives the height of 2,
    // and an empty table gives 0.
    int fixedHeight() const
    {
        int h = 0;
        for (int r = 0; r < count_ && r < rowCount(); ++r) h += rowHeight(r);
        return h;
    }

    // Brings the overlay fully in line with the table: place, row heights, column widths and
    // scroll position. It writes only to the overlay, so the table's own resize signals are not
    // set off again. With no height to show, the overlay is hidden and the rest is skipped.
    void placeFixedRows()
    {
        if (!fixed_) return;
        const int h = fixedHeight();
        fixed_->setVisible(h > 0);
        if (h <= 0) return;
        const QRect port = viewport()->geometry();
        // Never taller than the viewport, or the overlay would cover what lies below it, such as
        // the horizontal bar.
        fixed_->setGeometry(port.x(), port.y(), port.width(), std::min(h, port.height()));
        for (int r = 0; r < count_ && r < rowCount(); ++r) fixed_->setRowHeight(r, rowHeight(r));
        for (int c = 0; c < columnCount(); ++c) fixed_->setColumnWidth(c, columnWidth(c));
        fixed_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        fixed_->verticalScrollBar()->setValue(0);
    }

    QTableView* fixed_;
    // Starts at 1 like the grid's fixedRows_, so the constructor of the grid has no count to pass
    // on.
    int count_ = 1;
};

}  // namespace

// Builds a table of 2 by 2 cells with one fixed row. Rows and columns have to exist before
// refreshFixedRow(0), which does nothing for a row outside the table.
Grid::Grid(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    table_ = new FixedRowsTable(parent.clientWidget());
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the grid for the next control, as a shown-only grid's tab
    // behaviour is: the arrow keys still move within it.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(true);
    // Rows as high as a line of text, so a grid shows as many as it can.
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().lineSpacing() + 6);
    table_->setRowCount(2);
    table_->setColumnCount(2);
    attach(table_);
    refreshFixedRow(0);
}

int Grid::Rows() const { return table_->rowCount(); }
int Grid::Cols() const { return table_->columnCount(); }

// A negative count becomes 0. Only rows that are both new and fixed need the heading look, as the
// older ones keep their items. The cached widths go because a removed row may have held the widest
// text.
void Grid::setRows(int rows)
{
    const int old = table_->rowCount();
    table_->setRowCount(std::max(0, rows));
    for (int r = old; r < rows && r < fixedRows_; ++r) refreshFixedRow(r);
    natural_.clear();
}

void Grid::setCols(int cols)
{
    table_->setColumnCount(std::max(0, cols));
    for (int r = 0; r < fixedRows_ && r < Rows(); ++r) refreshFixedRow(r);
}

// The table must learn the new count too, since it places the overlay and guards the current cell
// by its own copy.
void Grid::setFixedRows(int rows)
{
    fixedRows_ = std::max(0, rows);
    static_cast<FixedRowsTable*>(table_)->setFixedRowCount(fixedRows_);
    for (int r = 0; r < fixedRows_ && r < Rows(); ++r) refreshFixedRow(r);
}

// Gives a row the heading look. Cells without an item get one, because colour and font are stored
// in the item; an existing item keeps its text and alignment. The bold font also counts in
// MeasureColumns, which measures with each item's own font.
void Grid::refreshFixedRow(int row)
{
    if (row < 0 || row >= Rows()) return;
    for (int c = 0; c < Cols(); ++c) {
        QTableWidgetItem* item = table_->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            table_->setItem(row, c, item);
        }
        item->setBackground(table_->palette().button());
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
}

std::string Grid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* item = table_->item(row, col);
    // A cell that was never filled has no item and reads as empty, as does one outside the table.
    return item ? item->text().toStdString() : std::string();
}

// Cells outside the table are ignored. Left alignment is set only on a new item, so an alignment
// given earlier survives. The table takes ownership of the item.
void Grid::setTextMatrix(int row, int col, const std::string& text)
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    QTableWidgetItem* item = table_->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table_->setItem(row, col, item);
    }
    item->setText(QString::fromStdString(text));
    natural_.clear();
}

void Grid::Clear()
{
    // Only the texts are emptied; the items stay and with them alignment, font and background.
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (QTableWidgetItem* item = table_->item(r, c)) item->setText(QString());
    natural_.clear();
}

void Grid::setColWidth(int col, double twips) { table_->setColumnWidth(col, pixelsFromTwipsX(twips)); }
double Grid::RowHeight(int row) const { return twipsFromPixelsY(table_->rowHeight(row)); }
void Grid::setRowHeight(int row, double twips)
{
    table_->setRowHeight(row, pixelsFromTwipsY(twips));
    // Heading texts wrap within their row's height, so a new height can change the column width
    // they need.
    natural_.clear();
}

void Grid::setCellAlignment(int row, int col, int alignment)
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    QTableWidgetItem* item = table_->item(row, col);
    // An empty cell gets an item so that its alignment is already there when setTextMatrix fills
    // it later.
    if (!item) {
        item = new QTableWidgetItem;
        table_->setItem(row, col, item);
    }
    item->setTextAlignment(QtAlignment(alignment));
}

void Grid::setColAlignment(int col, int alignment)
{
    for (int r = 0; r < Rows(); ++r) setCellAlignment(r, col, alignment);
}

// Fills natural_ with each column's width before any spare room is shared out, starting from the
// minimum. Cells below the fixed rows need their trimmed text on one line; headings may wrap.
void Grid::MeasureColumns(int minimum)
{
    // Room a cell's text keeps from its grid lines.
    const int padding = 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 8;
    natural_.assign(static_cast<std::size_t>(Cols()), minimum);
    for (int c = 0; c < Cols(); ++c) {
        int& w = natural_[static_cast<std::size_t>(c)];
        for (int r = 0; r < Rows(); ++r) {
            const QTableWidgetItem* item = table_->item(r, c);
            if (!item || item->text().isEmpty()) continue;
            const QFontMetrics fm(item->font());
            const QString text = item->text().trimmed();
            if (r >= fixedRows_) {
                w = std::max(w, fm.horizontalAdvance(text) + padding);
                continue;
            }
            // A heading wraps at its blanks: no word is cut, and its lines stay within the row.
            int widest = 0;
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = std::max(widest, fm.horizontalAdvance(word));
            // The height a heading may fill: the row less 4 pixels, but at least one line, so that
            // a low row still has a reachable goal.
            const int height = std::max(fm.lineSpacing(), table_->rowHeight(r) - 4);
            int fit = widest + padding;
            // Widens in steps of 4 pixels until the wrapped text is low enough. With words 24 and
            // 52 wide and lines of 15, a 34-pixel row leaves 30, so two lines fit at once; a
            // 21-pixel row leaves 17, so the column grows until both words share a line. The
            // second condition bounds the loop if the height is never reached.
            while (fm.boundingRect(QRect(0, 0, fit - padding, 100000), Qt::TextWordWrap, text).height() > height &&
                   fit < widest * 8 + padding)
                fit += 4;
            w = std::max(w, fit);
        }
    }
    measuredMinimum_ = minimum;
}

void Grid::FitColumns(double minTwips, bool fillWidth)
{
    const int cols = Cols();
    if (cols <= 0) return;
    const int minimum = pixelsFromTwipsX(minTwips);
    // The texts are measured again only after the cells changed; a resize only shares out the room.
    if (static_cast<int>(natural_.size()) != cols || measuredMinimum_ != minimum) MeasureColumns(minimum);
    // Works on a copy, or the shared-out room would be added to the cached widths again at each
    // resize.
    std::vector<int> widths = natural_;
    if (fillWidth) {
        int total = 0;
        for (int w : widths) total += w;
        // The grid's inside width, less the vertical bar when the rows need one.
        const QScrollBar* bar = table_->verticalScrollBar();
        const bool barShown = bar && bar->maximum() > 0;
        const int room = table_->width() - 2 * table_->frameWidth() - (barShown ? bar->sizeHint().width() : 0);
        // When the columns already fill the room they keep their measured widths and are not
        // shrunk.
        if (room > total && total > 0) {
            int given = 0;
            for (int c = 0; c < cols; ++c) {
                int& w = widths[static_cast<std::size_t>(c)];
                // Room is shared in proportion to width, and the last column takes what rounding
                // left. Widths 60, 30 and 10 in a room of 155 have 55 to share: 33, 16 and 6,
                // giving 93, 46 and 16. The product is formed in long long because it may exceed
                // an int.
                const int extra = c == cols - 1 ? room - total - given
                                                : static_cast<int>(static_cast<long long>(room - total) * w / total);
                given += extra;
                w += extra;
            }
        }
    }
    for (int c = 0; c < cols; ++c) table_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

// Turning updates on again makes Qt repaint the table, so changes made in between appear in one
// go.
void Grid::setRedraw(bool on) { table_->setUpdatesEnabled(on); }

// The cast holds because the constructor always creates table_ as a FixedRowsTable.
void Grid::ScrollToTop() { static_cast<FixedRowsTable*>(table_)->toTop(); }

}  // namespace quella::forms
