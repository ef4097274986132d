// The unit dialog: its rows for simple and composite units, the sorted entries,
// the buttons shown, and what each choice does to the dialog's unit.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "units/ui/dimso_unit_dlg.h"
#include "units/ui/units_ui_test_support.h"

using namespace quella;

namespace {

// Two simple quantities and a composite built from them. Velocity has three parts, Length, the "/"
// operator and Time, numbered 0, 1 and 2. Both groups of Time are seconds, so the two unit systems
// differ in length alone.
constexpr const char* kComposite =
    "CONVA Length Length 1\n"
    "DATA ft feet 1 0 2\n"
    "DATA m meters 3.28083989501312 0 3\n"
    "GROUP ft m\n"
    "CONVA Time Time 2\n"
    "DATA s seconds 1\n"
    "DATA min minutes 60\n"
    "GROUP s s\n"
    "MULTI Velocity \"Speed of flow\" 3\n"
    "DATA Length / Time\n"
    "END\n";

class UnitDialog : public quella::testing::UnitsUi {
protected:
    // Returns null when the file has no data or no quantity of that name.
    std::shared_ptr<CDimsoUnit> quantity(const std::string& tag, const std::string& name)
    {
        const auto data = module.LookupTagData(tag);
        return data ? data->FindUnitName(name) : nullptr;
    }
    // Gives each row as "text=index", where the index stored with the row is the unit's place in
    // the units file. This lets a test check the sorted order and the link back to the unit at
    // once.
    static std::vector<std::string> entries(QListWidget* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString() + "=" +
                          std::to_string(list->item(i)->data(Qt::UserRole).toInt()));
        return out;
    }
    static std::vector<std::string> entries(QComboBox* combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(combo->itemText(i).toStdString() + "=" + std::to_string(combo->itemData(i).toInt()));
        return out;
    }
};

TEST_F(UnitDialog, SimpleQuantityShowsASortedListAndDoubleClickConverts)
{
    CDimsoUnitDlg dlg(nullptr, module);
    ASSERT_TRUE(dlg.DialogUnit());
    // The dialog works on a unit object of its own, which is set before Prepare because the rows,
    // the caption and the selection are made from it.
    dlg.DialogUnit()->SetEqual(quantity("", "Pressure_Drop"));
    dlg.Prepare();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Pressure Drop");
    EXPECT_EQ(dlg.RowsUsed(), 1);
    EXPECT_TRUE(dlg.toLabel()->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.toLabel()->text().toStdString(), "To:");
    EXPECT_TRUE(dlg.unitList()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.toBox()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.partCombo(1)->isVisibleTo(&dlg));
    // Sorted by description, while the stored indexes 2, 1, 0 still follow the file, where psi
    // comes first.
    EXPECT_EQ(entries(dlg.unitList()),
              (std::vector<std::string>{"bar=2", "kilopascals=1", "pounds per square inch=0"}));
    EXPECT_EQ(dlg.unitList()->currentItem()->text().toStdString(), "pounds per square inch");
    EXPECT_EQ(dlg.fromText()->text().toStdString(), "pounds per square inch");
    // The buttons sit 10 pixels below the list.
    EXPECT_EQ(dlg.cancelButton()->y(), dlg.unitList()->geometry().bottom() + 1 + 10);

    QListWidgetItem* kPa = dlg.unitList()->item(1);
    // The signal is emitted while psi is still the current row, so the unit must be taken from the
    // item that was double-clicked and not from the selection.
    emit dlg.unitList()->itemDoubleClicked(kPa);
    EXPECT_EQ(dlg.result(), CDimsoUnitDlg::Convert);
    EXPECT_EQ(dlg.DialogUnit()->UnitDisplay(), "kPa");
}

// A title made of blanks is empty once trimmed, so it counts as no title and the caption falls
// back to the title in the units file, "K-Factor", not to the name K_Factor.
TEST_F(UnitDialog, CaptionIsTheTitleTrimmedElseTheQuantitysTitle)
{
    CDimsoUnitDlg dlg(nullptr, module);
    dlg.DialogUnit()->SetEqual(quantity("", "K_Factor"));
    dlg.setTitle("  Sprinkler K  ");
    dlg.Prepare();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Sprinkler K");

    CDimsoUnitDlg blank(nullptr, module);
    blank.DialogUnit()->SetEqual(quantity("", "K_Factor"));
    blank.setTitle("   ");
    blank.Prepare();
    EXPECT_EQ(blank.windowTitle().toStdString(), "K-Factor");
}

