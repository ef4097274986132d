/*
 * Decides what one input control does with keys, changed text, focus and its two picture buttons.
 * KeyDown runs before KeyPress and leaves the Shift state that the capitalisation rule reads.
 * KeyPress judges the text a key would produce and refuses the key by setting its code to 0, while
 * Change checks text that is already there and cuts it back. Button presses pass through
 * MouseDown, MouseMove, MouseUp and Click, which share a pressed flag and a was-showing flag per
 * button. The validator is asked afresh each time, and it also leads to the application object
 * that supplies hints and button pictures.
 */
#include "services/enhanced_input.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <stdexcept>

#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/lists.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "project/numbers.h"

namespace quella {

namespace {

constexpr int kMinus = 45;
constexpr int kBackspace = 8;

// The owner's text, caret and selection, whatever kind it is.
QString TextOf(const forms::Control& c)
{
    // A control of another kind reads as an empty text, and the setters below ignore it, so
    // callers need not test the kind first.
    if (auto* t = dynamic_cast<const forms::TextBox*>(&c)) return QString::fromStdString(t->Text());
    if (auto* b = dynamic_cast<const forms::ComboBox*>(&c)) return QString::fromStdString(b->Text());
    if (auto* l = dynamic_cast<const forms::Label*>(&c)) return QString::fromStdString(l->Caption());
    return {};
}

void SetTextOf(forms::Control& c, const QString& text)
{
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        t->setText(text.toStdString());
    else if (auto* b = dynamic_cast<forms::ComboBox*>(&c))
        b->setText(text.toStdString());
    else if (auto* l = dynamic_cast<forms::Label*>(&c))
        l->setCaption(text.toStdString());
}

int SelStartOf(const forms::Control& c)
{
    if (auto* t = dynamic_cast<const forms::TextBox*>(&c)) return t->SelStart();
    if (auto* b = dynamic_cast<const forms::ComboBox*>(&c)) return b->SelStart();
    return 0;
}

int SelLengthOf(const forms::Control& c)
{
    if (auto* t = dynamic_cast<const forms::TextBox*>(&c)) return t->SelLength();
    if (auto* b = dynamic_cast<const forms::ComboBox*>(&c)) return b->SelLength();
    return 0;
}

void SetSelStartOf(forms::Control& c, int start)
{
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        t->setSelStart(start);
    else if (auto* b = dynamic_cast<forms::ComboBox*>(&c))
        b->setSelStart(start);
}

void SetSelLengthOf(forms::Control& c, int length)
{
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        t->setSelLength(length);
    else if (auto* b = dynamic_cast<forms::ComboBox*>(&c))
        b->setSelLength(length);
}

void SelectAll(forms::Control& c)
{
    // The start is set before the length, so the selection runs from the first character to the
    // end. A label has no selection and is left alone.
    SetSelStartOf(c, 0);
    SetSelLengthOf(c, static_cast<int>(TextOf(c).size()));
}

void SetLockedOf(forms::Control& c, bool on)
{
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        t->setLocked(on);
    else if (auto* b = dynamic_cast<forms::ComboBox*>(&c))
        b->setLocked(on);
}

// Only a to z change, so 97 becomes 65, while digits, Backspace and accented letters come back as
// they were.
int UpperCaseKey(int k) { return k >= 97 && k <= 122 ? k - 32 : k; }
int LowerCaseKey(int k) { return k >= 65 && k <= 90 ? k + 32 : k; }

QString CharOf(int code)
{
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

double Number(const QString& text, const std::string& dec) { return TextToDouble(text.toStdString(), dec); }

// The first character, upper-cased for a to z only.
QString FirstUpper(const QString& s)
{
    if (s.isEmpty()) return {};
    const QChar c = s.at(0);
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QString(QChar(c.unicode() - 32));
    return QString(c);
}

}  // namespace

// ---- properties

void EnhancedInput::setOwnerControl(forms::Control* owner)
{
    owner_ = owner;
    // The limit is passed on only if a validator is already set. A null owner is accepted and
    // simply detaches the control.
    if (!validator_ || !owner_) return;
    if (auto* t = dynamic_cast<forms::TextBox*>(owner_))
        if (validator_->MaxTextLength() > 0) t->setMaxLength(validator_->MaxTextLength());
}

EnhancedInputValidator& EnhancedInput::Validator() const
{
    if (!validator_) throw std::logic_error("EnhancedInput has no InputValidator");
    return *validator_;
}

EnhancedInputApplication& EnhancedInput::Application() const
{
    // The application is reached through the validator, so either one missing ends in a
    // logic_error.
    EnhancedInputApplication* app = Validator().OwnerApplication();
    if (!app) throw std::logic_error("EnhancedInput's validator has no OwnerApplication");
    return *app;
}

bool EnhancedInput::IsATextThing() const
{
    if (!owner_) return false;
    if (dynamic_cast<const forms::TextBox*>(owner_)) return true;
    // A combo box of any other style is not a text thing: KeyPress ignores it, and Left and Right
    // leave it without looking at a caret.
    if (auto* b = dynamic_cast<const forms::ComboBox*>(owner_))
        return b->Style() == forms::ComboStyle::DropdownCombo || b->Style() == forms::ComboStyle::SimpleCombo;
    return false;
}

void EnhancedInput::setComboFormListBox(EnhancedInputPickList* list)
{
    list_ = list;
    if (!owner_) throw std::logic_error("EnhancedInput has no OwnerControl");
    // This unlocks as well as locks: a validator that does not ask for list entries makes the
    // owner editable again.
    SetLockedOf(*owner_, Validator().AllowOnlyComboFormListItems());
}

// ---- neighbours

void EnhancedInput::AdjustDirectionPropertiesForControlArray(const ControlArrayView& ownerArray,
                                                             const ControlArrayView* returnArray)
{
    // Needs the owner, horizontal_ and the return controls set beforehand. For index 2 of 0 to 4
    // in a horizontal array, left_ becomes element 1 and right_ element 3. At either end the
    // missing neighbour keeps the value it had, so one set by hand survives.
    if (!owner_) throw std::logic_error("EnhancedInput has no OwnerControl");
    const int index = owner_->Index();
    // Membership is judged by name, so element 0 has to exist, or the view throws.
    const bool sameArray = owner_->Name() == ownerArray.element(0)->Name();
    if (sameArray && index != 0) {
        forms::Control* before = ownerArray.element(index - 1);
        if (horizontal_)
            left_ = before;
        else
            up_ = before;
    }
    if (sameArray && index < ownerArray.ubound) {
        forms::Control* after = ownerArray.element(index + 1);
        if (horizontal_)
            right_ = after;
        else
            down_ = after;
    }
    // The last element takes the special return target if there is one. The others step on within
    // the return array only when return_ already points into it.
    if (index == ownerArray.ubound && returnOnMax_) {
        return_ = returnOnMax_;
    } else if (returnArray && index < ownerArray.ubound && nextOnReturn_ && return_ &&
               return_->Name() == returnArray->element(0)->Name()) {
        // The step starts from the present return_, so calling this a second time moves the target
        // one element further.
        return_ = returnArray->element(return_->Index() + 1);
    }
}

// ---- keys

void EnhancedInput::HandleScrollKeys(int& keyCode, int shift)
{
    // Ctrl must be the only modifier, because shift is compared for equality and not masked.
    if (!scroll_ || !scroll_->Visible() || shift != forms::ShiftState::Ctrl) return;
    if (keyCode == forms::Key::Down) {
        keyCode = 0;
        const int v = static_cast<std::int16_t>(scroll_->Value() + 1);
        // At the end of the range the value stays put: with Max 10 and value 10, the step to 11 is
        // set back to 10.
        scroll_->setValue(v > scroll_->Max() ? scroll_->Max() : v);
    } else if (keyCode == forms::Key::Up) {
        keyCode = 0;
        const int v = static_cast<std::int16_t>(scroll_->Value() - 1);
        scroll_->setValue(v < scroll_->Min() ? scroll_->Min() : v);
    }
}

void EnhancedInput::KeyDown(int& keyCode, int shift)
{
    if (!owner_) return;
    const bool pickList = Validator().AllowOnlyComboFormListItems();
    // Repeated at each key because the validator's answer may have changed since the list was set.
    // Nothing is unlocked here.
    if (pickList) SetLockedOf(*owner_, true);
    // Kept for the KeyPress that follows, which receives no modifier state. Shift together with
    // Ctrl or Alt does not count.
    shiftKeyHeld_ = shift == forms::ShiftState::Shift;
    if (helpButton_ && shift == forms::ShiftState::Alt && keyCode == forms::Key::Down && helpButton_->Enabled()) {
        // Clearing the flag makes the click open the form; a flag left over from a mouse press
        // would only send the focus back to the owner.
        helpWasShowing_ = false;
        HelpButtonClick();
    }
    // An open drop-down needs the arrows and Return for its own list, so no move is made from here
    // on.
    if (auto* b = dynamic_cast<forms::ComboBox*>(owner_); b && b->DroppedDown()) return;
    HandleScrollKeys(keyCode, shift);

    // Only unmodified keys may move the focus. Any of the three low bits in shift rules a move
    // out, as does a key code that HandleScrollKeys has set to 0.
    const bool plain = (keyCode == forms::Key::Left || keyCode == forms::Key::Right || keyCode == forms::Key::Up ||
                        keyCode == forms::Key::Down || keyCode == forms::Key::Return) &&
                       (shift & 7) == 0;
    if (!plain) {
        if (pickList && keyCode == forms::Key::Delete) {
            if (!helpForm_) throw std::logic_error("EnhancedInput has no ComboHelpForm");
            if (!list_) throw std::logic_error("EnhancedInput has no ComboFormListBox");
            helpForm_->setOwnerEnhancedInputObject(this);
            // Delete cannot empty a pick-list field; it goes back to the first entry. With an
            // empty list the text stays as it is.
            if (list_->ListCount() >= 1) {
                SetTextOf(*owner_, QString::fromStdString(list_->List(0)));
                SelectAll(*owner_);
            }
        }
        return;
    }

    const bool textThing = IsATextThing();
    auto move = [&](forms::Control* target) {
        // The caret goes back to the start before the focus leaves. The key code is cleared last,
        // which tells the caller that the key has been used.
        if (textThing) SetSelStartOf(*owner_, 0);
        target->SetFocus();
        keyCode = 0;
    };
    switch (keyCode) {
    case forms::Key::Down:
        if (down_) move(down_);
        break;
    case forms::Key::Up:
        if (up_) move(up_);
        break;
    case forms::Key::Left:
        // Inside a text, Left moves the caret until it stands at 0; only then does the key leave
        // the field.
        if (left_ && (!textThing || SelStartOf(*owner_) == 0)) move(left_);
        break;
    case forms::Key::Right:
        if (right_) {
            const int len = static_cast<int>(TextOf(*owner_).size());
            const int s = SelStartOf(*owner_);
            const int l = SelLengthOf(*owner_);
            // With "12.5" the key leaves at caret 4, or with all four characters selected, but not
            // at caret 2. The fully selected case is the state GotFocus creates, so Right can pass
            // straight through a row of fields.
            if (!textThing || (s == len) || (s == 0 && l == len)) move(right_);
        }
        break;
    case forms::Key::Return:
        if (return_) {
            forms::DoEvents();
            if (auto* t = dynamic_cast<forms::TextBox*>(owner_)) {
                // The caret is put at the end with nothing selected, and events are processed once
                // more so that this takes effect before the focus moves.
                t->setSelStart(static_cast<int>(TextOf(*t).size()));
                t->setSelLength(0);
                forms::DoEvents();
            }
            return_->SetFocus();
            keyCode = 0;
        }
        break;
    default: break;
    }
}

void EnhancedInput::KeyPress(int& keyAscii)
{
    if (!owner_ || !IsATextThing()) return;
    if (Validator().NumberField())
        CheckNumberKey(keyAscii);
    else
        CheckTextKey(keyAscii);
}

int EnhancedInput::ProperCaseKey(int keyAscii) const
{
    // Only the text before the caret counts, and only a space starts a new word: "new york"
    // becomes "New York", but a letter after a hyphen is lowered.
    const QString before = TextOf(*owner_).left(SelStartOf(*owner_));
    if (before.isEmpty() || before.endsWith(QLatin1Char(' '))) return UpperCaseKey(keyAscii);
    return LowerCaseKey(keyAscii);
}

void EnhancedInput::CheckTextKey(int& keyAscii)
{
    EnhancedInputValidator& v = Validator();
    if (v.AllowOnlyComboFormListItems()) {
        // The key picks an entry instead of being typed, so it is refused afterwards whether or
        // not an entry matched.
        SelectListItemByFirstLetter(keyAscii);
        keyAscii = 0;
        return;
    }
    if (keyAscii == kBackspace) return;
    const QString s = TextOf(*owner_);
    const int p = SelStartOf(*owner_);
    const int n = SelLengthOf(*owner_);
    // The typed character replaces the selection: "abcd" with caret 1, two characters selected and
    // key x gives "axd". Only the length of this text is used below, so the later case change does
    // not matter to it.
    const QString after = s.left(p) + CharOf(keyAscii) + s.mid(p + n);
    // The case is changed before the allowed characters are checked, so under restriction 1 the
    // list must hold capitals. With Shift held, restriction 3 leaves the letter as typed.
    if (v.CaseRestriction() == 1)
        keyAscii = UpperCaseKey(keyAscii);
    else if (v.CaseRestriction() == 3 && !shiftKeyHeld_)
        keyAscii = ProperCaseKey(keyAscii);
    const auto allowed = v.AllowableCharacters();
    if (!allowed.empty()) {
        const std::string ch = CharOf(keyAscii).toStdString();
        bool found = false;
        for (const auto& a : allowed) found = found || a == ch;
        if (!found) {
            keyAscii = 0;
            return;
        }
    }
    if (v.MaxTextLength() > 0 && after.size() > v.MaxTextLength()) keyAscii = 0;
}

void EnhancedInput::CheckNumberKey(int& keyAscii)
{
    EnhancedInputValidator& v = Validator();
    if (v.AllowOnlyComboFormListItems()) {
        SelectListItemByFirstLetter(keyAscii);
        keyAscii = 0;
        return;
    }
    const std::string& dec = state_.DecimalChar;
    const QString qdec = QString::fromStdString(dec);
    const QString s = TextOf(*owner_);
    const int p = SelStartOf(*owner_);
    const int n = SelLengthOf(*owner_);
    // What remains once the selection is replaced. A separator or minus inside the selection
    // therefore does not block typing a new one.
    const QString outside = s.left(p) + s.mid(p + n);
    const QString after = s.left(p) + CharOf(keyAscii) + s.mid(p + n);
    const int places = v.NumberOfDecimalPlaces();

    if (keyAscii >= '0' && keyAscii <= '9') {
        const double value = Number(after, dec);
        // With a maximum of 100, typing 5 after "10" would give 105 and is refused. The minimum is
        // tested only when a minus is present, since a small positive number may still grow: 7 can
        // be on the way to 75.
        if (value > v.MaxNumberValue() || (s.contains(QLatin1Char('-')) && value < v.MinNumberValue())) {
            keyAscii = 0;
            return;
        }
        // A position counted from 1, with 0 for no separator. With two places, "1.23" passes
        // because 2 is not below 4 - 2, while "1.234" is refused because 2 is below 5 - 2.
        const int d = static_cast<int>(after.indexOf(qdec)) + 1;
        if (d != 0 && d < after.size() - places) keyAscii = 0;
        return;
    }
    if (CharOf(keyAscii) == qdec) {
        if (places == 0 || outside.contains(qdec)) {
            keyAscii = 0;
            return;
        }
        // A separator put into existing digits must not leave too many behind it. In "1234" with
        // two places, caret 2 gives "12.34" and is accepted, while caret 1 would give "1.234" and
        // is refused. Replacing the whole text, or typing into an empty field, is exempt.
        if (n != s.size() && p < s.size() - places) keyAscii = 0;
        return;
    }
    if (keyAscii == kMinus) {
        // A minus is taken only at the very front, once, and only if negative values are in range.
        if (!(p == 0 && !outside.contains(QLatin1Char('-')) && v.MinNumberValue() < 0)) keyAscii = 0;
        return;
    }
    if (keyAscii == kBackspace) return;
    keyAscii = 0;
}

// ---- changed text

void EnhancedInput::Change()
{
    if (!owner_) return;
    EnhancedInputValidator& v = Validator();
    const std::string& dec = state_.DecimalChar;
    const QString qdec = QString::fromStdString(dec);
    const QString s = TextOf(*owner_);
    // Cutting writes the text, which comes back here through the owner's Change first.
    auto cutAt = [&](int i) {
        // i counts from 1 and the character at i is dropped with all that follows, so cutting
        // "12x4" at 3 leaves "12". The prefix comes from s, the text on entry, not from what the
        // owner holds now.
        const QString cut = s.left(i - 1);
        SetTextOf(*owner_, cut);
        SetSelStartOf(*owner_, static_cast<int>(cut.size()));
    };

    if (v.NumberField()) {
        const bool hasMinus = s.contains(QLatin1Char('-'));
        // The loop goes on over the entry text after a range cut and relies on the nested Change.
        // With a maximum of 100, "1234" is cut to "12" at the third character; the fourth then
        // gives 124 and writes "123", which the nested call cuts to "12" again.
        for (int i = 1; i <= s.size(); ++i) {
            const QString c = s.mid(i - 1, 1);
            if (i == 1) {
                if (Number(c, dec) > v.MaxNumberValue())
                    cutAt(1);
                else if (hasMinus && Number(s, dec) < v.MinNumberValue())
                    cutAt(1);
            } else {
                const QString t = TextOf(*owner_).left(i - 1) + c;
                if (Number(t, dec) > v.MaxNumberValue())
                    cutAt(i);
                else if (hasMinus && Number(t, dec) < v.MinNumberValue())
                    cutAt(i);
            }
            // isDigit also accepts digits of other scripts; the limit of 128 keeps only 0 to 9,
            // and the rest fall through to the final cut.
            if (c.at(0).isDigit() && c.at(0).unicode() < 128) continue;
            if (c == qdec) {
                if (i > 1 && s.left(i - 1).contains(qdec)) cutAt(i);
                // With no decimal places even the first separator ends the text, so "12.5" becomes
                // "12".
                if (v.NumberOfDecimalPlaces() == 0) cutAt(i);
                continue;
            }
            if (c == QLatin1String("-")) {
                if (v.MinNumberValue() >= 0) {
                    cutAt(i);
                    break;
                }
                if (i > 1 && s.left(i - 1).contains(QLatin1Char('-'))) cutAt(i);
                continue;
            }
            cutAt(i);
            break;
        }
    } else {
        // Changed text is checked as it stands: the case rule works on typed keys only, so a
        // pasted small letter is cut if the list holds capitals alone.
        const auto allowed = v.AllowableCharacters();
        if (!allowed.empty()) {
            for (int i = 1; i <= s.size(); ++i) {
                const std::string ch = s.mid(i - 1, 1).toStdString();
                bool found = false;
                for (const auto& a : allowed) found = found || a == ch;
                if (!found) {
                    cutAt(i);
                    break;
                }
            }
        }
    }
    const int max = v.MaxTextLength();
    // Applies to number fields too. It again writes from the entry text, so the nested Change has
    // to repeat the other checks on the result.
    if (max > 0 && s.size() > max) {
        SetTextOf(*owner_, s.left(max));
        SetSelStartOf(*owner_, max);
    }
    AdjustFontForBigNumbers();
}

void EnhancedInput::AdjustFontForBigNumbers()
{
    if (!owner_) return;
    forms::Form* form = owner_->form();
    QWidget* parent = form ? form->widget() : nullptr;
    const bool parentBold = parent ? parent->font().bold() : false;
    QString text;
    if (auto* t = dynamic_cast<forms::TextBox*>(owner_)) {
        if (t->MultiLine()) return;
        text = TextOf(*t);
    } else if (auto* l = dynamic_cast<forms::Label*>(owner_)) {
        text = QString::fromStdString(l->Caption());
    } else if (auto* b = dynamic_cast<forms::ComboBox*>(owner_)) {
        // Other combo styles leave the text empty, so they are measured as width 0.
        if (b->Style() == forms::ComboStyle::DropdownCombo) text = TextOf(*b);
    } else {
        dialogs_.msgBox("Wrong kind of control.", MsgButtons::OK);
        return;
    }
    const double twipsPerPixel = form ? form->screen().TwipsPerPixelX() : 15.0;
    QFont parentFont = parent ? parent->font() : QFont();
    parentFont.setBold(parentBold);
    parentFont.setFamily(QStringLiteral("MS Sans Serif"));
    // Pixels are turned into twips because the owner's width is in twips; without a form, 15 twips
    // per pixel is assumed.
    auto widthOf = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) * twipsPerPixel; };
    // Three steps: 8 point with the form's weight, then 8 point without bold, then the 7 point
    // small font. At 15 twips per pixel a 60 pixel text needs 900 + 85 = 985 and fits a width of
    // 1000; at 61 pixels it needs exactly 1000 and goes on to the next step.
    if (widthOf(parentFont) + 85 < owner_->Width()) {
        owner_->setFontBold(parentBold);
        owner_->setFontName("MS Sans Serif");
        owner_->setFontSize(8);
    } else {
        owner_->setFontBold(false);
        parentFont.setBold(false);
        if (widthOf(parentFont) + 85 < owner_->Width()) {
            owner_->setFontName("MS Sans Serif");
            owner_->setFontSize(8);
        } else {
            owner_->setFontName("Small Fonts");
            owner_->setFontSize(7);
        }
    }
    // The form's own font is rewritten as well, and in Qt that reaches child widgets that have not
    // set a family themselves.
    if (parent) {
        QFont f = parent->font();
        f.setBold(parentBold);
        f.setFamily(QStringLiteral("MS Sans Serif"));
        parent->setFont(f);
    }
}

