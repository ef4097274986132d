/*
 * Builds a dialog around one selector, copies the selector's properties into its widgets and sends
 * the edited ones back. The path runs from the getters into loaded_, through Show to the widgets,
 * out again through Read, and ends in Apply, which calls a setter for each value that differs from
 * loaded_. Data finds the unit data by the text of the hidden tag field, so that field must be
 * filled before the quantity list. QuantityChanged and UnitsButton change only the units field;
 * the selector learns of it at the next Apply.
 */
#include "units/ui/dimso_prop_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "units/ui/dialog_units.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_unit_dlg.h"

namespace quella {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The parent widget owns the label, so callers may drop the returned pointer.
QLabel* RightLabel(QWidget* parent, const char* text, const QRect& r)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(r);
    return l;
}

QCheckBox* LeftTextCheck(QWidget* parent, const char* text, const QRect& r)
{
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setLayoutDirection(Qt::RightToLeft);  // the text at the left of the box
    c->setGeometry(r);
    return c;
}

}  // namespace

CDimsoPropPage::CDimsoPropPage(Dimso& control, QWidget* parent) : QDialog(parent), control_(control)
{
    setWindowTitle(QStringLiteral("General"));
    const DialogUnits du(font());
    resize(du.x(250), du.y(110) + du.y(24));

    RightLabel(this, "Unit Type:", du.rect(0, 6, 60, 10));
    quantity_ = new QComboBox(this);
    // The height comes from the combo's own size hint, not from dialog units, so the box fits the
    // style and font in use.
    quantity_->setGeometry(du.x(64), du.y(4), du.x(85), quantity_->sizeHint().height());
    RightLabel(this, "Units:", du.rect(0, 22, 60, 10));
    units_ = new QLineEdit(this);
    units_->setGeometry(du.rect(64, 20, 70, 15));
    unitsButton_ = new QPushButton(QStringLiteral("..."), this);
    unitsButton_->setGeometry(du.rect(137, 21, 14, 13));
    unitsButton_->setAutoDefault(false);
    RightLabel(this, "Decimal Places:", du.rect(0, 42, 60, 10));
    decimals_ = new QLineEdit(this);
    // One character at most, so a two-digit count cannot be typed. The field travels as text, and
    // an empty one reaches the selector as an empty string.
    decimals_->setMaxLength(1);
    decimals_->setGeometry(du.rect(64, 40, 19, 14));
    RightLabel(this, "Dialog Title:", du.rect(0, 58, 60, 10));
    title_ = new QLineEdit(this);
    title_->setGeometry(du.rect(64, 56, 160, 15));
    autoSize_ = LeftTextCheck(this, "Auto Size", du.rect(160, 6, 65, 12));
    enableConvert_ = LeftTextCheck(this, "Enable Convert", du.rect(160, 22, 65, 12));
    enableOK_ = LeftTextCheck(this, "Enable OK", du.rect(160, 38, 65, 12));
    fileTag_ = new QLineEdit(this);
    fileTag_->setGeometry(du.rect(228, 56, 20, 15));
    fileTag_->hide();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
    ok->setDefault(true);
    const int bw = du.x(50), bh = du.y(14), by = du.y(112);
    // The buttons are placed from right to left, each measured from its right neighbour, so Apply
    // must be placed before Cancel and Cancel before OK.
    apply->setGeometry(width() - du.x(6) - bw, by, bw, bh);
    cancel->setGeometry(apply->x() - du.x(4) - bw, by, bw, bh);
    ok->setGeometry(cancel->x() - du.x(4) - bw, by, bw, bh);
    // OK writes first and closes afterwards. Cancel only closes, so values written by an earlier
    // Apply stay in the selector.
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, this, [this] { Apply(); });

    loaded_.dimsoName = control_.DimsoName();
    loaded_.autoSize = control_.AutoSize();
    loaded_.decimalPlaces = control_.DecimalPlaces();
    loaded_.dimsoUnits = control_.DimsoUnits();
    loaded_.enableConvert = control_.EnableConvert();
    loaded_.enableOK = control_.EnableOK();
    loaded_.title = control_.Title();
    loaded_.fileTag = control_.FileTag();
    // Must come before the call to Data below, which reads the tag from this widget and not from
    // loaded_.
    fileTag_->setText(q(loaded_.fileTag));

    if (const auto data = Data()) {
        for (int i = 0; i < data->GetUnitCount(); ++i) {
            // Each name goes in front of the first entry that sorts after it, ignoring case, and
            // carries its index in the data as item data. With Length as 0 and Area as 1, the
            // combo shows Area (1), then Length (0), so a combo row must not be used as a unit
            // index.
            const QString name = q(data->GetUnitName(i));
            int at = 0;
            while (at < quantity_->count() && QString::compare(quantity_->itemText(at), name, Qt::CaseInsensitive) <= 0)
                ++at;
            quantity_->insertItem(at, name, i);
        }
    }
    Show(loaded_);
    // Connected only after Show: selecting the stored quantity would otherwise run QuantityChanged
    // and replace the selector's own unit text with the one from the data.
    QObject::connect(quantity_, &QComboBox::currentIndexChanged, this, [this](int) { QuantityChanged(); });
    QObject::connect(unitsButton_, &QPushButton::clicked, this, [this] { UnitsButton(); });
}

