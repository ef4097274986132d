// Small details of the windows a designer meets going from one project to the
// next: what the Global Editor shows in the next project, where the Window
// menu's arrangements put the pipe data window, and what the project explorer
// shows when its files come and go.

#include "journeys/explorer_picks.h"
#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/saved_projects.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PipeData = "frmEEPipeData";

// ---------------------------------------------------------------------------
// The Global Editor

constexpr const char* kGlobalChecks[] = {"chkGlobalNewMaterial", "chkGlobalNewDiameter",  "chkGlobalNewLength",
                                         "chkGlobalNewStatus",   "chkGlobalNewElevation", "chkGlobalNewKFactor",
                                         "chkGlobalNewSprkArea"};

void ShowTheGlobalEditor(Journey& j)
{
    if (!j.FindVisible(QString::fromLatin1(PipeData))) {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    }
    ASSERT_TRUE(j.ClickTab(PipeData, QStringLiteral("Global Editor")));
}

// Criteria ticked and a current value typed in one project: the next project
// opened or made new shows the tab as the window first opens, nothing ticked,
// every value box empty and shut, and "Absolute" chosen.
TEST(WindowDetailsJourney, TheGlobalEditorsTickedCriteriaDoNotCarryIntoTheNextProject)
{
    struct Road {
        const char* name;
        bool open;  // Ctrl+O on another project, else File New
    };
    for (const Road road : {Road{"File Open", true}, Road{"File New", false}}) {
        SCOPED_TRACE(road.name);
        Journey j;
        const fs::path first = WriteChain(j.ProjectsFolder() / "First.qlw", 3);
        const fs::path second = WriteChain(j.ProjectsFolder() / "Second.qlw", 2);
        j.Start();
        j.Open(first);
        ShowTheGlobalEditor(j);
        for (const char* check : {"chkGlobalNewDiameter", "chkGlobalNewElevation"})
            Journey::Click(j.FindVisible(QString::fromLatin1(check)));
        Journey::Click(j.FindVisible(QStringLiteral("optElevRelative")));
        forms::TextBox* current = j.TextBoxIn(PipeData, "txtGlobalCurrentDiameter");
        ASSERT_NE(current, nullptr);
        ASSERT_TRUE(current->Enabled()) << "ticked, the diameter takes a value";
        Journey::TypeOver(current, QStringLiteral("2"));

        if (road.open)
            j.Open(second);
        else
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNew")));
        ShowTheGlobalEditor(j);
        for (const char* check : kGlobalChecks) {
            auto* box = j.FindVisible<QAbstractButton>(QString::fromLatin1(check));
            ASSERT_NE(box, nullptr) << check;
            EXPECT_FALSE(box->isChecked()) << check;
        }
        for (const char* name : {"txtGlobalCurrentDiameter", "txtGlobalNewDiameter", "txtGlobalCurrentElevation"}) {
            forms::TextBox* box = j.TextBoxIn(PipeData, name);
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->Enabled()) << name;
            EXPECT_EQ(box->Text(), "") << name;
        }
        auto* absolute = j.FindVisible<QAbstractButton>(QStringLiteral("optElevAbsolute"));
        ASSERT_NE(absolute, nullptr);
        EXPECT_TRUE(absolute->isChecked());
        EXPECT_FALSE(absolute->isEnabled());

        // Ticked again, the criterion works as in the first project.
        Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewDiameter")));
        forms::TextBox* again = j.TextBoxIn(PipeData, "txtGlobalCurrentDiameter");
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->Enabled());
        EXPECT_TRUE(j.FindVisible<QAbstractButton>(QStringLiteral("chkGlobalNewDiameter"))->isChecked());
    }
}

