// What one project leaves behind when the user goes on to another: the fire
// pump window closes with its project and opens empty for the next, and File
// New after a calculated project starts with no network and no results.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/pagecanvas/qt/page_view.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "reports/report_sections.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* SaveQuestion = "The project file has changed";

struct ProjectChangeJourney : Journey {
    void Press(Qt::Key key)
    {
        Main()->activateWindow();
        QTest::keyClick(Main(), key, Qt::ControlModifier);
        Settle();
    }
    void Open(const fs::path& file)
    {
        dialogs.queueFile(file.string());
        Press(Qt::Key_O);
    }
    forms::TextBox* Row(const char* name, int row) const { return TextBoxIn("frmEEPipeData", name, row); }
    // "P" typed over a row's material: the fire pump window comes up for it.
    QWidget* TypePumpInto(int row)
    {
        if (!FindVisible(QStringLiteral("frmEEPipeData"))) Trigger(QStringLiteral("ToolEnterEditPipeData"));
        TypeOver(Row("txtPipeMaterial", row), QStringLiteral("p"));
        return FindVisible(QStringLiteral("frmFirePump"));
    }
    QWidget* Pump() const { return FindVisible(QStringLiteral("frmFirePump")); }
    std::string PumpText(const char* name, int index) const
    {
        forms::TextBox* box = TextBoxIn("frmFirePump", name, index);
        return box ? box->Text() : std::string("<no box>");
    }
    std::string Equation() const
    {
        QWidget* pump = Pump();
        auto* label = pump ? pump->findChild<QLabel*>(QStringLiteral("Label3")) : nullptr;
        return label ? label->text().toStdString() : std::string("<no equation>");
    }
    // The window list of the Window menu, as it shows when the menu opens.
    std::vector<std::string> WindowList() const
    {
        QPointer<QMenu> menu;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->objectName() == QLatin1String("Window")) menu = m;
        std::vector<std::string> out;
        if (!menu) return out;
        menu->popup(Main()->mapToGlobal(QPoint(40, 40)));
        Settle();
        if (!menu) return out;
        for (QAction* a : menu->actions())
            if (a->objectName().startsWith(QLatin1String("ToolWindowList")) && a->isVisible())
                out.push_back(a->text().remove(QLatin1Char('&')).toStdString());
        menu->close();
        Settle();
        return out;
    }
};

bool Lists(const std::vector<std::string>& list, const std::string& caption)
{
    for (const std::string& entry : list)
        if (entry.find(caption) != std::string::npos) return true;
    return false;
}

// The pump row's window shows its whole last row; it is listed in the Window
// menu while it shows; File New and File Close take it away with its project,
// and it opens again empty for the next one.
TEST(ProjectChangeJourney, TheFirePumpWindowGoesWithItsProject)
{
    enum class Leave { FileNew, FileClose };
    for (const Leave leave : {Leave::FileNew, Leave::FileClose}) {
        SCOPED_TRACE(leave == Leave::FileNew ? "File New" : "File Close");
        ProjectChangeJourney j;
        j.Start();
        j.Main()->resize(1200, 860);
        Settle();
        j.Open(WriteRunnableChain(j.home / "CHAIN.qlw"));
        QWidget* pump = j.TypePumpInto(2);
        ASSERT_NE(pump, nullptr) << "the fire pump window comes up for the pump row";

        // The last row, "Close and use pump curve…" and "Cancel", is inside the window.
        for (const char* name : {"OKButton", "CancelButton"}) {
            auto* button = pump->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isVisible()) << name;
            const QRect inWindow(button->mapTo(pump, QPoint(0, 0)), button->size());
            EXPECT_TRUE(pump->rect().contains(inWindow))
                << name << " reaches " << inWindow.bottom() << " px in a window " << pump->height() << " px high";
            if (auto* sub = qobject_cast<QMdiSubWindow*>(pump->parentWidget())) {
                const QRect onFrame(button->mapTo(sub, QPoint(0, 0)), button->size());
                EXPECT_TRUE(sub->rect().contains(onFrame)) << name << " inside the window's frame";
            }
        }
        j.Screenshot("journey-fire-pump-apply-mode.png");
        EXPECT_TRUE(Lists(j.WindowList(), "Fire Pump Database")) << "the Window menu lists it";

        const char* flows[] = {"0", "500", "750"};
        const char* pressures[] = {"115", "100", "70"};
        for (int i = 0; i < 3; ++i) {
            j.TypeOver(j.TextBoxIn("frmFirePump", "Text1", i), QString::fromLatin1(flows[i]));
            j.TypeOver(j.TextBoxIn("frmFirePump", "Text2", i), QString::fromLatin1(pressures[i]));
        }
        j.Click(pump->findChild<QPushButton*>(QStringLiteral("Calculate")));
        ASSERT_NE(j.Equation().find("Head = 115"), std::string::npos) << j.Equation();

        // The project is left with the window open; its changes are not saved.
        j.dialogs.queueMessage(MsgResult::No);
        if (leave == Leave::FileNew)
            j.Press(Qt::Key_N);
        else
            ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
        EXPECT_EQ(j.Told(SaveQuestion), 1);
        EXPECT_EQ(j.Pump(), nullptr) << "closed with its project";
        EXPECT_FALSE(Lists(j.WindowList(), "Fire Pump Database"));
        Settle(100);
        EXPECT_EQ(j.Pump(), nullptr) << "and it does not come back";

        if (leave == Leave::FileClose) {
            // The database stays open to the user; it shows no curve of the closed project.
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPumpDB")));
            ASSERT_NE(j.Pump(), nullptr);
            EXPECT_EQ(j.Equation().find("Head = 115"), std::string::npos) << j.Equation();
            for (int i = 0; i < 5; ++i) EXPECT_NE(TextToDouble(j.PumpText("Text2", i)), 115.0) << "pressure " << i;
            continue;
        }
        // The new project's pump window starts empty.
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPumpDB")));
        ASSERT_NE(j.Pump(), nullptr);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(j.PumpText("Text1", i), "") << "flow " << i;
            EXPECT_EQ(j.PumpText("Text2", i), "") << "pressure " << i;
        }
        EXPECT_EQ(j.Equation().find("Head"), std::string::npos) << j.Equation();
    }
}

