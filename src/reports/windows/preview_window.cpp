/*
 * Shows a composed report in a page view under a toolbar with section, zoom and page boxes.
 * Recompose fetches the options and the document from the report service, gives the document to
 * the view and refills the boxes; page changes then go to the view and on to UpdateTools, which
 * brings the section name and the paging buttons into line. Toolbar clicks and paging keys both
 * end in ClickTool. The flag filling_ is shared by the code that writes into the boxes and the
 * listeners, which ignore changes made while it is set.
 */
#include "reports/windows/preview_window.h"

#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "formhelpers/fieldfilters.h"
#include "platform/forms/keys.h"
#include "platform/forms/plain_boxes.h"
#include "platform/forms/screen.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "reports/report_paging.h"
#include "services/color_handler.h"

namespace quella {

namespace {

// The magnifier pointer over the page.
QCursor MagnifierCursor()
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(2, 2, 13, 13));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
    p.end();
    // The hot spot 8, 8 is the middle of the lens, whose circle runs from 2 to 15 both ways, so
    // the click lands where the glass points.
    return QCursor(pix, 8, 8);
}

// Keys on the page: the main toolbar's shortcuts first, then Page Up and Page
// Down; every other key is cleared (the Zoom and Page boxes keep their typing).
class PagingKeys final : public QObject {
public:
    PagingKeys(PreviewWindow& w, const ReportWindowLinks& links) : QObject(nullptr), w_(w), links_(links) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only presses are handled here; releases and all other events go on to the widget.
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        int code = forms::keyCodeOf(*k), shift = forms::shiftStateOf(*k);
        if (links_.forwardKeyDown && links_.forwardKeyDown(code, shift)) return true;
        const int key = k->key();
        // PageKey goes through ClickTool, so the keys stop at the same range ends as the toolbar
        // buttons.
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) w_.PageKey(key == Qt::Key_PageDown);
        return true;
    }

private:
    PreviewWindow& w_;
    const ReportWindowLinks& links_;
};

}  // namespace

