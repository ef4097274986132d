// The keyboard reaches what the mouse does: every help list picks by its keys
// as by a click, a new project takes its first keys in its first box, a message
// that names a box leaves the focus there, the tip of a first start takes the
// keys once the update question is answered, and a pattern typed in the Open
// dialog lists its files.

#include "journeys/journey_fixture.h"

#include <gtest/gtest.h>

#include "calculation/core/help_buttons.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/picturebox.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <iostream>
#include <set>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// The text of every box of a window, by its control's name and index.
std::map<std::string, std::string> BoxTexts(const QWidget* window)
{
    std::map<std::string, std::string> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        const forms::Control* c = forms::controlOf(e);
        const std::string name = c ? c->Name() + "(" + std::to_string(c->Index()) + ")" : e->objectName().toStdString();
        out[name] = e->text().toStdString();
    }
    return out;
}

// The boxes whose texts differ, "name: a | b".
std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b)
{
    std::vector<std::string> out;
    for (const auto& [name, text] : a)
        if (auto it = b.find(name); it == b.end() || it->second != text)
            out.push_back(name + ": " + text + " | " + (it == b.end() ? "(none)" : it->second));
    for (const auto& [name, text] : b)
        if (!a.count(name)) out.push_back(name + ": (none) | " + text);
    return out;
}

// A help picture: the image buttons beside the boxes, and the calculation
// window's pictures of its help table.
bool IsHelpPicture(const forms::Control* c)
{
    if (dynamic_cast<const forms::ImageButton*>(c)) return true;
    if (!dynamic_cast<const forms::PictureBox*>(c)) return false;
    for (const calc::HelpPicture& p : calc::HelpPictures())
        if (c->Name() == p.picture) return true;
    return false;
}

// The help pictures a window shows now, one of each name (a row's picture
// stands for its column): every picture the program gives that window.
std::vector<QWidget*> PicturesShown(const QWidget* window)
{
    std::vector<QWidget*> out;
    std::set<std::string> names;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const forms::Control* b = forms::controlOf(w);
        if (!b || b->widget() != w || !IsHelpPicture(b) || !w->isVisible() || !w->isEnabled()) continue;
        if (names.insert(b->Name()).second) out.push_back(w);
    }
    return out;
}

QTreeWidget* OpenListRows(Journey& j)
{
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    return list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
}

// A click on the picture: the list it opens, or nullptr (a help text, closed again).
QTreeWidget* OpenList(Journey& j, QWidget* picture)
{
    Journey::Click(picture);
    SettleUntil([&] { return OpenListRows(j) || j.FindVisible(QStringLiteral("frmHelp")); }, 1000);
    if (QTreeWidget* rows = OpenListRows(j)) {
        Settle(20);
        return rows;
    }
    if (QWidget* text = j.FindVisible(QStringLiteral("frmHelp"))) QTest::keyClick(text, Qt::Key_Escape);
    Settle(10);
    return nullptr;
}

bool ListClosed(Journey& j)
{
    return SettleUntil([&] { return OpenListRows(j) == nullptr; }, 1000);
}

// The row clicked, as a user picks it.
void ClickRow(QTreeWidget* rows, int row)
{
    QTreeWidgetItem* item = rows->topLevelItem(row);
    rows->scrollToItem(item);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(item).center());
}

// The window's boxes after the list opened again and that row clicked.
std::map<std::string, std::string> BoxesAfterAClick(Journey& j, const QWidget* window, QWidget* picture, int row)
{
    QTreeWidget* rows = OpenList(j, picture);
    EXPECT_NE(rows, nullptr) << "the list opens again";
    if (rows) ClickRow(rows, row);
    ListClosed(j);
    return BoxTexts(window);
}

struct Picked {
    bool keysInList = false;  // the keys went to the list
    bool closed = false;
    int row = -1;  // the row the keys chose
};

