// A network typed into the pipe data window of a new project, saved and read
// back, and the composition's joins as a user meets them: every window opened
// from its tool, every link its context needs filled, every band shown.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"

#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "services/wiring_report.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace quella::testing {
namespace {

QWidget* Box(Journey& j, const char* name, int row)
{
    // The row boxes of a control array share their name; the row is the order of creation.
    QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
    if (!form) return nullptr;
    const auto boxes = form->findChildren<QLineEdit*>(QString::fromLatin1(name));
    return row >= 1 && row <= boxes.size() ? boxes[row - 1] : nullptr;
}

void TypeInto(Journey& j, const char* box, int row, const QString& text)
{
    QWidget* w = Box(j, box, row);
    ASSERT_NE(w, nullptr) << box << row;
    Journey::Click(w);
    // The text selected with the keys and typed over.
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    Journey::Type(text);
}

void NewProject(Journey& j)
{
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
}

Project ReadBack(const std::filesystem::path& file)
{
    Project back;
    ProgramState state;
    QuietMessageSink quiet;
    EXPECT_TRUE(ReadProjectFile(back, state, file, quiet).ok) << file;
    return back;
}

TEST(PipeDataJourney, ThreePipesTypedIntoFileNewsProjectAreSavedActive)
{
    Journey j;
    j.Start();
    NewProject(j);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_NE(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);
    const char* nodes[][2] = {{"1", "2"}, {"2", "3"}, {"3", "4"}};
    for (int r = 1; r <= 3; ++r) {
        TypeInto(j, "txtBNodeNumber", r, nodes[r - 1][0]);
        TypeInto(j, "txtENodeNumber", r, nodes[r - 1][1]);
        TypeInto(j, "txtPipeDiameter", r, "2");
        TypeInto(j, "txtPipeLength", r, "10");
    }
    const auto file = j.home / "typed.qlw";
    j.dialogs.queueFile(file.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    ASSERT_TRUE(std::filesystem::exists(file));
    const Project saved = ReadBack(file);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(saved.PipeDataRows[p].BegNode, nodes[p - 1][0]) << p;
        EXPECT_EQ(saved.PipeDataRows[p].EndNode, nodes[p - 1][1]) << p;
        EXPECT_EQ(saved.PipeDataRows[p].Active, -1) << "pipe " << p << " is stored as its row shows";
    }
}

void ClickBandTool(Journey& j, const QString& caption)
{
    EXPECT_TRUE(j.ClickBandTool(QStringLiteral("Pipe Data"), caption)) << "no tool " << caption.toStdString();
}

// Pictures of what the user sees, when asked for (QUELLA_SCREENSHOT_DIR).
void Shot(Journey& j, const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    if (!dir) return;
    if (QWidget* main = j.Find(QStringLiteral("frmMDI")))
        main->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
}

// The whole way of a new user: a network typed into File New's project, its
// inflow node marked with the band's tool, calculated in Demand mode, saved,
// closed and opened again.
TEST(PipeDataJourney, ATypedNetworkIsCalculatedAndComesBackAsTyped)
{
    Journey j;
    j.Start();
    NewProject(j);
    Shot(j, "journey_1_new_project.png");
    // The area of operation on the project data window, its tab clicked as a user does.
    QWidget* gpd = j.FindVisible(QStringLiteral("frmGPD"));
    ASSERT_NE(gpd, nullptr);
    QLineEdit* area = gpd->findChild<QLineEdit*>(QStringLiteral("txtAreaOfSprinklerOperation"));
    ASSERT_NE(area, nullptr);
    if (QTabWidget* tabs = gpd->findChild<QTabWidget*>(); tabs && !area->isVisible())
        for (int t = 0; t < tabs->count() && !area->isVisible(); ++t) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(t).center());
            Settle(5);
        }
    ASSERT_TRUE(area->isVisible());
    Journey::Click(area);
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    Journey::Type(QStringLiteral("1500"));
    Shot(j, "journey_1b_project_data_help_buttons.png");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    // Riser 1-2, cross main 2-3-4, branch lines 3-5 and 4-6 with K 5.6 heads.
    struct Row {
        const char *beg, *end, *dia, *len, *begElev, *endElev, *endK, *endArea;
    };
    const Row rows[] = {{"1", "2", "4", "10", "0", "10", nullptr, nullptr},
                        {"2", "3", "3", "20", nullptr, "10", nullptr, nullptr},
                        {"3", "4", "3", "10", nullptr, "10", nullptr, nullptr},
                        {"3", "5", "1", "12", nullptr, "10", "5.6", "130"},
                        {"4", "6", "1", "12", nullptr, "10", "5.6", "130"}};
    int r = 0;
    for (const Row& row : rows) {
        ++r;
        TypeInto(j, "txtBNodeNumber", r, row.beg);
        TypeInto(j, "txtENodeNumber", r, row.end);
        TypeInto(j, "txtPipeDiameter", r, row.dia);
        TypeInto(j, "txtPipeLength", r, row.len);
        if (row.begElev) TypeInto(j, "txtBElevation", r, row.begElev);
        if (row.endElev) TypeInto(j, "txtEElevation", r, row.endElev);
        if (row.endK) TypeInto(j, "txtKFactENode", r, row.endK);
        if (row.endArea) TypeInto(j, "txtESprinklerArea", r, row.endArea);
    }
    Journey::Click(Box(j, "txtBNodeNumber", 1));
    ClickBandTool(j, QStringLiteral("Mark Inflow Node"));
    Shot(j, "journey_2_typed_network.png");

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    QWidget* calc = j.FindVisible(QStringLiteral("frmCalculation"));
    ASSERT_NE(calc, nullptr);
    Journey::Click(calc->findChild<QWidget*>(QStringLiteral("optDemandMode")));
    auto type = [&j, calc](const char* name, const char* text) {
        QWidget* box = calc->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        Journey::Click(box);
        Journey::Key(Qt::Key_End);
        Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
        Journey::Type(QString::fromLatin1(text));
    };
    type("txtMinPressureAtHMDNode", "7");
    type("txtMinimumDesiredDensity", "0.1");
    // A new project leaves the solver's standards empty: the user gives them.
    type("txtMaximumNodePressureImbalance", "0.01");
    type("txtInitialOscillationDampingFactor", "1");
    type("txtMinimumOscillationDampingFactor", "1");
    Journey::Click(calc->findChild<QWidget*>(QStringLiteral("cmdCalculation")));
    Settle(500);
    Shot(j, "journey_3_solution.png");
    auto* flowing = calc->findChild<QLabel*>(QStringLiteral("lblNumberOfFlowingSprinklers"));
    ASSERT_NE(flowing, nullptr);
    EXPECT_EQ(flowing->text().trimmed().toStdString(), "2") << "the Solution tab shows the network's results";
    auto* pipes = calc->findChild<QLabel*>(QStringLiteral("lblNumberOfUniquePipeSections"));
    ASSERT_NE(pipes, nullptr);
    EXPECT_EQ(pipes->text().trimmed().toStdString(), "5");

    const auto file = j.home / "network.qlw";
    j.dialogs.queueFile(file.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolClose")));
    j.dialogs.queueFile(file.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
    const Project saved = ReadBack(file);
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(saved.PipeDataRows[p].Active, -1) << "pipe " << p;
    EXPECT_EQ(saved.PipeDataRows[1].BegIsInflow, 1);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
    ASSERT_NE(form, nullptr);
    const auto status = form->findChildren<QPushButton*>(QStringLiteral("cmdActive"));
    ASSERT_GE(status.size(), 5);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(status[p]->text().toStdString(), "Active") << "row " << p + 1;
    Shot(j, "journey_4_reopened.png");
}

// The links a join leaves empty on purpose, by window, with the reason.
const std::map<std::string, std::vector<std::string>>& LeftEmptyOnPurpose()
{
    static const std::map<std::string, std::vector<std::string>> m{
        // Nothing to do: the last data window's closing changes nothing a user can see.
        {"frmEEPipeData", {"checkLastDataWindowClosing"}},
        {"frmGPD", {}},
        {"frmEEPipeLibrary", {}},
        {"frmNodalEditor", {}},
        {"frmCalculation", {}},
        {"frmDisplaying", {}},
        {"frmFirePump", {}},
        {"frmKFactCalc", {}},
        {"frmBranchLineCalc", {}},
        {"frmAddFitCalc", {}},
        // makePrinter: the report service makes the printer the print set-up names.
        {"frmPreview", {"makePrinter"}},
        // closing: a closed options window is made anew at its next opening, so
        // the main window has nothing to drop.
        {"frmReportOptions", {"makePrinter", "closing"}},
        {"frmExplorer", {}},
        {"frmHelp", {}},
        {"frmHelpWithList", {}},
        {"frmOptions", {}},
        {"frmDataUnits", {}},
        {"frmABSImportOptions", {}},
        {"frmSelectABSVersion", {}},
        {"frmHelpViewer", {}},
        {"frmPumpCurve", {}},
        {"frmCPLD", {}},
        {"frmDisplayNetwork", {}},
        {"frmTreeGrid", {}},
        {"frmTip", {}},
        {"frmAbout", {}},
    };
    return m;
}

// A visible button of the window by its caption.
QAbstractButton* ButtonCaptioned(Journey& j, const QString& form, const QString& caption)
{
    QWidget* w = j.FindVisible(form);
    if (!w) return nullptr;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == caption) return b;
    return nullptr;
}

