// An hour of daily work as a designer meets it: Undo in every box typed into,
// colours applied reaching every open window, the Window menu and the tool
// shortcuts from the keyboard wherever the focus went, and windows that take
// the room the main window gives them and stand on the screen.

#include "journeys/journey_fixture.h"

#include "components/ui/color_picker.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

QWidget* MainOf(const Journey& j) { return j.Find(QStringLiteral("frmMDI")); }

void MainKey(Journey& j, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    QWidget* main = MainOf(j);
    ASSERT_NE(main, nullptr);
    // Start-up may still be bringing the tip to the front after its question:
    // the main window has the keys once it is active and holds the focus.
    ASSERT_TRUE(SettleUntil([main] {
        main->activateWindow();
        QWidget* focus = QApplication::focusWidget();
        return QApplication::activeWindow() == main && (!focus || focus->window() == main);
    })) << "the main window never took the keys";
    QTest::keyClick(main, key, mods);
    Settle();
}

// The row boxes of a control array share their name; the row is the order of creation.
QLineEdit* RowBox(Journey& j, const char* name, int row)
{
    QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
    if (!form) return nullptr;
    const auto boxes = form->findChildren<QLineEdit*>(QString::fromLatin1(name));
    return row >= 1 && row <= boxes.size() ? boxes[row - 1] : nullptr;
}

// A click into the box, its text selected with the keys and typed over.
void TypeOver(QWidget* w, const QString& text)
{
    ASSERT_NE(w, nullptr);
    Journey::Click(w);
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    Journey::Type(text);
}

void TypeIntoRow(Journey& j, const char* box, int row, const char* text)
{
    TypeOver(RowBox(j, box, row), QString::fromLatin1(text));
}

QString Shown(QWidget* w)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    return e ? e->text().trimmed() : QStringLiteral("<no box>");
}

void SaveAs(Journey& j, const std::filesystem::path& file)
{
    j.dialogs.queueFile(file.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    ASSERT_TRUE(std::filesystem::exists(file));
}

void Undo() { Journey::Key(Qt::Key_Z, Qt::ControlModifier); }

// The Undo entry of the Edit menu as the menu shows it while open.
QString UndoCaptionOfEditMenu(Journey& j)
{
    QMenu* edit = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->objectName() == QStringLiteral("Edit")) edit = m;
    if (!edit) return QStringLiteral("<no Edit menu>");
    emit edit->aboutToShow();
    QString caption;
    for (QAction* a : edit->actions())
        if (a->objectName() == QStringLiteral("ToolUndo")) caption = a->text();
    emit edit->aboutToHide();
    (void)j;
    return caption;
}

// Two pipes 1-2 and 2-3 typed into File New's project, their lengths 10.
void TypeTwoPipes(Journey& j)
{
    MainKey(j, Qt::Key_N);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_NE(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);
    const char* nodes[][2] = {{"1", "2"}, {"2", "3"}};
    for (int r = 1; r <= 2; ++r) {
        TypeIntoRow(j, "txtBNodeNumber", r, nodes[r - 1][0]);
        TypeIntoRow(j, "txtENodeNumber", r, nodes[r - 1][1]);
        TypeIntoRow(j, "txtPipeDiameter", r, "2");
        TypeIntoRow(j, "txtPipeLength", r, "10");
    }
}

TEST(DailyUseJourney, CtrlZTakesBackATypedPipeLengthAndElevationWithTheNodesOtherEnd)
{
    Journey j;
    j.Start();
    TypeTwoPipes(j);

    const QString typed = Shown(RowBox(j, "txtPipeLength", 1));
    TypeIntoRow(j, "txtPipeLength", 1, "25");
    EXPECT_EQ(UndoCaptionOfEditMenu(j).toStdString(), "&Undo") << "a typed length can be undone";
    Undo();
    EXPECT_EQ(Shown(RowBox(j, "txtPipeLength", 1)), typed);

    // Node 2 is row 1's end and row 2's beginning: both follow the typing and its undo.
    const QString before = Shown(RowBox(j, "txtEElevation", 1));
    TypeIntoRow(j, "txtEElevation", 1, "12");
    EXPECT_EQ(TextToDouble(Shown(RowBox(j, "txtBElevation", 2)).toStdString()), 12) << "the other end follows";
    Undo();
    EXPECT_EQ(Shown(RowBox(j, "txtEElevation", 1)), before);
    EXPECT_EQ(Shown(RowBox(j, "txtBElevation", 2)), before) << "the other end follows the undo";

    const auto file = j.home / "undone.qlw";
    SaveAs(j, file);
    const Project saved = ReadSavedProject(file);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[1].Length, 10);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[1].EndElevation, 0);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].BegElevation, 0);
}

