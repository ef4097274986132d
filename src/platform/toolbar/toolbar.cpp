/*
 * Keeps named tools and the bands that arrange them, and turns both into Qt actions, menus, tool
 * bars and a menu bar. Tools and bands hold the state; the Qt objects are derived from it, by
 * refresh() for one tool and by rebuild() for the bands. Clicks, shortcut keys and clickTool() end
 * in triggered(), which runs the listeners, while list and text boxes report through calls of
 * their own. The layout can be written as tab-separated text and read back. Bands refer to their
 * items by name, so a tool must be added before a band can take it.
 */
#include "platform/toolbar/toolbar.h"

#include "platform/forms/plain_boxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/forms/form.h"
#include "platform/forms/screen.h"

namespace quella::toolbar {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

std::string upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Turns a key name, in upper or lower case, into a key code, or 0 if it is unknown. A single
// letter or digit is its own character code, so "s" gives 83, and F1 to F24 follow from 111 + n,
// so F5 gives 116. A lone "F" is caught as a letter before the function-key test.
int keyOfName(const std::string& nameIn)
{
    const std::string name = upper(nameIn);
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        bool digits = std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            const int n = std::stoi(name.substr(1));
            if (n >= 1 && n <= 24) return 111 + n;
        }
    }
    static const std::map<std::string, int> named = {
        {"DEL", 46},   {"DELETE", 46}, {"INS", 45},   {"INSERT", 45},   {"HOME", 36}, {"END", 35},
        {"PGUP", 33},  {"PAGEUP", 33}, {"PGDN", 34},  {"PAGEDOWN", 34}, {"LEFT", 37}, {"UP", 38},
        {"RIGHT", 39}, {"DOWN", 40},   {"ENTER", 13}, {"RETURN", 13},   {"ESC", 27},  {"ESCAPE", 27},
        {"TAB", 9},    {"SPACE", 32},  {"BKSP", 8},   {"BACKSPACE", 8}};
    auto it = named.find(name);
    return it == named.end() ? 0 : it->second;
}

// Field escapes of the layout file: tab, newline and backslash.
std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses escape(). A backslash at the end of the field or before an unknown letter makes it
// fail, and out then holds only the part read so far.
bool unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// Keeps empty fields, so a line with n tabs gives n + 1 parts and even an empty line gives one.
// Callers can therefore read the first part without a size check.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

const char* typeName(BandType t)
{
    switch (t) {
    case BandType::MenuBar: return "menubar";
    case BandType::Popup: return "popup";
    case BandType::Toolbar: return "toolbar";
    }
    return "popup";
}

bool typeOf(const std::string& s, BandType& t)
{
    if (s == "menubar")
        t = BandType::MenuBar;
    else if (s == "popup")
        t = BandType::Popup;
    else if (s == "toolbar")
        t = BandType::Toolbar;
    else
        return false;
    return true;
}

constexpr const char* kHeader = "QUELLA TOOLBAR LAYOUT 1";
}  // namespace