// The names the windows published, by window; a window seen twice (the help
// pop-ups keep their last copy hidden) tells its shown copy's links.
std::map<std::string, std::vector<std::string>> PublishedByWindow()
{
    std::map<std::string, std::vector<std::string>> published;
    for (QWidget* w : QApplication::allWidgets())
        if (HasPublishedLinks(w)) {
            const std::string name = w->objectName().toStdString();
            if (!published.count(name) || w->isVisible()) published[name] = PublishedUnsetLinks(w);
        }
    return published;
}

TEST(ProgramWiring, EveryWindowOpenedFromItsToolHasItsLinksAndItsBandsShown)
{
    Journey j;
    j.Start();
    if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) main->resize(1400, 900);
    NewProject(j);
    // With a project open every command a menu shows is joined: none stands
    // disabled for want of a window behind it. The explorer's own tools follow
    // its selection.
    std::set<QAction*> explorerTools;
    if (QWidget* explorer = j.Find(QStringLiteral("frmExplorer")))
        for (QWidget* w : explorer->findChildren<QWidget*>())
            for (QAction* a : w->actions()) explorerTools.insert(a);
    std::set<QAction*> shownTools;
    for (QWidget* w : QApplication::allWidgets())
        for (QAction* a : w->actions()) {
            if (a->objectName().isEmpty() || !a->isVisible() || explorerTools.count(a)) continue;
            if (shownTools.insert(a).second) {
                EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString() << " is joined";
            }
        }
    EXPECT_GT(shownTools.size(), 50u);
    std::map<std::string, std::vector<std::string>> published;
    const auto note = [&published] {
        for (auto& [window, names] : PublishedByWindow()) published[window] = names;
    };
    // Each window from its menu entry, as a user opens it. Leaving the pipe
    // rows without an inflow node for another data window warns, each time:
    // the warning gives the pipe rows the focus back, in front, and the next
    // data window opened leaves them again.
    for (int i = 0; i < 3; ++i) j.dialogs.queueMessage(MsgResult::OK);
    const std::pair<const char*, const char*> tools[] = {
        {"ToolGPD", "frmGPD"},
        {"ToolEnterEditPipeData", "frmEEPipeData"},
        {"ToolNodalEditor", "frmNodalEditor"},
        {"ToolPipeDB", "frmEEPipeLibrary"},
        {"ToolCalculation", "frmCalculation"},
        {"ToolPumpDB", "frmFirePump"},
        {"ToolSprinklerCalculator", "frmKFactCalc"},
        {"ToolBranchLineCalculator", "frmBranchLineCalc"},
        {"ToolReportOptions", "frmReportOptions"},
        {"ToolPreview", "frmPreview"},
        {"ToolProjectExplorer", "frmExplorer"},
        {"ToolOptions", "frmOptions"},
        {"ToolUnits", "frmDataUnits"},
        {"ToolContents", "frmHelpViewer"},
    };
    for (const auto& [tool, form] : tools) {
        EXPECT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
        Settle(50);
        EXPECT_NE(j.FindVisible(QString::fromLatin1(form)), nullptr) << form << " shows from " << tool;
        note();
    }
    EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 3);
    // The drawing import's two modal dialogs tell their links while they stand.
    for (const char* modal : {"frmABSImportOptions", "frmSelectABSVersion"})
        j.OnModal(modal, [&published, modal](QWidget& w) {
            published[modal] = PublishedUnsetLinks(&w);
            Journey::ClickButton(w, std::string(modal) == "frmABSImportOptions" ? "cmdOk" : "cmdCancel");
        });
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolReadFromDWG")));
    Settle(100);
    // A button of a window pressed, and the window it opens.
    const auto press = [&j, &note](const char* form, const char* button, const char* opens) {
        QWidget* w = j.FindVisible(QString::fromLatin1(form));
        ASSERT_NE(w, nullptr) << form;
        w->activateWindow();
        Journey::Click(w->findChild<QWidget*>(QString::fromLatin1(button)));
        Settle(50);
        EXPECT_NE(j.FindVisible(QString::fromLatin1(opens)), nullptr) << opens << " shows from " << button;
        note();
    };
    // The live iteration display: the calculation window's Display button.
    press("frmCalculation", "cmdDisplaying", "frmDisplaying");
    // The fitting length calculator has no tool: the branch line calculator's
    // non-standard fitting list offers it.
    press("frmBranchLineCalc", "cmdNonstandard", "frmHelpWithList");
    Journey::Click(ButtonCaptioned(j, QStringLiteral("frmHelpWithList"),
                                   QStringLiteral("&Open Additional Fitting Length Calculator")));
    Settle(50);
    EXPECT_NE(j.FindVisible(QStringLiteral("frmAddFitCalc")), nullptr) << "the fitting length calculator shows";
    note();
    // A help text: the project data window's help buttons, tried until one shows a text.
    QWidget* gpd = j.FindVisible(QStringLiteral("frmGPD"));
    ASSERT_NE(gpd, nullptr);
    auto* gpdTabs = gpd->findChild<QTabBar*>();
    ASSERT_NE(gpdTabs, nullptr);
    for (int t = 0; t < gpdTabs->count() && !j.FindVisible(QStringLiteral("frmHelp")); ++t) {
        gpd->activateWindow();
        QTest::mouseClick(gpdTabs, Qt::LeftButton, {}, gpdTabs->tabRect(t).center());
        Settle(10);
        for (QAbstractButton* b : gpd->findChildren<QAbstractButton*>()) {
            if (j.FindVisible(QStringLiteral("frmHelp"))) break;
            if (!b->isVisible() || !b->isEnabled() || !b->objectName().startsWith(QStringLiteral("cmd"))) continue;
            gpd->activateWindow();
            Journey::Click(b);
            Settle(30);
            note();
            if (QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"))) QTest::keyClick(list, Qt::Key_Escape);
            Settle(10);
        }
    }
    EXPECT_NE(j.FindVisible(QStringLiteral("frmHelp")), nullptr) << "a help text shows";
    note();
    // The windows other windows open: the pipe data band's CPLD; the tip of
    // the day and the About box from the Help menu.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    // The tree builder's Display Network, and its Display Print Form. The
    // open fire pump window keeps the pipe rows from taking the focus: closed
    // first.
    if (QWidget* pump = j.FindVisible(QStringLiteral("frmFirePump")))
        Journey::Click(pump->findChild<QWidget*>(QStringLiteral("CancelButton")));
    Settle(20);
    EXPECT_EQ(j.FindVisible(QStringLiteral("frmFirePump")), nullptr);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.TypeTreeBuilderExample());
    press("frmEEPipeData", "cmdTreeDisplayNetwork", "frmDisplayNetwork");
    press("frmDisplayNetwork", "Command1", "frmTreeGrid");
    EXPECT_TRUE(j.Trigger(QStringLiteral("CPLD")));
    EXPECT_NE(j.FindVisible(QStringLiteral("frmCPLD")), nullptr) << "the CPLD dialog shows";
    note();
    if (QWidget* cpld = j.FindVisible(QStringLiteral("frmCPLD"))) QTest::keyClick(cpld, Qt::Key_Escape);
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolTipOfTheDay")));
    note();
    j.OnModal("frmAbout", [&published](QWidget& w) {
        published["frmAbout"] = PublishedUnsetLinks(&w);
        Journey::ClickButton(w, "cmdOKButton");
    });
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolAboutQUELLA")));
    Settle(50);
    note();
    Shot(j, "wiring_every_window.png");

    for (const auto& [window, expected] : LeftEmptyOnPurpose()) {
        ASSERT_TRUE(published.count(window)) << window << " was opened and tells its links";
        EXPECT_EQ(published[window], expected) << window;
    }
    // Every window met on the way told its links, and the list above names it:
    // a window nothing checks cannot come in unseen.
    for (QWidget* w : QApplication::allWidgets()) {
        const std::string name = w->objectName().toStdString();
        const bool window = w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (name.rfind("frm", 0) != 0 || name == "frmMDI" || !window) continue;
        EXPECT_TRUE(HasPublishedLinks(w)) << name << " tells its links";
        EXPECT_TRUE(LeftEmptyOnPurpose().count(name)) << name << " is in the list of windows";
    }

    // Every band a window builds sits in a window and holds its tools; one
    // without a parent would be a tool bar nobody can reach.
    int bars = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* bar = qobject_cast<QToolBar*>(w);
        if (!bar) continue;
        ++bars;
        EXPECT_NE(bar->parentWidget(), nullptr) << "band " << bar->objectName().toStdString() << " is hosted";
        EXPECT_FALSE(bar->actions().isEmpty()) << "band " << bar->objectName().toStdString() << " has its tools";
    }
    EXPECT_GT(bars, 0);
    QToolBar* pipeBand = j.FindVisible<QToolBar>(QStringLiteral("Pipe Data"));
    ASSERT_NE(pipeBand, nullptr) << "the pipe data window shows its band";
    EXPECT_EQ(pipeBand->actions().size(), 7);
}

