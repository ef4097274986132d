// The calculators and the calculation window as a user meets them in the
// program: opened from the menus, typed into key by key, read on the screen.

#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>

#include "app/windows/main_window.h"
#include "engine/headless_run.h"
#include "platform/forms/form.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

// Clicks into a box, selects what it shows and types over it.
void TypeInto(Journey& j, const char* box, const char* text)
{
    auto* line = j.FindVisible<QLineEdit>(QString::fromLatin1(box));
    ASSERT_NE(line, nullptr) << box;
    Journey::Click(line);
    SelectWithTheKeysAndType(line, QString::fromLatin1(text));
}

std::string TextOf(Journey& j, const char* box)
{
    auto* line = j.FindVisible<QLineEdit>(QString::fromLatin1(box));
    return line ? line->text().toStdString() : std::string("<no ") + box + ">";
}

std::string Panel(Journey& j, int n)
{
    auto* label = j.Find<QLabel>(QStringLiteral("panel%1").arg(n));
    return label ? label->text().toStdString() : std::string();
}

// The window's frame in the main window's area: a usable size, wholly inside.
void ExpectUsableInsideMain(Journey& j, const char* formName, int minWidth, int minHeight)
{
    QWidget* form = j.FindVisible(QString::fromLatin1(formName));
    ASSERT_NE(form, nullptr) << formName;
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(frame, nullptr) << formName;
    auto* area = j.Find<QMdiArea>(QString());
    if (!area) area = frame->mdiArea();
    ASSERT_NE(area, nullptr);
    EXPECT_GE(frame->width(), minWidth) << formName;
    EXPECT_GE(frame->height(), minHeight) << formName;
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << formName;
}

void Screenshot(Journey& j, const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    if (!dir) return;
    if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) main->grab().save(QString("%1/%2.png").arg(dir, name), "PNG");
}

class CalculatorJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        j.Start();
        if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) {
            main->resize(1400, 900);
            main->activateWindow();
        }
        Settle();
    }
    Journey j;
};

// Tools > Sprinkler K-Factor Calculator: 16 psi and 22.4 gpm give K 5.6.
TEST_F(CalculatorJourney, TheSprinklerCalculatorTakesTypedDigits)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSprinklerCalculator")));
    ExpectUsableInsideMain(j, "frmKFactCalc", 400, 240);
    TypeInto(j, "txtHeadLoss", "16");
    EXPECT_EQ(Panel(j, 2), "Range: 0.00 to 500.00");
    EXPECT_EQ(Panel(j, 3), "Units: psi");
    TypeInto(j, "txtFlowRate", "22.4");
    EXPECT_EQ(TextOf(j, "txtHeadLoss"), "16");
    EXPECT_EQ(TextOf(j, "txtFlowRate"), "22.4");
    EXPECT_EQ(TextOf(j, "txtCalcKFact"), "5.6");
    Screenshot(j, "journey-sprinkler-calculator");
}

// Tools > Branch Line K-Factor Calculator: 1 in, 20 ft, K 5.6 give 5.1, with
// two elbows 5.02; its non-standard fitting opens the fitting length calculator,
// whose length comes back into the branch line.
TEST_F(CalculatorJourney, TheBranchLineAndFittingLengthCalculatorsTakeTypedDigits)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolBranchLineCalculator")));
    ExpectUsableInsideMain(j, "frmBranchLineCalc", 300, 300);
    TypeInto(j, "txtDiameter", "1");
    EXPECT_EQ(Panel(j, 2), "Range: 0.000 to 32.000");
    TypeInto(j, "txtLength", "20");
    TypeInto(j, "txtSprinkler", "5.6");
    EXPECT_EQ(TextOf(j, "txtCalcKFact"), "5.1");
    TypeInto(j, "txtStandard", "2E");
    EXPECT_EQ(TextOf(j, "txtCalcKFact"), "5.02");
    Screenshot(j, "journey-branch-line-calculator");

    // Its non-standard fitting's help list offers the fitting length calculator.
    Journey::Click(j.FindVisible(QStringLiteral("cmdNonstandard")));
    QPushButton* open = nullptr;
    for (QPushButton* b : QApplication::activeWindow() ? QApplication::activeWindow()->findChildren<QPushButton*>()
                                                       : QList<QPushButton*>{})
        if (b->isVisible() && b->text() == QStringLiteral("&Open Additional Fitting Length Calculator")) open = b;
    if (!open)
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("&Open Additional Fitting Length Calculator"))
                    open = b;
    ASSERT_NE(open, nullptr);
    Journey::Click(open);
    Settle();
    ExpectUsableInsideMain(j, "frmAddFitCalc", 450, 250);
    QWidget* fitting = j.FindVisible(QStringLiteral("frmAddFitCalc"));
    ASSERT_NE(fitting, nullptr);
    auto boxIn = [&](const char* name) { return fitting->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    // The branch line's 1 in pipe (1.049 in inside) is where it starts.
    EXPECT_EQ(boxIn("txtDia")->text().toStdString(), "1.049");
    for (const auto& [name, text] : {std::pair{"txtHeadLoss", "20"}, std::pair{"txtFlowRate", "50"}}) {
        QLineEdit* box = boxIn(name);
        ASSERT_NE(box, nullptr);
        Journey::Click(box);
        SelectWithTheKeysAndType(box, QString::fromLatin1(text));
        EXPECT_EQ(box->text().toStdString(), text);
    }
    Journey::Click(fitting->findChild<QPushButton*>(QStringLiteral("btnCalculate")));
    EXPECT_EQ(boxIn("txtCalcAddLen")->text().toStdString(), "30.0");
    Screenshot(j, "journey-fitting-length-calculator");
    Journey::Click(fitting->findChild<QPushButton*>(QStringLiteral("btnClose")));
    EXPECT_EQ(TextOf(j, "txtNonstandard"), "30.0");
    EXPECT_EQ(TextOf(j, "txtCalcKFact"), "4.49");
}