// Reads text such as "Ctrl+Shift+F5" by peeling off one modifier at each plus sign: Ctrl adds 2
// and Shift 1, so shift becomes 3, and the rest gives key 116. Alt adds 4. Both outputs are zeroed
// first and filled only on success, so a caller never sees half a result. Spaces are not trimmed:
// "Ctrl + S" fails because "CTRL " is no modifier.
bool parseShortcut(const std::string& text, int& keyCode, int& shift)
{
    keyCode = 0;
    shift = 0;
    if (text.empty()) return false;
    std::string rest = text;
    int s = 0;
    for (;;) {
        const auto plus = rest.find('+');
        // A plus sign in last place is taken as part of the key name, which also keeps rest from
        // becoming empty.
        if (plus == std::string::npos || plus == rest.size() - 1) break;
        const std::string mod = upper(rest.substr(0, plus));
        if (mod == "CTRL" || mod == "CONTROL")
            s |= 2;
        else if (mod == "SHIFT")
            s |= 1;
        else if (mod == "ALT")
            s |= 4;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    const int k = keyOfName(rest);
    if (k == 0) return false;
    keyCode = k;
    shift = s;
    return true;
}

// ---- Tool ------------------------------------------------------------------

// A label or list tool: each bar it is placed on gets a widget of its own,
// made from the tool's state.
class ToolWidgetAction final : public QWidgetAction {
public:
    ToolWidgetAction(Tool& tool, QObject* parent) : QWidgetAction(parent), tool_(tool) {}

protected:
    // Qt calls this for each bar the action is put on. The new widget is listed in widgets_ and
    // filled at once by refreshWidgets(), so later changes to the tool reach every copy. The
    // handlers capture the control and the tool's name, and the control looks the tool up again on
    // each event.
    QWidget* createWidget(QWidget* parent) override
    {
        QWidget* w = nullptr;
        if (tool_.kind_ == ToolKind::Label) {
            auto* label = new QLabel(parent);
            label->setContentsMargins(6, 0, 3, 0);
            w = label;
        } else {
            auto* combo = new QComboBox(parent);
            combo->setEditable(tool_.editable_);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The typing box types what a box of the windows types.
            if (tool_.editable_) forms::TypeAsABox(*combo, tool_.takes_, tool_.told_);
            combo->setMinimumContentsLength(tool_.editable_ ? 4 : 16);
            ToolbarControl& owner = tool_.owner_;
            const std::string name = tool_.name_;
            // activated and textEdited come from the user only, not from setCurrentIndex or
            // setEditText, so refreshing a box does not run the listeners.
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo,
                             [&owner, name](int index) { owner.chooseListEntry(name, index); });
            if (QLineEdit* edit = combo->lineEdit())
                QObject::connect(edit, &QLineEdit::textEdited, edit,
                                 [&owner, name](const QString& t) { owner.editToolText(name, t.toStdString()); });
            w = combo;
        }
        w->setObjectName(q(tool_.name_));
        tool_.widgets_.push_back(w);
        tool_.refreshWidgets();
        return w;
    }

private:
    Tool& tool_;
};

// The action belongs to the control's actionOwner_, not to a menu or bar, so clearing and
// refilling a band does not destroy it. The action's code keeps a pointer or reference to this
// Tool, so its address must not change; the control holds it by unique_ptr.
Tool::Tool(ToolbarControl& owner, std::string name, ToolKind kind, bool editable)
    : owner_(owner), name_(std::move(name)), kind_(kind), editable_(editable)
{
    if (kind_ != ToolKind::Button) {
        action_ = new ToolWidgetAction(*this, owner.actionOwner_.get());
        action_->setObjectName(q(name_));
        return;
    }
    action_ = new QAction(owner.actionOwner_.get());
    action_->setObjectName(q(name_));
    QObject::connect(action_, &QAction::triggered, action_, [this](bool) {
        // The checked state belongs to the program; the click does not toggle it.
        action_->setChecked(checked_);
        owner_.triggered(*this);
    });
}

void Tool::setList(std::vector<std::string> entries)
{
    list_ = std::move(entries);
    refreshWidgets();
}

void Tool::setText(const std::string& text)
{
    text_ = text;
    refreshWidgets();
}

// Brings each live copy of a label or box in line with the tool's state; entries whose widget is
// gone are skipped.
void Tool::refreshWidgets()
{
    for (const QPointer<QWidget>& w : widgets_) {
        if (!w) continue;
        w->setEnabled(enabled_);
        if (auto* label = qobject_cast<QLabel*>(w.data())) {
            label->setText(q(caption_).remove(QLatin1Char('&')));
        } else if (auto* combo = qobject_cast<QComboBox*>(w.data())) {
            const QSignalBlocker block(combo);
            QStringList items;
            for (const auto& e : list_) items << q(e);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            if (shown != items) {
                combo->clear();
                combo->addItems(items);
            }
            if (combo->isEditable()) {
                // Rewriting equal text would move the cursor while the user types.
                if (combo->currentText() != q(text_)) combo->setEditText(q(text_));
            } else {
                combo->setCurrentIndex(combo->findText(q(text_)));
            }
            combo->setToolTip(q(toolTip_));
        }
    }
}

