// A fire pump typed into a new row of a saved network, as a user adds one: the
// row is stored as a pump row and calculates at once on its curve; a message
// about a pipe shows that pipe; the calculation window follows a moved inflow
// mark; a Supply run with the pump keeps the pressure typed at the inflow node.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/forms/control.h"
#include "platform/forms/textbox.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "reports/report_sections.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

// The pump curve of the three points 0/115, 500/100 and 750/70 (psi from gpm).
constexpr double PumpC0 = 115, PumpC1 = 0.03, PumpC2 = -0.00012;

// Six pipes of material 4 from the inflow node `riser` (1): riser to 2, cross
// main 2-3-4, branch lines 3-5, 4-6 and 2-7 to K 5.6 sprinklers. `pump`: a
// seventh row, the fire pump 100-1 on its curve, with the inflow mark on node 100.
std::filesystem::path WriteNetwork(const std::filesystem::path& file, bool pump, const char* riser = "1")
{
    TypedNetwork n;
    n.Row(riser, "2", 2, 10, "None");
    n.Row("2", "3", 2, 20, "None");
    n.Row("3", "4", 2, 10, "None");
    n.Row("3", "5", 1, 12, "5.6");
    n.Row("4", "6", 1, 12, "5.6");
    n.Row("2", "7", 1, 12, "5.6");
    if (pump) {
        PipeDataRow& r = n.Row("100", "1", 0, 0, "None");
        r.Material = MaterialFirePump;
        r.MeterLoss = -4.0f;
        r.DiameterGiven = 0;
        r.BegIsInflow = 1;
        n.project.CalculationData.PumpCoefficients = {PumpC0, PumpC1, PumpC2, 0, 0};
    } else {
        n.project.PipeDataRows[1].BegIsInflow = 1;
    }
    SetRunnableCalculation(n.project.CalculationData);
    return n.Write(file);
}

PipeDataRow SavedPipe(const std::filesystem::path& file, int pipe)
{
    return ReadSavedProject(file).PipeDataRows[static_cast<std::size_t>(pipe)];
}

