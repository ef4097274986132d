// The picker buttons of the builder tabs on a real window: the request each
// button sends, the value a help list or a calculator hands back, and where
// the help window goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <span>

#include "calculators/calculator_windows.h"
#include "help/field_help_service.h"
#include "pipedata/builder_pickers.h"
#include "pipedata/builder_tabs.h"
#include "pipedata/window_fixture.h"
#include "platform/forms/buttons.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// Keeps every request; the test answers as a list window would.
struct ScriptedHelp final : HelpService {
    // Requests in the order of the clicks, so a test can count them as well as read the newest.
    std::vector<HelpRequest> requests;
    // Records and returns at once: no window opens, and a value reaches a box when the test itself
    // calls the request's reply.
    void Request(const HelpRequest& r) override { requests.push_back(r); }
    // Needs at least one request. The reference holds until the next one arrives, because
    // push_back may move the elements; a test that clicks again takes a copy.
    const HelpRequest& Last() const { return requests.back(); }
};

// Opens the window with a help service of the test's choice and finds buttons and boxes by name.
// As in the typing tests, unit system 0 is the default and the field attributes are filled before
// a window exists.
struct PickerRun : WindowRun {
    explicit PickerRun(int unitSystem = 0) : WindowRun(unitSystem) { InitFieldAttributes(fieldAttributes); }
    // The service goes into the context before the window is constructed from it. It is a plain
    // pointer that the run does not own, and null is a valid choice that leaves the picker buttons
    // disabled.
    PipeDataWindow& OpenWith(HelpService* service)
    {
        PipeDataContext c = Context();
        c.links.help = service;
        window = std::make_unique<PipeDataWindow>(c);
        Open();
        return *window;
    }
    BuilderTabs& Tabs() { return window->Builders(); }
    forms::TextBox& Box(const char* name, int index = -1)
    {
        forms::TextBox* b = Tabs().FindBox(name, index);
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    forms::ImageButton& Button(const char* name)
    {
        forms::ImageButton* b = Tabs().Pickers().Button(name);
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    // Both calls, in this order, stand for one tab change by the user; the pump lets the boxes and
    // buttons of the new tab become visible before they are used.
    void Show(int tab)
    {
        window->SwitchTab(tab);
        window->OnTabClick();
        Pump();
    }
    // Every box of both tabs, by name and index.
    std::map<std::string, std::string> Texts()
    {
        // The named boxes are stored under their own names and the network items as "tree0" or
        // "grid0", so the two groups of items can't overwrite each other and two snapshots can be
        // compared with one ==.
        std::map<std::string, std::string> out;
        for (const char* name : {"txtCrossMaterila",          "txtcrossdiameter",
                                 "txtcrosstypegroup",         "txtTreeBranchMaterial",
                                 "txtTreebranchdiameter",     "txtTreeBranchTypeGroup",
                                 "txtTreeElevation",          "txtTreeKFactor",
                                 "txtTreeAreaGroup",          "txtTreeSprinklerArea",
                                 "txtTreeMaxSpaceBetBranchs", "txtTreeMaxSpaceBetSprinklers",
                                 "txtPerimeterMaterila",      "txtPerimeterDiameter",
                                 "txtPerimeterTypeGroup",     "txtGridBranchMaterial",
                                 "txtGridBranchDiameter",     "txtGridBranchTypeGroup",
                                 "txtGridElevation",          "txtGridKFactor",
                                 "txtGridAreaGroup",          "txtGridSprinklerArea"})
            out[name] = Box(name).Text();
        for (int i = 0; i < TreeItemCount; ++i)
            out["tree" + std::to_string(i)] = Box("txtTreeBuilderNetWorkData", i).Text();
        for (int i = 0; i < GridItemCount; ++i)
            out["grid" + std::to_string(i)] = Box("txtGridBuilderNetWorkData", i).Text();
        return out;
    }
};

// One row per picker button: the key its request must carry and the box that gives the window its
// place. An empty anchor is an empty string and not null, because the test reads its first
// character.
struct Expected {
    const char* button;
    const char* key;
    const char* anchor;  // the box the window goes below; the button itself when empty
};

// The tree tab's thirteen buttons. The first belongs to the network data as a whole and not to a
// single box, so its window goes below the button.
const Expected kTree[] = {
    {"cmdTreeNetworkData", "TreeNetworkData", ""},
    {"cmdTreeCrossMat", "EEPipeDataTreeCrossPipeMaterial", "txtCrossMaterila"},
    {"cmdTreeCrossDia", "EEPipeDataTreeCrossPipeDiameter", "txtcrossdiameter"},
    {"cmdTreeCrossType", "EEPipeDataTreeCrossPipeType", "txtcrosstypegroup"},
    {"cmdTreeBranchMat", "EEPipeDataTreeBranchPipeMaterial", "txtTreeBranchMaterial"},
    {"cmdTreeBranchDia", "EEPipeDataTreeBranchPipeDiameter", "txtTreebranchdiameter"},
    {"cmdTreeBranchType", "EEPipeDataTreeBranchPipeType", "txtTreeBranchTypeGroup"},
    {"cmdTreeElevation", "EEPipeDataTreeElevation", "txtTreeElevation"},
    {"cmdTreeKFactor", "EEPipeDataTreeKFactor", "txtTreeKFactor"},
    {"cmdTreeAreaGroup", "EEPipeDataTreeAreaGroup", "txtTreeAreaGroup"},
    {"cmdTreeSprinklerArea", "EEPipeDataTreeSprinklerArea", "txtTreeSprinklerArea"},
    {"cmdTreeMaxBetBranch", "EEPipeDataTreeMaxSpaceBetBranches", "txtTreeMaxSpaceBetBranchs"},
    {"cmdTreeMaxBetSprinkler", "EEPipeDataTreeMaxSpaceBetSprinklers", "txtTreeMaxSpaceBetSprinklers"},
};
// The grid tab's eleven buttons, again with the network data first and without a box. Together
// with the tree's they make the 24 that the placement test counts.
const Expected kGrid[] = {
    {"cmdGridNetworkData", "GridNetworkData", ""},
    {"cmdGridPerimeterMat", "EEPipeDataGridPerimeterPipeMaterial", "txtPerimeterMaterila"},
    {"cmdGridPerimeterDia", "EEPipeDataGridPerimeterPipeDiameter", "txtPerimeterDiameter"},
    {"cmdGridPerimeterType", "EEPipeDataGridPerimeterPipeType", "txtPerimeterTypeGroup"},
    {"cmdGridBranchMat", "EEPipeDataGridBranchPipeMaterial", "txtGridBranchMaterial"},
    {"cmdGridBranchDia", "EEPipeDataGridBranchPipeDiameter", "txtGridBranchDiameter"},
    {"cmdGridBranchType", "EEPipeDataGridBranchPipeType", "txtGridBranchTypeGroup"},
    {"cmdGridElevation", "EEPipeDataGridElevation", "txtGridElevation"},
    {"cmdGridKFactor", "EEPipeDataGridKFactor", "txtGridKFactor"},
    {"cmdGridAreaGroup", "EEPipeDataGridAreaGroup", "txtGridAreaGroup"},
    {"cmdGridSprinklerArea", "EEPipeDataGridSprinklerArea", "txtGridSprinklerArea"},
};

// Tells the diameter buttons by their help key. Four keys in the two tables contain the word, two
// for each tab, and those requests carry the box's text and the material too.
bool IsDiameter(const char* key) { return std::string(key).find("Diameter") != std::string::npos; }

// Clicks through both tables. For each button it checks that one request is sent, that it has a
// reply to hand a value to, and that its anchor is the expected control's place on the screen.
TEST(BuilderPickers, EachButtonSendsItsKeyAndPlacesTheWindowBelowItsControl)
{
    PickerRun run;
    ScriptedHelp help;
    run.OpenWith(&help);
    // These two boxes are filled so that the empty texts checked below mean something: the
    // material and K-factor requests must leave them out, not merely find nothing to pass.
    run.Box("txtCrossMaterila").setText("3");
    run.Box("txtTreeKFactor").setText("5.6");
    int buttons = 0;
    for (const int tab : {2, 3}) {
        run.Show(tab);
        // The two tables are arrays of different lengths, so each is wrapped in a span to give the
        // conditional one common type.
        for (const Expected& e : tab == 2 ? std::span<const Expected>(kTree) : std::span<const Expected>(kGrid)) {
            SCOPED_TRACE(e.button);
            forms::ImageButton& b = run.Button(e.button);
            ASSERT_TRUE(b.Enabled());
            ASSERT_TRUE(b.widget()->isVisible());
            // The size before the click makes the check exact: a click that sent nothing or sent
            // twice would fail, and Last() is read after it has passed.
            const std::size_t before = help.requests.size();
            b.doClick();
            ASSERT_EQ(help.requests.size(), before + 1);
            const HelpRequest& r = help.Last();
            EXPECT_EQ(r.key, e.key);
            EXPECT_NE(r.reply, nullptr);
            // Only the diameters pass more than the key.
            if (!IsDiameter(e.key)) {
                EXPECT_EQ(r.text, "");
                EXPECT_EQ(r.materialText, "");
            }
            // An empty anchor name starts with the terminating zero, which selects the button
            // itself.
            const QWidget* anchor = *e.anchor ? run.Box(e.anchor).widget() : b.widget();
            // The request holds screen coordinates of the control's top left corner. With the
            // height beside them, the receiver can work out the lower edge where the window goes.
            const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
            EXPECT_EQ(r.anchorLeft, at.x());
            EXPECT_EQ(r.anchorTop, at.y());
            EXPECT_EQ(r.anchorHeight, anchor->height());
            ++buttons;
        }
    }
    // Guards the loops themselves: 13 tree rows and 11 grid rows must all have reached the end of
    // the body.
    EXPECT_EQ(buttons, 24);
}

// With no service there is nobody to send a request to, so the buttons of both tabs must be
// disabled, including those of a tab that is not shown.
TEST(BuilderPickers, WithoutHelpWindowsTheButtonsAreDisabled)
{
    PickerRun run;
    run.OpenWith(nullptr);
    for (const Expected& e : kTree) EXPECT_FALSE(run.Button(e.button).Enabled()) << e.button;
    for (const Expected& e : kGrid) EXPECT_FALSE(run.Button(e.button).Enabled()) << e.button;
}

// Each diameter request carries the shown diameter without trailing zeros, "1.50" as "1.5", and
// the material of the same pipe. An empty box passes an empty text and not a zero.
TEST(BuilderPickers, DiameterButtonsPassTheDiameterAndTheirOwnPipesMaterial)
{
    PickerRun run;
    ScriptedHelp help;
    run.OpenWith(&help);
    const struct {
        const char* button;
        const char* diameter;
        const char* material;
        const char* otherMaterial;  // the other pipe of the tab, which must not be passed
    } diameters[] = {
        {"cmdGridPerimeterDia", "txtPerimeterDiameter", "txtPerimeterMaterila", "txtGridBranchMaterial"},
        {"cmdGridBranchDia", "txtGridBranchDiameter", "txtGridBranchMaterial", "txtPerimeterMaterila"},
        {"cmdTreeCrossDia", "txtcrossdiameter", "txtCrossMaterila", "txtTreeBranchMaterial"},
        {"cmdTreeBranchDia", "txtTreebranchdiameter", "txtTreeBranchMaterial", "txtCrossMaterila"},
    };
    const struct {
        const char* shown;
        const char* material;
        const char* passed;
    } cases[] = {{"3.123", "12", "3.123"}, {"1.50", "4", "1.5"}, {"2", "", "2"}, {"", "7", ""}};
    for (const auto& d : diameters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(d.button) + " " + c.shown);
            run.Box(d.diameter).setText(c.shown);
            run.Box(d.material).setText(c.material);
            // A 9 occurs in none of the cases' materials, so a request that took the wrong pipe's
            // material would show it, also where the right material is empty.
            run.Box(d.otherMaterial).setText("9");
            run.Button(d.button).doClick();
            EXPECT_EQ(help.Last().text, c.passed);
            EXPECT_EQ(help.Last().materialText, c.material);
        }
    }
}

