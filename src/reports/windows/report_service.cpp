/*
 * Turns the open project into a paged document and sends it to a printer or a PDF file, with the
 * settings, dialogs and hooks taken from one shared context. Composing reads the session, the
 * paper and the options afresh and reports back through a host, which shows its notices over the
 * owner window. Printing works on a document already composed, so its page size comes from that
 * document and not from the current paper choice. The print command at the end joins the two
 * steps.
 */
#include "reports/windows/report_service.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/pagecanvas/qt/page_render.h"
#include "platform/pictures/picture_file.h"
#include "reports/report_paging.h"
#include "reports/windows/pdf_file_print.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella {

// Shows the warning once per arming. The flag is cleared before the box opens, so another call
// made while it is still up shows nothing.
void WindowReportHost::ShowInputsChangedWarning(const std::string& text, const std::string& title)
{
    if (!warningArmed_) return;
    warningArmed_ = false;
    ctx_.dialogs.msgBox(text, MsgButtons::OK, MessageIcon::Exclamation, title, MsgDefault::First, owner_);
}

void WindowReportHost::CommitOpenDataWindows()
{
    if (ctx_.links.commitOpenDataWindows) ctx_.links.commitOpenDataWindows();
}

// Only the pixel width and height are passed on; bytes that yield no size give an empty result,
// not a zero size.
std::optional<PictureSize> WindowReportHost::PictureSizeOfData(const std::string& bytes) const
{
    const std::optional<QSize> size = PictureSizeFromBytes(bytes);
    if (!size) return std::nullopt;
    return PictureSize{size->width(), size->height()};
}

void WindowReportHost::TellPictureLeftOut(const std::string& text)
{
    if (!pictureArmed_) return;
    pictureArmed_ = false;
    ctx_.dialogs.msgBox(text, MsgButtons::OK, MessageIcon::Exclamation, {}, MsgDefault::First, owner_);
}

// units_ is set on both paths, because Compose dereferences it without a check. With no units
// server, no units file or no data found in it, the identity units stand in.
ReportService::ReportService(ReportWindowsContext& ctx) : ctx_(ctx), metrics_(fonts_)
{
    std::shared_ptr<CDimsoData> data;
    if (ctx_.unitsServer && !ctx_.unitsFile.empty())
        data = ctx_.unitsServer->NewConnection()->FindDimsoData(ctx_.unitsFile.string(), true);
    if (data)
        units_ = std::make_unique<DimsoReportUnits>(ctx_.unitsServer, data);
    else
        units_ = std::make_unique<IdentityReportUnits>();
}

ReportService::~ReportService() = default;

ReportOptions ReportService::Options() const { return ReadReportOptions(ctx_.settings); }

// The paper is chosen in falling order: the last print setup's paper name, the default printer's
// page size, then Letter.
pagecanvas::PageSetup ReportService::PageSetupNow() const
{
    QString paper;
    if (ctx_.links.lastPrintSetup)
        if (auto last = ctx_.links.lastPrintSetup()) paper = QString::fromStdString(last->paperName);
    QPageSize size;
    if (!paper.isEmpty()) {
        // The stored name may be either Qt's key or its display name, so both are compared; the
        // loop ends at the first match.
        for (int id = 0; id <= QPageSize::LastPageSize && !size.isValid(); ++id) {
            const QPageSize candidate(static_cast<QPageSize::PageSizeId>(id));
            if (candidate.key() == paper || candidate.name() == paper) size = candidate;
        }
    }
    if (!size.isValid()) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (!printer.isNull()) size = printer.defaultPageSize();
    }
    if (!size.isValid() || size.id() == QPageSize::Letter) return pagecanvas::PageSetup::Letter();
    if (size.id() == QPageSize::A4) return pagecanvas::PageSetup::A4();
    // Other papers: their size with half-inch margins.
    pagecanvas::PageSetup setup;
    const QSizeF points = size.size(QPageSize::Point);
    // Page sizes are held in twentieths of a point: a paper 420 points wide gives 8400.
    setup.width = points.width() * 20;
    setup.height = points.height() * 20;
    setup.paperName = size.key().toStdString();
    return setup;
}

std::shared_ptr<const pagecanvas::Document> ReportService::Compose(ReportHost& host, const ReportOptions& options) const
{
    const ReportSession session = ReportSessionOf(ctx_.session, ctx_.programFolder);
    return std::make_shared<const pagecanvas::Document>(
        ComposeReport(ctx_.project, ctx_.state, session, options, PageSetupNow(), host, metrics_, *units_));
}

// True means the PDF was written or printDocument succeeded. A failed PDF is told to the user
// here, while other unwritten outcomes and a missing printer just return false.
bool ReportService::Print(const pagecanvas::Document& doc, const PrintDialogResult& setup, int first, int last) const
{
    if (PrintsToPdfFile(setup)) {
        const PdfFilePrint done = PrintToPdfFile(ctx_.dialogs, ctx_.links.owner, ctx_.session.ProjectFilePath, doc,
                                                 first, last, std::max(1, setup.copies), fonts_, ctx_.writePdfFile);
        if (done.outcome == PdfFilePrint::Outcome::Failed)
            ctx_.dialogs.msgBox(PdfFileFailureText(done), MsgButtons::OK, MessageIcon::Exclamation, {},
                                MsgDefault::First, ctx_.links.owner);
        return done.outcome == PdfFilePrint::Outcome::Written;
    }
    std::unique_ptr<QPrinter> printer;
    if (ctx_.links.makePrinter) {
        printer = ctx_.links.makePrinter(setup);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!setup.printerName.empty()) printer->setPrinterName(QString::fromStdString(setup.printerName));
    }
    if (!printer) return false;
    printer->setCopyCount(1);  // the copies are printed whole, one after the other
    const pagecanvas::PageSetup& s = doc.setup;
    // Dividing by 20 turns the document's units back into points, so 12240 becomes 612. The fuzzy
    // match lets a size that is off by rounding still select a standard paper.
    printer->setPageSize(
        QPageSize(QSizeF(s.width / 20.0, s.height / 20.0), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer->setPageOrientation(QPageLayout::Portrait);
    return pagecanvas::printDocument(doc, *printer, first, last, std::max(1, setup.copies), fonts_);
}

// Returns false before anything is composed when there is no setup hook or it yields no setup. The
// options are read once, so the composition and the page range rest on the same values.
bool PrintReportCommand(ReportService& service)
{
    ReportWindowsContext& ctx = service.context();
    if (!ctx.links.printSetup) return false;
    const auto setup = ctx.links.printSetup();
    if (!setup) return false;
    WindowReportHost host(ctx, ctx.links.owner);
    // Arming must come before Compose, since an unarmed host drops the warning silently.
    host.ArmWarning();
    const ReportOptions options = service.Options();
    const auto doc = service.Compose(host, options);
    // The last page is worked out only after composing, because it depends on the finished page
    // count.
    const int last = PrintRangeLast(doc->PageCount(), options.StartingPageNumber, options.EndingPageNumber);
    return service.Print(*doc, *setup, options.StartingPageNumber, last);
}

}  // namespace quella
