/*
 * Runs one opening of a popup that offers colour cells and the entries Auto, Other, Copy and
 * Paste. OpenSelector stores the request, lays the items out in twips, places the window by the
 * control and shows it. Pointer moves record which item lies under the pointer; a press acts on
 * that record through ChooseItem, while keys go through KeyDown. A chosen colour leaves by
 * ColorSelected, then closeWindow signals the end and schedules deletion, so a closed selector is
 * not opened again. The copied colour lives in ColorPickerShared and outlasts the window.
 */
#include "components/ui/color_selector.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "components/combo_position.h"
#include "components/round_even.h"
#include "platform/dialogs/dialog_service.h"

namespace quella {

namespace {

struct NamedColor {
    const char* name;
    int r, g, b;
};

// Read row by row, four to a row. OpenSelector sets lastCell_ to 19 for this table and to 39 for
// kGrid, so a changed length needs a change there too. The names become tooltips.
constexpr NamedColor kPalette[20] = {
    {"White", 255, 255, 255},
    {"Black", 0, 0, 0},
    {"Light Gray", 192, 192, 192},
    {"Dark Gray", 128, 128, 128},
    {"Red", 255, 0, 0},
    {"Maroon", 128, 0, 0},
    {"Yellow", 255, 255, 0},
    {"Olive", 128, 128, 0},
    {"Light Green", 0, 255, 0},
    {"Dark Green", 0, 128, 0},
    {"Cyan", 0, 255, 255},
    {"Teal", 0, 128, 128},
    {"Blue", 0, 0, 255},
    {"Navy", 0, 0, 128},
    {"Magenta", 255, 0, 255},
    {"Purple", 128, 0, 128},
    {"Pale Green", 192, 220, 192},
    {"Pale Blue", 166, 202, 240},
    {"Pale Yellow", 255, 251, 240},
    {"Medium Gray", 160, 160, 164},
};

constexpr int kGrid[40][3] = {
    {255, 255, 255}, {255, 255, 192}, {255, 128, 128}, {255, 251, 240}, {192, 220, 192}, {166, 202, 240},
    {128, 128, 255}, {255, 128, 255}, {192, 192, 192}, {255, 0, 0},     {255, 128, 0},   {255, 255, 0},
    {0, 255, 0},     {0, 255, 255},   {0, 0, 255},     {255, 0, 255},   {128, 128, 128}, {192, 0, 0},
    {192, 64, 0},    {192, 192, 0},   {0, 192, 0},     {0, 192, 192},   {0, 0, 192},     {192, 0, 192},
    {64, 64, 64},    {128, 0, 0},     {128, 64, 0},    {128, 128, 0},   {0, 128, 0},     {0, 128, 128},
    {0, 0, 128},     {128, 0, 128},   {0, 0, 0},       {64, 0, 0},      {128, 64, 64},   {64, 64, 0},
    {0, 64, 0},      {0, 64, 64},     {0, 0, 64},      {64, 0, 64},
};

// The copy and paste buttons are 195 twips high; the others size to their text.
constexpr int kCopyPasteHeight = 195;

}  // namespace

ColorSelector::ColorSelector(ColorPickerShared& shared, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), shared_(shared)
{
    // A press outside closes the window; it must not reach the control beneath.
    setAttribute(Qt::WA_NoMouseReplay);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A small font, so that the text fits the 195-twip Copy and Paste buttons.
    QFont f = font();
    f.setPointSizeF(8);
    setFont(f);
    // The ampersands just underline a letter when painted; KeyDown acts on A, O, C and P by
    // itself, so the two have to agree.
    lblAuto_.text = QStringLiteral("&Auto");
    lblOther_.text = QStringLiteral(" &Other...");
    lblCopy_.text = QStringLiteral("&Copy");
    lblPaste_.text = QStringLiteral("&Paste");
}

ColorSelector::~ColorSelector() = default;

QPoint ColorSelector::toPixels(int x, int y) const
{
    return QPoint(roundToLong(x / tpx_) + kFrame, roundToLong(y / tpy_) + kFrame);
}

QPointF ColorSelector::toTwips(const QPointF& p) const
{
    return QPointF((p.x() - kFrame) * tpx_, (p.y() - kFrame) * tpy_);
}

QSize ColorSelector::clientSizePixels() const
{
    return QSize(roundToLong(clientW_ / tpx_), roundToLong(clientH_ / tpy_));
}

QPoint ColorSelector::cellOrigin(int i) const
{
    // Cells stand 18 pixels apart. At 96 dpi with four columns and no Auto, cell 5 is column 1,
    // row 1: x = 90 + 270 = 360 and y = 90 + 30 + 270 = 390 twips.
    const int c = i % columns_;
    const int r = i / columns_;
    const int top = lblAuto_.visible ? lblAuto_.height + 180 : 90;
    return QPoint(90 + 18 * tx_ * c, top + 2 * ty_ + 18 * ty_ * r);
}

int ColorSelector::labelHeightForText(const QString& text) const
{
    const QFontMetrics fm(font());
    Q_UNUSED(text);
    return roundToLong(fm.height() * tpy_);
}

void ColorSelector::OpenSelector(QWidget* owner, OleColor color, float left, float top, float right, float bottom,
                                 bool expanded, bool showAuto)
{
    // current_ follows the pointer from here on, while opening_ keeps the starting colour for Copy
    // and for the Other dialog.
    current_ = color;
    opening_ = color;
    ctlLeft_ = roundToLong(left);
    ctlTop_ = roundToLong(top);
    ctlRight_ = roundToLong(right);
    ctlBottom_ = roundToLong(bottom);
    showAuto_ = showAuto;
    expanded_ = expanded;
    lastCell_ = expanded ? 39 : 19;
    columns_ = expanded ? 8 : 4;
    const auto n = static_cast<std::size_t>(lastCell_ + 1);
    colors_.assign(n, 0);
    names_.assign(n, QString());
    cellRects_.assign(n, TwipsRect{});

    // setParent without flags would turn the popup into an ordinary child widget, so its window
    // flags are passed on.
    if (owner && owner != parentWidget()) setParent(owner, windowFlags());
    load();

    show();
    QCoreApplication::processEvents();
    // Events handled just before can close the window, and a closed one must not be raised,
    // focused or marked; hence the same test after the second round.
    if (closed_) return;
    raise();
    activateWindow();
    setFocus();
    QCoreApplication::processEvents();
    if (closed_) return;
    activated();
    MarkCurrentColor();
}

void ColorSelector::load()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpiX = s ? s->logicalDotsPerInchX() : 96.0;
    const double dpiY = s ? s->logicalDotsPerInchY() : 96.0;
    tpx_ = 1440.0 / dpiX;
    tpy_ = 1440.0 / dpiY;
    tx_ = roundToLong(tpx_);
    ty_ = roundToLong(tpy_);
    labelMargin_ = roundToLong(3.0 * tx_);
    // The layout needs the twip sizes and the cell count, and the placement needs the window size
    // that the layout sets. PointerMoved ignores movement until loaded_ is true.
    FillPalette();
    LayoutPalette();
    position();
    loaded_ = true;
}

