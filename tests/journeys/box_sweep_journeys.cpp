// The sweep over every input box: each window the program's composition opens,
// each text box the forms layer's control walk finds in it, in US, in SI in the
// session's own units and in SI with a unit picked, tried by every road a value
// can come in by. A number box is known by the range it hints; the roads it is
// tried by:
//   - focus in and out without typing, a page move that refills its row: the
//     records stay as they were to the bit and the project is not marked changed;
//   - characters no number takes, by every road (an input-method commit, a
//     dead key, Alt and AltGr, Ctrl with a letter, a paste): the box and the
//     records as before;
//   - values typed with 0 to 3 decimals and both bounds hinted: shown rounded
//     (never cut) to the decimals the box keeps, without a word of too low or too high;
//   - an edit, then Undo: the records as before the edit, to the bit;
//   - a value past each bound: the box and what is stored hold the limit its
//     US twin holds, shown in the box's own unit.
// A window whose values reach the program only by its own Save (the pipe
// library, the fire pump database) is saved before what it holds is compared.
// A box the window offers that a road cannot reach fails the road.
// A new box or window is in the sweep without a new line here.
// On an X server of its own, in both decimal conventions, the same walk brings
// every number and text box a whole text by every road a desktop gives (the
// middle button's paste of the selection among them): each goes through the
// box's rules as a paste does, or nowhere.

#include "installed_dependency.h"
#include "journeys/desktop_session.h"
#include "journeys/journey_fixture.h"
#include "journeys/number_locale.h"
#include "journeys/program_timers.h"
#include "journeys/saved_projects.h"
#include "journeys/swept_windows.h"

#include "platform/forms/form.h"
#include "platform/forms/text_roads.h"
#include "platform/forms/textbox.h"
#include "platform/profile/profile_file.h"
#include "project/filecommands.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"
#include "project/pumpdatabase.h"
#include "project/records.h"
#include "services/control_walk.h"
#include "units/ui/dimso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// What the program holds: the project as its file would hold it, the pipe
// library's records, the fire pump database's file, and whether the project
// is marked changed.
struct Held {
    std::string project;
    std::string library;
    std::string pumps;
    bool changed = false;
};

fs::path ProgramFolderOf(const Journey& j) { return j.home.Path() / "data" / "quella"; }

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Held HeldNow(Journey& j)
{
    Program& p = j.program();
    Held h;
    h.project = EncodeProjectFile(p.ProjectHeld(), p.StateHeld()).value_or("<not encodable>");
    for (int m = 1; m <= PipeLibraryMaterials; ++m) h.library += EncodePipeMaterialRecord(p.LibraryHeld()[m]);
    h.pumps = Bytes(PumpDatabasePath(ProgramFolderOf(j)));
    h.changed = p.StateHeld().InputsChanged != 0;
    return h;
}

// Where two held states first differ, in words.
std::string Difference(const Held& before, const Held& after)
{
    std::string out;
    auto first = [](const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    };
    if (before.project != after.project)
        out += "the project's records differ from byte " + std::to_string(first(before.project, after.project)) + "; ";
    if (before.library != after.library)
        out += "the pipe library differs from byte " + std::to_string(first(before.library, after.library)) + "; ";
    if (before.pumps != after.pumps)
        out += "the fire pump database differs from byte " + std::to_string(first(before.pumps, after.pumps)) + "; ";
    if (!before.changed && after.changed) out += "the project is marked changed; ";
    return out;
}

// Where the records the boxes show differ: the engine's tables after them are
// made anew from the records on an edit, and an edit taken back may leave the
// project marked.
std::string ShownDifference(Journey& j, Held before, Held after)
{
    const std::size_t shown = static_cast<std::size_t>(9 + j.program().ProjectHeld().PipeCount) * ProjectRecordLength;
    for (Held* h : {&before, &after}) {
        h->project.resize(std::min(h->project.size(), shown));
        h->changed = false;
    }
    return Difference(before, after);
}

std::string Panel(const Journey& j, int n)
{
    auto* label = j.Find<QLabel>(QStringLiteral("panel%1").arg(n));
    return label ? label->text().toStdString() : std::string();
}

// The bounds of a hint "Range: a to b" as texts without grouping marks, and
// the decimals they are shown with.
struct Hint {
    std::string low, high;
    int decimals = 0;
};

std::optional<Hint> HintOf(const std::string& text)
{
    const std::string head = "Range: ";
    const auto to = text.find(" to ");
    if (text.rfind(head, 0) != 0 || to == std::string::npos) return std::nullopt;
    auto bare = [](std::string t) {
        std::erase(t, ',');
        while (!t.empty() && (t.back() == '%' || t.back() == ' ')) t.pop_back();
        return t;
    };
    Hint h{bare(text.substr(head.size(), to - head.size())), bare(text.substr(to + 4))};
    if (h.low.empty() || h.high.empty() || !IsNumeric(h.low, ".") || !IsNumeric(h.high, ".")) return std::nullopt;
    const auto point = h.high.find('.');
    h.decimals = point == std::string::npos ? 0 : static_cast<int>(h.high.size() - point - 1);
    return h;
}

