/*
 * Builds the report options window, two tabs of settings beside a small preview, and moves the
 * settings between controls and stored options. On load the service's options are copied to
 * fields_ and form_state_ and from there into the controls; Store takes the way back, and
 * compositions are made from fields_. Edits mostly just mark the preview out of date, and moving
 * the mouse over the tabs or the preview then recomposes it if auto refresh is on. Controls are
 * found by object name, so the names in the tables must match those used in the lookups.
 */
#include "reports/windows/report_options_window.h"
#include "platform/forms/keys.h"
#include "platform/forms/plain_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/ui/color_picker.h"
#include "components/ui/color_selector.h"
#include "formhelpers/fieldfilters.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "platform/pictures/picture_file.h"
#include "project/numbers.h"
#include "project/paths.h"
#include "reports/report_paging.h"
#include "services/color_handler.h"

namespace quella {

namespace {

using Check = std::int16_t ReportOptions::*;

// One row ties a check box to its option through a pointer to member, so the same table builds the
// box, fills it and reads it back. The name is the key for Check().
struct CheckRow {
    const char* name;
    const char* caption;
    Check member;
};

// The order sets the place in the frame, two to a row: the fourth entry, index 3, lands in row 1,
// column 1.
const CheckRow InputChecks[] = {
    {"chkTitlePage", "Title Page", &ReportOptions::chkTitlePage},
    {"chkGeneralProjectData", "General Project Data", &ReportOptions::chkGeneralProjectData},
    {"chkInputPipeFittingData", "Input Pipe Fitting Data", &ReportOptions::chkInputPipeFittingData},
    {"chkInputNodeData", "Input Node Data", &ReportOptions::chkInputNodeData},
    {"chkInputPipeData", "Input Pipe Data", &ReportOptions::chkInputPipeData},
    {"chkInputPumpData", "Input Pump Curve Data", &ReportOptions::chkInputPumpData},
};
const CheckRow OutputChecks[] = {
    {"chkOutputNodeGroup", "Output Node Group", &ReportOptions::chkOutputNodeGroup},
    {"chkOutputPipeData", "Output Pipe Data", &ReportOptions::chkOutputPipeData},
    {"chkHydraulicGraph", "Hydraulic Graph", &ReportOptions::chkHydraulicGraph},
    {"chkOutputSprinkler", "Output Sprinkler", &ReportOptions::chkOutputSprinkler},
    {"chkOutputSummary", "Output Summary", &ReportOptions::chkOutputSummary},
};
// chkPrintLogo is in this table so that it is read and stored with the others, although
// BuildOtherTab places it in the logo frame and not under General.
const CheckRow GeneralChecks[] = {
    {"chkAutoRefresh", "Auto refresh Print Preview", &ReportOptions::chkAutoRefresh},
    {"chkPageNumbers", "Print page numbers", &ReportOptions::PrintPageNumbers},
    {"chkDate", "Print date in footer", &ReportOptions::PrintDate},
    {"chkFilename", "Print filename in footer", &ReportOptions::PrintFileName},
    {"chkColorGraphs", "Color Graphs", &ReportOptions::chkColorGraphs},
    {"chkPrintLogo", "Print Logo on Title Report", &ReportOptions::chkPrintLogo},
};

// The order must match the labels in BuildOtherTab, which pairs the two lists by index.
const char* const NumberBoxes[] = {"txtStartingPageNo", "txtEndingPageNo", "txtLineSpacing"};

// Up, down and Enter between the three number boxes.
struct FocusRow {
    const char* box;
    const char* up;
    const char* down;
};
// The moves form a ring: down from the last box leads to the first, and up from the first to the
// last.
const FocusRow FocusMoves[] = {
    {"txtStartingPageNo", "txtLineSpacing", "txtEndingPageNo"},
    {"txtEndingPageNo", "txtStartingPageNo", "txtLineSpacing"},
    {"txtLineSpacing", "txtEndingPageNo", "txtStartingPageNo"},
};

QColor Q(pagecanvas::Color c) { return QColor(pagecanvas::RedOf(c), pagecanvas::GreenOf(c), pagecanvas::BlueOf(c)); }

// Key and mouse traffic of the window's widgets, back to the window.
class Watcher final : public QObject {
public:
    // A result of true stops the event and false lets the widget have it; with no handler set,
    // everything passes.
    std::function<bool(QObject*, QEvent*)> handle;
    bool eventFilter(QObject* o, QEvent* e) override { return handle ? handle(o, e) : false; }
};

}  // namespace

// Only the widgets are made here. The options are read each time the form loads, in OnLoad.
ReportOptionsWindow::ReportOptionsWindow(ReportService& service, ReportOptionsLinks links)
    : service_(service),
      links_(std::move(links)),
      form_(service.context().screen, "frmReportOptions"),
      host_(service.context(), nullptr)
{
    Build();
}

ReportOptionsWindow::~ReportOptionsWindow() = default;

// Gives null for an unknown name. The loops over the tables use the result unchecked, so each row
// of a table needs a check box built under its name.
QCheckBox* ReportOptionsWindow::Check(const std::string& name) const
{
    return form_.clientWidget()->findChild<QCheckBox*>(QString::fromStdString(name));
}

QLineEdit* ReportOptionsWindow::Box(const std::string& name) const
{
    return form_.clientWidget()->findChild<QLineEdit*>(QString::fromStdString(name));
}

// The steps depend on each other: the viewport comes before the content placed in it, the content
// before its smallest size is measured, and the preview before the watcher is installed on view_.
void ReportOptionsWindow::Build()
{
    form_.setCaption("Report Options");
    // Laid out with plain widgets: colours applied later reach them too.
    form_.clientWidget()->setProperty(ColorHandler::PaintsPlainWidgets, true);
    form_.setKeyPreview(true);
    QWidget* client = form_.clientWidget();
    vp_ = formhelpers::AddViewPortControls(owned_, form_);
    content_ = new QWidget(vp_.view->clientWidget());
    auto* row = new QHBoxLayout(content_);
    tabs_ = new QTabWidget(content_);
    tabs_->setObjectName("TabReports");
    // Reports has to stay the first tab, since the help topic is chosen by the tab index: 28 for
    // index 0, otherwise 29.
    tabs_->addTab(BuildReportsTab(), "Reports");
    tabs_->addTab(BuildOtherTab(), "Other Options");
    row->addWidget(tabs_, 3);
    row->addWidget(BuildPreview(), 2);
    // The picture at its smallest: what the layout needs, and no less than the window's opening size.
    const QSize least = content_->minimumSizeHint().expandedTo(QSize(980, 560));
    const double leastW = forms::twipsFromPixelsX(least.width()), leastH = forms::twipsFromPixelsY(least.height());
    vp_.port->Move(0, 0, leastW, leastH);
    vp_.view->Move(0, 0, leastW, leastH);
    content_->setGeometry(0, 0, least.width(), least.height());
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    // When the viewport grows, the content is stretched to fill it.
    viewPort_->setGrowing([this] { content_->resize(vp_.view->clientWidget()->size()); });

    auto* watcher = new Watcher;
    watcher->setParent(client);
    watcher->handle = [this](QObject* o, QEvent* e) {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::HoverMove || e->type() == QEvent::Enter) {
            if (o == tabs_ || o == view_ || o == view_->widget() || (o->parent() && o->parent() == tabs_))
                MouseOverTabs();
        }
        // The watcher only looks on, so the tabs and the view still handle their own mouse events.
        return false;
    };
    tabs_->setMouseTracking(true);
    tabs_->installEventFilter(watcher);
    view_->installEventFilter(watcher);