// Opened by its picture, the list gets `keys` where the focus is.
Picked PickByKeys(Journey& j, QWidget* picture, bool step, Qt::Key last)
{
    Picked p;
    QTreeWidget* rows = OpenList(j, picture);
    if (!rows) return p;
    QWidget* focus = QApplication::focusWidget();
    p.keysInList = focus && (focus == rows || rows->isAncestorOf(focus));
    if (!p.keysInList) {
        QTest::keyClick(rows, Qt::Key_Escape);
        ListClosed(j);
        return p;
    }
    QTreeWidgetItem* at = rows->currentItem();
    if (step) {
        // Down from no row goes to the first; from the last row, Up.
        const bool down = !at || rows->indexOfTopLevelItem(at) + 1 < rows->topLevelItemCount();
        Journey::Key(down ? Qt::Key_Down : Qt::Key_Up);
    } else {
        if (!at) Journey::Key(Qt::Key_Down);
        Journey::Key(Qt::Key_Space);
        EXPECT_NE(OpenListRows(j), nullptr) << "Space chooses the row and leaves the list open";
    }
    at = rows->currentItem();
    p.row = at ? rows->indexOfTopLevelItem(at) : -1;
    EXPECT_TRUE(at && at->isSelected()) << "the row the keys stand on is shown chosen";
    Journey::Key(last);
    p.closed = ListClosed(j);
    return p;
}

// Every help list of the data windows, found from the pictures they show:
// Down then Enter gives what a click on that row gives; Down then Escape
// returns the row the keys chose; Space chooses the row the keys stand on.
TEST(KeyboardReachJourney, EveryHelpListPicksByItsKeysAsByAClick)
{
    Journey j;
    j.Start();
    fs::path chain = WriteChain(j.home / "KEYS.qlw", 3);
    j.Open(chain);
    struct Place {
        const char* window;
        const char* tool;
        const char* tab;  // the tab to show first, or nullptr
    };
    const Place places[] = {
        {"frmGPD", "ToolGPD", "System Data"},
        {"frmGPD", "ToolGPD", "Project Data"},
        {"frmEEPipeData", "ToolEnterEditPipeData", "Pipe Data"},
        {"frmCalculation", "ToolCalculation", "Calculation"},
        {"frmCalculation", "ToolCalculation", "Pipe Sizing/Constraints"},
    };
    int lists = 0, picked = 0;
    for (const Place& at : places) {
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(at.tool))) << at.tool;
        if (at.tab) {
            ASSERT_TRUE(j.ClickTab(at.window, QString::fromLatin1(at.tab))) << at.tab;
        }
        QWidget* window = j.FindVisible(QString::fromLatin1(at.window));
        ASSERT_NE(window, nullptr) << at.window;
        for (QWidget* picture : PicturesShown(window)) {
            const std::string name = forms::controlOf(picture)->Name();
            SCOPED_TRACE(std::string(at.window) + " " + name);
            QTreeWidget* rows = OpenList(j, picture);
            if (!rows) continue;
            const int count = rows->topLevelItemCount();
            QTest::keyClick(rows, Qt::Key_Escape);
            ListClosed(j);
            if (count < 2) continue;
            ++lists;
            for (const Qt::Key last : {Qt::Key_Return, Qt::Key_Escape}) {
                SCOPED_TRACE(last == Qt::Key_Return ? "Down, Enter" : "Down, Escape");
                const auto before = BoxTexts(window);
                const Picked keys = PickByKeys(j, picture, true, last);
                EXPECT_TRUE(keys.keysInList) << "the opened list takes the keys";
                EXPECT_TRUE(keys.closed);
                if (!keys.keysInList || keys.row < 0) break;
                const auto byKeys = BoxTexts(window);
                const auto byClick = BoxesAfterAClick(j, window, picture, keys.row);
                if (byClick == before) continue;  // this row gives nothing to see
                ++picked;
                EXPECT_EQ(Differences(byKeys, byClick), std::vector<std::string>{}) << "keys | click, row " << keys.row;
            }
            // Space on the row the keys stand on, then Escape: that row comes back.
            const Picked space = PickByKeys(j, picture, false, Qt::Key_Escape);
            if (!space.keysInList || space.row < 0) continue;
            const auto bySpace = BoxTexts(window);
            EXPECT_EQ(Differences(bySpace, BoxesAfterAClick(j, window, picture, space.row)), std::vector<std::string>{})
                << "Space, Escape | click, row " << space.row;
        }
    }
    // The hazard, discharge type, pipe material, diameter, K-factor lists and their sisters.
    EXPECT_GE(lists, 15);
    EXPECT_GE(picked, 20);
    std::cout << lists << " lists, " << picked << " picks by the keys\n";
}