void ColorSelector::FillPalette()
{
    for (int i = 0; i <= lastCell_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (expanded_)
            colors_[k] = rgbColor(kGrid[i][0], kGrid[i][1], kGrid[i][2]);
        else
            colors_[k] = rgbColor(kPalette[i].r, kPalette[i].g, kPalette[i].b);
        // The palette's names would mislabel the grid's colours, so the grid has none.
        if (!expanded_) names_[k] = QString::fromUtf8(kPalette[i].name);
    }
}

void ColorSelector::LayoutPalette()
{
    // Auto's height and visibility come first because cellOrigin reads them to find the top of the
    // cells.
    lblAuto_.height = labelHeightForText(lblAuto_.text);
    lblAuto_.visible = showAuto_;
    for (int i = 0; i <= lastCell_; ++i) {
        const QPoint o = cellOrigin(i);
        // The area that answers to the pointer runs from 3 pixels before the origin to 13 after
        // it. The next cell's area starts at 18 - 3 = 15, so neighbours stay apart.
        cellRects_[static_cast<std::size_t>(i)] =
            TwipsRect{o.x() - 3 * tx_, o.y() - 3 * ty_, o.x() + 13 * tx_, o.y() + 13 * ty_};
    }
    // The last cell is in the last column and row, so it fixes the width: at 96 dpi with four
    // columns its right edge is 900 + 195 = 1095, giving 1095 + 90 - 15 = 1170 twips, or 78
    // pixels.
    const TwipsRect& last = cellRects_.back();
    clientW_ = last.right + 90 - tx_;
    if (showAuto_) {
        lblAuto_.left = 90;
        lblAuto_.top = 90;
        lblAuto_.width = clientW_ - 180;
    }
    lblOther_.height = labelHeightForText(lblOther_.text);
    lblOther_.left = 90;
    lblOther_.top = last.bottom + 90;
    lblOther_.width = clientW_ - 180;
    lblCopy_.left = 90;
    lblCopy_.top = lblOther_.top + lblOther_.height + 90;
    lblCopy_.width = lblOther_.width;
    lblCopy_.height = kCopyPasteHeight;
    lblPaste_.left = 90;
    lblPaste_.top = lblCopy_.top + lblCopy_.height + 90;
    lblPaste_.width = lblCopy_.width;
    lblPaste_.height = kCopyPasteHeight;
    clientH_ = lblPaste_.top + lblPaste_.height + 90;
    const QSize c = clientSizePixels();
    setFixedSize(c.width() + 2 * kFrame, c.height() + 2 * kFrame);
}