// The text is trimmed and rounded to four decimals: 0.00004 becomes "0" and 2.12345 becomes
// "2.1235". Trailing zeros go, and the decimal character given is the one read and written.
TEST(BuilderPickers, DiameterForHelpUsesTheDecimalCharacter)
{
    EXPECT_EQ(DiameterForHelp("1,50", ","), "1,5");
    EXPECT_EQ(DiameterForHelp("0.00004", "."), "0");
    EXPECT_EQ(DiameterForHelp(" 2.12345 ", "."), "2.1235");
}

// Follows a value from the reply into its box and the model, and checks that nothing else changes:
// not another box, not the focus, and nothing once the window has closed.
TEST(BuilderPickers, APickLandsInTheKeysBoxOnlyWithoutMovingTheFocus)
{
    PickerRun run;
    ScriptedHelp help;
    auto& w = run.OpenWith(&help);
    run.Show(3);
    forms::TextBox& elevation = run.Box("txtGridElevation");
    elevation.SetFocus();
    Pump();
    ASSERT_TRUE(elevation.widget()->hasFocus());
    // Taken before the first pick and used twice: for the comparison of all boxes, and at the end
    // for the perimeter material, which no pick may have changed.
    auto before = run.Texts();
    run.Button("cmdGridBranchMat").doClick();
    // A copy, because the reply is still used after the pick and a later click adds to the list
    // that Last() refers into.
    const HelpRequest r = help.Last();
    r.reply->ApplyHelpValue(r, " 4 ");
    Pump();
    auto after = run.Texts();
    EXPECT_EQ(after["txtGridBranchMaterial"], "4");
    EXPECT_EQ(run.Tabs().Grid().Branch.Material, "4");  // the box's own change took it
    // The one box that should differ is set back to its old text, so comparing the whole maps
    // proves that the other boxes kept theirs.
    after["txtGridBranchMaterial"] = before["txtGridBranchMaterial"];
    EXPECT_EQ(after, before);
    EXPECT_TRUE(elevation.widget()->hasFocus());
    r.reply->HelpClosed(r);
    Pump();
    EXPECT_TRUE(elevation.widget()->hasFocus());

    // A device letter goes in as it is; Creation judges it later.
    run.Button("cmdTreeCrossMat").doClick();
    help.Last().reply->ApplyHelpValue(help.Last(), "M");
    EXPECT_EQ(run.Box("txtCrossMaterila").Text(), "M");

    // A disabled box is written too.
    run.Box("txtTreeKFactor").setEnabled(false);
    run.Button("cmdTreeKFactor").doClick();
    help.Last().reply->ApplyHelpValue(help.Last(), "8.0");
    EXPECT_EQ(run.Box("txtTreeKFactor").Text(), "8.0");
    EXPECT_DOUBLE_EQ(run.Tabs().Tree().Nodes.KFactor, 8.0);

    // A list still open when the window has closed writes nothing.
    run.Button("cmdGridPerimeterMat").doClick();
    // Copied while the window is open, as a list window would hold it, and answered after the
    // unload.
    const HelpRequest late = help.Last();
    // Unloading closes the form but leaves the window object in place, so the reply can still be
    // called and the box can still be read below.
    w.form().unload();
    Pump();
    ASSERT_FALSE(w.IsOpen());
    late.reply->ApplyHelpValue(late, "6");
    EXPECT_EQ(run.Box("txtPerimeterMaterila").Text(), before["txtPerimeterMaterila"]);
}