    form_.Load += [this] { OnLoad(); };
    form_.QueryUnload += [this](int&, forms::UnloadMode) {
        if (links_.closing) links_.closing();
    };
    // The controls are still there at this point, so edits not yet used for a preview are stored
    // as the window closes.
    form_.Unload += [this](int&) {
        Store();
        if (service_.context().links.leaveUnitSwitchList) service_.context().links.leaveUnitSwitchList(this);
    };
    const auto helpContext = [this] {
        if (links_.setHelpContext) links_.setHelpContext(tabs_->currentIndex() == 0 ? 28 : 29);
    };
    form_.Activate += [this, helpContext] {
        if (service_.context().links.setActiveUnitSwitchWindow)
            service_.context().links.setActiveUnitSwitchWindow(this);
        // A project may have been opened or closed while another window was active.
        EnableReportTools(HasProject());
        helpContext();
    };
    QObject::connect(tabs_, &QTabWidget::currentChanged, client, [helpContext](int) { helpContext(); });
    // The main toolbar's shortcuts work here as in every window (F1 its help
    // topic); Ctrl+V stays with the box that has the focus.
    form_.KeyDown += [this](int& keyCode, int shift) {
        const auto& forward = service_.context().links.forwardKeyDown;
        if (!forward || (keyCode == 86 && shift == forms::ShiftState::Ctrl)) return;
        // The shortcut handler gets copies, so a key it does not take goes on to the box with its
        // code and shift state unchanged.
        int k = keyCode, s = shift;
        if (forward(k, s)) keyCode = 0;
    };
}

QWidget* ReportOptionsWindow::BuildReportsTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Builds one frame of check boxes with its Mark and Clear links. The index goes on to Mark(),
    // where 0 means the input table and anything else the output table.
    auto frame = [&](const char* caption, const CheckRow* rows, std::size_t count, int index) {
        auto* box = new QGroupBox(caption, page);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        auto* grid = new QGridLayout(box);
        for (std::size_t i = 0; i < count; ++i) {
            auto* c = new QCheckBox(rows[i].caption, box);
            c->setObjectName(rows[i].name);
            // The check boxes would take the bold font over from the group box, so each is set
            // back to normal weight.
            QFont normal = box->font();
            normal.setBold(false);
            c->setFont(normal);
            if (std::string(rows[i].name) == "chkInputPipeFittingData") c->setEnabled(false);
            // The clicked signal comes from the user only, not from setChecked, so filling the
            // controls does not mark the preview out of date. Mark() has to do that itself for the
            // same reason.
            QObject::connect(c, &QCheckBox::clicked, c, [this] { SetOutOfDate(); });
            grid->addWidget(c, static_cast<int>(i / 2), static_cast<int>(i % 2));
        }
        auto* links = new QHBoxLayout;
        for (bool mark : {true, false}) {
            auto* l = new QLabel(QString("<a href='#'>%1</a>").arg(mark ? "Mark" : "Clear"), box);
            l->setObjectName(QString(mark ? "lblMark%1" : "lblClear%1").arg(index));
            QObject::connect(l, &QLabel::linkActivated, l, [this, index, mark] { Mark(index, mark); });
            links->addWidget(l);
        }
        links->addStretch();
        // Row 99 puts the links below the check boxes however many rows the table fills; the empty
        // rows between take up no height.
        grid->addLayout(links, 99, 0, 1, 2);
        layout->addWidget(box);
    };
    frame("Input Data - Print the Following:", InputChecks, std::size(InputChecks), 0);
    frame("Output Data - Print the Following:", OutputChecks, std::size(OutputChecks), 1);
    layout->addStretch();
    return page;
}

