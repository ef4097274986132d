// The project's own words and figures, as a user meets them: our run messages
// in the discharge type's words and the session's units, the autosizing note
// as written, a converted older project that counts as saved, Report Options
// with no project behind it, and the inflow pressure a Supply run was given.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "engine/headless_run.h"
#include "platform/pagecanvas/qt/page_view.h"

#include "platform/dialogs/dialog_service.h"
#include "project/olderformat.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// A stored engine case, made a project of that discharge type saved in that
// unit system, in the user's folder.
fs::path CaseAs(Journey& j, const char* name, const char* discharge, int unitSystem)
{
    Project p = ReadSavedProject(fs::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / name);
    p.SystemData.PrimaryTypeOfDischarge = discharge;
    ProgramState s;
    s.UnitSystem = static_cast<std::int16_t>(unitSystem);
    const fs::path file = j.ProjectsFolder() / name;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok) << file;
    return file;
}

// Heads 100 ft above a 20 psi supply: the message names the lowest head in the
// words of the project's discharge type, its pressure in the session's unit.
TEST(ProjectWordsJourney, TheSupplyReachMessageSpeaksTheProjectsWordsAndUnits)
{
    const struct {
        const char* discharge;
        int unitSystem;
        const char* message;
    } cases[] = {
        // The lowest head at -23.303 psi (shown -23.30) is at -160.67 kPa.
        {"Hose", 1,
         "The supply cannot reach 12 of the 12 open hoses, which do not flow: the lowest is at node 1011, at a "
         "calculated pressure of -160.67 kPa."},
        {"Hose", 0,
         "The supply cannot reach 12 of the 12 open hoses, which do not flow: the lowest is at node 1011, at a "
         "calculated pressure of -23.30 psi."},
        {"Sprinkler", 1,
         "The supply cannot reach 12 of the 12 open sprinklers, which do not flow: the lowest is at node 1011, at a "
         "calculated pressure of -160.67 kPa."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.discharge) + (c.unitSystem ? " SI" : " US"));
        Journey j;
        j.Start();
        j.Open(CaseAs(j, "heads-100ft-above-a-20psi-supply.qlw", c.discharge, c.unitSystem));
        j.dialogs.queueMessage(MsgResult::OK);
        j.Calculate();
        const auto told = j.dialogs.messageTexts();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), std::string(c.message) +
                                   "  The calculation has failed: please check the inflow node and the network.");
    }
}

