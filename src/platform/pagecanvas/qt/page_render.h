#pragma once
// Drawing the page model with Qt: onto any painter, a printer and a PDF file.
#include <QByteArray>
#include <QString>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/qt/page_fonts.h"

class QPainter;
class QPrinter;

namespace quella::pagecanvas {

// Draws one page with the painter's current transform taken as twips (the
// caller scales); the page is not cleared.
void renderPage(const Page& page, QPainter& painter, const PageFonts& fonts);

// Draws the page scaled into a target rectangle of the painter's device,
// on a white sheet.
void renderPageInto(const Document& doc, int pageNumber, QPainter& painter, const QRectF& target,
                    const PageFonts& fonts);

// Prints pages first..last (1-based, clamped to the document), `copies` times
// over, each copy complete. False when the printer could not be started or
// there was nothing to print.
bool printDocument(const Document& doc, QPrinter& printer, int first, int last, int copies, const PageFonts& fonts);

// Pages first..last (1-based, clamped) as one PDF, `copies` times over, each
// copy complete (vector text, fonts embedded). False when nothing was made.
bool pdfBytes(const Document& doc, int first, int last, int copies, const PageFonts& fonts, QByteArray& out);

// Writes the whole document as a PDF (vector text, fonts embedded). False when
// the file could not be written.
bool exportPdf(const Document& doc, const QString& path, const PageFonts& fonts);

}  // namespace quella::pagecanvas