// The fire pump database opens at its size, inside the main window.
TEST_F(CalculatorJourney, TheFirePumpDatabaseOpensAtItsSize)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPumpDB")));
    ExpectUsableInsideMain(j, "frmFirePump", 400, 350);
}

// A sprinkler tree of branches × heads saved as a project in the folder.
std::string WriteTree(const TempFolder& folder, const char* name, int branches, int heads, bool toSize)
{
    Project p;
    ProgramState s;
    MakeTreeProject(p, branches, heads, toSize);
    const auto file = folder.Path() / name;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink));
    return file.string();
}

// A sprinkler tree saved as a project, opened from the command line.
class CalculationJourney : public ::testing::Test {
protected:
    static std::string TreeProject(const TempFolder& folder) { return WriteTree(folder, "TREE.qlw", 6, 5, false); }
    void Calculate()
    {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
        auto* calculate = j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
        ASSERT_NE(calculate, nullptr);
        Journey::Click(calculate);
        Settle(100);
        ASSERT_NE(j.FindVisible<QTableWidget>(QStringLiteral("MSFlexGridResults")), nullptr)
            << (j.dialogs.records().empty() ? "" : j.dialogs.last().text);
    }
    void SetUp() override
    {
        j.Start();
        if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) {
            main->resize(1500, 1000);
            main->activateWindow();
        }
        Settle();
    }
    TempFolder folder;
    Journey j{TreeProject(folder)};
};

// After Calculate, one Ctrl+O asks its question and opens one Open dialog.
TEST_F(CalculationJourney, AfterCalculateTheNextAcceleratorActsOnce)
{
    Calculate();
    // The pressed button keeps the focus, as on the desktop: the key goes to it.
    QWidget* calculate = j.FindVisible(QStringLiteral("cmdCalculation"));
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::No);  // not saved
    j.dialogs.queueFileCancel();
    QTest::keyClick(calculate, Qt::Key_O, Qt::ControlModifier);
    Settle();
    int opens = 0;
    for (const auto& r : j.dialogs.records()) opens += r.kind == ScriptedDialogService::Kind::Open;
    EXPECT_EQ(opens, 1);
    // The calculation changed the project: the save question comes, once.
    EXPECT_EQ(j.dialogs.messageTexts(),
              std::vector<std::string>{"The project file has changed.  Do you wish to save this project?"});
}