// The autosizing note reads the same, to its last word, under the calculation
// window's sizing tab and in a pipe row's diameter list.
TEST(ProjectWordsJourney, TheAutosizingNoteEndsInItsOwnWordsInBothPlaces)
{
    const QString ending = QStringLiteral(
        "Note that the autosizing feature can cause calculation difficulty, use with caution. Optimization of pipe "
        "sizing is generally best performed by manual specification.");
    Journey j;
    j.Start();
    j.Main()->resize(1400, 900);
    j.Open(WriteChain(j.ProjectsFolder() / "Chain.qlw", 3));

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    ASSERT_TRUE(j.ClickTab("frmCalculation", QStringLiteral("Pipe Sizing/Constraints")));
    auto* note = j.FindVisible<QLabel>(QStringLiteral("lblAutosizing"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().endsWith(ending)) << note->text().toStdString();

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    forms::TextBox* diameter = j.TextBoxIn("frmEEPipeData", "txtPipeDiameter", 1);
    ASSERT_NE(diameter, nullptr);
    Journey::Click(diameter->widget());
    Journey::Click(j.FindElement(QStringLiteral("cmdPipeDiameter"), 1));
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    ASSERT_NE(list, nullptr) << "the diameter list opens";
    auto* description = list->findChild<QLabel*>(QStringLiteral("lblHelpDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->text().trimmed().endsWith(ending)) << description->text().toStdString();
    Journey::Key(Qt::Key_Escape);
}

// An older project converted and saved under the name the command asks for is
// saved: closing it at once asks nothing, though the project data window
// filled in the date and its other defaults as it showed.
TEST(ProjectWordsJourney, AConvertedOlderProjectSavedUnderItsNewNameClosesWithoutAQuestion)
{
    Journey j;
    j.Start();
    Project chain = ReadSavedProject(WriteChain(j.home / "Chain.qlw", 3));
    const fs::path older = j.ProjectsFolder() / "PLANT.qlr";
    {
        std::ofstream out(older, std::ios::binary);
        out << ExportDosProjectFile(chain, ProgramState{});
    }
    const fs::path converted = j.ProjectsFolder() / "PLANT.qlw";
    j.dialogs.queueFile(older.string());
    j.dialogs.queueFile(converted.string());
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolOpenDosQUELLAProject")));
    ASSERT_TRUE(fs::exists(converted));
    ASSERT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr) << "the project data window shows";
    EXPECT_EQ(ReadSavedProject(converted).PipeCount, 3);

    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    EXPECT_EQ(j.Told("The project file has changed."), 0) << "closing asked to save";
}

// Report Options left open over File Close: Refresh composes and Print Reports
// prints nothing until a project is open again, and then they serve it.
TEST(ProjectWordsJourney, ReportOptionsComposesAndPrintsNothingWithoutAProject)
{
    Journey j;
    j.Start();
    j.Main()->resize(1400, 900);
    const fs::path file = WriteChain(j.ProjectsFolder() / "Chain.qlw", 3);
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmReportOptions"));
    ASSERT_NE(options, nullptr);
    const auto tool = [&](const char* name) { return options->findChild<QToolButton*>(QString::fromLatin1(name)); };
    const auto pages = [&] {
        auto* box = options->findChild<QComboBox*>(QStringLiteral("ToolPageNumber"));
        return box ? box->count() : -1;
    };
    ASSERT_GT(pages(), 0) << "the project's report is shown";

    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    ASSERT_TRUE(options->isVisible()) << "Report Options stays";
    const std::size_t asked = j.dialogs.records().size();
    for (const char* name : {"ToolRefresh", "ToolPrintReports", "ToolPreviewReports"}) {
        SCOPED_TRACE(name);
        QToolButton* button = tool(name);
        ASSERT_NE(button, nullptr);
        Journey::Click(button);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(pages(), 0) << "a report of no project was composed";
        EXPECT_EQ(j.dialogs.records().size(), asked) << "a printer was asked for";
        EXPECT_EQ(j.FindVisible(QStringLiteral("frmPreview")), nullptr);
    }

    j.Open(file);
    ASSERT_TRUE(tool("ToolRefresh")->isEnabled()) << "a project is open again";
    Journey::Click(tool("ToolRefresh"));
    EXPECT_GT(pages(), 0) << "Refresh composes the project open";
}

// A tree of eight lines of eight heads fed through a fire pump on its curve
// (110 psi at no flow, 105 at 500 gpm, 85 at 750), in a Supply run at 20 psi.
fs::path WritePumpedTree(const fs::path& file)
{
    Project p;
    MakeTreeProject(p, 8, 8, false);
    const int n = p.PipeCount;
    for (int i = n; i >= 1; --i)
        p.PipeDataRows[static_cast<std::size_t>(i + 1)] = p.PipeDataRows[static_cast<std::size_t>(i)];
    PipeDataRow& pump = p.PipeDataRows[1];
    pump = p.PipeDataRows[2];
    pump.BegNode = "100";
    pump.EndNode = "1";
    pump.Material = MaterialFirePump;
    pump.MeterLoss = -4.0f;
    pump.Diameter = 0;
    pump.DiameterGiven = 0;
    pump.Length = 0;
    pump.FittingCounts = {};
    pump.StdFittings.clear();
    pump.BegIsInflow = 1;
    p.PipeDataRows[2].BegIsInflow = 0;
    p.PipeCount = static_cast<std::int16_t>(n + 1);
    CalculationRecord& cd = p.CalculationData;
    cd.PumpCoefficients = {110, 0.0366667, -0.0000933333, 0, 0};
    cd.DemandMode = 0;
    cd.SupplyMode = -1;
    cd.InflowResidualPressure[0] = 20;
    ProgramState s;
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok) << file;
    return file;
}

// A Supply run through a pump on its curve: the calculation window's
// "Specified" inflow pressure is the 20 psi given, as the report prints it.
TEST(ProjectWordsJourney, ASupplyRunThroughAPumpOnItsCurveShowsThePressureGiven)
{
    Journey j;
    j.Start();
    j.Main()->resize(1400, 900);
    j.Open(WritePumpedTree(j.ProjectsFolder() / "PUMPTREE.qlw"));
    const std::size_t told = j.dialogs.messageTexts().size();
    j.Calculate();
    ASSERT_EQ(j.dialogs.messageTexts().size(), told) << j.dialogs.messageTexts().back();
    auto* label = j.FindVisible<QLabel>(QStringLiteral("lblMinReqdResidPressAtSysInflowNodeLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Specified Resid Press At Sys Inflow Node:");
    forms::TextBox* shown = j.TextBoxIn("frmCalculation", "txtMinReqdResidPressAtSysInflowNode");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text(), "20.000");

    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolPreview")));
    QWidget* preview = j.FindVisible(QStringLiteral("frmPreview"));
    auto* view = preview ? preview->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview")) : nullptr;
    ASSERT_TRUE(view && view->document());
    std::string report;
    for (int page = 1; page <= view->document()->PageCount(); ++page) report += view->document()->PageText(page);
    EXPECT_NE(report.find("Specified Residual Pressure At System Inflow Node:\n20.00\npsi"), std::string::npos);
}

}  // namespace
}  // namespace quella::testing
