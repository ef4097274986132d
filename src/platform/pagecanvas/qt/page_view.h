#pragma once
// Shows one page of a document at a zoom, in a scroll area. The view only
// shows: the document and the page number are its caller's.
#include <QScrollArea>

#include <memory>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/qt/page_fonts.h"

namespace quella::pagecanvas {

class PageSheet;

class PageView : public QScrollArea {
    Q_OBJECT
public:
    PageView(const PageFonts& fonts, QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const Document> doc);
    const Document* document() const { return doc_.get(); }
    // 1-based; clamped to the document.
    void setPage(int page);
    int page() const { return page_; }
    int pageCount() const { return doc_ ? doc_->PageCount() : 0; }
    // Percent of the page's real size on this screen; at least 1.
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    // The zoom at which the page's width fills the view.
    int pageWidthZoom() const;
    // The page drawn into an image of the sheet's current size.
    QImage grabPage() const;

signals:
    void pageChanged(int page);
    // Mouse events on the sheet, in twips of the page.
    void sheetPressed(QPointF twips, Qt::MouseButton button);
    void sheetReleased(QPointF twips, Qt::MouseButton button);
    void sheetMoved(QPointF twips);

private:
    friend class PageSheet;
    void relayout();
    double pixelsPerTwip() const;

    const PageFonts& fonts_;
    std::shared_ptr<const Document> doc_;
    PageSheet* sheet_ = nullptr;
    int page_ = 1;
    int zoom_ = 100;
};

}  // namespace quella::pagecanvas