// File New: the first keys land in the project title, and each Tab goes to a
// control the user sees.
TEST(KeyboardReachJourney, FileNewTakesTheFirstKeysInTheTitle)
{
    Journey j;
    j.Start();
    j.Main()->activateWindow();
    QTest::keyClick(j.Main(), Qt::Key_N, Qt::ControlModifier);
    Settle(100);
    QWidget* gpd = j.FindVisible(QStringLiteral("frmGPD"));
    ASSERT_NE(gpd, nullptr);
    forms::TextBox* title = j.TextBoxIn("frmGPD", "txtProjectTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), title->widget());
    Journey::Type(QStringLiteral("Warehouse"));
    EXPECT_EQ(title->Text(), "Warehouse");
    std::vector<std::string> stops;
    for (int i = 0; i < 12; ++i) {
        Journey::Key(Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        const forms::Control* c = at ? forms::controlOf(at) : nullptr;
        stops.push_back(c ? c->Name() : at ? at->metaObject()->className() : "nothing");
        EXPECT_TRUE(at && gpd->isAncestorOf(at) && !at->visibleRegion().isEmpty())
            << "Tab " << i + 1 << " goes to " << stops.back() << " " << (at ? at->objectName().toStdString() : "")
            << (at && at->parentWidget() ? " in " + at->parentWidget()->objectName().toStdString() : "")
            << ", which the window does not show";
    }
    // The second box of the page comes after the title, not an invisible stop.
    EXPECT_EQ(stops.front(), "txtProjectDesignedBy") << ::testing::PrintToString(stops);
}

// Every File New starts in the title, whatever box the window had last, after
// each way a project can be open, by the keys, the menu and the toolbar.
TEST(KeyboardReachJourney, EveryFileNewAfterAProjectTakesTheFirstKeysInTheTitle)
{
    const auto clickDesignedBy = [](Journey& j) {
        if (!j.FindVisible(QStringLiteral("frmGPD"))) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolGPD")));
        }
        forms::TextBox* designedBy = j.TextBoxIn("frmGPD", "txtProjectDesignedBy");
        ASSERT_NE(designedBy, nullptr);
        // A start that opens a project may leave the tip or the explorer in front.
        j.Main()->activateWindow();
        Settle(50);
        Journey::Click(designedBy->widget());
        ASSERT_EQ(QApplication::focusWidget(), designedBy->widget());
    };
    const auto openByKeys = [](Journey& j) { j.Open(WriteChain(j.home / "HARBOUR.qlw", 3)); };
    struct Way {
        const char* name;
        bool onTheCommandLine;
        std::function<void(Journey&)> open;  // after the start; the project's window is clicked after it
        bool closeAfterTheClick;
    };
    const Way ways[] = {
        {"opened by Ctrl+O", false, openByKeys, false},
        {"opened from the recent list", false,
         [&](Journey& j) {
             openByKeys(j);
             ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
             ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("RecentFile1")));
         },
         false},
        {"named on the command line", true, [](Journey&) {}, false},
        {"made by File New", false,
         [](Journey& j) {
             j.Main()->activateWindow();
             QTest::keyClick(j.Main(), Qt::Key_N, Qt::ControlModifier);
             Settle(100);
         },
         false},
        {"opened and closed", false, openByKeys, true},
    };
    struct Road {
        const char* name;
        std::function<bool(Journey&)> fileNew;
    };
    const Road roads[] = {
        {"Ctrl+N",
         [](Journey& j) {
             j.Main()->activateWindow();
             QTest::keyClick(j.Main(), Qt::Key_N, Qt::ControlModifier);
             return true;
         }},
        {"File > New", [](Journey& j) { return j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolNew")); }},
        {"the toolbar's New",
         [](Journey& j) {
             for (QToolBar* bar : j.Main()->findChildren<QToolBar*>())
                 for (QAction* a : bar->actions())
                     if (a->objectName() == QLatin1String("ToolNew") && bar->isVisible() && a->isVisible()) {
                         Journey::Click(bar->widgetForAction(a));
                         return true;
                     }
             return false;
         }},
    };
    for (const Way& way : ways)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + " after a project " + way.name);
            Journey j([&](const fs::path& home) {
                return way.onTheCommandLine ? WriteChain(home / "HARBOUR.qlw", 3).string() : std::string();
            });
            j.Start();
            way.open(j);
            clickDesignedBy(j);
            if (way.closeAfterTheClick) {
                ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
            }
            ASSERT_TRUE(road.fileNew(j));
            Settle(100);
            forms::TextBox* title = j.TextBoxIn("frmGPD", "txtProjectTitle");
            ASSERT_NE(title, nullptr);
            const QWidget* at = QApplication::focusWidget();
            const forms::Control* c = at ? forms::controlOf(at) : nullptr;
            EXPECT_EQ(at, title->widget()) << "the focus is in "
                                           << (c    ? c->Name()
                                               : at ? at->metaObject()->className()
                                                    : "nothing");
            Journey::Type(QStringLiteral("Harbour"));
            EXPECT_EQ(title->Text(), "Harbour");
            EXPECT_EQ(j.TextBoxIn("frmGPD", "txtProjectDesignedBy")->Text(), "");
        }
}