// ---- focus

void EnhancedInput::ShowFieldHints()
{
    try {
        Application().ShowUnits(this);
    } catch (...) {
        // A field without hints still takes the focus.
    }
    // A separate try, so that a failure to show the units does not also suppress the range.
    try {
        Application().ShowRange(this);
    } catch (...) {}
}

void EnhancedInput::ClearFieldHints()
{
    // Not trapped, unlike ShowFieldHints: losing the focus without a validator or application
    // throws to the caller.
    Application().ShowUnits(nullptr);
    Application().ShowRange(nullptr);
}

void EnhancedInput::GotFocus()
{
    if (!owner_) return;
    // With everything selected, the first typed character replaces the old value.
    if (IsATextThing()) SelectAll(*owner_);
    ShowFieldHints();
}

void EnhancedInput::LostFocus()
{
    if (!owner_) return;
    if (IsATextThing()) SetSelLengthOf(*owner_, 0);
    ClearFieldHints();
}

// ---- help buttons

void EnhancedInput::setHelpButtonControl(forms::PictureBox* b)
{
    // Stored first because PlaceHelpButton reads the member. Owner, validator and application must
    // already be set, or the placing throws.
    helpButton_ = b;
    PlaceHelpButton(true);
}

void EnhancedInput::setGroupHelpButtonControl(forms::PictureBox* b)
{
    groupButton_ = b;
    PlaceHelpButton(false);
}

