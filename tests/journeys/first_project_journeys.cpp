// The first project of a session, opened before any window was built, keeps
// what its file says: a hose project reads and saves as one. And in SI a value
// picked from a field's list is stored as the number the list showed, in the
// unit its box shows.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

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
    FirstProjectJourney j([](const fs::path& home) {
        return (Journey::ProjectsFolderIn(home) / "HOSE.qlw").string();
    });
    const fs::path file = WriteRunnableChain(j.ProjectsFolder() / "HOSE.qlw", MakeHose);
    j.Start();
    ASSERT_NE(j.Main()->windowTitle().toStdString().find("HOSE.QLW"), std::string::npos)
        << j.Main()->windowTitle().toStdString();
    j.ExpectAHoseProject(file);
}

// The list of a field's help button: the row whose first column reads `first`
// clicked, as a user picks it.
bool PickRow(Journey& j, QWidget* helpButton, const char* first)
{
    if (!helpButton) return false;
    Journey::Click(helpButton);
    Settle(50);
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    auto* rows = list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
    if (!rows) return false;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rows->topLevelItem(i);
        const bool wanted = first ? item->text(0).trimmed() == QString::fromUtf8(first)
                                  : item->text(1).trimmed() == QLatin1String("Standard");
        if (!wanted) continue;
        rows->scrollToItem(item);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(item).center());
        Settle(50);
        return true;
    }
    return false;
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
    int row;            // the pipe row asked from, -1 none
    const char* pick;   // the row's first column (none: the "Standard" orifice)
    std::function<double(const Project&)> stored;
    double expected;
    double tolerance;
};

// The unit dialog of a selector: the unit's entry double-clicked, which
// converts the numbers shown into it.
void ChooseUnit(Journey& j, QWidget* selector, const char* unit)
{
    j.OnModal("CDimsoUnitDlg", [unit](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        if (!list) return;
        const auto found = list->findItems(QString::fromUtf8(unit), Qt::MatchExactly);
        if (found.isEmpty()) return;
        list->scrollToItem(found.front());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    });
    Journey::Click(selector);
    Settle(50);
}

// A project saved in that unit system, opened as the session's first action:
// a value picked from a field's list, saved and read back from the file.
// One table of cases, window × the box's unit × list.
TEST(FirstProjectJourney, AListPickIsStoredInTheUnitItsBoxShows)
{
    const auto density = [](const Project& p) { return double(p.SystemData.MinimumDesiredDensity); };
    const auto kFactor = [](const Project& p) { return double(p.SystemData.DefaultKFactor); };
    const auto diameter1 = [](const Project& p) { return double(p.PipeDataRows[1].Diameter); };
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
        if (c.row < 0) ASSERT_TRUE(j.ClickTab(c.window, QStringLiteral("System Data")));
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