std::string Fixed(double v, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

const auto& kWindows = kSweptWindows;

// The unit system a sweep runs in: US, SI in the session's own units, SI with
// a unit picked in every selector.
enum class UnitsRun { US, SI, SIPicked };

// The rows of the chain's first three pipes are tried; the other rows of a
// page are the same boxes. The chain is long enough for a page of nodes.
constexpr int kRowsTried = 3;
constexpr int kChainPipes = 30;

constexpr const char* kConfirmLibrarySave = "Do you really want to update pipe database?";

// The files of the program folder a window's Save writes, by name.
using ProgramFiles = std::map<std::string, std::string>;

struct SweepJourney : Journey {
    fs::path file;
    const SweptWindow* window = nullptr;
    QWidget* form = nullptr;

    // Started with these program files in place of the shipped ones; without
    // a fire pump database, with one of a single pump for the window to show.
    void StartWith(ProgramFiles files)
    {
        AnswerEveryQuestion();  // a bound or a typed value may meet other rules; what is held is checked
        if (!files.count(PumpDatabaseFileName)) {
            PumpRecord pump;
            pump.PumpName = "Sweep pump";
            pump.Flow.fill(EmptyPumpPoint);
            pump.Pressure.fill(EmptyPumpPoint);
            const double flows[] = {0, 500, 750}, pressures[] = {120.5, 110.25, 80.4};
            for (int i = 0; i < 3; ++i) {
                pump.Flow[static_cast<std::size_t>(i)] = flows[i];
                pump.Pressure[static_cast<std::size_t>(i)] = pressures[i];
            }
            files[PumpDatabaseFileName] = EncodePumpRecord(pump);
        }
        fs::create_directories(ProgramFolderOf(*this));
        for (const auto& [name, bytes] : files)
            std::ofstream(ProgramFolderOf(*this) / name, std::ios::binary | std::ios::trunc) << bytes;
        // The autosave writes at every tick that comes round.
        ProfileFile settings(SettingsFile());
        EXPECT_TRUE(settings.Write("Options", "AutoSave", "1"));
        EXPECT_TRUE(settings.Write("Options", "AutoSaveInterval", "1"));
        Start();
        Main()->resize(1500, 1000);
        Settle();
    }

    ProgramFiles OwnFiles() const
    {
        ProgramFiles files;
        for (const fs::path& f : {PipeLibraryPath(ProgramFolderOf(*this)), PumpDatabasePath(ProgramFolderOf(*this))})
            if (fs::exists(f)) files[f.filename().string()] = Bytes(f);
        return files;
    }

    void OpenChain(UnitsRun units)
    {
        StartWith({});
        file = WriteRunnableChain(
            home / "SWEEP.qlw",
            [](Project& p) {
                // Pipes as the program stores typed rows: no device loss.
                for (int i = 1; i <= kChainPipes; ++i) p.PipeDataRows[static_cast<std::size_t>(i)].MeterLoss = 0;
                // Values of every kind a box may show, off the decimals a converted unit shows.
                p.PipeDataRows[1].BegElevation = 12.34f;
                p.PipeDataRows[1].EndElevation = 12.34f;
                p.PipeDataRows[2].BegElevation = 12.34f;
                p.PipeDataRows[2].EndElevation = 3276.5f;
                p.PipeDataRows[3].BegElevation = 3276.5f;
                p.PipeDataRows[2].Length = 9999.99f;
                p.PipeDataRows[2].TotalEquivLength = 9999.99f;
                p.PipeDataRows[3].Length = 8;
                p.PipeDataRows[3].TotalEquivLength = 8;
                p.PipeDataRows[3].EndSprinklerArea = 130;
                // Node 4 ends pipe 3 and begins pipe 4 with the same data: a sprinkler.
                p.PipeDataRows[3].EndKFactor = "5.6";
                p.PipeDataRows[4].BegKFactor = "5.6";
                p.PipeDataRows[4].BegSprinklerArea = 130;
                p.PipeDataRows[1].NonStdFittingLength = 1.2f;
                p.SystemData.AreaOfSprinklerOperation = 1500;
                p.SystemData.OutsideHoseStreamAllowance = 250;
                // The fire pump window shows the database's first pump.
                p.CalculationData.PumpListIndex = 0;
            },
            units == UnitsRun::US ? 0 : 1, kChainPipes);
        Open(file);
    }

    // A project saved in another unit system, as that unit system opens it.
    static fs::path InUnits(const fs::path& from, const fs::path& to, UnitsRun units)
    {
        Project p;
        ProgramState s;
        QuietMessageSink sink;
        EXPECT_TRUE(ReadProjectFile(p, s, from, sink).ok) << from;
        s.UnitSystem = units == UnitsRun::US ? 0 : 1;
        s.InputsChanged = 0;
        EXPECT_TRUE(WriteProjectFile(p, s, to, sink).ok) << to;
        return to;
    }

    QWidget* Bring(const SweptWindow& w)
    {
        window = &w;
        Trigger(QString::fromLatin1(w.tool));
        form = FindVisible(QString::fromLatin1(w.form));
        if (form) {
            form->activateWindow();
            Settle(5);
        }
        return form;
    }

    // The window's own Save, where its values reach the program only by it,
    // by a click on its tool or button; a Save that cannot run fails.
    void SaveOwn()
    {
        if (!window || !form || window->save == OwnSave::None) return;
        if (window->save == OwnSave::PipeLibraryTool) {
            QWidget* tool = nullptr;
            for (QToolBar* bar : form->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->objectName() == QLatin1String("ToolSave") && bar->isVisible() && a->isEnabled())
                        tool = bar->widgetForAction(a);
            if (!tool) {
                ADD_FAILURE() << "the pipe library's Save tool is not there to click";
                return;
            }
            const int asked = Told(kConfirmLibrarySave);
            Journey::Click(tool);
            Settle(10);
            if (Told(kConfirmLibrarySave) == asked)
                ADD_FAILURE() << "the pipe library's Save did not run: "
                              << (dialogs.records().empty() ? std::string("no word") : dialogs.last().text);
            return;
        }
        auto* save = form->findChild<QPushButton*>(QStringLiteral("cmdSave"));
        if (!save || !save->isVisible() || !save->isEnabled()) {
            ADD_FAILURE() << "the fire pump window's Save button is not there to click";
            return;
        }
        Journey::Click(save);
        Settle(10);
    }

    // What the program holds; Saved once the window's own Save has run.
    Held Now() { return HeldNow(*this); }
    Held Saved()
    {
        SaveOwn();
        return HeldNow(*this);
    }
};

// The boxes of a window in control order, by name and index.
using BoxKey = std::pair<std::string, int>;
std::vector<BoxKey> BoxesOf(QWidget* form)
{
    std::vector<BoxKey> boxes;
    const forms::Form* window = forms::formOfWindow(form);
    if (!window) return boxes;
    for (forms::Control* c : EveryControl(*window))
        if (auto* b = dynamic_cast<forms::TextBox*>(c))
            if (b->Index() <= kRowsTried) boxes.emplace_back(b->Name(), b->Index());
    return boxes;
}

forms::TextBox* BoxIn(QWidget* form, const std::string& name, int index)
{
    for (QWidget* w : form->findChildren<QWidget*>(QString::fromStdString(name)))
        if (auto* box = dynamic_cast<forms::TextBox*>(forms::controlOf(w)); box && box->Index() == index) return box;
    return nullptr;
}

// Whether the window offers the box for typing now: its tabs chosen, it shows
// enabled and unlocked.
bool Offered(forms::TextBox* box)
{
    if (!box) return false;
    Journey::ChooseTabsAbove(box->widget());
    return box->widget()->isVisible() && box->Enabled() && !box->Locked();
}

// A box the window offers, the focus put in it by a click; a box offered that
// the click cannot reach fails.
bool Reach(forms::TextBox* box)
{
    if (!Offered(box)) return false;
    Journey::Click(box->widget());
    if (box->widget()->hasFocus()) return true;
    const QWidget* at = QApplication::focusWidget();
    const forms::Control* c = at ? forms::controlOf(at) : nullptr;
    ADD_FAILURE() << box->Name() << "(" << box->Index() << ") shows, but a click puts the focus in "
                  << (c    ? c->Name() + "(" + std::to_string(c->Index()) + ")"
                      : at ? at->metaObject()->className()
                           : "nothing");
    return false;
}

// The values of the window's scroll bars: what a page key moves.
std::vector<int> ScrollValues(QWidget* form)
{
    std::vector<int> values;
    for (QScrollBar* bar : form->findChildren<QScrollBar*>())
        if (bar->isVisible()) values.push_back(bar->value());
    return values;
}

// The characters no number takes, each by its own road, into a focused box
// with the caret at its end.
struct Road {
    const char* name;
    std::function<void(Journey&, QWidget*)> send;
};

void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

const Road kForeignRoads[] = {
    {"an input-method commit of \xC3\xA9", [](Journey&, QWidget* w) { Commit(w, QString::fromUtf8("\u00e9")); }},
    {"an input-method commit of \xC2\xB2", [](Journey&, QWidget* w) { Commit(w, QString::fromUtf8("\u00b2")); }},
    {"a dead key and e",
     [](Journey&, QWidget* w) {
         QInputMethodEvent pre(QString::fromUtf8("\u00b4"), {});
         QApplication::sendEvent(w, &pre);
         Commit(w, QString::fromUtf8("\u00e9"));
     }},
    {"Alt+M", [](Journey&, QWidget*) { Journey::AltWith(Qt::Key_M); }},
    {"AltGr+Q giving @",
     [](Journey&, QWidget* w) {
         QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Q, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier);
     }},
    {"Ctrl+K", [](Journey&, QWidget* w) { QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier); }},
    {"a paste of 12a",
     [](Journey&, QWidget* w) {
         QApplication::clipboard()->setText(QStringLiteral("12a"));
         QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
     }},
    // The menu's Paste goes past the box's own key filter, to the window's paste.
    {"Edit > Paste of 12a",
     [](Journey& j, QWidget*) {
         QApplication::clipboard()->setText(QStringLiteral("12a"));
         j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste"));
     }},
};