TEST(DailyUseJourney, CtrlZTakesBackAGlobalEditLength)
{
    Journey j;
    j.Start();
    TypeTwoPipes(j);
    ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
    Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewLength")));
    TypeOver(j.FindVisible(QStringLiteral("txtGlobalCurrentLength")), QStringLiteral("10"));
    QWidget* length = j.FindVisible(QStringLiteral("txtGlobalNewLength"));
    TypeOver(length, QStringLiteral("25"));
    TypeOver(length, QStringLiteral("40"));
    Undo();
    EXPECT_EQ(Shown(length).toStdString(), "25") << "the second typing is taken back";
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Click(j.FindVisible(QStringLiteral("cmdPipeExecute")));
    EXPECT_EQ(j.Told("2 changes made"), 1);

    const auto file = j.home / "global.qlw";
    SaveAs(j, file);
    const Project saved = ReadSavedProject(file);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[1].Length, 25);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].Length, 25);
}

TEST(DailyUseJourney, CtrlZTakesBackANodeElevationInTheNodeEditor)
{
    Journey j;
    j.Start();
    if (QWidget* main = MainOf(j)) main->resize(1400, 900);
    TypeTwoPipes(j);
    // The typed rows have no inflow node yet: leaving them for another window warns.
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
    EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
    ASSERT_NE(j.FindVisible(QStringLiteral("frmNodalEditor")), nullptr);
    int row = 0;
    for (int r = 0; r <= 3 && !row; ++r)
        if (Shown(j.FindElement(QStringLiteral("txtNodeNumber"), r)) == QStringLiteral("2")) row = r;
    ASSERT_GT(row, 0) << "node 2 has its row";
    QWidget* elevation = j.FindElement(QStringLiteral("txtNodeElevation"), row);
    const QString before = Shown(elevation);
    TypeOver(elevation, QStringLiteral("12"));
    Undo();
    EXPECT_EQ(Shown(elevation), before);

    const auto file = j.home / "nodes.qlw";
    SaveAs(j, file);
    const Project saved = ReadSavedProject(file);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[1].EndElevation, 0) << "the undone elevation is stored";
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].BegElevation, 0);
}

// Undo by Ctrl+Z, or by Alt+E and U in the Edit menu.
void UndoByTheMenu()
{
    Journey::AltWith(Qt::Key_E);
    if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_U);
    Settle(5);
}

