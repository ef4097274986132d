// The selector's property page: the quantity list, the unit dialog behind "...",
// and writing the changed properties back.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "units/ui/dimso.h"
#include "units/ui/dimso_prop_page.h"
#include "units/ui/dimso_unit_dlg.h"
#include "units/ui/units_ui_test_support.h"

using namespace quella;

namespace {

// Binds a selector to Pressure_Drop before each test, so every page starts from a quantity with
// known unit and decimals.
class PropPage : public quella::testing::UnitsUi {
protected:
    PropPage() { sel.setDimsoName("Pressure_Drop"); }
    // Gives the row in the sorted list, which differs from the place in the file; findText answers
    // -1 when the name is absent.
    int indexOf(CDimsoPropPage& page, const char* name) { return page.quantityBox()->findText(name); }
    Dimso sel{form, "dsoDrop", module};
};

TEST_F(PropPage, OpensOnTheSelectorsValuesWithASortedQuantityList)
{
    sel.setTitle("Drop");
    CDimsoPropPage page(sel);
    EXPECT_EQ(page.windowTitle().toStdString(), "General");
    QComboBox* q = page.quantityBox();
    ASSERT_EQ(q->count(), 16);
    // Neighbours must be strictly ascending without regard to case, which also rules out
    // duplicates.
    for (int i = 1; i < q->count(); ++i)
        EXPECT_LT(QString::compare(q->itemText(i - 1), q->itemText(i), Qt::CaseInsensitive), 0);
    // Sorting moves the rows, so each one carries its place in the file as item data.
    EXPECT_EQ(q->itemData(indexOf(page, "Length")).toInt(), 0);  // its place in the file
    EXPECT_EQ(q->currentText().toStdString(), "Pressure_Drop");
    EXPECT_EQ(page.unitsBox()->text().toStdString(), "psi");
    EXPECT_EQ(page.decimalsBox()->text().toStdString(), "2");
    EXPECT_EQ(page.decimalsBox()->maxLength(), 1);
    EXPECT_EQ(page.titleBox()->text().toStdString(), "Drop");
    EXPECT_TRUE(page.autoSizeBox()->isChecked());
    EXPECT_TRUE(page.enableConvertBox()->isChecked());
    EXPECT_FALSE(page.enableOKBox()->isChecked());
}

// Choosing a quantity fills the unit box with that quantity's own unit, so the quantity has to be
// chosen before the unit is typed; the other way round the typed text would be replaced.
TEST_F(PropPage, ChoosingAQuantityShowsItsUnitAndApplyWritesBack)
{
    CDimsoPropPage page(sel);
    page.quantityBox()->setCurrentIndex(indexOf(page, "Temperature"));
    EXPECT_EQ(page.unitsBox()->text().toStdString(), "F");
    page.unitsBox()->setText("C");
    page.enableOKBox()->setChecked(true);
    // The listener is attached just before Apply. Three properties change, yet the selector must
    // report a single change.
    int events = 0;
    sel.AfterChange += [&](const std::string&, bool) { ++events; };
    page.Apply();
    EXPECT_EQ(sel.DimsoName(), "Temperature");
    EXPECT_EQ(sel.DimsoUnits(), "C");
    EXPECT_TRUE(sel.EnableOK());
    EXPECT_EQ(events, 1);
}

// A unit that does not belong to the quantity leaves nothing to convert from. The dialog then
// starts on the file's unit, psi, hides Convert and offers to set the unit instead.
TEST_F(PropPage, UnitsButtonOffersSetUnitsOnTheFilesChoiceForAForeignText)
{
    CDimsoPropPage page(sel);
    page.unitsBox()->setText("ft");  // a unit of another quantity
    // The checks inside the runner would be skipped unnoticed if the button never opened the
    // dialog, so this flag proves that it ran.
    bool checked = false;
    // Called in place of showing the dialog; its return value is the button the user would have
    // pressed.
    page.setDialogRunner([&](CDimsoUnitDlg& dlg) {
        dlg.Prepare();
        // The dialog is never shown, so plain visibility would be false for both buttons.
        // isVisibleTo asks whether a button would appear together with the dialog.
        EXPECT_FALSE(dlg.convertButton()->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.setUnitsButton()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Pressure Drop");
        EXPECT_EQ(dlg.DialogUnit()->UnitDisplay(), "psi");
        QListWidget* list = dlg.unitList();
        list->setCurrentRow(0);  // bar
        checked = true;
        return int(CDimsoUnitDlg::SetUnits);
    });
    page.UnitsButton();
    EXPECT_TRUE(checked);
    EXPECT_EQ(page.unitsBox()->text().toStdString(), "bar");
    EXPECT_EQ(sel.DimsoUnits(), "psi");  // only when applied

    // On Cancel the new row is ignored, and the box keeps the bar chosen in the first round.
    page.setDialogRunner([](CDimsoUnitDlg& dlg) {
        dlg.Prepare();
        dlg.unitList()->setCurrentRow(1);
        return int(CDimsoUnitDlg::Cancel);
    });
    page.UnitsButton();
    EXPECT_EQ(page.unitsBox()->text().toStdString(), "bar");
}

}  // namespace