// Maximised, the Solution tab's grid takes the window's height; the Display
// button opens the live display between runs; another project's window starts
// with nothing of the last one's results.
TEST_F(CalculationJourney, TheSolutionTabFillsAMaximisedWindowAndStartsAfreshWithTheNextProject)
{
    Calculate();
    auto* grid = j.FindVisible<QTableWidget>(QStringLiteral("MSFlexGridResults"));
    const int designHeight = grid->height();
    // The Window menu's Maximize, with the calculation window in front.
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = grid; w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(w);
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolMaximizeWindow")));
    Settle(100);
    ASSERT_TRUE(sub->isMaximized());
    EXPECT_GT(grid->height(), designHeight + 250);
    const int sectionsShown = (grid->viewport()->height() - grid->rowHeight(0)) / (4 * grid->rowHeight(1));
    EXPECT_GE(sectionsShown, 7);
    Screenshot(j, "journey-calculation-maximised");

    auto* display = j.FindVisible<QPushButton>(QStringLiteral("cmdDisplaying"));
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isEnabled());
    Journey::Click(display);
    EXPECT_NE(j.FindVisible(QStringLiteral("frmDisplaying")), nullptr);

    auto* caption = j.Find<QLabel>(QStringLiteral("lblMaximumFlowVelocityIdx"));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->text().isEmpty());
    // File New: the windows of the project close; the calculation window opens on the new one.
    j.dialogs.queueMessage(MsgResult::No);
    Journey::Key(Qt::Key_N, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    EXPECT_EQ(caption->text().toStdString(), "");
    EXPECT_EQ(grid->item(1, 0) ? grid->item(1, 0)->text().toStdString() : std::string(), "");
}

// The cell of the results grid drawn at a point of the grid: the grid's own
// cell, or one of another view of its cells drawn over it.
QModelIndex CellDrawnAt(QTableWidget& grid, QPoint at)
{
    for (QWidget* w = grid.childAt(at); w && w != &grid; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
        if (view && view->viewport() == w && view->model() == grid.model()) return view->indexAt(w->mapFrom(&grid, at));
    }
    return {};
}

// The texts drawn along the grid's top edge, by the columns in sight.
std::map<int, std::string> TopEdgeTexts(QTableWidget& grid)
{
    std::map<int, std::string> out;
    const QRect port = grid.viewport()->geometry();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int x = port.x() + grid.columnViewportPosition(c) + grid.columnWidth(c) / 2;
        if (x < port.left() || x > port.right()) continue;
        const QModelIndex cell = CellDrawnAt(grid, QPoint(x, port.y() + 3));
        out[c] = cell.isValid() ? cell.data().toString().simplified().toStdString() : "<nothing>";
    }
    return out;
}

// The heading row's texts of the columns in sight.
std::map<int, std::string> HeadingsInSight(QTableWidget& grid)
{
    std::map<int, std::string> out;
    for (const auto& [column, drawn] : TopEdgeTexts(grid))
        out[column] = grid.item(0, column) ? grid.item(0, column)->text().simplified().toStdString() : "";
    return out;
}

// Down past the rows in sight, Page Down and Ctrl+End: the heading row stays
// at the grid's top, the current cell is never a heading and stays in sight;
// the next run starts at the top.
TEST_F(CalculationJourney, TheSolutionGridKeepsItsHeadingRowInSightAndTheNextRunStartsAtTheTop)
{
    Calculate();
    auto* grid = j.FindVisible<QTableWidget>(QStringLiteral("MSFlexGridResults"));
    ASSERT_NE(grid, nullptr);
    const std::map<int, std::string> headings = TopEdgeTexts(*grid);
    ASSERT_EQ(headings.count(0), 1u);
    EXPECT_EQ(headings.at(0).rfind("BEG-Node", 0), 0u) << headings.at(0);
    EXPECT_EQ(headings, HeadingsInSight(*grid));
    ASSERT_GT(grid->rowCount(), 3 * grid->viewport()->height() / grid->rowHeight(1)) << "rows to scroll";
    // The main window active and the grid clicked into, as a user's keys find it.
    j.Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j.Main()));
    Journey::Click(grid->viewport());
    if (QApplication::focusWidget() != grid) grid->setFocus();
    Settle(5);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    const int firstRow = grid->currentRow();
    const auto expectHeadingsInSight = [&](const std::string& after) {
        SCOPED_TRACE(after);
        Settle(5);
        EXPECT_EQ(TopEdgeTexts(*grid), HeadingsInSight(*grid));
        const QModelIndex current = grid->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_GE(current.row(), 1) << "a heading cell is current";
        const QRect shown = grid->visualRect(current);
        EXPECT_EQ(CellDrawnAt(*grid, grid->viewport()->mapTo(grid, shown.center())), current)
            << "the current cell is out of sight";
    };
    for (int i = 1; i <= 12; ++i) Journey::Key(Qt::Key_Down);
    expectHeadingsInSight("12 times Down");
    EXPECT_EQ(grid->currentRow(), firstRow + 12) << "the keys reached the grid";
    Journey::Key(Qt::Key_PageDown);
    expectHeadingsInSight("Page Down");
    Journey::Key(Qt::Key_End, Qt::ControlModifier);
    expectHeadingsInSight("Ctrl+End");
    for (int i = 1; i <= 3; ++i) Journey::Key(Qt::Key_PageUp);
    expectHeadingsInSight("Page Up");
    Journey::Key(Qt::Key_Home, Qt::ControlModifier);
    Journey::Key(Qt::Key_Up);
    expectHeadingsInSight("Ctrl+Home and Up");
    Journey::Key(Qt::Key_End, Qt::ControlModifier);
    Settle(5);

    // Calculated again, the grid shows its first rows under the headings.
    auto* calculate = j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
    ASSERT_NE(calculate, nullptr);
    Journey::Click(calculate);
    Settle(100);
    EXPECT_EQ(TopEdgeTexts(*grid), headings);
    const QRect first = grid->visualRect(grid->model()->index(1, 0));
    EXPECT_EQ(CellDrawnAt(*grid, grid->viewport()->mapTo(grid, first.center())).row(), 1)
        << "the run's first row is in sight";
}