std::shared_ptr<CDimsoData> CDimsoPropPage::Data() const
{
    // Looked up anew on each call with the tag now in the field, so callers test for null and
    // check their index against the count again.
    return control_.Module().LookupTagData(fileTag_->text().toStdString());
}

void CDimsoPropPage::Show(const Values& v)
{
    // MatchFixedString compares the whole text without regard to case. A name that is not in the
    // list gives -1, which leaves the combo with no selection.
    quantity_->setCurrentIndex(quantity_->findText(q(v.dimsoName), Qt::MatchFixedString));
    autoSize_->setChecked(v.autoSize);
    decimals_->setText(q(v.decimalPlaces));
    units_->setText(q(v.dimsoUnits));
    enableConvert_->setChecked(v.enableConvert);
    enableOK_->setChecked(v.enableOK);
    title_->setText(q(v.title));
    fileTag_->setText(q(v.fileTag));
}

CDimsoPropPage::Values CDimsoPropPage::Read() const
{
    Values v;
    // No selection reads as an empty name.
    v.dimsoName = quantity_->currentIndex() >= 0 ? quantity_->currentText().toStdString() : std::string();
    v.autoSize = autoSize_->isChecked();
    v.decimalPlaces = decimals_->text().toStdString();
    v.dimsoUnits = units_->text().toStdString();
    v.enableConvert = enableConvert_->isChecked();
    v.enableOK = enableOK_->isChecked();
    v.title = title_->text().toStdString();
    v.fileTag = fileTag_->text().toStdString();
    return v;
}

void CDimsoPropPage::Apply()
{
    // One snapshot serves both the comparisons and the new baseline, so each setter call depends
    // on what the widgets held when Apply began.
    const Values v = Read();
    if (v.dimsoName != loaded_.dimsoName) control_.setDimsoName(v.dimsoName);
    if (v.autoSize != loaded_.autoSize) control_.setAutoSize(v.autoSize);
    if (v.decimalPlaces != loaded_.decimalPlaces) control_.setDecimalPlaces(v.decimalPlaces);
    if (v.dimsoUnits != loaded_.dimsoUnits) control_.setDimsoUnits(v.dimsoUnits);
    if (v.enableConvert != loaded_.enableConvert) control_.setEnableConvert(v.enableConvert);
    if (v.enableOK != loaded_.enableOK) control_.setEnableOK(v.enableOK);
    if (v.title != loaded_.title) control_.setTitle(v.title);
    if (v.fileTag != loaded_.fileTag) control_.setFileTag(v.fileTag);
    // The written values become the baseline; a second Apply without edits in between calls no
    // setter.
    loaded_ = v;
}

void CDimsoPropPage::QuantityChanged()
{
    const int index = quantity_->currentIndex();
    if (index < 0) return;
    // The item data is the unit's index in the data; the combo index is only its sorted position.
    const int i = quantity_->itemData(index).toInt();
    const auto data = Data();
    if (!data || i >= data->GetUnitCount()) return;
    const auto unit = data->GetUnit(i);
    // Picking a quantity discards the unit text typed before and proposes the display text of that
    // quantity's unit, or nothing when there is no unit.
    units_->setText(unit ? q(unit->UnitDisplay()) : QString());
}

void CDimsoPropPage::UnitsButton()
{
    const int index = quantity_->currentIndex();
    if (index < 0) return;
    const int i = quantity_->itemData(index).toInt();
    const auto data = Data();
    if (!data || i >= data->GetUnitCount()) return;
    // The units field is the anchor, so the dialog opens below it.
    CDimsoUnitDlg dialog(units_, control_.Module());
    const auto unit = data->GetUnit(i);
    if (!dialog.DialogUnit() || !unit) return;
    // The dialog works on a copy, so picks made in it do not touch the unit held by the data. The
    // copy has to come before the text is applied, since it sets the quantity that the text
    // belongs to.
    dialog.DialogUnit()->SetEqual(unit);
    // These settings must be made before the dialog runs, because it reads them once while laying
    // itself out. Here they leave Set Units and Cancel, and the empty title makes the dialog take
    // the unit's own.
    dialog.setEnableConvert(false);
    dialog.setEnableOK(true);
    dialog.setTitle({});
    // A text that matches no unit leaves the file's selection.
    dialog.DialogUnit()->SetUnitDisplay(units_->text().toStdString());
    const int result = dialogRunner_ ? dialogRunner_(dialog) : dialog.exec();
    // Tested against Cancel rather than for Set Units, because a double click in the unit list
    // ends the dialog with Convert even while that button is hidden.
    if (result != CDimsoUnitDlg::Cancel) units_->setText(q(dialog.DialogUnit()->UnitDisplay()));
}

}  // namespace quella