// The real help windows and calculators behind the buttons.
struct RealHelpRun : PickerRun {
    // The order matters: the pipe library is read and the calculators and their opener are ready
    // before OpenWith() builds the window that uses the service.
    explicit RealHelpRun(int unitSystem = 0) : PickerRun(unitSystem)
    {
        EXPECT_TRUE(ReadPipeLibraryFile(pipeLibrary, QUELLA_SOURCE_DATA_DIR).ok);
        // The window may not exist yet or may already be reset, so the pointer is tested before
        // IsOpen().
        calculators.askingWindowOpen = [this](const HelpRequest&) { return window && window->IsOpen(); };
        windows = std::make_unique<CalculatorWindows>(calculators);
        // Joins the two parts: a help list asks for a calculator, and the same request goes on to
        // it, so the result finds its way back to the box. Other kinds of calculator are ignored
        // here.
        service.SetCalculatorOpener([this](help::HelpCalculator kind, const HelpRequest& r) {
            if (kind == help::HelpCalculator::SprinklerKFactor)
                windows->OpenCalculator(CalculatorKind::SprinklerKFactor, r);
        });
        OpenWith(&service);
    }
    // The pipe window belongs to the base class and would otherwise outlive the service declared
    // below. Both sets of windows are therefore taken down here, and the pump handles their
    // pending events while the service and contexts still exist.
    ~RealHelpRun()
    {
        windows.reset();
        window.reset();
        Pump();
    }
    help::FieldHelpService service{{screen, dialogs, project, pipeLibrary, state, [] { return 12000.0; }, {}},
                                   QUELLA_SOURCE_DATA_DIR};
    CalculatorsContext calculators{screen, dialogs, state, project, pipeLibrary, fieldAttributes, module};
    std::unique_ptr<CalculatorWindows> windows;
};