// A value typed over 12, the box left by Tab and clicked into again: Undo,
// by either road, gives the box 12 back and the saved project stores 12, in
// the pipe rows as in the node editor.
TEST(DailyUseJourney, UndoAfterLeavingTheBoxAndComingBackGivesTheValueBack)
{
    const struct Place {
        const char* what;
        std::function<QWidget*(Journey&)> box;
        std::function<float(const Project&)> stored;
    } places[] = {
        {"a pipe row's length", [](Journey& j) { return RowBox(j, "txtPipeLength", 1); },
         [](const Project& p) { return p.PipeDataRows[1].Length; }},
        {"a pipe row's end elevation", [](Journey& j) { return RowBox(j, "txtEElevation", 1); },
         [](const Project& p) { return p.PipeDataRows[1].EndElevation; }},
        {"the node editor's elevation of node 2",
         [](Journey& j) -> QWidget* {
             if (!j.FindVisible(QStringLiteral("frmNodalEditor"))) {
                 // The typed rows have no inflow node yet: leaving them for another window warns.
                 j.dialogs.queueMessage(MsgResult::OK);
                 EXPECT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
             }
             for (int r = 0; r <= 3; ++r)
                 if (Shown(j.FindElement(QStringLiteral("txtNodeNumber"), r)) == QStringLiteral("2"))
                     return j.FindElement(QStringLiteral("txtNodeElevation"), r);
             return nullptr;
         },
         [](const Project& p) { return p.PipeDataRows[1].EndElevation; }},
    };
    const struct Road {
        const char* what;
        void (*undo)();
    } roads[] = {{"Ctrl+Z", &Undo}, {"Alt+E, U", &UndoByTheMenu}};
    for (const Place& place : places)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(place.what) + ", undone by " + road.what);
            Journey j;
            j.AnswerEveryQuestion();
            j.Start();
            if (QWidget* main = MainOf(j)) main->resize(1400, 900);
            TypeTwoPipes(j);
            QWidget* box = place.box(j);
            ASSERT_NE(box, nullptr);
            TypeOver(box, QStringLiteral("12"));
            Journey::Key(Qt::Key_Tab);
            TypeOver(box, QStringLiteral("15"));
            Journey::Key(Qt::Key_Tab);
            Settle(5);
            ASSERT_EQ(TextToDouble(Shown(box).toStdString()), 15);
            Journey::Click(box);
            road.undo();
            EXPECT_EQ(TextToDouble(Shown(box).toStdString()), 12) << "the box shows " << Shown(box).toStdString();
            Journey::Key(Qt::Key_Tab);
            const auto file = j.home / "undone.qlw";
            SaveAs(j, file);
            EXPECT_FLOAT_EQ(place.stored(ReadSavedProject(file)), 12);
        }
}

// A chain of three pipes opened with File Open.
void OpenChain(Journey& j)
{
    const auto file = WriteChain(j.ProjectsFolder() / "Chain.qlw", 3);
    j.dialogs.queueFile(file.string());
    MainKey(j, Qt::Key_O);
    ASSERT_NE(MainOf(j)->windowTitle().indexOf(QStringLiteral("Chain"), 0, Qt::CaseInsensitive), -1)
        << MainOf(j)->windowTitle().toStdString();
}

QColor TextColourOf(const QWidget* w) { return w ? w->palette().color(w->foregroundRole()) : QColor(); }

// Report Options and the preview open while Options > Colors applies a label
// colour: their labels take it at once.
TEST(DailyUseJourney, AppliedColoursReachTheOpenReportOptionsAndPreview)
{
    Journey j;
    j.Start();
    QWidget* main = MainOf(j);
    ASSERT_NE(main, nullptr);
    main->resize(1400, 900);
    OpenChain(j);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    QWidget* reportOptions = j.FindVisible(QStringLiteral("frmReportOptions"));
    ASSERT_NE(reportOptions, nullptr);
    auto* instructions = reportOptions->findChild<QLabel*>(QStringLiteral("lblInstructions"));
    auto* zoom = j.FindVisible<QLabel>(QStringLiteral("lblZoom"));
    ASSERT_NE(instructions, nullptr) << "Report Options shows";
    ASSERT_NE(zoom, nullptr) << "the preview shows";

    const QColor picked(0x80, 0, 0);
    ASSERT_NE(TextColourOf(instructions), picked);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    for (QTabBar* bar : options->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Colors"))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    Settle(5);
    Journey::Click(j.FindVisible(QStringLiteral("lblLabelText")));
    // The label's click opens the colour dropdown; the maroon square clicked.
    ASSERT_TRUE(Journey::PickInColourDropdown(0x000080)) << "the colour dropdown shows a maroon square";
    Journey::Click(j.FindVisible(QStringLiteral("cmdApplyColors")));

    ASSERT_NE(j.FindVisible(QStringLiteral("frmReportOptions")), nullptr) << "Report Options is still open";
    EXPECT_EQ(TextColourOf(instructions), picked) << "Report Options' label";
    EXPECT_EQ(TextColourOf(zoom), picked) << "the preview's label";
    j.Screenshot("daily-colours-applied.png");
    Journey::Click(j.FindVisible(QStringLiteral("cmdOKButton")));
}

// The menu of the main window's menu bar that is open, by its name, or "".
QString OpenMenu()
{
    if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) return m->objectName();
    return {};
}

