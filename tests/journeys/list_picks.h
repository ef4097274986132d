#pragma once
// A value picked from a field's help list, and a unit chosen in a selector's
// unit dialog, as a user does both.

#include "journeys/journey_fixture.h"

#include <QListWidget>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace quella::testing {

// The list of a field's help button: the row whose first column reads `first`
// clicked, as a user picks it.
inline bool PickRow(Journey& j, QWidget* helpButton, const char* first)
{
    if (!helpButton) return false;
    Journey::Click(helpButton);
    Settle(50);
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    auto* rows = list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
    if (!rows) return false;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rows->topLevelItem(i);
        const bool wanted = first ? item->text(0).trimmed() == QString::fromUtf8(first)
                                  : item->text(1).trimmed() == QLatin1String("Standard");
        if (!wanted) continue;
        rows->scrollToItem(item);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(item).center());
        Settle(50);
        return true;
    }
    return false;
}

// The first column of every row of the help list that is open.
inline std::vector<std::string> HelpListRows(Journey& j)
{
    std::vector<std::string> out;
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    auto* rows = list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
    for (int i = 0; rows && i < rows->topLevelItemCount(); ++i)
        out.push_back(rows->topLevelItem(i)->text(0).trimmed().toStdString());
    return out;
}

// The unit dialog of a selector: the unit's entry double-clicked, which
// converts the numbers shown into it.
inline void ChooseUnit(Journey& j, QWidget* selector, const char* unit)
{
    j.OnModal("CDimsoUnitDlg", [unit](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        if (!list) return;
        const auto found = list->findItems(QString::fromUtf8(unit), Qt::MatchExactly);
        if (found.isEmpty()) return;
        list->scrollToItem(found.front());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    });
    Journey::Click(selector);
    Settle(50);
}

// Tools > Units: the option of that unit system clicked, then OK; false when
// the dialog did not come.
inline bool ChooseUnitSystem(Journey& j, bool si)
{
    if (!j.Trigger(QStringLiteral("ToolUnits"))) return false;
    QWidget* units = j.FindVisible(QStringLiteral("frmDataUnits"));
    if (!units) return false;
    Journey::Click(units->findChild<QWidget*>(si ? QStringLiteral("OptSI") : QStringLiteral("OptUS")));
    Journey::Click(units->findChild<QWidget*>(QStringLiteral("cmdOK")));
    Settle(50);
    return true;
}

}  // namespace quella::testing