// The units switch gives the focus back to the data window activated last. The
// Options dialog, once in front, is that window: the switch then leaves the
// pipe rows behind it alone. The project explorer opened from pipe rows without
// an inflow node is left at once: the warning gives the rows the focus back.
TEST(ProgramWiring, TheUnitsSwitchGivesTheFocusToTheWindowActivatedLast)
{
    const std::pair<const char*, const char*> between[] = {
        {nullptr, nullptr}, {"ToolOptions", "frmOptions"}, {"ToolProjectExplorer", "frmExplorer"}};
    for (const auto& [tool, form] : between) {
        SCOPED_TRACE(form ? form : "the pipe rows in front");
        Journey j;
        j.Start();
        NewProject(j);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        QWidget* endBox = Box(j, "txtENodeNumber", 1);
        ASSERT_NE(endBox, nullptr);
        Journey::Click(endBox);
        QWidget* main = endBox->window();
        ASSERT_EQ(main->focusWidget(), endBox);
        bool warns = false;
        if (tool) {
            // The explorer is a data window: the pipe rows left without an inflow node warn.
            warns = std::string(form) == "frmExplorer";
            if (warns) j.dialogs.queueMessage(MsgResult::OK);
            ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
            EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), warns ? 1 : 0);
            QWidget* w = j.FindVisible(QString::fromLatin1(form));
            ASSERT_NE(w, nullptr);
            w->activateWindow();
            Settle(50);
        }
        ASSERT_TRUE(ChooseUnitSystem(j, true));
        EXPECT_EQ(j.FindVisible(QStringLiteral("frmDataUnits")), nullptr) << "the switch ran";
        QWidget* beginBox = Box(j, "txtBNodeNumber", 1);
        ASSERT_NE(beginBox, nullptr);
        EXPECT_EQ(main->focusWidget() == beginBox, tool == nullptr || warns)
            << "the first begin node box has the focus after the switch only when the pipe rows were in front";
    }
}

