/*
 * Lets the user choose a unit part by part and keeps each pick in the dialog's own unit object.
 * The constructor makes that object and the widgets; the caller then fills the unit and sets title
 * and buttons, and exec runs Prepare, which fills the rows and calls LayOut to size and place
 * everything. From then on each pick goes through PartChoice into the unit, and a button ends the
 * dialog with its Result value. partMap_ ties the visible rows to the unit's parts, and both
 * PartChoice and LayOut depend on it.
 */
#include "units/ui/dimso_unit_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "units/ui/dialog_units.h"
#include "units/ui/dimso_number.h"

namespace quella {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Rows of the part combos, in dialog units: label id, combo id and top.
constexpr int kRowTop[CDimsoUnitDlg::kRows] = {27, 42, 56, 72, 87, 102};

// Sorted insertion, as a sorted list box places an entry; the data stays the
// unit's index in its list.
int InsertSorted(QComboBox* combo, const QString& text, int data)
{
    // Stops at the first entry that sorts after the text; equal texts are passed over, so they
    // keep the order in which they were added.
    int at = 0;
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    combo->insertItem(at, text, data);
    return at;
}

int InsertSorted(QListWidget* list, const QString& text, int data)
{
    int at = 0;
    while (at < list->count() && QString::compare(list->item(at)->text(), text, Qt::CaseInsensitive) <= 0) ++at;
    auto* item = new QListWidgetItem(text);
    // Kept under UserRole, where the selection handlers look for it; the row number says nothing
    // about the unit's index once the list is sorted.
    item->setData(Qt::UserRole, data);
    list->insertItem(at, item);
    return at;
}

}  // namespace

CDimsoUnitDlg::CDimsoUnitDlg(QWidget* anchor, DimsoModule& module) : QDialog(nullptr), anchor_(anchor)
{
    // May be null, which is why Prepare and PartChoice test it before use.
    dialogUnit_ = module.NewUnit();
    setObjectName(QStringLiteral("CDimsoUnitDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    const DialogUnits du(font());
    resize(du.x(185), du.y(143));

    fromLabel_ = new QLabel(QStringLiteral("From:"), this);
    fromLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    fromLabel_->setGeometry(du.rect(0, 5, 25, 8));
    fromText_ = new QLabel(QStringLiteral("from units"), this);
    fromText_->setGeometry(du.rect(30, 5, 145, 8));
    toBox_ = new QGroupBox(QStringLiteral("To: "), this);
    toBox_->setGeometry(du.rect(5, 17, 177, 104));
    toLabel_ = new QLabel(QStringLiteral("To:"), this);
    toLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    toLabel_->setGeometry(du.rect(0, 16, 25, 8));
    // The plain label and the list serve units with a single part; LayOut shows them in place of
    // the group box and the combos.
    toLabel_->hide();
    unitList_ = new QListWidget(this);
    unitList_->setGeometry(du.rect(32, 17, 141, 64));
    unitList_->hide();
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[static_cast<std::size_t>(r)];
        row.label = new QLabel(QStringLiteral("Static"), this);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.label->setGeometry(du.rect(9, kRowTop[r], 65, 8));
        row.combo = new QComboBox(this);
        row.combo->setGeometry(du.x(79), du.y(kRowTop[r]) - 3, du.x(97), row.combo->sizeHint().height());
        // Label and combo are siblings of the group box, not its children, and lie over its area,
        // so they are raised above it.
        row.label->raise();
        row.combo->raise();
        // Captured by value, since r has moved on by the time the handler runs. Rows count from 1
        // here, as in partCombo and PartChoice.
        const int rowNumber = r + 1;
        QObject::connect(row.combo, &QComboBox::currentIndexChanged, this, [this, rowNumber](int index) {
            QComboBox* combo = partCombo(rowNumber);
            if (index >= 0) PartChoice(rowNumber, combo->itemData(index).toInt());
        });
    }
    QObject::connect(unitList_, &QListWidget::currentRowChanged, this, [this](int index) {
        if (index >= 0) PartChoice(1, unitList_->item(index)->data(Qt::UserRole).toInt());
    });
    QObject::connect(unitList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!item) return;
        // The pick is stored before the dialog ends, so the caller finds it in the unit when exec
        // returns.
        PartChoice(1, item->data(Qt::UserRole).toInt());
        done(Convert);
    });

    convert_ = new QPushButton(QStringLiteral("&Convert"), this);
    convert_->setGeometry(du.rect(13, 125, 50, 14));
    convert_->setDefault(true);
    convert_->setAutoDefault(true);
    setUnits_ = new QPushButton(QStringLiteral("&Set Units"), this);
    setUnits_->setGeometry(du.rect(68, 125, 50, 14));
    setUnits_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setGeometry(du.rect(123, 125, 50, 14));
    cancel_->setAutoDefault(false);
    // The Result value becomes exec's return value. Cancel is 2, so a caller has to compare with
    // the enum; a test for nonzero would take Cancel for consent.
    QObject::connect(convert_, &QPushButton::clicked, this, [this] { done(Convert); });
    QObject::connect(setUnits_, &QPushButton::clicked, this, [this] { done(SetUnits); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { done(Cancel); });
}