// A new value picked from its list before its field is ticked is taken: the
// field is ticked and its new box shows the value.
TEST(WindowDetailsJourney, ANewValuePickedBeforeItsFieldIsTickedIsTaken)
{
    const struct Field {
        const char* picker;
        const char* check;
        const char* box;
    } fields[] = {
        {"cmdGlobalNewMaterial", "chkGlobalNewMaterial", "txtGlobalNewMaterial"},
        {"cmdGlobalNewStatus", "chkGlobalNewStatus", "txtGlobalNewStatus"},
        {"cmdGlobalNewKFactor", "chkGlobalNewKFactor", "txtGlobalNewKFactor"},
    };
    Journey j;
    j.AnswerEveryQuestion();
    const fs::path chain = WriteChain(j.ProjectsFolder() / "Chain.qlw", 3);
    j.Start();
    j.Open(chain);
    ShowTheGlobalEditor(j);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.picker);
        auto* check = j.FindVisible<QAbstractButton>(QString::fromLatin1(f.check));
        ASSERT_NE(check, nullptr);
        ASSERT_FALSE(check->isChecked());
        QWidget* picker = j.FindVisible(QString::fromLatin1(f.picker));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->isEnabled()) << "the list is offered before the tick";
        Journey::Click(picker);
        Settle(50);
        const std::vector<std::string> rows = HelpListRows(j);
        ASSERT_FALSE(rows.empty()) << "the list has values";
        if (QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"))) list->close();
        Settle(20);
        ASSERT_TRUE(PickRow(j, picker, rows.front().c_str()));
        forms::TextBox* box = j.TextBoxIn(PipeData, f.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Trim(box->Text()), rows.front()) << "the value picked is shown";
        EXPECT_TRUE(check->isChecked()) << "its field is ticked";
        EXPECT_TRUE(box->Enabled());
    }
}

// The Window menu as it shows when it opens: each listed window's text, and
// whether its entry is checked.
std::vector<std::pair<std::string, bool>> WindowMenuList(Journey& j)
{
    QPointer<QMenu> menu;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->objectName() == QLatin1String("Window")) menu = m;
    std::vector<std::pair<std::string, bool>> out;
    if (!menu) return out;
    menu->popup(j.Main()->mapToGlobal(QPoint(40, 40)));
    Settle();
    if (!menu) return out;
    for (QAction* a : menu->actions())
        if (a->objectName().startsWith(QLatin1String("ToolWindowList")) && a->isVisible())
            out.emplace_back(a->text().remove(QLatin1Char('&')).toStdString(), a->isChecked());
    menu->close();
    Settle();
    return out;
}

// The one entry of the Window menu that is checked: the active window's.
void ExpectTheWindowMenuChecks(Journey& j, const QMdiSubWindow& active)
{
    const std::string caption = active.windowTitle().toStdString();
    std::vector<std::string> checked;
    for (const auto& [entry, on] : WindowMenuList(j))
        if (on) checked.push_back(entry);
    ASSERT_EQ(checked.size(), 1u) << "entries checked with " << caption << " active";
    EXPECT_NE(checked.front().find(caption), std::string::npos) << "checked: " << checked.front();
}

// General Project Data opened with the project named on the command line,
// before the main window shows: it stands in front, and the Window menu checks
// its entry.
TEST(WindowDetailsJourney, TheWindowMenuChecksGeneralProjectDataOpenedWithItsProjectAtStart)
{
    Journey j([](const fs::path& home) { return (Journey::ProjectsFolderIn(home) / "Chain.qlw").string(); });
    j.AnswerEveryQuestion();
    WriteRunnableChain(j.ProjectsFolder() / "Chain.qlw");
    j.Start();
    auto* area = j.Main()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(order.isEmpty());
    QMdiSubWindow* front = order.back();
    ASSERT_EQ(front->widget() ? front->widget()->objectName().toStdString() : "", "frmGPD");
    EXPECT_EQ(area->activeSubWindow(), front) << "the window in front is the active one";
    ExpectTheWindowMenuChecks(j, *front);
}

// Whichever data window is active, brought forward by its menu command or by
// a click into it, the Window menu checks its entry and no other.
TEST(WindowDetailsJourney, TheWindowMenuChecksTheActiveWindowsEntry)
{
    Journey j;
    j.AnswerEveryQuestion();
    const fs::path chain = WriteRunnableChain(j.ProjectsFolder() / "Chain.qlw");
    j.Start();
    j.Main()->resize(1400, 900);
    j.Open(chain);
    auto* area = j.Main()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    for (const char* tool : {"ToolGPD", "ToolEnterEditPipeData", "ToolCalculation", "ToolNodalEditor", "ToolGPD"}) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
        Settle(20);
        ASSERT_NE(area->activeSubWindow(), nullptr);
        ExpectTheWindowMenuChecks(j, *area->activeSubWindow());
    }
    for (QMdiSubWindow* sub : area->subWindowList()) {
        SCOPED_TRACE(sub->windowTitle().toStdString() + " clicked into");
        QTest::mouseClick(sub->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        Settle(20);
        ASSERT_EQ(area->activeSubWindow(), sub);
        ExpectTheWindowMenuChecks(j, *sub);
    }
    // Maximised by the Window menu, the window brought forward keeps its check.
    for (const char* tool : {"ToolGPD", "ToolCalculation", "ToolGPD"}) {
        SCOPED_TRACE(std::string(tool) + ", maximised");
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
        // The area keeps its windows maximised once one is.
        if (area->activeSubWindow() && !area->activeSubWindow()->isMaximized()) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolMaximizeWindow")));
        }
        Settle(20);
        ASSERT_NE(area->activeSubWindow(), nullptr);
        ExpectTheWindowMenuChecks(j, *area->activeSubWindow());
    }
}

