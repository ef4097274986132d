/*
 * Draws the page model through QPainter. renderPage goes through a page's items in order, so later
 * ones cover earlier ones, and std::visit hands each to the matching overload of Drawer. The
 * functions around it only prepare the device: renderPageInto and printDocument scale twips to
 * pixels, while pdfBytes picks a resolution that needs no scaling. exportPdf builds the PDF in
 * memory through pdfBytes and then writes it to the file.
 */
#include "platform/pagecanvas/qt/page_render.h"

#include "platform/files/safe_files.h"
#include "platform/pictures/picture_file.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <string_view>

namespace quella::pagecanvas {

namespace {

QColor Q(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// A width of zero or less gives a line one device pixel wide at any scale; a positive width is in
// twips and scales with the page.
QPen PenOf(Color c, double width)
{
    QPen pen(Q(c));
    pen.setWidthF(width <= 0 ? 0 : width);  // 0 is Qt's cosmetic hairline
    pen.setCosmetic(width <= 0);
    return pen;
}

// Takes the corners in any order: (300, 200) and (100, 50) give the rectangle from (100, 50) to
// (300, 200), never a negative size.
QRectF RectOf(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

// Holds references only, so the painter and the fonts must outlive it. Each overload sets the pen,
// brush or font it needs and does not rely on what the item before it left behind.
struct Drawer {
    QPainter& p;
    const PageFonts& fonts;

    void operator()(const TextItem& t) const
    {
        p.setFont(fonts.Font(t.font));
        p.setPen(Q(t.color));
        p.drawText(QPointF(t.x, t.baseline), QString::fromStdString(t.text));
    }
    void operator()(const LineItem& l) const
    {
        p.setPen(PenOf(l.color, l.width));
        p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    void operator()(const RectItem& r) const
    {
        p.setPen(r.outlined ? PenOf(r.pen, r.penWidth) : QPen(Qt::NoPen));
        p.setBrush(r.filled ? QBrush(Q(r.fill)) : QBrush(Qt::NoBrush));
        p.drawRect(RectOf(r.x1, r.y1, r.x2, r.y2));
        p.setBrush(Qt::NoBrush);
    }
    void operator()(const EllipseItem& e) const
    {
        p.setPen(PenOf(e.pen, e.penWidth));
        p.setBrush(e.filled ? QBrush(Q(e.fill)) : QBrush(Qt::NoBrush));
        p.drawEllipse(RectOf(e.x1, e.y1, e.x2, e.y2));
        p.setBrush(Qt::NoBrush);
    }
    void operator()(const PolylineItem& l) const
    {
        if (l.points.size() < 2) return;
        QPolygonF poly;
        for (const auto& [x, y] : l.points) poly << QPointF(x, y);
        p.setPen(PenOf(l.color, l.width));
        p.drawPolyline(poly);
    }
    void operator()(const ImageItem& i) const
    {
        const QRectF target = RectOf(i.x1, i.y1, i.x2, i.y2);
        // The only source looked at by name; every other picture is drawn from its bytes alone.
        if (i.source == "icon:program") {
            const QIcon icon = QApplication::windowIcon();
            if (!icon.isNull()) p.drawPixmap(target, icon.pixmap(64, 64), QRectF(0, 0, 64, 64));
            return;
        }
        // Decoded from the bytes the composition read: the file is not read
        // again by its name, which may lead elsewhere by now.
        const QImage image = i.data ? PictureFromBytes(*i.data) : QImage();
        if (image.isNull()) return;  // an unreadable picture draws nothing
        // Stretched to fill the target; the picture's own proportions are not kept.
        p.drawImage(target, image);
    }
    void operator()(const GroupItem& g) const
    {
        p.save();
        // Intersecting narrows a clip the painter already has instead of replacing it. The
        // children are not shifted: their positions count from the page's corner, not the group's.
        p.setClipRect(RectOf(g.x1, g.y1, g.x2, g.y2), Qt::IntersectClip);
        for (const Primitive& item : g.items) std::visit(*this, item);
        p.restore();
    }
};

}  // namespace

// The painter's state is saved and restored around the page, so the hints, pens and fonts set here
// do not leak into the caller's drawing.
void renderPage(const Page& page, QPainter& painter, const PageFonts& fonts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Drawer d{painter, fonts};
    for (const Item& item : page.items) std::visit(d, item);
    painter.restore();
}

void renderPageInto(const Document& doc, int pageNumber, QPainter& painter, const QRectF& target,
                    const PageFonts& fonts)
{
    painter.save();
    painter.fillRect(target, Qt::white);
    // A page number outside the document leaves the white sheet empty.
    if (pageNumber >= 1 && pageNumber <= doc.PageCount()) {
        painter.translate(target.topLeft());
        // Each direction has its own scale, so a target of other proportions distorts the page.
        // 1190 pixels for 11900 twips give 0.1. The shift comes before the scale because the
        // target's corner is in the painter's units, not twips.
        painter.scale(target.width() / doc.setup.width, target.height() / doc.setup.height);
        renderPage(doc.pages[pageNumber - 1], painter, fonts);
    }
    painter.restore();
}

namespace {

QPageLayout LayoutOf(const PageSetup& setup)
{
    // 20 twips are a point: 12240 by 15840 becomes 612 by 792. ExactMatch keeps Qt from swapping
    // in a standard size that is merely close.
    const QPageSize size(QSizeF(setup.width / 20.0, setup.height / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    // No margins here, since item positions already count from the paper's corner. Portrait leaves
    // width and height as given, even for a wide page.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

}  // namespace

bool printDocument(const Document& doc, QPrinter& printer, int first, int last, int copies, const PageFonts& fonts)
{
    const int n = doc.PageCount();
    first = std::max(1, first);
    // With 5 pages, a last of 0 or 9 becomes 5; a first of 6 then lies past it and nothing is
    // printed.
    last = (last <= 0 || last > n) ? n : last;
    copies = std::max(1, copies);
    if (n == 0 || first > last) return false;
    // Puts the origin at the paper's corner instead of the printable area's, to match the
    // positions in the document.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The printer's own page is drawn on as a whole; the document keeps its setup.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // Beginning to paint already opens the first sheet, so newPage runs only between sheets: 2
    // pages in 2 copies make 4 sheets and 3 calls.
    bool firstSheet = true;
    for (int c = 0; c < copies; ++c) {
        for (int page = first; page <= last; ++page) {
            if (!firstSheet && !printer.newPage()) {
                painter.end();
                return false;
            }
            firstSheet = false;
            const double sx = paper.width() / doc.setup.width;
            const double sy = paper.height() / doc.setup.height;
            // The smaller scale keeps the proportions and fits the whole page: with 0.5 across and
            // 0.4 down it is 0.4, and the spare strip stays at the right.
            const double s = std::min(sx, sy);
            // Without save and restore the scale would multiply from page to page.
            painter.save();
            painter.scale(s, s);
            renderPage(doc.pages[page - 1], painter, fonts);
            painter.restore();
        }
    }
    return painter.end();
}

bool pdfBytes(const Document& doc, int first, int last, int copies, const PageFonts& fonts, QByteArray& out)
{
    out.clear();
    const int n = doc.PageCount();
    first = std::max(1, first);
    last = (last <= 0 || last > n) ? n : last;
    copies = std::max(1, copies);
    if (n == 0 || first > last) return false;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QPdfWriter writer(&buffer);
    // At 1440 dots per inch a device unit is one twip, so pages are drawn without a scale.
    writer.setResolution(1440);
    // Set before painting begins, so that the first page has this size too.
    writer.setPageLayout(LayoutOf(doc.setup));
    writer.setCreator("QUELLA");
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    bool firstSheet = true;
    for (int c = 0; c < copies; ++c) {
        for (int page = first; page <= last; ++page) {
            if (!firstSheet) writer.newPage();
            firstSheet = false;
            renderPage(doc.pages[page - 1], painter, fonts);
        }
    }
    // end() completes the PDF in the buffer, so it has to run before the bytes are checked.
    return painter.end() && !out.isEmpty();
}

bool exportPdf(const Document& doc, const QString& path, const PageFonts& fonts)
{
    QByteArray bytes;
    // The path is not touched until the whole PDF exists; a document without pages stops here.
    if (!pdfBytes(doc, 1, doc.PageCount(), 1, fonts, bytes)) return false;
    // As every file a user names is written: a failed export leaves an older file whole.
    return WriteFileSafely(path.toStdString(),
                           std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .ok;
}

}  // namespace quella::pagecanvas
