// Calculations through the windows as the program joins them: the main window
// with the project data, pipe data, fire pump, node editor and calculation
// windows, driven with the real controls. A sized pipe stays sized across a
// save, a pump row hands its curve to the run, and a new project inherits no
// run flag of the one before it.
#include "app_fixture.h"

#include "app/services/control_walk.h"
#include "app/windows/calculation_join.h"
#include "app/windows/data_window_joins.h"
#include "app/windows/pipe_data_link.h"
#include "app/windows/service_links.h"
#include "platform/forms/buttons.h"
#include "platform/forms/textbox.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "pump/fire_pump_window.h"
#include "pump/pump_database_host.h"
#include "units/dimso_server.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace quella {
namespace {

using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

constexpr const char* SizingQuestion =
    "There are some pipe sections for which you did not specify diameters for them.";
constexpr const char* SizingLimits = "There are some pipe sections for which you asked the program to size";

// The windows of the program joined to its main window, as the composition joins them.
struct Composition {
    explicit Composition(const TempFolder& root)
        : run(root, {}, FormMenuHandlers(screen)), server(DimsoServer::Create(QUELLA_SOURCE_DATA_DIR)),
          units(*server, QUELLA_SOURCE_DATA_DIR)
    {
        InitFieldAttributes(run.fieldAttributes);
        InitDefaultColors(fieldColors);
        colors.SetUp(run.settings);
        MainWindow& main = *run.main;
        services = std::make_unique<ServiceWindows>(ServiceContext{run.screen, run.dialogs, run.settings, colors,
                                                                   run.state, run.project, run.session, run.globals,
                                                                   flags},
                                                    main);
        services->Join();
        FirePumpWindow::Links pump;
        pump.mainWindow = [&main] { return &main.form(); };
        pump.joinUnitList = [&main](UnitSwitchWindow* w) { main.JoinUnitSwitchList(w); };
        pump.leaveUnitList = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
        firePump = std::make_unique<FirePumpWindow>(
            FirePumpWindow::Context{run.screen, run.dialogs, run.project, run.state, flags, units, run.fieldAttributes,
                                    run.globals.ProgramFolder},
            std::move(pump));
        main.RegisterDataWindow(ToolCommand::PumpDatabase, std::make_unique<PumpDatabaseHost>(*firePump));
        const DataWindowJoin base{run.screen, run.dialogs, run.state, run.fieldAttributes, fieldColors, units, colors};
        ProjectDataWindowLink& projectData =
            JoinProjectDataWindow(main, {base, run.project, run.session, flags, followers});
        pipedata::PipeDataContext pd{run.screen,      run.dialogs,          run.settings, run.project, run.state,
                                     flags,           run.pipeLibrary,      run.fieldAttributes, &units, &colors, {}};
        pd.links.leftForAnotherWindow = [this] { return run.main->IsDataWindowForm(run.screen.ActiveForm()); };
        pd.links.rebuildEngineTables =
            EngineTablesRebuild(run.project, run.state, run.dialogs, run.globals.ProgramFolder);
        PipeDataWindowLink& pipeData = JoinPipeDataWindow(main, std::move(pd), followers);
        JoinFirePumpToPipeData(pipeData, *firePump);
        firePump->SetPipeRowsView(&PipeDataPumpRows(pipeData));
        JoinNodeEditor(main, {base, run.settings, run.project, pipeData});
        JoinCalculationWindow({main, run.dialogs, run.project, run.state, run.session, flags, run.fieldAttributes,
                               fieldColors, colors, units, run.globals.ProgramFolder, projectData, pipeData,
                               followers, nullptr});
        main.Show();
        Pump();
    }
    ~Composition()
    {
        run.main.reset();
        Pump();
    }