// ---------------------------------------------------------------------------
// The Window menu's arrangements

// The open child windows of the main window as its area holds them.
struct Child {
    std::string form;
    QRect frame;
};
std::vector<Child> Children(const Journey& j)
{
    std::vector<Child> out;
    auto* area = j.Main() ? j.Main()->findChild<QMdiArea*>() : nullptr;
    if (!area) return out;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            out.push_back({sub->widget() ? sub->widget()->objectName().toStdString() : std::string(), sub->geometry()});
    return out;
}

// The pipe data window, laid out by hand at a size of its own, among the
// project's windows: each arrangement keeps every window inside the area, and
// the pipe data window, smaller than its rows, scrolls to them.
TEST(WindowDetailsJourney, EveryArrangementKeepsThePipeDataWindowInsideTheArea)
{
    for (const char* tool : {"ToolTileHorizontal", "ToolTileVertical", "ToolCascade"}) {
        SCOPED_TRACE(tool);
        Journey j;
        const fs::path plant = WriteChain(j.ProjectsFolder() / "Plant.qlw", 3);
        j.Start();
        j.Main()->resize(1000, 640);
        Settle();
        j.Open(plant);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
        }
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));  // in front again
        auto* area = j.Main()->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);

        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
        j.Screenshot((std::string("window-arrangement-") + tool + ".png").c_str());
        const QRect room = area->viewport()->rect();
        const std::vector<Child> children = Children(j);
        ASSERT_GE(children.size(), 3u);
        bool pipeData = false;
        for (const Child& c : children) {
            pipeData = pipeData || c.form == PipeData;
            EXPECT_TRUE(room.contains(c.frame))
                << c.form << " stands at " << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x"
                << c.frame.height() << " in an area of " << room.width() << "x" << room.height();
        }
        EXPECT_TRUE(pipeData);
        // Smaller than its rows, the window offers its scroll bar to reach them.
        auto* bar = j.FindVisible(QStringLiteral("View_Vscr"));
        auto* form = j.FindVisible(QString::fromLatin1(PipeData));
        ASSERT_NE(form, nullptr);
        auto* view = form->findChild<QWidget*>(QStringLiteral("View"));
        ASSERT_NE(view, nullptr);
        if (view->height() > form->height()) {
            EXPECT_NE(bar, nullptr) << "the rows below the window's bottom are reached";
        }
    }
}

// ---------------------------------------------------------------------------
// The project explorer

void ShowTheExplorer(Journey& j)
{
    if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
    }
}

std::string ExplorerTitle(const Journey& j)
{
    QWidget* form = j.FindVisible(QStringLiteral("frmExplorer"));
    return form ? form->windowTitle().toStdString() : std::string("<no explorer>");
}

// The value of the details row of that label, as the list shows it.
std::string DetailsRow(const Journey& j, const std::string& label)
{
    auto* list = j.FindVisible<QTreeWidget>(QStringLiteral("lvDetails"));
    if (!list) return "<no details list>";
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).toStdString() == label) return list->topLevelItem(i)->text(1).toStdString();
    return "<no row " + label + ">";
}

bool ExplorerToolEnabled(const Journey& j, const char* caption)
{
    auto* bar = j.FindVisible<QToolBar>(QStringLiteral("Explorer Toolbar"));
    if (!bar) return false;
    for (QAction* a : bar->actions())
        if (a->text() == QString::fromLatin1(caption)) return a->isEnabled();
    return false;
}

