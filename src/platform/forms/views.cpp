/*
 * Puts a keyed tree and a list with columns on top of Qt's tree widget, and keeps a list of
 * pictures found by number or key. The widgets themselves hold the nodes, rows, keys and tags, so
 * lookups read the widget and there is no second copy to keep in step. Callers count images, rows
 * and columns from 1, with 0 for none, while Qt counts from 0; the shift is made at this border,
 * as is that between twips and pixels. Widget signals are passed on as the controls' events.
 */
#include "platform/forms/views.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <cmath>

#include "platform/forms/twips.h"

namespace quella::forms {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// Both roles are used on column 0: the tree keeps a node's key under the first, the list a row's
// tag under the second.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
}  // namespace

// ---- ImageList -------------------------------------------------------------

int ImageList::Add(const QPixmap& p, const std::string& key)
{
    // A key already in the list is accepted again; looking it up then finds the earlier image.
    images_.emplace_back(key, p);
    return Count();
}

QPixmap ImageList::Image(int index) const
{
    if (index < 1 || index > Count()) return {};
    return images_[static_cast<std::size_t>(index - 1)].second;
}

// An unknown key becomes index 0, which the range check turns into an empty pixmap.
QPixmap ImageList::Image(const std::string& key) const { return Image(IndexOf(key)); }

int ImageList::IndexOf(const std::string& key) const
{
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (images_[i].first == key) return static_cast<int>(i) + 1;
    return 0;
}

// ---- TreeView --------------------------------------------------------------

TreeView::TreeView(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    tree_ = new QTreeWidget(parent.clientWidget());
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // Only a click raises NodeClick; a selection made by code or with the arrow keys does not come
    // through this signal.
    QObject::connect(tree_, &QTreeWidget::itemClicked, tree_, [this](QTreeWidgetItem* it, int) {
        if (it) NodeClick(it->data(0, kKeyRole).toString().toStdString());
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this](QTreeWidgetItem*, int) { DblClick(); });
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, tree_, [this](QTreeWidgetItem* it) {
        if (it) Collapse(it->data(0, kKeyRole).toString().toStdString());
    });
    attach(tree_);
    // Mouse events in a Qt scroll area arrive at its viewport, not at the outer widget, so both
    // are attached.
    attachPart(tree_->viewport());
}

// Walks the tree from the top to the first node with this key, so the cost grows with the number
// of nodes. Null means no such node, and an empty key matches none.
QTreeWidgetItem* TreeView::item(const std::string& key) const
{
    if (key.empty()) return nullptr;
    QTreeWidgetItemIterator it(tree_);
    while (*it) {
        if ((*it)->data(0, kKeyRole).toString().toStdString() == key) return *it;
        ++it;
    }
    return nullptr;
}

bool TreeView::AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
                       const QPixmap& image)
{
    // Keeps keys unique across the whole tree, not just under one parent, since the other methods
    // find a node by key alone.
    if (key.empty() || item(key)) return false;
    QTreeWidgetItem* parent = nullptr;
    if (!parentKey.empty()) {
        parent = item(parentKey);
        // An unknown parent refuses the node instead of putting it at the top level; only an empty
        // parent key means the top.
        if (!parent) return false;
    }
    // The constructor appends the item to its parent or to the tree, which then owns it.
    auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    it->setText(0, q(text));
    it->setData(0, kKeyRole, q(key));
    if (!image.isNull()) it->setIcon(0, QIcon(image));
    return true;
}

void TreeView::Clear() { tree_->clear(); }

int TreeView::NodeCount() const
{
    int n = 0;
    QTreeWidgetItemIterator it(tree_);
    while (*it) {
        ++n;
        ++it;
    }
    return n;
}