void ColorSelector::position()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    const QRect a = s->availableGeometry();
    const ScreenMetrics m =
        ScreenMetrics::fromPixels(g.width(), g.height(), static_cast<float>(tpx_), static_cast<float>(tpy_));
    const PixelRect bar = TaskbarRectFromAvailableArea(g.width(), g.height(), a.left() - g.left(), a.top() - g.top(),
                                                       a.width(), a.height());
    // Placement is worked out from the screen's top-left corner, so the screen's offset comes off
    // the control's edges here and is added back in move(). The control is given in pixels, the
    // window size in twips.
    const PixelRect control{ctlLeft_ - g.left(), ctlTop_ - g.top(), ctlRight_ - g.left(), ctlBottom_ - g.top()};
    const DropdownPlacement p = PositionDropdown(m, bar, control, width() * tpx_, height() * tpy_);
    const int newHeight = roundToLong(p.height / tpy_);
    if (newHeight != height()) setFixedHeight(std::max(newHeight, 0));
    move(roundToLong(p.left / tpx_) + g.left(), roundToLong(p.top / tpy_) + g.top());
}

bool ColorSelector::isNearLabel(const Label& l, int x, int y) const
{
    // This is the same box that MarkLabel draws, so a label reacts where its mark appears.
    const int m = labelMargin_;
    return x >= l.left - m && x <= l.left + l.width + m && y >= l.top - m && y <= l.top + l.height + m;
}

int ColorSelector::FindItemAt(int x, int y) const
{
    // Callers take an index of 0 or more as a cell, so the SelectorItem codes have to be negative.
    // At 96 dpi the boxes of Other and Copy touch, being 90 twips apart with 45 of margin each;
    // the shared line goes to Other, which is tested first.
    for (int i = 0; i <= lastCell_ && i < static_cast<int>(cellRects_.size()); ++i)
        if (cellRects_[static_cast<std::size_t>(i)].contains(x, y)) return i;
    if (isNearLabel(lblOther_, x, y)) return SelectorItem::Other;
    if (showAuto_ && isNearLabel(lblAuto_, x, y)) return SelectorItem::Auto;
    if (isNearLabel(lblCopy_, x, y)) return SelectorItem::Copy;
    if (isNearLabel(lblPaste_, x, y)) return SelectorItem::Paste;
    return SelectorItem::None;
}

void ColorSelector::MarkLabel(const Label& l)
{
    const int m = labelMargin_;
    const int L = l.left - m, T = l.top - m, R = l.left + l.width + m, B = l.top + l.height + m;
    lines_[0] = Line{L, T, L, B, true};
    lines_[1] = Line{L, T, R, T, true};
    lines_[2] = Line{R, T, R, B, false};
    lines_[3] = Line{L, B, R, B, false};
    markVisible_ = true;
}

void ColorSelector::MarkItem(int index)
{
    if (index >= 0) {
        const TwipsRect& r = cellRects_[static_cast<std::size_t>(index)];
        // The right and bottom lines lie one pixel outside the cell's area, the left and top ones
        // on its edge; highlight against shadow makes the cell look raised.
        lines_[0] = Line{r.left, r.top, r.left, r.bottom, true};
        lines_[1] = Line{r.left, r.top, r.right + tx_, r.top, true};
        lines_[2] = Line{r.right + tx_, r.top, r.right + tx_, r.bottom + ty_, false};
        lines_[3] = Line{r.left, r.bottom + ty_, r.right + tx_, r.bottom + ty_, false};
        markVisible_ = true;
    } else if (index == SelectorItem::Other) {
        MarkLabel(lblOther_);
    } else if (index == SelectorItem::Auto) {
        MarkLabel(lblAuto_);
    } else if (index == SelectorItem::Copy) {
        MarkLabel(lblCopy_);
    } else if (index == SelectorItem::Paste) {
        if (lblPaste_.enabled) MarkLabel(lblPaste_);
    } else {
        // The first request to mark nothing leaves the opening mark in place.
        if (firstMissSeen_) markVisible_ = false;
        firstMissSeen_ = true;
    }
    update();
}

