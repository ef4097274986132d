// What the program opens when it starts, and what it asks when one project
// follows another: left untitled work, a project named on the command line,
// the new-project option, and projects nobody has touched yet.

#include "journeys/journey_fixture.h"

#include <QWindow>

#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* Offer = "Unsaved Temporary File Exists";
constexpr const char* SaveQuestion = "The project file has changed";

struct StartupOpenJourney : Journey {
    using Journey::Journey;

    std::string Title() const { return Main() ? Main()->windowTitle().toStdString() : std::string("<no main window>"); }
    // The pipe data window's caption, opened from the menu as a user does.
    std::string PipeDataCaption()
    {
        if (!FindVisible(QStringLiteral("frmEEPipeData"))) Trigger(QStringLiteral("ToolEnterEditPipeData"));
        QWidget* form = FindVisible(QStringLiteral("frmEEPipeData"));
        return form ? form->windowTitle().toStdString() : std::string("<no pipe data window>");
    }
    void Press(Qt::Key key)
    {
        Main()->activateWindow();
        QTest::keyClick(Main(), key, Qt::ControlModifier);
        Settle();
    }
    void Open(const fs::path& file)
    {
        dialogs.queueFile(file.string());
        Press(Qt::Key_O);
    }
    // Every message shown so far that contains `text`.
    std::vector<std::string> MessagesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& m : dialogs.messageTexts())
            if (m.find(text) != std::string::npos) found.push_back(m);
        return found;
    }
};

// A chain of pipes as the program saves it, with what it works out from the
// rows (each pipe's equivalent length, the inflow node) already in the file.
fs::path WriteSavedChain(const fs::path& file, int pipes)
{
    WriteChain(file, pipes);
    Project p;
    ProgramState s;
    QuietMessageSink sink;
    EXPECT_TRUE(ReadProjectFile(p, s, file, sink).ok) << file;
    for (int i = 1; i <= pipes; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        r.TotalEquivLength = r.Length;
    }
    p.RealFirstInflowNodeNumber = 1;
    p.CalculationData.InflowNodes[0] = 1;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok) << file;
    return file;
}

// The full path of Plant.qlw in the projects folder, as a file manager passes it.
std::string PlantOnTheCommandLine(const fs::path& home)
{
    return (Journey::ProjectsFolderIn(home) / "Plant.qlw").string();
}

// Ends the program as a user would: File > Exit, or the main window's close button.
void EndTheProgram(StartupOpenJourney& j, bool byMenu)
{
    if (byMenu)
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    else {
        // The close button's request, as the platform delivers it to the window.
        ASSERT_NE(j.Main()->windowHandle(), nullptr);
        j.Main()->windowHandle()->close();
        Settle();
    }
}

TEST(StartupOpenJourney, LeftUntitledWorkIsOfferedBeforeTheNamedProjectAndDeclinedGoesOnlyAtExit)
{
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "File > Exit" : "close button");
        StartupOpenJourney j(PlantOnTheCommandLine);
        const fs::path plant = WriteSavedChain(j.ProjectsFolder() / "Plant.qlw", 2);
        const fs::path untitled = WriteSavedChain(j.ProjectsFolder() / "Untitled.tmp", 3);
        std::vector<std::string> titleAtOffer;
        j.dialogs.onMessage = [&](const ScriptedDialogService::Record& m) {
            if (m.title == Offer) titleAtOffer.push_back(j.Title());
        };
        j.dialogs.queueMessage(MsgResult::Cancel);
        j.Start();
        j.dialogs.onMessage = nullptr;

        ASSERT_FALSE(j.dialogs.records().empty());
        EXPECT_EQ(j.dialogs.records()[0].title, Offer);
        EXPECT_EQ(j.dialogs.records()[0].buttons, MsgButtons::OKCancel);
        EXPECT_EQ(titleAtOffer, std::vector<std::string>{"QUELLA"}) << "the offer comes before any project opens";
        EXPECT_EQ(j.dialogs.records().size(), 1u) << j.dialogs.last().text;
        EXPECT_EQ(j.Title(), "Quella - PLANT.QLW");
        EXPECT_NE(j.PipeDataCaption().find("2 Pipes Defined"), std::string::npos) << j.PipeDataCaption();
        EXPECT_TRUE(fs::exists(untitled)) << "declined work stays until the program ends";

        EndTheProgram(j, byMenu);
        EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
        EXPECT_FALSE(fs::exists(untitled));
        EXPECT_TRUE(fs::exists(plant));
        EXPECT_TRUE(j.MessagesWith(SaveQuestion).empty()) << j.MessagesWith(SaveQuestion).front();
    }
}