CDimsoUnitDlg::~CDimsoUnitDlg() = default;

int CDimsoUnitDlg::exec()
{
    Prepare();
    return QDialog::exec();
}

void CDimsoUnitDlg::Prepare()
{
    // A second pass would add every entry to the lists again and append another description to the
    // caption, so later calls return here.
    if (prepared_) return;
    prepared_ = true;
    partMap_.clear();
    if (!dialogUnit_) return;

    title_ = TrimSpacesTabs(title_);
    // A title of nothing but blanks counts as none and gives way to the unit's own.
    if (title_.empty()) title_ = dialogUnit_->Title();
    setWindowTitle(q(title_));
    // Set once and left alone by PartChoice, so it goes on showing the unit the dialog opened
    // with.
    fromText_->setText(q(dialogUnit_->UnitDescription()));
    // The bare caption is kept so that PartChoice can rebuild the whole title from it after each
    // pick.
    toCaption_ = toBox_->title().toStdString();
    toBox_->setTitle(q(toCaption_ + dialogUnit_->UnitDescription()));

    for (int i = 0; i < dialogUnit_->UnitCount(); ++i) {
        const auto list = dialogUnit_->GetDimsoList(i);
        // Parts without a list and symbol parts get no row, so row and part numbers drift apart.
        // With parts 0 and 2 selectable and a symbol as part 1, partMap_ becomes {0, 2} and the
        // second row edits part 2.
        if (!list || list->IsSymbol()) continue;
        // Six rows at most; further parts have no row.
        if (static_cast<int>(partMap_.size()) >= kRows) break;
        partMap_.push_back(i);
        Row& row = rows_[partMap_.size() - 1];
        row.label->setText(q(list->Name()));
        // The first entry put into an empty combo becomes current at once. Unblocked, that signal
        // would reach PartChoice and overwrite the unit's present choice before it is read below.
        const QSignalBlocker blockCombo(row.combo);
        const QSignalBlocker blockList(unitList_);
        for (int j = 0; j < list->Count(); ++j) {
            const QString text = q(list->UnitDescription(j));
            InsertSorted(row.combo, text, j);
            // The unit list shows the first component only.
            if (i == 0) InsertSorted(unitList_, text, j);
        }
        // Selected: the entry whose data is the unit's present choice.
        const int chosen = dialogUnit_->UnitNumber(i);
        // Searched by data because sorting has moved the entries; if no entry carries the number,
        // findData gives -1 and nothing is selected.
        row.combo->setCurrentIndex(row.combo->findData(chosen));
        if (i == 0)
            for (int k = 0; k < unitList_->count(); ++k)
                if (unitList_->item(k)->data(Qt::UserRole).toInt() == chosen) unitList_->setCurrentRow(k);
    }
    // Runs last, as it needs the final row count and the label texts to measure.
    LayOut(anchor_);
}