// Pushes the tool's fields to its action, which updates the menus and bars that show it, so no
// rebuild is needed.
void Tool::refresh()
{
    if (kind_ != ToolKind::Button) {
        action_->setEnabled(enabled_);
        action_->setVisible(visible_);
        refreshWidgets();
        return;
    }
    QString text = q(caption_);
    // Qt menus show the part after a tab in the shortcut column. This is display only: the key
    // itself is matched in offerKeyDown().
    if (!shortcut_.empty()) text += QLatin1Char('\t') + q(shortcut_);
    action_->setText(text);
    action_->setIconText(q(caption_).remove(QLatin1Char('&')));
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    // Once checked, an action stays checkable. setChecked has no effect on an action that is not
    // checkable, hence the order of these two calls.
    action_->setCheckable(checked_ || action_->isCheckable());
    action_->setChecked(checked_);
    action_->setToolTip(q(toolTip_.empty() ? std::string() : toolTip_));
}

void Tool::setCaption(const std::string& c)
{
    caption_ = c;
    refresh();
}
void Tool::setShortcutText(const std::string& s)
{
    shortcut_ = s;
    // A text that names no known key is still shown, but key 0 never matches a key press.
    if (!parseShortcut(s, key_, shift_)) key_ = shift_ = 0;
    refresh();
}
void Tool::setEnabled(bool on)
{
    enabled_ = on;
    refresh();
}
void Tool::setVisible(bool on)
{
    visible_ = on;
    refresh();
}
void Tool::setChecked(bool on)
{
    checked_ = on;
    refresh();
}
void Tool::setToolTipText(const std::string& t)
{
    toolTip_ = t;
    refresh();
}
void Tool::setPicture(const QPixmap& p) { action_->setIcon(QIcon(p)); }

// ---- Band ------------------------------------------------------------------

Band::Band(ToolbarControl& owner, std::string name, BandType type, std::string caption)
    : owner_(owner), name_(std::move(name)), type_(type), caption_(std::move(caption))
{}

void Band::setCaption(const std::string& c)
{
    caption_ = c;
    owner_.rebuild();
}
void Band::setVisible(bool on)
{
    visible_ = on;
    owner_.rebuild();
}
void Band::hostIn(QWidget* parent)
{
    host_ = parent;
    owner_.rebuild();
}

// The name is checked before the list changes, so a throw leaves the band's items as they were.
void Band::addTool(const std::string& toolName)
{
    if (!owner_.tool(toolName)) throw std::invalid_argument("no tool " + toolName);
    items_.push_back({Item::Kind::Tool, toolName});
    owner_.rebuild();
}
void Band::addBand(const std::string& bandName)
{
    if (!owner_.band(bandName)) throw std::invalid_argument("no band " + bandName);
    items_.push_back({Item::Kind::Band, bandName});
    owner_.rebuild();
}
void Band::addSeparator()
{
    items_.push_back({Item::Kind::Separator, {}});
    owner_.rebuild();
}
void Band::clear()
{
    items_.clear();
    owner_.rebuild();
}
// Checks the whole list before replacing the old one, so a bad name throws and leaves the band
// unchanged. A band that names itself is refused, since its menu would contain itself.
void Band::setItems(std::vector<Item> items)
{
    for (const Item& i : items) {
        if (i.kind == Item::Kind::Tool && !owner_.tool(i.name)) throw std::invalid_argument("no tool " + i.name);
        if (i.kind == Item::Kind::Band && (!owner_.band(i.name) || i.name == name_))
            throw std::invalid_argument("no band " + i.name);
    }
    items_ = std::move(items);
    owner_.rebuild();
}

// ---- ToolbarControl --------------------------------------------------------

namespace {
// Swallows the tool bars' tip requests while the bar's switch is off.
class ToolTipFilter final : public QObject {
public:
    explicit ToolTipFilter(const bool& show) : show_(show) {}
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ToolTip && !show_; }

private:
    // A reference to the control's own switch, so a change takes effect without touching the bars.
    const bool& show_;
};
}  // namespace

