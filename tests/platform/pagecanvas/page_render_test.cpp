/*
 * Takes documents laid out with Qt's font metrics to each place they can go: a PDF file, a
 * printer, an image and the page view. The same PageFonts serves both measuring and drawing, so
 * the text is drawn in the faces it was measured with. Each test first calls qtApp, since Qt's
 * fonts and widgets need an application object.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/forms/qt_test_app.h"
#include "platform/pagecanvas/page_canvas.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "platform/pagecanvas/qt/page_render.h"
#include "platform/pagecanvas/qt/page_view.h"

namespace {

using namespace quella::pagecanvas;

// A shaded, bordered title bar and a line on page one, a line on page two. The document is taken
// out of the canvas only after EndDoc has closed the last page.
Document TwoPages(const TextMetrics& metrics)
{
    PageCanvas canvas(metrics, PageSetup::Letter());
    canvas.StartDoc();
    canvas.settings.tableBorder = 4;
    canvas.AddTable("10800", "Pipe Input Data (cont'd)", "", 0xC0E0FF);
    canvas.Paragraph("Page one");
    canvas.NewPage();
    canvas.Paragraph("Page two");
    canvas.EndDoc();
    return canvas.TakeDocument();
}

// Counts page objects in the raw bytes, or gives -1 if the file does not open. The character after
// "/Page" must be matched as well, or the "/Type /Pages" tree node would be counted too.
int PdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    return bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ") +
           bytes.count("/Type /Page/") + bytes.count("/Type /Page>");
}

TEST(PageFonts, ArialIsLiberationSansAndMeasuresInTwips)
{
    quella::testing::qtApp();
    PageFonts fonts;
    ASSERT_TRUE(fonts.HasLiberationSans()) << "fonts-liberation2 is installed by scripts/install-deps.sh";
    EXPECT_EQ(fonts.Family("Arial"), "Liberation Sans");
    EXPECT_EQ(fonts.Family("No Such Face"), "Liberation Sans");
    QtTextMetrics metrics(fonts);
    // Ten digits at this size come to 10 * 0.556 * 200 = 1112 twips, within 5.
    const FontSpec ten{"Arial", 10, false, false};
    // 10 pt is 200 twips; Liberation Sans is metric-compatible with Arial: "0" is 0.556 em.
    EXPECT_NEAR(metrics.TextWidth(ten, "0000000000"), 10 * 0.556 * 200, 5);
    EXPECT_GT(metrics.LineHeight(ten), 200);
    EXPECT_LT(metrics.Ascent(ten), metrics.LineHeight(ten));
    EXPECT_GT(metrics.TextWidth({"Arial", 10, true, false}, "Bold text"), metrics.TextWidth(ten, "Bold text"));
}

TEST(PageRender, PdfHasOnePagePerDocumentPageAndVectorText)
{
    quella::testing::qtApp();
    PageFonts fonts;
    QtTextMetrics metrics(fonts);
    const Document doc = TwoPages(metrics);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    ASSERT_TRUE(exportPdf(doc, path, fonts));
    EXPECT_EQ(PdfPageCount(path), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("FontFile2")) << "fonts are embedded";
    // No partial file is left beside it.
    EXPECT_FALSE(QFile::exists(path + ".part"));
    // The export reports failure when the target's folder does not exist.
    EXPECT_FALSE(exportPdf(doc, dir.filePath("missing/folder/out.pdf"), fonts));
}

TEST(PageRender, PrinterPrintsTheRangeTimesTheCopies)
{
    quella::testing::qtApp();
    PageFonts fonts;
    QtTextMetrics metrics(fonts);
    PageCanvas canvas(metrics, PageSetup::Letter());
    canvas.StartDoc();
    // StartDoc has made page one, so nine more give ten pages.
    for (int i = 2; i <= 10; ++i) canvas.NewPage();
    canvas.EndDoc();
    const Document doc = canvas.TakeDocument();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF lets the printed pages be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    ASSERT_TRUE(printDocument(doc, printer, 2, 5, 2, fonts));
    // Pages 2 to 5 are four pages, and two copies make eight.
    EXPECT_EQ(PdfPageCount(dir.filePath("print.pdf")), 8);
}

TEST(PageRender, RendersIntoAnImageAndThePageViewClampsPages)
{
    quella::testing::qtApp();
    PageFonts fonts;
    QtTextMetrics metrics(fonts);
    auto doc = std::make_shared<Document>(TwoPages(metrics));
    // Letter size in points, so one pixel stands for one point.
    QImage image(612, 792, QImage::Format_RGB32);
    {
        QPainter p(&image);
        renderPageInto(*doc, 1, p, QRectF(0, 0, 612, 792), fonts);
    }
    // The shaded title bar is drawn near the top margin.
    EXPECT_EQ(image.pixelColor(300, 40), QColor(0xFF, 0xE0, 0xC0));
    PageView view(fonts);
    view.resize(600, 800);
    view.setDocument(doc);
    // Beyond the last of two pages, so the view stays on page 2.
    view.setPage(5);
    EXPECT_EQ(view.page(), 2);
    view.setZoom(0);
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_FALSE(view.grabPage().isNull());
}

}  // namespace