void ColorSelector::MarkCurrentColor()
{
    if (current_ == kAutoColor && showAuto_) {
        MarkItem(SelectorItem::Auto);
        return;
    }
    // The first equal cell is marked; a colour with no equal cell leaves the window without an
    // opening mark.
    for (int i = 0; i <= lastCell_; ++i) {
        if (colors_[static_cast<std::size_t>(i)] == current_) {
            MarkItem(i);
            return;
        }
    }
}

void ColorSelector::PointerMoved(double x, double y, Qt::MouseButtons buttons)
{
    if (closed_ || !loaded_) return;
    pointerX_ = roundToLong(x);
    pointerY_ = roundToLong(y);
    const int index = FindItemAt(pointerX_, pointerY_);
    // Over Other, Copy, Paste or nothing, current_ keeps its last colour; the over flags decide
    // whether ChooseItem uses it.
    if (index >= 0) current_ = colors_[static_cast<std::size_t>(index)];
    overCell_ = index >= 0;
    // The first move sets the flags but draws no mark, so the mark made on opening stays until a
    // later move.
    if (firstMoveHandled_) MarkItem(index);
    firstMoveHandled_ = true;
    setToolTip(overCell_ ? names_[static_cast<std::size_t>(index)] : QString());
    update();
    overAuto_ = index == SelectorItem::Auto;
    if (overAuto_) current_ = kAutoColor;
    overOther_ = index == SelectorItem::Other;
    overCopy_ = index == SelectorItem::Copy;
    overPaste_ = index == SelectorItem::Paste;
    // Moving with just the left or just the right button held chooses at once. That closes the
    // window and may delete it, so this stays the last step.
    if (buttons == Qt::LeftButton || buttons == Qt::RightButton) ChooseItem();
}

// No position is tested: the press acts on the flags left by the last move. Without a move before
// it no flag is set, and the press just closes the window.
void ColorSelector::PointerPressed()
{
    if (closed_) return;
    ChooseItem();
}

void ColorSelector::raiseColor(OleColor c)
{
    int value = c;
    emit ColorSelected(value);
}

void ColorSelector::ChooseItem()
{
    // A ColorSelected handler can delete this window, hence the guarded pointer. A press over no
    // item, or on Paste with nothing to paste, raises no colour and still closes.
    const QPointer<ColorSelector> self(this);
    if (overCell_ || overAuto_)
        raiseColor(current_);
    else if (overOther_)
        chooseOther();
    else if (overCopy_)
        CopyColor();
    else if (overPaste_)
        PasteColor();
    if (self) closeWindow();
}

void ColorSelector::chooseOther()
{
    const QPointer<ColorSelector> self(this);
    const QPoint at = pos();
    hide();
    // The hidden holder window owns the colour dialog, placed where the dropdown was.
    QWidget holder(nullptr, Qt::Tool);
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.move(at);
    ColorDialogRequest r;
    r.flags = ColorFlags::RGBInit | ColorFlags::FullOpen;
    // The dialog starts from a plain colour: Auto becomes 0, which is black, and a system colour
    // is resolved through the palette.
    r.color = opening_ == kAutoColor ? 0 : fromQColor(toQColorOrFace(opening_, palette()));
    r.owner = &holder;
    const ColorDialogResult result = shared_.dialogs().showColor(r);
    // The window may be gone by the time the dialog is answered. A cancel raises no colour, and
    // the caller still closes the dropdown.
    if (self && result.accepted) raiseColor(result.color);
}

// Takes the colour the dropdown was opened with, not the one under the pointer.
void ColorSelector::CopyColor() { shared_.setCopiedColor(opening_); }

bool ColorSelector::CanPaste() const
{
    const auto c = shared_.copiedColor();
    // A copied Auto is refused where the Auto entry is not offered, since that picker gives no way
    // to choose it.
    return c.has_value() && !(*c == kAutoColor && !lblAuto_.visible);
}

void ColorSelector::PasteColor()
{
    // Tested again here because neither the P key nor a press looks at the label's enabled state.
    if (CanPaste()) raiseColor(*shared_.copiedColor());
}