ToolbarControl::ToolbarControl()
    : actionOwner_(std::make_unique<QObject>()), tipFilter_(std::make_unique<ToolTipFilter>(showToolTips_))
{}

// Deletes only what no Qt parent takes care of. With a window attached, the bars belong to it or
// to their host. Menus are made without a parent, so they are deleted here unless they have been
// given one.
ToolbarControl::~ToolbarControl()
{
    for (auto& [n, b] : bands_) {
        if (b->toolBar_ && !window_) delete b->toolBar_.data();
        if (b->menu_ && !b->menu_->parent()) delete b->menu_.data();
    }
}

void ToolbarControl::attach(QMainWindow* window)
{
    window_ = window;
    rebuild();
}

// The caption is set directly because setShortcutText() ends in refresh(), which applies both. No
// rebuild is needed: the tool appears nowhere until a band names it.
Tool& ToolbarControl::addTool(const std::string& name, const std::string& caption, const std::string& shortcut)
{
    if (tools_.count(name)) throw std::invalid_argument("tool exists: " + name);
    auto t = std::unique_ptr<Tool>(new Tool(*this, name));
    Tool& ref = *t;
    tools_[name] = std::move(t);
    toolOrder_.push_back(name);
    ref.caption_ = caption;
    ref.setShortcutText(shortcut);
    return ref;
}

Tool& ToolbarControl::addWidgetTool(const std::string& name, const std::string& caption, ToolKind kind, bool editable)
{
    if (tools_.count(name)) throw std::invalid_argument("tool exists: " + name);
    auto t = std::unique_ptr<Tool>(new Tool(*this, name, kind, editable));
    Tool& ref = *t;
    tools_[name] = std::move(t);
    toolOrder_.push_back(name);
    ref.caption_ = caption;
    ref.refresh();
    return ref;
}

Tool& ToolbarControl::addLabelTool(const std::string& name, const std::string& caption)
{
    return addWidgetTool(name, caption, ToolKind::Label, false);
}

Tool& ToolbarControl::addComboTool(const std::string& name, const std::string& caption, bool editable)
{
    return addWidgetTool(name, caption, ToolKind::Combo, editable);
}

// The text is updated before the listeners run, so they already find the new choice in the tool,
// and refreshWidgets() shows it on the tool's other copies. An index outside the list, or a
// disabled or hidden tool, is ignored.
void ToolbarControl::chooseListEntry(const std::string& name, int index)
{
    Tool* t = tool(name);
    if (!t || t->kind_ != ToolKind::Combo || !t->enabled_ || !t->visible_) return;
    if (index < 0 || index >= static_cast<int>(t->list_.size())) return;
    t->text_ = t->list_[static_cast<std::size_t>(index)];
    t->refreshWidgets();
    runListeners("ToolComboClose", choiceListeners_, *t, index);
}

// Leaves the widgets alone, as the box typed in already shows the text.
void ToolbarControl::editToolText(const std::string& name, const std::string& text)
{
    Tool* t = tool(name);
    if (!t || t->kind_ != ToolKind::Combo || !t->editable_ || !t->enabled_ || !t->visible_) return;
    t->text_ = text;
    runListeners("ToolComboChange", editListeners_, *t, text);
}

Tool* ToolbarControl::tool(const std::string& name) const
{
    auto it = tools_.find(name);
    return it == tools_.end() ? nullptr : it->second.get();
}

Tool& ToolbarControl::operator[](const std::string& name) const
{
    Tool* t = tool(name);
    if (!t) throw std::out_of_range("no tool " + name);
    return *t;
}

std::vector<std::string> ToolbarControl::toolNames() const { return toolOrder_; }

Band& ToolbarControl::addBand(const std::string& name, BandType type, const std::string& caption)
{
    if (bands_.count(name)) throw std::invalid_argument("band exists: " + name);
    auto b = std::unique_ptr<Band>(new Band(*this, name, type, caption));
    Band& ref = *b;
    bands_[name] = std::move(b);
    bandOrder_.push_back(name);
    rebuild();
    return ref;
}

