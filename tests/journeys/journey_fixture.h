#pragma once
// The program as a user starts it, in a temporary home with scripted dialogs:
// the same composition main() runs, driven through real keys and clicks. A
// journey reads what a user reads: controls by their names, the saved files.
//
// A journey scripts every question the program asks. A message box or dialog
// answered from a queued answer (dialogs.queueMessage, queueFile,
// queueFileCancel, …) and a modal window of the program's own with an OnModal
// answer are expected; any other message box, dialog or modal window is a
// surprise: it is still answered (a message box with its first button, a
// dialog cancelled, a modal with its No, Cancel or OK button) so the journey
// goes on, and the journey fails when it ends, naming each surprise. An answer
// queued but never asked for fails it too.
// A journey that means to let every question take that default answer says so
// once with AnswerEveryQuestion().
// The program's fault message (title "Program Error": a handler or a command
// that failed) is never an answer to script: each one shown fails the journey,
// whatever it answers, unless it means to meet faults (ExpectProgramErrors()).

#include "app/windows/program.h"
#include "components/ui/color_selector.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/control.h"
#include "platform/forms/textbox.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "platform/profile/temp_folder.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quella::testing {

inline void EnsureJourneyApplication()
{
    static int argc = 1;
    static char name[] = "quella_journeys";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Lets queued events, timers and deferred work run for a short while.
inline void Settle(int milliseconds = 30)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < milliseconds);
}

// Lets events run until the condition holds or the time is up; whether it came
// to hold. The deadline is for a machine busy with other work: a condition that
// holds ends the wait at once, so only a failing test ever waits it out.
inline bool SettleUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// In a box just clicked into: End, Shift+Home to select its text, and the
// text typed over it, key by key (the keys go to the box, whose window an
// offscreen click does not bring to the front).
inline void SelectWithTheKeysAndType(QWidget* box, const QString& text)
{
    if (!box) return;
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(box, text);
    Settle(5);
}

// Calculation settings a run accepts: Demand mode at 7 psi, the maximum
// imbalance test, damping 5 and 2.
inline void SetRunnableCalculation(CalculationRecord& cd)
{
    cd.DemandMode = -1;
    cd.SupplyMode = 0;
    cd.MinHMDPressure = 7;
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.0005;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
}

// A chain of `pipes` 2 in pipes of material 4, 1 to 2 to 3 …, its first node the inflow.
inline std::filesystem::path WriteChain(const std::filesystem::path& file, int pipes)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    for (int i = 1; i <= pipes; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        r.BegNode = std::to_string(i);
        r.EndNode = std::to_string(i + 1);
        r.BegKFactor = "None";
        r.EndKFactor = i == pipes ? "5.6" : "None";
        r.Active = -1;
        r.Material = 4;
        r.Diameter = 2;
        r.DiameterGiven = -1;
        r.Length = 10;
        r.TotalEquivLength = 10;  // no fittings: as the program stores a typed row
    }
    // The inflow mark as the pipe data window stores it.
    p.PipeDataRows[1].BegIsInflow = 1;
    p.RealFirstInflowNodeNumber = 1;
    p.CalculationData.InflowNodes[0] = 1;
    p.PipeCount = static_cast<std::int16_t>(pipes);
    s.InputsChanged = 0;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok) << file;
    return file;
}

// The project a save wrote, read back as the next start would read it.
inline Project ReadSavedProject(const std::filesystem::path& file)
{
    Project back;
    ProgramState state;
    QuietMessageSink quiet;
    EXPECT_TRUE(ReadProjectFile(back, state, file, quiet).ok) << file;
    return back;
}

