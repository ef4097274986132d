/*
 * Implements a unit selector whose widget forwards painting and input to Dimso, which keeps one
 * unit object, unit_, and its shown text, units_. A change through ChangeUnits or the dialog is
 * prepared on a separate unit object; attached windows are converted while unit_ still holds the
 * old unit, then unit_ and units_ switch and the windows are told. During those calls oldText_ and
 * newText_ hold both unit texts, so a window can call back to convert a value of its own. Attached
 * windows may vanish between calls, so the loops over them check each entry for life first.
 */
#include "units/ui/dimso.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/forms/textbox.h"
#include "project/scoped_flag.h"
#include "units/ui/dimso_about.h"
#include "units/ui/dimso_number.h"
#include "units/ui/dimso_unit_dlg.h"

namespace quella {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A text box as an attached window: it knows none of the messages, so the
// selector rewrites its text, which fires the box's Change.
class TextBoxWindow : public DimsoWindow {
public:
    // box_ is a plain pointer, while widget_ turns null when Qt destroys the widget; box_ is
    // therefore used only after IsWindow() has said yes.
    explicit TextBoxWindow(forms::TextBox& box) : box_(&box), widget_(box.widget()) {}
    std::string WindowText() const override { return IsWindow() ? box_->Text() : std::string(); }
    void SetWindowText(const std::string& text) override
    {
        if (IsWindow()) box_->setText(text);
    }
    bool IsWindow() const override { return !widget_.isNull(); }
    // The box's own address is the identity, not the wrapper's, so a second wrapper for the same
    // box, or a removal by the box itself, finds the first entry.
    const void* WindowId() const override { return box_; }

private:
    forms::TextBox* box_;
    QPointer<QWidget> widget_;
};

// Whether a text begins (after blanks) with an optional sign and a digit.
bool HasLeadingDigits(std::string_view t)
{
    std::size_t p = 0;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    // One sign at most is skipped: " -3" passes, "+-3" and "x3" do not.
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    return p < t.size() && t[p] >= '0' && t[p] <= '9';
}

// The decimals a text gives as strtol reads it: n >= 0, or nothing.
std::optional<int> DecimalsOf(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    const auto n = dimso::ReadLeadingInteger(text);
    if (!n || *n < 0) return std::nullopt;
    // A long can be wider than an int, so a huge count is capped rather than wrapped into a
    // negative one.
    return static_cast<int>(std::min<long>(*n, INT_MAX));
}

// The selector's pointer: an arrow with a small gauge beside it.
QCursor GaugeCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}};
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 14, 14, 14));
    p.drawLine(QPointF(21, 21), QPointF(25.5, 17));
    // Painting is ended before the pixmap is handed to the cursor; the hot spot 0,0 is the tip of
    // the arrow.
    p.end();
    return QCursor(pm, 0, 0);
}

}  // namespace

// One attached window. The window pointer may be followed only while life has not expired. For a
// text box, owned keeps the wrapper alive as long as the entry exists, so there the widget test
// inside IsWindow() decides.
struct Dimso::Attached {
    DimsoWindow* window = nullptr;
    std::weak_ptr<void> life;
    std::shared_ptr<DimsoWindow> owned;  // the stand-in of a text box
    // The token is tested first, because asking IsWindow() of a destroyed object would already
    // touch it.
    bool alive() const { return !life.expired() && window->IsWindow(); }
};