    forms::Form* Child(const std::string& name)
    {
        for (forms::Form* f : run.main->form().children())
            if (f && f->Name() == name && f->isLoaded()) return f;
        return nullptr;
    }
    template <class T>
    T* Control(forms::Form& form, const std::string& name, int index = -1)
    {
        for (forms::Control* c : EveryControl(form))
            if (c->Name() == name && (index < 0 || c->Index() == index))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    forms::TextBox& RowBox(const char* name, int row)
    {
        forms::Form* f = Child("frmEEPipeData");
        EXPECT_NE(f, nullptr);
        forms::TextBox* b = Control<forms::TextBox>(*f, name, row);
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    // Calculate on the calculation window, as the user clicks it.
    void Calculate()
    {
        run.main->DispatchTool("ToolCalculation");
        Pump();
        forms::Form* f = Child("frmCalculation");
        ASSERT_NE(f, nullptr);
        auto* button = Control<forms::CommandButton>(*f, "cmdCalculation");
        ASSERT_NE(button, nullptr);
        button->Click();
        Pump();
    }
    int Count(const std::string& start) const
    {
        const auto texts = run.dialogs.messageTexts();
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }));
    }
    void Shot(const char* name)
    {
        if (const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR"))
            run.main->form().widget()->window()->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }

    forms::Screen screen;
    ProgramRun run;
    std::shared_ptr<DimsoServer> server;
    DimsoModule units;
    FieldColors fieldColors;
    bool showDefault = true;
    ColorHandler colors{showDefault};
    UnitSwitchFlags flags;
    ProjectDataFollowers followers;
    std::unique_ptr<ServiceWindows> services;
    std::unique_ptr<FirePumpWindow> firePump;
};

// A riser from the inflow node 1 to node 2 and two branches to the sprinklers
// 3 and 4 (K 5.6), material 4; `sized` leaves the diameter of the branch 2-4 to
// the calculation, whose limits `limits` gives.
std::filesystem::path WriteProject(const std::filesystem::path& file, bool sized, bool limits, bool pump = false)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    p.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    p.SystemData.DefaultKFactor = 5.6f;
    p.SystemData.DefaultPipeMaterial = 4;
    int slot = 0;
    auto row = [&](const char* b, const char* e, float diameter, float length, const char* endK) -> PipeDataRow& {
        PipeDataRow& r = p.PipeDataRows[++slot];
        r.BegNode = b;
        r.EndNode = e;
        r.BegKFactor = "None";
        r.EndKFactor = endK;
        r.BegElevation = 0;
        r.EndElevation = 0;
        r.Active = -1;
        r.Material = 4;
        r.Diameter = diameter;
        r.DiameterGiven = -1;
        r.Length = length;
        return r;
    };
    if (pump) {
        row("1", "5", 2, 10, "None").BegIsInflow = 1;
        row("5", "2", 2, 20, "None");
    } else {
        row("1", "2", 2, 20, "None").BegIsInflow = 1;
    }
    row("2", "3", 1, 10, "5.6");
    PipeDataRow& last = row("2", "4", 1, 15, "5.6");
    if (sized) {
        last.Diameter = 0;
        last.DiameterGiven = 0;
    }
    p.PipeCount = static_cast<std::int16_t>(slot);
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = -1;
    cd.SupplyMode = 0;
    cd.MinHMDPressure = 7;
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.0005;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
    cd.MaxAllowableWaterVelocity = limits ? 20 : 0;
    cd.MaxAllowableFrictionLoss = 0;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink));
    return file;
}

PipeDataRow SavedPipe(const std::filesystem::path& file, int pipe)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    QuietMessageSink sink;
    EXPECT_TRUE(ReadProjectFile(p, s, file, sink));
    return p.PipeDataRows[pipe];
}

TEST(AfterCalculationJourney, ASizedPipeIsSizedAgainAfterASave)
{
    TempFolder root;
    Composition c(root);
    const auto file = WriteProject(root / "SIZED.qlw", true, true);
    c.run.main->Files().OpenDroppedFiles({file.string()});
    Pump();
    c.run.main->DispatchTool("ToolEnterEditPipeData");
    Pump();

    c.run.dialogs.queueMessage(MsgResult::Yes);
    c.Calculate();
    EXPECT_EQ(c.Count(SizingQuestion), 1);
    EXPECT_EQ(c.run.state.CalculationError, 0) << c.run.dialogs.messageTexts().back();
    const float sized = c.run.project.PipeDataRows[3].Diameter;
    EXPECT_GT(sized, 0);
    EXPECT_EQ(c.run.project.PipeDataRows[3].DiameterGiven, 0);
    EXPECT_EQ(c.RowBox("txtPipeDiameter", 3).BackColor(), pipedata::ColorRed);

    // The sized pipe's row is the current one when File Save commits the window.
    forms::TextBox& elevation = c.RowBox("txtBElevation", 3);
    QTest::mouseClick(elevation.widget(), Qt::LeftButton);
    Pump();
    c.run.main->Files().FileSave();
    Pump();
    EXPECT_EQ(SavedPipe(file, 3).DiameterGiven, 0);
    EXPECT_EQ(c.run.project.PipeDataRows[3].DiameterGiven, 0);

    c.run.dialogs.queueMessage(MsgResult::Yes);
    c.Calculate();
    EXPECT_EQ(c.Count(SizingQuestion), 2) << "the pipe is sized again";
    EXPECT_EQ(c.run.state.CalculationError, 0);
    EXPECT_FLOAT_EQ(c.run.project.PipeDataRows[3].Diameter, sized);
}

TEST(AfterCalculationJourney, ARefusedSizingRunLeavesNothingToTheNextProject)
{
    TempFolder root;
    Composition c(root);
    // The first project asks to size a pipe but gives no sizing limit: the run is refused.
    c.run.main->Files().OpenDroppedFiles({WriteProject(root / "ASKED.qlw", true, false).string()});
    Pump();
    c.run.dialogs.queueMessage(MsgResult::Yes);
    c.Calculate();
    EXPECT_EQ(c.Count(SizingQuestion), 1);
    EXPECT_EQ(c.Count(SizingLimits), 1);
    EXPECT_EQ(c.run.state.CalculationError, 1);

    // Every diameter given, no limits: nothing to size, nothing to refuse.
    c.run.dialogs.queueMessage(MsgResult::No);  // the save question of the first project
    c.run.main->Files().OpenDroppedFiles({WriteProject(root / "GIVEN.qlw", false, false).string()});
    Pump();
    c.Calculate();
    EXPECT_EQ(c.Count(SizingLimits), 1) << "no sizing message for the second project";
    EXPECT_EQ(c.run.state.CalculationError, 0);
    EXPECT_NE(c.run.project.NodeTable[1].Pressure, 0);
}

