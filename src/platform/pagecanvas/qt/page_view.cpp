/*
 * Shows one page in a scroll area. PageView holds the document, page number and zoom; PageSheet,
 * the widget inside it, reads them to paint through renderPageInto and sends mouse positions back
 * as the view's signals, in twips. A new document or zoom resizes the sheet through relayout,
 * while a new page number only repaints it.
 */
#include "platform/pagecanvas/qt/page_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/pagecanvas/qt/page_render.h"

namespace quella::pagecanvas {

class PageSheet : public QWidget {
public:
    // With tracking on, moves are reported even when no button is held.
    explicit PageSheet(PageView& view) : QWidget(nullptr), view_(view) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!view_.doc_) {
            p.fillRect(rect(), Qt::white);
            return;
        }
        renderPageInto(*view_.doc_, view_.page_, p, QRectF(rect()), view_.fonts_);
        p.setPen(Qt::gray);
        // A one-pixel outline reaches a pixel beyond its rectangle, so the right and bottom edges
        // are pulled in to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override { emit view_.sheetPressed(ToTwips(e->position()), e->button()); }
    void mouseReleaseEvent(QMouseEvent* e) override { emit view_.sheetReleased(ToTwips(e->position()), e->button()); }
    void mouseMoveEvent(QMouseEvent* e) override { emit view_.sheetMoved(ToTwips(e->position())); }

private:
    QPointF ToTwips(QPointF px) const
    {
        // At 96 dpi and 100 percent, pixel 96 is twip 1440.
        const double s = view_.pixelsPerTwip();
        return s > 0 ? px / s : QPointF();
    }
    PageView& view_;
};

PageView::PageView(const PageFonts& fonts, QWidget* parent) : QScrollArea(parent), fonts_(fonts)
{
    sheet_ = new PageSheet(*this);
    // The scroll area takes ownership of the sheet.
    setWidget(sheet_);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    relayout();
}

void PageView::setDocument(std::shared_ptr<const Document> doc)
{
    doc_ = std::move(doc);
    const int before = page_;
    // Uses the new document's page count, so doc_ is set first. From page 7, a 3-page document
    // moves to page 3, and the signal goes out once the sheet is resized. Without pages the number
    // is 1.
    page_ = std::clamp(page_, 1, std::max(1, pageCount()));
    relayout();
    sheet_->update();
    if (page_ != before) emit pageChanged(page_);
}

void PageView::setPage(int page)
{
    const int clamped = std::clamp(page, 1, std::max(1, pageCount()));
    // No signal and no scrolling when the page stays the same, so a slot that sets the page again
    // does not loop.
    if (clamped == page_) {
        sheet_->update();
        return;
    }
    page_ = clamped;
    sheet_->update();
    verticalScrollBar()->setValue(0);
    emit pageChanged(page_);
}

void PageView::setZoom(int percent)
{
    zoom_ = std::max(1, percent);
    relayout();
}

// At 96 dpi and zoom 150: 96 / 1440 * 1.5 = 0.1.
double PageView::pixelsPerTwip() const { return logicalDpiX() / 1440.0 * zoom_ / 100.0; }

int PageView::pageWidthZoom() const
{
    const double width = doc_ ? doc_->setup.width : PageSetup{}.width;
    const double avail = std::max(50, viewport()->width() - 8);
    // Rounded down so the page does not come out wider than the space. A viewport of 808 leaves
    // 800 pixels; a page of 12000 twips is 800 pixels wide at 96 dpi, which gives 100.
    return std::max(1, static_cast<int>(std::floor(avail / (width * logicalDpiX() / 1440.0) * 100.0)));
}

void PageView::relayout()
{
    const PageSetup setup = doc_ ? doc_->setup : PageSetup{};
    const double s = pixelsPerTwip();
    sheet_->resize(std::max(1, static_cast<int>(std::lround(setup.width * s))),
                   std::max(1, static_cast<int>(std::lround(setup.height * s))));
    sheet_->update();
}

// Drawn afresh, not copied from the screen, so the sheet's grey outline is not in it. Without a
// document the image is plain white.
QImage PageView::grabPage() const
{
    QImage image(sheet_->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (doc_) {
        QPainter p(&image);
        renderPageInto(*doc_, page_, p, QRectF(QPointF(0, 0), QSizeF(image.size())), fonts_);
    }
    return image;
}

}  // namespace quella::pagecanvas