// Two watchers do the work of this tab: one tells clicks on a sample's caption from clicks on its
// shade, the other filters the keys of the number boxes. They belong to their group boxes and go
// with them.
QWidget* ReportOptionsWindow::BuildOtherTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* styles = new QGroupBox("Fonts && Colors", page);
    auto* sl = new QVBoxLayout(styles);
    auto* instructions = new QLabel("Click on an item below to change its font or color.", styles);
    instructions->setObjectName("lblInstructions");
    sl->addWidget(instructions);
    auto* watcher = new Watcher;
    watcher->setParent(styles);
    const char* captions[] = {"Main Header", "Secondary Header", "Body"};
    for (int i = 0; i < 3; ++i) {
        auto* s = new QLabel(captions[i], styles);
        s->setObjectName(QString("lblReport%1").arg(i));
        s->setProperty(ColorHandler::KeepOwnColors, true);  // it shows the style's own colours
        s->setAutoFillBackground(true);
        s->setMouseTracking(true);
        if (i < 2) s->setFrameShape(QFrame::Box);
        s->installEventFilter(watcher);
        samples_[static_cast<std::size_t>(i)] = s;
        // Body is only as wide as its text, while the two headers stretch across the frame and so
        // leave an area of shade to click beside the caption.
        sl->addWidget(s, 0, i == 2 ? Qt::AlignLeft : Qt::Alignment());
    }
    watcher->handle = [this](QObject* o, QEvent* e) {
        for (int i = 0; i < 3; ++i) {
            QLabel* s = samples_[static_cast<std::size_t>(i)];
            if (o != s) continue;
            // The caption's width divides the label. At 90 pixels, a release at x 40 opens the
            // font dialog and one at x 200 the colour choice, which ClickSample ignores for Body.
            const int captionWidth = QFontMetrics(s->font()).horizontalAdvance(s->text()) + s->contentsMargins().left();
            if (e->type() == QEvent::MouseMove) {
                const double x = static_cast<QMouseEvent*>(e)->position().x();
                const char* names[] = {"Main Header", "Secondary Header", "Body"};
                s->setToolTip(i < 2 && x > captionWidth ? QString("%1 Backcolor").arg(names[i])
                                                        : QString("%1 Font").arg(names[i]));
            } else if (e->type() == QEvent::MouseButtonRelease) {
                ClickSample(i, static_cast<QMouseEvent*>(e)->position().x() < captionWidth);
                // The release is used up by the click; the other events of a sample go on to the
                // label.
                return true;
            }
        }
        return false;
    };
    auto* defaults = new QPushButton("&Show Default", styles);
    defaults->setObjectName("btnShowDefaultFonts");
    QObject::connect(defaults, &QPushButton::clicked, defaults, [this] { ShowDefaultStyles(); });
    sl->addWidget(defaults, 0, Qt::AlignLeft);
    pickerShared_ = std::make_unique<ColorPickerShared>(service_.context().dialogs);
    picker_ = new ColorPicker(*pickerShared_, styles);
    picker_->setObjectName("cpkReport");
    picker_->setProperty(ColorHandler::KeepOwnColors, true);
    // The picker serves only to bring up its colour selector: it stays a hidden single pixel until
    // ClickSample moves it beside a caption.
    picker_->resize(1, 1);
    picker_->hide();
    QObject::connect(picker_, &ColorPicker::ColorSelected, picker_, [this](int& c) { ChooseSampleColor(c); });
    layout->addWidget(styles);

    auto* general = new QGroupBox("General", page);
    auto* gl = new QGridLayout(general);
    int r = 0;
    for (const CheckRow& c : GeneralChecks) {
        // The logo frame below makes this one. A second box of the same name would leave Check()
        // with two candidates.
        if (std::string(c.name) == "chkPrintLogo") continue;
        auto* box = new QCheckBox(c.caption, general);
        box->setObjectName(c.name);
        gl->addWidget(box, r++, 0, 1, 2);
    }
    const char* labels[] = {"Starting page no.:", "Ending page no.:", "Line spacing:"};
    auto* keys = new Watcher;
    keys->setParent(general);
    const auto told = formhelpers::WholeNumberTyping(service_.context().screen, service_.context().state.DecimalChar);
    keys->handle = [this, told](QObject* o, QEvent* e) {
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box) return false;
        if (e->type() == QEvent::KeyRelease) {
            // A held key can send repeated releases; counting those would let MoveFocusKey act
            // again while the key is still down.
            if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) keyIsDown_ = false;
            return false;
        }
        if (e->type() == QEvent::InputMethod) {
            // What an input method commits is typed: its digits go in, nothing else.
            QString digits;
            // A commit of "12a" puts in "12". The event is consumed even when no digit is left, so
            // the box never inserts the text itself.
            for (const QChar c : static_cast<QInputMethodEvent*>(e)->commitString())
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
            if (!digits.isEmpty()) box->insert(digits);
            return true;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // These keys are taken from the box: they move the focus, and Enter goes no further into
        // the window.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            MoveFocusKey(box->objectName().toStdString(), key, k->isAutoRepeat());
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
            key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        // Only the digits go in; Backspace and Ctrl+V are discarded too. A key
        // types what it types in every other box: Alt with a key types nothing,
        // AltGr types its character.
        const int ch = forms::charCodeOf(*k);
        // A 7 goes in and is passed to told as accepted; an x is held back and passed as refused.
        // Control codes, those below 32, are held back without a word to told.
        const bool refused = !(ch >= '0' && ch <= '9');
        if (ch >= 32) told(static_cast<char32_t>(ch), refused);
        return refused;
    };
    for (int i = 0; i < 3; ++i) {
        gl->addWidget(new QLabel(labels[i], general), r, 0);
        auto* box = new QLineEdit(general);
        box->setObjectName(NumberBoxes[i]);
        // The box's own menu offers Paste, which would bypass the key filter.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->installEventFilter(keys);
        // This signal is for edits by the user, so the setText calls in ReadIntoControls, Store
        // and LeaveBox do not mark the preview out of date.
        QObject::connect(box, &QLineEdit::textEdited, box, [this] { SetOutOfDate(); });
        // The filter keeps Enter from the box, so it is the loss of focus that brings this about.
        // The name is captured as a copy, as the handler outlives this loop.
        QObject::connect(box, &QLineEdit::editingFinished, box,
                         [this, name = std::string(NumberBoxes[i])] { LeaveBox(name); });
        gl->addWidget(box, r++, 1);
    }
    layout->addWidget(general);

    auto* logoFrame = new QGroupBox(page);
    auto* ll = new QGridLayout(logoFrame);
    auto* printLogo = new QCheckBox("Print Logo on Title Report", logoFrame);
    printLogo->setObjectName("chkPrintLogo");
    QFont bold = printLogo->font();
    bold.setBold(true);
    printLogo->setFont(bold);
    ll->addWidget(printLogo, 0, 0, 1, 3);
    auto* fileLabel = new QLabel("&Filename", logoFrame);
    fileLabel->setObjectName("lblLogoFileName");
    ll->addWidget(fileLabel, 1, 0);
    logo_ = new QLineEdit(logoFrame);
    logo_->setObjectName("txtTitlePageLogo");
    // Read only and without focus, the path changes through BrowseLogo or when the stored options
    // are read in.
    logo_->setReadOnly(true);
    logo_->setStyleSheet("background-color: #FFFFC0;");
    logo_->setFocusPolicy(Qt::NoFocus);
    ll->addWidget(logo_, 1, 1);
    auto* browse = new QPushButton("Browse", logoFrame);
    browse->setObjectName("btnLogoFileBrowse");
    QObject::connect(browse, &QPushButton::clicked, browse, [this] { BrowseLogo(); });
    ll->addWidget(browse, 1, 2);
    fileLabel->setBuddy(browse);  // the locked path box passes the focus on to Browse
    logoPicture_ = new QLabel(logoFrame);
    logoPicture_->setObjectName("imgTitlePageLogo");
    logoPicture_->setFixedSize(120, 60);
    logoPicture_->setScaledContents(true);
    ll->addWidget(logoPicture_, 2, 1);
    // The picture label must exist before this runs, as it is reached through the member; the
    // label and the button are captured as pointers.
    auto enableLogo = [this, fileLabel, browse](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(fileLabel), static_cast<QWidget*>(logo_),
                           static_cast<QWidget*>(browse), static_cast<QWidget*>(logoPicture_)})
            w->setEnabled(on);
    };
    // Two signals on purpose: toggled also follows changes made by code and keeps the logo
    // controls in step, while clicked marks the preview out of date for the user's own clicks
    // alone.
    QObject::connect(printLogo, &QCheckBox::toggled, printLogo, enableLogo);
    QObject::connect(printLogo, &QCheckBox::clicked, printLogo, [this] { SetOutOfDate(); });
    layout->addWidget(logoFrame);
    layout->addStretch();
    return page;
}