// A box clicked into, its text selected and typed over.
void TypeOver(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    Journey::Click(box);
    SelectWithTheKeysAndType(box, text);
}

// A K-factor list opened by its button; its OK opens the sprinkler
// calculator, where 16 psi and 22.4 gpm are typed: K 5.6, not yet handed back.
void CalculateKFactorFromItsList(Journey& j, QWidget* listButton, QWidget*& calc)
{
    ASSERT_NE(listButton, nullptr);
    Journey::Click(listButton);
    Settle(50);
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    ASSERT_NE(list, nullptr) << "the K-factor list shows";
    Journey::Click(list->findChild<QWidget*>(QStringLiteral("cmdOK")));
    Settle(50);
    QWidget* shown = j.FindVisible(QStringLiteral("frmKFactCalc"));
    ASSERT_NE(shown, nullptr) << "the list's OK opens the sprinkler calculator";
    TypeOver(shown->findChild<QLineEdit*>(QStringLiteral("txtHeadLoss")), QStringLiteral("16"));
    TypeOver(shown->findChild<QLineEdit*>(QStringLiteral("txtFlowRate")), QStringLiteral("22.4"));
    auto* result = shown->findChild<QLineEdit*>(QStringLiteral("txtCalcKFact"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text().toStdString(), "5.6");
    calc = shown;
}

// The nodal editor asks the sprinkler calculator through its K-factor list:
// the calculator's result comes back into the asking node's box and record
// while the editor is open, and goes nowhere once it has closed.
TEST(ProgramWiring, TheNodalEditorsKFactorListOpensTheCalculatorThatAnswersIt)
{
    for (const bool editorClosedFirst : {false, true}) {
        SCOPED_TRACE(editorClosedFirst ? "the editor closed first" : "the editor open");
        Journey j;
        j.Start();
        if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) main->resize(1400, 900);
        NewProject(j);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        TypeInto(j, "txtBNodeNumber", 1, "1");
        TypeInto(j, "txtENodeNumber", 1, "2");
        TypeInto(j, "txtPipeDiameter", 1, "1");
        TypeInto(j, "txtPipeLength", 1, "10");
        // The pipe rows left for another data window without an inflow node: the warning.
        j.dialogs.queueMessage(MsgResult::OK);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
        EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
        QWidget* editor = j.FindVisible(QStringLiteral("frmNodalEditor"));
        ASSERT_NE(editor, nullptr);
        int row = 0;
        for (int r = 1; r <= 2 && !row; ++r)
            if (auto* n = qobject_cast<QLineEdit*>(j.FindElement(QStringLiteral("txtNodeNumber"), r));
                n && n->text().trimmed() == QStringLiteral("2"))
                row = r;
        ASSERT_GT(row, 0) << "node 2 has its row";
        QWidget* calc = nullptr;
        CalculateKFactorFromItsList(j, j.FindElement(QStringLiteral("cmdNodeKFact"), row), calc);
        ASSERT_NE(calc, nullptr);
        if (editorClosedFirst) {
            // Window > Close Window with the editor in front.
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCloseWindow")));
            Settle(50);
            ASSERT_EQ(j.FindVisible(QStringLiteral("frmNodalEditor")), nullptr) << "the editor closed";
        }
        Journey::Click(calc->findChild<QWidget*>(QStringLiteral("btnClose")));
        Settle(50);
        if (!editorClosedFirst) {
            auto* k = qobject_cast<QLineEdit*>(j.FindElement(QStringLiteral("txtNodeKFact"), row));
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->text().trimmed().toStdString(), "5.6") << "the result is in the asking box";
        }
        const auto file = j.home / "kfactor.qlw";
        j.dialogs.queueFile(file.string());
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
        const Project saved = ReadBack(file);
        EXPECT_EQ(Trim(saved.PipeDataRows[1].EndKFactor.str()) == "5.6", !editorClosedFirst)
            << "node 2's K-factor is the calculator's only while the editor that asked is open";
    }
}