void EnhancedInput::PlaceHelpButton(bool main)
{
    EnhancedInputApplication& app = Application();
    if (!owner_) throw std::logic_error("EnhancedInput has no OwnerControl");
    // The pictures are copied, so SetLook goes on using these until a button is placed again.
    downImage_ = app.HelpButtonDownImageControl();
    upImage_ = app.HelpButtonUpImageControl();
    disabledImage_ = app.HelpButtonDisabledImageControl();
    forms::PictureBox* button = main ? helpButton_ : groupButton_;
    if (!button) return;
    if (!main) button->setToolTipText("Select From Material Database");
    // The button must sit on the owner's container: the toolkit places
    // controls on the container they were made on.
    const double w = upImage_.width;
    const double h = upImage_.height;
    const forms::Form* form = owner_->form();
    const double pixel = form ? form->screen().TwipsPerPixelX() : 15.0;
    // Centres the button on the owner: top 1000, height 300 and a 240 high picture give 1030.
    const double top = owner_->Top() + (owner_->Height() - h) / 2;
    // With owner left 500, width 1000 and 15 twips per pixel, the main button starts at 1485,
    // overlapping the owner by one pixel. A 240 wide group button starts at 245 and ends one pixel
    // before the owner.
    const double left = main ? owner_->Left() + owner_->Width() - pixel : owner_->Left() - w - pixel;
    button->Move(left, top, w, h);
    button->setVisible(true);
    button->ZOrder(0);
}