// Each message of the calculation's input checks that names a box leaves the
// focus in that box, ready for the value.
TEST(KeyboardReachJourney, AMessageThatNamesABoxLeavesTheFocusThere)
{
    struct Case {
        const char* message;
        std::function<void(CalculationRecord&)> make;
        const char* box;
        bool sized = false;  // a pipe left to size, the sizing question answered Yes
    };
    const Case cases[] = {
        {"You must choose a calculation mode.", [](CalculationRecord& c) { c.DemandMode = c.SupplyMode = 0; },
         "optDemandMode"},
        {"You must specify Minimum Residual Pressure At HMD Sprinkler Node",
         [](CalculationRecord& c) { c.MinHMDPressure = 0, c.MinDesiredDensity = 0; }, "txtMinPressureAtHMDNode"},
        {"You must specify positive Residual Pressure for Inflow Node",
         [](CalculationRecord& c) {
             c.DemandMode = 0, c.SupplyMode = -1;
             c.InflowResidualPressure[0] = 0;
         },
         "txtInflowResidualPressure1"},
        {"You should specify Maximum Nodal Pressure imbalance for the calculation.",
         [](CalculationRecord& c) { c.MaxNodePressureImbalance = 0; }, "txtMaximumNodePressureImbalance"},
        {"You should specify Average Nodal Pressure imbalance for the calculation.",
         [](CalculationRecord& c) {
             c.UseMaxImbalance = 0, c.UseAverageImbalance = -1;
             c.AverageNodePressureImbalance = 0;
         },
         "txtAverageNodalPressure"},
        {"You should specify Initial Damping Factor.", [](CalculationRecord& c) { c.InitialDampingFactor = 0; },
         "txtInitialOscillationDampingFactor"},
        {"You should specify Minimum Damping Factor.", [](CalculationRecord& c) { c.MinimumDampingFactor = 0; },
         "txtMinimumOscillationDampingFactor"},
        {"The minimum damping factor must be either equal to or less than the initial damping factor.",
         [](CalculationRecord& c) { c.InitialDampingFactor = 2, c.MinimumDampingFactor = 5; },
         "txtMinimumOscillationDampingFactor"},
        {"There are some pipe sections for which you asked the program to size the diameters.",
         [](CalculationRecord& c) { c.MaxAllowableWaterVelocity = 0, c.MaxAllowableFrictionLoss = 0; },
         "txtSizingMaximumAllowableWaterVelocity", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        // A program of its own each: leaving the named box empty is a message of its own.
        Journey j;
        j.Start();
        const fs::path file = WriteChain(j.home / "CHECK.qlw", 3);
        Project p = ReadSavedProject(file);
        SetRunnableCalculation(p.CalculationData);
        k.make(p.CalculationData);
        if (k.sized) p.PipeDataRows[2].DiameterGiven = 0, p.PipeDataRows[2].Diameter = 0;
        ProgramState s;
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(p, s, file, sink).ok);
        j.Open(file);
        if (k.sized) j.dialogs.queueMessage(MsgResult::Yes);
        j.dialogs.queueMessage(MsgResult::OK);
        j.Calculate();
        Settle(50);
        EXPECT_EQ(j.Told(k.message), 1);
        QWidget* at = QApplication::focusWidget();
        const forms::Control* c = at ? forms::controlOf(at) : nullptr;
        EXPECT_EQ(c ? c->Name() : std::string("nothing"), k.box);
        EXPECT_TRUE(at && at->isVisible()) << "the box's page is shown";
    }
}

