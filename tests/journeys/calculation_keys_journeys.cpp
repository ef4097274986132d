// The calculation window by keys alone, as a keyboard user meets it after a
// first calculation: the window stands on its Solution tab, Tab leaves the
// results grid, and the tabs, Calculate and Display answer their access keys.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"
#include "journeys/solution_grid.h"

#include "project/numbers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <string>

namespace quella::testing {
namespace {

struct KeysJourney : Journey {
    QWidget* Calc() const { return FindVisible(QStringLiteral("frmCalculation")); }
    QTabWidget* Tabs() const { return Calc() ? Calc()->findChild<QTabWidget*>() : nullptr; }
    QTableWidget* Grid() const
    {
        return Calc() ? Calc()->findChild<QTableWidget*>(QStringLiteral("MSFlexGridResults")) : nullptr;
    }
    std::string Tab() const
    {
        return Tabs() ? Tabs()->tabText(Tabs()->currentIndex()).remove('&').toStdString() : "<none>";
    }
    double HmdPressure() const
    {
        forms::TextBox* b = TextBoxIn("frmCalculation", "txtHMDActualResidualPressure");
        return b ? TextToDouble(b->Text()) : -1;
    }
    static bool InGrid(QWidget* w, QWidget* grid) { return w && grid && (w == grid || grid->isAncestorOf(w)); }
    // The main window active, as a user's keys find it.
    void Activate()
    {
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    }
    // The minimum HMD pressure typed over with the keys, the box given the focus.
    bool TypeMinimum(const char* psi) const
    {
        forms::TextBox* box = TextBoxIn("frmCalculation", "txtMinPressureAtHMDNode");
        if (!box) return false;
        box->widget()->setFocus();
        Settle(5);
        SelectWithTheKeysAndType(box->widget(), QString::fromLatin1(psi));
        return true;
    }
    // Tab pressed until the named control has the focus; the presses taken, or -1.
    int TabTo(const char* name, int most = 60)
    {
        for (int press = 1; press <= most; ++press) {
            Key(Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (f && f->objectName() == QLatin1String(name)) return press;
        }
        return -1;
    }
};

TEST(CalculationKeysJourney, AfterAFirstRunTabLeavesTheGridAndCalculateRunsFromTheKeys)
{
    KeysJourney j;
    j.Start();
    const auto file = WriteRunnableChain(j.ProjectsFolder() / "Chain.qlw");
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    Journey::Click(j.FindVisible(QStringLiteral("cmdCalculation")));
    ASSERT_EQ(j.Tab(), "Solution");
    EXPECT_NEAR(j.HmdPressure(), 7, 0.01);
    j.Save();
    // Opened again, the window stands on the Solution tab.
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    ASSERT_EQ(j.Tab(), "Solution");
    j.Activate();

    // In the grid, Tab goes on to another control.
    QTableWidget* grid = j.Grid();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    Settle(5);
    ASSERT_TRUE(KeysJourney::InGrid(QApplication::focusWidget(), grid));
    Journey::Key(Qt::Key_Tab);
    EXPECT_FALSE(KeysJourney::InGrid(QApplication::focusWidget(), grid)) << "Tab stays in the grid";
    // And on, to Calculate.
    EXPECT_GT(j.TabTo("cmdCalculation"), 0) << "Tab never reaches Calculate";

    // The tabs by their access keys; a new minimum typed on the first tab.
    Journey::Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(j.Tab(), "Pipe Sizing/Constraints");
    Journey::Key(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(j.Tab(), "Calculation");
    ASSERT_TRUE(j.TypeMinimum("10"));
    // Calculate by its access key: the run's result on the Solution tab.
    // (a button's access key presses it as a click it shows, a moment later)
    Journey::Key(Qt::Key_C, Qt::AltModifier);
    SettleUntil([&j] { return j.Tab() == "Solution"; }, 1000);
    EXPECT_EQ(j.Tab(), "Solution");
    EXPECT_NEAR(j.HmdPressure(), 10, 0.01) << "Alt+C ran the calculation";

    // From the grid, Tab on to Calculate and Space runs it. (The progress
    // window of the run took the activation; the user is back in the window.)
    j.Activate();
    Journey::Key(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(j.TypeMinimum("12"));
    Journey::Key(Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(j.Tab(), "Solution");
    grid->setFocus();
    Settle(5);
    ASSERT_GT(j.TabTo("cmdCalculation"), 0);
    Journey::Key(Qt::Key_Space);
    EXPECT_NEAR(j.HmdPressure(), 12, 0.01) << "Space on Calculate ran the calculation";
}

// A run of a chain of 40 pipes, and of the builder's 4-branch tree, its
// results in the Solution grid: Ctrl+End takes the grid to its last row and
// column, and its heading row stays in sight at its top, as after Ctrl+Home.
TEST(CalculationKeysJourney, TheSolutionGridKeepsItsHeadingRowInSightAfterCtrlEnd)
{
    for (const int pipes : {40, 107}) {
        SCOPED_TRACE(std::to_string(pipes) + " pipes");
        KeysJourney j;
        j.Start();
        const auto file = WriteRunnableChain(j.ProjectsFolder() / "Long.qlw", {}, 0, pipes);
        j.Open(file);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
        Journey::Click(j.FindVisible(QStringLiteral("cmdCalculation")));
        ASSERT_EQ(j.Tab(), "Solution");
        j.Activate();
        QTableWidget* grid = j.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->rowCount(), pipes);
        const QString heading = grid->item(0, 0) ? grid->item(0, 0)->text() : QString();
        ASSERT_FALSE(heading.isEmpty());
        grid->setFocus();
        Settle(5);
        EXPECT_EQ(HeadingShownAtTop(*grid), heading);
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
            SCOPED_TRACE(key == Qt::Key_End ? "Ctrl+End" : "Ctrl+Home");
            Journey::Key(key, Qt::ControlModifier);
            Settle(5);
            EXPECT_EQ(grid->currentRow(), key == Qt::Key_End ? grid->rowCount() - 1 : 1);
            EXPECT_EQ(HeadingShownAtTop(*grid), heading) << "the heading row scrolled out of sight";
        }
    }
}

}  // namespace
}  // namespace quella::testing
