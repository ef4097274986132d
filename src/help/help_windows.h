#pragma once
// The two field help pop-ups on the forms layer: the text pop-up (a title and a
// paragraph about the field) and the list pop-up (standard values to pick, with
// the default-value box and the buttons its topic asks for). Each is built
// afresh for every request, so its texts follow the current project, unit
// system and main window width.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "help/core/help_layout.h"
#include "help/core/help_lists.h"
#include "help/core/help_topics.h"
#include "services/help_service.h"

namespace quella::forms {
class Form;
class Screen;
class Label;
class ListView;
class TextBox;
class CommandButton;
class Control;
}  // namespace quella::forms

namespace quella::help {

// Where a pop-up goes: below the request's anchor (the mouse position when the
// request names none), on the anchor's screen.
void PlacePopup(forms::Form& form, const HelpRequest& request);

class HelpTextWindow {
public:
    explicit HelpTextWindow(forms::Screen& screen);
    ~HelpTextWindow();

    // Shows the topic (nullopt: "No help is available for this field.").
    void Open(const HelpRequest& request, const std::optional<TextTopic>& topic, const WidthClasses& widths);
    bool IsOpen() const;
    void Close();
    forms::Form* form() const { return form_.get(); }
    std::string Title() const;
    std::string Description() const;
    // The toolbar's accelerators see the keys the pop-up does not use.
    std::function<bool(int&, int&)> forwardKeyDown, forwardKeyUp;
    // Sees each new window once it is built, before it shows.
    std::function<void(forms::Form&)> built;

private:
    void Build(const std::optional<TextTopic>& topic, const WidthClasses& widths);
    forms::Screen& screen_;
    std::unique_ptr<forms::Form> form_, retired_;
    std::vector<std::unique_ptr<forms::Control>> controls_, retiredControls_;
    forms::Label* title_ = nullptr;
    forms::Label* description_ = nullptr;
    HelpRequest request_;
    bool closing_ = false;
};

class HelpListWindow {
public:
    explicit HelpListWindow(forms::Screen& screen);
    ~HelpListWindow();

    // Opens the list for the request; a modal list returns when it has closed.
    // `decimalChar` reads the asker's numbers for the pick rules.
    void Open(const HelpRequest& request, HelpList list, std::string decimalChar);
    bool IsOpen() const;
    forms::Form* form() const { return form_.get(); }
    const HelpList& List() const { return list_; }
    // The last pick made (the modal Copy Pipe list is read after it closes).
    const HelpPick& LastPick() const { return pick_; }

    // Ways to close, as the user's gestures do.
    void PressOk();
    void PressCancel();
    void PressBranchLine();
    void PickRow(int row);      // a click on a row (0-based)
    void PickHighlightedRow();  // Enter in the list
    void CloseByEscape();
    void CloseOutside();  // a click beside the list or the window deactivated
    forms::TextBox* DefaultBox() const { return box_; }
    void SelectRow(int row);  // moves the selection without closing
    int SelectedRow() const;

    // Opens the calculator a button asks for, after the value has been returned.
    std::function<void(HelpCalculator, const HelpRequest&)> openCalculator;
    // The toolbar's accelerators see every key after Escape has had its say.
    std::function<bool(int&, int&)> forwardKeyDown, forwardKeyUp;
    // Sees each new window once it is built, before it shows.
    std::function<void(forms::Form&)> built;

private:
    void Build();
    void Finish(HelpClose close);
    forms::Screen& screen_;
    std::unique_ptr<forms::Form> form_, retired_;
    std::vector<std::unique_ptr<forms::Control>> controls_, retiredControls_;
    forms::ListView* listView_ = nullptr;
    forms::TextBox* box_ = nullptr;
    HelpRequest request_;
    HelpList list_;
    HelpPick pick_;
    std::string decimalChar_ = ".";
    int selected_ = -1;  // the chosen row, 0-based
    bool loading_ = false;
    bool closing_ = false;
};

}  // namespace quella::help