void EnhancedInput::SetLook(bool main, ButtonLook look)
{
    forms::PictureBox* button = main ? helpButton_ : groupButton_;
    (main ? helpLook_ : groupLook_) = look;
    if (!button) return;
    // The look None falls through to the up picture.
    const HelpButtonImage& img = look == ButtonLook::Down       ? downImage_
                                 : look == ButtonLook::Disabled ? disabledImage_
                                                                : upImage_;
    button->setPicture(img.picture);
    // repaint draws at once instead of waiting for the event loop, so the pressed picture shows
    // even if the click handler is slow.
    if (button->widget()) button->widget()->repaint();
}

void EnhancedInput::setHelpButtonDisabled(bool on)
{
    if (!helpButton_) throw std::logic_error("EnhancedInput has no HelpButtonControl");
    SetLook(true, on ? ButtonLook::Disabled : ButtonLook::Up);
    // Disabling also turns off Alt+Down, because KeyDown tests Enabled before opening the form.
    helpButton_->setEnabled(!on);
}

void EnhancedInput::MouseDown(bool main)
{
    bool& pressed = main ? helpPressed_ : groupPressed_;
    if (!pressed) {
        SetLook(main, ButtonLook::Down);
        pressed = true;
    }
    EnhancedInputHelpForm* form = main ? helpForm_ : groupForm_;
    // Recorded at the press so that Click can tell closing from opening. A form that is showing
    // for another input counts as not showing, and Click then takes it over for this one.
    if (form) (main ? helpWasShowing_ : groupWasShowing_) = form->Visible() && form->OwnerEnhancedInputObject() == this;
}

