#pragma once
// Tree view, list view (report style) and image list.
// Items and columns are numbered from 1, as the windows count them.

#include <QPixmap>
#include <string>
#include <vector>

#include "platform/forms/control.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quella::forms {

class ImageList {
public:
    // Returns the 1-based index of the new image.
    int Add(const QPixmap& p, const std::string& key = {});
    int Count() const { return static_cast<int>(images_.size()); }
    QPixmap Image(int index) const;
    QPixmap Image(const std::string& key) const;
    int IndexOf(const std::string& key) const;  // 0 when not there

private:
    std::vector<std::pair<std::string, QPixmap>> images_;
};

class TreeView : public Control {
public:
    TreeView(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::TreeView; }

    // Adds a node under the node with parentKey (empty: a root node). Keys are unique;
    // a duplicate or an unknown parent gives false and adds nothing.
    bool AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
                 const QPixmap& image = {});
    void Clear();
    int NodeCount() const;
    bool HasNode(const std::string& key) const;
    std::string NodeText(const std::string& key) const;
    std::string ParentKey(const std::string& key) const;
    void setExpanded(const std::string& key, bool on);
    // The selected node's key, empty when none.
    std::string SelectedKey() const;
    void setSelectedKey(const std::string& key);

    // Sorts the node's children by their text (the roots for an empty key).
    void SortChildren(const std::string& key);
    // Every node key, from the first to the last in the tree's order.
    std::vector<std::string> AllKeys() const;

    Event<const std::string&> NodeClick{*this, "NodeClick"};  // key of the clicked node
    Event<const std::string&> Collapse{*this, "Collapse"};    // key of the node whose children were hidden

private:
    QTreeWidgetItem* item(const std::string& key) const;
    QTreeWidget* tree_;
    int settingByCode_ = 0;
};

class ListView : public Control {
public:
    ListView(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::ListView; }

    // Columns.
    int AddColumn(const std::string& text, double widthTwips);
    int ColumnCount() const;
    std::string ColumnText(int column) const;
    double ColumnWidth(int column) const;
    void setColumnWidth(int column, double widthTwips);
    // Flat headers do not look or act as buttons.
    bool HeadersFlat() const;
    void setHeadersFlat(bool flat);
    // Shows the sort image on one column (0: none) in the given order.
    void setSortIndicator(int column, int order);
    int SortIndicatorColumn() const;

    // Items.
    int AddItem(const std::string& text);
    void RemoveItem(int item);
    void Clear();
    int ItemCount() const;
    std::string ItemText(int item) const;
    std::string SubItem(int item, int column) const;  // column 1 is the item's text
    void setSubItem(int item, int column, const std::string& text);
    std::string ItemTag(int item) const;
    void setItemTag(int item, const std::string& tag);
    // The text colour of an item, in every column (the list's own colour until set).
    Color ItemForeColor(int item) const;
    void setItemForeColor(int item, Color color);
    // Top edge of an item in the list's inner area, twips; beyond the height when scrolled out.
    double ItemTop(int item) const;
    int SelectedItem() const;  // 0 when none
    void setSelectedItem(int item);

    // Sorting: key column (1-based), order 0 ascending, 1 descending.
    int SortKey() const { return sortKey_; }
    void setSortKey(int column) { sortKey_ = column; }
    int SortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order == 1 ? 1 : 0; }
    // Sorts the items by the key column's text now.
    void Sort();

    // The view: 0 large icons, 1 small icons, 2 list, 3 report (columns with headers).
    int View() const { return view_; }
    void setView(int view);

    Event<int> ColumnClick{*this, "ColumnClick"};  // 1-based column
    Event<int> ItemClick{*this, "ItemClick"};      // 1-based item

private:
    QTreeWidgetItem* at(int item) const;
    QTreeWidget* list_;
    int view_ = 3;
    int sortKey_ = 1;
    int sortOrder_ = 0;
    int indicator_ = 0;
};

}  // namespace quella::forms