PreviewWindow::PreviewWindow(ReportService& service)
    : service_(service), form_(service.context().screen, "frmPreview"), host_(service.context(), nullptr)
{
    Build();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::Build()
{
    form_.setCaption("Print Preview...");
    // Laid out with plain widgets: colours applied later reach them too.
    form_.clientWidget()->setProperty(ColorHandler::PaintsPlainWidgets, true);
    form_.setKeyPreview(true);
    QWidget* client = form_.clientWidget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tools_.addLabelTool("lblReport", "Report:");
    tools_.addComboTool("ToolReportName", "Report", false);
    tools_.addLabelTool("lblZoom", "Zoom:");
    toolbar::Tool& zoom = tools_.addComboTool("ToolZoom", "Zoom", true);
    zoom.setList({"25", "50", "75", "100", "125", "150", "175", "200"});
    tools_.addLabelTool("lblPage", "Page:");
    toolbar::Tool& page = tools_.addComboTool("ToolPageNumber", "Page Number", true);
    // A percent and a page are whole numbers: no other character goes in.
    const auto told = formhelpers::WholeNumberTyping(service_.context().screen, service_.context().state.DecimalChar);
    zoom.setTypedCharacters(forms::IsDigitCharacter, told);
    page.setTypedCharacters(forms::IsDigitCharacter, told);
    tools_.addTool("ToolPreviousPage", "Previous Page");
    tools_.addTool("ToolNextPage", "Next Page");
    tools_.addTool("ToolPrintPage", "Print Page");
    tools_.addTool("ToolCalculate", "Calculate");
    tools_.addTool("ToolClose", "Close");
    toolbar::Band& band = tools_.addBand("Preview Toolbar", toolbar::BandType::Toolbar, "Preview Toolbar");
    band.hostIn(client);
    for (const char* t : {"lblReport", "ToolReportName", "lblZoom", "ToolZoom", "lblPage", "ToolPageNumber",
                          "ToolPreviousPage", "ToolNextPage", "ToolPrintPage", "ToolCalculate", "ToolClose"})
        band.addTool(t);
    band.toolBar()->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(band.toolBar());
    tools_.addToolClickListener([this](toolbar::Tool& t) { ClickTool(t.Name()); });
    tools_.addListChoiceListener([this](toolbar::Tool& t, int index) {
        // The code itself is filling the boxes, so this is no choice of the user's; acting on it
        // would turn the page or zoom halfway through the filling.
        if (filling_) return;
        if (t.Name() == "ToolReportName")
            ChooseReport(index);
        else if (t.Name() == "ToolZoom")
            ChooseZoom(t.Text());
        else if (t.Name() == "ToolPageNumber") {
            ChoosePage(t.Text());
            // After a page is picked from the list the focus returns to the sheet, where Page Up
            // and Page Down work; typing in the box goes through the text listener and keeps the
            // focus there.
            view_->setFocus();
        }
    });
    tools_.addTextEditListener([this](toolbar::Tool& t, const std::string& text) {
        if (t.Name() == "ToolZoom")
            TypeZoom(text);
        else if (t.Name() == "ToolPageNumber")
            ChoosePage(text);
    });
    view_ = new pagecanvas::PageView(service_.fonts(), client);
    view_->setObjectName("vsPreview");
    layout->addWidget(view_, 1);

    QObject::connect(view_, &pagecanvas::PageView::sheetPressed, view_, [this](QPointF, Qt::MouseButton b) {
        // The button is noted at the press and used at the release. A move in between sets it to
        // 0, so a drag reaches ClickPage as 0 and not as 1 or 2.
        pressedButton_ = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 0;
    });
    QObject::connect(view_, &pagecanvas::PageView::sheetReleased, view_,
                     [this](QPointF, Qt::MouseButton) { ClickPage(pressedButton_); });
    QObject::connect(view_, &pagecanvas::PageView::sheetMoved, view_, [this](QPointF) {
        view_->widget()->setCursor(MagnifierCursor());
        pressedButton_ = 0;
    });
    auto* keys = new PagingKeys(*this, service_.context().links);
    // The view owns the filter, which therefore goes when the view does; it keeps references to
    // this window and the service's links, and both must outlive it.
    keys->setParent(view_);
    view_->installEventFilter(keys);
    // The key event goes to whichever of the two has the focus, so both need the filter.
    view_->widget()->installEventFilter(keys);

    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] {
        if (service_.context().links.setActiveUnitSwitchWindow)
            service_.context().links.setActiveUnitSwitchWindow(this);
    };
    form_.Unload += [this](int&) {
        if (service_.context().links.leaveUnitSwitchList) service_.context().links.leaveUnitSwitchList(this);
    };
}

void PreviewWindow::Open()
{
    const bool wasOpen = form_.isLoaded();
    if (!wasOpen) host_.ArmWarning();
    if (service_.context().links.mdiHost) {
        form_.ShowAsMdiChild(*service_.context().links.mdiHost);
    } else {
        form_.load();
        form_.Show();
    }
    // Without a loaded form there is no widget to raise, so nothing below may run.
    if (!form_.isLoaded()) return;
    // In front, also of the report options window it may be opened from, with
    // the page taking the keys.
    form_.widget()->raise();
    if (QWidget* top = form_.widget()->window()) {
        top->raise();
        top->activateWindow();
    }
    view_->setFocus();
}

void PreviewWindow::OnLoad()
{
    if (service_.context().links.joinUnitSwitchList) service_.context().links.joinUnitSwitchList(this);
    if (ColorHandler* colors = service_.context().links.colors; colors && !colors->ShowDefaultColors())
        colors->SetFormColorsCLASS(form_);
    // The height only grows here: 7000 becomes 9000, while 9500 stays.
    form_.Move(0, 0, 10000, std::max(form_.Height(), 9000.0));
    // A new preview starts at the starting page.
    Recompose(true);
    view_->setZoom(100);
    // Recompose keeps the shown page when a document is left from an earlier opening, so the first
    // page of the range has to be asked for explicitly.
    ShowPage(PreviewRange(doc_->PageCount(), options_.StartingPageNumber, options_.EndingPageNumber).first);
}