// In SI with picked units, each units selector of the window on a unit other
// than the system's first, as a user picks one: the first of the selector's
// list that is no unit system's own.
void PickUnits(SweepJourney& j, QWidget* form)
{
    const forms::Form* window = forms::formOfWindow(form);
    ASSERT_NE(window, nullptr);
    int picked = 0;
    for (forms::Control* c : EveryControl(*window)) {
        auto* selector = dynamic_cast<Dimso*>(c);
        if (!selector || !selector->HasUnitData() || !selector->EnableInput() || selector->Index() > kRowsTried)
            continue;
        Journey::ChooseTabsAbove(selector->widget());
        if (!selector->widget()->isVisible() || !selector->Enabled()) continue;
        const std::string was = selector->DimsoUnits();
        // Not the unit of any unit system: one only a user picks. The
        // dialog's list names the units of the first part by description.
        std::set<QString> systems;
        if (const auto first = selector->Unit()->GetDimsoList(0))
            for (int g = 0; g < first->GetGroupCount(); ++g)
                if (const int u = first->GetGroupUnit(g); u >= 0)
                    systems.insert(QString::fromStdString(first->UnitDescription(u)));
        j.OnModal("CDimsoUnitDlg", [systems](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>();
            QListWidgetItem* item = nullptr;
            for (int row = 0; list && row < list->count() && !item; ++row)
                if (!systems.count(list->item(row)->text())) item = list->item(row);
            if (!item) {
                dialog.close();
                return;
            }
            list->scrollToItem(item);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        });
        Journey::Click(selector->widget());
        Settle(30);
        // The unit dialog has no owner: the desktop gives the window back its activation.
        form->activateWindow();
        Settle(5);
        if (selector->DimsoUnits() != was) ++picked;
    }
    std::printf("[ sweep    ] %d units picked in %s\n", picked, window->Name().c_str());
}