Band* ToolbarControl::band(const std::string& name) const
{
    auto it = bands_.find(name);
    return it == bands_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ToolbarControl::bandNames() const { return bandOrder_; }

// Refills one band's Qt object from its item names. The object is made on first use and kept
// afterwards, so a menu linked into another band stays the same across rebuilds. Names that are
// not found, and bands that have no menu, are passed over.
void ToolbarControl::rebuildBand(Band& b)
{
    if (b.type_ == BandType::Toolbar) {
        if (!b.toolBar_) {
            b.toolBar_ = new QToolBar(q(b.caption_));
            b.toolBar_->setObjectName(q(b.name_));
            b.toolBar_->installEventFilter(tipFilter_.get());
        }
        if (b.host_) {
            if (b.toolBar_->parentWidget() != b.host_) b.toolBar_->setParent(b.host_);
        } else if (window_ && b.toolBar_->parentWidget() != window_) {
            // Called only when the bar is not on the window yet, because a second call would move
            // it from where the user has docked it.
            window_->addToolBar(b.toolBar_);
        }
        b.toolBar_->setWindowTitle(q(b.caption_));
        b.toolBar_->clear();
        for (const auto& item : b.items_) {
            if (item.kind == Band::Item::Kind::Tool) {
                if (Tool* t = tool(item.name)) b.toolBar_->addAction(t->action_);
            } else if (item.kind == Band::Item::Kind::Separator) {
                b.toolBar_->addSeparator();
            } else if (Band* sub = band(item.name); sub && sub->menu_) {
                QAction* a = b.toolBar_->addAction(q(sub->caption_));
                a->setMenu(sub->menu_);
            }
        }
        // Without a window or host the bar has no parent, and showing it would open it as a window
        // of its own.
        b.toolBar_->setVisible(b.visible_ && (window_ || b.host_));
        return;
    }
    if (!b.menu_) {
        b.menu_ = new QMenu(q(b.caption_));
        b.menu_->setObjectName(q(b.name_));
    }
    b.menu_->setTitle(q(b.caption_));
    b.menu_->clear();
    for (const auto& item : b.items_) {
        if (item.kind == Band::Item::Kind::Tool) {
            if (Tool* t = tool(item.name)) b.menu_->addAction(t->action_);
        } else if (item.kind == Band::Item::Kind::Separator) {
            b.menu_->addSeparator();
        } else if (Band* sub = band(item.name); sub && sub->menu_) {
            b.menu_->addMenu(sub->menu_)->setVisible(sub->visible_);
        }
    }
    if (b.type_ == BandType::MenuBar && window_ && b.visible_) {
        QMenuBar* bar = window_->menuBar();
        // These two lists run in parallel: the bar's actions in order, and whether each is to be
        // seen. Separators are not carried over to the bar.
        QList<QAction*> wanted;
        QList<bool> shown;
        for (const auto& item : b.items_) {
            if (item.kind == Band::Item::Kind::Band) {
                if (Band* sub = band(item.name); sub && sub->menu_) {
                    wanted.push_back(sub->menu_->menuAction());
                    shown.push_back(sub->visible_);
                }
            } else if (item.kind == Band::Item::Kind::Tool) {
                if (Tool* t = tool(item.name)) {
                    wanted.push_back(t->action_);
                    shown.push_back(t->action_->isVisible());
                }
            }
        }
        // The bar is filled anew only when its entries change: a menu that
        // rebuilds its own band as it opens (the Window menu) must not lose
        // its entry on the bar while it opens from the keyboard.
        // Compared entry by entry: QList's own comparison hands an empty list's
        // null data to memcmp.
        const QList<QAction*> onBar = bar->actions();
        bool same = onBar.size() == wanted.size();
        for (qsizetype i = 0; same && i < wanted.size(); ++i) same = onBar[i] == wanted[i];
        if (!same) {
            bar->clear();
            for (QAction* a : wanted) bar->addAction(a);
        }
        // Visibility is set even when the bar was left alone, so hiding a band needs no refill.
        for (int i = 0; i < wanted.size(); ++i) wanted[i]->setVisible(shown[i]);
    }
}

// Brings the Qt menus and bars in line with the bands. The building_ flag makes a nested call
// return at once; applyLayoutText() sets it too, to change many bands and rebuild once.
void ToolbarControl::rebuild()
{
    if (building_) return;
    building_ = true;
    // Pop-ups first, deepest last in the order given, so sub-menus exist before their parents use them.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& n : bandOrder_) {
            Band& b = *bands_[n];
            // The first pass gives every pop-up a menu, so the second can link them. If File
            // precedes Recent and holds it, pass one skips Recent, which has no menu yet, and pass
            // two adds it. Two passes are enough at any depth, as a menu need only exist to be
            // linked.
            if (b.type_ == BandType::Popup) rebuildBand(b);
        }
    for (const auto& n : bandOrder_) {
        Band& b = *bands_[n];
        if (b.type_ != BandType::Popup) rebuildBand(b);
    }
    building_ = false;
}

