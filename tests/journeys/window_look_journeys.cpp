// How the windows look to a user who chose colours and has a small main
// window: every window opened after the Options dialog applied a label colour
// shows its labels in it, and the Options and Report Options windows scroll
// when the main window has less room than they need.

#include "journeys/journey_fixture.h"

#include "components/ui/color_picker.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace quella::testing {
namespace {

// A riser from the inflow node 1 to node 2 and two branches to the sprinklers
// (K 5.6) at the nodes 3 and 4.
std::filesystem::path WriteSmallProject(const std::filesystem::path& file)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    p.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    p.SystemData.DefaultKFactor = 5.6f;
    p.SystemData.DefaultPipeMaterial = 4;
    const char* ends[3][3] = {{"1", "2", "None"}, {"2", "3", "5.6"}, {"2", "4", "5.6"}};
    for (int i = 0; i < 3; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i + 1)];
        r.BegNode = ends[i][0];
        r.EndNode = ends[i][1];
        r.BegKFactor = "None";
        r.EndKFactor = ends[i][2];
        r.Active = -1;
        r.Material = 4;
        r.Diameter = i == 0 ? 2.0f : 1.0f;
        r.DiameterGiven = -1;
        r.Length = 10;
        r.BegIsInflow = i == 0 ? 1 : 0;
    }
    p.PipeCount = 3;
    SetRunnableCalculation(p.CalculationData);
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink));
    return file;
}

// The text colour a window's label has as the window first shows: the colour
// of the palette role its text is drawn with.
class FirstShowColours final : public QObject {
public:
    explicit FirstShowColours(std::map<QString, QString> labelOfForm) : labelOf_(std::move(labelOfForm))
    {
        qApp->installEventFilter(this);
    }
    ~FirstShowColours() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        const auto it = labelOf_.find(o->objectName());
        if (it == labelOf_.end() || seen.count(it->first)) return false;
        if (auto* label = static_cast<QWidget*>(o)->findChild<QLabel*>(it->second))
            seen[it->first] = label->palette().color(label->foregroundRole());
        return false;
    }
    std::map<QString, QColor> seen;

private:
    std::map<QString, QString> labelOf_;
};

QWidget* MainOf(Journey& j) { return j.Find(QStringLiteral("frmMDI")); }

// Clicks a tab of a window's tab control by its caption.
void ClickTab(QWidget* window, const QString& caption)
{
    ASSERT_NE(window, nullptr);
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(QLatin1Char('&')) == caption) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                Settle(5);
                return;
            }
    FAIL() << "no tab " << caption.toStdString();
}

// Types into an element of a control array, as a user clicking into it.
void TypeIntoElement(Journey& j, const char* name, int index, const char* text)
{
    QWidget* w = j.FindElement(QString::fromLatin1(name), index);
    ASSERT_NE(w, nullptr) << name << index;
    w->window()->activateWindow();
    Journey::Click(w);
    Journey::Type(QString::fromLatin1(text));
}

QPushButton* VisibleButtonWithText(const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QPushButton* b : top->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == text) return b;
    return nullptr;
}

// The window as it is painted, and the whole screen where there is one.
void Screenshot(QWidget* w, const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    if (!dir || !w) return;
    w->grab().save(QString("%1/%2.png").arg(dir, name), "PNG");
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QString("%1/%2-screen.png").arg(dir, name), "PNG");
}

