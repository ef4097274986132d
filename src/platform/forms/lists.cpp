/*
 * Wraps Qt's combo box and list widget as controls that raise Change, Click, DblClick and
 * DropDown. Calls from code raise settingByCode_ while they touch the widget, which silences the
 * Click handlers, and then raise the events themselves where one is due. In an editable combo,
 * typed characters and Delete are applied by rebuilding the text in replaceText, so list
 * selection, caret and events stay together. Additions to a sorted list are placed by a shared
 * search that expects the items to be in order already.
 */
#include "platform/forms/lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "platform/forms/keys.h"

namespace quella::forms {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// Gives the place after the last item not greater than s, ignoring case, so equal items keep their
// order of arrival. For Ant, bee, Cat and a new BEE it returns 2; for an empty list 0.
int sortedPosition(const QStringList& items, const QString& s)
{
    int i = 0;
    while (i < items.size() && QString::compare(items[i], s, Qt::CaseInsensitive) <= 0) ++i;
    return i;
}
}  // namespace

// The Qt combo, telling its owner when the list opens.
class ComboBox::Box : public QComboBox {
public:
    Box(ComboBox& owner, QWidget* parent) : QComboBox(parent), owner_(owner) {}
    void showPopup() override
    {
        // Raised before Qt opens the list, so items added during the event are already in the list
        // that appears.
        owner_.DropDown();
        QComboBox::showPopup();
        open_ = true;
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        open_ = false;
    }
    bool open_ = false;

private:
    ComboBox& owner_;
};

ComboBox::ComboBox(Container& parent, std::string name, int index, ComboStyle style)
    : Control(parent, std::move(name), index), style_(style)
{
    box_ = new Box(*this, parent.clientWidget());
    // Only an editable combo has a line edit; edit() returns null for a drop-down list, and the
    // methods below tell the styles apart by that.
    box_->setEditable(style != ComboStyle::DropdownList);
    // Otherwise Qt would add the typed text to the list when Enter is pressed.
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setMaxVisibleItems(8);
    if (QLineEdit* e = box_->lineEdit()) {
        e->setDragEnabled(false);
        e->setAcceptDrops(false);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        // Removes Qt's default completer, which would extend the typed text by itself.
        box_->setCompleter(nullptr);
        // textEdited reports only edits made by the user in the line edit, not setText, so methods
        // that set the text raise Change themselves.
        QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString&) {
            noteUserEdit();
            Change();
        });
    }
    // A choice from the list by the user (or by the layer for ListIndex).
    QObject::connect(box_, qOverload<int>(&QComboBox::activated), box_, [this](int) {
        if (!settingByCode_) Click();
    });
    attach(box_);
}

QLineEdit* ComboBox::edit() const { return box_->lineEdit(); }

// An index below 0 or past the end appends, and a sorted list ignores the index. Adding an item
// can change Qt's selection and with it the edit text, so both are put back, the text last because
// clearing the selection empties it.
void ComboBox::AddItem(const std::string& item, int index)
{
    ++settingByCode_;
    const QString editText = edit() ? edit()->text() : QString();
    QStringList items;
    for (int i = 0; i < box_->count(); ++i) items << box_->itemText(i);
    int at = index < 0 || index > box_->count() ? box_->count() : index;
    if (sorted_) at = sortedPosition(items, q(item));
    const int current = box_->currentIndex();
    box_->insertItem(at, q(item));
    // Qt selects the first item added to an empty combo; the windows expect no selection.
    if (current < 0) box_->setCurrentIndex(-1);
    if (edit()) edit()->setText(editText);
    newIndex_ = at;
    --settingByCode_;
}

// Qt would move the selection to a neighbour when the selected item goes; here nothing is selected
// afterwards and the text is emptied. Removing another item leaves a typed text alone.
void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= box_->count()) return;
    ++settingByCode_;
    const QString editText = edit() ? edit()->text() : QString();
    const bool wasCurrent = box_->currentIndex() == index;
    box_->removeItem(index);
    if (wasCurrent) box_->setCurrentIndex(-1);
    if (edit()) edit()->setText(wasCurrent ? QString() : editText);
    --settingByCode_;
}

void ComboBox::Clear()
{
    ++settingByCode_;
    // Kept so that Change is raised only if there was text to lose, and only once the combo is
    // empty and the counter is back down.
    const std::string before = Text();
    box_->clear();
    box_->setCurrentIndex(-1);
    if (edit()) edit()->clear();
    --settingByCode_;
    if (edit() && !before.empty()) Change();
}

int ComboBox::ListCount() const { return box_->count(); }
std::string ComboBox::List(int index) const
{
    return index >= 0 && index < box_->count() ? box_->itemText(index).toStdString() : std::string();
}
void ComboBox::setList(int index, const std::string& text)
{
    if (index >= 0 && index < box_->count()) box_->setItemText(index, q(text));
}
int ComboBox::ListIndex() const
{
    // An editable combo whose text no longer is the selected item has no selection.
    const int i = box_->currentIndex();
    if (i >= 0 && edit() && edit()->text() != box_->itemText(i)) return -1;
    return i;
}

