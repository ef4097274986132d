/*
 * Keeps a picture of a small colour button in face_ and turns mouse input into opening or closing
 * a ColorSelector. Setters that change the look end in RefreshControl, which settles the size and
 * has DrawControl rebuild the picture; paintEvent copies it. Mouse handlers raise their event
 * first, then redraw, and a left release inside the control goes on to ToggleColorSelector, which
 * creates the dropdown and listens to its signals. Event handlers may delete the control, so code
 * that continues after an event checks a QPointer to itself first.
 */
#include "components/ui/color_picker.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "components/round_even.h"
#include "platform/forms/control.h"

namespace quella {

std::optional<QVariant> PropertyBag::ReadProperty(const QString& key) const
{
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    return std::nullopt;
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value)
{
    // A known key is overwritten in its old place, so entries() keeps the order of first writing
    // and holds a key once.
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

namespace {

std::int16_t buttonCode(Qt::MouseButtons b)
{
    std::int16_t code = 0;
    if (b & Qt::LeftButton) code |= 1;
    if (b & Qt::RightButton) code |= 2;
    if (b & Qt::MiddleButton) code |= 4;
    return code;
}

std::int16_t shiftCode(Qt::KeyboardModifiers m)
{
    std::int16_t code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

// Drawing on the face in twips from its top-left corner. A line covers its start
// up to its end, the end excluded; a rectangle covers both corners.
class FaceCanvas {
public:
    FaceCanvas(QImage& img, double tpx, double tpy) : img_(img), tpx_(tpx), tpy_(tpy) {}

    int px(double t) const { return roundToLong(t / tpx_); }
    int py(double t) const { return roundToLong(t / tpy_); }

    void pixel(int x, int y, const QColor& c)
    {
        // Clipping here lets callers draw past the edge of a very small flat face; QImage does not
        // accept coordinates outside the image.
        if (x >= 0 && y >= 0 && x < img_.width() && y < img_.height()) img_.setPixelColor(x, y, c);
    }
    void hline(double x1, double x2, double y, const QColor& c)
    {
        for (int x = px(x1); x < px(x2); ++x) pixel(x, py(y), c);
    }
    void vline(double x, double y1, double y2, const QColor& c)
    {
        for (int y = py(y1); y < py(y2); ++y) pixel(px(x), y, c);
    }
    // n pixels to the right from (x, y).
    void run(double x, double y, int n, const QColor& c)
    {
        for (int i = 0; i < n; ++i) pixel(px(x) + i, py(y), c);
    }
    // n pixels down from (x, y).
    void column(double x, double y, int n, const QColor& c)
    {
        for (int i = 0; i < n; ++i) pixel(px(x), py(y) + i, c);
    }
    void outline(double x1, double y1, double x2, double y2, const QColor& c)
    {
        const int l = px(x1), t = py(y1), r = px(x2), b = py(y2);
        for (int x = l; x <= r; ++x) {
            pixel(x, t, c);
            pixel(x, b, c);
        }
        for (int y = t; y <= b; ++y) {
            pixel(l, y, c);
            pixel(r, y, c);
        }
    }
    void fill(double x1, double y1, double x2, double y2, const QColor& c)
    {
        for (int y = py(y1); y <= py(y2); ++y)
            for (int x = px(x1); x <= px(x2); ++x) pixel(x, y, c);
    }

private:
    QImage& img_;
    double tpx_, tpy_;
};

// The widget's font, made smaller when "Auto" would not fit into the width given
// (the face is only 42 pixels wide at 96 dpi).
QFont fittingFont(QFont f, int maxWidth)
{
    const QString text = QStringLiteral("Auto");
    // Stops when the word fits, at a floor of 7 pixels or 5.5 points, or after 20 steps. A 9 point
    // font can go down 7 steps to 5.5; a 20 point one ends at 10, fitting or not.
    for (int i = 0; i < 20 && QFontMetrics(f).horizontalAdvance(text) > maxWidth; ++i) {
        // pixelSize() is -1 for a font set in points, so the font shrinks in the unit it was made
        // with.
        if (f.pixelSize() > 0) {
            if (f.pixelSize() <= 7) break;
            f.setPixelSize(f.pixelSize() - 1);
        } else {
            if (f.pointSizeF() <= 5.5) break;
            f.setPointSizeF(f.pointSizeF() - 0.5);
        }
    }
    return f;
}

}  // namespace

ColorPicker::ColorPicker(ColorPickerShared& shared, QWidget* parent) : QWidget(parent), shared_(shared)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAppearance(1);  // lays the control out at 630 x 315 twips; painting waits for the first show
}

ColorPicker::~ColorPicker()
{
    // Closing the dropdown raises ComboHelpFormUnload at once, so the connections go first;
    // otherwise onSelectorUnload would run, and emit, on a control being destroyed.
    if (cvColorSelect_) {
        cvColorSelect_->disconnect(this);
        cvColorSelect_->close();
    }
}

void ColorPicker::updateTwips()
{
    const QScreen* s = screen();
    const double dx = s ? s->logicalDotsPerInchX() : 96.0;
    const double dy = s ? s->logicalDotsPerInchY() : 96.0;
    tpx_ = 1440.0 / dx;
    tpy_ = 1440.0 / dy;
    tx_ = roundToLong(tpx_);
    ty_ = roundToLong(tpy_);
}

void ColorPicker::setColor(OleColor c)
{
    color_ = c;
    RefreshControl();
}

void ColorPicker::setControlBackColor(OleColor c)
{
    backColor_ = c;
    RefreshControl();
}

void ColorPicker::setAppearance(std::int16_t a)
{
    appearance_ = a < 0 ? 0 : (a > 1 ? 1 : a);
    RefreshControl();
}

void ColorPicker::setLocked(bool on)
{
    locked_ = on;
    RefreshControl();
}

void ColorPicker::setMousePointer(std::int16_t pointer)
{
    if (pointer == 0) {
        unsetCursor();
    } else if (pointer == 99) {
        if (!mouseIcon_.isNull()) setCursor(QCursor(mouseIcon_));
    } else if (auto shape = forms::standardPointerShape(pointer)) {
        setCursor(*shape);
    } else {
        return;  // not a standard pointer constant (the grids' link pointer included): the old one stays
    }
    // Recorded for 99 even without an icon, so that setMouseIcon can apply the cursor later; the
    // two may be set in either order.
    mousePointer_ = pointer;
}

void ColorPicker::setMouseIcon(const QPixmap& icon)
{
    mouseIcon_ = icon;
    if (mousePointer_ == 99 && !icon.isNull()) setCursor(QCursor(icon));
}

void ColorPicker::ReadProperties(const PropertyBag& bag)
{
    // A missing key gives its default; a value of the wrong kind leaves the current one.
    auto read = [&](const char* key, const QVariant& def, QMetaType::Type type) -> std::optional<QVariant> {
        QVariant v = bag.ReadProperty(QString::fromLatin1(key)).value_or(def);
        if (!v.canConvert(QMetaType(type)) || !v.convert(QMetaType(type))) return std::nullopt;
        return v;
    };
    if (auto v = read("Locked", false, QMetaType::Bool)) setLocked(v->toBool());
    if (auto v = read("Appearance", 1, QMetaType::Int)) setAppearance(static_cast<std::int16_t>(v->toInt()));
    // Read as 64 bits and cut to 32, so signed and unsigned spellings of a colour give the same
    // bits: -2147483633 and 2147483663 both become 0x8000000F.
    if (auto v = read("ControlBackColor", QStringLiteral("-2147483633"), QMetaType::LongLong))
        setControlBackColor(static_cast<OleColor>(static_cast<std::uint32_t>(v->toLongLong())));
    if (auto v = read("ExpandedPallette", false, QMetaType::Bool)) expanded_ = v->toBool();
    if (auto v = read("ShowAuto", false, QMetaType::Bool)) setShowAuto(v->toBool());
    if (auto v = read("MousePointer", 0, QMetaType::Int)) setMousePointer(static_cast<std::int16_t>(v->toInt()));
    if (auto v = bag.ReadProperty(QStringLiteral("MouseIcon"))) {
        if (v->canConvert<QPixmap>()) setMouseIcon(v->value<QPixmap>());
    }
}

void ColorPicker::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Locked"), locked_);
    bag.WriteProperty(QStringLiteral("Appearance"), appearance_);
    bag.WriteProperty(QStringLiteral("ControlBackColor"), backColor_);
    bag.WriteProperty(QStringLiteral("ExpandedPallette"), expanded_);
    bag.WriteProperty(QStringLiteral("ShowAuto"), showAuto_);
    bag.WriteProperty(QStringLiteral("MousePointer"), static_cast<std::int32_t>(mousePointer_));
    bag.WriteProperty(QStringLiteral("MouseIcon"), mouseIcon_);
}

void ColorPicker::RefreshControl()
{
    updateTwips();
    if (appearance_ == 1) {
        faceW_ = 630;
        faceH_ = 315;
        // setFixedSize can deliver a resize event before it returns, and resizeEvent would call
        // back into this method; the flag stops that. At 96 dpi the size is 630 / 15 = 42 by 315 /
        // 15 = 21 pixels.
        resizing_ = true;
        setFixedSize(roundToLong(630 / tpx_), roundToLong(315 / tpy_));
        resizing_ = false;
    } else {
        // Equal minimum and maximum sizes are what the 3D style leaves behind; lifting them lets a
        // flat control be resized, and its face follows the widget.
        if (minimumSize() == maximumSize()) {
            resizing_ = true;
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            resizing_ = false;
        }
        faceW_ = roundToLong(width() * tpx_);
        faceH_ = roundToLong(height() * tpy_);
    }
    if (paintingSuppressed_) return;
    DrawControl(locked_);
}

// Rebuilds face_ from scratch and schedules a repaint. The pressed parameter says how to draw; the
// callers keep pressed_ in step themselves.
void ColorPicker::DrawControl(bool locked, bool pressed)
{
    const QPalette& pal = palette();
    const QColor face = toQColorOrFace(systemColor(SystemColorIndex::ButtonFace), pal);
    const QColor shadow = toQColorOrFace(systemColor(SystemColorIndex::ButtonShadow), pal);
    const QColor text = toQColorOrFace(systemColor(SystemColorIndex::ButtonText), pal);
    const QColor highlight = toQColorOrFace(systemColor(SystemColorIndex::ButtonHighlight), pal);
    const QColor light = toQColorOrFace(systemColor(SystemColorIndex::Light3D), pal);

    QColor background = face;
    if (appearance_ != 1) {
        // A press keeps the background of the face it pushes in.
        if (!pressed)
            background = toQColorOrFace(backColor_, pal);
        else if (lastBackground_.isValid())
            background = lastBackground_;
    }
    // Taken from raised drawings alone, since a pressed one merely reuses this value or falls back
    // to the plain face.
    if (!pressed) lastBackground_ = background;
    face_ = QImage(size(), QImage::Format_RGB32);
    face_.fill(background);
    FaceCanvas c(face_, tpx_, tpy_);
    const double W = faceW_, H = faceH_, tx = tx_, ty = ty_;
    // At 96 dpi wp is 42 and hp 21, and the separator stands at xs = (42 - 15) * 15 = 405 twips,
    // pixel 27.
    const int wp = roundToLong(W / tx_);
    const int hp = roundToLong(H / ty_);
    const double xs = (wp - 15) * tx;
    // A pressed face shows its arrow, its separator and what it holds one pixel down and right.
    const int d = pressed ? 1 : 0;

    if (appearance_ == 1) {
        if (pressed) {
            c.hline(0, W, 0, shadow);
            c.vline(0, 0, H, shadow);
            c.hline(0, W, H - ty, shadow);
            c.vline(W - tx, 0, H, shadow);
        } else {
            // The outer edge is light at top and left and dark at bottom and right, with highlight
            // and shadow inside it. Later strokes win at shared corners, so the dark lines take
            // the bottom-left and top-right pixels.
            c.hline(0, W, 0, light);
            c.vline(0, 0, H, light);
            c.hline(0, W, H - ty, text);
            c.vline(W - tx, 0, H, text);
            c.hline(tx, W - tx, ty, highlight);
            c.vline(tx, ty, H - ty, highlight);
            c.vline(W - 2 * tx, ty, H - ty, shadow);
            c.hline(tx, W - tx, H - 2 * ty, shadow);
        }

        const double x0 = (wp - 11) * tx;
        const double y0 = ((hp / 2) - 2) * ty;
        // White goes down first, one pixel below and right of the arrow; the shadow-coloured arrow
        // drawn over it leaves a white rim, the usual disabled look.
        if (locked) {
            c.run(x0 + 2 * tx, y0 + 2 * ty, 5, Qt::white);
            c.run(x0 + 3 * tx, y0 + 3 * ty, 3, Qt::white);
            c.run(x0 + 4 * tx, y0 + 4 * ty, 1, Qt::white);
        }
        const QColor arrow = locked ? shadow : text;
        c.run(x0 + (1 + d) * tx, y0 + (1 + d) * ty, 5, arrow);
        c.run(x0 + (2 + d) * tx, y0 + (2 + d) * ty, 3, arrow);
        c.run(x0 + (3 + d) * tx, y0 + (3 + d) * ty, 1, arrow);

        c.column(xs + d * tx, (4 + d) * ty, hp - 8, shadow);
        c.column(xs + (1 + d) * tx, (4 + d) * ty, hp - 8, highlight);
    }

    if (!locked) {
        QPainter p(&face_);
        // In 3D the word must fit left of the separator: at 96 dpi that is pixel 25 less 3, so 22
        // pixels.
        const QFont f = fittingFont(font(), appearance_ == 1 ? c.px(xs - 2 * tx) - 3 : width() - 2);
        p.setFont(f);
        p.setPen(text);
        const QFontMetrics fm(f);
        const QString autoText = QStringLiteral("Auto");
        if (appearance_ == 1) {
            if (color_ == kAutoColor) {
                p.drawText(QRect(c.px((2 + d) * tx), c.py((2 + d) * ty), width(), height()),
                           Qt::AlignLeft | Qt::AlignTop, autoText);
            } else {
                // Both shapes include their corners, so the fill sits one pixel in: at 96 dpi the
                // outline spans 5 to 23 across and 4 to 16 down, the fill 6 to 22 and 5 to 15.
                // Adding d to all edges keeps the size when pressed.
                c.outline((5 + d) * tx, (4 + d) * ty, xs - (4 - d) * tx, (hp - 5 + d) * ty, text);
                c.fill((6 + d) * tx, (5 + d) * ty, xs - (5 - d) * tx, (hp - 6 + d) * ty, toQColorOrFace(color_, pal));
            }
        } else {
            if (color_ == kAutoColor) {
                const double innerW = width() * tpx_, innerH = height() * tpy_;
                // The raised word stands one pixel up and left of the centre, so a press moves it
                // onto the centre.
                const double x = (innerW - fm.horizontalAdvance(autoText) * tpx_) / 2 - (1 - d) * tx;
                const double y = (innerH - fm.height() * tpy_) / 2 - (1 - d) * ty;
                p.drawText(QRect(c.px(x), c.py(y), width(), height()), Qt::AlignLeft | Qt::AlignTop, autoText);
            } else {
                c.outline((1 + d) * tx, (1 + d) * ty, W - (3 - d) * tx, H - (3 - d) * ty, text);
                c.fill((2 + d) * tx, (2 + d) * ty, W - (4 - d) * tx, H - (4 - d) * ty, toQColorOrFace(color_, pal));
            }
        }
    }
    update();
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture can lag behind the widget's size or not exist yet. Qt erases nothing here
    // because of WA_OpaquePaintEvent, so the fill covers what the image does not reach.
    if (face_.isNull() || face_.size() != size()) {
        p.fillRect(rect(), toQColorOrFace(systemColor(SystemColorIndex::ButtonFace), palette()));
        if (face_.isNull()) return;
    }
    p.drawImage(0, 0, face_);
}

void ColorPicker::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!resizing_) RefreshControl();
}