TEST(StartupOpenJourney, LeftUntitledWorkAcceptedAtStartIsTheOpenProjectWithItsPipes)
{
    StartupOpenJourney j(PlantOnTheCommandLine);
    WriteSavedChain(j.ProjectsFolder() / "Plant.qlw", 2);
    const fs::path untitled = WriteSavedChain(j.ProjectsFolder() / "Untitled.tmp", 3);
    j.dialogs.queueMessage(MsgResult::OK);
    j.Start();

    ASSERT_FALSE(j.dialogs.records().empty());
    EXPECT_EQ(j.dialogs.records()[0].title, Offer);
    EXPECT_EQ(j.Title(), "Quella - (UNTITLED)");
    const std::string caption = j.PipeDataCaption();
    EXPECT_NE(caption.find("3 Pipes Defined"), std::string::npos) << caption;
    for (int row = 1; row <= 3; ++row) {
        forms::TextBox* beg = j.TextBoxIn("frmEEPipeData", "txtBNodeNumber", row);
        ASSERT_NE(beg, nullptr) << row;
        EXPECT_EQ(beg->Text(), std::to_string(row)) << "row " << row;
    }

    // The recovered work is in no saved project: Exit asks, and No lets it go.
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::No);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    ASSERT_EQ(j.dialogs.records().size(), 1u);
    EXPECT_EQ(j.dialogs.records()[0].title, "Project has changed");
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
    EXPECT_FALSE(fs::exists(untitled));
}

// Nothing typed, nothing to save: File New and File Open over a project just
// made or just opened, and Exit after it, ask no save question.
TEST(StartupOpenJourney, AProjectJustMadeOrOpenedAsksNoSaveQuestion)
{
    StartupOpenJourney j;
    const fs::path plant = WriteSavedChain(j.ProjectsFolder() / "Plant.qlw", 2);
    // The shipped template as a user's project, as an older program saved it.
    const fs::path shipped = j.ProjectsFolder() / "Shipped.qlw";
    fs::copy_file(fs::path(QUELLA_SOURCE_DATA_DIR) / "AUTOLOAD.QLW", shipped);
    j.Start();

    j.Press(Qt::Key_N);
    ASSERT_EQ(j.Title(), "Quella - (UNTITLED)");
    for (const fs::path& project : {plant, shipped}) {
        SCOPED_TRACE(project.filename().string());
        j.Open(project);
        EXPECT_EQ(j.Title(), "Quella - " + QString::fromStdString(project.filename().string()).toUpper().toStdString());
        EXPECT_TRUE(j.MessagesWith(SaveQuestion).empty()) << "File New, then Open";
        // Looking at the pipes is no change either.
        EXPECT_NE(j.PipeDataCaption().find("Enter/Edit Pipe Data"), std::string::npos) << j.PipeDataCaption();
        j.Press(Qt::Key_N);
        EXPECT_EQ(j.Title(), "Quella - (UNTITLED)");
        EXPECT_TRUE(j.MessagesWith(SaveQuestion).empty()) << "opened, untouched, then File New";
    }
    j.Open(plant);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
    EXPECT_TRUE(j.MessagesWith(SaveQuestion).empty()) << "opened, untouched, then Exit";
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
}

// "Start a new project upon opening program": the start ends with File New,
// whatever project was last open, and Exit keeps no last project.
TEST(StartupOpenJourney, TheNewProjectOptionStartsANewProjectAndExitForgetsTheLastOne)
{
    StartupOpenJourney j;
    const fs::path plant = WriteSavedChain(j.ProjectsFolder() / "Plant.qlw", 2);
    ProfileFile settings(j.SettingsFile());
    ASSERT_TRUE(settings.Write("Options", "OpenLastProject", "1"));
    ASSERT_TRUE(settings.Write("RecentFiles", "LastOpened", plant.string()));
    j.Start();

    EXPECT_EQ(j.Title(), "Quella - (UNTITLED)");
    EXPECT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr) << "a new project opens on its project data window";

    // A project opened during the session is not kept as the last one either.
    j.Open(plant);
    ASSERT_EQ(j.Title(), "Quella - PLANT.QLW");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
    EXPECT_EQ(ProfileFile(j.SettingsFile()).Read("RecentFiles", "LastOpened"), std::optional<std::string>(""));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
}

}  // namespace
}  // namespace quella::testing