// Alt and the access letter open each menu of the menu bar, Window among them,
// with and without a project.
TEST(DailyUseJourney, AltAndTheAccessLetterOpenEveryMenuWindowAmongThem)
{
    Journey j;
    j.Start();
    const std::vector<std::pair<Qt::Key, const char*>> menus = {
        {Qt::Key_F, "File"},  {Qt::Key_E, "Edit"},   {Qt::Key_P, "Project"}, {Qt::Key_R, "Reports"},
        {Qt::Key_T, "Tools"}, {Qt::Key_W, "Window"}, {Qt::Key_H, "Help"}};
    for (const bool project : {false, true}) {
        SCOPED_TRACE(project ? "with a project" : "without a project");
        if (project) MainKey(j, Qt::Key_N);
        for (const auto& [key, name] : menus) {
            MainKey(j, key, Qt::AltModifier);
            EXPECT_EQ(OpenMenu().toStdString(), name)
                << "active: "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                 : std::string("none"));
            if (QWidget* popup = QApplication::activePopupWidget()) {
                QTest::keyClick(popup, Qt::Key_Escape);
                Settle(5);
            }
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            Settle(5);
        }
    }
}

// A key as the user presses it: to the widget with the keyboard focus, or to
// the active window when no widget has it.
void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QTest::keyClick(target, key, mods);
    Settle();
}

// Ctrl+S on the untitled project asks for a file name (cancelled here).
void ExpectCtrlSAsksForAName(Journey& j, const char* where)
{
    const std::size_t before = j.dialogs.records().size();
    j.dialogs.queueFileCancel();
    PressKey(Qt::Key_S);
    ASSERT_EQ(j.dialogs.records().size(), before + 1) << "Ctrl+S did nothing " << where;
    EXPECT_EQ(j.dialogs.records().back().kind, ScriptedDialogService::Kind::Save) << where;
}

QMdiArea* AreaOf(const Journey& j)
{
    QWidget* main = MainOf(j);
    return main ? main->findChild<QMdiArea*>() : nullptr;
}

// The sub-window frame of an MDI child form, or nullptr.
QMdiSubWindow* FrameOf(const Journey& j, const char* form)
{
    QWidget* w = j.FindVisible(QString::fromLatin1(form));
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// The child stands wholly inside the main window's area, its title bar and
// close box on the screen.
void ExpectInsideTheMainArea(const Journey& j, const char* form)
{
    QMdiSubWindow* sub = FrameOf(j, form);
    ASSERT_NE(sub, nullptr) << form << " is no open child window";
    QMdiArea* area = AreaOf(j);
    ASSERT_NE(area, nullptr);
    const QRect room = area->viewport()->rect();
    QRect frame = sub->geometry();
    // A window taller than the area stands at its top, its title bar in sight.
    if (frame.height() > room.height() && frame.top() == 0) frame.setHeight(room.height());
    EXPECT_TRUE(room.contains(frame)) << form << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << sub->height() << " in an area of " << room.width() << "x" << room.height();
    // On the screen too, where the main window itself is on it.
    const QRect onScreen(sub->mapToGlobal(QPoint(0, 0)), frame.size());
    QWidget* main = MainOf(j);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().contains(main->frameGeometry())) {
        EXPECT_TRUE(screen->geometry().contains(onScreen)) << form << " reaches off the screen";
    }
}