// Ctrl+N after a calculated project: the new project has no network counts,
// no inflow node and no results, in its report and in its saved file; a
// project opened again keeps the results it was saved with.
TEST(ProjectChangeJourney, FileNewAfterACalculatedProjectStartsWithNoNetwork)
{
    ProjectChangeJourney j;
    j.Start();
    j.Main()->resize(1400, 900);
    Settle();
    const fs::path chain = WriteRunnableChain(j.home / "CHAIN.qlw");
    j.Open(chain);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    auto* calculate = j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
    ASSERT_NE(calculate, nullptr);
    const std::size_t before = j.dialogs.messageTexts().size();
    j.Click(calculate);
    Settle();
    ASSERT_EQ(j.dialogs.messageTexts().size(), before) << j.dialogs.last().text;
    j.Press(Qt::Key_S);
    const Project calculated = ReadSavedProject(chain);
    ASSERT_GT(calculated.NodeCount, 0);
    ASSERT_GT(calculated.CalcPipeCount, 0);

    j.Press(Qt::Key_N);
    ASSERT_EQ(j.Told(SaveQuestion), 0) << "the calculated project was saved";

    // Reports > Quick Preview Reports: no node group of the other project
    // shows; the new project, never calculated, has its output page say so.
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolPreview")));
    QWidget* preview = j.FindVisible(QStringLiteral("frmPreview"));
    ASSERT_NE(preview, nullptr);
    auto* view = preview->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->document(), nullptr);
    int noResultsPages = 0;
    for (int page = 1; page <= view->document()->PageCount(); ++page) {
        const std::string text = view->document()->PageText(page);
        if (text.find(NoResultsText) != std::string::npos) ++noResultsPages;
        if (text.find("Node Groupings") == std::string::npos) continue;
        // Every row of a node group carries its flows as "0.00" at the least.
        EXPECT_EQ(text.find("0.00"), std::string::npos) << "a node group shows on page " << page << ": " << text;
    }
    EXPECT_GT(noResultsPages, 0) << "the report says it holds no results";
    j.Screenshot("journey-file-new-preview.png");
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    EXPECT_EQ(j.Told(SaveQuestion), 0) << "nothing of the new project was changed";

    // Saved, the new project holds no network and no results.
    j.Press(Qt::Key_N);
    const fs::path fresh = j.home / "FRESH.qlw";
    j.dialogs.queueFile(fresh.string());
    j.Press(Qt::Key_S);
    ASSERT_TRUE(fs::exists(fresh));
    const Project saved = ReadSavedProject(fresh);
    EXPECT_EQ(saved.PipeCount, 0);
    EXPECT_EQ(saved.CalcPipeCount, 0);
    EXPECT_EQ(saved.NodeCount, 0);
    EXPECT_EQ(saved.RealFirstInflowNodeNumber, 0);
    EXPECT_EQ(saved.NodeTable[1].NodeNumber, 0);
    EXPECT_EQ(saved.NodeTable[1].Pressure, 0);

    // The calculated project, opened again, keeps what it was saved with.
    j.Open(chain);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    j.Press(Qt::Key_S);
    const Project reopened = ReadSavedProject(chain);
    EXPECT_EQ(reopened.NodeCount, calculated.NodeCount);
    EXPECT_EQ(reopened.CalcPipeCount, calculated.CalcPipeCount);
    EXPECT_EQ(reopened.RealFirstInflowNodeNumber, calculated.RealFirstInflowNodeNumber);
    EXPECT_EQ(reopened.NodeTable[1].Pressure, calculated.NodeTable[1].Pressure);
}

}  // namespace
}  // namespace quella::testing