QWidget* ReportOptionsWindow::BuildPreview()
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The band "Preview Toolbar", in two rows beside the small preview.
    auto* bar = new QWidget(frame);
    bar->setObjectName("Preview Toolbar");
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    // The lambda below works on both by reference: each tool takes the next column, and setting
    // row and column again starts the second line, whose third cell holds the page box.
    int column = 0, row = 0;
    auto add = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setAutoRaise(true);
        grid->addWidget(b, row, column++);
        QObject::connect(b, &QToolButton::clicked, b, [this, n = std::string(name)] { ClickTool(n); });
    };
    add("ToolRefresh", "Refresh");
    add("ToolPreviewReports", "Preview Reports");
    add("ToolPrintReports", "Print Reports");
    row = 1, column = 0;
    add("ToolPreviousPage", "Previous Page");
    add("ToolNextPage", "Next Page");
    auto* label = new QLabel("Page:", bar);
    label->setObjectName("lblPage");
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(label);
    page_ = new QComboBox(bar);
    page_->setObjectName("ToolPageNumber");
    page_->setEditable(true);
    // A typed page number must not become a new entry in the list.
    page_->setInsertPolicy(QComboBox::NoInsert);
    // A page is a whole number, typed as into a number box.
    forms::TypeAsABox(*page_, forms::IsDigitCharacter,
                      formhelpers::WholeNumberTyping(service_.context().screen, service_.context().state.DecimalChar));
    pageRow->addWidget(page_, 1);
    grid->addLayout(pageRow, 1, 2);
    // The signals used here come from the user alone, so ShowPage and Refresh can change the box
    // without being called back through ChoosePage.
    QObject::connect(page_, qOverload<int>(&QComboBox::activated), page_,
                     [this](int i) { ChoosePage(page_->itemText(i).toStdString()); });
    QObject::connect(page_->lineEdit(), &QLineEdit::textEdited, page_,
                     [this](const QString& t) { ChoosePage(t.toStdString()); });
    layout->addWidget(bar);
    view_ = new pagecanvas::PageView(service_.fonts(), frame);
    view_->setObjectName("vsPreview");
    view_->setMinimumSize(260, 340);
    layout->addWidget(view_, 1);
    return frame;
}

