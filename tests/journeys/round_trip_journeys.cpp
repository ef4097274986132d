// Every value a user gives is the value saved: each entry box of the data
// windows typed (or picked from its list), then one road to the file, and the
// saved file read back. The other data windows stand open, as opening a
// project leaves them; the box shows its system's unit or another one chosen
// in its selector.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/records.h"
#include "projectdata/core/projectdatafields.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// The roads from a typed value to the file.
enum class Road { CtrlSInBox, FileSave, SaveAs, QuickPreviewThenSave, CalculateThenSave, CloseYes, ExitYes };
constexpr Road kRoads[] = {Road::CtrlSInBox,        Road::FileSave, Road::SaveAs, Road::QuickPreviewThenSave,
                           Road::CalculateThenSave, Road::CloseYes, Road::ExitYes};

const char* RoadName(Road r)
{
    switch (r) {
    case Road::CtrlSInBox: return "CtrlSInTheBox";
    case Road::FileSave: return "FileSave";
    case Road::SaveAs: return "SaveAs";
    case Road::QuickPreviewThenSave: return "QuickPreviewThenSave";
    case Road::CalculateThenSave: return "CalculateThenSave";
    case Road::CloseYes: return "FileCloseYes";
    case Road::ExitYes: return "ExitYes";
    }
    return "?";
}

void PrintTo(Road r, std::ostream* os) { *os << RoadName(r); }

// A quantity's units of the two systems, as the selector's unit list names
// them, and what one SI unit is in the US unit: us = (si + offset) * factor.
struct Quantity {
    const char* usName;
    const char* siName;
    double factor;
    double offset;
};
const std::map<std::string, Quantity>& Quantities()
{
    static const std::map<std::string, Quantity> q{
        {"Flow", {"US gallons per minute", "liters per minute", 0.264172052358148, 0}},
        {"Density", {"gpm per square foot", "L/min per square meter", 0.0245423867471112, 0}},
        {"Area", {"square feet", "square meters", 10.7639104167097, 0}},
        {"Length", {"feet", "meters", 3.28083989501312, 0}},
        {"Diameter", {"inches", "millimeters", 0.0393700787401575, 0}},
        {"Pressure", {"pounds per square inch", "kilopascals", 0.145037737730217, 0}},
        {"K", {"gpm per psi^0.5", "L/min per bar^0.5", 0.0693659537012176, 0}},
        {"Velocity", {"feet per second", "meters per second", 3.28083989501312, 0}},
        {"Temperature", {"Fahrenheit", "Celsius", 1.8, 17.7777777777778}},
    };
    return q;
}

// One entry box: where it stands, what is typed in a US and in an SI unit,
// and where the saved file keeps it (in US units).
struct Box {
    const char* name;
    int index;
    const char* selector;  // its unit selector; none for a box without units
    const char* quantity;  // into Quantities(); none for a box without units
    const char* usText;
    const char* siText;
    std::function<double(const Project&)> stored;
    // A member kept as a whole number (rounded half to even), or as a short
    // text (a K-factor's six characters): the tolerance of its rounding.
    bool whole = false;
    double tolerance = 0;
};

// The unit a box shows in one case: its system's, or the other system's
// chosen in its selector.
struct UnitCase {
    int unitSystem;  // 0 US, 1 SI
    bool otherUnit;
    bool showsSI() const { return (unitSystem == 1) != otherUnit; }
};
constexpr UnitCase kUnitCases[] = {{0, false}, {1, false}, {0, true}, {1, true}};

double Expected(const Box& b, const UnitCase& u)
{
    const double typed = TextToDouble(u.showsSI() ? b.siText : b.usText);
    if (!b.quantity || !u.showsSI()) return typed;
    const Quantity& q = Quantities().at(b.quantity);
    const double us = (typed + q.offset) * q.factor;
    return b.whole ? std::nearbyint(us) : us;
}

struct RoundTripJourney : Journey {
    fs::path file;
    fs::path savedTo;
    // The boxes typed are the calculation's inputs (a builder's are not until
    // its network is made).
    bool inputsTyped = true;

    void Press(Qt::Key key, QWidget* at = nullptr)
    {
        QWidget* w = at ? at : Main();
        if (!at) Main()->activateWindow();
        QTest::keyClick(w, key, Qt::ControlModifier);
        Settle();
    }

    // The project, its three data windows open as opening it and the
    // menus leave them: General Project Data, Pipe Data and Calculation.
    void OpenProject(int unitSystem, const std::function<void(Project&)>& edit = {})
    {
        Start();
        Main()->resize(1500, 1000);
        Settle();
        file = WriteRunnableChain(home / "ROUND.qlw", edit, unitSystem);
        savedTo = file;
        dialogs.queueFile(file.string());
        Press(Qt::Key_O);
        ASSERT_NE(FindVisible(QStringLiteral("frmGPD")), nullptr) << "opening the project shows its data";
        ASSERT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
    }

    // The window of that form name brought up by its tool, in front.
    void Bring(const char* window, const char* tool)
    {
        if (tool) Trigger(QString::fromLatin1(tool));
        QWidget* w = FindVisible(QString::fromLatin1(window));
        if (w) {
            w->activateWindow();
            Settle(5);
        }
    }

    // Types into every text box of General Project Data's own table, in its
    // order, the text textFor gives it (n counts from 1); typed holds each
    // text and last the box typed in last.
    void TypeEveryProjectText(const std::function<std::string(int n, const GpdTextField&)>& textFor,
                              std::vector<std::string>& typed, QWidget*& last)
    {
        int n = 0;
        for (const GpdTextField& f : GpdTextFields()) {
            forms::TextBox* box = Reveal("frmGPD", f.box, -1);
            ASSERT_NE(box, nullptr) << f.box;
            const std::string text = textFor(++n, f);
            Journey::TypeOver(box, QString::fromStdString(text));
            typed.push_back(text);
            last = box->widget();
        }
    }