void ColorPicker::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    paintingSuppressed_ = false;
    RefreshControl();
}

bool ColorPicker::IsInsideFace(float x, float y) const { return x >= 0 && x <= faceW_ && y >= 0 && y <= faceH_; }

void ColorPicker::mousePressEvent(QMouseEvent* e)
{
    // Handlers get these locals by reference and the code after the emit uses them, so a handler
    // that sets Button to 0 keeps the face from going in.
    std::int16_t button = buttonCode(e->button());
    std::int16_t shift = shiftCode(e->modifiers());
    float x = static_cast<float>(e->position().x() * tpx_);
    float y = static_cast<float>(e->position().y() * tpy_);
    const QPointer<ColorPicker> self(this);
    emit MouseDown(button, shift, x, y);
    if (!self) return;
    if (!locked_ && button == 1 && IsInsideFace(x, y) && !pressed_) {
        DrawControl(false, true);
        pressed_ = true;
    }
    // Tells ToggleColorSelector that this click began with the dropdown open, so the release
    // closes it, or leaves it closed, rather than opening another.
    openAtPress_ = static_cast<bool>(cvColorSelect_);
    pressSeen_ = true;
}

void ColorPicker::mouseMoveEvent(QMouseEvent* e)
{
    std::int16_t button = buttonCode(e->buttons());
    std::int16_t shift = shiftCode(e->modifiers());
    float x = static_cast<float>(e->position().x() * tpx_);
    float y = static_cast<float>(e->position().y() * tpy_);
    const QPointer<ColorPicker> self(this);
    emit MouseMove(button, shift, x, y);
    if (!self || locked_) return;
    // The left button must be the only one held: left and right together give 3 and do not press.
    // Leaving the face raises it; coming back with the button still down pushes it in again.
    if (IsInsideFace(x, y)) {
        if (button == 1 && !pressed_) {
            DrawControl(false, true);
            pressed_ = true;
        }
    } else {
        DrawControl(false);
        pressed_ = false;
    }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* e)
{
    const bool ours = pressSeen_;
    pressSeen_ = false;
    if (!ours) return;  // the press went to the dropdown, which closed on it
    std::int16_t button = buttonCode(e->button());
    std::int16_t shift = shiftCode(e->modifiers());
    float x = static_cast<float>(e->position().x() * tpx_);
    float y = static_cast<float>(e->position().y() * tpy_);
    const QPointer<ColorPicker> self(this);
    emit MouseUp(button, shift, x, y);
    if (!self) return;
    if (!locked_ && pressed_) DrawControl(false);
    pressed_ = false;
    // This test reads the event itself, so what a MouseUp handler wrote to its arguments has no
    // effect on it. Click is raised when locked too; ToggleColorSelector then does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit Click();
        if (self) ToggleColorSelector();
    }
}