using SweepRoad = std::function<void(SweepJourney&, forms::TextBox*, const Hint&, const std::string& where)>;

// Each number box of the open window, reached afresh: `road` on each.
// Returns how many boxes it was tried on.
int EachNumberBox(SweepJourney& j, const SweepRoad& road)
{
    int tried = 0;
    for (const auto& [name, index] : BoxesOf(j.form)) {
        if (!j.form->isVisible()) j.Bring(*j.window);
        forms::TextBox* box = BoxIn(j.form, name, index);
        if (!Reach(box)) continue;
        const std::optional<Hint> hint = HintOf(Panel(j, 2));
        if (!hint) continue;
        ++tried;
        road(j, box, *hint, name + "(" + std::to_string(index) + ") " + Panel(j, 2) + " " + Panel(j, 3));
        if (::testing::Test::HasFatalFailure()) break;
    }
    return tried;
}

// The window brought in the run's units, its units picked where the run picks them.
void BringInUnits(SweepJourney& j, const SweptWindow& w, UnitsRun units)
{
    ASSERT_NE(j.Bring(w), nullptr) << w.tool;
    if (units == UnitsRun::SIPicked) PickUnits(j, j.form);
}

class BoxSweep : public ::testing::TestWithParam<std::tuple<SweptWindow, UnitsRun>> {
protected:
    const SweptWindow& Window() const { return std::get<0>(GetParam()); }
    UnitsRun Units() const { return std::get<1>(GetParam()); }

    // Each number box of the window on the chain, reached afresh for each road.
    void Sweep(const SweepRoad& road)
    {
        SweepJourney j;
        j.OpenChain(Units());
        BringInUnits(j, Window(), Units());
        if (::testing::Test::HasFatalFailure()) return;
        j.SaveOwn();  // what the window shows and what its Save writes agree from the start
        EXPECT_GT(EachNumberBox(j, road), 0) << "the window has number boxes";
    }
};

// Focus in and out without typing, and leaving by a click elsewhere: nothing
// held changes and the project is not marked changed.
TEST_P(BoxSweep, ABoxLeftUntouchedStoresNothing)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        SCOPED_TRACE(where);
        // Reached afresh: the click that reached the box is the way in.
        const Held before = j.Now();
        const std::string shown = box->Text();
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Saved();
        EXPECT_EQ(Difference(before, after), "") << "box showed " << shown << ", shows " << box->Text();
        if (before.project != after.project) {
            // The rest of the window is tried on what it holds now.
            j.Save();
        }
    });
}

// A page down and back up refills the rows shown: the box shows again what it
// showed, and leaving it, reached again, stores nothing and marks nothing.
// Every row's box of a window with paged rows is tried: a page key that
// moves no row fails.
TEST_P(BoxSweep, ARowRefilledByAScrollStoresNothing)
{
    if (!Window().pagedRows) GTEST_SKIP() << "no page key scrolls rows in " << Window().form;
    int rowBoxes = 0;
    Sweep([&rowBoxes](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        if (box->Index() < 1 || ScrollValues(j.form).empty()) return;  // no row's box: nothing a page refills
        ++rowBoxes;
        SCOPED_TRACE(where);
        const Held before = j.Now();
        const std::string shown = box->Text();
        const std::vector<int> at = ScrollValues(j.form);
        Journey::Key(Qt::Key_PageDown);
        Settle(20);
        EXPECT_NE(ScrollValues(j.form), at) << "Page Down moves the rows";
        // From wherever the page key left the focus, as the user goes on.
        Journey::Key(Qt::Key_PageUp);
        Settle(20);
        EXPECT_EQ(box->Text(), shown) << "the row is filled again as it was";
        if (!box->widget()->hasFocus() && !Reach(box)) return;
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Saved();
        EXPECT_EQ(Difference(before, after), "");
        if (before.project != after.project) j.Save();
    });
    EXPECT_GT(rowBoxes, 0) << "the rows' boxes are reached";
}

// Characters no number takes leave the box and the records as they were.
TEST_P(BoxSweep, CharactersNoNumberTakesLeaveTheBoxAsItWas)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        const Held before = j.Now();
        const std::string shown = box->Text();
        for (const Road& road : kForeignRoads) {
            SCOPED_TRACE(where + ", " + road.name);
            if (!box->widget()->hasFocus()) Journey::Click(box->widget());
            QTest::keyClick(box->widget(), Qt::Key_End);
            road.send(j, box->widget());
            Settle(10);
            EXPECT_EQ(box->Text(), shown);
            EXPECT_EQ(Difference(before, j.Saved()), "");
            if (box->Text() != shown) {
                Journey::TypeOver(box, QString::fromStdString(shown));
            }
        }
        SCOPED_TRACE(where);
        if (box->widget()->hasFocus()) Journey::Key(Qt::Key_Tab);
        Settle(20);
        EXPECT_EQ(Difference(before, j.Saved()), "");
    });
}