struct PumpJourney : Journey {
    forms::TextBox* Row(const char* name, int row) { return TextBoxIn("frmEEPipeData", name, row); }
    void TypeOverBox(forms::TextBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        Click(box->widget());
        box->setSelStart(0);
        box->setSelLength(static_cast<int>(box->Text().size()));
        Type(text);
    }
    // The display row of the focused row box (0 for none).
    static int FocusedRow()
    {
        const forms::Control* c = forms::controlOf(QApplication::focusWidget());
        return c ? c->Index() : 0;
    }
    // The pipe data window's scroll bar moved to a pipe, as a user drags it:
    // the display row that shows the pipe, with the focus in it.
    int GoToPipe(int pipe)
    {
        auto* bar = FindVisible<QScrollBar>(QStringLiteral("scrPipe"));
        if (!bar) return 0;
        bar->setValue(pipe);
        Settle();
        return FocusedRow();
    }
    void PipeTool(const char* caption) { EXPECT_TRUE(ClickBandTool(QStringLiteral("Pipe Data"), caption)) << caption; }
    // A pump typed into display row r, from node `from` to node `to`, and its
    // curve laid through the three points (gpm, psi) and handed over with
    // "Close and use pump curve…".
    void TypePumpRow(int r, const char* from = "100", const char* to = "1",
                     const std::array<const char*, 3>& flows = {"0", "500", "750"},
                     const std::array<const char*, 3>& pressures = {"115", "100", "70"})
    {
        TypeOverBox(Row("txtBNodeNumber", r), QString::fromLatin1(from));
        TypeOverBox(Row("txtENodeNumber", r), QString::fromLatin1(to));
        TypeOverBox(Row("txtPipeMaterial", r), QStringLiteral("P"));
        QWidget* pump = FindVisible(QStringLiteral("frmFirePump"));
        ASSERT_NE(pump, nullptr) << "the fire pump window comes up";
        for (std::size_t i = 0; i < 3; ++i) {
            TypeOverBox(TextBoxIn("frmFirePump", "Text1", int(i)), QString::fromLatin1(flows[i]));
            TypeOverBox(TextBoxIn("frmFirePump", "Text2", int(i)), QString::fromLatin1(pressures[i]));
        }
        Click(pump->findChild<QPushButton*>(QStringLiteral("Calculate")));
        Click(pump->findChild<QPushButton*>(QStringLiteral("OKButton")));
        ASSERT_EQ(FindVisible(QStringLiteral("frmFirePump")), nullptr);
        EXPECT_EQ(Row("txtMeterLoss", r)->Text(), "Curve");
    }
    QWidget* CalculationForm() { return Find(QStringLiteral("frmCalculation")); }
    std::string CalcText(const char* name)
    {
        QWidget* calc = CalculationForm();
        if (!calc) return "<no window>";
        if (auto* l = calc->findChild<QLabel*>(QString::fromLatin1(name))) return l->text().trimmed().toStdString();
        if (auto* b = TextBoxIn("frmCalculation", name)) return b->Text();
        return "<no " + std::string(name) + ">";
    }
    // The calculation window's Supply mode at a typed inflow pressure, then Calculate.
    void CalculateSupply(const char* psi)
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        QWidget* calc = FindVisible(QStringLiteral("frmCalculation"));
        ASSERT_NE(calc, nullptr);
        Click(calc->findChild<QWidget*>(QStringLiteral("optSupplyMode")));
        TypeOverBox(TextBoxIn("frmCalculation", "txtInflowResidualPressure1"), QString::fromLatin1(psi));
        Click(calc->findChild<QPushButton*>(QStringLiteral("cmdCalculation")));
        Settle();
    }
    void CloseCalculationWindow()
    {
        QWidget* calc = CalculationForm();
        ASSERT_NE(calc, nullptr);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(calc->parentWidget()))
            frame->close();
        else
            calc->close();
        Settle();
    }
    std::string Messages() const
    {
        std::string all;
        for (const std::string& t : dialogs.messageTexts()) all += "[" + t + "] ";
        return all;
    }
    std::filesystem::path Folder() const { return home / "home"; }
    // The network of WriteNetwork saved under that name and opened with
    // Ctrl+O, its pipe rows in front.
    std::filesystem::path OpenNetwork(const char* name, bool pump, const char* riser = "1")
    {
        const auto file = Folder() / name;
        WriteNetwork(file, pump, riser);
        Open(file);
        EXPECT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
        return file;
    }
    // Add Pipe from row 1, the copy of the current pipe declined: the new pipe's row.
    int AddPipe()
    {
        Click(Row("txtBNodeNumber", 1)->widget());
        dialogs.queueMessage(MsgResult::No);
        PipeTool("Add Pipe");
        return FocusedRow();
    }
    // With QUELLA_SCREENSHOT_DIR set: the previewed report printed there as a
    // PDF file of that name with File > Print, for a look at its pages.
    void KeepReportPdf(const char* name)
    {
        const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
        if (!dir) return;
        QueuePrintToPdfFile((std::filesystem::path(dir) / name).string());
        EXPECT_TRUE(TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    }
    // The network of WriteNetwork from node 100, the pump 200-100 typed into
    // a new row on the curve 0/110, 500/105, 750/85 and the inflow mark on 200.
    std::filesystem::path OpenPumpedFromTwoHundred(const char* name)
    {
        const auto file = OpenNetwork(name, false, "100");
        const int r = AddPipe();
        EXPECT_GE(r, 1);
        TypePumpRow(r, "200", "100", {"0", "500", "750"}, {"110", "105", "85"});
        Click(Row("txtBNodeNumber", r)->widget());
        PipeTool("Mark Inflow Node");
        return file;
    }
};

