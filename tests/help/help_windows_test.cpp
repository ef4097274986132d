#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "help/field_help_service.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "project/pipelibrary.h"
#include "project/records.h"
#include "projectdata/projectdata_fixture.h"

namespace quella::help {
namespace {

// An asker that records what comes back, in order.
struct RecordingReply final : HelpReply {
    void ApplyHelpValue(const HelpRequest& r, const std::string& v) override
    {
        calls.push_back("value " + r.key + " " + v);
    }
    void HelpClosed(const HelpRequest& r) override { calls.push_back("closed " + r.key); }
    std::vector<std::string> calls;
};

struct HelpRig {
    HelpRig()
    {
        quella::testing::qtApp();
        library[1].Description = "Schedule 40";
        library[1].Diameters[1].NominalDiameter = 1;
        library[1].Diameters[2].NominalDiameter = 2;
        library[7].Description = "Copper";
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
        service = std::make_unique<FieldHelpService>(
            FieldHelpContext{screen, dialogs, project, library, state, [this] { return mainWidth; }, {}},
            std::filesystem::path(QUELLA_SOURCE_DATA_DIR));
        service->SetCalculatorOpener([this](HelpCalculator c, const HelpRequest& r) {
            reply.calls.push_back("calculator " + std::to_string(static_cast<int>(c)) + " " + r.key);
        });
    }
    HelpRequest Ask(const std::string& key, const std::string& text = "", const std::string& material = "")
    {
        HelpRequest r;
        r.key = key;
        r.text = text;
        r.materialText = material;
        r.reply = &reply;
        r.anchorLeft = 100;
        r.anchorTop = 100;
        r.anchorWidth = 80;
        r.anchorHeight = 20;
        service->Request(r);
        QApplication::processEvents();
        return r;
    }
    forms::Screen screen;
    ScriptedDialogService dialogs;
    Project project;
    PipeLibrary library;
    ProgramState state;
    double mainWidth = 9600;
    RecordingReply reply;
    std::unique_ptr<FieldHelpService> service;
};

TEST(HelpTextWindowTest, SizedByWidthClassClosedByEscapeAndFocusBackForRowKeys)
{
    HelpRig rig;
    rig.Ask("EEPipeDataEquivLength");
    HelpTextWindow& t = rig.service->TextWindow();
    ASSERT_TRUE(t.IsOpen());
    EXPECT_EQ(t.Title(), "Total Equivalent Length");
    EXPECT_NEAR(t.form()->Width(), 1600, rig.screen.TwipsPerPixelX());
    const double sixthHeight = t.form()->Height();
    // Other keys leave it open and go on to the toolbar; Escape closes it and the row's field gets the focus.
    std::vector<int> offered;
    rig.service->SetKeyForwarding(
        [&offered](int& k, int&) {
            offered.push_back(k);
            return false;
        },
        {});
    QTest::keyClick(t.form()->widget(), Qt::Key_A);
    EXPECT_TRUE(t.IsOpen());
    EXPECT_EQ(offered, std::vector<int>{'A'});
    QTest::keyClick(t.form()->widget(), Qt::Key_Escape);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_EQ(rig.reply.calls, std::vector<std::string>{"closed EEPipeDataEquivLength"});
    // A wider text wraps to more lines: the window grows with it.
    rig.Ask("EEPipeDataMeterLoss");
    EXPECT_NEAR(t.form()->Width(), 3200, rig.screen.TwipsPerPixelX());
    EXPECT_GT(t.form()->Height(), sixthHeight);
    // A project data topic closes by a click and leaves the focus alone.
    t.Close();
    rig.reply.calls.clear();
    rig.Ask("GPDlaborRate");
    QTest::mouseClick(t.form()->widget(), Qt::LeftButton);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_TRUE(rig.reply.calls.empty());
    // An unknown key still opens, saying so.
    rig.Ask("NoSuchField");
    EXPECT_EQ(t.Description(), NoHelpText);
    // Placed below its field.
    EXPECT_EQ(t.form()->widget()->y(), 120);
}

TEST(HelpListWindowTest, KFactorButtonsOpenTheCalculatorsAfterTheReturn)
{
    HelpRig rig;
    rig.Ask("EEPipeDataKFactorB", "5.6");
    HelpListWindow& l = rig.service->ListWindow();
    ASSERT_TRUE(l.IsOpen());
    EXPECT_EQ(l.SelectedRow(), -1);
    l.PressOk();
    EXPECT_FALSE(l.IsOpen());
    EXPECT_EQ(rig.reply.calls,
              (std::vector<std::string>{"closed EEPipeDataKFactorB", "calculator 2 EEPipeDataKFactorB"}));
    rig.reply.calls.clear();
    rig.Ask("EEPipeDataKFactorE", "Dflt");
    EXPECT_EQ(l.SelectedRow(), 0);
    l.PressBranchLine();
    EXPECT_EQ(rig.reply.calls, (std::vector<std::string>{"value EEPipeDataKFactorE Dflt", "closed EEPipeDataKFactorE",
                                                         "calculator 3 EEPipeDataKFactorE"}));
}

TEST(HelpListWindowTest, DiameterMaterialAndFittingsReturns)
{
    HelpRig rig;
    HelpListWindow& l = rig.service->ListWindow();
    rig.Ask("EEPipeDataPipeDiameter", "2", "1");
    EXPECT_EQ(l.SelectedRow(), 2);
    l.PickRow(2);  // the diameter already in the field
    EXPECT_EQ(rig.reply.calls, std::vector<std::string>{"closed EEPipeDataPipeDiameter"});
    rig.reply.calls.clear();
    rig.Ask("EEPipeDataPipeDiameter", "2", "1");
    l.PickRow(1);
    EXPECT_EQ(rig.reply.calls.front(), "value EEPipeDataPipeDiameter 1.000");
    // No material: the message, then the autosize row alone.
    rig.Ask("EEPipeDataPipeDiameter", "2", "");
    EXPECT_EQ(rig.dialogs.messageTexts(),
              std::vector<std::string>{"Please choose a pipe material to see a list of available pipe diameters."});
    EXPECT_EQ(l.List().rows.size(), 1u);
    l.CloseByEscape();
    // The material list: Escape returns the preselected row, a click outside nothing.
    rig.reply.calls.clear();
    rig.Ask("EEPipeDataPipeMaterial", "4");
    l.CloseByEscape();
    EXPECT_EQ(rig.reply.calls.front(), "value EEPipeDataPipeMaterial 4");
    rig.reply.calls.clear();
    rig.Ask("EEPipeDataPipeMaterial", "4");
    l.CloseOutside();
    EXPECT_EQ(rig.reply.calls, std::vector<std::string>{"closed EEPipeDataPipeMaterial"});
    // Standard fittings typed into the box: one digit per count, letters from the fitting set.
    rig.reply.calls.clear();
    rig.Ask("EEPipeDataStandardFitting");
    forms::TextBox* box = l.DefaultBox();
    ASSERT_TRUE(box && box->Visible());
    box->SetFocus();
    QTest::keyClicks(box->widget(), "23e3ta");
    EXPECT_EQ(box->Text(), "2E3T");
    l.PressOk();
    EXPECT_EQ(rig.reply.calls.front(), "value EEPipeDataStandardFitting 2E3T");
}

TEST(HelpListWindowTest, CopyPipeIsModalAndItsPickSurvivesTheClose)
{
    HelpRig rig;
    QTimer::singleShot(0, [&rig] {
        HelpListWindow& l = rig.service->ListWindow();
        EXPECT_TRUE(l.form()->isModal());
        EXPECT_EQ(l.List().rows.size(), 2u);
        l.PickRow(1);
    });
    EXPECT_EQ(rig.service->PickPipeToCopy(), 7);
    QTimer::singleShot(0, [&rig] { rig.service->ListWindow().CloseByEscape(); });
    EXPECT_EQ(rig.service->PickPipeToCopy(), std::nullopt);
}

// The project data window's help buttons come alive with the service, and the
// value picked lands in the field it was asked for.
TEST(HelpListWindowTest, ProjectDataWindowReplyPath)
{
    testing::GpdRig gpd;
    PipeLibrary library;
    FieldHelpService service({gpd.screen, gpd.dialogs, gpd.project, library, gpd.state, [] { return 9600.0; }, {}},
                             std::filesystem::path(QUELLA_SOURCE_DATA_DIR));
    gpd.help = &service;
    ProjectDataWindow& w = gpd.Opened();
    w.HelpButton("cmdMaxAreaPerSprinkler")->doClick();
    HelpListWindow& l = service.ListWindow();
    ASSERT_TRUE(l.IsOpen());
    EXPECT_EQ(l.List().title, "Maximum Area Per Sprinkler");
    l.PickRow(1);
    EXPECT_FLOAT_EQ(gpd.project.SystemData.MaximumAreaPerSprinkler, 130);
    EXPECT_EQ(gpd.Box("txtMaximumAreaPerSprinkler").Text(), "130");
    // A text topic of the form opens the text pop-up.
    w.HelpButton("cmdLaborRate")->doClick();
    EXPECT_TRUE(service.TextWindow().IsOpen());
    EXPECT_EQ(service.TextWindow().Title(), "Labor Rate ($/hr)");
}

// The density list delivers to the window that asked, each time.
TEST(HelpListWindowTest, DensityGoesToTheAsker)
{
    HelpRig rig;
    RecordingReply calc, gpd;
    HelpRequest r;
    r.key = "GPDMinDesiredDensity";
    r.density = true;
    r.reply = &calc;
    rig.service->Request(r);
    rig.service->ListWindow().PickRow(1);
    r.reply = &gpd;
    r.density = false;
    rig.service->Request(r);
    rig.service->ListWindow().PickRow(0);
    EXPECT_EQ(calc.calls, std::vector<std::string>{"value GPDMinDesiredDensity  0.15"});
    EXPECT_EQ(gpd.calls, std::vector<std::string>{"value GPDMinDesiredDensity  0.1"});
}

}  // namespace
}  // namespace quella::help
