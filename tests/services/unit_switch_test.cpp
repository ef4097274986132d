/*
 * Checks the switch between US and SI units, first by itself and then through its dialog. Apply
 * commits the open windows, then takes each through the conversion steps for its kind, stores the
 * choice in the settings file and returns the windows that failed. Guard flags shared with the
 * windows are raised during the work and must be 0 again afterwards, even after an error. The fake
 * windows record their calls together with the flag seen at that moment, so both order and
 * guarding can be compared. The last test converts real unit selectors on a form.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "services/data_units_dialog.h"
#include "services/services_support.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"
#include "units/ui/units_ui_test_support.h"

namespace quella {
namespace {

using testing::TempIni;

// Records every call with the guard flags as they stood then.
class FakeWindow : public UnitSwitchWindow {
public:
    // Log and flags are kept as references, so they must outlive the window. The log is shared by
    // the windows of a test and shows the order between them, while calls holds one window's part.
    // rows sets how many rows the decimal loops run over.
    FakeWindow(UnitWindowKind k, std::vector<std::string>& log, const UnitSwitchFlags& flags, int rows = 0)
        : kind_(k), log_(log), flags_(flags), rows_(rows)
    {}
    UnitWindowKind UnitKind() const override { return kind_; }
    void Commit() override { add("Commit"); }
    void ConvertSelectors(int group) override
    {
        // Recorded before the throw, so a failed conversion still shows up among the calls.
        add("Convert(" + std::to_string(group) + ")");
        if (failConvert) throw std::runtime_error("selector failed");
    }
    void Refill() override { add("Refill"); }
    void DecimalCharToPeriod(int row) override { add("To(" + std::to_string(row) + ")"); }
    void DecimalCharFromPeriod(int row) override { add("From(" + std::to_string(row) + ")"); }
    void PostCommand(const std::string& w) override { add("Post " + w); }
    void PutToFullSignifDigits() override { add("PutFull"); }
    void GetToSignifDigits() override { add("GetSignif"); }
    void GetTreeAndGridToSignifDigits() override { add("TreeGrid"); }
    int DisplayRows() const override { return rows_; }
    // A fixed page makes it visible that the switch asks for the page on display and shows the
    // same one again after composing the report.
    int PreviewPage() const override { return 3; }
    void ComposeReport() override { add("Compose"); }
    void ShowPreviewPage(int p) override { add("Page(" + std::to_string(p) + ")"); }
    void TakeFocusAfterUnitSwitch() override { add("Focus"); }
    bool failConvert = false;
    std::vector<std::string> calls;  // this window's alone
    std::vector<int> programmatic;   // ProgrammaticChange at each call

private:
    // Both lists grow together, so entry n of programmatic is the flag as it stood during call n.
    void add(const std::string& s)
    {
        calls.push_back(s);
        programmatic.push_back(flags_.ProgrammaticChange);
        log_.push_back(s);
    }
    UnitWindowKind kind_;
    std::vector<std::string>& log_;
    const UnitSwitchFlags& flags_;
    int rows_;
};

// The switch is given the settings, state, project and flags declared above it, so it must stay
// the last member to be built after them and destroyed before them.
struct SwitchFixture : ::testing::Test {
    TempIni f;
    ProgramState state;
    Project project;
    UnitSwitchFlags flags;
    std::vector<std::string> log;
    UnitSystemSwitch sw{f.ini, state, project, flags};
};

using V = std::vector<std::string>;

TEST_F(SwitchFixture, EachKindRunsItsStepsInOrder)
{
    struct Case {
        UnitWindowKind kind;
        bool si;
        V expected;
    };
    // Decimal characters are turned to periods before the conversion and back after it, by row
    // from 1 in the pipe data window and as row 0 elsewhere. The place of PutFull depends on the
    // direction: project data calls it before converting to SI but after converting to US, and the
    // calculation window calls it for SI alone. The pipe data window converts with group 0 here
    // although SI is chosen, then posts a command and refills.
    const Case cases[] = {
        {UnitWindowKind::PipeData,
         true,
         {"Commit", "To(1)", "To(2)", "Convert(0)", "From(1)", "From(2)", "Post Switch Unit Setting Globally", "Refill",
          "From(1)", "From(2)", "TreeGrid"}},
        {UnitWindowKind::Calculation,
         true,
         {"Commit", "PutFull", "To(0)", "Convert(1)", "From(0)", "GetSignif", "Post Updatlabel"}},
        {UnitWindowKind::Calculation,
         false,
         {"Commit", "To(0)", "Convert(0)", "From(0)", "GetSignif", "Post Updatlabel"}},
        {UnitWindowKind::ProjectData,
         true,
         {"Commit", "PutFull", "To(0)", "Convert(1)", "From(0)", "Post Get Minimum Desired Density", "GetSignif"}},
        {UnitWindowKind::ProjectData,
         false,
         {"Commit", "To(0)", "Convert(0)", "From(0)", "Post Get Minimum Desired Density", "PutFull", "GetSignif"}},
        {UnitWindowKind::PipeLibrary, true, {"Commit", "Post Renew Diameter List", "Convert(1)"}},
        {UnitWindowKind::FirePump, true, {"Commit", "Convert(1)"}},
        {UnitWindowKind::BranchLineCalc, false, {"Commit", "Convert(0)"}},
        {UnitWindowKind::NodalEditor, true, {"Commit", "Convert(1)", "Refill"}},
        {UnitWindowKind::Preview, true, {"Commit", "Compose", "Page(3)"}},
        {UnitWindowKind::ReportOptions, false, {"Commit", "Compose", "Page(3)"}},
    };
    for (const auto& c : cases) {
        FakeWindow w(c.kind, log, flags, 2);
        // Starts from the opposite system, so the check of UnitSystem below proves that the switch
        // set it.
        state.UnitSystem = c.si ? 0 : 1;
        EXPECT_TRUE(sw.Apply(true, c.si, {&w}).empty());
        EXPECT_EQ(w.calls, c.expected) << static_cast<int>(c.kind) << (c.si ? " SI" : " US");
        EXPECT_EQ(state.UnitSystem, c.si ? 1 : 0);
    }
    EXPECT_EQ(flags.UnitsRefreshing, 0);
    EXPECT_EQ(flags.UnitSwitchInProgress, 0);
    EXPECT_EQ(flags.ProgrammaticChange, 0);
}

TEST_F(SwitchFixture, ProgrammaticChangeOnlyAroundTheDecimalLoopsAndTheNodeGrid)
{
    FakeWindow pipes(UnitWindowKind::PipeData, log, flags, 1);
    FakeWindow nodes(UnitWindowKind::NodalEditor, log, flags);
    sw.Apply(true, true, {&pipes, &nodes});
    // To(1) Convert From(1) Post Refill From(1) TreeGrid, after Commit.
    EXPECT_EQ(pipes.programmatic, (std::vector<int>{0, -1, 0, -1, 0, 0, -1, 0}));
    EXPECT_EQ(nodes.programmatic, (std::vector<int>{0, 0, -1}));
}

TEST_F(SwitchFixture, AllWindowsAreCommittedBeforeAnyIsConverted)
{
    FakeWindow a(UnitWindowKind::FirePump, log, flags);
    FakeWindow b(UnitWindowKind::KFactCalc, log, flags);
    sw.Apply(true, true, {&a, &b});
    // Committing and converting window by window would give Commit, Convert(1), Commit,
    // Convert(1). Two passes make sure that input still pending in a later window is stored before
    // the first conversion.
    EXPECT_EQ(log, (V{"Commit", "Commit", "Convert(1)", "Convert(1)"}));
}

TEST_F(SwitchFixture, ChoosingSIWritesMetricAndNoChangeWritesNothing)
{
    // The first argument says whether the user made a change. If it is false, the SI choice beside
    // it is ignored: no settings file appears and the system stays at 0.
    sw.Apply(false, true, {});
    EXPECT_FALSE(f.exists());
    EXPECT_EQ(state.UnitSystem, 0);
    sw.Apply(true, true, {});
    EXPECT_EQ(f.ini.MyGetAppProfileString("Units", "Metric", "?"), "1 'True");
    EXPECT_EQ(state.UnitSystem, 1);
    sw.Apply(true, false, {});
    EXPECT_EQ(f.ini.MyGetAppProfileString("Units", "Metric", "?"), "0 'False");
}

TEST_F(SwitchFixture, RememberedUnitsOfClosedWindowsAreEmptied)
{
    project.PipeRowUnitNames.fill("ft");
    project.CalculationUnitNames.fill("psi");
    project.ProjectDataUnitNames.fill("gpm");
    // With the calculation window open, its remembered unit names are kept. The other two sets
    // belong to windows that are closed and must be emptied, or those windows would later open
    // with units of the old system.
    FakeWindow calc(UnitWindowKind::Calculation, log, flags);
    sw.Apply(true, true, {&calc});
    EXPECT_EQ(project.PipeRowUnitNames[9], "");
    EXPECT_EQ(project.ProjectDataUnitNames[12], "");
    EXPECT_EQ(project.CalculationUnitNames[0], "psi");
}

TEST_F(SwitchFixture, AFailingWindowLeavesTheFlagsClearAndTheOthersConverted)
{
    // The failing window comes first, so the good one is reached only if the switch goes on after
    // an error. The exception must end up in the returned list and not escape from Apply.
    FakeWindow bad(UnitWindowKind::PipeData, log, flags, 2);
    bad.failConvert = true;
    FakeWindow good(UnitWindowKind::FirePump, log, flags);
    const auto failures = sw.Apply(true, true, {&bad, &good});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, UnitWindowKind::PipeData);
    EXPECT_EQ(good.calls.back(), "Convert(1)");
    EXPECT_EQ(flags.UnitsRefreshing, 0);
    EXPECT_EQ(flags.UnitSwitchInProgress, 0);
    EXPECT_EQ(flags.ProgrammaticChange, 0);
}

struct DialogFixture : testing::QtFirst, SwitchFixture {
    DialogFixture() { testing::qtApp(); }
    forms::Screen screen;
    ScriptedDialogService dialogs;
    std::vector<UnitSwitchWindow*> open;
    UnitSwitchWindow* active = nullptr;
    DataUnitsDialog dialog{screen, dialogs, sw, state,
                           DataUnitsDialog::Links{[this] { return open; }, [this] { return active; }, {}, {}}};
};

TEST_F(DialogFixture, LoadSelectsTheSystemWithoutCountingAsAChange)
{
    state.UnitSystem = 1;
    dialog.form().load();
    EXPECT_TRUE(dialog.OptSI().Value());
    EXPECT_FALSE(dialog.OptUS().Value());
    // Load selects an option in code. If that counted as a change, OK would run a switch the user
    // did not ask for.
    EXPECT_FALSE(dialog.Changed());
    EXPECT_EQ(dialog.form().Caption(), "Select Data Units");
}

TEST_F(DialogFixture, OkWithoutAChangeOnlyGivesTheFocusBack)
{
    FakeWindow pipes(UnitWindowKind::PipeData, log, flags, 2);
    open = {&pipes};
    active = &pipes;
    dialog.ShowDataUnitsDialog(nullptr);
    dialog.CmdOK().doClick();
    // The active window gets the focus back, and the missing Commit shows that the switch did not
    // touch it.
    EXPECT_EQ(pipes.calls, (V{"Focus"}));
    EXPECT_FALSE(f.exists());
    EXPECT_FALSE(dialog.form().isLoaded());
}

TEST_F(DialogFixture, ClickingTheSelectedOptionRunsTheWholeSwitch)
{
    FakeWindow pump(UnitWindowKind::FirePump, log, flags);
    open = {&pump};
    dialog.ShowDataUnitsDialog(nullptr);
    dialog.OptUS().Click();  // the user clicks the option already selected
    dialog.CmdOK().doClick();
    // Clicking counts as a change even if the option was already selected. The windows are
    // converted to group 0 and the setting is written, although the system was US before.
    EXPECT_EQ(pump.calls, (V{"Commit", "Convert(0)"}));
    EXPECT_EQ(f.ini.MyGetAppProfileString("Units", "Metric", "?"), "0 'False");
}

TEST_F(DialogFixture, AFailureIsReportedAfterTheDialogCloses)
{
    FakeWindow bad(UnitWindowKind::FirePump, log, flags);
    bad.failConvert = true;
    open = {&bad};
    dialog.ShowDataUnitsDialog(nullptr);
    dialog.OptSI().setValue(true);
    dialog.CmdOK().doClick();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Program Error");
    EXPECT_NE(dialogs.last().text.find("encountered an error while in Sub cmdOK_Click"), std::string::npos);
    // The failure is reported but does not undo the switch: the system remains SI.
    EXPECT_EQ(state.UnitSystem, 1);
}

TEST_F(DialogFixture, CancelChangesNothing)
{
    dialog.ShowDataUnitsDialog(nullptr);
    // The choice stays inside the dialog until OK is clicked, so Cancel has nothing to take back.
    dialog.OptSI().setValue(true);
    dialog.CmdCancel().doClick();
    EXPECT_EQ(state.UnitSystem, 0);
    EXPECT_FALSE(f.exists());
}

// Every selector of a window takes the group's unit, in frames and on tab pages
// too, and converts its boxes; a box attached to none keeps its text.
class FormSelectors : public testing::UnitsUi {};

TEST_F(FormSelectors, EverySelectorOfTheWindowTakesTheGroup)
{
    forms::Frame frame(form, "fraNested");
    forms::TabControl tabs(form, "tabPages");
    tabs.AddTab("First");
    // One selector sits directly on the form, one in a frame and one on a tab page, so a search of
    // the form's direct children alone would miss two.
    Dimso top(form, "dimsoTop", module), nested(frame, "dimsoNested", module),
        paged(tabs.page(0), "dimsoPaged", module);
    for (Dimso* d : {&top, &nested, &paged}) d->setDimsoName("Pressure_Drop");
    forms::TextBox attached(frame, "txtAttached"), alone(form, "txtAlone");
    attached.setText("10");
    alone.setText("10");
    nested.AddhWnd(attached);

    ConvertFormUnitSelectors(form, 1);
    for (Dimso* d : {&top, &nested, &paged}) EXPECT_EQ(d->DimsoUnits(), "kPa") << d->Name();
    // 10 psi is about 68.948 kPa, shown with one decimal.
    EXPECT_EQ(attached.Text(), "68.9");  // at the shown unit's decimals
    EXPECT_EQ(alone.Text(), "10");

    ConvertFormUnitSelectors(form, 0);
    for (Dimso* d : {&top, &nested, &paged}) EXPECT_EQ(d->DimsoUnits(), "psi") << d->Name();
    // Converting back starts from the shown text: 68.9 kPa is about 9.993 psi, shown as 9.99. The
    // original 10 is not remembered, so a round trip can lose a little.
    EXPECT_EQ(attached.Text(), "9.99");
}

}  // namespace
}  // namespace quella