bool TreeView::HasNode(const std::string& key) const { return item(key) != nullptr; }
std::string TreeView::NodeText(const std::string& key) const
{
    QTreeWidgetItem* it = item(key);
    return it ? it->text(0).toStdString() : std::string();
}
std::string TreeView::ParentKey(const std::string& key) const
{
    QTreeWidgetItem* it = item(key);
    return it && it->parent() ? it->parent()->data(0, kKeyRole).toString().toStdString() : std::string();
}
void TreeView::setExpanded(const std::string& key, bool on)
{
    // Closing an open node this way also raises Collapse, as Qt signals it for code and user
    // alike.
    if (QTreeWidgetItem* it = item(key)) it->setExpanded(on);
}
std::string TreeView::SelectedKey() const
{
    QTreeWidgetItem* it = tree_->currentItem();
    return it ? it->data(0, kKeyRole).toString().toStdString() : std::string();
}
void TreeView::setSelectedKey(const std::string& key)
{
    ++settingByCode_;
    // An unknown or empty key passes null, which leaves no node current; SelectedKey then returns
    // an empty string.
    tree_->setCurrentItem(item(key));
    --settingByCode_;
}

void TreeView::SortChildren(const std::string& key)
{
    // An empty key stands for the top level. In both cases Qt sorts recursively, so the levels
    // further down are put in order too.
    if (key.empty()) {
        tree_->sortItems(0, Qt::AscendingOrder);
        return;
    }
    if (QTreeWidgetItem* it = item(key)) it->sortChildren(0, Qt::AscendingOrder);
}

// Keys come in tree order, a parent before its children, so adding nodes again in this order finds
// each parent already there.
std::vector<std::string> TreeView::AllKeys() const
{
    std::vector<std::string> out;
    QTreeWidgetItemIterator it(tree_);
    while (*it) {
        out.push_back((*it)->data(0, kKeyRole).toString().toStdString());
        ++it;
    }
    return out;
}

// ---- ListView --------------------------------------------------------------

void ListView::setView(int view)
{
    if (view < 0 || view > 3) return;
    view_ = view;
    // Only the report view shows the column headers; the others show the items' texts.
    list_->setHeaderHidden(view != 3);
    const int icon = view == 0 ? 32 : 16;
    list_->setIconSize(QSize(icon, icon));
}

