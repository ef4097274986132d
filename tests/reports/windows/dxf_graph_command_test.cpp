// The DXF graph command: its save dialog, Cancel, the refusals and a failing write.
#include "reports/windows/dxf_graph_command.h"

#include "platform/dialogs/scripted_dialog_service.h"
#include "project/calculation_results.h"
#include "reports/report_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

namespace quella {
namespace {

// Reads the whole file in binary, so the comparison is byte for byte. A file that isn't there
// gives an empty string, which then fails against the expected contents.
std::string Bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DxfCommand : ::testing::Test {
    DxfCommand()
    {
        // The trailing slash is needed because the next line appends the file name directly. The
        // dialog's initialDir is expected without it.
        session.ProjectFolder = dir.path.string() + "/";
        session.ProjectFilePath = session.ProjectFolder + "Plant.qlw";
        SystemDataRecord& s = project.SystemData;
        s.TestStaticPressure[0] = 80;
        // A residual of 60 below the static 80 is a valid test; the refusal test raises it to 85
        // to break that.
        s.TestResidualPressure[0] = 60;
        s.TestFlowRate[0] = 1000;
        s.CalculatedResidualPressure = 50;
        s.CalculatedFlowRate = 800;
    }
    std::filesystem::path Target() const { return dir.path / "Plant.dxf"; }
    testing::ReportFolder dir;
    ScriptedDialogService dialogs{"QUELLA"};
    Project project;
    ProgramState state;
    ProjectSession session;
};

TEST_F(DxfCommand, ProposesTheProjectNameAndWritesTheDrawing)
{
    dialogs.queueFileCancel();
    RunDxfGraphCommand({dialogs, project, state, session});
    ASSERT_EQ(dialogs.records().size(), 1u);
    const auto& r = dialogs.records()[0];
    EXPECT_EQ(r.kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(r.title, "Save as Autocad DXF File...");
    EXPECT_EQ(r.defaultText, "Plant.dxf");
    EXPECT_EQ(r.initialDir, dir.path.string());
    EXPECT_EQ(r.filter, "Autocad DXF File (*.dxf)|*.dxf");
    EXPECT_TRUE(r.flags & FileFlags::OverwritePrompt);
    EXPECT_FALSE(std::filesystem::exists(Target())) << "Cancel writes nothing";

    dialogs.queueFile(Target().string());
    RunDxfGraphCommand({dialogs, project, state, session});
    // The expected bytes come from the same builder, so this checks that the command writes them
    // unchanged, not what the drawing looks like.
    EXPECT_EQ(Bytes(Target()), BuildSupplyDemandDxf(project.SystemData).bytes);
    EXPECT_EQ(dialogs.records().size(), 2u) << "nothing to tell";
}

// Wherever the project is, the dialog starts in its folder with its name, as
// its PDF file is offered; an untitled project's in the projects folder.
TEST_F(DxfCommand, OffersTheFileBesideTheProject)
{
    const std::string team = (dir.path / "team" / "site.a").string();
    // Dots elsewhere must survive: "site.a" stays whole in the folder and "v1.2.qlw" becomes
    // "v1.2.dxf", only the last extension being replaced.
    const struct {
        std::string projectFile, folder, name;
    } cases[] = {
        {team + "/Plant North.qlw", team, "Plant North.dxf"},
        {team + "/v1.2.qlw", team, "v1.2.dxf"},
        {session.ProjectFolder + "Untitled.hid", dir.path.string(), "Untitled.dxf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectFile);
        // ProjectFolder keeps its old value, so the first two folders can come only from the
        // project file's path.
        session.ProjectFilePath = c.projectFile;
        dialogs.queueFileCancel();
        RunDxfGraphCommand({dialogs, project, state, session});
        EXPECT_EQ(dialogs.records().back().initialDir, c.folder);
        EXPECT_EQ(dialogs.records().back().defaultText, c.name);
    }
}

TEST_F(DxfCommand, RefusalsAndFailuresAreToldAndWriteNothing)
{
    state.UnitSystem = 1;
    // An answer is queued although a refusal is expected: a command that went on to save would
    // create the target and fail the check below.
    dialogs.queueFile(Target().string());
    RunDxfGraphCommand({dialogs, project, state, session});
    EXPECT_EQ(dialogs.last().text, DxfMetricRefusal);
    EXPECT_FALSE(std::filesystem::exists(Target()));

    // The units go back to 0 first, so that the metric refusal can't hide the one for the
    // pressures.
    state.UnitSystem = 0;
    project.SystemData.TestResidualPressure[0] = 85;
    dialogs.queueFile(Target().string());
    RunDxfGraphCommand({dialogs, project, state, session});
    EXPECT_EQ(dialogs.last().text, DxfResidualAboveStatic);
    EXPECT_FALSE(std::filesystem::exists(Target()));

    project.SystemData.TestResidualPressure[0] = 60;
    {
        // The temporary stream closes at the end of the statement, so "kept" is on disk before the
        // folder is locked.
        std::ofstream(Target(), std::ios::binary) << "kept";
    }
    DxfGraphCommandContext ctx{dialogs, project, state, session};
    const bool root = ::geteuid() == 0;
    // Root ignores permission bits, so a read-only folder wouldn't stop the write; a writer
    // returning a default FileResult plays the failure instead.
    if (root)
        ctx.writer = [](const std::filesystem::path&, std::string_view) { return FileResult{}; };
    else
        ::chmod(dir.path.c_str(), 0555);
    dialogs.queueFile(Target().string());
    RunDxfGraphCommand(ctx);
    if (!root) ::chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(dialogs.last().text, "The DXF graph could not be written to " + Target().string() + ".");
    EXPECT_EQ(Bytes(Target()), "kept");
}

// After the run the graph is the run's: its hydrant test beside its demand
// point, whatever was typed since; answers whose inputs are unknown (read
// from a file saved after an input changed) give no demand point.
TEST_F(DxfCommand, DrawsTheRunsHydrantTestBesideItsDemandPoint)
{
    KeepRunInputs(project);
    // Copied before the edits below, so it holds the 80 and 60 the run was made with.
    const SystemDataRecord run = project.SystemData;
    project.SystemData.TestStaticPressure[0] = 130;
    project.SystemData.TestResidualPressure[0] = 90;
    state.InputsChanged = -1;
    dialogs.queueFile(Target().string());
    RunDxfGraphCommand({dialogs, project, state, session});
    EXPECT_EQ(Bytes(Target()), BuildSupplyDemandDxf(run).bytes);

    // Without the kept inputs the graph takes the present test, 130 and 90, and the expected
    // record has its demand flow and pressure set to zero.
    project.Run.reset();
    dialogs.queueFile(Target().string());
    RunDxfGraphCommand({dialogs, project, state, session});
    SystemDataRecord none = project.SystemData;
    none.CalculatedFlowRate = 0;
    none.CalculatedResidualPressure = 0;
    EXPECT_EQ(Bytes(Target()), BuildSupplyDemandDxf(none).bytes);
}

}  // namespace
}  // namespace quella
