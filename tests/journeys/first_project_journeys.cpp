// The first project of a session, opened before any window was built, keeps
// what its file says: a hose project reads and saves as one. And in SI a value
// picked from a field's list is stored as the number the list showed, in the
// unit its box shows.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/saved_projects.h"

#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

struct FirstProjectJourney : Journey {
    using Journey::Journey;
    void Press(Qt::Key key)
    {
        Main()->activateWindow();
        QTest::keyClick(Main(), key, Qt::ControlModifier);
        Settle();
    }
    std::string LabelIn(const char* window, const char* name) const
    {
        QWidget* form = FindVisible(QString::fromLatin1(window));
        auto* label = form ? form->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text().toStdString() : std::string("<no ") + name + ">";
    }
    // What a hose project shows and saves, read as a user reads it.
    void ExpectAHoseProject(const fs::path& file)
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        EXPECT_EQ(LabelIn("frmCalculation", "Label17"), "Number Of Flowing Hoses:");
        ASSERT_TRUE(Trigger(QStringLiteral("ToolGPD")));
        forms::TextBox* discharge = TextBoxIn("frmGPD", "txtPrimDisch");
        ASSERT_NE(discharge, nullptr);
        EXPECT_EQ(discharge->Text(), "Hose");
        Press(Qt::Key_S);
        EXPECT_EQ(ReadSavedProject(file).SystemData.PrimaryTypeOfDischarge.str().substr(0, 4), "Hose");
    }
};

void MakeHose(Project& p) { p.SystemData.PrimaryTypeOfDischarge = "Hose"; }

// Ctrl+O as the session's first action, on a hose project.
TEST(FirstProjectJourney, AHoseProjectOpenedFirstFromTheMenuStaysAHoseProject)
{
    FirstProjectJourney j;
    j.Start();
    const fs::path file = WriteRunnableChain(j.home / "HOSE.qlw", MakeHose);
    j.dialogs.queueFile(file.string());
    j.Press(Qt::Key_O);
    j.ExpectAHoseProject(file);
}

// A hose project named on the command line, as a file manager passes it.
TEST(FirstProjectJourney, AHoseProjectOpenedFromTheCommandLineStaysAHoseProject)
{
    FirstProjectJourney j([](const fs::path& home) { return (Journey::ProjectsFolderIn(home) / "HOSE.qlw").string(); });
    const fs::path file = WriteRunnableChain(j.ProjectsFolder() / "HOSE.qlw", MakeHose);
    j.Start();
    ASSERT_NE(j.Main()->windowTitle().toStdString().find("HOSE.QLW"), std::string::npos)
        << j.Main()->windowTitle().toStdString();
    j.ExpectAHoseProject(file);
}

struct ListCase {
    const char* what;
    int unitSystem;
    // The asking box's selector and the unit chosen for it in the unit dialog
    // (none: the unit system's unit).
    const char* selector;
    const char* unit;
    const char* window;
    const char* toolName;
    const char* helpButton;
    int row;           // the pipe row asked from, -1 none
    const char* pick;  // the row's first column (none: the "Standard" orifice)
    std::function<double(const Project&)> stored;
    double expected;
    double tolerance;
    const char* tab = "System Data";  // the tab of a box outside the pipe rows
    int element = -1;                 // the help button's element, -1 for a single button
};