void EnhancedInput::MouseMove(bool main, int button, double x, double y)
{
    forms::PictureBox* b = main ? helpButton_ : groupButton_;
    bool& pressed = main ? helpPressed_ : groupPressed_;
    const bool inside = b && x >= 0 && x <= b->Width() && y >= 0 && y <= b->Height();
    // Dragging back onto the button with a mouse button held presses it again; dragging off
    // releases it.
    if (inside && button > 0 && !pressed) {
        SetLook(main, ButtonLook::Down);
        pressed = true;
    } else if (!inside && pressed) {
        SetLook(main, ButtonLook::Up);
        pressed = false;
    }
}

void EnhancedInput::MouseUp(bool main)
{
    bool& pressed = main ? helpPressed_ : groupPressed_;
    if (pressed) {
        SetLook(main, ButtonLook::Up);
        pressed = false;
    }
}

void EnhancedInput::Click(bool main)
{
    bool& wasShowing = main ? helpWasShowing_ : groupWasShowing_;
    EnhancedInputHelpForm* form = main ? helpForm_ : groupForm_;
    // A click on a button whose form was already up for this input only returns the focus and does
    // not display the form again.
    if (wasShowing) {
        try {
            if (owner_) owner_->SetFocus();
        } catch (...) {
            // The focus return is a courtesy.
        }
    } else if (form) {
        form->setOwnerEnhancedInputObject(this);
        form->Display();
    }
    // Reset so that a later click without a mouse press opens the form.
    wasShowing = false;
}