// The decimals a number text is written with.
int DecimalsOf(const std::string& text)
{
    const auto point = text.find_first_of(".,");
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// Typed over as the user types over a box's text, with every timer the
// program runs (the autosave's among them) come round before each key and
// after the last: a tick leaves the box its text, its caret and selection and
// the focus, and writes the working copy all the same, whatever the box holds.
void TypeOverWithTicks(forms::TextBox* box, const QString& text, const fs::path& workingCopy)
{
    Journey::Click(box->widget());
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    auto tick = [box, &workingCopy](const QString& typed) {
        const std::string shown = box->Text();
        const int start = box->SelStart(), length = box->SelLength();
        // Removed, so that a copy there after the tick is the tick's.
        fs::remove(workingCopy);
        EXPECT_GT(FireProgramTimers(), 0) << "the autosave timer runs";
        SCOPED_TRACE("a tick after \"" + typed.toStdString() + "\" was typed");
        EXPECT_EQ(box->Text(), shown);
        EXPECT_EQ(box->SelStart(), start);
        EXPECT_EQ(box->SelLength(), length);
        EXPECT_TRUE(box->widget()->hasFocus()) << "the box keeps the focus";
        EXPECT_TRUE(fs::exists(workingCopy)) << "the tick wrote no working copy";
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        tick(text.left(i));
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        QTest::keyClicks(w, QString(text[i]));
    }
    tick(text);
    Settle(5);
}

// A typed value is shown as typed, rounded (never cut) to the decimals the
// box keeps, and both bounds hinted are taken without a word. A box that shows
// its record's own unit may refuse a decimal beyond the ones it keeps; a box in
// another unit takes it and rounds. The program's timers come round between
// every two keys, and take nothing: the box shows what was typed, and the
// working copy the next tick writes once the box is left holds what the
// records hold then.
TEST_P(BoxSweep, TypedValuesAreRoundedToTheBoxNeverCut)
{
    const bool us = Units() == UnitsRun::US;
    Sweep([us](SweepJourney& j, forms::TextBox* box, const Hint& hint, const std::string& where) {
        const double low = TextToDouble(hint.low), high = TextToDouble(hint.high);
        // Values inside the range with 0 to 3 decimals, the last one a 7 or
        // an 8 so that cutting and rounding tell apart; and the bounds.
        std::vector<std::string> typed;
        const double within = std::floor(low + (high - low) * 0.37);
        const double tails[] = {0, 0.7, 0.68, 0.678};
        for (int d = 0; d <= (hint.decimals == 0 ? 0 : 3); ++d) {
            const double v = within + tails[d];
            if (v >= low && v <= high) typed.push_back(Fixed(v, d));
        }
        typed.push_back(hint.low);
        typed.push_back(hint.high);
        // Hours, dollars and plain numbers are the same in every unit system.
        const bool ownUnit =
            us || where.find("Units: None") != std::string::npos || where.find("Units: Hours") != std::string::npos ||
            where.find("Units: Dollars") != std::string::npos || where.find("Units: $/hr") != std::string::npos;
        // Whole numbers without a unit name things (nodes, materials, type
        // groups) by the window's own rules; they are no quantities to round.
        if (hint.decimals == 0 && where.find("Units: None") != std::string::npos) return;
        for (const std::string& t : typed) {
            SCOPED_TRACE(where + ", typed " + t);
            if (!Reach(box)) {
                ADD_FAILURE() << "the box is not offered again";
                return;
            }
            const int told = j.Told("Value is too");
            const std::string before = box->Text();
            TypeOverWithTicks(box, QString::fromStdString(t), WorkingCopyPathOf(j.file.string()));
            // A box that takes no value here by a rule of its window (a flow at a sprinkler's end).
            if (box->Text() == before && before != t) {
                Journey::Key(Qt::Key_Tab);
                return;
            }
            if (box->Text() != t) {
                const bool refusedBeyondKept = ownUnit && DecimalsOf(t) > hint.decimals && t.rfind(box->Text(), 0) == 0;
                if (!refusedBeyondKept) ADD_FAILURE() << "the keys of " << t << " went in as " << box->Text();
                Journey::Key(Qt::Key_Tab);
                continue;
            }
            Journey::Key(Qt::Key_Tab);
            Settle(20);
            EXPECT_EQ(j.Told("Value is too"), told) << "a value in the hinted range is taken";
            EXPECT_GT(FireProgramTimers(), 0);
            EXPECT_TRUE(Bytes(WorkingCopyPathOf(j.file.string())) == j.Now().project)
                << "the working copy the next tick writes holds what the records hold";
            // Shown with as many decimals as the box keeps: the typed value
            // rounded to them, never cut.
            const std::string now = Trim(box->Text());
            const int kept = std::min(DecimalsOf(now), DecimalsOf(t));
            const double scale = std::pow(10.0, kept);
            EXPECT_NEAR(TextToDouble(now, "."), std::round(TextToDouble(t) * scale) / scale, 1e-9)
                << "the box shows " << now;
        }
    });
}

// An edit and Undo give the records back what they held before the edit.
TEST_P(BoxSweep, UndoGivesBackTheValueHeld)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint& hint, const std::string& where) {
        SCOPED_TRACE(where);
        // Whole numbers without a unit name things (nodes, materials): a new
        // one takes that thing's data, which Undo of the number does not give back.
        if (hint.decimals == 0 && where.find("Units: None") != std::string::npos) return;
        const Held before = j.Now();
        const std::string shown = box->Text();
        const std::string other = TextToDouble(shown) == TextToDouble(hint.low) ? hint.high : hint.low;
        Journey::TypeOver(box, QString::fromStdString(other));
        QTest::keyClick(box->widget(), Qt::Key_Z, Qt::ControlModifier);
        Settle(10);
        EXPECT_EQ(box->Text(), shown) << "Undo gives the box back its text";
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Saved();
        EXPECT_EQ(ShownDifference(j, before, after), "");
        if (before.project != after.project) j.Save();
    });
}