// The common end of mouse clicks, keys and clickTool(), so the enabled and visible test here holds
// for each of them.
void ToolbarControl::triggered(Tool& t)
{
    if (!t.enabled_ || !t.visible_) return;
    runListeners("ToolClick", listeners_, t);
}

// A copy is walked, so a listener may add another while running without upsetting the loop.
// Arguments are not forwarded, because a value moved into one listener would be lost to the next.
// A fault that reportFault() accepts does not keep the remaining listeners from running; one it
// declines is thrown on to the caller.
template <typename Listeners, typename... Args>
void ToolbarControl::runListeners(const char* event, const Listeners& listeners, Args&&... args)
{
    const auto copy = listeners;
    for (const auto& l : copy) {
        try {
            l(args...);
        } catch (...) {
            if (!reportFault(event, std::current_exception())) throw;
        }
    }
}

// Offers the fault to the first form found by walking up the parents from each place in turn: the
// main window, the bands' bars and menus, then the active window. Null places are skipped. That
// one form's answer is final; with no form the result is false and runListeners() throws the fault
// on.
bool ToolbarControl::reportFault(const char* event, std::exception_ptr fault) const
{
    // The form the bar stands on: its main window, or the window a band is shown in.
    std::vector<const QWidget*> places{window_.data()};
    for (const auto& [name, band] : bands_) {
        places.push_back(band->toolBar());
        places.push_back(band->menu());
    }
    places.push_back(QApplication::activeWindow());
    for (const QWidget* w : places)
        for (; w; w = w->parentWidget())
            if (const forms::Form* f = forms::formOfWindow(w))
                return f->screen().reportHandlerFault(std::string("ActiveBar_") + event + " of " + f->Name(), fault);
    return false;
}

void ToolbarControl::clickTool(const std::string& name)
{
    if (Tool* t = tool(name)) triggered(*t);
}

// Runs the first tool, in order of creation, whose key and modifiers match exactly: a tool on
// Ctrl+S has key 83 and shift 2, so the same key with shift 3 does not fit. True means that the
// key was used.
bool ToolbarControl::offerKeyDown(int keyCode, int shift)
{
    // Tools without a shortcut have key 0, so a code of 0 would match them.
    if (keyCode == 0) return false;
    // Keeps the three bits that parseShortcut() can set; others would spoil the comparison.
    shift &= 7;
    for (const auto& n : toolOrder_) {
        Tool& t = *tools_[n];
        if (t.key_ == keyCode && t.shift_ == shift && t.enabled_ && t.visible_) {
            triggered(t);
            return true;
        }
    }
    return false;
}

// exec() returns only when the menu is closed, while popupBandAt() returns at once and hands out
// the menu.
void ToolbarControl::popupBand(const std::string& name)
{
    Band* b = band(name);
    if (!b || !b->menu_) return;
    b->menu_->exec(QCursor::pos());
}

QMenu* ToolbarControl::popupBandAt(const std::string& name, const QPoint& screenPos)
{
    Band* b = band(name);
    if (!b || !b->menu_) return nullptr;
    b->menu_->popup(screenPos);
    return b->menu_;
}