// Loads the form if needed, places it and fits it into the owner. Loading runs OnLoad, which
// clears sized_, so the full sizing is done once for each load; a further call on a loaded form
// only places it again and brings it forward.
void ReportOptionsWindow::Open(QWidget* owner)
{
    forms::Screen& screen = service_.context().screen;
    screen.setMousePointer(forms::Pointer::Default);
    if (!form_.isLoaded()) {
        if (service_.context().links.mdiHost) form_.setOwner(service_.context().links.mdiHost);
        form_.load();
    }
    QWidget* w = form_.widget();
    if (!sized_) w->resize(content_->size());
    // Centred over the owner, kept on the screen.
    QRect area = owner ? owner->frameGeometry() : QRect();
    // Without an owner the window is centred on the primary screen.
    if (!area.isValid() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint topLeft = area.center() - QPoint(w->width() / 2, w->height() / 2);
    if (QGuiApplication::primaryScreen()) {
        const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
        // The inner maximum keeps the upper limit from falling below the lower one, which
        // std::clamp requires. On a screen from 0 to 1919 a window 980 wide may start at 0 to 939;
        // one 2000 wide would give -81 and so starts at 0.
        topLeft.setX(
            std::clamp(topLeft.x(), screenArea.left(), std::max(screenArea.left(), screenArea.right() - w->width())));
        topLeft.setY(
            std::clamp(topLeft.y(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() - w->height())));
    }
    w->move(topLeft);
    form_.Show();
    if (!sized_) {
        // Sized once it has its frame: the whole picture, then what the main window has room for.
        sized_ = true;
        // The flag is already set here, so if an event handled now leads back into Open, the
        // sizing is not begun a second time.
        forms::DoEvents();
        viewPort_->SetUpViewPort();
    }
    // Done at each opening, as the owner may have been moved or resized since the last one.
    if (owner) {
        const QRect room = owner->frameGeometry();
        viewPort_->FitWithin(forms::twipsFromPixelsX(room.x()), forms::twipsFromPixelsY(room.y()),
                             forms::twipsFromPixelsX(room.width()), forms::twipsFromPixelsY(room.height()));
    }
    w->raise();
    // The mini preview opens at page width, measured once the window has its size.
    view_->setZoom(view_->pageWidthZoom());
}

// The controls must be filled before Refresh, which starts by storing what they show; the other
// way round, the options would be overwritten with the state of unfilled controls.
void ReportOptionsWindow::OnLoad()
{
    sized_ = false;
    if (service_.context().links.joinUnitSwitchList) service_.context().links.joinUnitSwitchList(this);
    if (ColorHandler* colors = service_.context().links.colors) colors->SetFormColorsCLASS(form_);
    fields_ = service_.Options();
    form_state_ = FormFromOptions(fields_);
    ReadIntoControls();
    outOfDate_ = false;
    EnableReportTools(HasProject());
    Refresh(true);
}

// While reading_ is set, LeaveBox and MouseOverTabs do nothing, so neither can act on controls
// that are only half filled.
void ReportOptionsWindow::ReadIntoControls()
{
    reading_ = true;
    const ReportOptions& c = form_state_.checks;
    for (const CheckRow* rows : {InputChecks, OutputChecks}) {
        const std::size_t n = rows == InputChecks ? std::size(InputChecks) : std::size(OutputChecks);
        // Only the value 1 shows as checked; anything else counts as off and is stored as 0 by
        // ControlsIntoForm.
        for (std::size_t i = 0; i < n; ++i) Check(rows[i].name)->setChecked(c.*rows[i].member == 1);
    }
    for (const CheckRow& r : GeneralChecks) Check(r.name)->setChecked(c.*r.member == 1);
    Box("txtStartingPageNo")->setText(QString::fromStdString(form_state_.startText));
    Box("txtEndingPageNo")->setText(QString::fromStdString(form_state_.endText));
    Box("txtLineSpacing")->setText(QString::fromStdString(form_state_.spacingText));
    logo_->setText(QString::fromStdString(form_state_.logoText));
    const bool logoOn = Check("chkPrintLogo")->isChecked();
    // setChecked sends no signal when the state stays the same, so it is sent by hand; otherwise
    // the logo controls could keep the wrong enabled state.
    Check("chkPrintLogo")->toggled(logoOn);
    UpdateLogo();
    for (int i = 0; i < 3; ++i) UpdateSample(i);
    reading_ = false;
}

// The reverse of ReadIntoControls, except for the style samples: those are changed in form_state_
// directly and need no reading back.
void ReportOptionsWindow::ControlsIntoForm()
{
    ReportOptions& c = form_state_.checks;
    for (const CheckRow* rows : {InputChecks, OutputChecks}) {
        const std::size_t n = rows == InputChecks ? std::size(InputChecks) : std::size(OutputChecks);
        for (std::size_t i = 0; i < n; ++i) c.*rows[i].member = Check(rows[i].name)->isChecked() ? 1 : 0;
    }
    for (const CheckRow& r : GeneralChecks) c.*r.member = Check(r.name)->isChecked() ? 1 : 0;
    form_state_.startText = Box("txtStartingPageNo")->text().toStdString();
    form_state_.endText = Box("txtEndingPageNo")->text().toStdString();
    form_state_.spacingText = Box("txtLineSpacing")->text().toStdString();
    form_state_.logoText = logo_->text().toStdString();
}

// Brings the controls into form_state_ and passes it on with fields_ and the settings.
// Compositions use fields_, so code that wants the user's latest edits in a report calls this
// first.
void ReportOptionsWindow::Store()
{
    ControlsIntoForm();
    StoreReportOptions(service_.context().settings, form_state_, fields_);
    reading_ = true;
    // The boxes are written again from form_state_ after storing, so they show the texts it holds
    // at that point.
    Box("txtStartingPageNo")->setText(QString::fromStdString(form_state_.startText));
    Box("txtEndingPageNo")->setText(QString::fromStdString(form_state_.endText));
    Box("txtLineSpacing")->setText(QString::fromStdString(form_state_.spacingText));
    reading_ = false;
}

// Stores the controls, composes the report and starts the small preview over at page width on the
// first page of the range. ComposeReport, by contrast, keeps the shown page.
void ReportOptionsWindow::Refresh(bool userCommand)
{
    // Without a project there is no report to compose.
    if (!HasProject()) return;
    forms::Screen& screen = service_.context().screen;
    screen.setMousePointer(forms::Pointer::Hourglass);
    Store();
    // The refresh set off by the mouse passes false and does not arm the warning.
    if (userCommand) host_.ArmWarning();
    doc_ = service_.Compose(host_, fields_);
    ++compositions_;
    view_->setDocument(doc_);
    view_->setZoom(view_->pageWidthZoom());
    const PageRange range = PreviewRange(doc_->PageCount(), fields_.StartingPageNumber, fields_.EndingPageNumber);
    page_->clear();
    // The list runs from 1 in box numbers; ChoosePage turns an entry back into a document page.
    for (int n = 1; n <= PageBoxNumber(range.last, fields_.StartingPageNumber); ++n) page_->addItem(QString::number(n));
    ShowPage(range.first);
    screen.setMousePointer(forms::Pointer::Default);
}

void ReportOptionsWindow::LetProjectGo()
{
    // With no document, ShowPage and ChoosePage return at once. The view has to be given null as
    // well, or it would be left with the pages of the closed project.
    doc_.reset();
    view_->setDocument(nullptr);
    page_->clear();
    auto* bar = form_.clientWidget()->findChild<QWidget*>("Preview Toolbar");
    for (const char* tool : {"ToolPreviousPage", "ToolNextPage"})
        if (auto* b = bar ? bar->findChild<QToolButton*>(tool) : nullptr) b->setEnabled(false);
    EnableReportTools(false);
}

// Covers only the tools that need a project; Previous Page and Next Page depend on the shown page
// and are set in ShowPage and ChoosePage.
void ReportOptionsWindow::EnableReportTools(bool projectOpen)
{
    auto* bar = form_.clientWidget()->findChild<QWidget*>("Preview Toolbar");
    for (const char* tool : {"ToolRefresh", "ToolPreviewReports", "ToolPrintReports"})
        if (auto* b = bar ? bar->findChild<QToolButton*>(tool) : nullptr) b->setEnabled(projectOpen);
}

// Used when the unit system is switched. It does not store the controls, so the preview follows
// fields_ as last stored, and no warning is armed.
void ReportOptionsWindow::ComposeReport()
{
    const int keep = ShownPage();
    doc_ = service_.Compose(host_, fields_);
    view_->setDocument(doc_);
    ShowPage(keep);
}

void ReportOptionsWindow::ShowPreviewPage(int page) { ShowPage(page); }

void ReportOptionsWindow::ShowPage(int page)
{
    if (!doc_) return;
    const PageRange range = PreviewRange(doc_->PageCount(), fields_.StartingPageNumber, fields_.EndingPageNumber);
    // Any page may be asked for: in a range of 3 to 8, page 9 shows 8 and page 2 shows 3.
    view_->setPage(std::clamp(page, range.first, range.last));
    const QString text = QString::number(PageBoxNumber(view_->page(), fields_.StartingPageNumber));
    // Setting the same text again would disturb the cursor and selection of someone typing in the
    // box.
    if (page_->lineEdit()->text() != text) page_->setEditText(text);
    const PagingState s = PagingFor(view_->page(), range, doc_->PageCount());
    auto* bar = form_.clientWidget()->findChild<QWidget*>("Preview Toolbar");
    bar->findChild<QToolButton*>("ToolPreviousPage")->setEnabled(s.previous);
    bar->findChild<QToolButton*>("ToolNextPage")->setEnabled(s.next);
}

int ReportOptionsWindow::ShownPage() const { return view_->page(); }

std::vector<std::string> ReportOptionsWindow::PageBoxList() const
{
    std::vector<std::string> out;
    for (int i = 0; i < page_->count(); ++i) out.push_back(page_->itemText(i).toStdString());
    return out;
}

std::string ReportOptionsWindow::PageBoxText() const { return page_->currentText().toStdString(); }

void ReportOptionsWindow::ClickTool(const std::string& name)
{
    if (name == "ToolRefresh") {
        Refresh(true);
    } else if (name == "ToolPreviousPage") {
        // No check against the range is needed, as ShowPage limits the page at both ends.
        ShowPage(ShownPage() - 1);
    } else if (name == "ToolNextPage") {
        ShowPage(ShownPage() + 1);
    } else if (name == "ToolPreviewReports") {
        // Stored first, so the settings hold the options now shown by the time the preview window
        // is called up.
        Store();
        if (links_.showPreview) links_.showPreview();
    } else if (name == "ToolPrintReports") {
        if (!HasProject()) return;
        const auto& links = service_.context().links;
        if (!links.printSetup) return;
        const auto setup = links.printSetup();
        // A cancelled set-up ends here, before anything is stored or composed.
        if (!setup) return;
        // The options as now shown, composed afresh.
        Store();
        host_.ArmWarning();
        // The printed document is a local one; the small preview keeps its own document and page.
        const auto doc = service_.Compose(host_, fields_);
        const int last = PrintRangeLast(doc->PageCount(), fields_.StartingPageNumber, fields_.EndingPageNumber);
        service_.Print(*doc, *setup, fields_.StartingPageNumber, last);
    }
}

void ReportOptionsWindow::ChoosePage(const std::string& text)
{
    if (!doc_) return;
    const PageRange range = PreviewRange(doc_->PageCount(), fields_.StartingPageNumber, fields_.EndingPageNumber);
    if (const auto page = PageFromBoxText(text, range, fields_.StartingPageNumber)) {
        // The view is set directly and the box text left alone, so a number can be typed digit by
        // digit. Text that gives no page changes nothing.
        view_->setPage(*page);
        const PagingState s = PagingFor(view_->page(), range, doc_->PageCount());
        auto* bar = form_.clientWidget()->findChild<QWidget*>("Preview Toolbar");
        bar->findChild<QToolButton*>("ToolPreviousPage")->setEnabled(s.previous);
        bar->findChild<QToolButton*>("ToolNextPage")->setEnabled(s.next);
    }
}

void ReportOptionsWindow::MouseOverTabs()
{
    // Mouse moves come in streams, so the cheap flags are tested first and most moves end here. A
    // composition needs a loaded form, a pending change and auto refresh switched on.
    if (reading_ || !form_.isLoaded() || !outOfDate_ || !Check("chkAutoRefresh")->isChecked()) return;
    Refresh(false);
    outOfDate_ = false;
}

void ReportOptionsWindow::Mark(int frame, bool mark)
{
    const CheckRow* rows = frame == 0 ? InputChecks : OutputChecks;
    const std::size_t n = frame == 0 ? std::size(InputChecks) : std::size(OutputChecks);
    // setChecked does not send clicked, so the boxes do not report the change; the single call
    // after the loop does it for the whole frame.
    for (std::size_t i = 0; i < n; ++i) Check(rows[i].name)->setChecked(mark);
    SetOutOfDate();
}

// Sends real key events, one press and one release for each character, so the text passes the same
// filter as typing at the keyboard. Characters the filter refuses do not arrive in the box.
void ReportOptionsWindow::TypeInto(const std::string& name, const std::string& text)
{
    QLineEdit* box = Box(name);
    if (!box) return;
    box->setFocus();
    for (char ch : text) {
        const int key = ch == '\b' ? Qt::Key_Backspace : (ch >= '0' && ch <= '9') ? Qt::Key_0 + (ch - '0') : ch;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch == '\b' ? QString() : QString(QChar(ch)));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch == '\b' ? QString() : QString(QChar(ch)));
        // The release matters too: it clears keyIsDown_ in the filter. Sent events are handled
        // before the call returns, so they can live on the stack.
        QApplication::sendEvent(box, &release);
    }
}