// Returns whether the key was used. Enter and Escape close without choosing, even with a cell
// marked. A without an Auto entry is used up but leaves the window open, while P closes it even
// when nothing can be pasted.
bool ColorSelector::KeyDown(int key)
{
    if (closed_) return false;
    const QPointer<ColorSelector> self(this);
    switch (key) {
    case Qt::Key_O: chooseOther(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: break;
    case Qt::Key_C: CopyColor(); break;
    case Qt::Key_P: PasteColor(); break;
    case Qt::Key_A:
        if (!lblAuto_.visible) return true;
        raiseColor(kAutoColor);
        break;
    default: return false;
    }
    if (self) closeWindow();
    return true;
}

void ColorSelector::activated()
{
    lblPaste_.enabled = CanPaste();
    update();
}

void ColorSelector::closeWindow()
{
    if (closed_) return;
    // Set first, because hiding and the signal can lead back here and the end must be signalled
    // once. Deletion is deferred since callers such as PointerPressed are still running inside the
    // object.
    closed_ = true;
    if (mouseGrabber() == this) releaseMouse();
    hide();
    emit ComboHelpFormUnload();
    deleteLater();
}

void ColorSelector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    const QColor shadow = toQColorOrFace(systemColor(SystemColorIndex::ButtonShadow), pal);
    const QColor highlight = toQColorOrFace(systemColor(SystemColorIndex::ButtonHighlight), pal);
    p.fillRect(rect(), face);

    // The dialog frame, raised.
    const int w = width(), h = height();
    const QColor outerLight = toQColorOrFace(systemColor(SystemColorIndex::Light3D), pal);
    const QColor outerDark = pal.color(QPalette::Active, QPalette::Shadow);
    p.fillRect(0, 0, w, 1, outerLight);
    p.fillRect(0, 0, 1, h, outerLight);
    p.fillRect(0, h - 1, w, 1, outerDark);
    p.fillRect(w - 1, 0, 1, h, outerDark);
    p.fillRect(1, 1, w - 2, 1, highlight);
    p.fillRect(1, 1, 1, h - 2, highlight);
    p.fillRect(1, h - 2, w - 2, 1, shadow);
    p.fillRect(w - 2, 1, 1, h - 2, shadow);

    for (int i = 0; i <= lastCell_ && i < static_cast<int>(colors_.size()); ++i) {
        const QPoint o = cellOrigin(i);
        const QPoint a = toPixels(o.x(), o.y());
        // At 96 dpi origin to origin + 11 makes a square of 12 pixels: cell 0 without Auto covers
        // 6 to 17 across and 8 to 19 down, before kFrame is added.
        const QPoint b = toPixels(o.x() + 11 * tx_, o.y() + 11 * ty_);
        const QRect sq(a, b);  // both corners included
        p.fillRect(sq, toQColorOrFace(colors_[static_cast<std::size_t>(i)], pal));
        p.fillRect(sq.left(), sq.top(), sq.width(), 1, shadow);
        p.fillRect(sq.left(), sq.bottom(), sq.width(), 1, shadow);
        p.fillRect(sq.left(), sq.top(), 1, sq.height(), shadow);
        p.fillRect(sq.right(), sq.top(), 1, sq.height(), shadow);
    }

    for (const Label* l : {&lblAuto_, &lblOther_, &lblCopy_, &lblPaste_}) {
        if (!l->visible) continue;
        // QRect counts its bottom-right corner as inside, so one pixel comes off to end the label
        // at its own width and height.
        const QRect r(toPixels(l->left, l->top), toPixels(l->left + l->width, l->top + l->height) - QPoint(1, 1));
        p.setPen(l->enabled ? pal.color(QPalette::Active, QPalette::ButtonText)
                            : pal.color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, l->text);
    }

    if (markVisible_) {
        for (const Line& ln : lines_) {
            const QPoint a = toPixels(ln.x1, ln.y1);
            const QPoint b = toPixels(ln.x2, ln.y2);
            // Both ends count here, so a line whose x1 and x2 are equal still fills one pixel
            // across; lines must run left to right or top to bottom.
            p.fillRect(QRect(a, b), ln.highlight ? highlight : shadow);
        }
    }
}

void ColorSelector::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF t = toTwips(e->position());
    PointerMoved(t.x(), t.y(), e->buttons());
}

void ColorSelector::mousePressEvent(QMouseEvent* e)
{
    // The window holds the mouse: a press anywhere, inside or out, chooses or cancels.
    e->accept();
    PointerPressed();
}

void ColorSelector::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void ColorSelector::keyPressEvent(QKeyEvent* e)
{
    if (!KeyDown(e->key())) e->ignore();
}

void ColorSelector::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    activated();
}

void ColorSelector::closeEvent(QCloseEvent* e)
{
    // Closed by the system (the popup lost the mouse or the application): no choice.
    e->accept();
    closeWindow();
}

bool ColorSelector::event(QEvent* e)
{
    // Another picker may have changed the copied colour while this window was inactive, so whether
    // Paste is enabled is worked out again.
    if (e->type() == QEvent::WindowActivate) activated();
    return QWidget::event(e);
}

}  // namespace quella