// Compares with ListIndex() and not Qt's index, so an item can be chosen again after its text was
// edited: with Red selected and Re typed, ListIndex() is -1, and setting the item's index restores
// Red. Change comes before Click, and only if the text differs.
void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= box_->count()) return;
    if (index == ListIndex()) return;
    const std::string before = Text();
    ++settingByCode_;
    box_->setCurrentIndex(index);
    if (edit()) edit()->setText(index >= 0 ? box_->itemText(index) : QString());
    --settingByCode_;
    if (edit() && Text() != before) Change();
    Click();
}

long ComboBox::ItemData(int index) const
{
    return index >= 0 && index < box_->count() ? box_->itemData(index).toLongLong() : 0;
}
void ComboBox::setItemData(int index, long value)
{
    if (index >= 0 && index < box_->count()) box_->setItemData(index, QVariant::fromValue<qlonglong>(value));
}

std::string ComboBox::Text() const
{
    if (edit()) return edit()->text().toStdString();
    return box_->currentIndex() >= 0 ? box_->currentText().toStdString() : std::string();
}

void ComboBox::setText(const std::string& text)
{
    const QString t = q(text);
    if (!edit()) {
        // A drop-down list takes a text only when it is one of its items.
        const int i = box_->findText(t, Qt::MatchFixedString);
        if (i >= 0) setListIndex(i);
        return;
    }
    if (edit()->text() == t) return;
    ++settingByCode_;
    const int i = box_->findText(t, Qt::MatchExactly);
    // Selecting an item, or none with -1, overwrites the edit text, so the text is set after it.
    // Here the match is exact, case included.
    box_->setCurrentIndex(i);
    edit()->setText(t);
    edit()->setCursorPosition(0);
    --settingByCode_;
    Change();
}

int ComboBox::SelStart() const
{
    QLineEdit* e = edit();
    if (!e) return 0;
    // With a selection the cursor may stand at either end, so the start is asked for directly.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
int ComboBox::SelLength() const
{
    QLineEdit* e = edit();
    return e && e->hasSelectedText() ? e->selectionLength() : 0;
}
void ComboBox::setSelStart(int start)
{
    // Moving the cursor drops a selection, so the start has to be set before the length.
    if (QLineEdit* e = edit()) e->setCursorPosition(std::clamp(start, 0, static_cast<int>(e->text().size())));
}
void ComboBox::setSelLength(int length)
{
    QLineEdit* e = edit();
    if (!e) return;
    const int s = SelStart();
    // Cut to the text that is left: from position 3 in a text of 5, a length of 10 becomes 2.
    length = std::clamp(length, 0, static_cast<int>(e->text().size()) - s);
    if (length == 0)
        e->setCursorPosition(s);
    else
        e->setSelection(s, length);
}

void ComboBox::setLocked(bool v)
{
    locked_ = v;
    // Read-only stops the line edit's own editing but not setText, so applyChar and
    // applyNonCharKey test locked_ as well.
    if (edit()) edit()->setReadOnly(v);
}

// The flag alone is not enough, so the view has to be visible too.
bool ComboBox::DroppedDown() const { return box_->open_ && box_->view() && box_->view()->isVisible(); }

// Opening goes through Box::showPopup and therefore raises DropDown, as a click on the arrow does.
void ComboBox::setDroppedDown(bool open)
{
    if (open)
        box_->showPopup();
    else
        box_->hidePopup();
}

// Items are appended while their data is set by position from 0, so this combo must still be
// empty. The selection is not copied: adding the first item would make Qt select it, hence the
// reset to -1.
void ComboBox::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const ComboBox*>(&other)) {
        ++settingByCode_;
        for (int i = 0; i < o->ListCount(); ++i) {
            box_->addItem(q(o->List(i)));
            box_->setItemData(i, o->box_->itemData(i));
        }
        box_->setCurrentIndex(-1);
        sorted_ = o->sorted_;
        locked_ = o->locked_;
        --settingByCode_;
    }
}

// The common end of typing, Backspace and Delete; it needs an editable combo. An unchanged text
// only moves the caret and raises nothing. Otherwise the item with exactly this text is selected,
// or none, before the text is set, and the edit is reported here because setText does not emit
// textEdited.
void ComboBox::replaceText(const QString& t, int caret)
{
    QLineEdit* e = edit();
    if (t == e->text()) {
        e->setCursorPosition(caret);
        return;
    }
    ++settingByCode_;
    box_->setCurrentIndex(box_->findText(t, Qt::MatchExactly));
    e->setText(t);
    e->setCursorPosition(caret);
    --settingByCode_;
    noteUserEdit();
    Change();
}