// A number as a box shows it in the program's decimal character: a sign,
// digits and one decimal character, with no grouping mark the text brought in
// (those it showed before stand where they stood; the digits typed after them
// are the box's own rules).
bool ShowsANumber(std::string now, const std::string& before, const std::string& dec)
{
    const char point = dec.empty() ? '.' : dec[0], grouping = point == ',' ? '.' : ',';
    if (std::count(now.begin(), now.end(), grouping) > std::count(before.begin(), before.end(), grouping)) return false;
    std::erase(now, grouping);
    now = Trim(now);
    if (!now.empty() && now[0] == '-') now.erase(0, 1);
    if (now.empty() || std::count(now.begin(), now.end(), point) > 1 || now == std::string(1, point)) return false;
    return std::all_of(now.begin(), now.end(), [point](char c) { return (c >= '0' && c <= '9') || c == point; });
}

// The texts brought into each box: the other convention's separator, letters,
// a paragraph, a sign, an exponent and a text past the box's length.
std::vector<QString> BroughtTexts(const forms::TextBox& box, char other)
{
    const int past = box.MaxLength() > 0 ? box.MaxLength() + 5 : 90;
    QString longer;
    while (longer.size() < past) longer += QStringLiteral("1234567890");
    return {QStringLiteral("12") + QChar(other) + QStringLiteral("5"),
            QStringLiteral("ab"),
            QStringLiteral("130abc"),
            QStringLiteral("A first line.\nA second line."),
            QStringLiteral("-5"),
            QStringLiteral("1e30"),
            longer.left(past)};
}

// Every road into the box, each text by each after its text: a text refused
// leaves the box as it was; one taken shows a number in a number box and keeps
// a text box's length, and Ctrl+Z gives the box back what it showed, which no
// Redo brings again. In a number box the other separator brought over its
// whole text is refused and told as a refused paste, where the same road takes
// the digits before it. Returns whether a text was taken.
bool BringEveryText(SweepJourney& j, forms::TextBox* box, const std::vector<TextRoad>& roads, bool number,
                    const DecimalLocale& l)
{
    QWidget* w = box->widget();
    auto* panel1 = j.Find<QLabel>(QStringLiteral("panel1"));
    const auto said = [panel1] { return panel1 ? panel1->text().toStdString() : std::string(); };
    bool taken = false;
    // The text brought by the road over the whole text or after it; whether the box took it.
    const auto bring = [&](const TextRoad& road, const QString& text, bool over) -> std::optional<bool> {
        SCOPED_TRACE(std::string(road.name) + " of \"" + text.left(40).toStdString() + "\"");
        if (!w->hasFocus() && !Reach(box)) return std::nullopt;
        const std::string before = box->Text();
        QTest::keyClick(w, Qt::Key_End);
        if (over) QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
        if (!road.bring(w, text)) return std::nullopt;
        QApplication::processEvents();
        const std::string now = box->Text();
        if (now == before) return false;
        EXPECT_FALSE(road.closed) << "the road is closed, yet the box shows " << now;
        if (number) {
            EXPECT_TRUE(ShowsANumber(now, before, l.decimal)) << "the box shows " << now << " after " << before;
            // Whole or not at all: every character brought that fits is in,
            // none of them left out (a mark may be read as the box's own).
            const char grouping = l.decimal == std::string(",") ? '.' : ',';
            const auto marks = [grouping](const std::string& t) {
                return static_cast<int>(t.size() - std::count(t.begin(), t.end(), grouping));
            };
            QString fitted = text.left(text.indexOf(QLatin1Char('\n')));
            const bool replaced = over && !road.atPointer;
            const int kept = replaced ? 0 : marks(before);
            const int room =
                box->MaxLength() - (replaced ? 0 : static_cast<int>(QString::fromStdString(before).size()));
            if (box->MaxLength() > 0) fitted = fitted.left(std::max(0, room));
            EXPECT_EQ(marks(now), kept + fitted.size()) << "the box shows " << now << " after " << before;
        } else if (box->MaxLength() > 0) {
            EXPECT_LE(QString::fromStdString(now).size(), box->MaxLength()) << "the box shows " << now;
        }
        taken = true;
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->Text(), before) << "Ctrl+Z gives back the text before";
        RedoRoads(w);
        EXPECT_EQ(box->Text(), before) << "no Redo brings the edit again";
        if (box->Text() != before) Journey::TypeOver(box, QString::fromStdString(before));
        return true;
    };
    for (const TextRoad& road : roads) {
        // Words a refusal left standing go as the box is left.
        if (!said().empty() || !w->hasFocus()) {
            if (w->hasFocus()) Journey::Key(Qt::Key_Tab);
            if (!Reach(box)) return taken;
        }
        const std::vector<QString> texts = BroughtTexts(*box, l.other);
        if (number && !road.closed) {
            SCOPED_TRACE(std::string(road.name) + " of \"" + texts[0].toStdString() + "\" over the box's text");
            const std::optional<bool> separator = bring(road, texts[0], true);
            const std::string words = said();
            if (separator && !*separator && bring(road, texts[0].left(2), true).value_or(false)) {
                EXPECT_NE(words, "") << "the other separator refused is told";
            }
        }
        for (const QString& text : texts) bring(road, text, false);
    }
    if (w->hasFocus()) Journey::Key(Qt::Key_Tab);
    return taken;
}

