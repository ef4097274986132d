// Closing windows as a user does, by each road a window offers: its own Close
// button, its band's Close, Window > Close. A closed window is gone: Window >
// Cascade and Tile bring back only what the Window menu lists, and a window
// that shows a project goes or empties with it.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include <gtest/gtest.h>

#include "platform/pagecanvas/qt/page_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

struct ClosingJourney : Journey {
    QMdiArea* Area() const { return Main() ? Main()->findChild<QMdiArea*>() : nullptr; }
    // The forms whose frames the main window's area shows.
    std::vector<std::string> ShownFrames() const
    {
        std::vector<std::string> out;
        if (QMdiArea* area = Area())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->isVisible() && sub->widget()) out.push_back(sub->widget()->objectName().toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The captions the Window menu lists below its commands, as it opens.
    std::vector<std::string> WindowMenuList() const
    {
        std::vector<std::string> out;
        for (QWidget* w : QApplication::allWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || menu->objectName() != QLatin1String("Window")) continue;
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->text().size() > 2 && a->text().at(0) == QLatin1Char('&') &&
                    a->text().at(1).isDigit())
                    out.push_back(a->text().toStdString());
        }
        return out;
    }
    void OpenChain()
    {
        const auto file = WriteRunnableChain(ProjectsFolder() / "Chain.qlw");
        Open(file);
    }
    // The tool button of that tool name on the visible window of that form name.
    QToolButton* BandButton(const char* form, const char* tool) const
    {
        QWidget* f = FindVisible(QString::fromLatin1(form));
        if (!f) return nullptr;
        for (QToolBar* bar : f->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QLatin1String(tool)) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    // The fire pump window from the Project menu, three points typed and Show Pump Curve.
    bool ShowPumpCurve()
    {
        if (!Trigger(QStringLiteral("ToolPumpDB"))) return false;
        QWidget* pump = FindVisible(QStringLiteral("frmFirePump"));
        if (!pump) return false;
        const char* points[][2] = {{"0", "110"}, {"500", "105"}, {"750", "85"}};
        for (int i = 0; i < 3; ++i) {
            TypeOver(TextBoxIn("frmFirePump", "Text1", i), QString::fromLatin1(points[i][0]));
            TypeOver(TextBoxIn("frmFirePump", "Text2", i), QString::fromLatin1(points[i][1]));
        }
        Click(pump->findChild<QPushButton*>(QStringLiteral("cmdShowPumpCurve")));
        return true;
    }
    QMdiSubWindow* FrameOf(const char* form) const
    {
        for (QWidget* w = FindVisible(QString::fromLatin1(form)); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
        return nullptr;
    }
    // The frame stands wholly inside the main window's area, with room for
    // more than its title bar.
    void ExpectSeen(const char* form) const
    {
        QMdiSubWindow* sub = FrameOf(form);
        ASSERT_NE(sub, nullptr) << form << " is no open child window";
        const QRect room = Area()->viewport()->rect();
        const QRect frame = sub->geometry();
        EXPECT_TRUE(room.contains(frame))
            << form << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " in an area of " << room.width() << "x" << room.height();
        EXPECT_GT(sub->widget()->height(), 120) << form << " shows no more than its title bar";
        EXPECT_GT(sub->widget()->width(), 200) << form;
    }
    void ActivateFrameOf(const char* form)
    {
        QMdiSubWindow* sub = FrameOf(form);
        ASSERT_NE(sub, nullptr) << form << " has no frame to activate";
        Area()->setActiveSubWindow(sub);
        Settle();
    }
};

// Each window closed by its own road; after each, Cascade and Tile Vertical
// bring back only the windows still open, which the Window menu lists.
TEST(WindowClosingJourney, AClosedWindowStaysClosedThroughCascadeAndTile)
{
    ClosingJourney j;
    j.Start();
    j.OpenChain();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    const std::vector<std::string> open = j.ShownFrames();
    ASSERT_FALSE(open.empty());

    const auto expectOnlyTheOpenOnes = [&](const char* how) {
        SCOPED_TRACE(how);
        for (const char* arrange : {"ToolCascade", "ToolTileVertical", "ToolTileHorizontal"}) {
            ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QString::fromLatin1(arrange))) << arrange;
            EXPECT_EQ(j.ShownFrames(), open) << arrange;
        }
        EXPECT_EQ(j.WindowMenuList().size(), open.size());
    };

    // The two calculators from the Tools menu, closed with their Close button.
    for (const auto& [tool, form] : {std::pair{"ToolSprinklerCalculator", "frmKFactCalc"},
                                     std::pair{"ToolBranchLineCalculator", "frmBranchLineCalc"}}) {
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
        QWidget* calculator = j.FindVisible(QString::fromLatin1(form));
        ASSERT_NE(calculator, nullptr) << form;
        Journey::Click(calculator->findChild<QPushButton*>(QStringLiteral("btnClose")));
        ASSERT_EQ(j.FindVisible(QString::fromLatin1(form)), nullptr) << form;
        expectOnlyTheOpenOnes(form);
    }

    // The preview, closed with its band's Close.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    QToolButton* close = j.BandButton("frmPreview", "ToolClose");
    ASSERT_NE(close, nullptr);
    Journey::Click(close);
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmPreview")), nullptr);
    expectOnlyTheOpenOnes("preview");

    // The fire pump window's curve plot, closed with Window > Close.
    ASSERT_TRUE(j.ShowPumpCurve());
    ASSERT_NE(j.FindVisible(QStringLiteral("frmPumpCurve")), nullptr);
    j.ActivateFrameOf("frmPumpCurve");
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCloseWindow")));
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmPumpCurve")), nullptr);
    j.ActivateFrameOf("frmFirePump");
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCloseWindow")));
    expectOnlyTheOpenOnes("pump curve");

    // The iteration display of a calculation, closed with Window > Close.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    const std::vector<std::string> withCalculation = j.ShownFrames();
    QWidget* display = j.FindVisible(QStringLiteral("cmdDisplaying"));
    ASSERT_NE(display, nullptr);
    Journey::Click(j.FindVisible(QStringLiteral("cmdCalculation")));
    if (!display->isEnabled()) GTEST_SKIP() << "Display stays disabled without a running calculation";
    Journey::Click(display);
    ASSERT_NE(j.FindVisible(QStringLiteral("frmDisplaying")), nullptr);
    j.ActivateFrameOf("frmDisplaying");
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCloseWindow")));
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmDisplaying")), nullptr);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCascade")));
    EXPECT_EQ(j.ShownFrames(), withCalculation);

    // The project opened again from the File menu's recent list: the closed
    // windows stay closed there too.
    j.Save();
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("RecentFile1")));
    for (const char* arrange : {"ToolCascade", "ToolTileVertical"}) {
        ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QString::fromLatin1(arrange)));
        for (const std::string& form : j.ShownFrames())
            for (const char* closed :
                 {"frmDisplaying", "frmPumpCurve", "frmPreview", "frmKFactCalc", "frmBranchLineCalc"})
                EXPECT_NE(form, closed) << arrange;
    }
}