    // The box of that name in the window, with every tab above it chosen.
    forms::TextBox* Reveal(const char* window, const char* name, int index)
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) form = Find(QString::fromLatin1(window));
        if (!form) return nullptr;
        forms::TextBox* box = nullptr;
        for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (auto* b = dynamic_cast<forms::TextBox*>(forms::controlOf(w)); b && b->Index() == index) box = b;
        if (!box) return nullptr;
        ChooseTabsAbove(box->widget());
        return box;
    }

    // The row of the node editor (or any window listing nodes in
    // txtNodeNumber) that shows this node; -1 when none does.
    int RowOfNode(const char* window, int node) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) return -1;
        for (QWidget* w : form->findChildren<QWidget*>(QStringLiteral("txtNodeNumber")))
            if (auto* b = dynamic_cast<forms::TextBox*>(forms::controlOf(w));
                b && w->isVisible() && Trim(b->Text()) == std::to_string(node))
                return b->Index();
        return -1;
    }
    bool HasElement(const char* window, const char* name, int index) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form || index < 0) return false;
        for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (const forms::Control* c = forms::controlOf(w); c && c->Index() == index) return true;
        return false;
    }

    // The selector's unit dialog: the unit of that name double-clicked.
    bool ChooseUnit(const char* window, const char* selector, int index, const char* unit)
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        QWidget* target = nullptr;
        if (form)
            for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(selector)))
                if (const forms::Control* c = forms::controlOf(w); c && c->Index() == index && w->isVisible())
                    target = w;
        if (!target) return false;
        // The answer stays scripted after this call: it keeps its own flag.
        auto found = std::make_shared<bool>(false);
        OnModal("CDimsoUnitDlg", [unit, found](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>();
            if (!list) return;
            const auto items = list->findItems(QString::fromUtf8(unit), Qt::MatchExactly);
            if (items.isEmpty()) {
                dialog.close();
                return;
            }
            *found = true;
            list->scrollToItem(items.front());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
        });
        Click(target);
        Settle(30);
        // The unit dialog has no owner: the desktop gives the main window back
        // its activation when it closes, as here.
        Main()->activateWindow();
        Settle(5);
        return *found;
    }

    // The box clicked, its text selected with the keys and typed over, and
    // left with Tab unless the road saves from inside it.
    void Enter(forms::TextBox* box, const char* text, bool leave)
    {
        TypeOver(box, QString::fromUtf8(text));
        if (leave) Key(Qt::Key_Tab);
    }

    // One road to the file; false when the road could not be taken.
    void Take(Road road, QWidget* focused)
    {
        switch (road) {
        case Road::CtrlSInBox:
            ASSERT_NE(focused, nullptr);
            Press(Qt::Key_S, focused);
            break;
        case Road::FileSave: ASSERT_TRUE(TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolSave"))); break;
        case Road::SaveAs:
            savedTo = home / "ROUND-AS.qlw";
            dialogs.queueFile(savedTo.string());
            ASSERT_TRUE(TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolSaveAs")));
            break;
        case Road::QuickPreviewThenSave:
            // Inputs typed since the last calculation: the preview warns first.
            if (inputsTyped) dialogs.queueMessage(MsgResult::OK);
            ASSERT_TRUE(Trigger(QStringLiteral("ToolPreview")));
            Settle(50);
            ASSERT_NE(FindVisible(QStringLiteral("frmPreview")), nullptr);
            Press(Qt::Key_S);
            break;
        case Road::CalculateThenSave: {
            ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
            auto* calculate = FindVisible<QPushButton>(QStringLiteral("cmdCalculation"));
            ASSERT_NE(calculate, nullptr);
            Click(calculate);
            Settle(100);
            Press(Qt::Key_S);
            break;
        }
        case Road::CloseYes:
            dialogs.queueMessage(MsgResult::Yes);
            ASSERT_TRUE(TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
            break;
        case Road::ExitYes:
            dialogs.queueMessage(MsgResult::Yes);
            ASSERT_TRUE(Trigger(QStringLiteral("ToolExit")));
            EXPECT_TRUE(SettleUntil([this] { return ended; }));
            break;
        }
    }
};

// The boxes of one window, and how it is reached.
struct WindowBoxes {
    const char* title;  // for the test's name
    const char* window;
    const char* tool;
    std::vector<Box> boxes;
    // The runs the window's boxes need (a calculation on the road among them).
    std::function<void(Project&)> project;
    // Boxes the Calculate road writes anew: not checked after it.
    std::vector<std::string> calculated;
    // What brings the window up (its tool when none), and what ends its entry
    // before the road is taken (nothing when none).
    std::function<void(RoundTripJourney&)> bring = {};
    std::function<void(RoundTripJourney&)> finish = {};
    // The box indexes are node numbers: the element is the row showing that node.
    bool nodeRows = false;
    bool calculationInputs = true;
};

double F(float v) { return static_cast<double>(v); }

std::vector<WindowBoxes> MakeWindows()
{
    std::vector<WindowBoxes> w;
    // General Project Data: every number box a user types into.
    w.push_back({"ProjectData",
                 "frmGPD",
                 "ToolGPD",
                 {
                     {"txtInRackSprinklerAllowance", -1, "dimsoInRackSprinklerAllowance", "Flow", "55", "210",
                      [](const Project& p) { return F(p.SystemData.InRackSprinklerAllowance); }},
                     {"txtInsideHoseStreamAllowance", -1, "dimsoInsideHoseStreamAllowance", "Flow", "50", "190",
                      [](const Project& p) { return F(p.SystemData.InsideHoseStreamAllowance); }},
                     {"txtOutsideHoseStreamAllowance", -1, "dimsoOutsideHoseStreamAllowance", "Flow", "250", "950",
                      [](const Project& p) { return F(p.SystemData.OutsideHoseStreamAllowance); }},
                     {"txtDefaultKFactor", -1, "dimsoKFactor", "K", "8", "115",
                      [](const Project& p) { return F(p.SystemData.DefaultKFactor); }},
                     {"txtMinimumDesiredDensity", -1, "dimsoMinimumDesiredDensity", "Density", "0.15", "6.1",
                      [](const Project& p) { return F(p.SystemData.MinimumDesiredDensity); }},
                     {"txtAreaOfSprinklerOperation", -1, "dimsoAreaOfSprinklerOperation", "Area", "1500", "139.35",
                      [](const Project& p) { return F(p.SystemData.AreaOfSprinklerOperation); }},
                     {"txtMaximumAreaPerSprinkler", -1, "dimsoMaximumAreaPerSprinkler", "Area", "130", "12.1",
                      [](const Project& p) { return F(p.SystemData.MaximumAreaPerSprinkler); }},
                     {"txtHydrantElevation", -1, "dimsoHydrantElevation", "Length", "12", "3.8",
                      [](const Project& p) { return F(p.SystemData.HydrantElevation); }},
                     {"txtTestStaticPressure", 0, "dimsoTestStaticPressure", "Pressure", "72", "496",
                      [](const Project& p) { return F(p.SystemData.TestStaticPressure[0]); }},
                     {"txtTestResidualPressure", 0, "dimsoTestResidualPressure", "Pressure", "58", "400",
                      [](const Project& p) { return F(p.SystemData.TestResidualPressure[0]); }},
                     {"txtTestFlowRate", 0, "dimsoTestFlowRate", "Flow", "1100", "4164",
                      [](const Project& p) { return F(p.SystemData.TestFlowRate[0]); }},
                     {"txtTemperatureRating", -1, "dimsoTemperatureRating", "Temperature", "155", "68",
                      [](const Project& p) { return F(p.SystemData.TemperatureRating); }, true},
                     {"txtTestGPM", -1, "dimsoTestGPM", "Flow", "500", "1893",
                      [](const Project& p) { return F(p.SystemData.ExteriorHoseFlow); }, true},
                     {"txtLaborRate", -1, nullptr, nullptr, "45.5", "45.5",
                      [](const Project& p) { return F(p.SystemData.LaborRate); }},
                     {"txtOtherLaborHours", -1, nullptr, nullptr, "12", "12",
                      [](const Project& p) { return F(p.SystemData.OtherLaborHours); }},
                     {"txtOtherMaterialCosts", -1, nullptr, nullptr, "250", "250",
                      [](const Project& p) { return F(p.SystemData.OtherMaterialCosts); }},
                 },
                 {},
                 {}});
    // The calculation window, every tab: Demand, so the HMD pressure takes keys.
    w.push_back(
        {"Calculation",
         "frmCalculation",
         "ToolCalculation",
         {
             {"txtMinPressureAtHMDNode", -1, "dimsoMinPressureAtHMDNode", "Pressure", "10", "69",
              [](const Project& p) { return F(p.CalculationData.MinHMDPressure); }},
             {"txtMinimumDesiredDensity", -1, "dimsoMinimumDesiredDensity", "Density", "0.15", "6.1",
              [](const Project& p) { return F(p.CalculationData.MinDesiredDensity); }},
             {"txtInitialOscillationDampingFactor", -1, nullptr, nullptr, "4", "4",
              [](const Project& p) { return F(p.CalculationData.InitialDampingFactor); }},
             {"txtMinimumOscillationDampingFactor", -1, nullptr, nullptr, "1", "1",
              [](const Project& p) { return F(p.CalculationData.MinimumDampingFactor); }},
             {"txtMaximumNodePressureImbalance", -1, "dimsoMaximumNodePressureImbalance", "Pressure", "0.001", "0.007",
              [](const Project& p) { return p.CalculationData.MaxNodePressureImbalance; }},
             {"txtSizingMaximumAllowableWaterVelocity", -1, "dimsoSizingMaximumAllowableWaterVelocity", "Velocity",
              "25", "7.6", [](const Project& p) { return p.CalculationData.MaxAllowableWaterVelocity; }},
             {"txtSizingMiximumAllowableFrictionalLoss", -1, "dimsoSizingMiximumAllowableFrictionalLoss", "Pressure",
              "15", "103", [](const Project& p) { return p.CalculationData.MaxAllowableFrictionLoss; }},
             {"txtSizingTypeGroupMin", 0, "dimsoDiameter", "Diameter", "1", "25",
              [](const Project& p) { return p.CalculationData.MinDiameterForTypeGroup[0]; }},
             {"txtSizingTypeGroupMax", 0, "dimsoDiameter", "Diameter", "4", "100",
              [](const Project& p) { return p.CalculationData.MaxDiameterForTypeGroup[0]; }},
             {"txtSizingTypeGroupMax", 3, "dimsoDiameter", "Diameter", "6", "150",
              [](const Project& p) { return p.CalculationData.MaxDiameterForTypeGroup[3]; }},
         },
         // A density needs an area to spread over when it is calculated.
         [](Project& p) {
             p.SystemData.AreaOfSprinklerOperation = 1500;
             p.PipeDataRows[3].EndSprinklerArea = 130;
         },
         {}});
    // The pipe rows: pipe 2 (2 to 3), node 2's flow and the sprinkler node 4.
    w.push_back(
        {"PipeRows",
         "frmEEPipeData",
         "ToolEnterEditPipeData",
         {
             {"txtBElevation", 2, "dimsoElevation", "Length", "5", "1.52",
              [](const Project& p) { return F(p.PipeDataRows[2].BegElevation); }},
             {"txtEElevation", 2, "dimsoElevation", "Length", "7.5", "2.29",
              [](const Project& p) { return F(p.PipeDataRows[2].EndElevation); }},
             {"txtBPressEstimate", 2, "dimsoPressEstimate", "Pressure", "30", "206.84",
              [](const Project& p) { return F(p.PipeDataRows[2].BegPressureEstimate); }},
             {"txtENonSprinklerFlow", 1, "dimsoNonSprinklerFlow", "Flow", "20", "75.7",
              [](const Project& p) { return F(p.PipeDataRows[1].EndNonSprinklerFlow); }},
             {"txtKFactENode", 3, "dimsoKFactor", "K", "8", "115.27",
              [](const Project& p) { return TextToDouble(Trim(p.PipeDataRows[3].EndKFactor.str())); }, false, 0.001},
             {"txtESprinklerArea", 3, "dimsoSprinklerArea", "Area", "130", "12.08",
              [](const Project& p) { return F(p.PipeDataRows[3].EndSprinklerArea); }},
             {"txtPipeDiameter", 2, "dimsoPipeDiameter", "Diameter", "2.5", "62.71",
              [](const Project& p) { return F(p.PipeDataRows[2].Diameter); }},
             {"txtPipeLength", 2, "dimsoPipeLength", "Length", "12.5", "3.81",
              [](const Project& p) { return F(p.PipeDataRows[2].Length); }},
             {"txtNonStandardFitLength", 2, "dimsoNonStandardFitLength", "Length", "3", "0.91",
              [](const Project& p) { return F(p.PipeDataRows[2].NonStdFittingLength); }},
         },
         {},
         {"txtBPressEstimate"}});
    // The tree builder's boxes, all of them; the network is not made.
    const auto tree = [](float TreeBuilderRecord::*m) { return [m](const Project& p) { return F(p.TreeBuilder.*m); }; };
    const char* treeItem = "txtTreeBuilderNetWorkData";
    const char* treeUnit = "dimsoTreeBuilderNetWorkData";
    w.push_back(
        {"TreeBuilder",
         "frmEEPipeData",
         "ToolEnterEditPipeData",
         {
             {"txtcrossdiameter", -1, "dimsocrossdiameter", "Diameter", "3", "77.93",
              tree(&TreeBuilderRecord::CrossDiameter)},
             {"txtTreebranchdiameter", -1, "dimsoTreebranchdiameter", "Diameter", "1.25", "31.75",
              tree(&TreeBuilderRecord::BranchDiameter)},
             {"txtTreeElevation", -1, "dimsoTreeElevation", "Length", "10", "4.27",
              tree(&TreeBuilderRecord::Elevation)},
             {"txtTreeKFactor", -1, "dimsoTreeKFactor", "K", "5.6", "80.64", tree(&TreeBuilderRecord::KFactor)},
             {"txtTreeSprinklerArea", -1, "dimsoTreeSprinklerArea", "Area", "130", "9.29",
              [](const Project& p) { return p.TreeBuilder.SprinklerArea; }},
             {"txtTreeMaxSpaceBetBranchs", -1, "dimsoTreeMaxSpaceBetBranchs", "Length", "15", "4.57",
              tree(&TreeBuilderRecord::MaxSpaceBetBranches)},
             {"txtTreeMaxSpaceBetSprinklers", -1, "dimsoTreeMaxSpaceBetSprinklers", "Length", "12", "3.66",
              tree(&TreeBuilderRecord::MaxSpaceBetSprinklers)},
             {treeItem, 3, treeUnit, "Length", "30", "9.14", tree(&TreeBuilderRecord::CrossMainLength)},
             {treeItem, 4, treeUnit, "Length", "10", "3.05", tree(&TreeBuilderRecord::BranchLineSpacing)},
             {treeItem, 5, treeUnit, "Length", "20", "6.09", tree(&TreeBuilderRecord::LeftBranchLength)},
             {treeItem, 6, treeUnit, "Length", "22", "6.71", tree(&TreeBuilderRecord::RightBranchLength)},
             {treeItem, 7, treeUnit, "Length", "4", "1.22", tree(&TreeBuilderRecord::LeftFirstSprinklerDistance)},
             {treeItem, 8, treeUnit, "Length", "5", "1.52", tree(&TreeBuilderRecord::RightFirstSprinklerDistance)},
             {treeItem, 9, treeUnit, "Length", "8", "2.44", tree(&TreeBuilderRecord::LeftSprinklerSpacing)},
             {treeItem, 10, treeUnit, "Length", "9", "2.74", tree(&TreeBuilderRecord::RightSprinklerSpacing)},
         },
         {},
         {},
         {},
         {},
         false,
         false});
    const auto grid = [](float GridBuilderRecord::*m) { return [m](const Project& p) { return F(p.GridBuilder.*m); }; };
    const char* gridItem = "txtGridBuilderNetWorkData";
    const char* gridUnit = "dimsoGridBuilderNetWorkData";
    w.push_back(
        {"GridBuilder",
         "frmEEPipeData",
         "ToolEnterEditPipeData",
         {
             {"txtPerimeterDiameter", -1, "dimsoPerimeterDiameter", "Diameter", "4", "102.26",
              grid(&GridBuilderRecord::PerimeterDiameter)},
             {"txtGridBranchDiameter", -1, "dimsoGridBranchDiameter", "Diameter", "1.5", "40.89",
              grid(&GridBuilderRecord::BranchDiameter)},
             {"txtGridElevation", -1, "dimsoGridElevation", "Length", "14", "4.29",
              grid(&GridBuilderRecord::Elevation)},
             {"txtGridKFactor", -1, "dimsoGridKFactor", "K", "8", "115.27", grid(&GridBuilderRecord::KFactor)},
             {"txtGridSprinklerArea", -1, "dimsoGridSprinklerArea", "Area", "120", "11.15",
              grid(&GridBuilderRecord::SprinklerArea)},
             {gridItem, 2, gridUnit, "Length", "6", "1.83", grid(&GridBuilderRecord::SourceEntryPoint)},
             {gridItem, 3, gridUnit, "Length", "7", "2.13", grid(&GridBuilderRecord::FirstBranchDistance)},
             {gridItem, 4, gridUnit, "Length", "12", "3.66", grid(&GridBuilderRecord::BranchLineSpacing)},
             {gridItem, 6, gridUnit, "Length", "5", "1.52", grid(&GridBuilderRecord::PerimeterToFirstSprinkler)},
             {gridItem, 7, gridUnit, "Length", "10", "3.05", grid(&GridBuilderRecord::SprinklerSpacing)},
             {gridItem, 9, gridUnit, "Length", "6", "1.83", grid(&GridBuilderRecord::LastSprinklerToPerimeter)},
         },
         {},
         {},
         {},
         {},
         false,
         false});
    // The node editor: node 2 (pipe 1's end, pipe 2's beginning) and the sprinkler node 4.
    w.push_back(
        {"NodeEditor",
         "frmNodalEditor",
         "ToolNodalEditor",
         {
             {"txtNodeElevation", 2, "dimsoNodeElevation", "Length", "6", "1.83",
              [](const Project& p) { return F(p.PipeDataRows[2].BegElevation); }},
             {"txtNodeNonSprkFlow", 2, "dimsoNodeNonSprkFlow", "Flow", "15", "56.8",
              [](const Project& p) { return F(p.PipeDataRows[1].EndNonSprinklerFlow); }},
             {"txtNodePressEst", 3, "dimsoNodePressEst", "Pressure", "25", "172.37",
              [](const Project& p) { return F(p.PipeDataRows[3].BegPressureEstimate); }},
             {"txtNodeKFact", 4, "dimsoNodeKFact", "K", "8", "115.27",
              [](const Project& p) { return TextToDouble(Trim(p.PipeDataRows[3].EndKFactor.str())); }, false, 0.001},
             {"txtNodeSprinklerArea", 4, "dimsoNodeSprinklerArea", "Area", "120", "11.15",
              [](const Project& p) { return F(p.PipeDataRows[3].EndSprinklerArea); }},
         },
         {},
         {"txtNodePressEst"},
         {},
         {},
         true});
    // The fire pump window, come up for a pump typed into pipe 1's material;
    // its curve is taken with "Close and use pump curve…".
    w.push_back({"FirePump",
                 "frmFirePump",
                 nullptr,
                 {
                     {"Text1", 0, "dimsoFlow", "Flow", "0", "0",
                      [](const Project& p) { return F(p.CalculationData.PumpFlows[0]); }},
                     {"Text2", 0, "dimsoPressure", "Pressure", "110", "758",
                      [](const Project& p) { return F(p.CalculationData.PumpPressures[0]); }},
                     {"Text1", 1, "dimsoFlow", "Flow", "500", "1893",
                      [](const Project& p) { return F(p.CalculationData.PumpFlows[1]); }},
                     {"Text2", 1, "dimsoPressure", "Pressure", "105", "724",
                      [](const Project& p) { return F(p.CalculationData.PumpPressures[1]); }},
                     {"Text1", 2, "dimsoFlow", "Flow", "750", "2839",
                      [](const Project& p) { return F(p.CalculationData.PumpFlows[2]); }},
                     {"Text2", 2, "dimsoPressure", "Pressure", "85", "586",
                      [](const Project& p) { return F(p.CalculationData.PumpPressures[2]); }},
                 },
                 {},
                 {},
                 [](RoundTripJourney& j) {
                     j.Bring("frmEEPipeData", "ToolEnterEditPipeData");
                     Journey::TypeOver(j.TextBoxIn("frmEEPipeData", "txtPipeMaterial", 1), QStringLiteral("p"));
                 },
                 [](RoundTripJourney& j) {
                     QWidget* pump = j.FindVisible(QStringLiteral("frmFirePump"));
                     ASSERT_NE(pump, nullptr);
                     Journey::Click(pump->findChild<QPushButton*>(QStringLiteral("Calculate")));
                     Journey::Click(pump->findChild<QPushButton*>(QStringLiteral("OKButton")));
                 }});
    return w;
}

const std::vector<WindowBoxes>& Windows()
{
    static const std::vector<WindowBoxes> w = MakeWindows();
    return w;
}

struct Param {
    std::size_t window;
    Road road;
};
void PrintTo(const Param& p, std::ostream* os) { *os << Windows()[p.window].title << " " << RoadName(p.road); }

class RoundTrip : public ::testing::TestWithParam<Param> {};

TEST_P(RoundTrip, EveryBoxTypedIsSaved)
{
    const WindowBoxes& win = Windows()[GetParam().window];
    const Road road = GetParam().road;
    // Each road meets the window in another unit case, so every road and every
    // unit case is met.
    const UnitCase u = kUnitCases[static_cast<std::size_t>(road) % std::size(kUnitCases)];
    SCOPED_TRACE(std::string(win.title) + " " + RoadName(road) + (u.unitSystem ? " SI" : " US") +
                 (u.otherUnit ? ", the other system's unit" : ""));
    RoundTripJourney j;
    j.inputsTyped = win.calculationInputs;
    j.OpenProject(u.unitSystem, win.project);
    if (::testing::Test::HasFatalFailure()) return;
    if (win.bring)
        win.bring(j);
    else
        j.Bring(win.window, win.tool);
    ASSERT_NE(j.FindVisible(QString::fromLatin1(win.window)), nullptr) << win.window;

    QWidget* last = nullptr;
    for (std::size_t i = 0; i < win.boxes.size(); ++i) {
        const Box& b = win.boxes[i];
        SCOPED_TRACE(b.name);
        const int index = win.nodeRows ? j.RowOfNode(win.window, b.index) : b.index;
        forms::TextBox* box = j.Reveal(win.window, b.name, index);
        ASSERT_NE(box, nullptr) << b.name << "(" << index << ")";
        if (u.otherUnit && b.selector) {
            const Quantity& q = Quantities().at(b.quantity);
            // A column's selector stands once for every row.
            const int selectorIndex = j.HasElement(win.window, b.selector, index) ? index : -1;
            EXPECT_TRUE(j.ChooseUnit(win.window, b.selector, selectorIndex, u.unitSystem ? q.usName : q.siName))
                << b.selector << " lists " << (u.unitSystem ? q.usName : q.siName);
            box = j.Reveal(win.window, b.name, index);
        }
        const bool lastBox = i + 1 == win.boxes.size();
        j.Enter(box, u.showsSI() ? b.siText : b.usText, !(lastBox && road == Road::CtrlSInBox));
        last = box->widget();
    }
    if (win.finish) {
        win.finish(j);
        last = nullptr;
        if (QWidget* focus = QApplication::focusWidget()) last = focus;
    }
    j.Take(road, last);
    if (::testing::Test::HasFatalFailure()) return;
    const Project saved = ReadSavedProject(j.savedTo);
    for (const Box& b : win.boxes) {
        if (road == Road::CalculateThenSave &&
            std::find(win.calculated.begin(), win.calculated.end(), b.name) != win.calculated.end())
            continue;
        const double expected = Expected(b, u);
        EXPECT_NEAR(b.stored(saved), expected, std::max({1e-4, std::abs(expected) * 2e-6, b.tolerance}))
            << b.name << " typed " << (u.showsSI() ? b.siText : b.usText);
    }
}

std::vector<Param> AllParams()
{
    std::vector<Param> out;
    for (std::size_t w = 0; w < Windows().size(); ++w)
        for (Road r : kRoads) out.push_back({w, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(DataWindows, RoundTrip, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(Windows()[info.param.window].title) + "_" + RoadName(info.param.road);
                         });

// Every text box and check box of General Project Data, from the window's own
// table of them, typed or clicked and saved by each road.
class ProjectTexts : public ::testing::TestWithParam<Road> {};

TEST_P(ProjectTexts, EveryTextAndCheckGivenIsSaved)
{
    const Road road = GetParam();
    SCOPED_TRACE(RoadName(road));
    RoundTripJourney j;
    j.OpenProject(static_cast<int>(road) % 2);
    if (::testing::Test::HasFatalFailure()) return;
    j.Bring("frmGPD", "ToolGPD");
    std::vector<std::string> typed;
    QWidget* last = nullptr;
    j.TypeEveryProjectText(
        [](int n, const GpdTextField& f) {
            const std::string text = "Given " + std::to_string(n) + " " + f.box;
            return text.substr(0, static_cast<std::size_t>(std::min(f.maxLength, 40)));
        },
        typed, last);
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<std::int16_t> checked;
    {
        Project p = ReadSavedProject(j.file);
        for (const GpdCheckField& c : GpdCheckFields()) checked.push_back(c.member(p) == 0 ? 1 : 0);
    }
    if (road != Road::CtrlSInBox) {
        for (const GpdCheckField& c : GpdCheckFields()) {
            QWidget* form = j.FindVisible(QStringLiteral("frmGPD"));
            QWidget* check = form ? form->findChild<QWidget*>(QString::fromLatin1(c.box)) : nullptr;
            ASSERT_NE(check, nullptr) << c.box;
            RoundTripJourney::ChooseTabsAbove(check);
            Journey::Click(check);
        }
        last = nullptr;
    }
    j.Take(road, last ? last : QApplication::focusWidget());
    if (::testing::Test::HasFatalFailure()) return;
    Project saved = ReadSavedProject(j.savedTo);
    for (std::size_t i = 0; i < GpdTextFields().size(); ++i)
        EXPECT_EQ(GpdTextFields()[i].get(saved), typed[i]) << GpdTextFields()[i].box;
    if (road != Road::CtrlSInBox) {
        for (std::size_t i = 0; i < GpdCheckFields().size(); ++i)
            EXPECT_EQ(GpdCheckFields()[i].member(saved), checked[i]) << GpdCheckFields()[i].box;
    }
}

INSTANTIATE_TEST_SUITE_P(GeneralProjectData, ProjectTexts, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(RoadName(info.param)); });

// Leading blanks typed into any of General Project Data's text boxes are not
// kept where the text is stored, as the box shows it again: a save from inside
// the box stores the text trimmed, the project then counts as unchanged, and
// File > Close asks nothing.
TEST(RoundTripJourney, LeadingBlanksAreTrimmedWhereEveryProjectTextIsStoredSoASavedProjectClosesAskingNothing)
{
    RoundTripJourney j;
    j.OpenProject(0);
    if (::testing::Test::HasFatalFailure()) return;
    j.Bring("frmGPD", "ToolGPD");
    std::vector<std::string> typed;
    QWidget* last = nullptr;
    j.TypeEveryProjectText([](int n, const GpdTextField&) { return "  T" + std::to_string(n); }, typed, last);
    if (::testing::Test::HasFatalFailure()) return;
    j.Take(Road::CtrlSInBox, last);
    if (::testing::Test::HasFatalFailure()) return;
    const Project saved = ReadSavedProject(j.savedTo);
    for (std::size_t i = 0; i < GpdTextFields().size(); ++i)
        EXPECT_EQ(GpdTextFields()[i].get(saved), typed[i].substr(2)) << GpdTextFields()[i].box;
    j.dialogs.clearRecords();
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
}

// A new value of the Global Editor, given for every pipe in the unit its box
// shows, is what every pipe is saved with.
TEST(RoundTripJourney, AGlobalEditValueIsSavedForEveryPipe)
{
    struct Case {
        const char* field;  // chkGlobalNew<field>, txtGlobalNew<field>, dimsoGlobalNew<field>, …Current…
        const char* quantity;
        const char* usCurrent;  // what every pipe holds now
        const char* siCurrent;
        const char* usText;
        const char* siText;
        std::function<double(const PipeDataRow&)> stored;
    };
    const Case cases[] = {
        // The pipes are 25 ft (7.62 m) long: a current length both unit systems type exactly.
        {"Length", "Length", "25", "7.62", "40", "12.2", [](const PipeDataRow& r) { return F(r.Length); }},
        {"Diameter", "Diameter", "2", "50.8", "2.5", "63.5", [](const PipeDataRow& r) { return F(r.Diameter); }},
    };
    const Road roads[] = {Road::FileSave, Road::SaveAs, Road::CloseYes, Road::ExitYes};
    int n = 0;
    for (const Case& c : cases)
        for (const UnitCase& u : kUnitCases) {
            const Road road = roads[static_cast<std::size_t>(n++) % std::size(roads)];
            SCOPED_TRACE(std::string(c.field) + " " + RoadName(road) + (u.unitSystem ? " SI" : " US") +
                         (u.otherUnit ? ", the other system's unit" : ""));
            RoundTripJourney j;
            j.OpenProject(u.unitSystem, [](Project& p) {
                for (int i = 1; i <= 3; ++i)
                    p.PipeDataRows[static_cast<std::size_t>(i)].Length =
                        p.PipeDataRows[static_cast<std::size_t>(i)].TotalEquivLength = 25;
            });
            if (::testing::Test::HasFatalFailure()) return;
            j.Bring("frmEEPipeData", "ToolEnterEditPipeData");
            ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
            const std::string box = std::string("txtGlobalNew") + c.field;
            const std::string selector = std::string("dimsoGlobalNew") + c.field;
            // The check opens the field's boxes and selectors.
            Journey::Click(j.FindVisible(QString::fromStdString("chkGlobalNew" + std::string(c.field))));
            if (u.otherUnit) {
                const Quantity& q = Quantities().at(c.quantity);
                for (const char* side : {"dimsoGlobalCurrent", "dimsoGlobalNew"})
                    EXPECT_TRUE(j.ChooseUnit("frmEEPipeData", (side + std::string(c.field)).c_str(), -1,
                                             u.unitSystem ? q.usName : q.siName));
            }
            forms::TextBox* current =
                j.Reveal("frmEEPipeData", ("txtGlobalCurrent" + std::string(c.field)).c_str(), -1);
            ASSERT_NE(current, nullptr);
            j.Enter(current, u.showsSI() ? c.siCurrent : c.usCurrent, true);
            forms::TextBox* b = j.Reveal("frmEEPipeData", box.c_str(), -1);
            ASSERT_NE(b, nullptr) << box;
            j.Enter(b, u.showsSI() ? c.siText : c.usText, true);
            j.dialogs.queueMessage(MsgResult::OK);  // "… changes made"
            Journey::Click(j.FindVisible(QStringLiteral("cmdPipeExecute")));
            EXPECT_EQ(j.Told("3 changes made"), 1) << (j.dialogs.records().empty() ? "" : j.dialogs.last().text);
            if (u.unitSystem == 1 && !u.otherUnit) j.Screenshot("round-trip-global-edit-si.png");
            j.Take(road, QApplication::focusWidget());
            const Project saved = ReadSavedProject(j.savedTo);
            const Box asBox{box.c_str(), -1, selector.c_str(), c.quantity, c.usText, c.siText, {}};
            const double expected = Expected(asBox, u);
            for (int pipe = 1; pipe <= 3; ++pipe)
                EXPECT_NEAR(c.stored(saved.PipeDataRows[static_cast<std::size_t>(pipe)]), expected,
                            std::max(1e-4, expected * 2e-6))
                    << "pipe " << pipe;
        }
}

// ---------------------------------------------------------------------------
// The density: one value in two windows

// The density box of a window, typed and left with Tab unless the road saves
// from inside it, and its list's "Light" (0.10 gpm/ft²).
void TypeDensity(RoundTripJourney& j, const char* window, const char* text, bool leave)
{
    j.Bring(window, window == std::string("frmGPD") ? "ToolGPD" : "ToolCalculation");
    forms::TextBox* box = j.Reveal(window, "txtMinimumDesiredDensity", -1);
    ASSERT_NE(box, nullptr) << window;
    j.Enter(box, text, leave);
}
void PickLightDensity(RoundTripJourney& j, const char* window)
{
    j.Bring(window, window == std::string("frmGPD") ? "ToolGPD" : "ToolCalculation");
    forms::TextBox* box = j.Reveal(window, "txtMinimumDesiredDensity", -1);
    ASSERT_NE(box, nullptr);
    Journey::Click(box->widget());
    QWidget* button = j.FindVisible(QStringLiteral("cmdMinDesiredDensity"));
    ASSERT_NE(button, nullptr);
    Journey::Click(button);
    Settle(50);
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    auto* rows = list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
    ASSERT_NE(rows, nullptr) << "the density list comes up";
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rows->topLevelItem(i);
        if (item->text(0).trimmed() != QLatin1String("Light")) continue;
        rows->scrollToItem(item);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(item).center());
        Settle(50);
        return;
    }
    FAIL() << "the density list shows Light";
}

// Whichever window the user last gave the density in, with the other one
// open, every road stores that density in both records, and both boxes show it.
TEST(RoundTripJourney, TheDensityEnteredLastIsSavedWhicheverWindowTookIt)
{
    struct Step {
        const char* window;
        const char* typed;  // none: "Light" picked from the list
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double expected;
    };
    const char* gpd = "frmGPD";
    const char* calc = "frmCalculation";
    const Case cases[] = {
        {"typed in the calculation window", {{calc, "0.15"}}, 0.15},
        {"picked in the calculation window", {{calc, nullptr}}, 0.10},
        {"typed in project data, then in the calculation window", {{gpd, "0.2"}, {calc, "0.15"}}, 0.15},
        {"typed in the calculation window, then in project data", {{calc, "0.15"}, {gpd, "0.25"}}, 0.25},
        {"picked in project data, then typed in the calculation window", {{gpd, nullptr}, {calc, "0.17"}}, 0.17},
    };
    const Road roads[] = {Road::CtrlSInBox, Road::SaveAs, Road::QuickPreviewThenSave, Road::CalculateThenSave};
    for (std::size_t n = 0; n < std::size(cases); ++n)
        for (std::size_t r = 0; r < std::size(roads); ++r) {
            // Every case by every road would repeat one path: each case meets
            // every other road, the cases in turn starting from the first or the second.
            if ((n + r) % 2 != 0) continue;
            const Case& c = cases[n];
            const Road road = roads[r];
            SCOPED_TRACE(std::string(c.what) + ", " + RoadName(road));
            RoundTripJourney j;
            // A density needs an area to spread over when it is calculated.
            j.OpenProject(0, [](Project& p) {
                p.SystemData.AreaOfSprinklerOperation = 1500;
                p.PipeDataRows[3].EndSprinklerArea = 130;
            });
            if (::testing::Test::HasFatalFailure()) return;
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                const Step& step = c.steps[i];
                const bool last = i + 1 == c.steps.size();
                if (step.typed)
                    TypeDensity(j, step.window, step.typed, !(last && road == Road::CtrlSInBox));
                else
                    PickLightDensity(j, step.window);
            }
            QWidget* focused = QApplication::focusWidget();
            if (road == Road::CtrlSInBox && c.steps.back().typed) {
                forms::TextBox* box = j.TextBoxIn(c.steps.back().window, "txtMinimumDesiredDensity");
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->hasFocus()) << "Ctrl+S is pressed in the box it was typed in";
                focused = box->widget();
            }
            j.Take(road, focused);
            const Project saved = ReadSavedProject(j.savedTo);
            EXPECT_NEAR(saved.SystemData.MinimumDesiredDensity, c.expected, 1e-6);
            EXPECT_NEAR(saved.CalculationData.MinDesiredDensity, c.expected, 1e-6);
            for (const char* window : {gpd, calc}) {
                forms::TextBox* box = j.TextBoxIn(window, "txtMinimumDesiredDensity");
                ASSERT_NE(box, nullptr) << window;
                EXPECT_NEAR(TextToDouble(box->Text()), c.expected, 1e-6) << window << " shows " << box->Text();
            }
        }
}