void CDimsoUnitDlg::LayOut(QWidget* anchor)
{
    const int v = RowsUsed();
    int widest = 0;
    for (int r = 0; r < v; ++r)
        widest = std::max(widest, rows_[static_cast<std::size_t>(r)].label->fontMetrics().horizontalAdvance(
                                      rows_[static_cast<std::size_t>(r)].label->text()));
    // With a single part the list replaces the rows, so labels and combos appear only from two
    // parts on.
    for (int r = 0; r < kRows; ++r) rows_[static_cast<std::size_t>(r)].label->setVisible(v >= 2 && r < v);
    for (int r = 0; r < kRows; ++r) rows_[static_cast<std::size_t>(r)].combo->setVisible(v >= 2 && r < v);

    int buttonsTop = cancel_->y();
    if (v == 1) {
        toBox_->hide();
        toLabel_->show();
        unitList_->show();
        buttonsTop = unitList_->y() + unitList_->height() + 10;
    } else {
        for (int r = 0; r < v; ++r) {
            Row& row = rows_[static_cast<std::size_t>(r)];
            const QRect label = row.label->geometry();
            // All labels get the width of the longest name, and each combo gives or takes the
            // difference at its left while its right edge stays. With a label at 20, a widest name
            // of 80 and a combo spanning 150 to 350, the combo then starts at 105 and is 245 wide.
            row.label->setGeometry(label.x(), label.y(), widest, label.height());
            const QRect combo = row.combo->geometry();
            const int left = label.x() + widest + 5;
            const int right = combo.x() + combo.width();
            row.combo->setGeometry(left, combo.y(), std::max(0, right - left), combo.height());
        }
        // With all six rows in use there is no further row to measure from, so the box and the
        // buttons keep their original height on the dialog.
        if (v < kRows) {
            // The box reaches 10 pixels below the top of the first row not in use.
            const int nextTop = rows_[static_cast<std::size_t>(v)].combo->y();
            const int bottom = nextTop + 10;
            toBox_->setGeometry(toBox_->x(), toBox_->y(), toBox_->width(), bottom - toBox_->y());
            buttonsTop = bottom + 10;
        }
    }

    const int n = 1 + (enableOK_ ? 1 : 0) + (enableConvert_ ? 1 : 0);
    const int w = cancel_->width();
    const int h = cancel_->height();
    // Centres the visible buttons as a group: start from one centred button and go left half a
    // step, w / 2 + 5, for each further one. With a width of 400, w = 80 and three buttons, left
    // is 160 - 90 = 70; they stand at 70, 160 and 250, leaving 70 free on both sides.
    int left = (width() - w) / 2 - (n - 1) * (w / 2 + 5);
    for (QPushButton* b : {convert_, setUnits_, cancel_}) {
        // Cancel is shown whatever the settings, so the height computed from it below is valid for
        // every combination.
        const bool shown = b == cancel_ || (b == convert_ ? enableConvert_ : enableOK_);
        b->setVisible(shown);
        if (!shown) continue;
        b->setGeometry(left, buttonsTop, w, h);
        left += w + 10;
    }
    // Must follow the button placement and precede the positioning, which uses the final height.
    resize(width(), cancel_->y() + cancel_->height() + 10);

    if (anchor) {
        const QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
        int x = at.x(), y = at.y();
        if (QScreen* screen = anchor->screen()) {
            const QRect s = screen->geometry();
            // Half an inch in pixels, kept free at the screen's edges: 48 at 96 dots per inch.
            const int mx = static_cast<int>(screen->logicalDotsPerInchX() / 2);
            const int my = static_cast<int>(screen->logicalDotsPerInchY() / 2);
            // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1920
            // with a margin of 48, a dialog 400 wide starts at 1472 at the latest.
            if (x + width() > s.right() + 1 - mx) x = s.right() + 1 - mx - width();
            if (y + height() > s.bottom() + 1 - my) y = s.bottom() + 1 - my - height();
            // Applied after the right and bottom limits so that it wins when the dialog is too
            // large for both; the top left corner then stays in view.
            x = std::max(x, s.left() + mx);
            y = std::max(y, s.top() + my);
        }
        move(x, y);
    }
    // The first focus goes to the default button.
    if (!convert_->isHidden()) convert_->setFocus();
}

void CDimsoUnitDlg::PartChoice(int row, int unitIndex)
{
    // Rows beyond those in use have no entry in partMap_, so they are turned away before it is
    // indexed.
    if (unitIndex < 0 || !dialogUnit_ || row < 1 || row > RowsUsed()) return;
    dialogUnit_->SetUnitNumber(partMap_[static_cast<std::size_t>(row - 1)], unitIndex);
    // Built from the kept caption, not from the present title, so descriptions do not pile up from
    // pick to pick.
    toBox_->setTitle(q(toCaption_ + dialogUnit_->UnitDescription()));
}

}  // namespace quella