// A dropdown open at the press is closed, an absent one is created and opened, and one found open
// without such a press, as when ShowColorSelector is called twice, stays as it is.
void ColorPicker::ToggleColorSelector()
{
    if (locked_) return;
    if (openAtPress_) {
        if (cvColorSelect_) cvColorSelect_->close();
    } else if (!cvColorSelect_) {
        QWidget* owner = QApplication::activeWindow();
        if (!owner) owner = window();
        auto* selector = new ColorSelector(shared_, owner);
        cvColorSelect_ = selector;
        // The colour arrives as a reference to a local variable of the selector, so the slot has
        // to run inside the emit; a queued call would outlive that variable.
        connect(
            selector, &ColorSelector::ColorSelected, this, [this](int& c) { onSelectorColor(c); },
            Qt::DirectConnection);
        connect(
            selector, &ColorSelector::ComboHelpFormUnload, this, [this] { onSelectorUnload(); }, Qt::DirectConnection);
        const QPointer<ColorPicker> self(this);
        // Pending events can close the dropdown or delete this control, and OpenSelector handles
        // events too, hence a check after both.
        QCoreApplication::processEvents();
        if (!self || !cvColorSelect_) return;
        const QPoint g = mapToGlobal(QPoint(0, 0));
        const auto left = static_cast<float>(g.x());
        const auto top = static_cast<float>(g.y());
        selector->OpenSelector(owner, color_, left, top, left + static_cast<float>(width()),
                               top + static_cast<float>(height()), expanded_, showAuto_);
        if (!self) return;
    }
    openAtPress_ = false;
}

void ColorPicker::onSelectorColor(int& argcolor)
{
    // color_ changes before the event, so a handler reading Color() gets the new value; what it
    // writes to argcolor comes too late to alter color_.
    setColor(argcolor);
    emit ColorSelected(argcolor);
}

void ColorPicker::onSelectorUnload()
{
    // The selector still exists here, awaiting its deferred deletion; clearing the pointer now
    // lets a CloseColorSelector handler open a new one.
    cvColorSelect_ = nullptr;
    emit CloseColorSelector();
}

}  // namespace quella
