/*
 * Shows the common dialogs through a DialogService and keeps their settings and results between
 * calls. A Show method first sizes and places a hidden form, which serves as the dialog's owner;
 * then a run method copies the fields into a request, calls the service and stores the answer if
 * it was accepted. setAction runs the same dialogs without placing the form. Fields such as
 * flags_, min_ and max_ serve several dialogs, so a value set for one is still there for the next.
 */
#include "components/ui/cdialog.h"

#include <QGuiApplication>
#include <QScreen>

#include "components/dialog_placement.h"
#include "components/round_even.h"

namespace quella {

namespace {

constexpr std::int32_t kFontLimitSize = 0x2000;  // the font dialog keeps to Min and Max

struct ScreenInfo {
    ScreenMetrics metrics;
    // Twips per pixel: 1440 twips an inch at 96 dots an inch gives 15. These values stay when
    // there is no screen.
    double tpx = 15, tpy = 15;
};

ScreenInfo primaryScreen()
{
    ScreenInfo s;
    const QScreen* q = QGuiApplication::primaryScreen();
    if (!q) return s;
    s.tpx = 1440.0 / q->logicalDotsPerInchX();
    s.tpy = 1440.0 / q->logicalDotsPerInchY();
    s.metrics = ScreenMetrics::fromPixels(q->geometry().width(), q->geometry().height(), static_cast<float>(s.tpx),
                                          static_cast<float>(s.tpy));
    return s;
}

}  // namespace

CDialog::CDialog(DialogService& dialogs) : dialogs_(dialogs) {}

// Once the form has an owner window, Qt destroys it with that window and form_ turns null;
// deleting null does nothing.
CDialog::~CDialog() { delete form_.data(); }

// Creates the form on first use, and again if its owner window has taken the earlier one down.
// Callers should fetch it here and not keep the pointer.
QWidget* CDialog::hiddenForm()
{
    if (!form_) {
        // Designed at 4755, 1005, 4710 x 4560 twips; it is never shown.
        form_ = new QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        form_->setAttribute(Qt::WA_DontShowOnScreen);
        const ScreenInfo s = primaryScreen();
        // At 15 twips per pixel this is a position of 317, 67 and a size of 314 x 304 pixels.
        form_->setGeometry(roundToLong(4755 / s.tpx), roundToLong(1005 / s.tpy), roundToLong(4710 / s.tpx),
                           roundToLong(4560 / s.tpy));
        form_->hide();
    }
    return form_;
}

// Sizes the form for the kind of dialog and centres it over the chosen window, or on the screen
// when none is set. It has to run before the dialog is shown.
void CDialog::prepare(Kind kind)
{
    QWidget* form = hiddenForm();
    // In twips, for Open and Save; the other kinds replace both values.
    double w = 6390, h = 3960;
    switch (kind) {
    case Kind::Open:
    case Kind::Save: break;
    case Kind::Color: w = 6750, h = 4845; break;
    case Kind::Font: w = 6615, h = 7605; break;
    case Kind::Printer: w = 8170, h = 6470; break;
    }
    const ScreenInfo s = primaryScreen();
    FormBounds f{form->x() * s.tpx, form->y() * s.tpy, w, h};
    if (centerOver_) {
        QWidget* window = centerOver_->window();
        const QRect r = window->frameGeometry();
        // The right and bottom edges are left + width and top + height, because QRect::right() and
        // bottom() are one pixel less: left 100 and width 800 give 900, not 899.
        f = CenterFormOverWindow(f, PixelRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                                 s.metrics);
        // The window becomes the form's owner, and stays so for later dialogs.
        if (form->parentWidget() != window) form->setParent(window, form->windowFlags());
    } else {
        f = CenterFormOnScreen(f, s.metrics);
    }
    // Set after setParent, which can move the widget. The twips go back to whole pixels here: a
    // width of 8170 at 15 per pixel is 544.67 and becomes 545.
    form->setGeometry(roundToLong(f.left / s.tpx), roundToLong(f.top / s.tpy), roundToLong(f.width / s.tpx),
                      roundToLong(f.height / s.tpy));
}

// Reports a cancelled dialog by exception if cancelError_ is set. Otherwise the Show call returns
// normally, and the caller sees the fields as they were.
void CDialog::cancelled() const
{
    if (cancelError_) throw CommonDialogCancelled();
}

void CDialog::runOpenSave(bool save)
{
    FileDialogRequest r;
    r.title = dialogTitle_;
    r.initialDir = initDir_;
    r.fileName = fileName_;
    r.filter = filter_;
    r.filterIndex = filterIndex_;
    r.defaultExt = defaultExt_;
    r.flags = flags_;
    r.owner = hiddenForm();
    const FileDialogResult res = save ? dialogs_.showSave(r) : dialogs_.showOpen(r);
    // Leaves before any field is written, so a cancelled dialog keeps the earlier file name,
    // filter and flags.
    if (!res.accepted) return cancelled();
    fileName_ = res.fileName;
    fileTitle_ = res.fileTitle;
    filterIndex_ = static_cast<std::int16_t>(res.filterIndex);
    flags_ = res.flags;
}

void CDialog::runColor()
{
    ColorDialogRequest r;
    r.title = dialogTitle_;
    r.color = color_;
    r.flags = flags_;
    r.owner = hiddenForm();
    const ColorDialogResult res = dialogs_.showColor(r);
    if (!res.accepted) return cancelled();
    color_ = res.color;
}

void CDialog::runFont()
{
    FontDialogRequest r;
    r.title = dialogTitle_;
    r.font = font_;
    // color_ overrides the colour stored in font_, so the colour dialog and the font dialog start
    // from the same value.
    r.font.color = color_;
    r.flags = flags_;
    // min_ and max_ are font sizes here but page limits in runPrinter; without the flag the
    // request keeps its own defaults.
    if (flags_ & kFontLimitSize) {
        r.minSize = min_;
        r.maxSize = max_;
    }
    r.owner = hiddenForm();
    const FontDialogResult res = dialogs_.showFont(r);
    if (!res.accepted) return cancelled();
    font_ = res.font;
    // The colour is part of the font dialog only with its effects shown.
    if (flags_ & FontFlags::Effects) color_ = res.font.color;
}

void CDialog::runPrinter()
{
    PrintDialogRequest r;
    r.title = dialogTitle_;
    r.copies = copies_;
    r.fromPage = fromPage_;
    r.toPage = toPage_;
    r.minPage = min_;
    r.maxPage = max_;
    r.orientation = orientation_;
    r.printerDefault = printerDefault_;
    r.flags = flags_;
    r.owner = hiddenForm();
    const PrintDialogResult res = dialogs_.showPrinter(r);
    if (!res.accepted) return cancelled();
    // The accepted values replace the fields, so the next print dialog starts from them. min_,
    // max_ and printerDefault_ are inputs only.
    copies_ = static_cast<std::int16_t>(res.copies);
    fromPage_ = static_cast<std::int16_t>(res.fromPage);
    toPage_ = static_cast<std::int16_t>(res.toPage);
    orientation_ = res.orientation;
    flags_ = res.flags;
}

void CDialog::ShowOpen()
{
    prepare(Kind::Open);
    runOpenSave(false);
}

void CDialog::ShowSave()
{
    prepare(Kind::Save);
    runOpenSave(true);
}

void CDialog::ShowColor()
{
    prepare(Kind::Color);
    runColor();
}

void CDialog::ShowFont()
{
    prepare(Kind::Font);
    runFont();
}

void CDialog::ShowPrinter()
{
    prepare(Kind::Printer);
    runPrinter();
}

void CDialog::ShowHelp()
{
    // The program has no help viewer behind the dialog service; HelpFile, HelpKey and
    // HelpCommand are kept for the caller to read back. Never centred.
    hiddenForm();
}

// Runs a dialog by number. prepare is not called, so the form stays where the last Show method put
// it, or at its design position. Other numbers show nothing.
void CDialog::setAction(std::int16_t action)
{
    hiddenForm();
    switch (action) {
    case 1: runOpenSave(false); break;
    case 2: runOpenSave(true); break;
    case 3: runColor(); break;
    case 4: runFont(); break;
    case 5: runPrinter(); break;
    case 6: ShowHelp(); break;
    default: break;
    }
}

// Uses argHwnd as owner instead of the hidden form and does not go through cancelled(), so
// cancelError_ has no effect; the service's answer is returned as it is.
std::string CDialog::BrowseForFolder(QWidget* argHwnd, const std::string& argSelPath, const std::string& argCaption)
{
    std::string start = argSelPath;
    // One trailing separator goes ("C:\" becomes "C:"); the root "/" stays itself.
    if (!start.empty() && (start.back() == '\\' || (start.back() == '/' && start.size() > 1))) start.pop_back();
    FolderDialogRequest r;
    r.caption = argCaption;
    r.startPath = start;
    r.owner = argHwnd;
    return dialogs_.browseForFolder(r);
}

}  // namespace quella