// Writes the option, the tools, the bands and then the items. applyLayoutText() accepts an item
// only after the lines of everything it names, and the bands all come before the first item
// because a band may hold one that was added later. Pictures, box entries and box text are not
// written.
std::string ToolbarControl::layoutText() const
{
    std::ostringstream out;
    out << kHeader << "\n";
    out << "option\ttooltips\t" << (showToolTips_ ? 1 : 0) << "\n";
    for (const auto& n : toolOrder_) {
        const Tool& t = *tools_.at(n);
        out << "tool\t" << escape(t.name_) << '\t' << escape(t.caption_) << '\t' << escape(t.shortcut_) << '\t'
            << (t.enabled_ ? 1 : 0) << '\t' << (t.visible_ ? 1 : 0) << '\t' << (t.checked_ ? 1 : 0) << '\t'
            << escape(t.toolTip_) << '\t' << escape(t.category_) << "\n";
    }
    for (const auto& n : bandOrder_) {
        const Band& b = *bands_.at(n);
        out << "band\t" << escape(b.name_) << '\t' << typeName(b.type_) << '\t' << escape(b.caption_) << '\t'
            << (b.visible_ ? 1 : 0) << "\n";
    }
    for (const auto& n : bandOrder_) {
        const Band& b = *bands_.at(n);
        for (const auto& item : b.items_) {
            out << "item\t" << escape(b.name_) << '\t';
            if (item.kind == Band::Item::Kind::Tool)
                out << "tool\t" << escape(item.name);
            else if (item.kind == Band::Item::Kind::Band)
                out << "band\t" << escape(item.name);
            else
                out << "separator\t";
            out << "\n";
        }
    }
    return out.str();
}