// The project whose details the explorer shows goes, by the explorer's Delete
// or by another program: its title and details do not stay behind.
TEST(WindowDetailsJourney, TheExplorersTitleLeavesAProjectThatIsGone)
{
    struct Road {
        const char* name;
        bool byTheExplorer;    // its Delete, else another program removes the file
        const char* thenTool;  // what the user clicks afterwards, on the explorer's band
    };
    const Road roads[] = {
        {"Delete Selected Project", true, nullptr},
        {"removed, then Refresh Project List", false, "Refresh Project List"},
        {"removed, then a click on the node", false, nullptr},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Journey j;
        const fs::path harbour = WriteChain(j.ProjectsFolder() / "harbour.qlw", 2);
        const fs::path copy = WriteChain(j.ProjectsFolder() / "harbourcopy.qlw", 2);
        j.Start();
        ShowTheExplorer(j);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolRefreshProjectList")));
        SelectInTheExplorer(j, "harbourcopy.qlw");
        ASSERT_EQ(ExplorerTitle(j), "Exploring - harbourcopy.qlw");
        ASSERT_EQ(DetailsRow(j, "Filename:"), copy.string());

        if (road.byTheExplorer) {
            j.dialogs.queueMessage(MsgResult::Yes);
            ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Delete Selected Project")));
            Settle();
        } else {
            fs::remove(copy);
            if (road.thenTool) {
                ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QString::fromLatin1(road.thenTool)));
            } else {
                SelectInTheExplorer(j, "harbourcopy.qlw");
            }
            Settle();
        }
        ASSERT_FALSE(fs::exists(copy));
        EXPECT_EQ(ExplorerItem(j, "harbourcopy.qlw"), nullptr);
        EXPECT_EQ(ExplorerTitle(j), "Project Explorer");
        EXPECT_EQ(DetailsRow(j, "Filename:"), "<no row Filename:>");
        EXPECT_FALSE(ExplorerToolEnabled(j, "Open Selected Project"));
        EXPECT_FALSE(ExplorerToolEnabled(j, "Delete Selected Project"));

        // The other project is shown as before.
        SelectInTheExplorer(j, "harbour.qlw");
        EXPECT_EQ(ExplorerTitle(j), "Exploring - harbour.qlw");
        EXPECT_EQ(DetailsRow(j, "Filename:"), harbour.string());
    }
}

// The picture of a project's node.
QImage NodeMark(const Journey& j, const std::string& project)
{
    QTreeWidgetItem* item = ExplorerItem(j, project);
    return item ? item->icon(0).pixmap(16, 16).toImage() : QImage();
}

// A project opened and closed beside the explorer: its node takes the mark of
// a project with a working copy and gives it up, and its details follow, with
// no Refresh.
TEST(WindowDetailsJourney, TheExplorersMarksFollowTheWorkingCopies)
{
    Journey j;
    const fs::path plain = WriteChain(j.ProjectsFolder() / "Plain.qlw", 2);
    const fs::path marked = WriteChain(j.ProjectsFolder() / "Marked.qlw", 2);
    fs::copy_file(marked, j.ProjectsFolder() / "Marked.tmp");  // a working copy left by another session
    const fs::path harbour = WriteChain(j.ProjectsFolder() / "Harbour.qlw", 2);
    j.Start();
    ShowTheExplorer(j);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolRefreshProjectList")));
    const QImage plainMark = NodeMark(j, "Plain.qlw");
    const QImage workingCopyMark = NodeMark(j, "Marked.qlw");
    ASSERT_FALSE(plainMark.isNull());
    ASSERT_NE(plainMark, workingCopyMark);
    SelectInTheExplorer(j, "Harbour.qlw");
    ASSERT_EQ(NodeMark(j, "Harbour.qlw"), plainMark);
    ASSERT_EQ(DetailsRow(j, "TMP File Exists:"), "No");

    j.Open(harbour);
    ASSERT_TRUE(fs::exists(j.ProjectsFolder() / "Harbour.tmp"));
    EXPECT_EQ(NodeMark(j, "Harbour.qlw"), workingCopyMark) << "opened, the project has its working copy";
    EXPECT_EQ(DetailsRow(j, "TMP File Exists:"), "Yes");
    EXPECT_EQ(DetailsRow(j, "Status:"), "Open");
    EXPECT_EQ(ExplorerTitle(j), "Exploring - Harbour.qlw");

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolClose")));
    ASSERT_FALSE(fs::exists(j.ProjectsFolder() / "Harbour.tmp"));
    EXPECT_EQ(NodeMark(j, "Harbour.qlw"), plainMark) << "closed, its working copy is gone";
    EXPECT_EQ(DetailsRow(j, "TMP File Exists:"), "No");
    EXPECT_EQ(DetailsRow(j, "Status:"), "Not Open");
    EXPECT_EQ(NodeMark(j, "Marked.qlw"), workingCopyMark) << "another session's working copy stays marked";
    EXPECT_TRUE(fs::exists(plain));
}

}  // namespace
}  // namespace quella::testing