class Journey {
public:
    explicit Journey(std::string commandLine = {})
        : Journey([&commandLine](const std::filesystem::path&) { return std::move(commandLine); })
    {}
    // A command line made from the temporary home, such as the full path of a
    // project there, as a file manager passes it.
    explicit Journey(const std::function<std::string(const std::filesystem::path& home)>& commandLineIn)
    {
        EnsureJourneyApplication();
        std::string commandLine = commandLineIn(home.Path());
        program_ = std::make_unique<Program>(ProgramSetup{
            dialogs, DesktopEnvironment{(home / "home").string(), (home / "config").string(), (home / "data").string()},
            QUELLA_SOURCE_DATA_DIR, std::move(commandLine), (home / "home").string(),
            [this](const std::string& url) {
                openedAddresses.push_back(url);
                return desktopOpens;
            },
            [this] { ended = true; }});
        // A window of the program's own that runs modally (not a message box of the
        // dialog service) is answered here, as a user would answer it.
        modalWatch_.setInterval(15);
        QObject::connect(&modalWatch_, &QTimer::timeout, [this] { AnswerModal(); });
        modalWatch_.start();
    }
    ~Journey()
    {
        program_.reset();
        Settle(5);
        if (!expectProgramErrors_) {
            std::map<std::string, int> faults;
            for (const ScriptedDialogService::Record& m : dialogs.messagesShown())
                if (m.title == kProgramErrorTitle) ++faults[m.text];
            for (const auto& [text, times] : faults)
                ADD_FAILURE() << "Program Error shown " << times << " time(s): \"" << text << "\"";
        }
        if (answerEveryQuestion_) return;
        for (const ScriptedDialogService::Record& m : dialogs.unscriptedMessages())
            ADD_FAILURE() << "Unscripted message box \"" << m.text << "\" (title \"" << m.title << "\")";
        for (const std::string& m : unscriptedModals_) ADD_FAILURE() << "Unscripted modal window " << m;
        for (const ScriptedDialogService::Record& d : dialogs.unscriptedDialogs())
            ADD_FAILURE() << "Unscripted " << KindName(d.kind) << " \"" << (d.title.empty() ? d.text : d.title)
                          << "\" (cancelled)";
        for (const std::string& a : dialogs.unusedAnswers())
            ADD_FAILURE() << "A " << a << " was queued but never asked for";
    }

    // The print dialog answered with "Print to PDF file" on Letter, and the
    // file dialog that follows with `file`.
    void QueuePrintToPdfFile(const std::string& file)
    {
        PrintDialogResult pdf;
        pdf.accepted = true;
        pdf.printerName = PdfPrinterName;
        pdf.paperName = "Letter";
        dialogs.queuePrinter(pdf);
        dialogs.queueFile(file);
    }

    // Every message box and modal window this journey meets may take its
    // default answer without failing the journey.
    void AnswerEveryQuestion() { answerEveryQuestion_ = true; }
    // This journey means to meet the program's fault message; it reads each
    // one it expects itself.
    void ExpectProgramErrors() { expectProgramErrors_ = true; }

    Program& program() { return *program_; }

    // Where the program keeps its projects and its settings in the temporary
    // home; both are made when the program is built, before Start.
    std::filesystem::path ProjectsFolder() const { return ProjectsFolderIn(home.Path()); }
    static std::filesystem::path ProjectsFolderIn(const std::filesystem::path& homeFolder)
    {
        return homeFolder / "home" / "Documents" / "Quella Projects";
    }
    std::filesystem::path SettingsFile() const { return home / "data" / "quella" / "QUELLA.ini"; }

    // The main window, and a project opened with Ctrl+O (the file chosen in
    // the Open dialog) or saved with Ctrl+S there, as a user does.
    QWidget* Main() const { return Find(QStringLiteral("frmMDI")); }
    void Open(const std::filesystem::path& file)
    {
        dialogs.queueFile(file.string());
        Main()->activateWindow();
        QTest::keyClick(Main(), Qt::Key_O, Qt::ControlModifier);
        Settle();
    }
    void Save()
    {
        QTest::keyClick(Main(), Qt::Key_S, Qt::ControlModifier);
        Settle();
    }

