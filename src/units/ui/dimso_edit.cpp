/*
 * Implements a number box as a frame window holding a borderless text box. Text and number are
 * kept as a pair: ParseText reads the text into value_ and remembers it in lastText_, and
 * ShowValue formats a value back into the box. A change of the text runs UpdateState, which
 * rechecks syntax and range, raises Changed and updates the status band; Enter and loss of focus
 * run ValidateAndFormat, which rewrites acceptable text in the set format. undefinedValue_ stands
 * both for a blank box and for a missing limit. The status state stays -1 until the first paint
 * settles it.
 */
#include "units/ui/dimso_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "platform/forms/keys.h"
#include "platform/forms/textbox.h"
#include "project/scoped_flag.h"
#include "units/ui/dimso_about.h"
#include "units/ui/dimso_number.h"
#include "units/ui/valid_range_dlg.h"

namespace quella {

namespace {

forms::Color FormsColor(OleColor c)
{
    const QColor q = toQColorOrFace(c);
    return forms::rgb(q.red(), q.green(), q.blue());
}

// A range test, so it relies on the codes from End to Down being caret keys without a gap.
bool IsCaretKey(int key) { return key >= forms::Key::End && key <= forms::Key::Down; }

}  // namespace

namespace detail {

// The control's window: it draws the border and the status band around the box.
class DimsoEditFrame : public QWidget {
public:
    DimsoEditFrame(DimsoEdit& owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setAutoFillBackground(false);
        resize(100, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override { owner_.PaintFrame(); }
    // LayoutBox returns early without a box, so a resize that comes before Build has made one does
    // no harm.
    void resizeEvent(QResizeEvent*) override { owner_.LayoutBox(); }

private:
    DimsoEdit& owner_;
};

// Sees the box's keys before the forms layer does (filters run last-installed
// first): Enter checks and formats the text before a default button acts on it.
class DimsoEditKeyFilter : public QObject {
public:
    explicit DimsoEditKeyFilter(DimsoEdit& owner) : owner_(owner) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        return owner_.KeyFilter(forms::keyCodeOf(*ke), forms::shiftStateOf(*ke), e->type() == QEvent::KeyPress);
    }

private:
    DimsoEdit& owner_;
};

}  // namespace detail

// Only a reference to keys is kept, so that object must outlive the control.
DimsoEdit::DimsoEdit(forms::Container& parent, std::string name, DimsoEditKeys& keys, int index)
    : Control(parent, std::move(name), index), keys_(keys)
{
    frame_ = new detail::DimsoEditFrame(*this, parent.clientWidget());
    Build();
}

DimsoEdit::DimsoEdit(forms::Container& parent, std::string name, int index)
    : Control(parent, std::move(name), index), keys_(ownKeys_)
{
    frame_ = new detail::DimsoEditFrame(*this, parent.clientWidget());
    Build();
}

void DimsoEdit::Build()
{
    attach(frame_);
    box_ = std::make_unique<forms::TextBox>(*this, Name() + "_Edit");
    box_->setBorder(false);
    // Focus given to the frame lands in the text box, where typing happens.
    frame_->setFocusProxy(box_->widget());
    frame_->setFocusPolicy(Qt::StrongFocus);
    keyFilter_ = std::make_unique<detail::DimsoEditKeyFilter>(*this);
    box_->widget()->installEventFilter(keyFilter_.get());

    box_->Change += [this] { UpdateState(true); };
    // The text is formatted first, so the host's LostFocus handlers see the final form.
    box_->LostFocus += [this] {
        ValidateAndFormat(true, false);
        LostFocus();
    };
    box_->GotFocus += [this] { GotFocus(); };
    box_->Click += [this] { Click(); };
    box_->DblClick += [this] { DblClick(); };
    // key is passed on by reference, so a change made by a host handler reaches the text box's
    // event.
    box_->KeyDown += [this](int& key, int shift) { KeyDown(key, shift); };
    box_->KeyUp += [this](int& key, int shift) { KeyUp(key, shift); };
    box_->KeyPress += [this](int& ch) { KeyPress(ch); };
    box_->MouseDown += [this](int b, int s, double x, double y) { MouseDown(b, s, x, y); };
    box_->MouseMove += [this](int b, int s, double x, double y) { MouseMove(b, s, x, y); };
    box_->MouseUp += [this](int b, int s, double x, double y) { MouseUp(b, s, x, y); };
    ApplyColors();
    LayoutBox();
}

DimsoEdit::~DimsoEdit()
{
    // The box goes while the other members still exist, since its callbacks capture this; the
    // filter is taken off first, so no late key event runs through it.
    if (box_ && box_->widget()) box_->widget()->removeEventFilter(keyFilter_.get());
    box_.reset();
}

QWidget* DimsoEdit::clientWidget() const { return frame_; }

// ---- properties ----------------------------------------------------------------

void DimsoEdit::setStatusBorder(int v)
{
    if (v == statusBorder_) return;
    statusBorder_ = v;
    UpdateStatus(false);
}

void DimsoEdit::setStatusOnColor(OleColor c)
{
    c = normalizeOleColor(c);
    if (c == statusOnColor_) return;
    statusOnColor_ = c;
    // Forced with an unchanged state: the band is repainted in the new colour, but StatusChanged
    // is not raised.
    SetStatus(statusState_, true);
}

void DimsoEdit::setStatusOffColor(OleColor c)
{
    c = normalizeOleColor(c);
    if (c == statusOffColor_) return;
    statusOffColor_ = c;
    SetStatus(statusState_, true);
}

void DimsoEdit::setStatusWidth(int v)
{
    if (v < 0 || v == statusWidth_) return;
    statusWidth_ = v;
    LayoutBox();
    frame_->update();
}

void DimsoEdit::setMaxLength(int v)
{
    if (v == maxLength_) return;
    maxLength_ = v;
    box_->setMaxLength(v);
}

void DimsoEdit::setNumExponent(int v)
{
    // Anything below -1 becomes -1, the value for "not set".
    if (v < -1) v = -1;
    if (v == numExponent_) return;
    numExponent_ = v;
    ValidateAndFormat(true, false);
}

void DimsoEdit::setNumDecimal(int v)
{
    if (v < -1) v = -1;
    if (v == numDecimal_) return;
    numDecimal_ = v;
    ValidateAndFormat(true, false);
}

void DimsoEdit::setNumTrimZeros(bool v)
{
    if (v == numTrimZeros_) return;
    numTrimZeros_ = v;
    ValidateAndFormat(true, false);
}

void DimsoEdit::setBorderStyle(int v)
{
    if ((v != 0 && v != 1) || v == borderStyle_) return;
    borderStyle_ = v;
    LayoutBox();
    frame_->update();
}

void DimsoEdit::setErrorColor(OleColor c)
{
    c = normalizeOleColor(c);
    if (c == errorColor_) return;
    errorColor_ = c;
    // The error colour is visible only while there is an error, so otherwise nothing needs
    // recolouring.
    if (errorState_) ApplyColors();
}

void DimsoEdit::setDataType(int v)
{
    if (v == 0 || v == 1) dataType_ = v;
}

void DimsoEdit::setAppearance(int v)
{
    if (v == appearance_) return;
    appearance_ = v;
    frame_->update();
}

void DimsoEdit::setBackColor(OleColor c)
{
    backColor_ = normalizeOleColor(c);
    ApplyColors();
    frame_->update();
}

void DimsoEdit::setForeColor(OleColor c)
{
    foreColor_ = normalizeOleColor(c);
    ApplyColors();
}

void DimsoEdit::setEnabled(bool on)
{
    Control::setEnabled(on);
    // The band's colour depends on the enabled state.
    UpdateStatus(false);
    frame_->update();
}

std::string DimsoEdit::Text() const { return box_->Text(); }

void DimsoEdit::setText(const std::string& text)
{
    box_->setText(text);
    ValidateAndFormat(false, false);
    UpdateStatus(false);
}

// Puts the text in as it is, without the formatting step that setText asks for.
void DimsoEdit::SetTextValue(const std::string& text) { box_->setText(text); }

// ---- values --------------------------------------------------------------------

double DimsoEdit::ParseText(bool beepOnError)
{
    // Reads the box into value_. Blank text gives the undefined value without an error; unreadable
    // text gives the undefined value with errorState_ set.
    const std::string t = TrimSpacesTabs(Text());
    // Unchanged text returns the stored number, which may be more precise than what is shown, and
    // leaves errorState_ as it was.
    if (t == lastText_) return value_;
    errorState_ = false;
    value_ = undefinedValue_;
    if (!t.empty()) {
        if (const auto v = dimso::ParseEditNumber(t)) {
            value_ = *v;
        } else {
            errorState_ = true;
            if (beepOnError && !silent_) Beep();
        }
    }
    lastText_ = t;
    return value_;
}

std::string DimsoEdit::Format(double value, int decimal, int exponent, bool trimZeros) const
{
    // An exact comparison is enough, because the undefined value is assigned and never computed.
    if (value == undefinedValue_) return {};
    return dimso::FormatEditNumber(value, decimal, exponent, trimZeros);
}

std::string DimsoEdit::ShowValue(double value, bool raise)
{
    // The control's own decimals win over the selector's; with both at -1 no fixed number of
    // decimals applies.
    const int decimals = numDecimal_ >= 0 ? numDecimal_ : selectorDecimals_;
    std::string text = Format(value, decimals, numExponent_, numTrimZeros_);
    // Without raise this only formats: no event, no change to the box or to lastText_. RangeText
    // depends on that.
    if (!raise) return text;
    FormatEvent(value, text);
    // Must be set before the box's text: the Change event calls ParseText, which then finds its
    // text unchanged and keeps value_. In the other order, 1.23456 shown as "1.23" would be read
    // back as 1.23.
    lastText_ = text;
    if (Text() != lastText_) {
        // A conversion already under way keeps its reason 1; otherwise Changed reports 2, shown
        // from a value.
        ScopedFlag<int> reason(changeReason_, changeReason_ != 0 ? changeReason_ : 2);
        box_->setText(lastText_);
    }
    return lastText_;
}

double DimsoEdit::GetValue() { return ParseText(false); }

void DimsoEdit::SetValue(double value)
{
    // A value outside the limits is still stored and shown; it is flagged, not clamped.
    errorState_ = !IsValueInRange(value);
    value_ = value;
    ShowValue(value, true);
    ApplyColors();
}

void DimsoEdit::SetUndefinedValue(double value)
{
    // Fields holding the old marker move to the new one, so what was undefined or unlimited stays
    // so. undefinedValue_ changes last because the three tests need the old marker.
    if (value_ == undefinedValue_) value_ = value;
    if (minValue_ == undefinedValue_) minValue_ = value;
    if (maxValue_ == undefinedValue_) maxValue_ = value;
    undefinedValue_ = value;
}

void DimsoEdit::SetUndefined() { SetValue(undefinedValue_); }

bool DimsoEdit::IsDefined() { return ParseText(false) != undefinedValue_; }

bool DimsoEdit::IsNumeric(bool blankOK) const
{
    // Tests the text without touching value_, lastText_ or the error state.
    const std::string t = TrimSpacesTabs(Text());
    if (t.empty()) return blankOK;
    return dimso::ParseEditNumber(t).has_value();
}

void DimsoEdit::Select(bool)
{
    // Both forms select from the start to the end of the text.
    box_->setSelStart(0);
    // The length is counted in QString's UTF-16 units, not in bytes: "5 µ" takes four bytes in
    // UTF-8 but has three units.
    box_->setSelLength(static_cast<int>(QString::fromStdString(Text()).size()));
}

bool DimsoEdit::IsInRange() { return IsValueInRange(ParseText(false)); }

bool DimsoEdit::IsValueInRange(double value) const
{
    // Undefined counts as in range, so a blank box is no error. Limits are inclusive: with 0 and
    // 10, the value 10 passes and 10.5 fails.
    if (value == undefinedValue_) return true;
    if (minValue_ != undefinedValue_ && value < minValue_) return false;
    if (maxValue_ != undefinedValue_ && value > maxValue_) return false;
    return true;
}

void DimsoEdit::RefreshErrorState()
{
    if (dataType_ == 0) return;
    // Saved before IsInRange, because the ParseText call inside it may change errorState_.
    const bool old = errorState_;
    const bool syntax = dimso::IsNumberSyntax(Text(), true);
    const bool inRange = IsInRange();
    // Half-typed text is tolerated. For "1e" ParseText sets the error and an undefined value, but
    // the syntax scan accepts the text and undefined is in range, so the error is cleared here.
    errorState_ = !syntax || !inRange;
    // Beeps at each check that finds an error, while the colours change only when the state flips.
    if (errorState_ && !silent_) Beep();
    if (errorState_ != old) ApplyColors();
}

void DimsoEdit::ValidateAndFormat(bool force, bool beep)
{
    if (dataType_ == 0) return;
    // force skips only this test. ParseText still answers from its stored pair, so a new format
    // starts from the full value: 1.23456 shown as "1.23" becomes "1.2346" when the decimals go
    // from 2 to 4.
    if (!force && TrimSpacesTabs(Text()) == lastText_) return;
    const double v = ParseText(beep);
    // Text in error stays as typed, so the user can correct it.
    if (!errorState_) SetValue(v);
}

void DimsoEdit::UpdateState(bool fireChangedEvent)
{
    // Runs before Changed is raised, so handlers that ask for the error state get the one for the
    // new text.
    RefreshErrorState();
    if (fireChangedEvent) Changed(changeReason_);
    UpdateStatus(false);
}

void DimsoEdit::Beep()
{
    if (beeper_)
        beeper_();
    else
        QApplication::beep();
}

void DimsoEdit::ApplyColors()
{
    if (!box_) return;
    box_->setForeColor(FormsColor(errorState_ ? errorColor_ : foreColor_));
    box_->setBackColor(FormsColor(backColor_));
}

// ---- range box -----------------------------------------------------------------

std::string DimsoEdit::RangeText() const
{
    // The cast is sound because ShowValue changes no member when raise is false.
    auto* self = const_cast<DimsoEdit*>(this);
    std::optional<std::string> minimum, maximum;
    // A limit equal to the undefined value is left empty, which ValidRangeText words as "no
    // minimum" or "no maximum".
    if (minValue_ != undefinedValue_) minimum = self->ShowValue(minValue_, false);
    if (maxValue_ != undefinedValue_) maximum = self->ShowValue(maxValue_, false);
    return dimso::ValidRangeText(minimum, maximum, unitText_);
}

void DimsoEdit::ShowRangeBox(bool beep)
{
    const std::string message = RangeText();
    if (beep) Beep();
    CValidRangeDlg box(frame_, message);
    if (rangeBoxRunner_)
        rangeBoxRunner_(box);
    else
        box.exec();
}

void DimsoEdit::SetRangeKey(int key, bool ctrl, bool shift)
{
    // Writes through the reference, so the new key applies to every control that was handed the
    // same object.
    keys_.key = key;
    keys_.ctrl = ctrl;
    keys_.shift = shift;
}

bool DimsoEdit::KeyFilter(int keyCode, int shift, bool down)
{
    // Returns false on every path, so the box still gets the key. Enter acts on the press only,
    // which keeps the release from formatting and beeping again.
    if (keyCode == forms::Key::Return) {
        if (down) {
            ValidateAndFormat(true, false);
            if (errorState_ && !silent_) Beep();
        }
        return false;
    }
    if (IsCaretKey(keyCode)) return false;  // the box moves its caret; nothing leaves it
    // A stored key of 0 matches nothing and so turns the range key off.
    if (keyCode != 0 && keyCode == keys_.key) {
        const bool ctrl = (shift & forms::ShiftState::Ctrl) != 0;
        const bool shft = (shift & forms::ShiftState::Shift) != 0;
        // Ctrl and Shift must match exactly: with the default key, Ctrl+F4 does not open the box.
        if (ctrl == keys_.ctrl && shft == keys_.shift) ShowRangeBox(false);
    }
    return false;
}

// ---- selector messages ---------------------------------------------------------

int DimsoEdit::OnDimsoSetFormat(int flag, int decimals)
{
    // Decimals outside -1 to 10 are ignored and the earlier setting stays.
    if (decimals >= -1 && decimals <= 10 && decimals != selectorDecimals_) selectorDecimals_ = decimals;
    if (flag == 0) ValidateAndFormat(true, false);
    return 1;
}

int DimsoEdit::OnDimsoUnitChanged(DimsoSelectorLink& selector)
{
    // Undefined limits are skipped, since converting the marker would turn "no limit" into a real
    // one.
    if (minValue_ != undefinedValue_) selector.OnConvertValue(minValue_);
    if (maxValue_ != undefinedValue_) selector.OnConvertValue(maxValue_);
    unitText_ = selector.OnGetUnitString();
    // The limits have moved, so the present value is judged again. The value itself is converted
    // in OnDimsoConvertValue.
    RefreshErrorState();
    return 0;
}

int DimsoEdit::OnDimsoConvertValue(int decimals, DimsoSelectorLink& selector)
{
    if (!IsDefined()) return -1;
    const double v = ParseText(false);
    double converted = v;
    selector.OnConvertValue(converted);
    // With the same number and the same decimals there is nothing to show, so the text and its
    // events are left alone.
    if (converted == v && decimals == selectorDecimals_) return -1;
    // Marks the change as a conversion: IsConverting is true and Changed reports 1 while SetValue
    // runs.
    ScopedFlag<int> reason(changeReason_, 1);
    if (decimals >= -1 && decimals <= 10) selectorDecimals_ = decimals;
    SetValue(converted);
    // Not 0: the selector must not rewrite this text.
    return -1;
}

// ---- frame and status border ---------------------------------------------------

int DimsoEdit::FrameInset() const
{
    // With a border the box leaves room for the band and two one-pixel lines; with a band alone,
    // for one line in the back colour. A band of 3 gives 5 and 4; no band and no border gives 0.
    const int w = statusWidth_ > 0 ? statusWidth_ : 0;
    if (borderStyle_ == 1) return w + 2;
    return w > 0 ? w + 1 : 0;
}

void DimsoEdit::LayoutBox()
{
    if (!box_ || !box_->widget() || !frame_) return;
    const int i = FrameInset();
    box_->widget()->setGeometry(frame_->rect().adjusted(i, i, -i, -i));
}

void DimsoEdit::UpdateStatus(bool force)
{
    // Before the first paint the state is not settled, so property changes made until then raise
    // no StatusChanged.
    if (statusState_ == -1) return;
    int state;
    switch (statusBorder_) {
    case 0: state = 0; break;
    case 1: state = 1; break;
    case 2: state = TrimSpacesTabs(Text()).empty() ? 1 : 0; break;
    // Any other mode keeps the present state.
    default: return;
    }
    SetStatus(state, force);
}

void DimsoEdit::SetStatus(int state, bool force)
{
    if (statusState_ == -1 || (!force && state == statusState_) || !frame_) return;
    // Raised before statusState_ is assigned, so a handler that reads StatusState() still gets the
    // old state.
    if (state != statusState_) StatusChanged(state != 0);
    statusState_ = state;
    // PaintFrame calls this function itself; asking for an update there would make each paint
    // request another.
    if (!painting_ && statusWidth_ > 0) frame_->update();
}

void DimsoEdit::PaintFrame()
{
    ScopedFlag<bool> painting(painting_, true);
    QPainter p(frame_);
    const QRect outer = frame_->rect();
    const int inset = FrameInset();
    if (borderStyle_ == 1 || statusWidth_ > 0) {
        const QRect client = outer.adjusted(inset, inset, -inset, -inset);
        // The line next to the box, one pixel outside it. In a bordered frame with a band of 3 the
        // box starts at 5, this line lies at 4, the outer line at 3 and the band covers 0 to 2.
        const QRect r = client.adjusted(-1, -1, 1, 1);
        auto ring = [&p](const QRect& rc, const QColor& topLeft, const QColor& bottomRight) {
            p.setPen(topLeft);
            p.drawLine(rc.left(), rc.bottom(), rc.left(), rc.top());
            p.drawLine(rc.left(), rc.top(), rc.right(), rc.top());
            p.setPen(bottomRight);
            p.drawLine(rc.right(), rc.top(), rc.right(), rc.bottom());
            p.drawLine(rc.right(), rc.bottom(), rc.left(), rc.bottom());
        };
        p.setBrush(Qt::NoBrush);
        if (borderStyle_ == 1 && appearance_ == 1) {
            // Two nested rings, dark at the top left and light at the bottom right, make the box
            // look sunken.
            ring(r, toQColorOrFace(systemColor(SystemColorIndex::DarkShadow3D)),
                 toQColorOrFace(systemColor(SystemColorIndex::Light3D)));
            ring(r.adjusted(-1, -1, 1, 1), toQColorOrFace(systemColor(SystemColorIndex::ButtonShadow)),
                 toQColorOrFace(systemColor(SystemColorIndex::ButtonHighlight)));
        } else {
            p.setPen(toQColorOrFace(backColor_));
            // drawRect outlines one pixel more than the given width and height, hence the -1.
            p.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
            if (borderStyle_ == 1) {
                p.setPen(toQColorOrFace(systemColor(SystemColorIndex::WindowFrame)));
                const QRect f = r.adjusted(-1, -1, 1, 1);
                p.drawRect(f.x(), f.y(), f.width() - 1, f.height() - 1);
            }
        }
    }
    if (statusState_ == -1) {
        // The first paint starts from 0 and computes the real state, so StatusChanged is raised
        // here if the band begins as on.
        statusState_ = 0;
        UpdateStatus(true);
    } else {
        SetStatus(statusState_, true);
    }
    const int w = statusWidth_;
    if (w > 0) {
        // A disabled control shows the off colour even when its state is on.
        const bool on = statusState_ == 1 && frame_->isEnabled();
        const QColor c = toQColorOrFace(on ? statusOnColor_ : statusOffColor_);
        const int W = outer.width(), H = outer.height();
        p.fillRect(0, 0, W, w, c);
        p.fillRect(0, H - w, W, w, c);
        // The side strips leave out the corners that the top and bottom strips cover: at 100 by 24
        // with a band of 3 they start at 3 and are 18 high.
        p.fillRect(0, w, w, H - 2 * w, c);
        p.fillRect(W - w, w, w, H - 2 * w, c);
    }
}

void DimsoEdit::AboutBox()
{
    ShowAboutBox(frame_, "About DimsoEdit Control", " Dimso Edit Control (32-bit), Version 1.6",
                 "Numeric edit control of the units of measure.");
}

}  // namespace quella