// ---------------------------------------------------------------------------
// A generated network is what the save writes

struct Pipe {
    std::string beg, end;
};
std::vector<Pipe> SavedPipes(const Project& p)
{
    std::vector<Pipe> out;
    for (int i = 1; i <= MaxPipes; ++i) {
        const PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        if (Trim(r.BegNode).empty() && Trim(r.EndNode).empty()) continue;
        out.push_back({Trim(r.BegNode), Trim(r.EndNode)});
    }
    return out;
}

// A tree or grid made in a new project, or over an open one whose network
// it replaces, and saved at once (or after a quick preview), before its Pipe
// Data tab is shown: the file holds the made network, its feed pipe first,
// and nothing of the network it replaced.
TEST(RoundTripJourney, AGeneratedNetworkIsWhatTheSaveWrites)
{
    struct Case {
        const char* what;
        bool grid;
        bool overOpenProject;  // else File New
        bool previewFirst;
    };
    const Case cases[] = {
        {"tree in a new project", false, false, false},
        {"grid in a new project", true, false, false},
        {"tree replacing an open project's network", false, true, false},
        {"grid replacing an open project's network, previewed first", true, true, true},
        {"tree in a new project, previewed first", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoundTripJourney j;
        if (c.overOpenProject) {
            j.OpenProject(0, [](Project& p) {
                // Two pipes 500 to 600 and 600 to 700 stand in for the old network.
                for (int i = 1; i <= 3; ++i) {
                    PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
                    r.BegNode = i == 3 ? "" : std::to_string(400 + 100 * i);
                    r.EndNode = i == 3 ? "" : std::to_string(500 + 100 * i);
                    if (i == 3) r.Active = 0;
                }
                p.PipeDataRows[2].EndKFactor = "5.6";
                p.PipeCount = 2;
            });
        } else {
            j.Start();
            j.Main()->resize(1500, 1000);
            Settle();
            j.Press(Qt::Key_N);
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        }
        if (::testing::Test::HasFatalFailure()) return;
        j.Bring("frmEEPipeData", "ToolEnterEditPipeData");
        ASSERT_TRUE(c.grid ? j.TypeGridBuilderExample() : j.TypeTreeBuilderExample());
        // Over a network: "No" replaces it.
        if (c.overOpenProject) j.dialogs.queueMessage(MsgResult::No);
        Journey::Click(j.FindVisible(QString::fromLatin1(c.grid ? "cmdGridCreation" : "cmdTreeCreation")));
        Settle(50);
        if (c.previewFirst) {
            j.dialogs.queueMessage(MsgResult::OK);  // the network is new since the last calculation
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
            Settle(50);
        }
        if (!c.overOpenProject) {
            j.savedTo = j.home / "MADE.qlw";
            j.dialogs.queueFile(j.savedTo.string());
        }
        j.Press(Qt::Key_S);
        const Project saved = ReadSavedProject(j.savedTo);
        const std::vector<Pipe> pipes = SavedPipes(saved);
        ASSERT_GT(pipes.size(), 10u);
        EXPECT_EQ(pipes[0].beg, "1");
        EXPECT_EQ(pipes[0].end, "2");
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            EXPECT_FALSE(pipes[i].beg.empty() || pipes[i].end.empty()) << "pipe " << i + 1 << " has both nodes";
            for (const char* old : {"500", "600", "700"})
                EXPECT_TRUE(pipes[i].beg != old && pipes[i].end != old)
                    << "pipe " << i + 1 << " " << pipes[i].beg << "-" << pipes[i].end << " is of the old network";
        }
        EXPECT_EQ(static_cast<std::size_t>(saved.PipeCount), pipes.size());
    }
}

}  // namespace
}  // namespace quella::testing
