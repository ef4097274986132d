#pragma once
// Combo box and list box. Indexes are 0-based, -1 for no selection.
// Setting ListIndex by code fires Click when it changes, as a user choice does;
// Change fires for every change of an editable combo's text (typed or set).

#include <string>
#include <vector>

#include "platform/forms/control.h"

class QComboBox;
class QListWidget;
class QLineEdit;

namespace quella::forms {

enum class ComboStyle : int { DropdownCombo = 0, SimpleCombo = 1, DropdownList = 2 };

class ComboBox : public Control {
public:
    ComboBox(Container& parent, std::string name, int index = -1, ComboStyle style = ComboStyle::DropdownCombo);
    ControlKind kind() const override { return ControlKind::ComboBox; }

    ComboStyle Style() const { return style_; }
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    void setList(int index, const std::string& text);
    int ListIndex() const;
    void setListIndex(int index);
    long ItemData(int index) const;
    void setItemData(int index, long value);
    // The newest item added (its index).
    int NewIndex() const { return newIndex_; }
    // The edit text (editable styles) or the selected item's text.
    std::string Text() const;
    void setText(const std::string& text);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    void setSorted(bool v) { sorted_ = v; }
    // Whether the drop-down list is open.
    bool DroppedDown() const;
    void setDroppedDown(bool open);

    void copyFrom(const Control& other) override;

    Event<> Change{*this, "Change"};
    Event<> DropDown{*this, "DropDown"};

protected:
    bool applyChar(int charCode, QKeyEvent& original) override;
    bool applyNonCharKey(int keyCode, int shift, QKeyEvent& original) override;

private:
    QLineEdit* edit() const;
    void replaceText(const QString& t, int caret);
    class Box;
    Box* box_;
    ComboStyle style_;
    bool locked_ = false;
    bool sorted_ = false;
    int newIndex_ = -1;
    int settingByCode_ = 0;
    friend class Box;
};

class ListBox : public Control {
public:
    ListBox(Container& parent, std::string name, int index = -1, bool multiSelect = false);
    ControlKind kind() const override { return ControlKind::ListBox; }

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    void setList(int index, const std::string& text);
    int ListIndex() const;
    void setListIndex(int index);
    long ItemData(int index) const;
    void setItemData(int index, long value);
    int NewIndex() const { return newIndex_; }
    bool Selected(int index) const;
    void setSelected(int index, bool on);
    std::string Text() const;
    void setSorted(bool v) { sorted_ = v; }

    void copyFrom(const Control& other) override;

private:
    QListWidget* list_;
    bool sorted_ = false;
    int newIndex_ = -1;
    int settingByCode_ = 0;
};

}  // namespace quella::forms