// Replaces the document and everything derived from it. The order matters: FillBoxes and ShowPage
// read doc_, options_ and the view, so all three must be current before they run.
void PreviewWindow::Recompose(bool userCommand)
{
    forms::Screen& screen = service_.context().screen;
    screen.setMousePointer(forms::Pointer::Hourglass);
    // Read before the new document goes into the view; 0 stands for no earlier document and leads
    // to the first page of the range.
    const int keep = doc_ ? ShownPage() : 0;
    // A switch of the unit system comes in through ComposeReport with false and leaves the warning
    // unarmed.
    if (userCommand) host_.ArmWarning();
    options_ = service_.Options();
    doc_ = service_.Compose(host_, options_);
    view_->setDocument(doc_);
    FillBoxes();
    const PageRange range = PreviewRange(doc_->PageCount(), options_.StartingPageNumber, options_.EndingPageNumber);
    // ShowPage limits the kept page to the new range: with page 12 shown and a range now ending at
    // 9, page 9 appears.
    ShowPage(keep == 0 ? range.first : keep);
    screen.setMousePointer(forms::Pointer::Default);
}

void PreviewWindow::FillBoxes()
{
    filling_ = true;
    std::vector<std::string> sections;
    for (const auto& b : doc_->bookmarks) sections.push_back(b.title);
    tools_["ToolReportName"].setList(sections);
    tools_["ToolReportName"].setText(sections.empty() ? std::string() : sections.front());
    const PageRange range = PreviewRange(doc_->PageCount(), options_.StartingPageNumber, options_.EndingPageNumber);
    std::vector<std::string> pages;
    // The box counts in its own numbers, not in document pages: PageBoxNumber converts one way and
    // PageFromBoxText the other, both from the starting page.
    for (int n = 1; n <= PageBoxNumber(range.last, options_.StartingPageNumber); ++n)
        pages.push_back(std::to_string(n));
    tools_["ToolPageNumber"].setList(pages);
    tools_["ToolZoom"].setText(std::to_string(view_->zoom()));
    filling_ = false;
}

void PreviewWindow::ShowPage(int page)
{
    if (!doc_) return;
    const PageRange range = PreviewRange(doc_->PageCount(), options_.StartingPageNumber, options_.EndingPageNumber);
    // The clamp needs a range whose first page is not after its last. The box text below is taken
    // from the page the view reports, not from the argument.
    view_->setPage(std::clamp(page, range.first, range.last));
    tools_["ToolPageNumber"].setText(std::to_string(PageBoxNumber(view_->page(), options_.StartingPageNumber)));
    UpdateTools();
}

void PreviewWindow::UpdateTools()
{
    NameShownSection();
    UpdatePagingTools();
}

void PreviewWindow::NameShownSection()
{
    // The section the shown page belongs to: the last one starting on or before it.
    if (!doc_ || doc_->bookmarks.empty()) return;
    // The bookmarks must be in page order, as the last match in the list wins. With sections
    // starting on 1, 3, 3 and 7 and page 5 shown, the second one on page 3 is named; the first
    // section is the answer if none starts early enough.
    const std::string* title = &doc_->bookmarks.front().title;
    for (const auto& b : doc_->bookmarks)
        if (b.page <= ShownPage()) title = &b.title;
    if (tools_["ToolReportName"].Text() == *title) return;
    // Putting back the earlier value, not plain false, keeps the flag set for a caller that had
    // already raised it.
    const bool was = filling_;
    filling_ = true;
    tools_["ToolReportName"].setText(*title);
    filling_ = was;
}

void PreviewWindow::UpdatePagingTools()
{
    const int count = doc_ ? doc_->PageCount() : 0;
    const PagingState s =
        PagingFor(ShownPage(), PreviewRange(count, options_.StartingPageNumber, options_.EndingPageNumber), count);
    tools_["ToolPreviousPage"].setEnabled(s.previous);
    tools_["ToolNextPage"].setEnabled(s.next);
    tools_["ToolCalculate"].setEnabled(bool(service_.context().links.calculate));
}

void PreviewWindow::SetZoom(int zoom)
{
    // A zoom of 0 or less becomes 1, and the box then shows the value the view reports.
    view_->setZoom(std::max(1, zoom));
    tools_["ToolZoom"].setText(std::to_string(view_->zoom()));
}

