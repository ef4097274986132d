#pragma once
// The toolbar and menu control: tools addressed by name, placed on named bands
// (the menu bar, pop-up menus, tool bars). A tool has one state wherever it is
// placed. A click on a tool reaches every listener, in the order they were
// added. Windows offer their keys to offerKeyDown() so accelerators work in all
// of them. The layout (tools, bands, placements, states) is saved to and loaded
// from a text file of our own.

#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QToolBar>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/plain_boxes.h"

class QAction;
class QWidget;

namespace quella::toolbar {

enum class BandType { MenuBar, Popup, Toolbar };

// A button (the default), a label, or a drop-down list whose text can be typed
// when it is editable.
enum class ToolKind { Button, Label, Combo };

class ToolbarControl;

class Tool {
public:
    const std::string& Name() const { return name_; }
    // "&" marks the access key.
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // Shown beside the caption, and the key that runs the tool ("Ctrl+S", "F5", "Del").
    const std::string& ShortcutText() const { return shortcut_; }
    void setShortcutText(const std::string& s);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    bool Checked() const { return checked_; }
    void setChecked(bool on);
    const std::string& ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& t);
    const std::string& Category() const { return category_; }
    void setCategory(const std::string& c) { category_ = c; }
    // Whether Customize Toolbar offers the tool; entries the program fills
    // itself (the recent files) are not tools to place.
    bool Customizable() const { return customizable_; }
    void setCustomizable(bool on) { customizable_ = on; }
    void setPicture(const QPixmap& p);

    // The key code and shift state of the shortcut; 0 when it has none.
    int shortcutKey() const { return key_; }
    int shortcutShift() const { return shift_; }

    QAction* action() const { return action_; }

    ToolKind Kind() const { return kind_; }
    // A list tool's entries and text. Setting them raises no event; the user's
    // choice and typing reach the control's list-choice and text-edit listeners.
    const std::vector<std::string>& List() const { return list_; }
    void setList(std::vector<std::string> entries);
    const std::string& Text() const { return text_; }
    void setText(const std::string& text);
    bool Editable() const { return editable_; }
    // The characters an editable list tool's typing box takes (every one
    // when unset), and where each typed one is told taken or refused; set
    // before the tool is placed on a band.
    void setTypedCharacters(std::function<bool(char32_t)> takes, forms::TypedCharacterTold told = {})
    {
        takes_ = std::move(takes);
        told_ = std::move(told);
    }

private:
    friend class ToolbarControl;
    friend class ToolWidgetAction;
    Tool(ToolbarControl& owner, std::string name, ToolKind kind = ToolKind::Button, bool editable = false);
    void refresh();
    void refreshWidgets();

    ToolbarControl& owner_;
    std::string name_;
    std::string caption_;
    std::string shortcut_;
    std::string toolTip_;
    std::string category_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    bool customizable_ = true;
    int key_ = 0;
    int shift_ = 0;
    QAction* action_;
    ToolKind kind_ = ToolKind::Button;
    bool editable_ = false;
    std::vector<std::string> list_;
    std::string text_;
    std::function<bool(char32_t)> takes_;
    forms::TypedCharacterTold told_;
    // The widgets the tool shows on its bars, kept in step with its state.
    std::vector<QPointer<QWidget>> widgets_;
};

class Band {
public:
    struct Item {
        enum class Kind { Tool, Band, Separator } kind;
        std::string name;
    };
    const std::string& Name() const { return name_; }
    BandType Type() const { return type_; }
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    const std::vector<Item>& items() const { return items_; }

    // Placing on a band; a tool or sub-band must exist first.
    void addTool(const std::string& toolName);
    // A pop-up band shown as a sub-menu of this band (or as a menu of the menu bar).
    void addBand(const std::string& bandName);
    void addSeparator();
    void clear();
    // Replaces what the band holds (the customize dialog); an item naming no
    // tool or band, or the band itself, throws and leaves the band as it was.
    void setItems(std::vector<Item> items);

    QMenu* menu() const { return menu_; }
    QToolBar* toolBar() const { return toolBar_; }
    // A tool bar band shown inside a window of its own rather than on the main window.
    void hostIn(QWidget* parent);

private:
    friend class ToolbarControl;
    Band(ToolbarControl& owner, std::string name, BandType type, std::string caption);