// Finds a row by its first column, the text before the first tab character. A row without a tab is
// compared whole, since find() then gives npos. The first match wins, and -1 means there is none.
int RowOf(const help::HelpList& list, const std::string& first)
{
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        if (list.rows[i].substr(0, list.rows[i].find('\t')) == first) return static_cast<int>(i);
    return -1;
}

TEST(BuilderPickers, TheDiameterListShowsTheMaterialsDiametersAndTheShownOneWritesNothing)
{
    RealHelpRun run;
    run.Show(3);
    // Material 12 with three diameters, one of them the one the box shows.
    for (auto& d : run.pipeLibrary[12].Diameters) d.NominalDiameter = 0;
    // The entries used are 1, 2 and 5. The gaps between them keep their zero and must not appear
    // in the list, so the rows follow the filled entries and not their positions in the array.
    run.pipeLibrary[12].Diameters[1].NominalDiameter = 1.5f;
    run.pipeLibrary[12].Diameters[2].NominalDiameter = 3.123f;
    run.pipeLibrary[12].Diameters[5].NominalDiameter = 6.0f;
    // Shown with a fourth decimal: a write would leave "3.123".
    run.Box("txtPerimeterDiameter").setText("3.1230");
    // The list is built for the material in the box, so this has to be set before the button is
    // clicked.
    run.Box("txtPerimeterMaterila").setText("12");
    run.Button("cmdGridPerimeterDia").doClick();
    help::HelpListWindow& list = run.service.ListWindow();
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.List().key, "EEPipeDataGridPerimeterPipeDiameter");
    // The zero row and each diameter of material 12.
    ASSERT_EQ(list.List().rows.size(), 4u);
    EXPECT_EQ(RowOf(list.List(), "1.500"), 1);
    EXPECT_EQ(RowOf(list.List(), "6.000"), 3);
    const int same = RowOf(list.List(), "3.123");
    ASSERT_EQ(same, 2);
    // The row reads "3.123" and the box "3.1230", the same diameter in different spelling. An
    // unchanged text proves that picking the shown diameter writes nothing, not just that the
    // value is equal.
    const std::string before = run.Box("txtPerimeterDiameter").Text();
    list.PickRow(same);
    Pump();
    EXPECT_EQ(run.Box("txtPerimeterDiameter").Text(), before);

    // Another diameter is written, and the box's model follows.
    run.Button("cmdGridPerimeterDia").doClick();
    // The reference from the first click still serves, as the service reopens the same list
    // window.
    ASSERT_TRUE(list.IsOpen());
    const int other = 3;
    list.PickRow(other);
    Pump();
    EXPECT_EQ(run.Box("txtPerimeterDiameter").Text(), "6.000");
    EXPECT_DOUBLE_EQ(run.Tabs().Grid().Perimeter.Diameter, 6.0);
    EXPECT_EQ(run.Box("txtGridBranchDiameter").Text(), "");
}

