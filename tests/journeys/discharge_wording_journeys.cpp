// The discharge type is the project's: its wording is on every caption that
// follows it, in every window a user opens, and a project that holds none is
// a sprinkler project whatever project was open before it.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/forms/buttons.h"
#include "project/dischargewording.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

const char* FormOf(DischargeWindow w)
{
    switch (w) {
    case DischargeWindow::ProjectData: return "frmGPD";
    case DischargeWindow::PipeData: return "frmEEPipeData";
    case DischargeWindow::Calculation: return "frmCalculation";
    }
    return "";
}

// What the caption of that control reads in the open window, or why there is none.
std::string CaptionIn(const Journey& j, const DischargeCaption& c)
{
    QWidget* form = j.FindVisible(QString::fromLatin1(FormOf(c.window)));
    if (!form) return std::string("<no window ") + FormOf(c.window) + ">";
    for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(c.control))) {
        const forms::Control* control = forms::controlOf(w);
        if (!control || control->Index() != c.index) continue;
        if (const auto* label = dynamic_cast<const forms::Label*>(control)) return label->Caption();
        if (const auto* check = dynamic_cast<const forms::CheckBox*>(control)) return check->Caption();
    }
    return "<no control>";
}

// Every caption of the wording table that does not read the wording asked
// for, as "window control(index): what it reads"; the total label carries
// its figure after the wording.
std::vector<std::string> CaptionsNotInWording(const Journey& j, bool hose)
{
    std::vector<std::string> wrong;
    for (const DischargeCaption& c : DischargeCaptions()) {
        const std::string want = hose ? c.hose : c.sprinkler;
        const std::string shown = CaptionIn(j, c);
        const bool prefix = want.size() > 2 && want.compare(want.size() - 2, 2, "= ") == 0;
        if (prefix ? shown.rfind(want, 0) == 0 : shown == want) continue;
        wrong.push_back(std::string(FormOf(c.window)) + " " + c.control + "(" + std::to_string(c.index) + "): \"" +
                        shown + "\"");
    }
    return wrong;
}

// The three windows whose captions follow the discharge type, open as a user opens them.
void OpenTheWordingWindows(Journey& j)
{
    ASSERT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr) << "Open shows General Project Data";
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
}

// The discharge type picked from the list of its help button on the System
// Data tab, as a user clicks it.
bool PickDischargeType(Journey& j, const char* type)
{
    if (!j.Trigger(QStringLiteral("ToolGPD")) || !j.ClickTab("frmGPD", QStringLiteral("System Data"))) return false;
    QWidget* gpd = j.FindVisible(QStringLiteral("frmGPD"));
    Journey::Click(gpd ? gpd->findChild<QWidget*>(QStringLiteral("cmdPrimDisch")) : nullptr);
    Settle(50);
    QWidget* list = j.FindVisible(QStringLiteral("frmHelpWithList"));
    auto* rows = list ? list->findChild<QTreeWidget*>(QStringLiteral("lstHelp")) : nullptr;
    const QList<QTreeWidgetItem*> found =
        rows ? rows->findItems(QString::fromLatin1(type), Qt::MatchExactly) : QList<QTreeWidgetItem*>{};
    if (found.isEmpty()) return false;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(found.front()).center());
    Settle(50);
    return true;
}

// Picked in the project data window, the type relabels the windows open beside it.
TEST(DischargeWordingJourney, ATypePickedRelabelsEveryOpenWindow)
{
    Journey j;
    j.Start();
    const fs::path hose =
        WriteRunnableChain(j.home / "HOSE.qlw", [](Project& p) { p.SystemData.PrimaryTypeOfDischarge = "Hose"; });
    j.Open(hose);
    OpenTheWordingWindows(j);
    ASSERT_TRUE(PickDischargeType(j, "Sprinkler"));
    EXPECT_EQ(CaptionsNotInWording(j, false), std::vector<std::string>{});
    ASSERT_TRUE(PickDischargeType(j, "Hose"));
    EXPECT_EQ(CaptionsNotInWording(j, true), std::vector<std::string>{});
    ASSERT_TRUE(PickDischargeType(j, "Sprinkler"));
    j.Save();
    EXPECT_EQ(ReadSavedProject(hose).SystemData.PrimaryTypeOfDischarge.trimmed(), "Sprinkler");
}

TEST(DischargeWordingJourney, AProjectWithoutADischargeTypeOpenedAfterAHoseProjectIsASprinklerProject)
{
    Journey j;
    j.Start();
    const fs::path hose =
        WriteRunnableChain(j.home / "HOSE.qlw", [](Project& p) { p.SystemData.PrimaryTypeOfDischarge = "Hose"; });
    const fs::path plain =
        WriteRunnableChain(j.home / "PLAIN.qlw", [](Project& p) { p.SystemData.PrimaryTypeOfDischarge.blank(); });
    ASSERT_EQ(ReadSavedProject(plain).SystemData.PrimaryTypeOfDischarge.trimmed(), "");

    j.Open(hose);
    OpenTheWordingWindows(j);
    EXPECT_EQ(CaptionsNotInWording(j, true), std::vector<std::string>{}) << "hose wording everywhere";

    j.Open(plain);
    OpenTheWordingWindows(j);
    forms::TextBox* discharge = j.TextBoxIn("frmGPD", "txtPrimDisch");
    ASSERT_NE(discharge, nullptr);
    EXPECT_EQ(discharge->Text(), "Sprinkler");
    EXPECT_EQ(CaptionsNotInWording(j, false), std::vector<std::string>{}) << "sprinkler wording everywhere";
    j.Save();
    EXPECT_EQ(ReadSavedProject(plain).SystemData.PrimaryTypeOfDischarge.trimmed(), "Sprinkler");
}

}  // namespace
}  // namespace quella::testing
