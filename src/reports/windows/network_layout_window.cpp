/*
 * Shows a builder's layout as a one-page document in an MDI child window and prints that same
 * document. Opening runs the builder's check, plans the layout, composes the page and passes it to
 * Show, which discards the earlier window before building the next. The drawing area and the
 * printing code both work from the shared document and the window's fonts, so screen and paper
 * come from one source. Printing goes to the confirmed printer, the default printer or a PDF file,
 * and the failures of each route end in one message.
 */
#include "reports/windows/network_layout_window.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <QWidget>
#include "reports/windows/pdf_file_print.h"

#include "formhelpers/formplacement.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/pagecanvas/qt/page_render.h"
#include "services/wiring_report.h"

namespace quella {

namespace {

constexpr double AreaLeft = 360, AreaTop = 120;  // twips in the window
constexpr double WindowHeight = 8725;
// The buttons are 375 high and so end at 8175, inside the window height of 8725.
constexpr double ButtonTop = 7800;

// The drawing area: the layout's page drawn with the page renderer, the
// drawing area's part of the page filling the widget.
class LayoutArea final : public QWidget {
public:
    // Shares ownership of the document but only refers to the fonts, so the widget has to be gone
    // before the window object's fonts are; Discard sees to that.
    LayoutArea(QWidget* parent, std::shared_ptr<const pagecanvas::Document> doc, const pagecanvas::PageFonts& fonts)
        : QWidget(parent), doc_(std::move(doc)), fonts_(fonts)
    {
        setObjectName("Picture1");
        // paintEvent fills the whole widget white itself, even when there is no page to draw.
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!doc_ || doc_->pages.empty()) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Pixels per page twip, taken separately for width and height, so the drawing area's part
        // of the page fills the widget at whatever size it has.
        p.scale(width() / (reports::LayoutAreaWidth * reports::LayoutTwipsPerPixel),
                height() / (reports::LayoutAreaHeight * reports::LayoutTwipsPerPixel));
        // Set after the scale and therefore measured in page twips: the area's top left corner on
        // the page lands at the widget's origin.
        p.translate(-reports::LayoutAreaLeft(), -reports::LayoutAreaTop());
        pagecanvas::renderPage(doc_->pages.front(), p, fonts_);
    }

private:
    std::shared_ptr<const pagecanvas::Document> doc_;
    const pagecanvas::PageFonts& fonts_;
};

// Null when the system has no default printer, which PrintLayout takes as the sign to offer a PDF
// file.
std::unique_ptr<QPrinter> SystemDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace

NetworkLayoutWindow::NetworkLayoutWindow(forms::Screen& screen, forms::MdiForm& host, DialogService& dialogs,
                                         NetworkLayoutLinks links)
    : screen_(screen), host_(host), dialogs_(dialogs), links_(std::move(links))
{
    // An empty link is replaced here, so the system's printer is used unless the caller supplied
    // its own source.
    if (!links_.defaultPrinter) links_.defaultPrinter = SystemDefaultPrinter;
}

NetworkLayoutWindow::~NetworkLayoutWindow() { Discard(); }

// The form object outlives an unload, so its existence alone does not mean the window is open.
bool NetworkLayoutWindow::IsOpen() const { return form_ && form_->isLoaded(); }

// Only unloads. The buttons, form and document stay until Discard, so the Close button is not
// destroyed inside its own Click handler.
void NetworkLayoutWindow::Close()
{
    if (IsOpen()) form_->unload();
}

void NetworkLayoutWindow::Discard()
{
    Close();
    print_.reset();
    close_.reset();
    // The area goes before the form that holds it. If it has already been destroyed, the QPointer
    // is null and the delete does nothing.
    delete area_.data();
    form_.reset();
    doc_.reset();
}

bool NetworkLayoutWindow::OpenTree(const TreeBuilderRecord& record)
{
    // A refusal returns before Show is reached, so a layout that is already open stays as it was.
    if (auto refusal = reports::TreeLayoutRefusal(record)) {
        dialogs_.msgBox(*refusal);
        return false;
    }
    const reports::TreeLayout layout = reports::LayoutTree(record);
    return Show(reports::ComposeLayoutPage(layout, metrics_), layout.windowWidth, layout.limitMessage);
}

bool NetworkLayoutWindow::OpenGrid(const GridBuilderRecord& record)
{
    if (auto refusal = reports::GridLayoutRefusal(record)) {
        dialogs_.msgBox(*refusal);
        return false;
    }
    const reports::GridLayout layout = reports::LayoutGrid(record);
    return Show(reports::ComposeLayoutPage(layout, metrics_), layout.windowWidth, layout.limitMessage);
}

bool NetworkLayoutWindow::Open(NetworkBuilder builder, const Project& project)
{
    // Whatever is not Tree opens the grid layout.
    return builder == NetworkBuilder::Tree ? OpenTree(project.TreeBuilder) : OpenGrid(project.GridBuilder);
}

std::function<void(NetworkBuilder)> NetworkLayoutWindow::Opener(const Project& project)
{
    // Holds this window and the project by reference, so both have to outlive the returned
    // function. The records are read at each call, so later edits are seen.
    return [this, &project](NetworkBuilder builder) { Open(builder, project); };
}

bool NetworkLayoutWindow::Show(pagecanvas::Document doc, int width, const std::string& limitMessage)
{
    // Every call starts from a new window: nothing of an earlier layout stays.
    Discard();
    // Held by shared pointer because the drawing area keeps its own reference to the document.
    doc_ = std::make_shared<const pagecanvas::Document>(std::move(doc));
    form_ = std::make_unique<forms::Form>(screen_, "frmTreeGrid");
    forms::Form& f = *form_;
    f.setCaption("Network Layout");
    // Reports the links as they stand when the window is built; a closer set afterwards does not
    // change what was published.
    PublishUnsetLinks(f.widget(),
                      UnsetOfEvery<NetworkLayoutLinks>({{bool(links_.defaultPrinter), "defaultPrinter"},
                                                        {bool(links_.closeDisplayNetwork), "closeDisplayNetwork"},
                                                        {bool(links_.lastPrintSetup), "lastPrintSetup"},
                                                        {bool(links_.projectFilePath), "projectFilePath"}}));
    print_ = std::make_unique<forms::CommandButton>(f, "Command1");
    print_->setCaption("Print Layout");
    print_->Move(2400, ButtonTop, 1695, 375);
    print_->setFontBold(true);
    close_ = std::make_unique<forms::CommandButton>(f, "Command2");
    close_->setCaption("Close");
    close_->Move(5640, ButtonTop, 1695, 375);
    close_->setFontBold(true);
    print_->Click += [this] { PrintLayout(); };
    // The closer is looked up at the click, so one set while the window is open still takes
    // effect.
    close_->Click += [this] {
        Close();
        if (links_.closeDisplayNetwork) links_.closeDisplayNetwork();
    };
    auto* area = new LayoutArea(f.clientWidget(), doc_, fonts_);
    // The same product of area size and twips per pixel that paintEvent divides by, so apart from
    // rounding a page twip is drawn as a screen twip.
    area->setGeometry(forms::pixelsFromTwipsX(AreaLeft), forms::pixelsFromTwipsY(AreaTop),
                      forms::pixelsFromTwipsX(reports::LayoutAreaWidth * reports::LayoutTwipsPerPixel),
                      forms::pixelsFromTwipsY(reports::LayoutAreaHeight * reports::LayoutTwipsPerPixel));
    area->show();
    area_ = area;
    f.load();
    f.ShowAsMdiChild(host_);
    // Its width by the branch count, wholly inside the main window's area.
    formhelpers::SizeMdiChildInside(f, width, WindowHeight);
    if (QWidget* w = f.widget()) w->raise();
    // A limit message is a notice and not a refusal: the window stays open and the result is still
    // true.
    if (!limitMessage.empty()) {
        // The message comes once the layout has painted.
        QCoreApplication::processEvents();
        dialogs_.msgBox(limitMessage);
    }
    return true;
}

bool NetworkLayoutWindow::PrintLayout()
{
    if (!doc_) return false;
    std::optional<PrintDialogResult> chosen = links_.lastPrintSetup ? links_.lastPrintSetup() : std::nullopt;
    // A set-up that was not accepted counts as none, which leads to the default printer.
    if (chosen && !chosen->accepted) chosen.reset();
    std::unique_ptr<QPrinter> printer;
    // A choice of PDF, or one without a printer name, matches neither branch and leaves the
    // printer null, as a missing default printer does; all three then take the PDF route.
    if (chosen && !PrintsToPdfFile(*chosen) && !chosen->printerName.empty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(QString::fromStdString(chosen->printerName));
    } else if (!chosen) {
        printer = links_.defaultPrinter ? links_.defaultPrinter() : nullptr;
    }
    std::string reason;
    if (!printer) {
        // The printer every machine has: chosen, or the only one.
        const std::string project = links_.projectFilePath ? links_.projectFilePath() : std::string();
        const PdfFilePrint done =
            PrintToPdfFile(dialogs_, form_ ? form_->widget() : host_.widget(), project, *doc_, 1, 1, 1, fonts_);
        // Any outcome other than written or failed returns false without a message.
        if (done.outcome != PdfFilePrint::Outcome::Failed) return done.outcome == PdfFilePrint::Outcome::Written;
        reason =
            "The file \"" + done.path + "\" could not be written." + (done.reason.empty() ? "" : "\n" + done.reason);
    } else {
        const pagecanvas::PageSetup& s = doc_->setup;
        // The page setup is in twips, 20 to the point: a width of 12240 gives 612 points, or 8.5
        // inches. The fuzzy match accepts a standard paper size that is nearly the same.
        printer->setPageSize(
            QPageSize(QSizeF(s.width / 20.0, s.height / 20.0), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        printer->setPageOrientation(QPageLayout::Portrait);
        // Puts the origin at the corner of the paper and not of the printable area, so the
        // printer's margins do not shift the page.
        printer->setFullPage(true);
        printer->setCopyCount(1);
        if (pagecanvas::printDocument(*doc_, *printer, 1, 1, 1, fonts_)) return true;
        const std::string name = printer->printerName().toStdString();
        // The printer may itself be set to write a PDF, in which case the file is named as the
        // cause.
        if (printer->outputFormat() == QPrinter::PdfFormat)
            reason = "The file \"" + printer->outputFileName().toStdString() + "\" could not be written.";
        else if (name.empty())
            reason = "The printer did not accept the job.";
        else
            reason = "The printer \"" + name + "\" did not accept the job.";
    }
    // Reached from the PDF route and the printer route alike, each with its own reason.
    dialogs_.msgBox(std::string(LayoutPrintFailed) + "\n\n" + reason, MsgButtons::OK, MessageIcon::Exclamation);
    return false;
}

}  // namespace quella
