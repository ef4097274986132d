/*
 * Answers the program's dialog requests with Qt dialogs. Each request's numbers, flag bits and
 * text are turned into Qt values, the dialog runs modally, and the user's choice is turned back
 * into the program's values. Open and Save share runFileDialog, while showPrinter chooses between
 * a set-up form built here and Qt's print dialog. After a cancel, the file, colour, font and print
 * results hold accepted == false along with values taken from the request; the input box and the
 * folder dialog give an empty result.
 */
#include "platform/dialogs/qt_dialog_service.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace quella {
namespace {

// Text crosses between the program and Qt as UTF-8 in both directions, through this function and s
// below.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// Red sits in the lowest byte, unlike Qt's own packed QRgb, so the bytes are taken apart one by
// one: 33023 is 255 + 256*128 and gives red 255, green 128, blue 0.
QColor toQColor(ColorValue v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// Inverse of toQColor. Alpha is dropped, and the largest result, 16777215, fits the signed 32-bit
// value.
ColorValue fromQColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

// Ties a Qt button to the number the callers expect when it is clicked.
struct ButtonSpec {
    QMessageBox::StandardButton qt;
    MsgResult result;
};

// The order of each list counts: showMessage finds the default button by its position and falls
// back to the last entry when no button was clicked.
std::vector<ButtonSpec> buttonsOf(MsgButtons set)
{
    switch (set) {
    case MsgButtons::OK: return {{QMessageBox::Ok, MsgResult::OK}};
    case MsgButtons::OKCancel: return {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgResult::Abort},
                {QMessageBox::Retry, MsgResult::Retry},
                {QMessageBox::Ignore, MsgResult::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgResult::Yes},
                {QMessageBox::No, MsgResult::No},
                {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo: return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}};
    }
    // A value outside the enum gets a lone OK, so the list is never empty and showMessage may call
    // back() on it.
    return {{QMessageBox::Ok, MsgResult::OK}};
}

QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A pattern typed in the file name box ("*.QLW", Enter) lists the files it
// matches instead of being taken for a file's name; the box keeps it.
class PatternFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Called when the user confirms the dialog. A name without * or ? goes to the base class,
    // which may close the dialog; for a pattern the base class is not called, so the dialog stays
    // open with the new listing.
    void accept() override
    {
        // Qt's own file dialog gives its name box this object name. Where no such child exists, as
        // with a system's native dialog, typed stays empty and the ordinary accept runs.
        auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = box ? box->text().trimmed() : QString();
        if (!typed.contains(QLatin1Char('*')) && !typed.contains(QLatin1Char('?'))) {
            QFileDialog::accept();
            return;
        }
        QString patterns = typed;
        const int slash = typed.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            const QString folder = typed.left(slash + 1);
            if (QFileInfo(folder).isDir()) setDirectory(folder);
            patterns = typed.mid(slash + 1);
        }
        // Several patterns may be separated by semicolons or blanks: "*.QLW; *.TXT" gives two
        // filters, and the empty parts between separators are dropped.
        if (auto* model = findChild<QFileSystemModel*>())
            model->setNameFilters(patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts));
        if (box) box->setText(patterns);
    }
};