// The Global Edit tab asks the sprinkler calculator through its new K-factor
// list: the result comes back into the tab's box while the pipe data window is
// open, and the closed window takes nothing.
TEST(ProgramWiring, TheGlobalEditKFactorListOpensTheCalculatorThatAnswersIt)
{
    for (const bool windowClosedFirst : {false, true}) {
        SCOPED_TRACE(windowClosedFirst ? "the window closed first" : "the window open");
        Journey j;
        j.Start();
        if (QWidget* main = j.Find(QStringLiteral("frmMDI"))) main->resize(1400, 900);
        NewProject(j);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
        ASSERT_NE(form, nullptr);
        auto* tabs = form->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        Settle(20);
        QWidget* check = j.FindVisible(QStringLiteral("chkGlobalNewKFactor"));
        ASSERT_NE(check, nullptr) << "the Global Edit tab shows its K-factor field";
        Journey::Click(check);
        QWidget* picker = nullptr;
        for (QWidget* w : form->findChildren<QWidget*>(QStringLiteral("cmdGlobalNewKFactor")))
            if (w->isVisible() && w->isEnabled()) picker = w;
        ASSERT_NE(picker, nullptr) << "the ticked field's list button";
        QWidget* calc = nullptr;
        CalculateKFactorFromItsList(j, picker, calc);
        ASSERT_NE(calc, nullptr);
        if (windowClosedFirst) {
            // Window > Close Window with the pipe data window in front.
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCloseWindow")));
            Settle(50);
            ASSERT_EQ(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr) << "the pipe data window closed";
        }
        Journey::Click(calc->findChild<QWidget*>(QStringLiteral("btnClose")));
        Settle(50);
        EXPECT_EQ(j.FindVisible(QStringLiteral("frmKFactCalc")), nullptr) << "the calculator closed";
        if (windowClosedFirst) {
            // Opened again, the tab starts afresh: nothing came back into it.
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        }
        QLineEdit* box = nullptr;
        for (QLineEdit* w : j.FindVisible(QStringLiteral("frmEEPipeData"))
                                ->findChildren<QLineEdit*>(QStringLiteral("txtGlobalNewKFactor")))
            if (w->isVisible()) box = w;
        if (!windowClosedFirst) {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().trimmed().toStdString(), "5.6") << "the result is in the asking box";
        } else if (box) {
            EXPECT_NE(box->text().trimmed().toStdString(), "5.6");
        }
    }
}