// The way of the issue: Add Pipe (No), nodes 100 and 1, "P", three points and
// "Close and use pump curve…", then Calculate.
TEST(PumpRowJourney, APumpAddedToASavedNetworkIsStoredAsAPumpRowAndCalculatesAtOnce)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenNetwork("SIXPIPES.qlw", false);
    const int r = j.AddPipe();
    EXPECT_EQ(j.Told("Do you want to copy the values"), 1);
    ASSERT_GE(r, 1) << "the new pipe's row has the focus";
    j.TypePumpRow(r);
    // The supply enters ahead of the pump.
    j.Click(j.Row("txtBNodeNumber", r)->widget());
    j.PipeTool("Mark Inflow Node");

    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    EXPECT_EQ(j.CalcText("lblNumberOfFlowingSprinklers"), "3");

    j.Save();
    const PipeDataRow pump = SavedPipe(file, 7);
    EXPECT_EQ(pump.Material, MaterialFirePump);
    EXPECT_EQ(pump.MeterLoss, -4.0f) << "the pump works on its curve";
    EXPECT_GE(pump.Diameter, 0) << "a pump row holds no diameter marker";
    // The pipe row the add stored keeps no device loss.
    EXPECT_EQ(SavedPipe(file, 1).MeterLoss, 0.0f);
}

// A message about pipe 7 brings pipe 7 to the user, wherever the page stood.
TEST(PumpRowJourney, AMessageAboutAPipeShowsThatPipe)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenNetwork("SIXPIPES.qlw", false);
    const int r = j.AddPipe();
    ASSERT_GE(r, 1);
    // A pipe 7-8 without a length.
    j.TypeOverBox(j.Row("txtBNodeNumber", r), QStringLiteral("7"));
    j.TypeOverBox(j.Row("txtENodeNumber", r), QStringLiteral("8"));
    j.TypeOverBox(j.Row("txtPipeDiameter", r), QStringLiteral("1"));
    ASSERT_EQ(j.GoToPipe(1), 1);
    j.Click(j.Row("txtBElevation", 1)->widget());
    QWidget* form = j.FindVisible(QStringLiteral("frmEEPipeData"));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(PumpJourney::FocusedRow(), 1);

    j.dialogs.queueMessage(MsgResult::OK);
    j.Calculate();
    ASSERT_EQ(j.Told("PIPE SEGMENT 7 - 8 (PIPE 7) MUST HAVE A NON-ZERO LENGTH."), 1) << j.Messages();
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("Pipe 7 of"))) << form->windowTitle().toStdString();
    EXPECT_EQ(PumpJourney::FocusedRow(), r) << "the focus is in pipe 7's row";
    EXPECT_EQ(j.Row("txtBNodeNumber", PumpJourney::FocusedRow())->Text(), "7");
}

// With the calculation window open: the pump row deleted, typed again and its
// node 100 marked as the inflow node. The open window shows the mark, and the
// Supply run gives what the window reopened gives.
TEST(PumpRowJourney, AMovedInflowMarkReachesTheOpenCalculationWindow)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenNetwork("PUMPED.qlw", true);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    EXPECT_EQ(j.CalcText("lblSystemInflowNodeNumber"), "100");

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    const int r = j.GoToPipe(7);
    ASSERT_GE(r, 1);
    j.dialogs.queueMessage(MsgResult::Yes);  // Delete pipe number 7?
    j.PipeTool("Delete Pipe");
    ASSERT_EQ(j.Told("Delete pipe number 7?"), 1) << j.Messages();
    EXPECT_EQ(j.CalcText("lblSystemInflowNodeNumber"), "") << "no pipe is marked";
    // A look at the calculation window, and back to the rows: leaving rows
    // without an inflow node for another window warns.
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
    EXPECT_EQ(j.CalcText("lblSystemInflowNodeNumber"), "");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_EQ(j.GoToPipe(7), r);
    j.TypePumpRow(r);
    j.Click(j.Row("txtBNodeNumber", r)->widget());
    j.PipeTool("Mark Inflow Node");
    EXPECT_EQ(j.CalcText("lblSystemInflowNodeNumber"), "100") << "the open window follows the mark";

    const std::size_t told = j.dialogs.messageTexts().size();
    j.CalculateSupply("20");
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    const std::string flowing = j.CalcText("lblNumberOfFlowingSprinklers");
    const std::string flow = j.CalcText("txtDemandFlowAtSystemInflowNode");
    EXPECT_EQ(flowing, "3");
    EXPECT_GT(TextToDouble(flow), 0) << flow;

    j.CloseCalculationWindow();
    j.CalculateSupply("20");
    EXPECT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    EXPECT_EQ(j.CalcText("lblSystemInflowNodeNumber"), "100");
    EXPECT_EQ(j.CalcText("lblNumberOfFlowingSprinklers"), flowing);
    EXPECT_EQ(j.CalcText("txtDemandFlowAtSystemInflowNode"), flow) << "the reopened window's answer";
}