bool ReportOptionsWindow::PasteInto(const std::string& name, const std::string& text)
{
    QLineEdit* box = Box(name);
    if (!box) return false;
    // A pasted number box takes a whole number of 0 to 32767, nothing else.
    const std::string t = Trim(text);
    // The tests before std::stoi keep it from throwing: only digits, and no more than five. So
    // 32767 passes, 40000 fails on its value, and 000012 fails on its six characters.
    bool ok =
        !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() <= 5 && std::stoi(t) <= 32767;
    // A refused paste empties the box; it does not bring back the earlier number.
    box->setText(ok ? QString::fromStdString(t) : QString());
    if (ok) SetOutOfDate();
    return ok;
}

// Tidies a number box when it is left: a text that is no number, or a number outside 0 to 32767
// such as 40000, becomes 0, and an accepted one is rewritten as a whole number.
void ReportOptionsWindow::LeaveBox(const std::string& name)
{
    QLineEdit* box = Box(name);
    if (!box || reading_) return;
    const auto v = ParseLocaleNumber(Trim(box->text().toStdString()), service_.context().state.DecimalChar);
    const bool good = v && *v >= 0 && *v <= 32767;
    box->setText(good ? QString::number(static_cast<int>(RoundHalfEven(*v))) : QString("0"));
}