// A project saved in that unit system, opened as the session's first action:
// a value picked from a field's list, saved and read back from the file.
// One table of cases, window × the box's unit × list.
TEST(FirstProjectJourney, AListPickIsStoredInTheUnitItsBoxShows)
{
    const auto density = [](const Project& p) { return double(p.SystemData.MinimumDesiredDensity); };
    const auto kFactor = [](const Project& p) { return double(p.SystemData.DefaultKFactor); };
    const auto diameter1 = [](const Project& p) { return double(p.PipeDataRows[1].Diameter); };
    const auto maxArea = [](const Project& p) { return double(p.SystemData.MaximumAreaPerSprinkler); };
    const auto smallest0 = [](const Project& p) { return p.CalculationData.MinDiameterForTypeGroup[0]; };
    const double squareFeetPerSquareMetre = 1 / 0.09290304;
    const char* gpd = "frmGPD";
    const char* rows = "frmEEPipeData";
    const ListCase cases[] = {
        // L/min/m², two decimals: 4.07 is 0.0999 gpm/ft².
        {"SI, density in L/min/m², Light", 1, nullptr, nullptr, gpd, "ToolGPD", "cmdMinDesiredDensity", -1, "Light",
         density, 0.1, 0.0005},
        {"SI, density box on gpm/ft², Light", 1, "dimsoMinimumDesiredDensity", "gpm per square foot", gpd, "ToolGPD",
         "cmdMinDesiredDensity", -1, "Light", density, 0.1, 1e-6},
        {"US, density box on L/min/m², Light", 0, "dimsoMinimumDesiredDensity", "L/min per square meter", gpd,
         "ToolGPD", "cmdMinDesiredDensity", -1, "Light", density, 0.1, 0.0005},
        {"SI, K-factor in Km, standard orifice", 1, nullptr, nullptr, gpd, "ToolGPD", "cmdDefaultKFactor", -1, nullptr,
         kFactor, 5.8, 0.005},
        {"SI, K-factor box on K, standard orifice", 1, "dimsoKFactor", "gpm per psi^0.5", gpd, "ToolGPD",
         "cmdDefaultKFactor", -1, nullptr, kFactor, 5.8, 1e-5},
        {"SI, diameter column in mm, 1 in", 1, nullptr, nullptr, rows, "ToolEnterEditPipeData", "cmdPipeDiameter", 1,
         "25.400", diameter1, 1.0, 1e-5},
        {"SI, diameter column on m, 1 in", 1, "dimsoPipeDiameter", "meters", rows, "ToolEnterEditPipeData",
         "cmdPipeDiameter", 1, "0.0254", diameter1, 1.0, 1e-5},
        {"US, diameter column on mm, 1 in", 0, "dimsoPipeDiameter", "millimeters", rows, "ToolEnterEditPipeData",
         "cmdPipeDiameter", 1, "25.4", diameter1, 1.0, 1e-5},
        // The protection areas are the table's own texts: 225 ft² in US, 21 m² in SI.
        {"US, maximum area box on m², Light Hazard", 0, "dimsoMaximumAreaPerSprinkler", "square meters", gpd, "ToolGPD",
         "cmdMaxAreaPerSprinkler", -1, "Light Hazard", maxArea, 225, 0.001},
        {"SI, maximum area box on ft², Light Hazard", 1, "dimsoMaximumAreaPerSprinkler", "square feet", gpd, "ToolGPD",
         "cmdMaxAreaPerSprinkler", -1, "Light Hazard", maxArea, 21 * squareFeetPerSquareMetre, 0.001},
        {"SI, maximum area in m², Light Hazard", 1, nullptr, nullptr, gpd, "ToolGPD", "cmdMaxAreaPerSprinkler", -1,
         "Light Hazard", maxArea, 21 * squareFeetPerSquareMetre, 0.001},
        // The diameters a type group may be sized to, in the tab's "Diameter units:".
        {"US, available diameters on mm, 1 in", 0, "dimsoDiameter", "millimeters", "frmCalculation", "ToolCalculation",
         "cmdSizingTypeGroupMin", -1, "25.4", smallest0, 1.0, 1e-5, "Pipe Sizing/Constraints", 0},
        {"SI, available diameters on inches, 1 in", 1, "dimsoDiameter", "inches", "frmCalculation", "ToolCalculation",
         "cmdSizingTypeGroupMin", -1, "1.0", smallest0, 1.0, 1e-5, "Pipe Sizing/Constraints", 0},
        {"SI, available diameters in mm, 1 in", 1, nullptr, nullptr, "frmCalculation", "ToolCalculation",
         "cmdSizingTypeGroupMin", -1, "25.400", smallest0, 1.0, 1e-5, "Pipe Sizing/Constraints", 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        FirstProjectJourney j;
        j.Start();
        j.Main()->resize(1400, 900);
        Settle();
        const fs::path file = WriteRunnableChain(j.home / "LISTS.qlw", {}, c.unitSystem);
        j.dialogs.queueFile(file.string());
        j.Press(Qt::Key_O);
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(c.toolName)));
        ASSERT_NE(j.FindVisible(QString::fromLatin1(c.window)), nullptr);
        if (c.row < 0) {
            ASSERT_TRUE(j.ClickTab(c.window, QString::fromUtf8(c.tab)));
        }
        if (c.selector) {
            QWidget* selector = j.FindVisible(QString::fromLatin1(c.selector));
            ASSERT_NE(selector, nullptr) << c.selector;
            const QString before = selector->accessibleName();
            ChooseUnit(j, selector, c.unit);
            ASSERT_NE(selector->accessibleName(), before) << "the selector shows " << c.unit;
        }
        QWidget* button = nullptr;
        if (c.row >= 0) {
            forms::TextBox* box = j.TextBoxIn(c.window, "txtPipeDiameter", c.row);
            ASSERT_NE(box, nullptr);
            j.Click(box->widget());
            button = j.FindElement(QString::fromLatin1(c.helpButton), c.row);
        } else if (c.element >= 0) {
            button = j.FindElement(QString::fromLatin1(c.helpButton), c.element);
        } else {
            button = j.FindVisible(QString::fromLatin1(c.helpButton));
        }
        ASSERT_NE(button, nullptr) << c.helpButton;
        ASSERT_TRUE(PickRow(j, button, c.pick)) << "the list shows " << (c.pick ? c.pick : "Standard");
        j.Press(Qt::Key_S);
        EXPECT_NEAR(c.stored(ReadSavedProject(file)), c.expected, c.tolerance);
    }
}

}  // namespace
}  // namespace quella::testing