// Supply at 20 psi with the pump on its curve: the inflow node keeps the
// pressure typed, and the pump's discharge node has it plus the boost at the
// flow through the pump.
TEST(PumpRowJourney, SupplyWithAPumpKeepsThePressureTypedAtTheInflowNode)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenNetwork("PUMPED.qlw", true);
    const std::size_t told = j.dialogs.messageTexts().size();
    j.CalculateSupply("20");
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    j.Screenshot("pump-supply-solution.png");
    EXPECT_NEAR(TextToDouble(j.CalcText("txtMinReqdResidPressAtSysInflowNode")), 20.0, 0.0005);
    const double q = TextToDouble(j.CalcText("txtDemandFlowAtSystemInflowNode"));
    ASSERT_GT(q, 0);
    const double boost = PumpC0 + PumpC1 * q + PumpC2 * q * q;
    // The pump row shows its two nodes' pressures.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    const int r = j.GoToPipe(7);
    ASSERT_GE(r, 1);
    EXPECT_NEAR(TextToDouble(j.Row("txtBPressEstimate", r)->Text()), 20.0, 0.01);
    EXPECT_NEAR(TextToDouble(j.Row("txtEPressEstimate", r)->Text()), 20.0 + boost, 0.02);
}

// The Solution tab's supply pressure is the one the user gave, for a pump of
// constant boost as for one on its curve, with the pump at the inflow node and
// after a supply pipe of 8 in.
TEST(PumpRowJourney, TheSolutionTabShowsTheSupplyPressureGivenForEveryPump)
{
    struct Case {
        const char* what;
        bool curve;
        bool supplyPipe;
        const char* given;
    };
    const Case cases[] = {
        {"a constant boost at the inflow node", false, false, "40"},
        {"a constant boost after a supply pipe", false, true, "60"},
        {"a curve at the inflow node", true, false, "40"},
        {"a curve after a supply pipe", true, true, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PumpJourney j;
        j.Start();
        TypedNetwork n;
        if (c.supplyPipe) n.Row("200", "100", 8, 50, "None").BegIsInflow = 1;
        PipeDataRow& pump = n.Row("100", "1", 0, 0, "None");
        pump.Material = MaterialFirePump;
        pump.DiameterGiven = 0;
        pump.MeterLoss = c.curve ? PumpCurveMarker : 30.0f;
        if (!c.supplyPipe) pump.BegIsInflow = 1;
        n.project.CalculationData.PumpCoefficients = {PumpC0, PumpC1, PumpC2, 0, 0};
        n.Row("1", "2", 2, 10, "None");
        n.Row("2", "3", 1, 12, "5.6");
        n.Row("2", "4", 1, 12, "5.6");
        SetRunnableCalculation(n.project.CalculationData);
        j.Open(n.Write(j.Folder() / "BOOST.qlw"));
        const std::size_t told = j.dialogs.messageTexts().size();
        j.CalculateSupply(c.given);
        ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
        EXPECT_GT(TextToDouble(j.CalcText("txtDemandFlowAtSystemInflowNode")), 0);
        EXPECT_EQ(j.CalcText("txtMinReqdResidPressAtSysInflowNode"), std::string(c.given) + ".000");
    }
}

// The pump 200-100 fed at 20 psi: the window, the stored run and every page of
// the report give the pressure typed at the inflow node and one imbalance.
TEST(PumpRowJourney, SupplyWithAPumpPrintsThePressureGivenAndOneImbalance)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenPumpedFromTwoHundred("SEVEN.qlw");
    const std::size_t told = j.dialogs.messageTexts().size();
    j.CalculateSupply("20");
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    j.Screenshot("pump-200-supply-solution.png");
    EXPECT_EQ(j.CalcText("txtMinReqdResidPressAtSysInflowNode"), "20.000");
    const double q = TextToDouble(j.CalcText("txtDemandFlowAtSystemInflowNode"));
    EXPECT_GT(q, 0);

    // What the run stored, before a report refreshes any of it.
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_NEAR(saved.CalculationData.RequiredResidualPressure, 20.0, 0.0005);
    for (int k = 1; k <= saved.NodeCount; ++k)
        EXPECT_LT(std::fabs(saved.NodeTable[std::size_t(k)].FlowImbalance), 0.1)
            << "node " << saved.NodeTable[std::size_t(k)].NodeNumber;
    EXPECT_LT(std::fabs(saved.FinalImbalances[2]), 0.1);
    EXPECT_LT(std::fabs(saved.FinalImbalances[3]), 0.1);

    const std::string report = j.PreviewText();
    EXPECT_NE(report.find("Specified Residual Pressure At System Inflow Node:\n20.00\npsi"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Specified Inflow Node Residual\nPressure:\n20.00\npsi"), std::string::npos);
    j.KeepReportPdf("pump-supply-report.pdf");
}

// The same run's node groupings: the pump's water leaves the inflow node 200
// and arrives at its discharge node 100, from where the riser takes it on.
TEST(PumpRowJourney, TheNodeGroupingsShowThePumpsWaterAsItGoes)
{
    PumpJourney j;
    j.Start();
    j.OpenPumpedFromTwoHundred("SEVEN.qlw");
    const std::size_t told = j.dialogs.messageTexts().size();
    j.CalculateSupply("20");
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    const std::string report = j.PreviewText();
    const std::size_t from = report.find("Overall Node Groupings Output Data");
    ASSERT_NE(from, std::string::npos) << report;
    const std::string groups = report.substr(from, report.find("Overall Pipe Output Data", from) - from);
    // Row cells: node, other node, type group, flow (an arriving flow negative).
    EXPECT_NE(groups.find("\n100\n200\n0\n-"), std::string::npos) << "node 100 receives the pump's water\n" << groups;
    EXPECT_NE(groups.find("\n200\n100\n0\n1"), std::string::npos) << "the water leaves the inflow node 200";
    EXPECT_EQ(groups.find("\n200\n100\n0\n-"), std::string::npos) << "nothing arrives at the inflow node";
    EXPECT_NE(groups.find("\n100\n2\n0\n1"), std::string::npos) << "the riser takes the water on from node 100";
}

// The same network in Demand mode: the pump alone lifts the demand, so the
// supply must give less than nothing. The report says so, on the graph's page
// too, and the DXF graph keeps the sign.
TEST(PumpRowJourney, ADemandRunThePumpLiftsAloneSaysWhatTheSupplyMustGive)
{
    PumpJourney j;
    j.Start();
    const auto file = j.OpenPumpedFromTwoHundred("SEVEN.qlw");
    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();
    const double required = TextToDouble(j.CalcText("txtMinReqdResidPressAtSysInflowNode"));
    ASSERT_LT(required, 0) << "the pump gives more than the network needs";

    // The page's lines run on as one text: a long label wraps.
    std::string report = j.PreviewText();
    std::replace(report.begin(), report.end(), '\n', ' ');
    const std::string shown = FormatNumber(required, "##0.00");
    EXPECT_NE(report.find("Minimum Required Residual Pressure At System Inflow Node: " + shown + " psi"),
              std::string::npos)
        << shown;
    EXPECT_NE(report.find("Calculated Residual Pressure: " + shown + " psi"), std::string::npos);
    EXPECT_NE(report.find(NegativeDemandPointText), std::string::npos) << "the graph's page says where its point is";
    j.KeepReportPdf("pump-demand-report.pdf");

    const auto dxf = j.Folder() / "SEVEN.dxf";
    j.dialogs.queueFile(dxf.string());
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolDXF_Graph")));
    std::ifstream in(dxf, std::ios::binary);
    const std::string drawing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t line = drawing.find("DEMAND POINT DATA:");
    ASSERT_NE(line, std::string::npos);
    const std::string data = drawing.substr(line, drawing.find('\r', line) - line);
    const std::string gauge = data.substr(0, data.find(" GAUGE"));
    EXPECT_NE(gauge.find(" -" + std::to_string(static_cast<long>(std::lround(-required)))), std::string::npos) << data;
}

// A stored network of a 20 psi pump 5 -> 6 between a supply pipe from node 1
// and a riser to three heads, opened with Ctrl+O and calculated: the Solution
// grid and the report show the pump taking water in at node 5 at the pressure
// the supply pipe ends with and giving it out at node 6, 20 psi higher, where
// the riser starts, whichever way its rows were written.
void ExpectThePumpReadsFromItsSuctionToItsDischarge(const char* name)
{
    PumpJourney j;
    j.Start();
    const auto file = j.Folder() / name;
    std::filesystem::copy_file(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "order" / name, file);
    j.Open(file);
    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.Messages();

    // The grid: three lines a section, the begin node's above the end node's;
    // column 0 the node, 1 the device, 4 the pressure.
    auto* grid = j.FindVisible<QTableWidget>(QStringLiteral("MSFlexGridResults"));
    ASSERT_NE(grid, nullptr);
    auto cell = [grid](int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text().trimmed().toStdString() : std::string();
    };
    std::map<std::string, std::vector<std::string>> shownAt;  // node: the pressures shown beside it
    int pumpRow = 0;
    for (int row = 1; row + 1 < grid->rowCount(); row += 4) {
        if (cell(row, 1) == "Fire Pump") pumpRow = row;
        for (int end : {row, row + 1}) shownAt[cell(end, 0)].push_back(cell(end, 4));
    }
    ASSERT_NE(pumpRow, 0) << "the pump's section in the grid";
    EXPECT_EQ(cell(pumpRow, 0), "5");
    EXPECT_EQ(cell(pumpRow + 1, 0), "6");
    EXPECT_EQ(cell(pumpRow + 1, 1), "20.00 psi");
    EXPECT_EQ(cell(pumpRow, 4), "1.48");
    EXPECT_EQ(cell(pumpRow + 1, 4), "21.48");
    EXPECT_EQ(shownAt["5"], (std::vector<std::string>{"1.48", "1.48"})) << "the supply pipe ends at 1.48";
    EXPECT_EQ(shownAt["6"], (std::vector<std::string>{"21.48", "21.48"})) << "the riser starts at 21.48";

    // Quick Preview: the pump's two lines of the pipe output, each cell a
    // line of the page's text (node, device, elevation, pressure, flow): node
    // 5 at 1.48 psi, node 6 at 21.48 psi.
    const std::string report = j.PreviewText();
    EXPECT_NE(report.find("\n5\nFire Pump\n0.00\n1.48\n48.61\n6\n20.00 psi\n0.00\n21.48\n"), std::string::npos)
        << report;

    // The file keeps the solve's imbalances, not a pump taken the wrong way round.
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_LT(std::fabs(saved.FinalImbalances[2]), 0.01);
    EXPECT_LT(std::fabs(saved.FinalImbalances[3]), 0.01);
}

TEST(PumpRowJourney, ThePumpsTwoPressuresReadFromItsSuctionToItsDischarge)
{
    ExpectThePumpReadsFromItsSuctionToItsDischarge("pump-record-three-heads.qlw");
}

// The same network with every row written the other way round, the pump's
// 6 -> 5 among them.
TEST(PumpRowJourney, ThePumpsTwoPressuresReadFromItsSuctionToItsDischargeWithEveryRowTurned)
{
    ExpectThePumpReadsFromItsSuctionToItsDischarge("pump-record-three-heads-rows-flipped.qlw");
}

}  // namespace
}  // namespace quella::testing