TEST(WindowLookJourney, EveryWindowOpenedAfterTheOptionsDialogAppliedALabelColourShowsItsLabelsInIt)
{
    Journey j;
    j.Start();
    QWidget* main = MainOf(j);
    ASSERT_NE(main, nullptr);
    main->resize(1400, 900);
    main->activateWindow();
    Settle();

    // Tools > Options, the Colors tab: the label sample, a maroon picked in
    // the dropdown, Apply Colors and OK.
    constexpr int picked = 0x000080;  // red + 256 green + 65536 blue
    const QColor pickedColour(0x80, 0, 0);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmOptions"));
    ClickTab(options, QStringLiteral("Colors"));
    Journey::Click(j.FindVisible(QStringLiteral("lblLabelText")));
    // The label's click opens the colour dropdown; the maroon square clicked.
    ASSERT_TRUE(Journey::PickInColourDropdown(picked)) << "the colour dropdown shows a maroon square";
    Journey::Click(j.FindVisible(QStringLiteral("cmdApplyColors")));
    Screenshot(options, "frmOptions");
    Journey::Click(j.FindVisible(QStringLiteral("cmdOKButton")));
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmOptions")), nullptr);

    struct Window {
        const char* form;
        const char* label;
        std::function<void()> open;  // as a user opens it
    };
    const auto trigger = [&j](const char* tool) {
        return [&j, tool] { EXPECT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool; };
    };
    const std::filesystem::path project = WriteSmallProject(j.home / "home" / "Plant.qlw");
    const std::vector<Window> windows = {
        {"frmAbout", "lblVersionLabel", trigger("ToolAboutQUELLA")},
        // A working copy left beside the project: the temporary-file dialog.
        {"frmTempFile", "Label1",
         [&] {
             std::filesystem::copy_file(project, j.home / "home" / "Plant.tmp");
             j.dialogs.queueFile(project.string());
             main->activateWindow();
             QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
             Settle();
         }},
        {"frmStatus", "lblStatus",
         [&] {
             trigger("ToolCalculation")();
             Journey::Click(j.FindVisible<QPushButton>(QStringLiteral("cmdCalculation")));
             Settle();
         }},
        {"frmPumpCurve", "lblXAxis",
         [&] {
             trigger("ToolPumpDB")();
             // Add New Pump, named in its question, then its three points.
             j.dialogs.queueInput("Main Pump");
             Journey::Click(j.FindVisible(QStringLiteral("cmdAdd")));
             const char* flows[] = {"0", "1000", "1500"};
             const char* pressures[] = {"120", "100", "65"};
             for (int i = 0; i < 3; ++i) {
                 TypeIntoElement(j, "Text1", i, flows[i]);
                 TypeIntoElement(j, "Text2", i, pressures[i]);
             }
             Journey::Click(j.FindVisible(QStringLiteral("cmdShowPumpCurve")));
             Settle();
         }},
        {"frmKFactCalc", "lblMain", trigger("ToolSprinklerCalculator")},
        {"frmBranchLineCalc", "lblMain", trigger("ToolBranchLineCalculator")},
        // The branch line's non-standard fitting offers the fitting length calculator.
        {"frmAddFitCalc", "lblMain",
         [&] {
             Journey::Click(j.FindVisible(QStringLiteral("cmdNonstandard")));
             Journey::Click(VisibleButtonWithText(QStringLiteral("&Open Additional Fitting Length Calculator")));
             Settle();
         }},
        {"frmPreview", "lblZoom", trigger("ToolPreview")},
        {"frmReportOptions", "lblInstructions", trigger("ToolReportOptions")},
    };
    std::map<QString, QString> labelOf;
    for (const Window& w : windows) labelOf[QString::fromLatin1(w.form)] = QString::fromLatin1(w.label);
    FirstShowColours colours(labelOf);
    j.OnModal("frmAbout", [](QWidget& w) { Journey::ClickButton(w, "cmdOKButton"); });
    j.OnModal("frmTempFile", [](QWidget& w) { Journey::ClickButton(w, "cmdOk"); });

    for (const Window& w : windows) {
        w.open();
        const auto seen = colours.seen.find(QString::fromLatin1(w.form));
        ASSERT_NE(seen, colours.seen.end())
            << w.form << " did not show; told: "
            << (j.dialogs.messageTexts().empty() ? std::string() : j.dialogs.messageTexts().back());
        EXPECT_EQ(seen->second, pickedColour) << w.form << " " << w.label << " " << seen->second.name().toStdString();
        Screenshot(j.FindVisible(QString::fromLatin1(w.form)), w.form);
    }
    Screenshot(main, "journey-input-colours");
    Screenshot(j.FindVisible(QStringLiteral("frmReportOptions")), "journey-input-colours-report-options");
}

// The window stands within the main window, with a scroll bar where the
// main window has less room than the window's picture; scrolled to their ends,
// the bars bring the far corner of the control there into sight.
void ExpectScrollsToItsFarCorner(Journey& j, const char* formName, const char* farControl)
{
    QWidget* form = j.FindVisible(QString::fromLatin1(formName));
    ASSERT_NE(form, nullptr) << formName;
    QWidget* main = MainOf(j);
    EXPECT_LE(form->frameGeometry().width(), main->frameGeometry().width()) << formName;
    EXPECT_LE(form->frameGeometry().height(), main->frameGeometry().height()) << formName;
    auto* port = form->findChild<QWidget*>(QStringLiteral("View_Port"));
    auto* view = form->findChild<QWidget*>(QStringLiteral("View"));
    QWidget* target = j.FindVisible(QString::fromLatin1(farControl));
    ASSERT_TRUE(port && view && target) << formName;
    const auto farCorner = [&] { return target->mapTo(port, QPoint(target->width() - 1, target->height() - 1)); };
    EXPECT_FALSE(port->rect().contains(farCorner())) << farControl << " is out of sight before scrolling";
    int shown = 0;
    for (const char* name : {"View_Hscr", "View_Vscr"}) {
        auto* barWidget = form->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(barWidget, nullptr) << name;
        const bool needed = name[5] == 'H' ? port->width() < view->width() : port->height() < view->height();
        EXPECT_EQ(barWidget->isVisible(), needed) << formName << " " << name;
        if (!barWidget->isVisible()) continue;
        ++shown;
        auto* bar = qobject_cast<QAbstractSlider*>(barWidget);
        if (!bar) bar = barWidget->findChild<QAbstractSlider*>();
        ASSERT_NE(bar, nullptr);
        // Clicks in the bar's trough beyond its slider page it along to the end.
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
            const QPoint end = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - 25, bar->height() / 2)
                                                                    : QPoint(bar->width() / 2, bar->height() - 25);
            QTest::mouseClick(bar, Qt::LeftButton, {}, end);
            Settle(5);
        }
        EXPECT_EQ(bar->value(), bar->maximum()) << formName << " " << name;
    }
    EXPECT_GT(shown, 0) << formName;
    EXPECT_TRUE(port->rect().contains(farCorner())) << farControl << " scrolled into sight";
}

TEST(WindowLookJourney, TheOptionsAndReportOptionsWindowsScrollInASmallMainWindow)
{
    Journey j;
    j.Start();
    QWidget* main = MainOf(j);
    ASSERT_NE(main, nullptr);
    main->resize(420, 300);
    main->activateWindow();
    Settle();

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
    ExpectScrollsToItsFarCorner(j, "frmOptions", "cmdCancelButton");
    Screenshot(j.FindVisible(QStringLiteral("frmOptions")), "journey-options-scrolled");
    Journey::Click(j.FindVisible(QStringLiteral("cmdCancelButton")));

    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    ExpectScrollsToItsFarCorner(j, "frmReportOptions", "vsPreview");
    Screenshot(j.FindVisible(QStringLiteral("frmReportOptions")), "journey-report-options-scrolled");
}

}  // namespace
}  // namespace quella::testing