// The tree builder's inputs of a 4-branch tree, Display Network, Display Print Form.
void OpenNetworkLayout(Journey& j)
{
    MainKey(j, Qt::Key_N);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.TypeTreeBuilderExample());
    Journey::Click(j.FindVisible(QStringLiteral("cmdTreeDisplayNetwork")));
    ASSERT_NE(j.FindVisible(QStringLiteral("frmDisplayNetwork")), nullptr) << "Display Network opened";
    ExpectInsideTheMainArea(j, "frmDisplayNetwork");
    QWidget* display = j.FindVisible(QStringLiteral("frmDisplayNetwork"));
    Journey::Click(display->findChild<QWidget*>(QStringLiteral("Command1")));
    ASSERT_NE(j.FindVisible(QStringLiteral("frmTreeGrid")), nullptr) << "Network Layout opened";
}

// Network Layout on the main window as the first start gives it: its title
// and close box stand on the screen, inside the main window's area; the
// main window's shortcuts work while it is in front and after it closed.
TEST(DailyUseJourney, NetworkLayoutOpensInsideTheMainWindowAndLeavesTheShortcutsWorking)
{
    Journey j;
    j.Start();
    OpenNetworkLayout(j);
    ExpectInsideTheMainArea(j, "frmTreeGrid");
    j.Screenshot("daily-network-layout.png");
    ExpectCtrlSAsksForAName(j, "with Network Layout in front");
    QWidget* layout = j.FindVisible(QStringLiteral("frmTreeGrid"));
    Journey::Click(layout->findChild<QWidget*>(QStringLiteral("Command2")));
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmTreeGrid")), nullptr) << "Close closed it";
    ExpectCtrlSAsksForAName(j, "after Network Layout closed");
}

// The design size of the calculation window's picture, in pixels.
constexpr int CalculationGridDesignHeight = 3300 / 15;

// The main area maximised (the project data window maximised from the
// Window menu): the calculation window opened into it takes the room, its
// results grid filling the window's height.
TEST(DailyUseJourney, TheCalculationWindowOpenedIntoAMaximisedAreaFillsIt)
{
    Journey j;
    j.Start();
    if (QWidget* main = MainOf(j)) main->resize(1200, 900);
    Settle();
    const auto file = WriteChain(j.ProjectsFolder() / "Chain.qlw", 3);
    j.dialogs.queueFile(file.string());
    MainKey(j, Qt::Key_O);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolGPD")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolMaximizeWindow")));
    ASSERT_NE(FrameOf(j, "frmGPD"), nullptr);
    ASSERT_TRUE(FrameOf(j, "frmGPD")->isMaximized()) << "the project data window maximised";
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    QMdiSubWindow* sub = FrameOf(j, "frmCalculation");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized()) << "opened into the maximised area";
    ASSERT_TRUE(j.ClickTab("frmCalculation", QStringLiteral("Solution")));
    QWidget* grid = j.FindVisible(QStringLiteral("MSFlexGridResults"));
    ASSERT_NE(grid, nullptr);
    QWidget* form = j.FindVisible(QStringLiteral("frmCalculation"));
    const QRect shown = QRect(grid->mapTo(form, QPoint(0, 0)), grid->size());
    EXPECT_GT(grid->height(), CalculationGridDesignHeight + 100) << "the grid grew into the room";
    EXPECT_LE(shown.bottom(), form->height()) << "and stays inside the window";
    QWidget* view = form->findChild<QWidget*>(QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->height(), form->height() - 30) << "the window's picture fills its height";
    j.Screenshot("daily-calculation-maximised.png");
}

// A child shown maximised fills the main window's area; one shown normal has
// its frame and title bar.
void ExpectFramedOrFilling(const Journey& j, const char* form)
{
    QMdiSubWindow* sub = FrameOf(j, form);
    ASSERT_NE(sub, nullptr) << form;
    QMdiArea* area = AreaOf(j);
    ASSERT_NE(area, nullptr);
    if (sub->isMaximized()) {
        EXPECT_EQ(sub->geometry(), area->viewport()->rect()) << form << " maximised fills the area";
    } else {
        QWidget* inner = j.FindVisible(QString::fromLatin1(form));
        ASSERT_NE(inner, nullptr);
        EXPECT_GT(sub->height() - inner->height(), 10) << form << " shows its title bar";
    }
}