bool ToolbarControl::loadLayout(const std::string& path, std::string* error)
{
    // Only a regular file of a layout's size is read: never a FIFO, a device or a folder.
    constexpr std::uintmax_t kMaxLayoutBytes = 1024u * 1024u;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    // A missing path is not a regular file and ends here as well; a file of exactly 1048576 bytes
    // still passes.
    if (!regular || ec || size > kMaxLayoutBytes) {
        if (error) *error = "The toolbar layout file " + path + " is not a layout file.";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "The toolbar layout file " + path + " cannot be read.";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return applyLayoutText(ss.str(), error);
}

// Works in two stages. The text is first read into ToolRec and BandRec lists and checked to the
// last line; the control is changed only after that, so every false return leaves it as it was.
// Names in items are checked against the text's own records, not against the control's tools.
bool ToolbarControl::applyLayoutText(const std::string& text, std::string* error)
{
    struct ToolRec {
        std::string name, caption, shortcut, tip, category;
        bool enabled, visible, checked;
    };
    struct BandRec {
        std::string name, caption;
        BandType type;
        bool visible;
        std::vector<Band::Item> items;
    };
    std::vector<ToolRec> toolsIn;
    std::vector<BandRec> bandsIn;
    auto fail = [&](int line, const std::string& why) {
        if (error) *error = "The toolbar layout is damaged (line " + std::to_string(line) + "): " + why;
        return false;
    };
    auto flag = [](const std::string& s, bool& out) {
        if (s == "1")
            out = true;
        else if (s == "0")
            out = false;
        else
            return false;
        return true;
    };
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool headerSeen = false;
    // Starts from the present setting, which stays if no option line is found.
    bool tipsIn = showToolTips_;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!headerSeen) {
            if (line != kHeader) return fail(lineNo, "not a toolbar layout file");
            headerSeen = true;
            continue;
        }
        if (line.empty()) continue;
        // Split before unescaping, so a tab written as backslash and t in a caption does not break
        // the field.
        auto raw = splitTabs(line);
        std::vector<std::string> f(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (!unescape(raw[i], f[i])) return fail(lineNo, "bad escape");
        if (f[0] == "tool") {
            if (f.size() != 9 || f[1].empty()) return fail(lineNo, "a tool needs 8 fields");
            // The three flags here are placeholders; the flag() calls below overwrite them or the
            // line is rejected.
            ToolRec t{f[1], f[2], f[3], f[7], f[8], true, true, false};
            if (!flag(f[4], t.enabled) || !flag(f[5], t.visible) || !flag(f[6], t.checked))
                return fail(lineNo, "a flag must be 0 or 1");
            for (const auto& o : toolsIn)
                if (o.name == t.name) return fail(lineNo, "tool named twice");
            toolsIn.push_back(t);
        } else if (f[0] == "band") {
            if (f.size() != 5 || f[1].empty()) return fail(lineNo, "a band needs 4 fields");
            BandRec b{f[1], f[3], BandType::Popup, true, {}};
            if (!typeOf(f[2], b.type)) return fail(lineNo, "unknown band type");
            if (!flag(f[4], b.visible)) return fail(lineNo, "a flag must be 0 or 1");
            for (const auto& o : bandsIn)
                if (o.name == b.name) return fail(lineNo, "band named twice");
            bandsIn.push_back(b);
        } else if (f[0] == "option") {
            // Layouts written before a switch existed simply lack its line.
            if (f.size() != 3 || f[1] != "tooltips" || !flag(f[2], tipsIn)) return fail(lineNo, "unknown option");
        } else if (f[0] == "item") {
            if (f.size() != 4) return fail(lineNo, "an item needs 3 fields");
            // Searches the bands read so far, so an item line must follow its band's line.
            auto owner = std::find_if(bandsIn.begin(), bandsIn.end(), [&](const BandRec& b) { return b.name == f[1]; });
            if (owner == bandsIn.end()) return fail(lineNo, "item on an unknown band");
            if (f[2] == "tool") {
                if (std::none_of(toolsIn.begin(), toolsIn.end(), [&](const ToolRec& t) { return t.name == f[3]; }))
                    return fail(lineNo, "unknown tool");
                owner->items.push_back({Band::Item::Kind::Tool, f[3]});
            } else if (f[2] == "band") {
                if (std::none_of(bandsIn.begin(), bandsIn.end(), [&](const BandRec& b) { return b.name == f[3]; }) ||
                    f[3] == f[1])
                    return fail(lineNo, "unknown band");
                owner->items.push_back({Band::Item::Kind::Band, f[3]});
            } else if (f[2] == "separator") {
                owner->items.push_back({Band::Item::Kind::Separator, {}});
            } else {
                return fail(lineNo, "unknown item kind");
            }
        } else {
            return fail(lineNo, "unknown record");
        }
    }
    if (!headerSeen) return fail(0, "the file is empty");

    // Everything checked: apply. Tools of the program that the file does not name stay.
    showToolTips_ = tipsIn;
    // While this is set rebuild() returns at once, so the bands are rebuilt a single time, after
    // the last record.
    building_ = true;
    for (const auto& t : toolsIn) {
        Tool* tool = this->tool(t.name);
        if (!tool) tool = &addTool(t.name, t.caption);
        tool->caption_ = t.caption;
        tool->toolTip_ = t.tip;
        tool->category_ = t.category;
        tool->enabled_ = t.enabled;
        tool->visible_ = t.visible;
        tool->checked_ = t.checked;
        // Called last because its refresh() hands the fields set above to the action.
        tool->setShortcutText(t.shortcut);
    }
    for (const auto& b : bandsIn) {
        // A band that already exists keeps its type; only a new band takes it from the record.
        Band* band = this->band(b.name);
        if (!band) {
            auto nb = std::unique_ptr<Band>(new Band(*this, b.name, b.type, b.caption));
            band = nb.get();
            bands_[b.name] = std::move(nb);
            bandOrder_.push_back(b.name);
        }
        band->caption_ = b.caption;
        band->visible_ = b.visible;
        // Assigned directly, since setItems() would throw for a band that a later record has yet
        // to create. The list replaces the old one whole, and bands the text does not name keep
        // theirs.
        band->items_ = b.items;
    }
    building_ = false;
    rebuild();
    return true;
}

}  // namespace quella::toolbar