// Takes the whole way from the box's button through the help list to the calculator and back. The
// calculator works in US units, and the result is converted to the unit picked beside the box.
TEST(BuilderPickers, ACalculatorsKFactorLandsInTheKBoxInThatBoxsUnit)
{
    RealHelpRun run;
    const struct {
        const char* button;
        const char* box;
        const char* unit;  // the unit picked in the box's selector; "" keeps the US one
        const char* expected;
    } cases[] = {
        {"cmdTreeKFactor", "txtTreeKFactor", "", "5.6"},
        {"cmdGridKFactor", "txtGridKFactor", "Km", "80.73"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        forms::TextBox& box = run.Box(c.box);
        // The unit has to be picked before the calculator hands its value back, because the text
        // written depends on it.
        if (*c.unit) run.Tabs().SelectorOf(box)->setDimsoUnits(c.unit);
        run.Button(c.button).doClick();
        help::HelpListWindow& list = run.service.ListWindow();
        ASSERT_TRUE(list.IsOpen());
        list.PressOk();  // "Open Sprinkler K-Factor Calculator"
        Pump();
        SprinklerKFactorWindow& calc = run.windows->SprinklerKFactor();
        ASSERT_TRUE(calc.IsOpen());
        // A pressure of 16 and a flow of 22.4 give K = 22.4 / √16 = 5.6. In the metric unit that
        // is times about 14.416, or 80.73.
        calc.Box("txtHeadLoss").setText("16");
        calc.Box("txtFlowRate").setText("22.4");
        ASSERT_EQ(calc.Box("txtCalcKFact").Text(), "5.6");
        // Closing the calculator is what hands the K-factor to the box, so the box is read after
        // it.
        calc.Close();
        Pump();
        EXPECT_EQ(box.Text(), c.expected);
        // The model holds the K-factor in US units whatever the box shows.
        const double k =
            std::string(c.box) == "txtTreeKFactor" ? run.Tabs().Tree().Nodes.KFactor : run.Tabs().Grid().Nodes.KFactor;
        // The metric text is rounded to two decimals, so converting it back gives very nearly 5.6;
        // the tolerance covers that.
        EXPECT_NEAR(k, 5.6, 0.001);
    }
}

// Both tabs with their buttons, and a diameter list below its box, for looking at.
TEST(BuilderPickers, DISABLED_Screenshots)
{
    // Disabled by its name, so it runs on request. The pictures go to the folder from the
    // environment, or to /tmp when none is set.
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    const std::string folder = dir ? dir : "/tmp";
    RealHelpRun run;
    for (const int tab : {2, 3}) {
        run.Show(tab);
        run.window->form().widget()->grab().save(
            QString::fromStdString(folder + (tab == 2 ? "/pickers_tree.png" : "/pickers_grid.png")));
    }
    // Material and diameter are filled in first, so the list that opens has a material to show
    // diameters for.
    run.Box("txtGridBranchMaterial").setText("1");
    run.Box("txtGridBranchDiameter").setText("1");
    run.Button("cmdGridBranchDia").doClick();
    ASSERT_TRUE(run.service.ListWindow().IsOpen());
    QWidget* list = run.service.ListWindow().form()->widget();
    const QWidget* box = run.Box("txtGridBranchDiameter").widget();
    // Left edges together, the list's top at the box's bottom.
    EXPECT_EQ(list->frameGeometry().left(), box->mapToGlobal(QPoint(0, 0)).x());
    // The frame is measured with its border and title, since it is the outer edge of the list that
    // must meet the box's lower edge.
    EXPECT_EQ(list->frameGeometry().top(), box->mapToGlobal(QPoint(0, box->height())).y());
    // Lets the list paint itself before the picture is taken.
    QApplication::processEvents();
    // Grabs the screen and not the form, because the list is a window of its own and would be
    // missing from a picture of the form.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(folder + "/pickers_list.png"));
}

}  // namespace
}  // namespace quella::pipedata