namespace detail {

class DimsoWidget : public QWidget {
public:
    DimsoWidget(Dimso& owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        // No tab stop: the selector takes the focus only by a click.
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(false);
        setCursor(GaugeCursor());
        resize(25, 25);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        owner_.paint(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) owner_.mouseDown();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves arrive with the button held, while the press holds the capture.
        if (e->buttons() & Qt::LeftButton) owner_.mouseMove(rect().contains(e->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) owner_.mouseUp();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Kept here, so the container does not move the focus with them.
            e->accept();
            return;
        case Qt::Key_Space:
            // Auto-repeat is dropped, so holding the space bar counts as one press; the repeats
            // are still accepted and go no further.
            if (!e->isAutoRepeat()) owner_.keyDown(Qt::Key_Space);
            e->accept();
            return;
        default: QWidget::keyPressEvent(e);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        // Releasing any key ends a press, not just the space bar; keyUp does nothing when no press
        // is under way.
        if (!e->isAutoRepeat()) owner_.keyUp();
        e->accept();
    }
    // Focus changes both the dotted frame and, for a label, the text inset, so gaining or losing
    // it needs a repaint.
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    Dimso& owner_;
};

}  // namespace detail

Dimso::Dimso(forms::Container& parent, std::string name, DimsoModule& module, int index)
    : Control(parent, std::move(name), index),
      module_(module),
      backColor_(systemColor(SystemColorIndex::ButtonFace)),
      foreColor_(systemColor(SystemColorIndex::WindowText))
{
    view_ = new detail::DimsoWidget(*this, parent.clientWidget());
    attach(view_);
    // Starts on the first quantity of the data. If there is none, or no unit object can be made,
    // unit_ stays null and the members that need it return early or give a neutral value.
    if (const auto data = module_.LookupTagData(""); data && data->GetUnitCount() > 0) {
        if (const auto first = data->GetUnit(0)) {
            unit_ = module_.NewUnit();
            if (unit_) {
                unit_->SetEqual(first);
                name_ = unit_->Name();
                units_ = unit_->UnitDisplay();
            }
        }
    }
    RefreshWindowText();
}

Dimso::~Dimso() { attached_.clear(); }

// Gives a separate unit object on which a change can be tried while unit_ keeps the current
// selection. The result is null when the module makes no unit, so callers test it.
std::shared_ptr<CDimsoUnit> Dimso::CopyOfUnit() const
{
    auto copy = module_.NewUnit();
    if (copy && unit_) copy->SetEqual(unit_);
    return copy;
}

// ---- properties ------------------------------------------------------------

void Dimso::setAutoSize(bool on)
{
    if (autoSize_ == on) return;
    autoSize_ = on;
    InvalidateControl();
}

void Dimso::setDimsoName(const std::string& name) { SelectQuantity(name); }

std::string Dimso::DecimalPlaces() const
{
    std::string text = decimalPlaces_;
    if (text.empty() && unit_) text = unit_->UnitDecimalString();
    if (text.empty()) return {};
    // Only a text that starts like a number is checked: "-2" yields an empty result, "3 x" comes
    // back whole, and a text without leading digits passes through as it is.
    if (HasLeadingDigits(text)) {
        const auto n = dimso::ReadLeadingInteger(text);
        if (!n || *n < 0) return {};
    }
    return text;
}

void Dimso::setDecimalPlaces(const std::string& text)
{
    std::string t = TrimSpacesTabs(text);
    // A text that is no integer at all, or one out of range, is not kept.
    if (!t.empty() && !dimso::ReadLeadingInteger(t)) t.clear();
    // An empty text hands the choice back to the unit's own decimals. A negative one such as "-2"
    // is stored, but DecimalsOf rejects it, so the format sent out falls back to the unit as well.
    decimalPlaces_ = t;
    BroadcastFormat();
}

void Dimso::setTitle(const std::string& title)
{
    if (!dimso::EqualsNoCase(title, title_)) title_ = title;
}

// The flags mean no conversion, but events: attached numbers keep their digits and merely get a
// new unit.
void Dimso::setDimsoUnits(const std::string& units) { ChangeUnits(units, false, true); }

void Dimso::setFileTag(const std::string& tag) { ChangeFileTag(tag); }

void Dimso::setAlignment(int a)
{
    if (alignment_ == a) return;
    alignment_ = a;
    InvalidateContainerArea(true);
    InvalidateControl();
}

void Dimso::setControlStyle(int s)
{
    if (controlStyle_ == s) return;
    controlStyle_ = s;
    InvalidateContainerArea(true);
    InvalidateControl();
}

void Dimso::setBackStyle(int s)
{
    // Values other than 0 and 1 are ignored, since painting and container redraws both branch on
    // zero or not zero.
    if ((s != 0 && s != 1) || s == backStyle_) return;
    backStyle_ = s;
    // This acts only when the new style is transparent, where the container has to be redrawn
    // underneath; an opaque selector repaints just itself.
    InvalidateContainerArea(true);
    InvalidateControl();
}

int Dimso::DimsoID() const { return unit_ ? unit_->UnitId() : -1; }

void Dimso::setDimsoID(int id)
{
    if (!unit_ || id == unit_->UnitId()) return;
    // The id is looked up in the current units file and turned into a name, so that SelectQuantity
    // does the switch. An unknown id changes nothing.
    const auto data = module_.LookupTagData(fileTag_);
    const auto quantity = data ? data->FindUnitId(id) : nullptr;
    if (quantity) SelectQuantity(quantity->Name());
}

void Dimso::setBackColor(OleColor c)
{
    backColor_ = normalizeOleColor(c);
    InvalidateControl();
}

void Dimso::setForeColor(OleColor c)
{
    foreColor_ = normalizeOleColor(c);
    InvalidateControl();
}

// ---- attached windows --------------------------------------------------------

bool Dimso::AddhWnd(DimsoWindow& window)
{
    if (!window.IsWindow()) return false;
    auto entry = std::make_shared<Attached>();
    entry->window = &window;
    entry->life = window.LifeToken();
    return AddAttached(std::move(entry));
}

bool Dimso::AddhWnd(forms::TextBox& box)
{
    if (!box.widget()) return false;
    auto entry = std::make_shared<Attached>();
    // The entry owns the wrapper, and window points into it, so both live and go together.
    entry->owned = std::make_shared<TextBoxWindow>(box);
    entry->window = entry->owned.get();
    entry->life = entry->owned->LifeToken();
    return AddAttached(std::move(entry));
}

bool Dimso::AddAttached(std::shared_ptr<Attached> entry)
{
    // Attaching the same window again replaces its earlier entry, so it is not notified twice.
    RemoveById(entry->window->WindowId());
    attached_.push_back(entry);
    // The first argument is 1 when a window is attached and 0 in BroadcastFormat, so a window can
    // tell the two apart.
    entry->window->OnDimsoSetFormat(1, GetNumberFormat(unit_).decimals);
    // The call before this one may have closed the window, so its life is tested again. The local
    // pointer keeps the entry itself valid even if the window removed itself from the list.
    if (entry->alive()) entry->window->OnDimsoUnitChanged(*this);
    return true;
}

bool Dimso::RemoveById(const void* id)
{
    bool removed = false;
    // Runs from the back so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = attached_.size(); i-- > 0;) {
        const Attached& a = *attached_[i];
        // A window that is gone is matched by its address alone, never touched.
        const void* entryId = a.owned            ? a.owned->WindowId()
                              : a.life.expired() ? static_cast<const void*>(a.window)
                                                 : a.window->WindowId();
        if (entryId == id) {
            attached_.erase(attached_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool Dimso::RemovehWnd(const DimsoWindow& window) { return RemoveById(window.WindowId()); }
bool Dimso::RemovehWnd(const forms::TextBox& box) { return RemoveById(&box); }

// Returns a copy of the list with dead entries included. Window calls may attach or remove
// windows, which would upset a loop over attached_ itself; the copy also keeps each entry alive
// until the loop ends. Callers must test alive().
std::vector<std::shared_ptr<Dimso::Attached>> Dimso::LiveAttached() const { return attached_; }

// ---- conversion --------------------------------------------------------------

Dimso::NumberFormat Dimso::GetNumberFormat(const std::shared_ptr<CDimsoUnit>& unit) const
{
    // The property wins over the unit, and -1 means that neither gives a count. With the property
    // "3" and the unit's "2" the result is 3; with the property empty it is 2.
    if (const auto n = DecimalsOf(decimalPlaces_)) return {*n};
    if (unit)
        if (const auto n = DecimalsOf(unit->UnitDecimalString())) return {*n};
    return {-1};
}

bool Dimso::ChangeUnits(const std::string& text, bool convert, bool events)
{
    if (!unit_ || dimso::EqualsNoCase(text, units_)) return false;
    // The unit is read first: a text the server refuses raises no event at all.
    auto next = CopyOfUnit();
    if (!next) return false;
    next->SetUnitDisplay(text);
    // An unchanged display text means that the text was refused or names the unit already shown.
    if (next->UnitDisplay() == units_) return false;
    // Raised before anything has changed, with the text as the caller gave it, not as the unit
    // object displays it.
    if (events) BeforeChange(text, convert);
    // Must come before unit_ takes over the new unit, because the conversion reads the old unit
    // from unit_.
    if (convert) ConvertAttachedWindows(next);
    // Copied now, because StoreUnitText overwrites units_ and AfterChange still needs the old
    // text.
    const std::string old = units_;
    unit_->SetEqual(next);
    StoreUnitText(unit_->UnitDisplay());
    RefreshWindowText();
    InvalidateControl();
    BroadcastFormat();
    if (events) AfterChange(old, convert);
    return true;
}

// Converts the number in each attached window from unit_ to target. A window is first asked to do
// it by itself; if it answers 0, the selector reads its text, converts the leading number and
// writes it back.
void Dimso::ConvertAttachedWindows(const std::shared_ptr<CDimsoUnit>& target)
{
    if (!unit_ || !target) return;
    // The decimals come from the target unit, since the numbers are about to be shown in it.
    const int decimals = GetNumberFormat(target).decimals;
    // These three last for this call: IsConverting() answers true, and OnConvertValue finds both
    // unit texts, while windows and their change handlers run.
    ScopedFlag<bool> converting(converting_, true);
    ScopedFlag<std::optional<std::string>> oldText(oldText_, units_);
    ScopedFlag<std::optional<std::string>> newText(newText_, target->UnitDisplay());
    for (const auto& entry : LiveAttached()) {
        if (!entry->alive()) continue;
        // A nonzero answer means that the window has dealt with its value, so its text is left
        // alone and not converted a second time.
        if (entry->window->OnDimsoConvertValue(decimals, *this) != 0) continue;
        if (!entry->alive()) continue;
        std::string text = entry->window->WindowText();
        if (text.size() > 255) text.resize(255);
        // Only a text that begins with a number is converted: "Dflt", "None" and
        // the like stay as they are.
        const dimso::LeadingNumber number = dimso::ReadLeadingNumber(text);
        if (!number.found || number.rangeError || std::isinf(number.value)) continue;
        const double converted = unit_->ConvertByObject(target, number.value, true);
        // The whole text is replaced by the formatted number, so whatever followed the number is
        // dropped.
        entry->window->SetWindowText(dimso::FormatFixedOrGeneral(converted, decimals));
    }
}

void Dimso::StoreUnitText(const std::string& text)
{
    // Takes the old text before units_ is overwritten. units_ is then set before the windows are
    // told, so a window that asks for the unit text during the call gets the new one.
    ScopedFlag<std::optional<std::string>> oldText(oldText_, units_);
    ScopedFlag<std::optional<std::string>> newText(newText_, text);
    units_ = text;
    for (const auto& entry : LiveAttached())
        if (entry->alive()) entry->window->OnDimsoUnitChanged(*this);
}

void Dimso::BroadcastFormat()
{
    const int decimals = GetNumberFormat(unit_).decimals;
    for (const auto& entry : LiveAttached())
        if (entry->alive()) entry->window->OnDimsoSetFormat(0, decimals);
}

void Dimso::OnConvertValue(double& value)
{
    // Outside a change there are no texts and the value stays as it is. Both units are named
    // explicitly because unit_ still holds the old unit during ConvertAttachedWindows but already
    // the new one during StoreUnitText.
    if (oldText_ && newText_ && unit_) value = unit_->Convert(*oldText_, *newText_, value);
}

// Switches to another quantity of the current units file, taking that quantity's unit along.
// Attached numbers are not converted and no change event is raised; an unknown name leaves
// everything as it was.
bool Dimso::SelectQuantity(const std::string& name)
{
    if (!unit_ || dimso::EqualsNoCase(name, name_)) return false;
    const auto data = module_.LookupTagData(fileTag_);
    const auto quantity = data ? data->FindUnitName(name) : nullptr;
    if (!quantity) return false;
    unit_->SetEqual(quantity);
    name_ = unit_->Name();
    StoreUnitText(unit_->UnitDisplay());
    RefreshWindowText();
    InvalidateControl();
    BroadcastFormat();
    return true;
}

bool Dimso::ChangeFileTag(const std::string& tag)
{
    if (dimso::EqualsNoCase(tag, fileTag_)) return false;
    const auto data = module_.LookupTagData(tag);
    if (!data || data->GetUnitCount() <= 0) return false;
    // Keeps the quantity of the same name if the new file has one, else takes the file's first.
    auto quantity = data->FindUnitName(name_);
    if (!quantity) quantity = data->GetUnit(0);
    if (!quantity) return false;
    // A selector that began without unit data gets its unit object here, once a tag leads to
    // usable data.
    if (!unit_) {
        unit_ = module_.NewUnit();
        if (!unit_) return false;
    }
    const std::string old = units_;
    unit_->SetEqual(quantity);
    // The same unit stays selected where the new file has it.
    unit_->SetUnitDisplay(old);
    name_ = unit_->Name();
    StoreUnitText(unit_->UnitDisplay());
    if (units_ != old) {
        RefreshWindowText();
        InvalidateControl();
    }
    // Stored last, so each refusal above leaves the old tag in force.
    fileTag_ = tag;
    return true;
}

double Dimso::ConvertTo(const std::string& units, double value) const
{
    // The flag gives the direction: true converts from the selector's unit to the named one, false
    // the other way in ConvertFrom. Without unit data the value comes back unchanged.
    return unit_ ? unit_->ConvertByUnit(units, value, true) : value;
}

double Dimso::ConvertFrom(const std::string& units, double value) const
{
    return unit_ ? unit_->ConvertByUnit(units, value, false) : value;
}

void Dimso::ConvertUnits(const std::string& units)
{
    if (units == units_) return;
    ChangeUnits(units, true, true);
}

void Dimso::ConvertGroup(int group)
{
    if (!unit_) return;
    auto next = CopyOfUnit();
    // The group is set on the copy merely to learn its unit text; ChangeUnits then does the real
    // change, with conversion and events.
    if (next && next->SetGroup(group) && next->UnitDisplay() != units_) ChangeUnits(next->UnitDisplay(), true, true);
}

void Dimso::SetGroup(int group)
{
    // Works on unit_ directly, unlike ConvertGroup: attached numbers are not converted and no
    // change event is raised, though the windows are told of the new unit.
    if (!unit_ || !unit_->SetGroup(group)) return;
    StoreUnitText(unit_->UnitDisplay());
    RefreshWindowText();
    InvalidateControl();
}

std::string Dimso::GetGroupDisplayText(int group) const
{
    if (!unit_) return {};
    auto next = CopyOfUnit();
    return next && next->SetGroup(group) ? next->UnitDisplay() : std::string();
}

double Dimso::ConvertValue(const std::string& dimsoName, const std::string& fromUnit, const std::string& toUnit,
                           double value)
{
    const auto data = module_.LookupTagData(fileTag_);
    const auto quantity = data ? data->FindUnitName(dimsoName) : nullptr;
    // Uses the looked-up quantity and not unit_, so the selection plays no part. An unknown name
    // returns the value unchanged.
    return quantity ? quantity->Convert(fromUnit, toUnit, value) : value;
}

int Dimso::GetDisplayCount() const { return unit_ ? unit_->GetEnumDisplayCount() : 0; }
std::string Dimso::GetDisplayText(int index) const { return unit_ ? unit_->GetEnumDisplay(index) : std::string(); }

int Dimso::GetDimsoCount()
{
    const auto data = module_.LookupTagData(fileTag_);
    return data ? data->GetUnitCount() : 0;
}

std::string Dimso::GetDimsoName(int index)
{
    const auto data = module_.LookupTagData(fileTag_);
    if (!data || index < 0 || index >= data->GetUnitCount()) return {};
    return data->GetUnitName(index);
}

// Counts only the components that are not symbols. With unit, symbol, unit, part 0 is component 0
// and part 1 is component 2: n drops to 0 at the first, the symbol is skipped, and the third is
// returned. Part 2 gives -1.
int Dimso::PartToComponent(int n) const
{
    if (n < 0 || !unit_) return -1;
    for (int c = 0; c < unit_->UnitCount(); ++c) {
        if (unit_->IsUnitSymbol(c)) continue;
        if (n == 0) return c;
        --n;
    }
    return -1;
}

std::string Dimso::GetListText(int index, int unitno) const
{
    const int c = PartToComponent(unitno);
    // PartToComponent answers -1 without a unit, so a component of 0 or more also proves that
    // unit_ is set.
    const auto list = c >= 0 ? unit_->GetDimsoList(c) : nullptr;
    if (!list || index < 0 || index >= list->Count()) return {};
    return list->UnitDisplay(index);
}

int Dimso::GetListSize(int unitno) const
{
    const int c = PartToComponent(unitno);
    const auto list = c >= 0 ? unit_->GetDimsoList(c) : nullptr;
    return list ? list->Count() : 0;
}

// Gives the number of selectable parts, which is the upper bound for the part numbers that
// PartToComponent accepts.
int Dimso::GetListCount() const
{
    if (!unit_) return 0;
    int n = unit_->UnitCount();
    for (int c = 0; c < unit_->UnitCount(); ++c)
        if (unit_->IsUnitSymbol(c)) --n;
    return n;
}

std::string Dimso::GetUnitText(int index) const
{
    const int c = PartToComponent(index);
    const auto list = c >= 0 ? unit_->GetDimsoList(c) : nullptr;
    // UnitNumber gives the position of the chosen unit within this component's list.
    return list ? list->UnitDisplay(unit_->UnitNumber(c)) : std::string();
}

void Dimso::SetUnitText(const std::string& unitText, int index)
{
    const int c = PartToComponent(index);
    const auto list = c >= 0 ? unit_->GetDimsoList(c) : nullptr;
    if (!list) return;
    const int j = list->FindUnit(unitText);
    if (j >= 0) unit_->SetUnitNumber(c, j);
}

// ---- the unit dialog ---------------------------------------------------------

void Dimso::ShowDialog()
{
    if (!view_ || !unit_) return;
    // The space bar opens the dialog with the button still down. It is redrawn raised before the
    // dialog takes over, and a later keyUp then finds nothing to release.
    if (pressed_) {
        pressed_ = false;
        view_->repaint();
    }
    CDimsoUnitDlg dialog(view_, module_);
    if (!dialog.DialogUnit()) return;
    dialog.setTitle(title_);
    dialog.setEnableConvert(enableConvert_);
    dialog.setEnableOK(enableOK_);
    // The dialog edits its own unit object, so closing it without a choice leaves unit_ untouched.
    dialog.DialogUnit()->SetEqual(unit_);
    const int result = dialogRunner_ ? dialogRunner_(dialog) : dialog.exec();
    if (result != CDimsoUnitDlg::SetUnits && result != CDimsoUnitDlg::Convert) return;
    const auto chosen = dialog.DialogUnit();
    if (chosen->UnitDisplay() == units_) return;
    const bool convert = result == CDimsoUnitDlg::Convert;
    const std::string old = units_;
    const std::string next = chosen->UnitDisplay();
    BeforeChange(next, convert);
    // The same order as in ChangeUnits: convert while unit_ is still the old unit, then switch.
    // Here, though, AfterChange is raised before the new decimals are broadcast.
    if (convert) ConvertAttachedWindows(chosen);
    unit_->SetEqual(chosen);
    StoreUnitText(unit_->UnitDisplay());
    RefreshWindowText();
    AfterChange(old, convert);
    InvalidateContainerArea(true);
    InvalidateControl();
    BroadcastFormat();
}

void Dimso::AboutBox() { ShowAboutBox(view_, "About Dimso", " Dimso Control (32-bit), Version 1.6", {}); }

// ---- drawing and input -------------------------------------------------------

void Dimso::RefreshWindowText()
{
    // The unit text doubles as the widget's accessible name, so it has to follow each change of
    // units_.
    if (view_) view_->setAccessibleName(q(units_));
    InvalidateContainerArea(true);
}

void Dimso::InvalidateContainerArea(bool update)
{
    if (backStyle_ != 0 || !view_) return;
    // A transparent selector shows its container through: the area under it is redrawn.
    if (QWidget* parent = view_->parentWidget()) {
        parent->update(view_->geometry());
        if (update) view_->update();
    }
}

void Dimso::InvalidateControl()
{
    if (view_) view_->update();
}

int Dimso::Inset() const
{
    // A push button reserves room for its frame whether focused or not; a label needs room just
    // for the focus frame.
    if (controlStyle_ == 1) return 6;
    return view_ && view_->hasFocus() ? 3 : 0;
}

int Dimso::NeededWidthPixels() const
{
    if (!view_) return 0;
    const QFontMetrics fm(view_->font());
    // The inset counts on both sides, plus 2 pixels to spare: a text 40 pixels wide needs 54 as a
    // push button, 48 as a focused label and 42 otherwise.
    return fm.horizontalAdvance(q(units_)) + 2 * Inset() + 2;
}

void Dimso::paint(QPainter& p)
{
    QWidget* w = view_;
    p.setFont(w->font());
    const int inset = Inset();
    // Sizing and drawing alternate. A paint that finds the widget too narrow widens it, asks for
    // another paint and stops; that next paint skips this test and draws. Even if the widening has
    // no effect, the text still gets drawn.
    if (autoSize_ && sizingPass_) {
        sizingPass_ = false;
        const int needed = NeededWidthPixels();
        if (w->width() < needed) {
            // Drawn by the paint that follows the widening; the selector never shrinks itself.
            w->resize(needed, w->height());
            w->update();
            return;
        }
    }
    // Arms the width test again for the paint after this one, so a longer text can widen the
    // selector later.
    sizingPass_ = true;
    const QColor text =
        w->isEnabled() ? toQColorOrFace(foreColor_) : toQColorOrFace(systemColor(SystemColorIndex::GrayText));
    if (backStyle_ != 0) p.fillRect(w->rect(), toQColorOrFace(backColor_));
    QRect textRect = w->rect().adjusted(inset, 0, -inset, 0);
    // The text moves one pixel right and down along with the pressed button.
    if (pressed_) textRect.translate(1, 1);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    p.setPen(text);
    p.drawText(textRect, flags, q(units_));

    const bool focus = w->hasFocus();
    if (controlStyle_ == 1) {
        QRect r = w->rect();
        const QColor highlight = toQColorOrFace(systemColor(SystemColorIndex::ButtonHighlight));
        const QColor dark = toQColorOrFace(systemColor(SystemColorIndex::DarkShadow3D));
        const QColor shadow = toQColorOrFace(systemColor(SystemColorIndex::ButtonShadow));
        // Focus or a press adds a dark outer line, and the rectangle shrinks by one so that the
        // bevel is drawn inside it.
        if (focus || pressed_) {
            p.setPen(dark);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        if (pressed_) {
            p.setPen(shadow);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            // Raised look: light along the left and top, dark along the right and bottom, with a
            // shadow line just inside the dark one.
            p.setPen(highlight);
            p.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
            p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            p.setPen(dark);
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
            p.setPen(shadow);
            p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
            p.drawLine(r.right() - 1, r.bottom() - 1, r.left() + 1, r.bottom() - 1);
        }
    }
    if (focus) {
        // The dotted frame sits 4 pixels in on a push button, clear of the bevel, and 1 pixel in
        // on a label. The extra -1 is needed because drawRect with a one-pixel pen covers one
        // pixel more than the given width and height.
        const int fi = controlStyle_ == 1 ? 4 : 1;
        QPen pen(text, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(w->rect().adjusted(fi, fi, -fi - 1, -fi - 1));
    }
}

void Dimso::mouseDown()
{
    // A push button only goes down here and waits for mouseUp; a label opens the dialog at once.
    if (controlStyle_ == 1) {
        pressed_ = true;
        InvalidateContainerArea(true);
        if (view_) view_->repaint();
        return;
    }
    if (enableInput_) ShowDialog();
}

void Dimso::mouseMove(bool inside)
{
    if (controlStyle_ != 1 || !view_) return;
    if (pressed_ == inside) return;
    // Dragging off the button raises it and dragging back presses it again, so a release outside
    // finds pressed_ false and opens nothing.
    pressed_ = inside;
    InvalidateContainerArea(true);
    view_->repaint();
}

void Dimso::mouseUp()
{
    if (controlStyle_ != 1) return;
    if (!pressed_) return;
    // Cleared and repainted before the dialog opens, because ShowDialog does not return until the
    // user has answered.
    pressed_ = false;
    InvalidateContainerArea(true);
    if (view_) view_->repaint();
    if (enableInput_) ShowDialog();
}

void Dimso::keyDown(int key)
{
    if (key != Qt::Key_Space) return;
    if (controlStyle_ == 1) {
        pressed_ = true;
        InvalidateContainerArea(true);
        if (view_) view_->repaint();
    }
    // Unlike the mouse, the space bar opens the dialog on the press, in both styles. With input
    // disabled the button just stays down until keyUp.
    if (enableInput_) ShowDialog();
}

void Dimso::keyUp()
{
    if (!pressed_) return;
    pressed_ = false;
    InvalidateContainerArea(true);
    if (view_) view_->repaint();
}

}  // namespace quella