void PreviewWindow::ClickTool(const std::string& name)
{
    if (!doc_) return;
    const int count = doc_->PageCount();
    // The limits are worked out again here because the paging keys call in without regard to
    // whether a button is enabled.
    const PagingState s =
        PagingFor(ShownPage(), PreviewRange(count, options_.StartingPageNumber, options_.EndingPageNumber), count);
    if (name == "ToolPreviousPage") {
        if (s.previous) ShowPage(ShownPage() - 1);
    } else if (name == "ToolNextPage") {
        if (s.next) ShowPage(ShownPage() + 1);
    } else if (name == "ToolPrintPage") {
        const auto& links = service_.context().links;
        if (!links.printSetup) return;
        // Both ends of the range are the shown page, so one page is printed; an empty set-up
        // prints nothing.
        if (const auto setup = links.printSetup()) service_.Print(*doc_, *setup, ShownPage(), ShownPage());
    } else if (name == "ToolCalculate") {
        if (!service_.context().links.calculate) return;
        // Noted before the calculation runs, so the page seen at the click is the one returned to,
        // within the limits of the new range.
        const int keep = ShownPage();
        service_.context().links.calculate();
        Recompose(true);
        ShowPage(keep);
    } else if (name == "ToolClose") {
        form_.unload();
    }
}

void PreviewWindow::ChooseReport(int index)
{
    // An index outside the bookmarks, such as -1 for no choice, changes nothing.
    if (!doc_ || index < 0 || index >= static_cast<int>(doc_->bookmarks.size())) return;
    // ShowPage names the last section starting on that page. If two start on page 4 and the first
    // was chosen, the box would read the second, so the chosen title is written afterwards.
    ShowPage(doc_->bookmarks[index].page);
    // Of sections that start on the same page, the one chosen.
    filling_ = true;
    tools_["ToolReportName"].setText(doc_->bookmarks[index].title);
    filling_ = false;
}

void PreviewWindow::ChooseZoom(const std::string& text)
{
    // Text that gives no zoom leaves both the zoom and the box as they are.
    if (const auto z = ZoomFromChoice(text)) SetZoom(*z);
}

void PreviewWindow::TypeZoom(const std::string& text)
{
    if (filling_) return;
    // The box keeps the text as typed: "0" zooms to 1 % and still reads 0 while the user types on.
    if (const auto z = ZoomFromTypedText(text)) view_->setZoom(*z);
}

void PreviewWindow::ChoosePage(const std::string& text)
{
    if (filling_ || !doc_) return;
    const PageRange range = PreviewRange(doc_->PageCount(), options_.StartingPageNumber, options_.EndingPageNumber);
    if (const auto page = PageFromBoxText(text, range, options_.StartingPageNumber)) {
        // The view is set directly, since ShowPage would rewrite the box under the user's typing.
        // On the way to 12 the 1 may already turn the page, yet the box still reads 1 and takes
        // the 2.
        view_->setPage(*page);
        UpdateTools();
    }
}

void PreviewWindow::ClickPage(int button) { SetZoom(ZoomAfterClick(view_->zoom(), button)); }

void PreviewWindow::PageKey(bool down) { ClickTool(down ? "ToolNextPage" : "ToolPreviousPage"); }

int PreviewWindow::ShownPage() const { return view_->page(); }
int PreviewWindow::Zoom() const { return view_->zoom(); }
std::string PreviewWindow::PageBoxText() const { return tools_["ToolPageNumber"].Text(); }
std::string PreviewWindow::ReportBoxText() const { return tools_["ToolReportName"].Text(); }

std::vector<std::string> PreviewWindow::PageBoxList() const { return tools_["ToolPageNumber"].List(); }

std::vector<std::string> PreviewWindow::ReportBoxList() const { return tools_["ToolReportName"].List(); }

bool PreviewWindow::ToolEnabled(const std::string& name) const
{
    // A name the toolbar does not know counts as disabled.
    const toolbar::Tool* t = tools_.tool(name);
    return t && t->Enabled();
}

std::string PreviewWindow::PageText() const { return doc_ ? doc_->PageText(ShownPage()) : std::string(); }

// The window keeps the ownership. Recompose gives up its share of the document, so a caller must
// not hold the pointer across one; it is null before the first composition.
const pagecanvas::Document* PreviewWindow::Document() const { return doc_.get(); }

}  // namespace quella