    ToolbarControl& owner_;
    std::string name_;
    BandType type_;
    std::string caption_;
    bool visible_ = true;
    std::vector<Item> items_;
    QPointer<QMenu> menu_;
    QPointer<QToolBar> toolBar_;
    QPointer<QWidget> host_;
};

class ToolbarControl {
public:
    ToolbarControl();
    ~ToolbarControl();
    ToolbarControl(const ToolbarControl&) = delete;
    ToolbarControl& operator=(const ToolbarControl&) = delete;

    // Shows the menu bar band and the tool bars on the main window.
    void attach(QMainWindow* window);

    Tool& addTool(const std::string& name, const std::string& caption, const std::string& shortcut = {});
    Tool& addLabelTool(const std::string& name, const std::string& caption);
    Tool& addComboTool(const std::string& name, const std::string& caption, bool editable);
    Tool* tool(const std::string& name) const;
    Tool& operator[](const std::string& name) const;  // throws when missing
    std::vector<std::string> toolNames() const;

    Band& addBand(const std::string& name, BandType type, const std::string& caption = {});
    Band* band(const std::string& name) const;
    std::vector<std::string> bandNames() const;

    using Listener = std::function<void(Tool&)>;
    // Listeners run in the order they were added.
    void addToolClickListener(Listener l) { listeners_.push_back(std::move(l)); }
    // Runs a tool as a click does: nothing when it is disabled or hidden.
    void clickTool(const std::string& name);

    // A list tool's entry chosen by the user (0-based), and its text typed.
    using ListChoiceListener = std::function<void(Tool&, int index)>;
    using TextEditListener = std::function<void(Tool&, const std::string& text)>;
    void addListChoiceListener(ListChoiceListener l) { choiceListeners_.push_back(std::move(l)); }
    void addTextEditListener(TextEditListener l) { editListeners_.push_back(std::move(l)); }
    // As the user does them: nothing when the tool is disabled or hidden.
    void chooseListEntry(const std::string& name, int index);
    void editToolText(const std::string& name, const std::string& text);

    // Offers a key from any window. A visible, enabled tool with that shortcut
    // is clicked and true returned (the window then drops the key).
    bool offerKeyDown(int keyCode, int shift);

    // Pops a band up at the pointer and returns when it closes.
    void popupBand(const std::string& name);
    // Pops it up at a screen position without waiting (for tests and callers
    // that must not block).
    QMenu* popupBandAt(const std::string& name, const QPoint& screenPos);

    // The layout file. load() checks the whole file before it changes anything;
    // a damaged file leaves the layout as it was and says why in error. The
    // program writes layoutText() itself, so a kill or a full disk cannot tear
    // the file.
    bool loadLayout(const std::string& path, std::string* error = nullptr);
    std::string layoutText() const;
    bool applyLayoutText(const std::string& text, std::string* error = nullptr);

    // The bar's tool-tip switch: off, pointing at a tool shows no tip. Kept in the layout file.
    bool ShowToolTips() const { return showToolTips_; }
    void setShowToolTips(bool on) { showToolTips_ = on; }

private:
    friend class Tool;
    friend class Band;
    void rebuild();
    void rebuildBand(Band& b);
    Tool& addWidgetTool(const std::string& name, const std::string& caption, ToolKind kind, bool editable);
    void triggered(Tool& t);
    // Runs each listener; what one throws is reported through the screen of
    // the form the bar stands on, as in Sub ActiveBar_<event>, and the next runs.
    template <typename Listeners, typename... Args>
    void runListeners(const char* event, const Listeners& listeners, Args&&... args);
    bool reportFault(const char* event, std::exception_ptr fault) const;

    std::map<std::string, std::unique_ptr<Tool>> tools_;
    std::vector<std::string> toolOrder_;
    std::map<std::string, std::unique_ptr<Band>> bands_;
    std::vector<std::string> bandOrder_;
    std::vector<Listener> listeners_;
    std::vector<ListChoiceListener> choiceListeners_;
    std::vector<TextEditListener> editListeners_;
    QPointer<QMainWindow> window_;
    std::unique_ptr<QObject> actionOwner_;
    std::unique_ptr<QObject> tipFilter_;
    bool building_ = false;
    bool showToolTips_ = true;
};

// "Ctrl+Shift+S" as a key code and shift state (1 Shift, 2 Ctrl, 4 Alt).
// Returns false for a text that names no key.
bool parseShortcut(const std::string& text, int& keyCode, int& shift);

}  // namespace quella::toolbar