TEST_F(UnitDialog, CompositeUnitGetsOneRowPerSelectablePart)
{
    quella::testing::TempFolder folder;
    const std::string tag = folder.Write("speed.unt", kComposite).string();
    CDimsoUnitDlg dlg(nullptr, module);
    dlg.DialogUnit()->SetEqual(quantity(tag, "Velocity"));
    // Chosen before Prepare so that the combos open on a unit other than the first one of each
    // part.
    dlg.DialogUnit()->SetUnitDisplay("m/min");
    dlg.Prepare();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Speed of flow");
    ASSERT_EQ(dlg.RowsUsed(), 2);
    // Row 1 stands for part 0 and row 2 for part 2. Part 1 is the operator, which offers no choice
    // and gets no row. Code that goes from a row to a part has to use this map.
    EXPECT_EQ(dlg.PartMap(), (std::vector<int>{0, 2}));
    EXPECT_EQ(dlg.partLabel(1)->text().toStdString(), "Length");
    EXPECT_EQ(dlg.partLabel(2)->text().toStdString(), "Time");
    EXPECT_TRUE(dlg.partCombo(2)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.partCombo(3)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.unitList()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.toBox()->isVisibleTo(&dlg));
    EXPECT_EQ(entries(dlg.partCombo(1)), (std::vector<std::string>{"feet=0", "meters=1"}));
    EXPECT_EQ(entries(dlg.partCombo(2)), (std::vector<std::string>{"minutes=1", "seconds=0"}));
    EXPECT_EQ(dlg.partCombo(1)->currentText().toStdString(), "meters");
    EXPECT_EQ(dlg.partCombo(2)->currentText().toStdString(), "minutes");
    // The box ends 10 pixels below the top of the third row, the buttons 10 below it.
    const int boxBottom = dlg.toBox()->y() + dlg.toBox()->height();
    // The third row is hidden here but still has its position, and the layout is measured from it.
    EXPECT_EQ(boxBottom, dlg.partCombo(3)->y() + 10);
    EXPECT_EQ(dlg.cancelButton()->y(), boxBottom + 10);
    // The combos start 5 pixels after the widest label.
    EXPECT_EQ(dlg.partCombo(1)->x(), dlg.partLabel(1)->x() + dlg.partLabel(1)->width() + 5);

    // Sorted by description, seconds is entry 1 although its unit index is 0. The choice must go
    // through the stored index to give m/s; the title of the box follows it, while the "from" text
    // keeps the starting unit.
    dlg.partCombo(2)->setCurrentIndex(1);  // seconds
    EXPECT_EQ(dlg.DialogUnit()->UnitDisplay(), "m/s");
    EXPECT_EQ(dlg.toBox()->title().toStdString(), "To: meters/seconds");
    EXPECT_EQ(dlg.fromText()->text().toStdString(), "meters/minutes");
}

TEST_F(UnitDialog, ButtonsShownAreCentredAsAGroup)
{
    // Midpoint between the left edge of the first button and the right edge of the last. The list
    // is never empty, since Cancel is shown in each combination.
    auto centre = [](const std::vector<QPushButton*>& buttons) {
        return (buttons.front()->x() + buttons.back()->x() + buttons.back()->width()) / 2.0;
    };
    for (const auto& [convert, ok] :
         std::vector<std::pair<bool, bool>>{{true, true}, {false, true}, {false, false}, {true, false}}) {
        CDimsoUnitDlg dlg(nullptr, module);
        dlg.DialogUnit()->SetEqual(quantity("", "Length"));
        dlg.setEnableConvert(convert);
        dlg.setEnableOK(ok);
        dlg.Prepare();
        std::vector<QPushButton*> shown;
        if (convert) shown.push_back(dlg.convertButton());
        if (ok) shown.push_back(dlg.setUnitsButton());
        shown.push_back(dlg.cancelButton());
        EXPECT_EQ(dlg.convertButton()->isVisibleTo(&dlg), convert);
        EXPECT_EQ(dlg.setUnitsButton()->isVisibleTo(&dlg), ok);
        EXPECT_TRUE(dlg.cancelButton()->isVisibleTo(&dlg));
        // Two pixels of tolerance allow for the rounding to whole pixels when the group is
        // centred.
        EXPECT_NEAR(centre(shown), dlg.width() / 2.0, 2.0) << convert << ok;
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->x(), shown[i - 1]->x() + shown[i - 1]->width() + 10);
        EXPECT_EQ(dlg.height(), dlg.cancelButton()->y() + dlg.cancelButton()->height() + 10);
    }
}

TEST_F(UnitDialog, ButtonsEndWithTheirCodes)
{
    // Pairs each button's getter with the code its click must end with. A fresh dialog is made for
    // each case so that no result is carried over from the one before.
    const std::pair<QPushButton* (CDimsoUnitDlg::*)() const, int> cases[] = {
        {&CDimsoUnitDlg::convertButton, CDimsoUnitDlg::Convert},
        {&CDimsoUnitDlg::setUnitsButton, CDimsoUnitDlg::SetUnits},
        {&CDimsoUnitDlg::cancelButton, CDimsoUnitDlg::Cancel},
    };
    for (const auto& [button, code] : cases) {
        CDimsoUnitDlg dlg(nullptr, module);
        dlg.DialogUnit()->SetEqual(quantity("", "Length"));
        // Turned on because one of the cases clicks the Set Units button.
        dlg.setEnableOK(true);
        dlg.Prepare();
        (dlg.*button)()->click();
        EXPECT_EQ(dlg.result(), code);
    }
    CDimsoUnitDlg dlg(nullptr, module);
    // Ends with the dialog's own Cancel code even when no unit was set and Prepare was not called.
    dlg.reject();  // Esc and the close box
    EXPECT_EQ(dlg.result(), CDimsoUnitDlg::Cancel);
}

}  // namespace