class BoxRoadsSweep : public ::testing::TestWithParam<std::tuple<SweptWindow, DecimalLocale>> {
protected:
    void SetUp() override
    {
        // Started before the program's application, so that it runs on the X server.
        DesktopSession& desktop = DesktopSession::Get();
        EnsureJourneyApplication();
        onX_ = desktop.ready() && QGuiApplication::platformName() == QLatin1String("xcb");
        if (!onX_)
            std::printf("[ roads    ] the middle button is not tried, not on an X server of the test's own: %s\n",
                        desktop.ready() ? "the application was started before it" : desktop.why().c_str());
        else
            WindowManagerFrames();
    }
    bool onX_ = false;
};

TEST_P(BoxRoadsSweep, EveryRoadIntoABoxGoesThroughItsRules)
{
    const auto& [window, l] = GetParam();
    const NumberLocale locale(l.locale);
    QUELLA_NEEDS_INSTALLED(DecimalCharFromLocale() == l.decimal, std::string("the ") + l.locale + " locale");
    if (RunningInCi()) {
        EXPECT_TRUE(onX_) << "CI has Xvfb and openbox: the middle button must be tried there";
    }
    SweepJourney j;
    j.OpenChain(UnitsRun::US);
    ASSERT_TRUE(SettleUntil([&] {
        j.Main()->activateWindow();
        return j.Main()->isActiveWindow();
    })) << "the main window is active";
    BringInUnits(j, window, UnitsRun::US);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SettleUntil([&] {
        j.form->activateWindow();
        return j.form->isActiveWindow();
    })) << "the window is active";
    j.SaveOwn();
    const Held before = j.Now();
    std::vector<TextRoad> roads = TextRoads();
    roads.push_back({"Edit > Paste", [&j](QWidget*, const QString& text) {
                         QApplication::clipboard()->setText(text);
                         return j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste"));
                     }});
    int numbers = 0, texts = 0;
    bool namedThingTaken = false;
    for (const auto& [name, index] : BoxesOf(j.form)) {
        if (index > 1) continue;  // the rows of a page are the same boxes
        if (!j.form->isVisible()) j.Bring(*j.window);
        forms::TextBox* box = BoxIn(j.form, name, index);
        if (!Reach(box)) continue;
        const std::string hint = Panel(j, 2), units = Panel(j, 3);
        // A number box hints the range of its values ("Range: 0 to 500"), a text box its length.
        const bool number =
            hint.rfind("Range: ", 0) == 0 && hint.size() > 7 && ((hint[7] >= '0' && hint[7] <= '9') || hint[7] == '-');
        // Whole numbers without a unit name things: one taken takes that thing's data, which Undo does not give back.
        const bool names = number && units == "Units: None" && hint.find(l.decimal) == std::string::npos;
        SCOPED_TRACE(name + "(" + std::to_string(index) + ") " + hint + " " + units);
        ++(number ? numbers : texts);
        if (BringEveryText(j, box, roads, number, l) && names) namedThingTaken = true;
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(numbers + texts, 0) << "the window has boxes";
    std::printf("[ roads    ] %d number and %d text boxes of %s\n", numbers, texts, window.form);
    // Every text taken was taken back: the records and the saved file hold what they held.
    const Held after = j.Saved();
    j.Save();
    EXPECT_TRUE(Bytes(j.file) == j.Now().project) << "the saved file holds what the records hold";
    if (namedThingTaken) return;
    EXPECT_EQ(ShownDifference(j, before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxRoadsSweep,
                         ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::ValuesIn(kDecimalLocales)),
                         [](const ::testing::TestParamInfo<std::tuple<SweptWindow, DecimalLocale>>& info) {
                             return std::string(std::get<0>(info.param).form).substr(3) +
                                    (std::get<1>(info.param).decimal == std::string(",") ? "_Comma" : "_Period");
                         });

// Whole numbers without a unit name things (nodes, materials, type groups):
// they have no bounds a unit shows.
bool NamesAThing(const Hint& hint, const std::string& where)
{
    return hint.decimals == 0 && where.find("Units: None") != std::string::npos;
}

// A number as a box shows it, grouping marks and all.
double ValueOf(std::string text)
{
    std::erase(text, ',');
    return TextToDouble(Trim(text), ".");
}

// The text each number box shows, by box.
using Shown = std::map<BoxKey, std::string>;

Shown ShownInEveryBox(SweepJourney& j)
{
    Shown shown;
    EachNumberBox(j, [&shown](SweepJourney&, forms::TextBox* box, const Hint&, const std::string&) {
        shown[{box->Name(), box->Index()}] = Trim(box->Text());
    });
    return shown;
}

// Every number box of the open window typed to one bound of its hint and
// left by Tab; the boxes that show it then, with the bound typed.
Shown TypeEveryBound(SweepJourney& j, bool high)
{
    Shown taken;
    EachNumberBox(j, [&](SweepJourney&, forms::TextBox* box, const Hint& hint, const std::string& where) {
        if (NamesAThing(hint, where)) return;
        const std::string& bound = high ? hint.high : hint.low;
        Journey::TypeOver(box, QString::fromStdString(bound));
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        if (ValueOf(box->Text()) == ValueOf(bound)) taken[{box->Name(), box->Index()}] = bound;
    });
    return taken;
}

// Only the boxes that show their bound again once the saved project is opened:
// a rule of the window at opening (a hose flow of none opens as 500 gpm) has
// no limit to compare with.
void KeepThoseOpenedAgain(SweepJourney& j, const SweptWindow& w, Shown& taken)
{
    j.Open(j.file);
    ASSERT_NE(j.Bring(w), nullptr);
    const Shown back = ShownInEveryBox(j);
    std::erase_if(taken, [&back](const auto& entry) {
        const auto it = back.find(entry.first);
        return it == back.end() || ValueOf(it->second) != ValueOf(entry.second);
    });
}

// A project saved with the program files the window's own Save wrote.
struct Snapshot {
    fs::path project;
    ProgramFiles files;
};

Snapshot Keep(SweepJourney& j, const fs::path& folder, const std::string& name)
{
    j.SaveOwn();
    j.Save();
    Snapshot s{folder / (name + ".qlw"), j.OwnFiles()};
    fs::copy_file(j.file, s.project, fs::copy_options::overwrite_existing);
    return s;
}

// A session on a snapshot in the run's units, the window brought.
void OpenSnapshot(SweepJourney& j, const Snapshot& s, const SweptWindow& w, UnitsRun units)
{
    j.StartWith(s.files);
    j.file = SweepJourney::InUnits(s.project, j.home / "LIMITS.qlw", units);
    j.Open(j.file);
    BringInUnits(j, w, units);
}

// A value one step past each bound the box hints, typed and left by Tab: the
// box shows the limit its bound has in US, in the box's unit and within one
// step of the hint; where the keys keep the value inside, it stays inside.
// What the boxes show then is what is stored: saved, and opened again in a
// new session, they show it again.
TEST_P(BoxSweep, AValuePastABoundIsHeldAtTheLimit)
{
    if (!Window().limitsKept) GTEST_SKIP() << Window().form << " keeps no value to compare past a bound";
    TempFolder kept;
    // The US bounds typed into every box and saved, once the lows and once the highs.
    Shown takenLow, takenHigh;
    Snapshot lows, highs;
    {
        SweepJourney us;
        us.OpenChain(UnitsRun::US);
        ASSERT_NE(us.Bring(Window()), nullptr);
        us.SaveOwn();
        takenLow = TypeEveryBound(us, false);
        lows = Keep(us, kept.Path(), "LOWS");
        KeepThoseOpenedAgain(us, Window(), takenLow);
        takenHigh = TypeEveryBound(us, true);
        highs = Keep(us, kept.Path(), "HIGHS");
        KeepThoseOpenedAgain(us, Window(), takenHigh);
    }
    ASSERT_FALSE(takenLow.empty() && takenHigh.empty()) << "the window's boxes take their US bounds";
    // The US limits as the run's units show them.
    Shown low, high, left;
    std::map<BoxKey, double> steps;
    {
        SweepJourney j;
        OpenSnapshot(j, lows, Window(), Units());
        ASSERT_FALSE(HasFatalFailure());
        low = ShownInEveryBox(j);
    }
    Snapshot after;
    {
        SweepJourney j;
        OpenSnapshot(j, highs, Window(), Units());
        ASSERT_FALSE(HasFatalFailure());
        high = ShownInEveryBox(j);
        int tried = 0;
        EachNumberBox(j, [&](SweepJourney&, forms::TextBox* box, const Hint& hint, const std::string& where) {
            if (NamesAThing(hint, where)) return;
            const BoxKey key{box->Name(), box->Index()};
            const double step = std::pow(10.0, -hint.decimals);
            steps[key] = step;
            for (const bool up : {false, true}) {
                // A bound that a rule of the window refuses in US has no limit to compare.
                if (!(up ? takenHigh : takenLow).count(key)) continue;
                ++tried;
                const std::string past =
                    Fixed(up ? ValueOf(hint.high) + step : ValueOf(hint.low) - step, hint.decimals);
                const std::string& limit = (up ? high : low)[key];
                SCOPED_TRACE(where + ", typed " + past + ", the US limit shows " + limit);
                if (!box->widget()->hasFocus() && !Reach(box)) return;
                Journey::TypeOver(box, QString::fromStdString(past));
                const bool keptInside = Trim(box->Text()) != past;
                Journey::Key(Qt::Key_Tab);
                Settle(20);
                const double now = ValueOf(box->Text());
                if (keptInside) {
                    EXPECT_GE(now, std::min(ValueOf(low[key]), ValueOf(high[key])) - step - 1e-9) << box->Text();
                    EXPECT_LE(now, std::max(ValueOf(low[key]), ValueOf(high[key])) + step + 1e-9) << box->Text();
                } else {
                    EXPECT_NEAR(now, ValueOf(limit), step + 1e-9) << "the box shows " << box->Text();
                }
                left[key] = Trim(box->Text());
            }
        });
        EXPECT_GT(tried, 0) << "a value past a bound is tried";
        after = Keep(j, kept.Path(), "AFTER");
    }
    SweepJourney j;
    OpenSnapshot(j, after, Window(), Units());
    ASSERT_FALSE(HasFatalFailure());
    const Shown back = ShownInEveryBox(j);
    for (const auto& [key, text] : left) {
        SCOPED_TRACE(key.first + "(" + std::to_string(key.second) + ") left at " + text);
        const auto it = back.find(key);
        ASSERT_NE(it, back.end());
        EXPECT_NEAR(ValueOf(it->second), ValueOf(text), steps[key] + 1e-9) << "opened again it shows " << it->second;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxSweep,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::Values(UnitsRun::US, UnitsRun::SI, UnitsRun::SIPicked)),
                         [](const ::testing::TestParamInfo<std::tuple<SweptWindow, UnitsRun>>& info) {
                             const UnitsRun units = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).form).substr(3) + (units == UnitsRun::US ? "_US"
                                                                                           : units == UnitsRun::SI
                                                                                               ? "_SI"
                                                                                               : "_SIPicked");
                         });

}  // namespace
}  // namespace quella::testing