// A 4 × 6 tree with pipes to size, opened from the command line.
struct LiveDisplayRun {
    LiveDisplayRun() { j.Start(); }
    // The calculation window opened and its Display button clicked.
    bool OpenTheDisplay()
    {
        if (!j.Trigger(QStringLiteral("ToolCalculation"))) return false;
        display = j.FindVisible<QPushButton>(QStringLiteral("cmdDisplaying"));
        if (!display) return false;
        Journey::Click(display);
        live = j.FindVisible(QStringLiteral("frmDisplaying"));
        return live != nullptr;
    }
    TempFolder folder;
    Journey j{WriteTree(folder, "SIZED.qlw", 4, 6, true)};
    QPushButton* display = nullptr;
    QWidget* live = nullptr;
};

// The live display opened before a run of a 4 × 6 tree with pipes to size: the
// latest iteration it was given can always be read, in a row on the screen or
// by its scroll bar; past the eleventh the rows move up.
TEST(LiveDisplayJourney, TheLatestIterationItWasGivenCanAlwaysBeRead)
{
    LiveDisplayRun run;
    ASSERT_TRUE(run.OpenTheDisplay());
    Journey& j = run.j;
    QWidget* live = run.live;

    // Read as the rows change: the highest iteration in the table, and whether
    // its row is wholly in sight or the window's scroll bar reaches it.
    int highest = 0, unreadable = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int latest = 0;
        QLabel* row = nullptr;
        for (QLabel* cell : live->findChildren<QLabel*>(QStringLiteral("lblIterations"))) {
            const int n = cell->text().toInt();
            if (n > latest) latest = n, row = cell;
        }
        if (!row || latest <= highest) return;
        highest = latest;
        const QWidget* bar = live->findChild<QWidget*>(QStringLiteral("View_Vscr"));
        // The next row's border may lie over this one's.
        const bool inSight = row->visibleRegion().boundingRect().height() >= row->height() - 2;
        if (!inSight && !(bar && bar->isVisible())) ++unreadable;
    });
    watch.start();
    j.dialogs.queueMessage(MsgResult::Yes);  // size the pipes without a diameter
    auto* calculate = j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
    ASSERT_NE(calculate, nullptr);
    Journey::Click(calculate);
    Settle(100);
    watch.stop();
    Screenshot(j, "journey-live-display");
    EXPECT_GT(highest, 11) << "a stage long enough to scroll the rows";
    EXPECT_EQ(unreadable, 0) << "iterations whose row was out of sight, of " << highest;
}

// The entry of the Window menu's window list that names the window, clicked.
bool TriggerWindowListEntry(const QString& caption)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == QLatin1String("Window"))
            emit menu->aboutToShow();
    for (QWidget* w : QApplication::allWidgets())
        for (QAction* a : w->actions())
            if (a->objectName().startsWith(QLatin1String("ToolWindowList")) && a->text().contains(caption)) {
                a->trigger();
                Settle(20);
                return true;
            }
    return false;
}