// Six pipes shown in six rows: Tab along the last row, past its status
// button, goes on to pipe 7 in that row, as Enter does, and the seventh pipe
// typed there is saved.
TEST(PipeDataJourney, TabFromTheLastShownRowGoesOnToTheNextPipe)
{
    Journey j;
    const auto file = WriteChain(j.ProjectsFolder() / "Six.qlw", 6);
    j.Start();
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
    ASSERT_NE(form, nullptr);
    const auto buttons = form->findChildren<QPushButton*>(QStringLiteral("cmdActive"));
    ASSERT_EQ(buttons.size(), 6) << "six rows shown";
    QWidget* lastBegin = Box(j, "txtBNodeNumber", 6);
    ASSERT_NE(lastBegin, nullptr);
    Journey::Click(lastBegin);
    ASSERT_EQ(static_cast<QLineEdit*>(lastBegin)->text(), QStringLiteral("6"));
    for (int tab = 0; tab < 30 && QApplication::focusWidget() != buttons[5]; ++tab) Journey::Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons[5]) << "Tab reaches the row's status button";
    Journey::Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lastBegin) << "the last row's beginning node, of pipe 7";
    EXPECT_EQ(static_cast<QLineEdit*>(lastBegin)->text(), QString());
    EXPECT_EQ(static_cast<QLineEdit*>(Box(j, "txtBNodeNumber", 5))->text(), QStringLiteral("6"));
    Journey::Type(QStringLiteral("7"));
    TypeInto(j, "txtENodeNumber", 6, "8");
    Journey::Key(Qt::Key_Tab);
    j.Save();
    const Project saved = ReadBack(file);
    EXPECT_EQ(saved.PipeDataRows[6].BegNode, "6");
    EXPECT_EQ(saved.PipeDataRows[7].BegNode, "7");
    EXPECT_EQ(saved.PipeDataRows[7].EndNode, "8");
}

}  // namespace
}  // namespace quella::testing