// Returns true for an editable combo even when nothing changes, as with a locked box, Return or
// Escape. A drop-down list leaves the character to the base class.
bool ComboBox::applyChar(int charCode, QKeyEvent& original)
{
    QLineEdit* e = edit();
    if (!e) return Control::applyChar(charCode, original);
    if (locked_ || charCode == Key::Return || charCode == Key::Escape) return true;
    const QString t = e->text();
    const int s = SelStart(), l = SelLength();
    // A selection is removed whole; otherwise the character before the caret goes: abcd with the
    // caret at 2 becomes acd with the caret at 1.
    if (charCode == Key::Back) {
        if (l > 0)
            replaceText(t.left(s) + t.mid(s + l), s);
        else if (s > 0)
            replaceText(t.left(s - 1) + t.mid(s), s - 1);
        return true;
    }
    if (charCode < 32) return true;
    const char32_t c = static_cast<char32_t>(charCode);
    const QString ins = QString::fromUcs4(&c, 1);
    // Typing replaces the selection: X over the bc of abcd gives aXd, with the caret at 2.
    replaceText(t.left(s) + ins + t.mid(s + l), s + 1);
    return true;
}

// Delete types no character, so it is handled here: it removes the selection or the character
// after the caret. At the end of the text nothing changes, yet the key still counts as handled.
bool ComboBox::applyNonCharKey(int keyCode, int, QKeyEvent&)
{
    QLineEdit* e = edit();
    if (!e) return false;
    if (keyCode == Key::Delete) {
        if (locked_) return true;
        const QString t = e->text();
        const int s = SelStart(), l = SelLength();
        if (l > 0)
            replaceText(t.left(s) + t.mid(s + l), s);
        else if (s < t.size())
            replaceText(t.left(s) + t.mid(s + 1), s);
        return true;
    }
    return false;
}

// ---- ListBox ---------------------------------------------------------------

ListBox::ListBox(Container& parent, std::string name, int index, bool multiSelect)
    : Control(parent, std::move(name), index)
{
    list_ = new QListWidget(parent.clientWidget());
    list_->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    // Unlike the combo's activated, this signal also fires for changes made by code, so the
    // counter is what keeps those silent.
    QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int) {
        if (!settingByCode_) Click();
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this](QListWidgetItem*) { DblClick(); });
    attach(list_);
    // Mouse events of a scrolling widget arrive at its viewport, so that is attached besides the
    // list.
    attachPart(list_->viewport());
}

void ListBox::AddItem(const std::string& item, int index)
{
    ++settingByCode_;
    QStringList items;
    for (int i = 0; i < list_->count(); ++i) items << list_->item(i)->text();
    // Places items as the combo does: an index out of range appends, and sorting overrides the
    // index.
    int at = index < 0 || index > list_->count() ? list_->count() : index;
    if (sorted_) at = sortedPosition(items, q(item));
    list_->insertItem(at, q(item));
    newIndex_ = at;
    --settingByCode_;
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= list_->count()) return;
    ++settingByCode_;
    // takeItem hands the item over to the caller, so it must be deleted here. If it was the
    // current one, the move to another row raises no Click.
    delete list_->takeItem(index);
    --settingByCode_;
}

void ListBox::Clear()
{
    ++settingByCode_;
    list_->clear();
    --settingByCode_;
}

int ListBox::ListCount() const { return list_->count(); }
std::string ListBox::List(int index) const
{
    // item() returns null for an index outside the list, which serves as the range check here and
    // in the methods below.
    auto* it = list_->item(index);
    return it ? it->text().toStdString() : std::string();
}
void ListBox::setList(int index, const std::string& text)
{
    if (auto* it = list_->item(index)) it->setText(q(text));
}
int ListBox::ListIndex() const { return list_->currentRow(); }

// Setting the row that is already current raises nothing. Otherwise the signal is silenced and
// Click is called once, after the counter is back down.
void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= list_->count() || index == list_->currentRow()) return;
    ++settingByCode_;
    list_->setCurrentRow(index);
    --settingByCode_;
    Click();
}

long ListBox::ItemData(int index) const
{
    auto* it = list_->item(index);
    // An item without data reads as 0.
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}
void ListBox::setItemData(int index, long value)
{
    if (auto* it = list_->item(index)) it->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(value));
}
bool ListBox::Selected(int index) const
{
    auto* it = list_->item(index);
    return it && it->isSelected();
}
void ListBox::setSelected(int index, bool on)
{
    if (auto* it = list_->item(index)) {
        ++settingByCode_;
        it->setSelected(on);
        --settingByCode_;
    }
}
// With no current row the index is -1, for which List returns an empty text.
std::string ListBox::Text() const { return List(ListIndex()); }

// As in the combo, data is set by position from 0, so the list must start empty. The selection
// mode is taken over, but not which items are selected.
void ListBox::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const ListBox*>(&other)) {
        ++settingByCode_;
        for (int i = 0; i < o->ListCount(); ++i) {
            list_->addItem(q(o->List(i)));
            setItemData(i, o->ItemData(i));
        }
        sorted_ = o->sorted_;
        list_->setSelectionMode(o->list_->selectionMode());
        --settingByCode_;
    }
}

}  // namespace quella::forms