ListView::ListView(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    list_ = new QTreeWidget(parent.clientWidget());
    list_->setRootIsDecorated(false);
    list_->setColumnCount(0);
    // With Qt's own sorting off, a header click only raises ColumnClick and new rows go to the
    // end, which is why AddItem can return the row count as the new row's number.
    list_->setSortingEnabled(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    QObject::connect(list_->header(), &QHeaderView::sectionClicked, list_,
                     [this](int section) { ColumnClick(section + 1); });
    QObject::connect(list_, &QTreeWidget::itemClicked, list_, [this](QTreeWidgetItem* it, int) {
        if (it) ItemClick(list_->indexOfTopLevelItem(it) + 1);
    });
    QObject::connect(list_, &QTreeWidget::itemDoubleClicked, list_, [this](QTreeWidgetItem*, int) { DblClick(); });
    attach(list_);
    attachPart(list_->viewport());
}

// The old count is the new column's index in Qt: with two columns there, n is 2 and the caller
// gets 3. The column has to exist before its width can be set.
int ListView::AddColumn(const std::string& text, double widthTwips)
{
    const int n = list_->columnCount();
    list_->setColumnCount(n + 1);
    QTreeWidgetItem* h = list_->headerItem();
    h->setText(n, q(text));
    list_->setColumnWidth(n, pixelsFromTwipsX(widthTwips));
    return n + 1;
}

int ListView::ColumnCount() const { return list_->columnCount(); }
std::string ListView::ColumnText(int column) const
{
    if (column < 1 || column > ColumnCount()) return {};
    return list_->headerItem()->text(column - 1).toStdString();
}
// Worked out from whole pixels, so it can differ from the width set: at 96 dpi 1000 twips become
// 67 pixels and read back as 1005.
double ListView::ColumnWidth(int column) const
{
    if (column < 1 || column > ColumnCount()) return 0;
    return twipsFromPixelsX(list_->columnWidth(column - 1));
}
void ListView::setColumnWidth(int column, double widthTwips)
{
    if (column < 1 || column > ColumnCount()) return;
    list_->setColumnWidth(column - 1, std::max(0, pixelsFromTwipsX(widthTwips)));
}
bool ListView::HeadersFlat() const { return !list_->header()->sectionsClickable(); }
// Sections that are not clickable send no sectionClicked, so flat headers also raise no
// ColumnClick.
void ListView::setHeadersFlat(bool flat) { list_->header()->setSectionsClickable(!flat); }

// Only draws the arrow; the rows stay in their order until Sort is called. A column out of range
// hides the arrow and is remembered as 0.
void ListView::setSortIndicator(int column, int order)
{
    indicator_ = column >= 1 && column <= ColumnCount() ? column : 0;
    QHeaderView* h = list_->header();
    if (indicator_ == 0) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicator(indicator_ - 1, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->setSortIndicatorShown(true);
}
int ListView::SortIndicatorColumn() const { return indicator_; }

// The row methods look their row up here, so a number out of range gives null and they do nothing
// or return an empty value.
QTreeWidgetItem* ListView::at(int item) const
{
    if (item < 1 || item > list_->topLevelItemCount()) return nullptr;
    return list_->topLevelItem(item - 1);
}

int ListView::AddItem(const std::string& text)
{
    auto* it = new QTreeWidgetItem(list_);
    it->setText(0, q(text));
    return list_->topLevelItemCount();
}
// Deleting an item takes it out of the widget, and the rows after it move up one number: row 3
// becomes row 2 when row 2 goes. Deleting null does nothing.
void ListView::RemoveItem(int item) { delete at(item); }
void ListView::Clear() { list_->clear(); }
int ListView::ItemCount() const { return list_->topLevelItemCount(); }
std::string ListView::ItemText(int item) const { return SubItem(item, 1); }
std::string ListView::SubItem(int item, int column) const
{
    QTreeWidgetItem* it = at(item);
    return it && column >= 1 ? it->text(column - 1).toStdString() : std::string();
}
void ListView::setSubItem(int item, int column, const std::string& text)
{
    // The column must have been added first; text for a column past the last is dropped.
    if (QTreeWidgetItem* it = at(item); it && column >= 1 && column <= ColumnCount()) it->setText(column - 1, q(text));
}
std::string ListView::ItemTag(int item) const
{
    QTreeWidgetItem* it = at(item);
    return it ? it->data(0, kTagRole).toString().toStdString() : std::string();
}
void ListView::setItemTag(int item, const std::string& tag)
{
    if (QTreeWidgetItem* it = at(item)) it->setData(0, kTagRole, q(tag));
}
Color ListView::ItemForeColor(int item) const
{
    QTreeWidgetItem* it = at(item);
    if (!it) return 0;
    const QColor c =
        it->foreground(0).style() == Qt::NoBrush ? list_->palette().color(QPalette::Text) : it->foreground(0).color();
    // Red is the low byte, then green, then blue: 10, 20, 30 gives 10 + 5120 + 1966080 = 1971210.
    // A row without a colour of its own reports the palette's text colour.
    return c.red() + 256 * c.green() + 65536 * c.blue();
}
void ListView::setItemForeColor(int item, Color color)
{
    QTreeWidgetItem* it = at(item);
    if (!it) return;
    const QBrush brush(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    // Colours the columns there are now; one added later keeps the default colour until this is
    // called again.
    for (int c = 0; c < list_->columnCount(); ++c) it->setForeground(c, brush);
}
double ListView::ItemTop(int item) const
{
    QTreeWidgetItem* it = at(item);
    if (!it) return 0;
    const QRect r = list_->visualItemRect(it);
    // Rows below a collapsed view still count by row height.
    if (r.isNull()) {
        // Without a height hint a row counts as 17 pixels: item 4 then starts at 51 pixels, 765
        // twips at 96 dpi.
        const int rowH = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 17;
        return twipsFromPixelsY((item - 1) * rowH);
    }
    // The rectangle is measured from the viewport, which starts below the header, and moves with
    // scrolling.
    return twipsFromPixelsY(r.top() + list_->header()->height());
}
int ListView::SelectedItem() const
{
    QTreeWidgetItem* it = list_->currentItem();
    return it ? list_->indexOfTopLevelItem(it) + 1 : 0;
}
// A number out of range, such as 0, passes null and leaves no row current.
void ListView::setSelectedItem(int item) { list_->setCurrentItem(at(item)); }

void ListView::Sort()
{
    if (sortKey_ < 1 || sortKey_ > ColumnCount()) return;
    // Sorts once, comparing texts, so "10" comes before "9". Tags and colours move with their
    // rows, but row numbers held by a caller may now mean other rows.
    list_->sortItems(sortKey_ - 1, sortOrder_ == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace quella::forms