    // Project > Calculation, then a click on its Calculate button.
    void Calculate()
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        auto* button = FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
        ASSERT_NE(button, nullptr);
        Click(button);
        Settle();
    }

    // Starts as a user does, but without the splash's wait. The update
    // question a first start in a fresh home asks (frmUpdateAsk) is expected
    // here and closed as an unscripted modal is, unless the journey answers it
    // with OnModal; standing later, it is a surprise.
    void Start()
    {
        const bool ownAnswer = modalAnswers_.count(kFirstStartQuestion) != 0;
        if (!ownAnswer) OnModal(kFirstStartQuestion, [](QWidget& w) { CloseAsUnscripted(w); });
        program_->Start(false);
        Settle();
        if (!ownAnswer) modalAnswers_.erase(kFirstStartQuestion);
    }

    // The first widget of that name in any window of the program (a control's
    // widget carries its control's name), or nullptr.
    template <typename W = QWidget>
    W* Find(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name)
                if (auto* w = qobject_cast<W*>(top)) return w;
            if (auto* w = top->findChild<W*>(name)) return w;
        }
        return nullptr;
    }

    // A visible widget of that name, for windows that keep hidden copies.
    template <typename W = QWidget>
    W* FindVisible(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (W* w : top->findChildren<W*>(name))
                if (w->isVisible()) return w;
            if (top->objectName() == name && top->isVisible())
                if (auto* w = qobject_cast<W*>(top)) return w;
        }
        return nullptr;
    }

    // The visible element of a control array (its elements share their name).
    template <typename W = QWidget>
    W* FindElement(const QString& name, int index) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* w : top->findChildren<W*>(name))
                if (const forms::Control* c = forms::controlOf(w); c && c->Index() == index && w->isVisible()) return w;
        return nullptr;
    }

    // A menu or tool command by its tool name, as a click on its menu entry or
    // tool button runs it: only where a menu or a tool band shows it, enabled.
    bool Trigger(const QString& toolName)
    {
        for (QWidget* w : QApplication::allWidgets())
            for (QAction* a : w->actions())
                if (a->objectName() == toolName && a->isEnabled() && a->isVisible()) {
                    a->trigger();
                    Settle();
                    return true;
                }
        return false;
    }

    // A click on the entry of that tool name in the main window's menu of that
    // name ("File", "Reports"…), where other windows have a tool of the same name.
    bool TriggerInMenu(const QString& menuName, const QString& toolName)
    {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || menu->objectName() != menuName) continue;
            for (QAction* a : menu->actions())
                if (a->objectName() == toolName && a->isEnabled() && a->isVisible()) {
                    a->trigger();
                    Settle();
                    return true;
                }
        }
        return false;
    }

    // Reports > Quick Preview Reports: the text of every page, one after another.
    // Print Preview opened by its tool: its page view and its Zoom box (null
    // where the window or a control is not there).
    struct PreviewControls {
        pagecanvas::PageView* view = nullptr;
        QComboBox* zoom = nullptr;
    };
    PreviewControls OpenPreview()
    {
        if (!Trigger(QStringLiteral("ToolPreview"))) return {};
        QWidget* preview = FindVisible(QStringLiteral("frmPreview"));
        if (!preview) return {};
        return {preview->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview")),
                preview->findChild<QComboBox*>(QStringLiteral("ToolZoom"))};
    }

    std::string PreviewText()
    {
        if (!TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolPreview"))) return "<no preview command>";
        QWidget* preview = FindVisible(QStringLiteral("frmPreview"));
        auto* view = preview ? preview->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview")) : nullptr;
        if (!view || !view->document()) return "<no preview>";
        std::string all;
        for (int page = 1; page <= view->document()->PageCount(); ++page) all += view->document()->PageText(page);
        return all;
    }

    // Types into the widget that has the focus, key by key.
    static void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget();
            if (!w) return;
            QTest::keyClicks(w, QString(c));
        }
        Settle(5);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, key, modifiers);
        Settle(5);
    }
    // Alt held down, the key pressed with it, and Alt let go, each where the
    // keyboard sends it (the focus may have gone to the menu bar by then).
    static void AltWith(Qt::Key key)
    {
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(w, key, Qt::AltModifier);
        if (QWidget* now = QApplication::focusWidget()) QTest::keyRelease(now, Qt::Key_Alt, Qt::NoModifier);
        Settle(5);
    }
    static void Click(QWidget* w)
    {
        if (!w) return;
        QTest::mouseClick(w, Qt::LeftButton);
        Settle(5);
    }

    // The builder example's 4-branch tree typed into the Tree Builder tab of
    // the open pipe data window: false when the tab or a box is not there.
    bool TypeTreeBuilderExample() const
    {
        return TypeBuilderExample(
            QStringLiteral("Tree Builder"),
            {{"txtCrossMaterila", "4"},
             {"txtcrossdiameter", "3"},
             {"txtTreeBranchMaterial", "4"},
             {"txtTreeKFactor", "5.6"},
             {"txtTreeSprinklerArea", "130"}},
            "txtTreeBuilderNetWorkData",
            {{0, "1"}, {1, "1"}, {3, "30"}, {4, "10"}, {5, "20"}, {6, "20"}, {7, "4"}, {8, "4"}, {9, "8"}, {10, "8"}});
    }
    // A grid of 3 branch lines of 4 heads, 4 in perimeter, typed alike into the Grid Builder tab.
    bool TypeGridBuilderExample() const
    {
        return TypeBuilderExample(
            QStringLiteral("Grid Builder"),
            {{"txtPerimeterMaterila", "4"},
             {"txtPerimeterDiameter", "4"},
             {"txtGridBranchMaterial", "4"},
             {"txtGridKFactor", "5.6"},
             {"txtGridSprinklerArea", "130"}},
            "txtGridBuilderNetWorkData",
            {{0, "1"}, {1, "1"}, {2, "5"}, {3, "5"}, {4, "10"}, {5, "3"}, {6, "4"}, {7, "8"}, {8, "4"}, {9, "4"}});
    }

    // In the open colour dropdown, the pointer moved onto the square of that
    // colour (red + 256 green + 65536 blue) and pressed; false when no
    // dropdown stands or it holds no such square.
    static bool PickInColourDropdown(int colour)
    {
        ColorSelector* dropdown = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* c = qobject_cast<ColorSelector*>(w); c && c->isVisible()) dropdown = c;
        if (!dropdown) return false;
        for (int i = 0; i <= dropdown->lastCell(); ++i) {
            if (dropdown->cellColor(i) != colour) continue;
            const QPoint o = dropdown->cellOrigin(i);
            const QPoint at(ColorSelector::kFrame + (o.x() + 6 * dropdown->twipsX()) / dropdown->twipsX(),
                            ColorSelector::kFrame + (o.y() + 6 * dropdown->twipsY()) / dropdown->twipsY());
            // From the dropdown's corner first: a pointer already standing on
            // the square (an earlier journey's pick) would send no move.
            QTest::mouseMove(dropdown, QPoint(1, 1));
            Settle(5);
            QTest::mouseMove(dropdown, at);
            Settle(5);
            // The press chooses and closes the dropdown; the button comes up
            // over the window beneath, as the user's finger lifts.
            QWidget* beneath = dropdown->parentWidget() ? dropdown->parentWidget()->window() : nullptr;
            const QPoint global = dropdown->mapToGlobal(at);
            const QPointer<ColorSelector> open(dropdown);
            QTest::mousePress(dropdown, Qt::LeftButton, {}, at);
            Settle(5);
            if (open && open->isVisible())
                QTest::mouseRelease(open, Qt::LeftButton, {}, at);
            else if (beneath)
                QTest::mouseRelease(beneath, Qt::LeftButton, {}, beneath->mapFromGlobal(global));
            SettleUntil([&open] { return !open || !open->isVisible(); }, 1000);
            return true;
        }
        return false;
    }

    // The text box of that name and control-array index in the visible window
    // of that form name (index -1: a single box), or nullptr.
    forms::TextBox* TextBoxIn(const char* window, const char* name, int index = -1) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) return nullptr;
        for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (auto* box = dynamic_cast<forms::TextBox*>(forms::controlOf(w)); box && box->Index() == index)
                return box;
        return nullptr;
    }
    // A click into the box, its text selected with the keys and typed over.
    static void TypeOver(forms::TextBox* box, const QString& text)
    {
        if (!box) return;
        Click(box->widget());
        Key(Qt::Key_End);
        Key(Qt::Key_Home, Qt::ShiftModifier);
        Type(text);
    }
    // A click on the tool of that caption on the visible band of that name.
    bool ClickBandTool(const QString& band, const QString& caption) const
    {
        auto* bar = FindVisible<QToolBar>(band);
        if (!bar) return false;
        for (QAction* a : bar->actions())
            if (a->text() == caption) {
                Click(bar->widgetForAction(a));
                return true;
            }
        return false;
    }
    // A click on each tab above the widget that does not show it yet, the outermost first.
    static void ChooseTabsAbove(QWidget* w)
    {
        std::vector<std::pair<QTabWidget*, int>> tabs;
        for (QWidget *child = w, *parent = w->parentWidget(); parent; child = parent, parent = parent->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(parent))
                if (auto* tw = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs.emplace_back(tw, stack->indexOf(child));
        for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
            auto [tw, page] = *it;
            if (tw->currentIndex() == page || page < 0) continue;
            QTest::mouseClick(tw->tabBar(), Qt::LeftButton, {}, tw->tabBar()->tabRect(page).center());
            Settle(5);
        }
    }
    // A click on the tab of that caption in the visible window of that form name.
    bool ClickTab(const char* window, const QString& caption) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) return false;
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int t = 0; t < tabs->count(); ++t)
                if (tabs->isVisible() && tabs->tabText(t).remove(QLatin1Char('&')) == caption) {
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(t).center());
                    Settle(5);
                    return tabs->currentIndex() == t;
                }
        return false;
    }
    // The main window's picture, when asked for (QUELLA_SCREENSHOT_DIR).
    void Screenshot(const char* fileName) const
    {
        const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
        if (!dir) return;
        if (QWidget* main = Find(QStringLiteral("frmMDI")))
            main->grab().save(QString::fromStdString((std::filesystem::path(dir) / fileName).string()));
    }

    // What to do when the program's own modal window of that form name stands;
    // unscripted ones are closed with their No, Cancel or OK button, in that
    // order, and fail the journey unless it answers every question.
    void OnModal(const std::string& formName, std::function<void(QWidget&)> answer)
    {
        modalAnswers_[formName] = std::move(answer);
    }
    // The form names of the modal windows that stood, in order.
    std::vector<std::string> modalsShown;

    static void ClickButton(QWidget& form, const char* name)
    {
        if (auto* b = form.findChild<QPushButton*>(QString::fromLatin1(name))) QTest::mouseClick(b, Qt::LeftButton);
    }

    // How many of the messages shown begin with that text.
    int Told(const std::string& start) const
    {
        const auto texts = dialogs.messageTexts();
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }));
    }

    TempFolder home;
    ScriptedDialogService dialogs{"QUELLA"};
    std::vector<std::string> openedAddresses;
    // Whether the desktop has a program for what the program asks it to open.
    bool desktopOpens = true;
    bool ended = false;

