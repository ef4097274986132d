// The drawing import's tools on the main window: the exchange file read into a
// new project, and the assignment's message without an import.
#include <gtest/gtest.h>

#include <fstream>

#include "app/windows/drawing_import_link.h"
#include "app/windows/main_window.h"
#include "app_fixture.h"
#include "dwglink/core/assignment.h"

namespace quella::testing {
namespace {

using Kind = ScriptedDialogService::Kind;

struct ImportRun {
    explicit ImportRun(const TempFolder& root) : run(root)
    {
        link = JoinDrawingImport(*run.main, {run.dialogs, run.project, run.state, run.session, run.pipeLibrary,
                                             std::filesystem::path(run.globals.ProgramFolder), run.eventHome});
        run.main->Show();
        Pump();
    }
    ~ImportRun() { link.reset(); }
    ProgramRun run;
    std::unique_ptr<DrawingImportLink> link;
};

TEST(DrawingImportLink, TheAssignmentWithoutAnImportShowsItsMessage)
{
    TempFolder root;
    ImportRun r(root);
    r.run.dialogs.clearRecords();
    r.run.main->DispatchTool("CalculatedSizestoDWG");
    Pump();
    ASSERT_EQ(r.run.dialogs.records().size(), 1u);
    const auto& shown = r.run.dialogs.last();
    EXPECT_EQ(shown.kind, Kind::Message);
    EXPECT_EQ(shown.title, "Cannot assign calculated data");
    EXPECT_EQ(shown.text, AssignErrorText);
    EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
}

const char* const TwoPipes = "6,3,2,1,0,0\n1,0,0,0,\"\",\"N1\"\n2,0,10,0,\"\",\"N2\"\n3,1,10,0,\"A\",\"N3\"\n"
                             "\"PIPE\",\"P1\",1,2,0,2,20,0,1,0,0,0,0,0,0,\"\"\n"
                             "\"PIPE\",\"P2\",2,3,4,0,12,0,0,0,1,0,0,0,0,\"\"\n";

// The library's events: the file handed over is read inside the event, with
// the drawing's unit factor; ExportError shows the assignment's message.
TEST(DrawingImportLink, TheLibrarysEventsReadTheHandedOverFileAndReportAnExportError)
{
    TempFolder root;
    ImportRun r(root);
    const auto file = root / "handed.qta";
    std::ofstream(file, std::ios::binary) << TwoPipes;
    r.run.dialogs.clearRecords();
    const EventPasserRef passer = PublicFunctions(r.run.eventHome).CommonEventPasser();
    float factor = 0.0254f;
    std::string path = file.string();
    passer.TriggerFileImportFromAutocad(factor, path);
    Pump();
    for (const auto& rec : r.run.dialogs.records()) EXPECT_NE(rec.kind, Kind::Open);  // nothing asked
    EXPECT_EQ(r.run.project.PipeCount, 2);
    EXPECT_EQ(r.run.state.UnitSystem, 1);
    r.run.dialogs.clearRecords();
    passer.TriggerExportError();
    ASSERT_EQ(r.run.dialogs.records().size(), 1u);
    EXPECT_EQ(r.run.dialogs.last().title, "Cannot assign calculated data");
}

TEST(DrawingImportLink, TheToolReadsTheChosenFileIntoANewProject)
{
    TempFolder root;
    ImportRun r(root);
    const auto file = root / "plant.qta";
    std::ofstream(file, std::ios::binary) << TwoPipes;
    r.run.dialogs.clearRecords();
    r.run.dialogs.queueFile(file.string());
    r.run.main->DispatchTool("ToolOpenAutocadDatafile");
    Pump();
    ASSERT_FALSE(r.run.dialogs.records().empty());
    const auto& open = r.run.dialogs.records().front();
    EXPECT_EQ(open.kind, Kind::Open);
    EXPECT_EQ(open.title, "Open Autocad File...");
    EXPECT_EQ(open.filter, "Autocad File (*.qta)|*.qta");
    EXPECT_EQ(r.run.project.PipeCount, 2);
    EXPECT_EQ(r.run.project.PipeDataRows[2].EndKFactor.trimmed(), "5.65");
    EXPECT_EQ(r.run.project.PipeDataRows[1].AbsHandle.trimmed(), "P1");
    EXPECT_EQ(r.run.project.NodeCount, 3);
    EXPECT_TRUE(r.link->State().exchangeFile.empty());
}

}  // namespace
}  // namespace quella::testing
