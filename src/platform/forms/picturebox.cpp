/*
 * Shows a box whose drawing outlives repaints. Each drawing method brings the kept image to the
 * canvas size, draws into it with twips turned into pixels, and asks for an update; painting then
 * lays background, picture, kept image and border over each other. The canvas widget passes its
 * paint and resize events on to the owner, which fires Paint and Resize.
 */
#include "platform/forms/picturebox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QWidget>

#include "platform/forms/twips.h"

namespace quella::forms {

namespace {
QColor qc(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// With 15 twips to a pixel, x = 150 lands on pixel 10; the two axes have their own scale.
QPointF px(double x, double y) { return QPointF(x / twipsPerPixelX(), y / twipsPerPixelY()); }
}  // namespace

class PictureBox::Canvas : public QWidget {
public:
    Canvas(PictureBox& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        owner_.paintOn(p);
        // What a handler draws goes into the kept image, which was already laid down above, so it
        // shows with the next paint.
        owner_.Paint();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The image takes the new size first, so a Resize handler draws on the whole new area.
        owner_.ensureImage();
        owner_.Resize();
    }

private:
    PictureBox& owner_;
};

PictureBox::PictureBox(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    canvas_ = new Canvas(*this, parent.clientWidget());
    canvas_->setFocusPolicy(Qt::ClickFocus);
    attach(canvas_);
    canvas_->setAutoFillBackground(true);
}

void PictureBox::setBorderStyle(int style)
{
    border_ = style;
    canvas_->update();
}

void PictureBox::setPicture(const QPixmap& p)
{
    // Kept apart from the drawing, so Cls leaves the picture standing.
    picture_ = p.toImage();
    canvas_->update();
}

void PictureBox::clearPicture()
{
    picture_ = QImage();
    canvas_->update();
}

void PictureBox::ensureImage()
{
    const QSize s = canvas_->size();
    if (image_.size() == s) return;
    // At least one pixel each way, since a painter cannot open on an empty image.
    QImage next(s.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    if (!image_.isNull()) {
        QPainter p(&next);
        // The old drawing keeps its place and scale at the top left; what a smaller size cuts off
        // is lost, even if the box grows again.
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

void PictureBox::paintOn(QPainter& p)
{
    p.fillRect(canvas_->rect(), qc(BackColor()));
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    if (!image_.isNull()) p.drawImage(0, 0, image_);
    if (border_ == 1) {
        p.setPen(QColor(128, 128, 128));
        // A one-pixel outline falls one pixel past the rectangle's right and bottom, so a box 100
        // wide needs 99 here.
        p.drawRect(canvas_->rect().adjusted(0, 0, -1, -1));
    }
}

void PictureBox::Cls()
{
    ensureImage();
    image_.fill(Qt::transparent);
    currentX_ = currentY_ = 0;
    canvas_->update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, Color c)
{
    ensureImage();
    QPainter p(&image_);
    p.setPen(qc(c));
    p.drawLine(px(x1, y1), px(x2, y2));
    currentX_ = x2;
    currentY_ = y2;
    canvas_->update();
}

void PictureBox::Box(double x1, double y1, double x2, double y2, Color c, bool filled)
{
    ensureImage();
    QPainter p(&image_);
    // The corners may come in any order; normalized() below sorts them out.
    const QRectF r(px(x1, y1), px(x2, y2));
    if (filled)
        p.fillRect(r.normalized(), qc(c));
    else {
        p.setPen(qc(c));
        p.drawRect(r.normalized());
    }
    canvas_->update();
}

void PictureBox::Circle(double x, double y, double radius, Color c)
{
    ensureImage();
    QPainter p(&image_);
    p.setPen(qc(c));
    p.drawEllipse(px(x, y), radius / twipsPerPixelX(), radius / twipsPerPixelY());
    canvas_->update();
}

void PictureBox::Print(const std::string& text)
{
    ensureImage();
    QPainter p(&image_);
    p.setFont(canvas_->font());
    p.setPen(qc(ForeColor()));
    const QFontMetrics fm(canvas_->font());
    const QPointF at = px(currentX_, currentY_);
    // Qt places text by its baseline, so the ascent is added to make CurrentY the top of the line.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), QString::fromStdString(text));
    currentX_ = 0;
    currentY_ += fm.height() * twipsPerPixelY();
    canvas_->update();
}

void PictureBox::PaintPicture(const QPixmap& pm, double x, double y, double w, double h)
{
    ensureImage();
    QPainter p(&image_);
    const QPointF at = px(x, y);
    // One negative size is enough for the pixmap's own size: a width given without a height has no
    // effect.
    if (w < 0 || h < 0)
        p.drawPixmap(at, pm);
    else
        p.drawPixmap(QRectF(at, QSizeF(w / twipsPerPixelX(), h / twipsPerPixelY())), pm, QRectF(pm.rect()));
    canvas_->update();
}

double PictureBox::TextWidth(const std::string& text) const
{
    return QFontMetrics(canvas_->font()).horizontalAdvance(QString::fromStdString(text)) * twipsPerPixelX();
}

}  // namespace quella::forms