std::string ReportOptionsWindow::BoxText(const std::string& name) const
{
    QLineEdit* box = Box(name);
    return box ? box->text().toStdString() : std::string();
}

void ReportOptionsWindow::MoveFocusKey(const std::string& name, int key, bool autoRepeat)
{
    // A held key acts once.
    if (autoRepeat || keyIsDown_) return;
    // Stays set until a release comes in. That release may reach the box just given the focus,
    // which works because the three boxes share one filter and one flag.
    keyIsDown_ = true;
    for (const FocusRow& r : FocusMoves) {
        if (name != r.box) continue;
        // Enter counts as down: in txtEndingPageNo it leads to txtLineSpacing.
        const char* target = key == Qt::Key_Up ? r.up : r.down;
        if (QLineEdit* b = Box(target)) b->setFocus();
    }
}

std::string ReportOptionsWindow::FocusedBox() const
{
    for (const char* name : NumberBoxes)
        if (form_.widget()->focusWidget() == Box(name)) return name;
    // The focus is on none of the number boxes.
    return {};
}

void ReportOptionsWindow::UpdateSample(int i)
{
    QLabel* s = samples_[static_cast<std::size_t>(i)];
    const StyleSample& v = form_state_.samples[static_cast<std::size_t>(i)];
    QFont f(service_.fonts().Family(v.face));
    // Qt accepts only point sizes above zero, so a missing or tiny size is drawn at 1.
    f.setPointSizeF(std::max(1.0, v.size));
    f.setBold(v.bold);
    f.setItalic(v.italic);
    s->setFont(f);
    QPalette p = s->palette();
    // A negative back colour means that none is set, and the sample is shown on white.
    p.setColor(QPalette::Window, Q(v.back >= 0 ? v.back : 0xFFFFFF));
    p.setColor(QPalette::WindowText, Q(v.text));
    s->setPalette(p);
}

