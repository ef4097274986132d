/*
 * Drives the project data window through its boxes, buttons and selectors and checks what reaches
 * the records. GpdRig supplies the project, the program state and recorders for dialogs, status
 * panels and other windows; records are mostly filled before Opened, because the window fills its
 * boxes from them when it opens. Accepted number keys are stored at once in the base unit, while
 * texts wait for a commit, a deactivation or the closing of the window. Help picks, discharge
 * types and unit changes come in from outside and must update boxes and records together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "platform/profile/temp_folder.h"
#include "projectdata_fixture.h"
#include "services/unit_switch.h"
#include "settings/ini_file_handler.h"

namespace quella::testing {
namespace {

// Compared with the dialog's message character by character, including the two spaces between its
// sentences.
constexpr const char* kTooLow = "Value is too low.  Entry has been set to minimum allowed value.";

// Runs once for each unit system. Opening fills every box and also replaces a missing exterior
// hose flow in the record, and neither may mark the inputs as changed.
TEST(ProjectDataWindowTest, OpensOnTheFirstPageWithoutCountingAsAnEdit)
{
    for (int system : {0, 1}) {
        GpdRig rig(system);
        rig.state.InputsChanged = 0;
        rig.project.SystemData.ExteriorHoseFlow = 0;
        ProjectDataWindow& w = rig.Opened();
        EXPECT_TRUE(w.IsOpen());
        EXPECT_EQ(w.form().Caption(), "General Project Data");
        EXPECT_EQ(w.Tabs().Tab(), 0);
        EXPECT_EQ(w.Tabs().TabCaption(4), "&System Data");
        EXPECT_EQ(rig.helpContext, 11);
        EXPECT_EQ(rig.state.InputsChanged, 0);
        // No exterior hose flow opens as 500 gpm, shown in the unit of its selector.
        EXPECT_EQ(rig.project.SystemData.ExteriorHoseFlow, 500);
        // The record holds 500 gpm in both systems; under SI the box shows 500 * 3.785 = 1892.7,
        // rounded to 1893.
        EXPECT_EQ(rig.Box("txtTestGPM").Text(), system == 0 ? "500" : "1893");
        // An open window is listed once among the windows that a unit system switch visits;
        // closing it takes it off the list again.
        ASSERT_EQ(rig.unitWindows.size(), 1u);
        // The help windows are not there yet.
        EXPECT_FALSE(w.HelpButton("cmdDefaultKFactor")->Enabled());
        EXPECT_FALSE(w.Selector("dimsoNorOri")->Visible());
    }
}

// The same records are shown with a point and with a comma, so the separator must come from the
// rig's setting and not from a fixed format.
TEST(ProjectDataWindowTest, ShowsTheRecordsWithDisplayPrecision)
{
    for (const char* dec : {".", ","}) {
        GpdRig rig(0, dec);
        auto& s = rig.project.SystemData;
        s.InsideHoseStreamAllowance = 250;
        s.OutsideHoseStreamAllowance = 250.126f;
        s.AreaOfSprinklerOperation = 1500;
        s.MinimumDesiredDensity = 0.123456f;
        s.CalculatedResidualPressure = 45;
        s.HydrantElevation = 12.5f;
        s.TemperatureRating = 155;
        rig.project.ProjectHeader.Title = "Warehouse";
        rig.Opened();
        const std::string d = dec;
        EXPECT_EQ(rig.Box("txtInsideHoseStreamAllowance").Text(), "250");
        EXPECT_EQ(rig.Box("txtOutsideHoseStreamAllowance").Text(), "250" + d + "13");
        EXPECT_EQ(rig.Box("txtAreaOfSprinklerOperation").Text(), "1500");
        EXPECT_EQ(rig.Box("txtMinimumDesiredDensity").Text(), "0" + d + "1235");
        EXPECT_EQ(rig.Box("txtCalculatedResidualPressure").Text(), "45" + d + "0");
        EXPECT_EQ(rig.Box("txtHydrantElevation").Text(), "12" + d + "5");
        EXPECT_EQ(rig.Box("txtTemperatureRating").Text(), "155");
        EXPECT_EQ(rig.Box("txtProjectTitle").Text(), "Warehouse");
        EXPECT_FALSE(rig.Box("txtProjectDate").Text().empty());  // today's date
        // A calculated pressure arriving while the window is open goes through the same display
        // format as one read from the record.
        rig.Window().ShowCalculatedDemand(64.2876, 400);
        EXPECT_EQ(rig.Box("txtCalculatedResidualPressure").Text(), "64" + d + "29");
    }
}

TEST(ProjectDataWindowTest, TypedValuesAreStoredAtOnceInTheBaseUnit)
{
    GpdRig rig;
    rig.project.SystemData.AreaOfSprinklerOperation = 1500;
    rig.project.SystemData.TestStaticPressure = {60, 50};
    rig.Opened();
    auto& area = rig.Box("txtAreaOfSprinklerOperation");
    rig.Focus(area);
    // No selection is set here, yet the new digits replace the 1500 shown on entering the box.
    rig.Type(area, "2500");
    EXPECT_EQ(area.Text(), "2500");
    EXPECT_FLOAT_EQ(rig.project.SystemData.AreaOfSprinklerOperation, 2500);
    // -1 is the set state of this flag; 0 means that the inputs are unchanged.
    EXPECT_EQ(rig.state.InputsChanged, -1);

    auto& static1 = rig.Box("txtTestStaticPressure", 1);
    rig.Focus(static1);
    rig.Type(static1, "45.5");
    // The two static pressures share one box name, so the index has to carry through to the
    // record: element 1 changes and element 0 keeps its 60.
    EXPECT_FLOAT_EQ(rig.project.SystemData.TestStaticPressure[1], 45.5f);
    EXPECT_FLOAT_EQ(rig.project.SystemData.TestStaticPressure[0], 60);

    auto& allowance = rig.Box("txtInRackSprinklerAllowance");
    rig.Focus(allowance);
    // The third decimal is refused at the keyboard, so box and record agree on 12.34 and nothing
    // is rounded later.
    rig.Type(allowance, "12.345");
    EXPECT_EQ(allowance.Text(), "12.34");
    EXPECT_FLOAT_EQ(rig.project.SystemData.InRackSprinklerAllowance, 12.34f);
    // Panel 2 holds the range and panel 3 the unit of the box that has the focus.
    EXPECT_EQ(rig.panels[2], "Range: 0.00 to 9,999.00");
    EXPECT_EQ(rig.panels[3], "Units: gpm");
}

// The record stays in square feet whatever the selector shows: 100 m² is stored as 100 * 10.7639 =
// 1076.39. The box must keep the typed 100 and not be rewritten from the record while the user is
// in it.
TEST(ProjectDataWindowTest, UnderSiTheTypedNumberIsConvertedFromTheUnitShown)
{
    GpdRig rig(1);
    rig.Opened();
    auto& area = rig.Box("txtAreaOfSprinklerOperation");
    EXPECT_EQ(rig.Window().Selector("dimsoAreaOfSprinklerOperation")->DimsoUnits(), "m²");
    rig.Focus(area);
    rig.Type(area, "100");
    EXPECT_NEAR(rig.project.SystemData.AreaOfSprinklerOperation, 1076.391f, 0.01);
    EXPECT_EQ(area.Text(), "100");
}

TEST(ProjectDataWindowTest, LeavingTheAreaEmptySetsTheMinimum)
{
    GpdRig rig;
    rig.project.SystemData.AreaOfSprinklerOperation = 1500;
    // A valid area per sprinkler, so that leaving its box further down adds no message of its own
    // to the count.
    rig.project.SystemData.MaximumAreaPerSprinkler = 130;
    rig.Opened();
    auto& area = rig.Box("txtAreaOfSprinklerOperation");
    rig.Focus(area);
    area.setSelStart(0);
    area.setSelLength(4);
    rig.Key(area, Qt::Key_Delete);
    EXPECT_EQ(area.Text(), "");
    // An empty area is not stored: nothing calculates with 0.
    EXPECT_FLOAT_EQ(rig.project.SystemData.AreaOfSprinklerOperation, 1500);
    // The minimum is tested when the focus leaves the box, not on each key, so a box may be empty
    // for a while. Leaving it shows the message and puts 1 into both box and record.
    rig.Focus(rig.Box("txtMaximumAreaPerSprinkler"));
    ASSERT_EQ(rig.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(rig.dialogs.messageTexts()[0], kTooLow);
    EXPECT_EQ(area.Text(), "1");
    EXPECT_FLOAT_EQ(rig.project.SystemData.AreaOfSprinklerOperation, 1);
    // The elevation has no minimum test.
    auto& elevation = rig.Box("txtHydrantElevation");
    rig.Focus(elevation);
    elevation.setText("");
    rig.Focus(area);
    // Still the one message from the area: an empty elevation can be left without a warning.
    EXPECT_EQ(rig.dialogs.messageTexts().size(), 1u);
}

// Dropping the refused point from 12.5 would store 125, so the paste has to fail as a whole and
// leave both box and record at 1500. An accepted paste is stored at once, like typing.
TEST(ProjectDataWindowTest, PasteIsAllOrNothing)
{
    GpdRig rig;
    rig.project.SystemData.AreaOfSprinklerOperation = 1500;
    rig.Opened();
    auto& area = rig.Box("txtAreaOfSprinklerOperation");
    rig.Focus(area);
    area.setSelStart(0);
    area.setSelLength(4);
    area.paste("12.5");
    EXPECT_EQ(area.Text(), "1500");
    EXPECT_FLOAT_EQ(rig.project.SystemData.AreaOfSprinklerOperation, 1500);
    area.setSelStart(0);
    area.setSelLength(4);
    area.paste("2750");
    EXPECT_EQ(area.Text(), "2750");
    EXPECT_FLOAT_EQ(rig.project.SystemData.AreaOfSprinklerOperation, 2750);
    // Ctrl+V takes the same road.
    QApplication::clipboard()->setText("abc");
    area.setSelStart(0);
    area.setSelLength(4);
    // Character 22 is the control code that Ctrl+V produces, so the key event carries the same
    // text as one from a keyboard. The clipboard holds no digit, so the box keeps its 2750.
    rig.Key(area, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(area.Text(), "2750");
}

// Follows the material box from key to pipe rows. Accepted digits set the default material, which
// is then copied into the rows behind the last pipe in use; the rows of existing pipes keep their
// own material.
TEST(ProjectDataWindowTest, DefaultMaterialKeysAndFreeSlots)
{
    GpdRig rig;
    rig.project.SystemData.DefaultPipeMaterial = 4;
    for (int slot = 1; slot <= 12; ++slot) {
        rig.project.PipeDataRows[slot].BegNode = std::to_string(slot);
        rig.project.PipeDataRows[slot].EndNode = std::to_string(slot + 1);
        rig.project.PipeDataRows[slot].Material = 2;
    }
    rig.session.ProjectReloaded = true;  // after File Open: the pipes are counted first
    rig.Opened();
    auto& m = rig.Box("txtPipeMaterialDescription");
    rig.Focus(m);
    m.setSelStart(0);
    m.setSelLength(1);
    rig.Key(m, Qt::Key_Delete);
    EXPECT_EQ(m.Text(), "");
    // A zero cannot start a material number, so the emptied box stays empty.
    rig.Type(m, "0");
    EXPECT_EQ(m.Text(), "");
    // The 5 is accepted, but 51 is above the highest material, 50, so the 1 is dropped.
    rig.Type(m, "51");
    EXPECT_EQ(m.Text(), "5");
    m.setSelStart(0);
    m.setSelLength(1);
    rig.Type(m, "7");
    EXPECT_EQ(rig.project.SystemData.DefaultPipeMaterial, 7);
    // The twelve filled rows were counted before the copy. Without that, the count of 0 would make
    // row 1 the first free one and turn the 2s into 7s.
    EXPECT_EQ(rig.project.PipeCount, 12);
    EXPECT_EQ(rig.project.PipeDataRows[12].Material, 2);
    EXPECT_EQ(rig.project.PipeDataRows[13].Material, 7);
    EXPECT_EQ(rig.project.PipeDataRows[MaxPipes].Material, 7);
}

// Guards against values drifting because the box shows fewer digits than the record holds. 155 °F
// is shown as 68 °C, and 68 converted back is (68 + 17.78) * 1.8 = 154.4, a degree less. A box the
// user has not edited must therefore not be read back into the record.
TEST(ProjectDataWindowTest, TemperatureStaysThroughDeactivationsAndSaves)
{
    GpdRig rig(1);
    rig.project.SystemData.TemperatureRating = 155;
    rig.project.SystemData.MaximumAreaPerSprinkler = 130.125f;
    rig.project.SystemData.OtherMaterialCosts = 5000;  // above its limit: shown and kept
    ProjectDataWindow& w = rig.Opened();
    EXPECT_EQ(rig.Box("txtTemperatureRating").Text(), "68");
    // Repeated, so that a small loss in each deactivation would add up and show.
    for (int i = 0; i < 10; ++i) w.form().Deactivate();
    w.Commit();
    w.Refill();
    EXPECT_EQ(rig.project.SystemData.TemperatureRating, 155);
    EXPECT_FLOAT_EQ(rig.project.SystemData.MaximumAreaPerSprinkler, 130.125f);
    EXPECT_FLOAT_EQ(rig.project.SystemData.OtherMaterialCosts, 5000);
    EXPECT_EQ(rig.Box("txtOtherMaterialCosts").Text(), "5000");
    // The temperature takes no minus sign and stores whole degrees Fahrenheit.
    auto& t = rig.Box("txtTemperatureRating");
    rig.Focus(t);
    t.setSelStart(0);
    t.setSelLength(2);
    rig.Type(t, "-10");
    EXPECT_EQ(t.Text(), "10");
    // The minus sign is refused, which leaves 10 °C: (10 + 17.78) * 1.8 = 50 °F.
    EXPECT_EQ(rig.project.SystemData.TemperatureRating, 50);
}

// Unlike numbers, texts and check boxes stay in the window until it commits, so the record still
// says Old after the typing.
TEST(ProjectDataWindowTest, TextsAreStoredByCommitOnly)
{
    GpdRig rig;
    rig.project.ProjectHeader.Title = "Old";
    ProjectDataWindow& w = rig.Opened();
    auto& title = rig.Box("txtProjectTitle");
    rig.Focus(title);
    title.setSelStart(0);
    title.setSelLength(3);
    rig.Type(title, std::string(45, 'x'));
    EXPECT_EQ(title.Text(), std::string(40, 'x'));  // the box takes 40
    EXPECT_EQ(rig.project.ProjectHeader.Title.trimmed(), "Old");
    EXPECT_EQ(rig.panels[2], "Range: Up to 40 characters");
    EXPECT_EQ(rig.state.InputsChanged, 0);  // page 0 never marks the inputs
    w.Check("chkProjectPrintComment")->setValue(1);
    // A click into the exterior hose flow box loses nothing typed elsewhere.
    rig.Box("txtTestGPM").Click();
    EXPECT_EQ(title.Text(), std::string(40, 'x'));
    // Losing activation stores the waiting texts, the check box and the program version in one go.
    w.form().Deactivate();
    EXPECT_EQ(rig.project.ProjectHeader.Title.trimmed(), std::string(40, 'x'));
    EXPECT_EQ(rig.project.ProjectHeader.PrintComment, 1);
    EXPECT_EQ(rig.project.ProjectHeader.ProgramVersion, ProgramVersionNumber());
}

// Follows one picked discharge type into the record, this window's labels and the windows that
// joined as followers, then back to Sprinkler. Both followers join before the window opens and
// must receive the captions meant for them.
TEST(ProjectDataWindowTest, DischargeTypeRelabelsThisWindowAndTheOpenOnes)
{
    GpdRig rig;
    FakeFollower pipes(DischargeWindow::PipeData), calc(DischargeWindow::Calculation);
    rig.followers.Join(pipes);
    rig.followers.Join(calc);
    ProjectDataWindow& w = rig.Opened();
    std::string pick = "  Hose ";
    // The pick is trimmed before it is compared and stored. The caller's string is emptied as a
    // sign that it has been dealt with, which is why it is passed as a variable and not as a
    // literal.
    w.UpdateFromHelpWindow("PrimaryTypeOfDischarge", pick);
    EXPECT_TRUE(pick.empty());
    EXPECT_EQ(rig.project.SystemData.PrimaryTypeOfDischarge.trimmed(), "Hose");
    int own = 0, changed = 0;
    for (const auto& c : DischargeCaptions()) {
        if (c.window == DischargeWindow::ProjectData) {
            EXPECT_EQ(w.LabelNamed(c.control)->Caption(), c.hose);
            ++own;
        } else {
            const FakeFollower& f = c.window == DischargeWindow::PipeData ? pipes : calc;
            // at() throws for a key the follower was not sent, so a missing caption fails here as
            // well as a wrong one.
            EXPECT_EQ(f.captions.at(FakeFollower::Key(c)), c.hose);
            ++changed;
        }
    }
    EXPECT_EQ(own, 6);
    // 15 is the 10 pipe data captions and the 5 calculation captions together.
    EXPECT_EQ(changed, 15);
    // A wrong text is emptied and changes nothing.
    std::string wet = "wet";
    // A system type that is not accepted clears the box; the pick of Dry afterwards shows that the
    // box still takes a valid one.
    w.UpdateFromHelpWindow("GPDSprinklerSystemType", wet);
    EXPECT_EQ(rig.Box("txtSprinklerSystemType").Text(), "");
    std::string dry = "Dry";
    w.UpdateFromHelpWindow("GPDSprinklerSystemType", dry);
    EXPECT_EQ(rig.Box("txtSprinklerSystemType").Text(), "Dry");
    std::string sprinkler = "Sprinkler";
    w.UpdateFromHelpWindow("PrimaryTypeOfDischarge", sprinkler);
    for (const auto& c : DischargeCaptions()) {
        if (c.window == DischargeWindow::ProjectData) {
            EXPECT_EQ(w.LabelNamed(c.control)->Caption(), c.sprinkler);
        }
    }
    // Each pipe data caption must contain a capital S or N once the type is back to Sprinkler.
    for (const auto& [key, caption] : pipes.captions) EXPECT_NE(caption.find_first_of("SN"), std::string::npos) << key;
    // The key joins control name and index; -1 stands for a control without an index.
    EXPECT_EQ(calc.captions.at("Label44/-1"), "Non - Sprinkler Flow");
    // The store tells the pipe data window to write its total area again, and
    // the calculation window its density.
    rig.project.SystemData.MinimumDesiredDensity = 0.2f;
    w.Commit();
    EXPECT_EQ(pipes.areaRefreshes, 1);
    ASSERT_EQ(calc.densities.size(), 1u);
    EXPECT_FLOAT_EQ(calc.densities[0], 0.2f);
}

// A help window hands its pick over in two steps: topic and value are put into the window first,
// then a command tells it to use them. The value must survive commands that are not meant for it.
TEST(ProjectDataWindowTest, HelpPicksAreStored)
{
    GpdRig rig;
    ProjectDataWindow& w = rig.Opened();
    w.HelpTopicKey = "GPDDefaultKFactor";
    w.HelpPickedValue = " 8.0";
    w.PostCommand("");
    // Commands are matched with their exact case, so this one does nothing and the value is still
    // waiting afterwards.
    w.PostCommand("updategpdfromhelpwindow");
    EXPECT_EQ(w.HelpPickedValue, " 8.0");
    w.PostCommand("UpdateGPDFromHelpWindow");
    EXPECT_FLOAT_EQ(rig.project.SystemData.DefaultKFactor, 8.0f);
    // Emptied once used, so that a repeated command cannot store the same pick again.
    EXPECT_TRUE(w.HelpPickedValue.empty());
    std::string other = "1";
    // This topic has no box to write to: the text is used up all the same, but the labour rate
    // stays 0.
    w.UpdateFromHelpWindow("GPDlaborRate", other);
    EXPECT_TRUE(other.empty());
    EXPECT_FLOAT_EQ(rig.project.SystemData.LaborRate, 0);
    // A calculated K-factor goes to record and box together, without a help topic.
    w.StoreCalculatedKFactor(11.2);
    EXPECT_FLOAT_EQ(rig.project.SystemData.DefaultKFactor, 11.2f);
    EXPECT_EQ(rig.Box("txtDefaultKFactor").Text(), "11.2");
}

// A help service that records the requests and answers as a list window would.
struct FakeHelp final : HelpService {
    // Keeps the request and gives no answer; the test replies later through the request's own
    // reply pointer.
    void Request(const HelpRequest& r) override { requests.push_back(r); }
    std::vector<HelpRequest> requests;
};

// The first rig has no help service and must show every help button disabled. The second has one,
// so its buttons are enabled and a click sends a request that names the topic, the box and the
// window to answer.
TEST(ProjectDataWindowTest, HelpButtonsAskTheServiceAndTheAnswerIsStored)
{
    {
        GpdRig rig;
        rig.Opened();
        for (const auto& b : GpdHelpButtons()) EXPECT_FALSE(rig.Window().HelpButton(b.button)->Enabled()) << b.button;
    }
    GpdRig rig;
    FakeHelp help;
    // Set before Opened, so that the window has its service when it opens.
    rig.help = &help;
    ProjectDataWindow& w = rig.Opened();
    for (const auto& b : GpdHelpButtons()) EXPECT_TRUE(w.HelpButton(b.button)->Enabled()) << b.button;
    w.HelpButton("cmdMaxAreaPerSprinkler")->doClick();
    ASSERT_EQ(help.requests.size(), 1u);
    // A copy, because the clicks below add to the vector and could leave a reference into it
    // dangling.
    const HelpRequest r = help.requests[0];
    EXPECT_EQ(r.key, "GPDMaxAreaPerSpinkler");
    EXPECT_EQ(r.boxName, "txtMaximumAreaPerSprinkler");
    EXPECT_EQ(r.reply, &w);
    // The answer takes the same way as a picked value: the spaces are trimmed and 130 is stored.
    r.reply->ApplyHelpValue(r, " 130 ");
    EXPECT_FLOAT_EQ(rig.project.SystemData.MaximumAreaPerSprinkler, 130);
    w.HelpButton("cmdTestStaticPressure")->doClick();
    // A button that serves a box array asks for one element, here the first.
    EXPECT_EQ(help.requests.back().boxIndex, 0);
    // A plain help key writes nothing back.
    w.HelpButton("cmdLaborRate")->doClick();
    help.requests.back().reply->ApplyHelpValue(help.requests.back(), "12");
    EXPECT_FLOAT_EQ(rig.project.SystemData.LaborRate, 0);
}

// Presses real Enter keys to confirm in the window what the neighbour table promises: page 4 is
// one ring of thirty boxes, and the comment on the first page leads back to the title.
TEST(ProjectDataWindowTest, EnterWalksPageFourAndTheCommentRings)
{
    GpdRig rig;
    rig.project.SystemData.DefaultPipeMaterial = 4;
    // A valid area, because Enter leaves this box on the way and an area below the minimum would
    // bring up the too-low message.
    rig.project.SystemData.AreaOfSprinklerOperation = 1500;
    rig.project.SystemData.MaximumAreaPerSprinkler = 130;
    ProjectDataWindow& w = rig.Opened();
    w.Tabs().setTab(4);
    rig.Pump();
    forms::TextBox* at = &rig.Box("txtInRackSprinklerAllowance");
    rig.Focus(*at);
    std::set<forms::Control*> seen;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(rig.Focused(), at) << i << " " << at->Name();
        seen.insert(at);
        rig.Enter(*at);
        // The focus is read only after the pending events have run.
        rig.Pump();
        // The cast gives null when the focus has landed on something other than a text box, and
        // the assertion then ends the walk before the pointer is used.
        at = dynamic_cast<forms::TextBox*>(rig.Focused());
        ASSERT_NE(at, nullptr);
    }
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(at, &rig.Box("txtInRackSprinklerAllowance"));

    w.Tabs().setTab(0);
    rig.Pump();
    auto& comment = rig.Box("txtProjectComment");
    rig.Focus(comment);
    rig.Type(comment, "ab");
    rig.Enter(comment);
    rig.Pump();
    EXPECT_EQ(rig.Focused(), &rig.Box("txtProjectTitle"));
    // Enter moved the focus and must not have added a line break to the comment.
    EXPECT_EQ(comment.Text(), "ab");
    // Ctrl+V is never offered to the main window's toolbar.
    rig.offeredKeys.clear();
    rig.Key(comment, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    // 86 is the key code of V and 2 the shift state for Ctrl. Earlier keys were cleared above so
    // that this loop sees the one key press alone.
    for (const auto& [k, s] : rig.offeredKeys) EXPECT_FALSE(k == 86 && s == 2);
}

// Switches from US units to SI, changes single fields there and switches back. The records stay in
// the base unit throughout, so a switch changes what is shown but not what is stored.
TEST(ProjectDataWindowTest, UnitSystemSwitchShowsTheRecordsInTheNewUnits)
{
    GpdRig rig;
    auto& s = rig.project.SystemData;
    s.MinimumDesiredDensity = 0.15f;
    s.AreaOfSprinklerOperation = 1500;
    s.HydrantElevation = 12.5f;
    ProjectDataWindow& w = rig.Opened();
    TempFolder folder;
    INIFileHandler ini;
    // The switch gets a settings file in a temporary folder, which keeps the test away from a
    // user's own settings.
    ini.SetAppProfileFileName((folder / "QUELLA.ini").string());
    UnitSystemSwitch sw(ini, rig.state, rig.project, rig.flags);

    sw.Apply(true, true, rig.unitWindows);
    EXPECT_EQ(rig.state.UnitSystem, 1);
    EXPECT_EQ(w.Selector("dimsoAreaOfSprinklerOperation")->DimsoUnits(), "m²");
    // 1500 ft² * 0.09290304 = 139.35 m², and the density 0.15 / 0.0245424 = 6.1119.
    EXPECT_EQ(rig.Box("txtAreaOfSprinklerOperation").Text(), "139.35");
    EXPECT_EQ(rig.Box("txtMinimumDesiredDensity").Text(), "6.1119");
    // The calculation data hold their own copy of the minimum density, and it has to stay equal to
    // the one in the system data, here after a switch and below after typing.
    EXPECT_FLOAT_EQ(rig.project.CalculationData.MinDesiredDensity, 0.15f);

    // A unit picked on one field stays while another is typed into.
    w.Selector("dimsoHydrantElevation")->setDimsoUnits("mm");
    EXPECT_EQ(rig.project.ProjectDataUnitNames[static_cast<int>(GpdUnitSlot::HydrantElevation)], "mm");
    // 12.5 ft * 304.8 = 3810 mm. The picked unit is also remembered in the project under the
    // field's own slot.
    EXPECT_EQ(rig.Box("txtHydrantElevation").Text(), "3810");
    auto& density = rig.Box("txtMinimumDesiredDensity");
    rig.Focus(density);
    density.setSelStart(0);
    density.setSelLength(6);
    rig.Type(density, "8");
    EXPECT_NEAR(s.MinimumDesiredDensity, 8 * 0.0245423867471112, 1e-6);
    EXPECT_FLOAT_EQ(rig.project.CalculationData.MinDesiredDensity, s.MinimumDesiredDensity);
    // Typing into the density must not refresh the other selectors to the system's default units.
    EXPECT_EQ(w.Selector("dimsoHydrantElevation")->DimsoUnits(), "mm");
    EXPECT_EQ(rig.Box("txtHydrantElevation").Text(), "3810");

    sw.Apply(true, false, rig.unitWindows);
    EXPECT_EQ(rig.Box("txtAreaOfSprinklerOperation").Text(), "1500");
    // Switching the system replaces the mm picked by hand, and 12.5 comes back exactly because the
    // record itself was not converted.
    EXPECT_EQ(rig.Box("txtHydrantElevation").Text(), "12.5");
    EXPECT_FLOAT_EQ(s.AreaOfSprinklerOperation, 1500);
    EXPECT_FLOAT_EQ(s.HydrantElevation, 12.5f);
}

TEST(ProjectDataWindowTest, ACommaNumberSwitchedToAnotherUnitIsConvertedWhole)
{
    GpdRig rig(0, ",");
    ProjectDataWindow& w = rig.Opened();
    auto& allowance = rig.Box("txtInRackSprinklerAllowance");
    rig.Focus(allowance);
    allowance.setSelStart(0);
    // The box shows a single 0, so selecting one character replaces its whole content.
    allowance.setSelLength(1);
    rig.Type(allowance, "12,5");
    EXPECT_FLOAT_EQ(rig.project.SystemData.InRackSprinklerAllowance, 12.5f);
    w.Selector("dimsoInRackSprinklerAllowance")->ConvertUnits("L/min");
    // 12.5 * 3.7854 = 47.32. Cut off at the comma, the number would have been 12 and the box would
    // show 45,42.
    EXPECT_EQ(allowance.Text(), "47,32");  // 12.5 gpm, not the 12 a period reading sees
    EXPECT_EQ(rig.panels[3], "Units: L/min");
    EXPECT_EQ(rig.project.ProjectDataUnitNames[static_cast<int>(GpdUnitSlot::InRackAllowance)], "L/min");
}

// Closing is the last chance to store texts: the client's name was set without a commit and must
// still reach the record. The working copy is written once, and the window leaves the list for
// unit switches.
TEST(ProjectDataWindowTest, ClosingStoresAndWritesTheWorkingCopy)
{
    GpdRig rig;
    ProjectDataWindow& w = rig.Opened();
    rig.Box("txtClientName").setText("ACME");
    w.form().unload();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(rig.project.ClientInfo.Name.trimmed(), "ACME");
    EXPECT_EQ(rig.workingCopies, 1);
    EXPECT_TRUE(rig.unitWindows.empty());
    // Opened again, it fills from the records anew.
    rig.project.ClientInfo.Name = "Other";
    // The record was changed while the window was closed, so a box still holding ACME would show
    // that old contents had survived the closing.
    w.Open();
    rig.Pump();
    EXPECT_EQ(rig.Box("txtClientName").Text(), "Other");
}

}  // namespace
}  // namespace quella::testing