FileDialogResult runFileDialog(const FileDialogRequest& r, bool save)
{
    PatternFileDialog dlg(r.owner, q(r.title));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving takes any name, since the file need not exist yet. For opening, multi-select is
    // tested before FileMustExist because ExistingFiles already requires the files to exist.
    if (save)
        dlg.setFileMode(QFileDialog::AnyFile);
    else if (r.flags & FileFlags::AllowMultiselect)
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else if (r.flags & FileFlags::FileMustExist)
        dlg.setFileMode(QFileDialog::ExistingFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told otherwise, so a missing OverwritePrompt flag has to
    // switch the question off.
    if (save && !(r.flags & FileFlags::OverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString filters = toQtNameFilters(r.filter);
    QStringList filterList;
    if (!filters.isEmpty()) {
        filterList = filters.split(QStringLiteral(";;"));
        dlg.setNameFilters(filterList);
        // From the 1-based index to a list position: 2 selects filterList[1]. An index of 0 or
        // past the end leaves Qt's own selection.
        const int idx = r.filterIndex - 1;
        if (idx >= 0 && idx < filterList.size()) dlg.selectNameFilter(filterList[idx]);
    }
    if (!r.defaultExt.empty()) dlg.setDefaultSuffix(q(r.defaultExt));
    // Set before selectFile, so that a file name without a path is taken in this folder.
    if (!r.initialDir.empty()) dlg.setDirectory(q(r.initialDir));
    if (!r.fileName.empty()) dlg.selectFile(q(r.fileName));

    // Until the dialog is accepted the result carries only the caller's filter index and flags;
    // the file names stay empty.
    FileDialogResult out;
    out.filterIndex = r.filterIndex;
    out.flags = r.flags;
    if (dlg.exec() != QDialog::Accepted) return out;
    const QStringList files = dlg.selectedFiles();
    // The calls to front() below need at least one file.
    if (files.isEmpty()) return out;
    out.accepted = true;
    for (const QString& f : files) out.fileNames.push_back(s(f));
    out.fileName = out.fileNames.front();
    out.fileTitle = s(QFileInfo(files.front()).fileName());
    // Back to the 1-based index. With no filters in the request nothing is found, and the caller's
    // index stays.
    const int chosen = filterList.indexOf(dlg.selectedNameFilter());
    if (chosen >= 0) out.filterIndex = chosen + 1;
    // Compares the first file only, ignoring case: with the default "QLW", "job.qlw" counts as the
    // same and "job.txt" sets the flag.
    if (!r.defaultExt.empty() && QFileInfo(files.front()).suffix().compare(q(r.defaultExt), Qt::CaseInsensitive) != 0)
        out.flags |= FileFlags::ExtensionDifferent;
    return out;
}

}  // namespace

QString toQtNameFilters(const std::string& filter)
{
    if (filter.empty()) return {};
    const QStringList parts = q(filter).split(QLatin1Char('|'));
    QStringList out;
    // Steps through pairs of description and patterns; a last description without patterns is left
    // out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the last bracket group at the end of each
        // filter; a description that shows patterns of its own ("QUELLA File
        // (*.QLW)") loses them, so the list shows exactly the patterns it uses.
        QString desc = parts[i].trimmed();
        if (desc.endsWith(QLatin1Char(')'))) {
            // Only the last group goes: "Data (old) (*.DAT)" keeps "Data (old)".
            const int open = desc.lastIndexOf(QLatin1Char('('));
            if (open >= 0) desc = desc.left(open).trimmed();
        }
        // Without a description the patterns stand in for it, so the entry reads "*.QLW (*.QLW)".
        if (desc.isEmpty()) desc = patterns;
        out << desc + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

// Shows the box and finds the result by position: made[i] is the button created from specs[i], so
// both lists must keep the same order and length.
MsgResult QtDialogService::showMessage(const MessageBoxRequest& request)
{
    QMessageBox box(iconOf(request.icon), q(request.title), q(request.text), QMessageBox::NoButton, request.owner);
    const auto specs = buttonsOf(request.buttons);
    std::vector<QAbstractButton*> made;
    for (const auto& b : specs) made.push_back(box.addButton(b.qt));
    // The values 0, 256 and 512 become positions 0, 1 and 2. A position the set does not have,
    // such as the third button of YesNo, leaves the choice of default to Qt.
    const int defIndex = static_cast<int>(request.defaultButton) / 256;
    if (defIndex < static_cast<int>(made.size())) box.setDefaultButton(static_cast<QPushButton*>(made[defIndex]));
    // A short text under a longer title: the box is made wide enough for the
    // title (as a title bar draws it, bold) beside the bar's icon and buttons,
    // so the window system does not cut it.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
    // The spacer fills a new last row across all columns. It has no height, so it widens the box
    // without making it taller; the grid owns it once added. With a layout of another kind the box
    // keeps its usual width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return specs[i].result;
    // Closed without a button (Esc): Cancel where the set has one, else its last button.
    for (const auto& b : specs)
        if (b.result == MsgResult::Cancel) return MsgResult::Cancel;
    // For YesNo this is No, for a lone OK it is OK.
    return specs.back().result;
}

InputBoxResult QtDialogService::showInput(const InputBoxRequest& request)
{
    bool ok = false;
    const QString text = QInputDialog::getText(request.owner, q(request.title), q(request.prompt), QLineEdit::Normal,
                                               q(request.defaultText), &ok);
    // Only the ok flag tells a cancel from an empty entry: OK on an empty box returns accepted ==
    // true with an empty text.
    if (!ok) return {};
    return InputBoxResult{true, s(text)};
}

FileDialogResult QtDialogService::showOpen(const FileDialogRequest& request) { return runFileDialog(request, false); }

FileDialogResult QtDialogService::showSave(const FileDialogRequest& request) { return runFileDialog(request, true); }

ColorDialogResult QtDialogService::showColor(const ColorDialogRequest& request)
{
    QColorDialog dlg(toQColor(request.color), request.owner);
    if (!request.title.empty()) dlg.setWindowTitle(q(request.title));
    // A cancel hands back the caller's colour, so the color field holds a usable value either way.
    if (dlg.exec() != QDialog::Accepted) return ColorDialogResult{false, request.color};
    return ColorDialogResult{true, fromQColor(dlg.selectedColor())};
}

FontDialogResult QtDialogService::showFont(const FontDialogRequest& request)
{
    QFont initial(q(request.font.name));
    // Qt needs a point size above zero; otherwise 8.25 is used, the default size of FontChoice.
    initial.setPointSizeF(request.font.size > 0 ? request.font.size : 8.25);
    initial.setBold(request.font.bold);
    initial.setItalic(request.font.italic);
    initial.setUnderline(request.font.underline);
    initial.setStrikeOut(request.font.strikeThrough);
    QFontDialog dlg(initial, request.owner);
    if (!request.title.empty()) dlg.setWindowTitle(q(request.title));
    // A cancel returns the caller's font unchanged, without applying the size limits.
    if (dlg.exec() != QDialog::Accepted) return FontDialogResult{false, request.font};
    const QFont f = dlg.selectedFont();
    FontDialogResult out;
    out.accepted = true;
    out.font.name = s(f.family());
    out.font.size = static_cast<float>(f.pointSizeF());
    out.font.bold = f.bold();
    out.font.italic = f.italic();
    out.font.underline = f.underline();
    out.font.strikeThrough = f.strikeOut();
    out.font.color = request.font.color;  // Qt's font dialog has no colour; the caller's stays
    // The limits are applied to the answer, not inside the dialog: with a maxSize of 72, a chosen
    // 96 comes back as 72. The minimum is applied last, so it wins if the two contradict each
    // other.
    if (request.maxSize > 0 && out.font.size > request.maxSize) out.font.size = static_cast<float>(request.maxSize);
    if (request.minSize > 0 && out.font.size < request.minSize) out.font.size = static_cast<float>(request.minSize);
    return out;
}

namespace {

// The papers the set-up form offers, in the order shown.
const std::vector<QPageSize::PageSizeId>& SetupPapers()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<QPageSize::PageSizeId> papers = {
        QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Ledger, QPageSize::Executive,
        QPageSize::A3,     QPageSize::A4,    QPageSize::A5,      QPageSize::B4,     QPageSize::B5};
    return papers;
}

// File > Print Setup: printer, paper, orientation and copies, nothing printed.
PrintDialogResult RunPrintSetup(const PrintDialogRequest& r)
{
    // The dialog lives on the stack and its widgets are its children, so they are destroyed with
    // it; the choices must be read before the function returns.
    QDialog dlg(r.owner);
    dlg.setObjectName(QStringLiteral("PrintSetup"));
    dlg.setWindowTitle(r.title.empty() ? QStringLiteral("Print Setup") : q(r.title));
    // CustomizeWindowHint turns off the default title bar hints, which leaves just the title and
    // the close button.
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dlg);

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), &dlg);
    auto* printerForm = new QFormLayout(printerBox);
    auto* printer = new QComboBox(printerBox);
    printer->setObjectName(QStringLiteral("cboPrinter"));
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    // The "(default)" mark is only in the shown text. The item data keeps the plain printer name,
    // which the search below and the result use.
    for (const QString& n : names) printer->addItem(n == defaultName ? n + QStringLiteral(" (default)") : n, n);
    // After the installed printers, so it is never the default where a real one is.
    printer->addItem(q(PdfPrinterName), q(PdfPrinterName));
    // An unknown printer name falls back to the default printer. If that is not found either,
    // findData gives -1 and max makes it 0, a valid position because the PDF entry is always in
    // the list.
    const int wanted = printer->findData(r.printerName.empty() ? defaultName : q(r.printerName));
    if (wanted >= 0)
        printer->setCurrentIndex(wanted);
    else
        printer->setCurrentIndex(std::max(0, printer->findData(defaultName)));
    printerForm->addRow(QStringLiteral("&Name:"), printer);
    layout->addWidget(printerBox);

    // Has no parent until addLayout below hands it to the dialog's layout.
    auto* row = new QHBoxLayout;
    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), &dlg);
    auto* paperForm = new QFormLayout(paperBox);
    auto* paper = new QComboBox(paperBox);
    paper->setObjectName(QStringLiteral("cboPaper"));
    // Shows the readable name and stores Qt's key for the paper, such as "A4", as the item data.
    for (QPageSize::PageSizeId id : SetupPapers()) paper->addItem(QPageSize::name(id), QPageSize::key(id));
    QString paperWanted = q(r.paperName);
    if (paperWanted.isEmpty()) paperWanted = QPageSize::key(QPageSize::Letter);
    // The wanted paper is looked up by key first, then by its shown name. If neither matches, the
    // box stays on its first entry, Letter.
    int paperIndex = paper->findData(paperWanted);
    if (paperIndex < 0) paperIndex = paper->findText(paperWanted);
    if (paperIndex >= 0) paper->setCurrentIndex(paperIndex);
    paperForm->addRow(QStringLiteral("Si&ze:"), paper);
    auto* copies = new QSpinBox(paperBox);
    copies->setObjectName(QStringLiteral("spnCopies"));
    // The range must come before the value: a spin box starts with 0 to 99 and clamps what it is
    // given, so 150 copies would be cut to 99.
    copies->setRange(1, 999);
    copies->setValue(r.copies > 0 ? r.copies : 1);
    paperForm->addRow(QStringLiteral("&Copies:"), copies);
    row->addWidget(paperBox);

    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), &dlg);
    auto* orientationLayout = new QVBoxLayout(orientationBox);
    // Both radio buttons share one parent, which makes them exclude each other; reading landscape
    // alone is therefore enough for the result.
    auto* portrait = new QRadioButton(QStringLiteral("P&ortrait"), orientationBox);
    portrait->setObjectName(QStringLiteral("optPortrait"));
    auto* landscape = new QRadioButton(QStringLiteral("&Landscape"), orientationBox);
    landscape->setObjectName(QStringLiteral("optLandscape"));
    (r.orientation == PageOrientation::Landscape ? landscape : portrait)->setChecked(true);
    orientationLayout->addWidget(portrait);
    orientationLayout->addWidget(landscape);
    row->addWidget(orientationBox);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);

    // Filled from the request first, so a cancelled form returns the caller's own settings.
    PrintDialogResult out;
    out.printerName = r.printerName;
    out.paperName = r.paperName;
    out.copies = r.copies;
    out.orientation = r.orientation;
    out.flags = r.flags;
    if (dlg.exec() != QDialog::Accepted) return out;
    out.accepted = true;
    out.printerName = s(printer->currentData().toString());
    // Returns the key rather than the shown name, so it can be passed back as paperName and is
    // found at the first lookup.
    out.paperName = s(paper->currentData().toString());
    out.copies = copies->value();
    out.orientation = landscape->isChecked() ? PageOrientation::Landscape : PageOrientation::Portrait;
    return out;
}

}  // namespace