// The first start: once the update question is answered, the tip of the day
// in front has the keys, and Enter closes it.
TEST(KeyboardReachJourney, TheTipHasTheKeysOnceTheUpdateQuestionIsAnswered)
{
    for (const char* answer : {"cmdNo", "cmdYes"}) {
        SCOPED_TRACE(answer);
        Journey j;
        j.AnswerEveryQuestion();  // Yes may tell that the update manager is not there
        bool asked = false;
        j.OnModal("frmUpdateAsk", [&](QWidget& ask) {
            asked = true;
            Journey::ClickButton(ask, answer);
        });
        j.Start();
        ASSERT_TRUE(SettleUntil([&] { return asked; }));
        Settle(100);
        QWidget* tip = j.FindVisible(QStringLiteral("frmTip"));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(QApplication::activeWindow(), tip);
        QWidget* at = QApplication::focusWidget();
        EXPECT_TRUE(at && tip->isAncestorOf(at)) << (at ? at->objectName().toStdString() : "no focus");
        Journey::Key(Qt::Key_Return);
        EXPECT_TRUE(SettleUntil([&] { return j.FindVisible(QStringLiteral("frmTip")) == nullptr; }, 1000));
    }
}

// The Open dialog's real keys: Enter on its "*.QLW" lists the projects and the
// dialog stays; Escape then leaves the open project as it stood, its windows
// open; a name typed and Enter opens that project.
TEST(KeyboardReachJourney, EnterOnThePatternOfTheOpenDialogListsTheProjects)
{
    Journey j;
    j.Start();
    const fs::path first = WriteChain(j.ProjectsFolder() / "FIRST.qlw", 3);
    WriteChain(j.ProjectsFolder() / "SECOND.qlw", 4);
    j.Open(first);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolGPD")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    const auto realDialog = [](const FileDialogRequest& r) { return QtDialogService().showOpen(r); };

    struct Seen {
        QString shown;
        bool stayed = false;
        QStringList filters;
    };
    const auto patternThen = [&j](Seen& seen, const std::function<void(QLineEdit&)>& then) {
        j.OnModal("QFileDialog", [&seen, then](QWidget& dialog) {
            auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!box) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            seen.shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
            Settle(50);
            seen.stayed = dialog.isVisible();
            if (auto* model = dialog.findChild<QFileSystemModel*>()) seen.filters = model->nameFilters();
            if (seen.stayed) then(*box);
        });
    };

    Seen cancelled;
    patternThen(cancelled, [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    j.dialogs.queueOpenDialog(realDialog);
    j.Main()->activateWindow();
    QTest::keyClick(j.Main(), Qt::Key_O, Qt::ControlModifier);
    Settle(100);
    EXPECT_EQ(cancelled.shown, QStringLiteral("*.QLW"));
    EXPECT_TRUE(cancelled.stayed) << "Enter on the pattern opens nothing";
    EXPECT_EQ(cancelled.filters, QStringList{QStringLiteral("*.QLW")});
    EXPECT_EQ(j.Told("Error: File not found."), 0);
    EXPECT_EQ(j.Main()->windowTitle(), QStringLiteral("Quella - FIRST.QLW"));
    EXPECT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr) << "the open project keeps its windows";
    EXPECT_NE(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);

    Seen opened;
    patternThen(opened, [](QLineEdit& box) {
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(&box, QStringLiteral("SECOND.qlw"));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    j.dialogs.queueOpenDialog(realDialog);
    j.Main()->activateWindow();
    QTest::keyClick(j.Main(), Qt::Key_O, Qt::ControlModifier);
    Settle(100);
    EXPECT_TRUE(opened.stayed);
    EXPECT_EQ(j.Main()->windowTitle(), QStringLiteral("Quella - SECOND.QLW"));
    EXPECT_EQ(j.Told("Error: File not found."), 0);
}

}  // namespace
}  // namespace quella::testing