// The left part of a sample opens the font dialog and the rest the colour selector. The font is
// settled before this returns; a colour arrives later through ChooseSampleColor.
void ReportOptionsWindow::ClickSample(int index, bool onCaption)
{
    StyleSample& v = form_state_.samples[static_cast<std::size_t>(index)];
    if (onCaption) {
        FontDialogRequest r;
        r.font = {v.face, static_cast<float>(v.size), v.bold, v.italic, false, false, v.text};
        r.flags = 0x102;
        r.owner = form_.widget();
        const FontDialogResult result = service_.context().dialogs.showFont(r);
        // Cancelling leaves the sample, the options and the out-of-date mark as they were.
        if (!result.accepted) return;
        v.face = result.font.name;
        v.size = result.font.size;
        v.bold = result.font.bold;
        v.italic = result.font.italic;
        v.text = result.font.color;
        UpdateSample(index);
        StoreSampleStyle(v, index, fields_);
        SetOutOfDate();
        return;
    }
    if (index > 1) return;  // the body has no shade
    // The selector's signal carries just the colour, so the sample it is meant for is remembered
    // here.
    colorTarget_ = index;
    QLabel* s = samples_[static_cast<std::size_t>(index)];
    picker_->setColor(v.back);
    const int captionWidth = QFontMetrics(s->font()).horizontalAdvance(s->text());
    // Places the picker at the end of the caption text, level with the top of the sample.
    picker_->move(s->x() + captionWidth, s->y());
    picker_->ShowColorSelector();
}

void ReportOptionsWindow::ChooseSampleColor(int color)
{
    // The index is checked because it selects an array element below.
    if (colorTarget_ >= 0 && colorTarget_ <= 2) {
        form_state_.samples[static_cast<std::size_t>(colorTarget_)].back = color;
        UpdateSample(colorTarget_);
    }
    SetOutOfDate();
}

void ReportOptionsWindow::ShowDefaultStyles()
{
    // Only the three style samples go back to their defaults; the check boxes and number boxes
    // keep what they show.
    form_state_.samples = DefaultStyleSamples();
    for (int i = 0; i < 3; ++i) {
        UpdateSample(i);
        StoreSampleStyle(form_state_.samples[static_cast<std::size_t>(i)], i, fields_);
    }
    SetOutOfDate();
}

void ReportOptionsWindow::BrowseLogo()
{
    FileDialogRequest r;
    r.filter = "Picture Files|*.bmp;*.dib;*.ico;*.gif;*.jpg;*.png";
    r.initialDir = service_.context().programFolder.string();
    r.owner = form_.widget();
    const FileDialogResult result = service_.context().dialogs.showOpen(r);
    // A cancelled dialog or a name without a file behind it keeps the present logo.
    if (!result.accepted || !FileExists(result.fileName)) return;
    logo_->setText(QString::fromStdString(result.fileName));
    // The user has just picked this file, so a refusal is reported and not passed over in silence.
    UpdateLogo(true);
    SetOutOfDate();
}

// Loads the picture named in the path box and puts the path into fields_, where the next
// composition finds it.
void ReportOptionsWindow::UpdateLogo(bool tellRefusal)
{
    const std::string path = Trim(logo_->text().toStdString());
    // An empty path or a missing file ends here, with the picture label and the stored path left
    // as they are.
    if (path.empty() || !FileExists(path)) return;
    // An unreadable file shows no picture and fails nothing; a link another
    // user made is not read through, and a pick of one is told.
    logoPicture_->setPixmap(QPixmap::fromImage(ReadPictureFile(path)));
    fields_.TitlePageLogoPath = path;
    if (!tellRefusal) return;
    if (const auto refused = PictureLinkRefusal(path))
        service_.context().dialogs.msgBox(*refused, MsgButtons::OK, MessageIcon::Exclamation, {}, MsgDefault::First,
                                          form_.widget());
}

}  // namespace quella
