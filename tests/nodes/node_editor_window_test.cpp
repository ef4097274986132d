/*
 * Drives a real node editor window over a project held in memory: pipes are set up, the window is
 * opened, then keys, pastes, tools and help replies act on it, and the boxes, pipe records and
 * settings are checked. Rig owns the parts the window works on and counts or records its outgoing
 * calls. Focus changes are followed by Pump, so that their events are handled before results are
 * read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <cstdlib>
#include <cstring>

#include "nodes/node_editor_window.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"
#include "services/color_handler.h"
#include "settings/ini_file_handler.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::nodes {
namespace {

// Qt allows one application object per process and widgets need it, so it is created once and left
// alive. QApplication keeps references to argc and argv, which is why these are static.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "quella_nodes_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Runs a few rounds because handling one event can post others.
void Pump()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class RecordingHelp : public HelpService {
public:
    void Request(const HelpRequest& r) override { requests.push_back(r); }
    std::vector<HelpRequest> requests;
};

// Members are built top to bottom and destroyed bottom to top. The window comes last, so it goes
// first, while the project, the dialogs and the counters its callbacks use still exist.
struct Rig {
    Rig()
    {
        settings.SetAppProfileFileName((folder / "QUELLA.ini").string());
        InitFieldAttributes(attributes);
        project.SystemData.DefaultKFactor = 5.6f;
    }
    PipeDataRow& Pipe(int slot, const std::string& a, const std::string& b)
    {
        PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(slot)];
        r.BegNode = a;
        r.EndNode = b;
        r.Active = -1;
        r.BegKFactor = "0";
        r.EndKFactor = "0";
        return r;
    }
    // A chain of `n` nodes 1..n.
    void Chain(int n)
    {
        for (int i = 1; i < n; ++i) Pipe(i, std::to_string(i), std::to_string(i + 1));
    }
    NodeEditorWindow& Open(bool withHelp = false, ColorHandler* colorHandler = nullptr)
    {
        NodeEditorContext ctx{screen,
                              dialogs,
                              settings,
                              project,
                              state,
                              attributes,
                              colors,
                              module,
                              colorHandler,
                              nullptr,
                              withHelp ? &help : nullptr,
                              {},
                              {}};
        ctx.calls.refreshPipeRows = [this] { ++pipeRowRefreshes; };
        ctx.links.setPanelText = [this](int panel, const std::string& t) { panels[panel] = t; };
        window = std::make_unique<NodeEditorWindow>(std::move(ctx));
        window->Open();
        Pump();
        return *window;
    }
    void Key(forms::Control& c, int qtKey, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        c.processKey(e);
    }
    void Type(forms::TextBox& box, const std::string& chars)
    {
        // The character code doubles as the Qt key code, which holds for digits, minus and point
        // but not for lower-case letters.
        for (char ch : chars) Key(box, ch, QString(QChar(ch)));
    }
    // Selecting the whole text makes the first typed character replace it. The pump before that
    // lets focus handling finish, so it cannot disturb the selection.
    void Replace(forms::TextBox& box, const std::string& text)
    {
        box.SetFocus();
        Pump();
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        Type(box, text);
    }
    forms::TextBox& Box(NodeColumn c, int row) { return window->Box(GridColumnOf(c), row); }

    quella::testing::TempFolder folder;
    forms::Screen screen;
    ScriptedDialogService dialogs{"QUELLA"};
    INIFileHandler settings;
    Project project;
    ProgramState state;
    FieldAttributes attributes;
    FieldColors colors;
    // The comma operator makes sure the application exists before the unit server is created. The
    // module below takes the server, so the order of these two members matters.
    std::shared_ptr<DimsoServer> server = (EnsureApplication(), DimsoServer::Create(QUELLA_SOURCE_DATA_DIR));
    DimsoModule module{*server, QUELLA_SOURCE_DATA_DIR};
    RecordingHelp help;
    int pipeRowRefreshes = 0;
    std::map<int, std::string> panels;
    std::unique_ptr<NodeEditorWindow> window;
};

TEST(NodeEditorWindow, LayoutRowToolsAndTheRowCountSetting)
{
    Rig rig;
    rig.Chain(10);
    auto& w = rig.Open();
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Node Data");
    ASSERT_EQ(w.RowCount(), 4);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(w.Box(0, r).Top(), 1375 + 300 * (r - 1)) << r;
    EXPECT_EQ(w.Box(0, 1).Text(), "1");
    EXPECT_EQ(w.Box(0, 4).Text(), "4");
    if (const char* shot = std::getenv("QUELLA_NODES_SHOT")) w.form().widget()->grab().save(shot);

    // Four rows plus six make ten, one for each node, so no further row can be added and the
    // scroll bar has nowhere to go.
    for (int i = 0; i < 6; ++i) w.RunTool("AddVisibleRow");
    EXPECT_EQ(w.RowCount(), 10);
    EXPECT_FALSE(w.Toolbar().tool("AddVisibleRow")->Enabled());
    EXPECT_EQ(w.NodeScrollBar().Max(), 1);
    while (w.RowCount() > 1) w.RunTool("RemoveVisibleRow");
    EXPECT_FALSE(w.Toolbar().tool("RemoveVisibleRow")->Enabled());
    EXPECT_TRUE(w.Toolbar().tool("AddVisibleRow")->Enabled());
    w.RunTool("AddVisibleRow");
    w.RunTool("AddVisibleRow");
    // One row left plus two added makes 3. The default of 0 is what a missing entry would give.
    EXPECT_EQ(rig.settings.MyGetAppProfileInteger("Miscellaneous", "NumberOfNodeRows", 0), 3);

    w.Close();
    // The old window is gone after this and w no longer refers to anything; the new one has to get
    // its three rows from the settings.
    rig.window.reset();
    auto& again = rig.Open();
    EXPECT_EQ(again.RowCount(), 3);
}

TEST(NodeEditorWindow, StoredRowCountsOutsideTheRangeAreMended)
{
    // The stored text has to be there before the window opens. The last case gives 1000 rows for
    // three nodes, so the upper limit is not the node count.
    for (auto [stored, rows] : {std::pair{"0", 1}, {"-3", 1}, {"5000", 1000}}) {
        Rig rig;
        rig.Chain(3);
        rig.settings.MyWriteAppProfileString("Miscellaneous", "NumberOfNodeRows", stored);
        EXPECT_EQ(rig.Open().RowCount(), rows) << stored;
    }
}

// Node 20 ends pipes 1 and 3 and starts pipe 2. The far end of pipe 2 holds 12.345 but shows
// 12.35, so its box text could not restore the record.
TEST(NodeEditorWindow, AnElevationReachesEveryEndOfItsNodeAndNothingElse)
{
    Rig rig;
    rig.Pipe(1, "10", "20").BegKFactor = "Dflt";
    rig.Pipe(2, "20", "30").EndElevation = 12.345f;
    rig.Pipe(3, "40", "20");
    const Project before = rig.project;
    auto& w = rig.Open();
    EXPECT_EQ(rig.Box(NodeColumn::KFactor, 1).Text(), "Dflt");
    EXPECT_EQ(rig.Box(NodeColumn::Elevation, 3).Text(), "12.35");
    ASSERT_EQ(w.Box(0, 2).Text(), "20");
    rig.Replace(rig.Box(NodeColumn::Elevation, 2), "7");
    // Moving the focus to another row leaves the edited box, so both typing and leaving have been
    // handled before the records are read.
    rig.Box(NodeColumn::Elevation, 1).SetFocus();
    Pump();
    for (int s = 1; s <= 3; ++s) {
        // The expected 7 is checked on a copy and the old elevation put back, so that the byte
        // compare of eight floats shows other changes only.
        PipeDataRow a = rig.project.PipeDataRows[static_cast<std::size_t>(s)];
        const PipeDataRow& b = before.PipeDataRows[static_cast<std::size_t>(s)];
        if (a.BegNode == "20") {
            EXPECT_FLOAT_EQ(a.BegElevation, 7);
            a.BegElevation = b.BegElevation;
        }
        if (a.EndNode == "20") {
            EXPECT_FLOAT_EQ(a.EndElevation, 7);
            a.EndElevation = b.EndElevation;
        }
        EXPECT_EQ(std::memcmp(&a.BegElevation, &b.BegElevation, sizeof(float) * 8), 0) << s;
        EXPECT_EQ(a.BegKFactor.str(), b.BegKFactor.str());
        EXPECT_EQ(a.EndKFactor.str(), b.EndKFactor.str());
    }
    EXPECT_EQ(rig.state.InputsChanged, -1);
    EXPECT_GE(rig.pipeRowRefreshes, 1);
}

TEST(NodeEditorWindow, LeavingAnElevationBelowTheMinimum)
{
    Rig rig;
    rig.Chain(3);
    rig.Open();
    forms::TextBox& e = rig.Box(NodeColumn::Elevation, 1);
    rig.Replace(e, "-4000");
    // The answer is queued before the focus moves, because leaving the box is what raises the
    // message.
    rig.dialogs.queueMessage(MsgResult::OK);
    rig.Box(NodeColumn::SprinklerArea, 1).SetFocus();
    Pump();
    ASSERT_FALSE(rig.dialogs.messageTexts().empty());
    EXPECT_EQ(rig.dialogs.messageTexts().back(), "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(e.Text(), "-3276.5");
    EXPECT_FLOAT_EQ(rig.project.PipeDataRows[1].BegElevation, -3276.5f);
    EXPECT_EQ(e.SelStart(), 0);
    EXPECT_EQ(e.SelLength(), 7);
}

TEST(NodeEditorWindow, KFactorPicksFromTheHelpList)
{
    Rig rig;
    rig.Chain(3);
    // Node 2 is also the end of pipe 1, but the later slot wins, so row 2 shows the word.
    rig.project.PipeDataRows[2].BegKFactor = "Dflt";
    auto& w = rig.Open(true);
    ASSERT_TRUE(w.HelpButton(GridColumnOf(NodeColumn::KFactor), 1).Enabled());
    w.HelpButton(GridColumnOf(NodeColumn::KFactor), 1).doClick();
    ASSERT_EQ(rig.help.requests.size(), 1u);
    // Copied, because a later request can make the vector move its elements.
    const HelpRequest q = rig.help.requests[0];
    EXPECT_EQ(q.key, "NodeDataKFactor");
    EXPECT_EQ(q.text, "0");

    // Closing without a pick changes nothing.
    const Project before = rig.project;
    w.HelpClosed(q);
    w.ApplyHelpValue(q, q.text);  // what the list hands back when closed without a pick
    EXPECT_EQ(rig.project.PipeDataRows[1].BegKFactor.str(), before.PipeDataRows[1].BegKFactor.str());
    EXPECT_EQ(rig.pipeRowRefreshes, 0);

    // The picked word is turned into the project's default factor, so box and record hold the
    // number 5.6.
    w.ApplyHelpValue(q, "Dflt");
    EXPECT_EQ(rig.Box(NodeColumn::KFactor, 1).Text(), "5.6");
    EXPECT_EQ(rig.project.PipeDataRows[1].BegKFactor.trimmed(), "5.6");
    EXPECT_EQ(rig.pipeRowRefreshes, 1);
    w.ApplyHelpValue(q, "Value");
    EXPECT_EQ(rig.Box(NodeColumn::KFactor, 1).Text(), "");
    EXPECT_EQ(rig.project.PipeDataRows[1].BegKFactor.trimmed(), "0");
    // Row 2 shows the word: the list closed without a pick keeps it.
    w.HelpButton(GridColumnOf(NodeColumn::KFactor), 2).doClick();
    ASSERT_EQ(rig.help.requests.size(), 2u);
    // The text handed back equals the text the request was made with, which counts as no pick;
    // otherwise Dflt would have become 5.6 as in row 1.
    w.ApplyHelpValue(rig.help.requests[1], "Dflt");
    EXPECT_EQ(rig.Box(NodeColumn::KFactor, 2).Text(), "Dflt");
    EXPECT_EQ(rig.project.PipeDataRows[2].BegKFactor.trimmed(), "Dflt");
    // The mailbox word is exact.
    w.SendCommand("updatenodedatafromhelpwindow");
    // Still two refreshes, from Dflt and Value in row 1; neither the unpicked list nor the
    // lower-case command added one.
    EXPECT_EQ(rig.pipeRowRefreshes, 2);
}

TEST(NodeEditorWindow, PageKeysAndTheFocusRing)
{
    Rig rig;
    rig.Chain(10);
    auto& w = rig.Open();
    w.NodeScrollBar().setValue(5);
    EXPECT_EQ(w.Box(0, 1).Text(), "5");
    int key = forms::Key::PageDown, shift = 0;
    w.OnFormKeyDown(key, shift);
    EXPECT_EQ(w.NodeScrollBar().Value(), 7);
    // The handler takes the key by reference and may set it to 0, as it does for Return below, so
    // it is assigned again before each call.
    key = forms::Key::PageDown;
    w.OnFormKeyDown(key, shift);
    EXPECT_EQ(w.NodeScrollBar().Value(), 7);
    EXPECT_EQ(w.Box(0, 1).Text(), "7");

    rig.Box(NodeColumn::Elevation, 4).SetFocus();
    Pump();
    key = forms::Key::Down;
    w.OnFormKeyDown(key, shift);
    EXPECT_EQ(w.CurrentNodeRow(), 1);
    rig.Box(NodeColumn::Elevation, 2).SetFocus();
    Pump();
    key = forms::Key::Return;
    w.OnFormKeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w.CurrentNodeRow(), 3);
}

TEST(NodeEditorWindow, SolvedPressuresAndTheUnitSwitch)
{
    Rig rig;
    rig.project.RealFirstInflowNodeNumber = 15;
    rig.Pipe(1, "15", "10");
    rig.Pipe(2, "10", "20");
    rig.project.NodeCount = 3;
    rig.project.NodeTable[1].NodeNumber = 10;
    rig.project.NodeTable[1].Pressure = 40.5;
    rig.project.NodeTable[2].NodeNumber = 20;
    rig.project.NodeTable[2].Pressure = 30.25;
    rig.project.NodeTable[3].NodeNumber = 10000;
    rig.project.NodeTable[3].Pressure = 55.125;
    auto& w = rig.Open();
    ASSERT_EQ(w.Box(0, 2).Text(), "15");
    w.RefreshNodePressures();
    EXPECT_EQ(rig.Box(NodeColumn::PressEstimate, 1).Text(), "40.5");
    // Node 15 is read from the 10000 entry, and 55.125 rounds up to 55.13.
    EXPECT_EQ(rig.Box(NodeColumn::PressEstimate, 2).Text(), "55.13");
    EXPECT_EQ(rig.Box(NodeColumn::PressEstimate, 3).Text(), "30.25");

    const Project before = rig.project;
    // The switch changes only what is shown. If the refill wrote converted texts back, the ten
    // floats compared for each pipe would differ.
    w.ConvertSelectors(1);
    w.Refill();
    EXPECT_EQ(w.Selector(NodeColumn::PressEstimate).DimsoUnits(), "kPa");
    EXPECT_EQ(w.Selector(NodeColumn::Elevation).DimsoUnits(), "m");
    for (int s = 1; s <= 2; ++s)
        EXPECT_EQ(std::memcmp(&rig.project.PipeDataRows[s].BegElevation, &before.PipeDataRows[s].BegElevation,
                              sizeof(float) * 10),
                  0);
}

TEST(NodeEditorWindow, PastesAreAllOrNothing)
{
    Rig rig;
    rig.Chain(3);
    rig.Open();
    forms::TextBox& e = rig.Box(NodeColumn::Elevation, 1);
    e.SetFocus();
    Pump();
    // A paste that does not fit leaves box and record as they were.
    const std::string shown = e.Text();
    const float held = rig.project.PipeDataRows[1].BegElevation;
    for (const char* bad : {"abc", "5000", "12,5"}) {
        e.setSelStart(0);
        e.setSelLength(static_cast<int>(e.Text().size()));
        e.paste(bad);
        EXPECT_EQ(e.Text(), shown) << bad;
        EXPECT_EQ(std::memcmp(&rig.project.PipeDataRows[1].BegElevation, &held, sizeof held), 0) << bad;
    }
    // The record is checked with no focus change or pump in between, so the paste itself has to
    // store the value.
    e.paste("-12.5");
    EXPECT_FLOAT_EQ(rig.project.PipeDataRows[1].BegElevation, -12.5f);

    forms::TextBox& g = rig.Box(NodeColumn::AreaGroup, 1);
    g.SetFocus();
    Pump();
    g.paste("a1");
    EXPECT_EQ(g.Text(), "A1");
    EXPECT_EQ(rig.project.PipeDataRows[1].BegAreaGroup.trimmed(), "A1");
    g.setSelStart(0);
    g.setSelLength(2);
    // With both characters selected, 1a would replace them if it were accepted, yet A1 stays.
    g.paste("1a");
    EXPECT_EQ(g.Text(), "A1");
}

TEST(NodeEditorWindow, ARowAddedToTheOpenWindowIsPaintedLikeTheOthers)
{
    Rig rig;
    rig.Chain(10);
    bool showDefault = true;
    ColorHandler handler(showDefault);
    handler.SetUp(rig.settings);
    auto& w = rig.Open(false, &handler);
    ASSERT_EQ(w.RowCount(), 4);
    w.RunTool("AddVisibleRow");
    Pump();
    ASSERT_EQ(w.RowCount(), 5);
    if (const char* shot = std::getenv("QUELLA_NODES_ADDED_SHOT")) w.form().widget()->grab().save(shot);
    // Row 1 was there when the window opened, row 5 came later. Checking for white as well rules
    // out both rows sharing a wrong colour.
    for (int c = 1; c < GridColumnCount; ++c) {
        const QColor first = w.Box(c, 1).widget()->palette().color(QPalette::Active, QPalette::Base);
        EXPECT_EQ(w.Box(c, 5).widget()->palette().color(QPalette::Active, QPalette::Base), first) << c;
        EXPECT_EQ(first, QColor(Qt::white)) << c;
    }
}

}  // namespace
}  // namespace quella::nodes