private:
    bool TypeBuilderExample(const QString& tab, std::initializer_list<std::pair<const char*, const char*>> boxes,
                            const char* items, std::initializer_list<std::pair<int, const char*>> itemTexts) const
    {
        if (!ClickTab("frmEEPipeData", tab)) return false;
        bool all = true;
        const auto type = [&](const char* box, int index, const char* text) {
            forms::TextBox* b = TextBoxIn("frmEEPipeData", box, index);
            if (!b) {
                all = false;
                return;
            }
            TypeOver(b, QString::fromLatin1(text));
        };
        for (const auto& [box, text] : boxes) type(box, -1, text);
        for (const auto& [index, text] : itemTexts) type(items, index, text);
        return all;
    }

    void AnswerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == lastModal_) return;
        lastModal_ = modal;
        const std::string name = modal->objectName().toStdString();
        modalsShown.push_back(name);
        QPointer<QWidget> guard(modal);
        const auto it = modalAnswers_.find(name);
        if (it != modalAnswers_.end()) {
            it->second(*modal);
        } else {
            unscriptedModals_.push_back(name + " \"" + modal->windowTitle().toStdString() + "\"");
            CloseAsUnscripted(*modal);
        }
        if (guard && guard == QApplication::activeModalWidget()) lastModal_ = nullptr;
    }

    // A click on the modal's No, Cancel or OK button, the first it shows.
    static void CloseAsUnscripted(QWidget& modal)
    {
        for (const char* button : {"cmdNo", "cmdCancel", "cmdOK"}) {
            if (auto* b = modal.findChild<QPushButton*>(QString::fromLatin1(button)); b && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
    }
    static constexpr const char* kFirstStartQuestion = "frmUpdateAsk";
    static constexpr const char* kProgramErrorTitle = "Program Error";

    QTimer modalWatch_;
    QPointer<QWidget> lastModal_;
    std::map<std::string, std::function<void(QWidget&)>> modalAnswers_;
    std::vector<std::string> unscriptedModals_;
    bool answerEveryQuestion_ = false;
    bool expectProgramErrors_ = false;
    std::unique_ptr<Program> program_;
};

}  // namespace quella::testing