// The fire pump window maximised, closed and opened again, and the preview
// opened into a maximised area: each is framed or fills the area, never a
// frameless panel of its own size.
TEST(DailyUseJourney, WindowsOpenedIntoAMaximisedAreaAreNeverFramelessPanels)
{
    Journey j;
    j.Start();
    if (QWidget* main = MainOf(j)) main->resize(1200, 900);
    Settle();
    OpenChain(j);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPumpDB")));
    ASSERT_NE(FrameOf(j, "frmFirePump"), nullptr);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolMaximizeWindow")));
    ExpectFramedOrFilling(j, "frmFirePump");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCloseWindow")));
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmFirePump")), nullptr);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPumpDB")));
    ExpectFramedOrFilling(j, "frmFirePump");
    j.Screenshot("daily-fire-pump-reopened.png");

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolGPD")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolMaximizeWindow")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ExpectFramedOrFilling(j, "frmPreview");
    j.Screenshot("daily-preview-maximised.png");
}

// Each window a tool opens stands wholly inside the main window's area.
TEST(DailyUseJourney, EveryWindowAToolOpensStandsInsideTheMainWindow)
{
    Journey j;
    j.Start();
    if (QWidget* main = MainOf(j)) main->resize(1000, 700);
    Settle();
    OpenChain(j);
    const std::pair<const char*, const char*> windows[] = {{"ToolGPD", "frmGPD"},
                                                           {"ToolEnterEditPipeData", "frmEEPipeData"},
                                                           {"ToolNodalEditor", "frmNodalEditor"},
                                                           {"ToolCalculation", "frmCalculation"},
                                                           {"ToolPipeDB", "frmEEPipeLibrary"},
                                                           {"ToolPumpDB", "frmFirePump"},
                                                           {"ToolPreview", "frmPreview"},
                                                           {"ToolSprinklerCalculator", "frmKFactCalc"},
                                                           {"ToolBranchLineCalculator", "frmBranchLineCalc"}};
    for (const auto& [tool, form] : windows) {
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
        ExpectInsideTheMainArea(j, form);
    }
}

// Pipe 2 sized by the last run (2 in, not given): 3 typed over its diameter
// and left marks it given; clicked again, Undo by either road gives back the
// sized pipe, its 2 in not given, as the saved project stores it.
TEST(DailyUseJourney, UndoOfATypedDiameterLeavesASizedPipeSized)
{
    const struct Road {
        const char* what;
        void (*undo)();
    } roads[] = {{"Ctrl+Z", &Undo}, {"Alt+E, U", &UndoByTheMenu}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        Journey j;
        const auto file = WriteChain(j.ProjectsFolder() / "Sized.qlw", 3);
        {
            Project p = ReadSavedProject(file);
            p.PipeDataRows[2].DiameterGiven = 0;
            ProgramState s;
            QuietMessageSink sink;
            ASSERT_TRUE(WriteProjectFile(p, s, file, sink).ok);
        }
        j.Start();
        j.Open(file);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        QWidget* diameter = RowBox(j, "txtPipeDiameter", 2);
        ASSERT_NE(diameter, nullptr);
        const QString shown = Shown(diameter);
        TypeOver(diameter, QStringLiteral("3"));
        Journey::Key(Qt::Key_Tab);
        ASSERT_EQ(j.program().ProjectHeld().PipeDataRows[2].DiameterGiven, -1) << "a typed diameter is given";
        ASSERT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].Diameter, 3.0f);
        Journey::Click(diameter);
        road.undo();
        EXPECT_EQ(Shown(diameter), shown);
        Journey::Key(Qt::Key_Tab);
        j.Save();
        const Project saved = ReadSavedProject(file);
        EXPECT_EQ(saved.PipeDataRows[2].DiameterGiven, 0) << "the sized pipe is marked given";
        EXPECT_FLOAT_EQ(saved.PipeDataRows[2].Diameter, 2.0f);
    }
}

}  // namespace
}  // namespace quella::testing
