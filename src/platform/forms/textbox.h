#pragma once
// Text box. Change fires synchronously inside every text set that changes the
// text, by code or by the user, also from inside a Change handler; setting the
// same text fires nothing. Typed characters go KeyDown, KeyPress, then in at the
// caret and selection as they stand after the handler. Every other text that
// comes in (Ctrl+V, Shift+Insert, Edit > Paste, the context menu, the middle
// button's paste of the desktop's selection, an input method's commit of more
// than one character) takes one gate: cut to the box's length and then all or
// nothing, through the box's paste hook, or else each character through
// KeyPress as a typed key, the whole text going in as one edit only when every
// character passes; a refused text beeps with the words its filter gave. One
// character an input method commits (a dead key, a compose sequence) is a typed
// key. Dropping text is off, and the widget changes its text by no road of its
// own: what the box shows is only what the layer put in.

#include <functional>
#include <optional>
#include <string>

#include "platform/forms/control.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace quella::forms {

enum class Alignment : int { Left = 0, Right = 1, Center = 2 };

class TextBox : public Control {
public:
    TextBox(Container& parent, std::string name, int index = -1, bool multiLine = false);
    ControlKind kind() const override { return ControlKind::TextBox; }

    std::string Text() const;
    void setText(const std::string& text);
    // Caret and selection, in characters from 0.
    int SelStart() const;
    void setSelStart(int start);  // clears the selection, as the windows expect
    int SelLength() const;
    void setSelLength(int length);
    std::string SelText() const;
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n < 0 ? 0 : n; }  // 0: no limit
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    bool MultiLine() const { return multiLine_; }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    void setBorder(bool on);

    void copyFrom(const Control& other) override;

    Event<> Change{*this, "Change"};

    // What typing a character does once KeyPress has let it through (also the
    // path pasted characters take).
    void typeChar(int charCode);
    void paste(const std::string& text);
    // What a KeyPress handler that works out the whole text of a key (and then
    // sets the key to 0) puts in: a user edit like a typed character, joining
    // the typed run's undo step, with Change as for typing.
    void typeText(const std::string& text, int caret);

    // One level of undo: the text before the user's last edit (a run of typed
    // characters counts as one edit). Text set by code leaves nothing to undo;
    // undoing goes through Change like a typed edit and cannot itself be undone.
    bool CanUndo() const;
    void Undo();
    // The user's value set again by code in the form the box shows it in (a
    // number given its decimals as the box is left): the edit it came from can
    // still be undone, as if the box had shown it so from the first.
    void setTextKeepingUndo(const std::string& text);
    // True inside the Change that an undo raises.
    bool Undoing() const { return undoing_; }
    // Inside a paste tried through KeyPress key by key, which goes in whole or not at all.
    bool Pasting() const { return pasting_ > 0; }
    // True inside the Change of a box that shows again what it showed before an
    // edit or as it was entered, after a handler of its failed: the window
    // holds that value again.
    bool GivingBack() const { return givingBack_; }
    // True inside the Change of an edit the user made (a key, a paste, a cut, an undo).
    bool UserEditing() const { return userEdit_ > 0; }
    void SelectAll();

    // Paste is all or nothing: with a hook set, every paste (keys, context menu,
    // Edit > Paste) asks it with the box's text, selection and the pasted text
    // (cut to what fits the box's MaxLength);
    // an answer goes in as one edit, no answer leaves the box as it was.
    struct PasteResult {
        std::string text;
        int caret = 0;
    };
    using PasteHook = std::function<std::optional<PasteResult>(const std::string& text, int selStart, int selLength,
                                                               const std::string& pasted)>;
    void setPasteHook(PasteHook hook) { pasteHook_ = std::move(hook); }

protected:
    bool applyChar(int charCode, QKeyEvent& original) override;
    bool applyNonCharKey(int keyCode, int shift, QKeyEvent& original) override;
    bool clickFromMouse() const override { return true; }
    bool enterGoesToDefault() const override { return !multiLine_; }
    bool applyEditKey(int keyCode, int shift) override;
    void focusArrived() override;
    void leavingRulesFailed() override;
    void enteredAgain() override;
    // Its text selected, as the windows' GotFocus selects it on any entry.
    void focusGivenBack() override { SelectAll(); }
    bool holdsMouseEvent(const QMouseEvent& e) override;

private:
    QString qtext() const;
    void setWidgetText(const QString& t);
    void setSelection(int start, int length);
    // What the box shows: its text and selection.
    struct Shown {
        QString text;
        int start = 0;
        int length = 0;
    };
    Shown shownNow() const;
    // Puts a user edit into the box: new text, caret, then Change when it
    // differs. A typed character that follows the previous one at the caret
    // joins its undo step.
    void replaceText(const QString& t, int caret, bool typed = false);
    // Sets a user's text and caret and raises Change; when a Change handler
    // fails, the box gives back what it showed `before` the edit.
    void putUserText(const QString& t, int caret, const Shown& before);
    // After a handler's fault: the box shows `before` again, and Change (as
    // for a text set by code) has the window hold it again.
    void giveBack(const Shown& before);
    void cut();
    void copy() const;
    void deleteForward();
    void showContextMenu(const QPoint& pos);
    void applyCommit(const QString& committed) override;
    // The gate every text that comes in whole goes through (see the top); with
    // `typed` it joins the run of typing before it, as an input method's text
    // does. False when the box refuses it.
    bool offer(const QString& whole, bool typed);
    // The middle button's paste of the desktop's selection at a point of the
    // widget (of its viewport, multi-line), where the caret goes first.
    void pasteSelectionAt(const QPoint& pos);
    // The hook's answer; none when it fails (the fault told).
    std::optional<PasteResult> askPasteHook(const std::string& text, int selStart, int selLength,
                                            const std::string& pasted);
    // The beep of a refused paste, with the words a filter gave for it.
    void pasteRefused();
    // The start of a pasted text that fits the box's length with the selection replaced.
    QString fitting(const QString& pasted) const;

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    bool multiLine_;
    bool locked_ = false;
    int maxLength_ = 0;
    int settingText_ = 0;
    int userEdit_ = 0;  // inside the Change of a user edit
    int pasting_ = 0;   // inside a paste tried through KeyPress: Change waits for its end
    bool undoing_ = false;
    bool givingBack_ = false;
    // What the box showed as it was entered, or as code last set it: what
    // leaving rules that failed give back.
    std::optional<Shown> entry_;
    std::optional<QString> undoText_;
    // Where the last typed run stands, to join the next typed character to it.
    bool typingRun_ = false;
    QString runText_;
    int runCaret_ = 0;
    // The press that gave the focus leaves the selection GotFocus made.
    bool keepFocusSelection_ = false;
    bool holdingPress_ = false;
    // The widget's own edits are refused; the text the layer put in stands.
    class OwnTextOnly;
    OwnTextOnly* ownText_ = nullptr;
    QString held_;
    void showHeldAgain();
    Alignment alignment_ = Alignment::Left;
    PasteHook pasteHook_;
};

}  // namespace quella::forms