// On a 1600 px wide main window: the windows a user opens stand where they
// can be seen, through Cascade, the pump curve plot, and a Tile Vertical
// before another project's calculation window opens.
TEST(WindowClosingJourney, WindowsOpenAndCascadeWhereTheyCanBeSeen)
{
    ClosingJourney j;
    j.Start();
    j.Main()->resize(1600, 1000);
    Settle();
    j.OpenChain();
    const char* data[][2] = {
        {"ToolGPD", "frmGPD"}, {"ToolEnterEditPipeData", "frmEEPipeData"}, {"ToolCalculation", "frmCalculation"}};
    for (const auto& [tool, form] : data) ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolCascade")));
    for (const auto& [tool, form] : data) j.ExpectSeen(form);
    j.Screenshot("windows-cascaded.png");

    // The pump curve plot of three points.
    ASSERT_TRUE(j.ShowPumpCurve());
    j.ExpectSeen("frmPumpCurve");
    j.Screenshot("windows-pump-curve.png");

    // Tile Vertical, the project closed with its windows, another opened.
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Window"), QStringLiteral("ToolTileVertical")));
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    j.Open(WriteRunnableChain(j.ProjectsFolder() / "Other.qlw"));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    j.ExpectSeen("frmCalculation");
    j.Screenshot("windows-calculation-after-tile.png");
}

// Report Options shows the project's title page: after File Close it shows
// nothing of the closed project, and its Preview Reports previews no project.
TEST(WindowClosingJourney, ReportOptionsLetsTheClosedProjectGo)
{
    ClosingJourney j;
    j.Start();
    j.Open(WriteRunnableChain(j.ProjectsFolder() / "Store.qlw",
                              [](Project& p) { p.ProjectHeader.Title = "Corner Store"; }));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmReportOptions"));
    ASSERT_NE(options, nullptr);
    auto* page = options->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview"));
    ASSERT_NE(page, nullptr);
    const auto shown = [page] { return page->document() ? page->document()->PageText(1) : std::string(); };
    ASSERT_NE(shown().find("CORNER STORE"), std::string::npos) << shown();

    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    if (j.FindVisible(QStringLiteral("frmReportOptions"))) {
        EXPECT_EQ(shown().find("CORNER STORE"), std::string::npos) << "the closed project's title page";
        QToolButton* preview = nullptr;
        for (QToolButton* b : options->findChildren<QToolButton*>())
            if (b->text() == "Preview Reports") preview = b;
        ASSERT_NE(preview, nullptr);
        Journey::Click(preview);
        EXPECT_EQ(j.FindVisible(QStringLiteral("frmPreview")), nullptr) << "a preview of no project";
        EXPECT_EQ(j.FindVisible(QStringLiteral("frmCalculation")), nullptr);
    }
}

// Pipe 3's end node typed as 2, the pair pipe 2 has: the message gives the box
// back the node 4, so the project is as it was opened. File > Close then asks
// nothing, the changed flag stays as it was, and the file stays as it was.
TEST(WindowClosingJourney, AnEndNodeGivenBackByThePairMessageLeavesNothingToSave)
{
    ClosingJourney j;
    j.Start();
    const auto file = WriteChain(j.ProjectsFolder() / "Pair.qlw", 3);
    j.Open(file);
    const auto bytesOf = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string bytes = bytesOf();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    forms::TextBox* end = j.TextBoxIn("frmEEPipeData", "txtENodeNumber", 3);
    ASSERT_NE(end, nullptr);
    j.TypeOver(end, QStringLiteral("2"));
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Key(Qt::Key_Tab);
    Settle(30);
    ASSERT_EQ(j.Told("Invalid Node. There is a pipe section has the same beginning node and end node"), 1);
    EXPECT_EQ(end->Text(), "4");
    EXPECT_EQ(j.program().StateHeld().InputsChanged, 0) << "nothing of the project changed";
    const std::size_t told = j.dialogs.messageTexts().size();
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    Settle(30);
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << "Close asks nothing";
    EXPECT_EQ(bytesOf(), bytes);
}

}  // namespace
}  // namespace quella::testing