// The sub-window of the main window's area that holds a widget.
QMdiSubWindow* FrameOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// Opened by Display before the run, the live display stands over the
// calculation window while the run writes its rows, each row written in
// sight; it goes with the calculation window.
TEST(LiveDisplayJourney, TheDisplayOpenedBeforeARunIsInFrontWhileItsRowsAreWrittenAndGoesWithTheWindow)
{
    LiveDisplayRun run;
    ASSERT_TRUE(run.OpenTheDisplay());
    Journey& j = run.j;
    QWidget* live = run.live;
    QMdiSubWindow* liveFrame = FrameOf(live);
    QMdiSubWindow* calcFrame = FrameOf(run.display);
    ASSERT_TRUE(liveFrame && calcFrame && liveFrame != calcFrame);
    QMdiArea* area = liveFrame->mdiArea();
    ASSERT_NE(area, nullptr);

    // Each row as it is written: its window over the calculation window, the row inside the area.
    int rowsWritten = 0, rowsHidden = 0;
    std::map<QLabel*, QString> seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QLabel* cell : live->findChildren<QLabel*>(QStringLiteral("lblIterations"))) {
            if (cell->text().isEmpty() || seen[cell] == cell->text()) continue;
            seen[cell] = cell->text();
            ++rowsWritten;
            const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
            const bool inFront = order.indexOf(liveFrame) > order.indexOf(calcFrame);
            const QRect at(cell->mapTo(area->viewport(), QPoint(0, 0)), cell->size());
            // Out of the area's sight, it is reached by the display's own scroll bar.
            const QWidget* bar = live->findChild<QWidget*>(QStringLiteral("View_Vscr"));
            const bool inside = area->viewport()->rect().contains(at) || (bar && bar->isVisible());
            if (!inFront || !inside) ++rowsHidden;
        }
    });
    // The calculation window brought forward by its entry in the Window menu,
    // as a click on Calculate brings it forward on the desktop.
    j.Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j.Main()));
    ASSERT_TRUE(TriggerWindowListEntry(calcFrame->windowTitle()));
    ASSERT_EQ(area->activeSubWindow(), calcFrame);
    ASSERT_GT(area->subWindowList(QMdiArea::StackingOrder).indexOf(calcFrame),
              area->subWindowList(QMdiArea::StackingOrder).indexOf(liveFrame));
    watch.start();
    j.dialogs.queueMessage(MsgResult::Yes);  // size the pipes without a diameter
    Journey::Click(j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation")));
    Settle(100);
    watch.stop();
    EXPECT_GT(rowsWritten, 11);
    EXPECT_EQ(rowsHidden, 0) << "rows written while the display was behind the calculation window, of " << rowsWritten;

    // The calculation window closed by its close box: the live display goes with it.
    calcFrame->close();
    Settle(50);
    EXPECT_EQ(j.FindVisible(QStringLiteral("frmDisplaying")), nullptr);
    for (QMdiSubWindow* sub : area->subWindowList())
        EXPECT_FALSE(sub->isVisible() && sub->widget() && sub->widget()->objectName() == "frmDisplaying");
}

// Values no sprinkler network can hold end the run with a message naming the
// node or the pipe, before anything is calculated: no results, nothing written back.
TEST(AbsurdInputJourney, AnElevationOf1E30FtAndASupplyRunOnANegativePumpCurveEndInAMessage)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
        std::string message;
    } cases[] = {
        {"elevation 1E30 ft", [](Project& p) { p.PipeDataRows[3].EndElevation = 1E30f; },
         "The elevation of node 1031 (pipe #3) is 1E+30 ft, which no sprinkler network can have."},
        {"Supply on a negative pump curve", [](Project& p) { MakeNegativePumpCurveSupplyRun(p, 1); },
         "The fire pump curve of pipe #1 gives a pressure boost of -20 psi at no flow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Project p;
        ProgramState s;
        MakeTreeProject(p, 2, 3, false);
        c.change(p);
        const auto file = folder.Path() / "ABSURD.qlw";
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(p, s, file, sink));
        Journey j{file.string()};
        j.Start();
        Settle();
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
        auto* calculate = j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
        ASSERT_NE(calculate, nullptr);
        j.dialogs.clearRecords();
        j.dialogs.queueMessage(MsgResult::OK);  // the refusal
        Journey::Click(calculate);
        Settle(100);
        EXPECT_EQ(j.Told(c.message), 1) << (j.dialogs.records().empty() ? "" : j.dialogs.last().text);
        EXPECT_EQ(j.dialogs.messageTexts().size(), 1u);
        // No solution was shown.
        EXPECT_EQ(j.FindVisible<QTableWidget>(QStringLiteral("MSFlexGridResults")), nullptr);
    }
}

}  // namespace
}  // namespace quella::testing