void EnhancedInput::HelpButtonClick() { Click(true); }
void EnhancedInput::GroupHelpButtonClick() { Click(false); }
void EnhancedInput::HelpButtonMouseDown() { MouseDown(true); }
void EnhancedInput::GroupHelpButtonMouseDown() { MouseDown(false); }
void EnhancedInput::HelpButtonMouseMove(int button, double x, double y) { MouseMove(true, button, x, y); }
void EnhancedInput::GroupHelpButtonMouseMove(int button, double x, double y) { MouseMove(false, button, x, y); }
void EnhancedInput::HelpButtonMouseUp() { MouseUp(true); }
void EnhancedInput::GroupHelpButtonMouseUp() { MouseUp(false); }

// ---- pick list

void EnhancedInput::SelectListItemByFirstLetter(int keyAscii)
{
    if (!helpForm_) throw std::logic_error("EnhancedInput has no ComboHelpForm");
    if (!list_) throw std::logic_error("EnhancedInput has no ComboFormListBox");
    helpForm_->setOwnerEnhancedInputObject(this);
    list_->setCol(0);
    const QString ownerText = TextOf(*owner_);
    const QString typed = FirstUpper(CharOf(keyAscii));
    const int count = list_->ListCount();
    int current = -1;
    int matching = 0;
    for (int i = 0; i < count; ++i) {
        const QString entry = QString::fromStdString(list_->ColList(i));
        // There is no break, so the last of several equal entries counts as current. The search
        // then starts behind all of them instead of returning to the same text.
        if (entry == ownerText) current = i;
        if (FirstUpper(entry) == typed) ++matching;
    }
    // With no match the text stays and is merely selected again.
    if (matching == 0) {
        SelectAll(*owner_);
        return;
    }
    auto tryEntry = [&](int i) {
        const QString entry = QString::fromStdString(list_->ColList(i));
        if (FirstUpper(entry) != typed) return false;
        SetTextOf(*owner_, entry);
        SelectAll(*owner_);
        return true;
    };
    // The search starts after the current entry and wraps round. With Ash, Beech, Birch, Cedar and
    // the text Birch, key b passes Cedar and Ash and takes Beech; the next b takes Birch. If the
    // text is not in the list, current is -1 and the search covers the whole list from 0.
    for (int i = current + 1; i < count; ++i)
        if (tryEntry(i)) return;
    // The current entry is included, so a sole match is chosen again.
    for (int i = 0; i <= current; ++i)
        if (tryEntry(i)) return;
}

}  // namespace quella