TEST(AfterCalculationJourney, NewOpenAndCloseStartWithoutRunFlags)
{
    TempFolder root;
    Composition c(root);
    const auto file = WriteProject(root / "GIVEN.qlw", false, false);
    const std::function<void()> commands[] = {
        [&] { c.run.main->Files().FileNew(); },
        [&] { c.run.main->Files().OpenDroppedFiles({file.string()}); },
        [&] { c.run.main->Files().FileClose(); },
    };
    int n = 0;
    for (const auto& command : commands) {
        ProgramState& s = c.run.state;
        s.AutoSizeRequested = -1;
        s.PumpCurveActive = -1;
        s.CalculationError = 1;
        s.CalculationCancelled = 1;
        c.run.dialogs.queueMessage(MsgResult::No);
        command();
        Pump();
        EXPECT_EQ(s.AutoSizeRequested, 0) << n;
        EXPECT_EQ(s.PumpCurveActive, 0) << n;
        EXPECT_EQ(s.CalculationError, 0) << n;
        EXPECT_EQ(s.CalculationCancelled, 0) << n;
        ++n;
    }
}

TEST(AfterCalculationJourney, ATypedPumpOpensTheFirePumpWindowWhoseCurveTheRunUses)
{
    TempFolder root;
    Composition c(root);
    c.run.main->Files().OpenDroppedFiles({WriteProject(root / "PUMP.qlw", false, false, true).string()});
    Pump();
    c.run.main->DispatchTool("ToolEnterEditPipeData");
    Pump();

    // "P" typed over the material of the pipe 5-2.
    forms::TextBox& material = c.RowBox("txtPipeMaterial", 2);
    QTest::mouseClick(material.widget(), Qt::LeftButton);
    Pump();
    material.setSelStart(0);
    material.setSelLength(static_cast<int>(material.Text().size()));
    QTest::keyClick(material.widget(), 'p');
    Pump();
    EXPECT_EQ(material.Text(), "P");
    ASSERT_TRUE(c.firePump->IsOpen());
    EXPECT_FALSE(c.firePump->DatabaseMode());
    EXPECT_EQ(c.Child("frmFirePump"), &c.firePump->form()) << "a document window of the main window";
    EXPECT_EQ(c.firePump->Explanation().Caption().rfind("To apply a fire pump", 0), 0u);
    c.Shot("pump-apply-mode.png");

    // Three points of a curve, calculated, and OK.
    const char* flows[] = {"0", "150", "300"};
    const char* pressures[] = {"60", "55", "40"};
    for (int i = 0; i < 3; ++i) {
        for (auto [box, text] : {std::pair{&c.firePump->FlowBox(i), flows[i]}, {&c.firePump->PressureBox(i), pressures[i]}}) {
            QTest::mouseClick(box->widget(), Qt::LeftButton);
            box->setSelStart(0);
            box->setSelLength(static_cast<int>(box->Text().size()));
            QTest::keyClicks(box->widget(), text);
        }
    }
    c.firePump->CalculateButton().doClick();
    Pump();
    EXPECT_FALSE(c.firePump->Equation().Caption().empty());
    c.Shot("pump-curve-calculated.png");
    c.firePump->OKButton().doClick();
    Pump();
    EXPECT_FALSE(c.firePump->IsOpen());
    EXPECT_EQ(c.RowBox("txtMeterLoss", 2).Text(), "Curve");
    EXPECT_EQ(c.run.project.PipeDataRows[2].Material, MaterialFirePump);
    EXPECT_FLOAT_EQ(c.run.project.PipeDataRows[2].MeterLoss, -4.0f);
    EXPECT_NE(c.run.project.CalculationData.PumpCoefficients[0], 0);
    c.Shot("pump-row-curve.png");

    c.Calculate();
    EXPECT_EQ(c.run.state.CalculationError, 0) << c.run.dialogs.messageTexts().back();
    EXPECT_EQ(c.run.state.PumpCurveActive, 0);
    // The pump lifts the water: the node behind it stands above the inflow node.
    double inflow = 0, behind = 0;
    for (int i = 1; i <= c.run.project.NodeCount; ++i) {
        const NodeRecord& n = c.run.project.NodeTable[i];
        if (n.NodeNumber == InflowNodeNumber) inflow = n.Pressure;
        if (n.NodeNumber == 2) behind = n.Pressure;
    }
    EXPECT_GT(behind, inflow + 30);
    c.Shot("pump-calculated.png");
}

}  // namespace
}  // namespace quella