PrintDialogResult QtDialogService::showPrinter(const PrintDialogRequest& request)
{
    // The set-up form is chosen before any QPrinter is made.
    if (request.flags & PrintFlags::PrintSetup) return RunPrintSetup(request);
    QPrinter printer;
    printer.setCopyCount(request.copies > 0 ? request.copies : 1);
    printer.setPageOrientation(request.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    // Pages 2 to 5 are passed on. A start of 0, or an end before the start, sets no range.
    if (request.fromPage > 0 && request.toPage >= request.fromPage) printer.setFromTo(request.fromPage, request.toPage);
    // The dialog writes the user's choices into printer, which is why the results below are read
    // from it; it must outlive the dialog.
    QPrintDialog dlg(&printer, request.owner);
    if (!request.title.empty()) dlg.setWindowTitle(q(request.title));
    if (request.minPage > 0 && request.maxPage >= request.minPage) dlg.setMinMax(request.minPage, request.maxPage);
    PrintDialogResult out;
    out.copies = request.copies;
    out.fromPage = request.fromPage;
    out.toPage = request.toPage;
    out.orientation = request.orientation;
    out.flags = request.flags;
    if (dlg.exec() != QDialog::Accepted) return out;
    out.accepted = true;
    out.printerName = s(printer.printerName());
    out.copies = printer.copyCount();
    out.fromPage = printer.fromPage();
    out.toPage = printer.toPage();
    out.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                                   : PageOrientation::Portrait;
    // Both range flags are cleared before the chosen one is set, so the caller's range does not
    // linger: a request of 0x102 with all pages chosen returns 0x100. The other flags pass
    // through.
    out.flags = (request.flags & ~(PrintFlags::PageNums | PrintFlags::Selection));
    if (printer.printRange() == QPrinter::PageRange) out.flags |= PrintFlags::PageNums;
    if (printer.printRange() == QPrinter::Selection) out.flags |= PrintFlags::Selection;
    return out;
}

std::string QtDialogService::browseForFolder(const FolderDialogRequest& request)
{
    // A cancelled dialog yields a null QString, which s turns into the empty text that means
    // cancelled.
    return s(QFileDialog::getExistingDirectory(request.owner, q(request.caption), q(request.startPath)));
}

}  // namespace quella
