// The fire pump window: the database commands on Pump.dat, the point boxes,
// Calculate, and the hand-off of the curve to the project in both unit systems.
#include "pump_test_support.h"

#include <QTest>

#include "help/field_help_service.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"
#include "project/pumpdatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace quella {
namespace {

using testing::FileBytes;
using testing::PumpEvents;

// Drives the fire pump window through its buttons, lists and boxes, and compares the outcome with
// Pump.dat, with the project and with the dialogs that were shown. A test prepares the database,
// project and unit system first, then calls Make and opens the window for the database or for a
// pump row. Answers to dialogs are queued before the click that raises them. The database tests
// read the file back from disk, so they check what was written and not what the window remembers;
// the pump row tests look at the stored curve, points and meter losses.
class FirePumpWindowTest : public testing::PumpWindowFixture {
protected:
    // Writes pumps in gpm and psi straight to Pump.dat, past the window. Call it before the window
    // opens, since the pump list is filled from the file at that point.
    void WriteDatabase(const std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>>& pumps)
    {
        std::vector<PumpRecord> records;
        for (const auto& [name, points] : pumps) {
            PumpRecord r;
            r.PumpName = name;
            r.HeadUnits = 1;
            // A slot without a point must hold the empty marker; a plain 0 would read as a real
            // point at flow 0 and pressure 0.
            for (int i = 0; i < 5; ++i) r.Flow[i] = r.Pressure[i] = EmptyPumpPoint;
            for (std::size_t i = 0; i < points.size(); ++i) {
                r.Flow[i] = points[i].first;
                r.Pressure[i] = points[i].second;
            }
            records.push_back(r);
        }
        // A failed ASSERT leaves only this helper, so the calling test would run on without its
        // database.
        ASSERT_TRUE(WritePumpDatabase(File(), records));
    }
    // Reads the file afresh on each call, so a name counts only once it has reached the disk.
    // Names come back without the padding they have in the file.
    std::vector<std::string> Names()
    {
        std::vector<PumpRecord> records;
        ReadPumpDatabase(File(), records);
        return PumpNames(records);
    }
    // The names the window lists, in list order; compared with Names() this shows that list and
    // file agree. Needs a window from Make.
    std::vector<std::string> ListItems()
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->PumpList().ListCount(); ++i) out.push_back(window->PumpList().List(i));
        return out;
    }
    // Pump rows on the first and on a later page, and a meter.
    void PumpRows()
    {
        // The three losses differ (1, 5 and 2), so a test can tell a row that was restored or left
        // alone from one that was overwritten.
        project.PipeDataRows[1].Material = MaterialFirePump;
        project.PipeDataRows[1].MeterLoss = 1.0f;
        project.PipeDataRows[250].Material = MaterialFirePump;
        project.PipeDataRows[250].MeterLoss = 5.0f;
        project.PipeDataRows[3].Material = 51;
        project.PipeDataRows[3].MeterLoss = 2.0f;
    }
    // Three points with an exact parabola. From 120 at no flow, 1000b + 1000000c = -20 and 1500b +
    // 2250000c = -55 give c = -1/30000 and b = 0.04/3, shown as -0.000033 and 0.013333. The
    // numbers are typed as they stand, so they mean gpm and psi only while the window shows those
    // units.
    void WorkedExample()
    {
        TypePoint(0, "0", "120");
        TypePoint(1, "1000", "100");
        TypePoint(2, "1500", "65");
    }
};

TEST_F(FirePumpWindowTest, DatabaseModeWithAnEmptyDatabase)
{
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    PumpEvents();
    EXPECT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.DatabaseMode());
    EXPECT_EQ(w.form().Caption(), "Fire Pump Database");
    EXPECT_EQ(w.PumpList().ListCount(), 0);
    EXPECT_FALSE(w.SaveButton().Enabled());
    EXPECT_FALSE(w.CopyButton().Enabled());
    EXPECT_FALSE(w.DeleteButton().Enabled());
    EXPECT_FALSE(w.OKButton().Visible());
    EXPECT_FALSE(w.CancelButton().Visible());
    EXPECT_FALSE(w.ManualInputButton().Visible());
    EXPECT_EQ(w.Explanation().Caption().substr(0, 40), "You can view, enter, or edit fire pump i");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.FlowBox(i).Text(), "") << i;
    // Opening only reads; the file first appears when a pump is added.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_TRUE(dialogs.records().empty());
}

// Covers both answers to the save question: No drops the edit of the pump being left, Yes writes
// it to that pump's own record.
TEST_F(FirePumpWindowTest, AddWritesTheNewPumpAndTheSaveQuestionGuardsAChange)
{
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    // The input box takes its answer from this queue, so the name has to be there before the
    // click.
    dialogs.queueInput("P1");
    w.AddButton().doClick();
    const std::string bytes = FileBytes(File());
    // One record: the name starts at byte 98 and is padded with blanks to 32, and 98 + 32 = 130.
    // The two bytes before it hold the head units, 1, low byte first.
    ASSERT_EQ(bytes.size(), 130u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x00\x00\x00\x00\x88\xC3\xC0", 8));
    EXPECT_EQ(bytes.substr(88, 8), std::string(8, '\0'));
    EXPECT_EQ(bytes.substr(96, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(bytes.substr(98), "P1" + std::string(30, ' '));
    EXPECT_EQ(w.PumpList().Text(), "P1");
    EXPECT_TRUE(w.SaveButton().Enabled());
    EXPECT_FALSE(w.CopyButton().Enabled()) << "no copy list to choose from yet";

    dialogs.queueInput("P2");
    w.AddButton().doClick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"P1", "P2"}));

    w.PumpList().setListIndex(0);
    TypePoint(0, "500", "100");
    EXPECT_TRUE(w.PumpChanged());
    // Drops the entries left by the two additions, so that the count below covers the save
    // question alone.
    dialogs.clearRecords();
    dialogs.queueMessage(MsgResult::No);
    // Moving to another entry is what raises the question, and its text names the pump being left,
    // not the one chosen.
    w.PumpList().setListIndex(1);
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].text, "Data for P1 has been changed. Save?");
    EXPECT_EQ(dialogs.records()[0].title, "Pump Data");
    EXPECT_EQ(dialogs.records()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialogs.records()[0].icon, MessageIcon::Question);

    // Yes writes the shown pump at its own place, whatever was chosen next.
    TypePoint(0, "700", "90");
    dialogs.queueMessage(MsgResult::Yes);
    w.PumpList().setListIndex(0);
    std::vector<PumpRecord> records;
    ReadPumpDatabase(File(), records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Flow[0], 700);
    EXPECT_EQ(records[1].Pressure[0], 90);
    // Still empty for two reasons: the 500 typed for P1 was answered with No, and the 700 typed
    // for P2 did not land in the record chosen next.
    EXPECT_TRUE(records[0].PointIsEmpty(0));
    EXPECT_EQ(records[1].PumpName.trimmed(), "P2");
}

TEST_F(FirePumpWindowTest, AddRefusesAListedNameAndCutsLongNames)
{
    WriteDatabase({{"Pump A", {}}});
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    // The name is trimmed and compared without regard to case, so it meets \"Pump A\"; the message
    // repeats the typed case without the blanks.
    dialogs.queueInput("PUMP A  ");
    w.AddButton().doClick();
    EXPECT_EQ(dialogs.last().text, "A pump named PUMP A already exists.  Please enter another name.");
    EXPECT_EQ(Names(), std::vector<std::string>{"Pump A"});

    // 40 letters are cut to 32, the width of the name field in the file. List and file must hold
    // the same cut name, or the new pump could not be matched to its record.
    dialogs.queueInput(std::string(40, 'N'));
    w.AddButton().doClick();
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"Pump A", std::string(32, 'N')}));
    EXPECT_EQ(Names(), ListItems());

    // A cancelled input box and a name of blanks only both end the command without a new record.
    dialogs.queueInputCancel();
    w.AddButton().doClick();
    dialogs.queueInput("   ");
    w.AddButton().doClick();
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(FirePumpWindowTest, ChoosingAPumpShowsAndFitsItsPoints)
{
    // The first name ends with the second one. A search by part of the name would find \"Big Pump
    // A\" and show 500.0 in the second flow box instead of 1000.0.
    WriteDatabase(
        {{"Big Pump A", {{0, 150}, {500, 140}, {1000, 110}}}, {"Pump A", {{0, 120}, {1000, 100}, {1500, 65}}}});
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    w.PumpList().setListIndex(1);
    EXPECT_EQ(w.FlowBox(1).Text(), "1000.0");
    EXPECT_EQ(w.PressureBox(2).Text(), "65.0");
    EXPECT_EQ(w.FlowBox(3).Text(), "");
    EXPECT_EQ(w.Equation().Caption(), "Head = 120 + 0.013333Q + -0.000033Q^2");
    // Filling the boxes from a record must not count as an edit; otherwise merely browsing the
    // list would raise the save question.
    EXPECT_FALSE(w.PumpChanged());
    EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(FirePumpWindowTest, SaveWritesTheShownPointsInGpmAndPsi)
{
    WriteDatabase({{"A", {{0, 100}}}, {"B", {}}});
    // Set before Make, so that the window opens with metric units.
    state.UnitSystem = 1;
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    EXPECT_EQ(w.FlowUnits().DimsoUnits(), "L/min");
    EXPECT_EQ(w.PressureUnits().DimsoUnits(), "kPa");
    w.PumpList().setListIndex(1);
    // 3785.41 L/min is 1000 gpm and 689.48 kPa is 100 psi, hence the values expected in the file.
    // The small tolerance allows for the rounded factors.
    TypePoint(0, "3785.41", "689.48");
    w.SaveButton().doClick();
    std::vector<PumpRecord> records;
    ReadPumpDatabase(File(), records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NEAR(records[1].Flow[0], 1000, 0.001);
    EXPECT_NEAR(records[1].Pressure[0], 100, 0.001);
    EXPECT_TRUE(records[1].PointIsEmpty(1));
    EXPECT_EQ(records[0].Pressure[0], 100);
    // After saving, the boxes still show the metric value, now with one decimal. Only the file
    // holds gpm and psi.
    EXPECT_EQ(w.FlowBox(0).Text(), "3785.4");
    EXPECT_EQ(w.FlowUnits().DimsoUnits(), "L/min");
    EXPECT_FALSE(w.PumpChanged());
}

// Save, Add and Delete are each tried against a file that cannot be written. They must give the
// reason, keep the list as the file has it and leave the file's bytes alone.
TEST_F(FirePumpWindowTest, AFailingWriteTellsAndLeavesTheFileAsItWas)
{
    WriteDatabase({{"A", {{0, 100}}}});
    const std::string before = FileBytes(File());
    FirePumpWindow::Links links;
    const bool root = ::geteuid() == 0;
    // The writer's own words where the folder can be made read-only; as root,
    // whom nothing refuses, a stand-in says them.
    const std::string reason = "Cannot create a file in " + folder.path().string() + ": Permission denied";
    if (root)
        links.writer = [reason](const std::filesystem::path&, std::string_view) {
            return FileResult{false, 70, reason};
        };
    FirePumpWindow& w = Make(std::move(links));
    w.OpenDatabaseMode();
    w.PumpList().setListIndex(0);
    // The folder is closed only now, after the database has been written and read. Only EXPECT
    // checks stand between here and the chmod that opens it again, so a failed check does not
    // leave it read-only.
    if (!root) ::chmod(folder.path().c_str(), 0555);
    TypePoint(0, "10", "90");
    w.SaveButton().doClick();
    const std::string told =
        "An error occurred while trying to save the pump database.  Pump.dat was not changed.\n" + reason;
    EXPECT_EQ(dialogs.last().text, told);
    EXPECT_EQ(dialogs.last().title, "Save Pump Database Error");
    EXPECT_EQ(dialogs.last().icon, MessageIcon::Exclamation);
    // The edit stays marked as unsaved, so the user can still save it once the cause is gone.
    EXPECT_TRUE(w.PumpChanged());

    dialogs.queueInput("B");
    w.AddButton().doClick();
    EXPECT_EQ(ListItems(), std::vector<std::string>{"A"}) << "a pump the file lacks is not listed";

    w.PumpList().setListIndex(0);
    // Answers the question whether to delete. The write then fails, and the entry must stay in the
    // list because the record is still in the file.
    dialogs.queueMessage(MsgResult::Yes);
    w.DeleteButton().doClick();
    EXPECT_EQ(dialogs.last().text, told);
    EXPECT_EQ(ListItems(), std::vector<std::string>{"A"});
    if (!root) ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(FileBytes(File()), before);
}

TEST_F(FirePumpWindowTest, DeleteKeepsTheOthersAndAsksNothingOfTheDeletedPump)
{
    WriteDatabase({{"A", {{1, 1}}}, {"B", {{2, 2}}}, {"C", {{3, 3}}}});
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    w.PumpList().setListIndex(1);
    TypePoint(0, "20", "20");  // an unsaved change of B
    dialogs.clearRecords();
    dialogs.queueMessage(MsgResult::Yes);
    w.DeleteButton().doClick();
    // One dialog only: the unsaved edit of B brings no save question, as its record is about to
    // go.
    EXPECT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].text, "Do you really want to delete B?");
    EXPECT_EQ(dialogs.records()[0].title, "Confirm Pump Deletion");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(ListItems(), Names());
    // C moves up into the place of B, so the index stays 1 while the boxes change to C's point.
    EXPECT_EQ(w.PumpList().ListIndex(), 1);
    EXPECT_EQ(w.FlowBox(0).Text(), "3.0");

    // The last entry: the new last is chosen; the only one: none.
    dialogs.queueMessage(MsgResult::Yes);
    w.DeleteButton().doClick();
    EXPECT_EQ(w.PumpList().ListIndex(), 0);
    dialogs.queueMessage(MsgResult::Yes);
    w.DeleteButton().doClick();
    EXPECT_EQ(w.PumpList().ListCount(), 0);
    EXPECT_EQ(w.PumpList().ListIndex(), -1);
    // Deleting the last pump leaves an empty file in place; file_size would throw if the file were
    // gone.
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);
}

TEST_F(FirePumpWindowTest, CopyPumpAppendsTheSourcePointsUnderTheNewName)
{
    WriteDatabase({{"A", {{0, 120}, {1000, 100}, {1500, 65}}}});
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    // Blanks around the source name are ignored, though its case is not, as the call with \"a\"
    // below shows.
    w.CopyPump(" A ", "A copy");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "A copy"}));
    std::vector<PumpRecord> records;
    ReadPumpDatabase(File(), records);
    EXPECT_EQ(records[1].Flow[2], 1500);
    EXPECT_EQ(records[1].HeadUnits, 1);
    EXPECT_EQ(w.Equation().Caption(), "Head = 120 + 0.013333Q + -0.000033Q^2");
    w.CopyPump("nothing", "X");
    w.CopyPump("a", "Y");  // exact text only
    // The new name is compared without regard to case, so \"a COPY\" meets \"A copy\" and is
    // refused. Together with the two unknown sources this leaves the count at 2.
    w.CopyPump("A", "a COPY");
    EXPECT_EQ(Names().size(), 2u);
}

// Copy asks the field help for its copy list, below the pump list; the list
// keeps the typed case and, when it closes with a row chosen, hands the pump
// chosen and the name typed back to the window, which copies it.
TEST_F(FirePumpWindowTest, CopyListCopiesThePumpChosenUnderTheNameTyped)
{
    WriteDatabase({{"A", {{0, 120}, {1000, 100}, {1500, 65}}}, {"B", {{0, 90}, {500, 80}, {900, 50}}}});
    PipeLibrary library;
    // The last function looks up the window when it is called, not now, so the service can be
    // built before Make has created the window.
    help::FieldHelpService service(
        {screen, dialogs, project, library, state, [] { return 9600.0; }, [this] { return window->ListedPumpNames(); }},
        std::filesystem::path(QUELLA_SOURCE_DATA_DIR));
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    PumpEvents();
    EXPECT_FALSE(w.CopyButton().Enabled());  // no help service: no copy list
    w.SetHelp(&service);
    ASSERT_TRUE(w.CopyButton().Enabled());

    help::HelpListWindow& list = service.ListWindow();
    // Opens the copy list and types the new name into its box. The second IsOpen check is needed
    // because EXPECT does not stop the test, and typing into a list that failed to open must be
    // avoided.
    auto openList = [&](const char* typed) {
        w.CopyButton().doClick();
        PumpEvents();
        EXPECT_TRUE(list.IsOpen());
        if (list.IsOpen()) QTest::keyClicks(list.DefaultBox()->widget(), typed);
    };
    openList("b copy");
    ASSERT_TRUE(list.IsOpen());
    const help::HelpList& shown = list.List();
    EXPECT_EQ(shown.title, "Copy Pump");
    ASSERT_EQ(shown.columns.size(), 1u);
    EXPECT_EQ(shown.columns[0].header, "Fire Pump");
    EXPECT_EQ(shown.rows, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shown.defaultLabel, "New Pump:");
    EXPECT_FALSE(shown.okShown);
    EXPECT_EQ(list.DefaultBox()->Text(), "b copy");
    const QWidget* pumpList = w.PumpList().widget();
    // The lower left corner of the pump list in screen coordinates, which is where the copy list
    // has to open.
    const QPoint below = pumpList->mapToGlobal(QPoint(0, pumpList->height()));
    EXPECT_EQ(list.form()->widget()->pos(), below);
    list.PickRow(1);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "b copy"}));
    std::vector<PumpRecord> records;
    ReadPumpDatabase(File(), records);
    // 900 is the third flow of B, so the row picked decided the source and not the pump shown in
    // the window.
    EXPECT_EQ(records[2].Flow[2], 900);
    EXPECT_EQ(w.PumpList().Text(), "b copy");

    // Escape with a row chosen copies as well; without one, or with no name, nothing is copied.
    openList("A2");
    // SelectRow only marks the row and leaves the list open, unlike PickRow, which also closes it.
    list.SelectRow(0);
    QTest::keyClick(list.form()->widget(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsOpen());
    openList("C");
    QTest::keyClick(list.form()->widget(), Qt::Key_Escape);
    openList("");
    list.PickRow(0);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "b copy", "A2"}));
    // The attempts without a row or without a name end silently, with no message box.
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(FirePumpWindowTest, PointBoxesKeepTheirLimits)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    forms::TextBox& b = w.FlowBox(0);
    // The upper limit holds while typing: a fifth 9 would pass 9,999 and is refused. In the same
    // way the third decimal of 12.345 is dropped below.
    Type(b, "99999");
    EXPECT_EQ(b.Text(), "9999");
    Type(b, "12.345");
    EXPECT_EQ(b.Text(), "12.34");
    // The other convention's separator is refused: "1,500" is 1500, never 1.5.
    Type(b, "1,500");
    EXPECT_EQ(b.Text(), "1500");
    // The lower limit is checked only when the box loses the focus, so -10000 can be typed and is
    // then raised to -9999. That keeps a typed value apart from -10000, which the project stores
    // for an empty point.
    Type(b, "-10000");
    EXPECT_EQ(b.Text(), "-10000");
    b.LostFocus();
    EXPECT_EQ(dialogs.last().text, "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(b.Text(), "-9999");
    b.GotFocus();
    EXPECT_EQ(panels[2], "Range: -9,999.00 to 9,999.00");
    EXPECT_EQ(panels[3], "Units: gpm");
    w.PressureBox(0).GotFocus();
    EXPECT_EQ(panels[3], "Units: psi");
}

TEST_F(FirePumpWindowTest, APasteGoesInWholeOrNotAtAll)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    forms::TextBox& b = w.FlowBox(1);
    Type(b, "500");
    // Refused in turn for not being a number, for passing 9,999, for a third decimal and for a
    // minus sign at the end. All of \"500\" is selected each time, so an accepted paste would
    // replace it entirely.
    for (const char* refused : {"abc", "12000", "1.234", "5-"}) {
        b.setSelStart(0);
        b.setSelLength(3);
        b.paste(refused);
        EXPECT_EQ(b.Text(), "500") << refused;
    }
    b.setSelStart(0);
    b.setSelLength(3);
    b.paste("750.5");
    EXPECT_EQ(b.Text(), "750.5");
    w.CloseForExit();
    EXPECT_FLOAT_EQ(project.CalculationData.PumpFlows[1], 750.5f);

    state.DecimalChar = ",";
    FirePumpWindow& comma = Make();
    comma.OpenForPumpRow();
    // With a comma as decimal sign, a pasted period is turned into the comma, while a typed
    // separator of the other convention is refused.
    comma.PressureBox(0).paste("2.5");
    EXPECT_EQ(comma.PressureBox(0).Text(), "2,5");
}

TEST_F(FirePumpWindowTest, CalculateShowsTheEquationAndItsRefusals)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    EXPECT_EQ(w.Explanation().Caption().substr(0, 25), "To apply a fire pump, you");
    WorkedExample();
    w.CalculateButton().doClick();
    EXPECT_EQ(w.Equation().Caption(), "Head = 120 + 0.013333Q + -0.000033Q^2");
    // Checks the unrounded coefficient, since the caption shows six decimals only.
    EXPECT_NEAR(w.CurveCoefficients()[2], -1.0 / 30000, 1e-15);

    TypePoint(3, "", "");
    // The fifth point is filled while the fourth is empty, which is the gap. A refused fit also
    // resets the coefficients, so no earlier curve can be taken over by mistake.
    TypePoint(4, "2000", "10");
    w.CalculateButton().doClick();
    EXPECT_EQ(dialogs.last().text, "Pump curve points must be entered in order without gaps.");
    EXPECT_EQ(w.CurveCoefficients(), (std::array<double, 5>{}));

    TypePoint(4, "", "");
    // Repeats the second point as \"1000.0\" against \"1000\": points are compared as numbers, not
    // as text. The fifth point was cleared first, or the gap would be reported instead.
    TypePoint(2, "1000.0", "100");
    w.CalculateButton().doClick();
    EXPECT_EQ(dialogs.last().text, "Two of the entered pump curve points are identical.  Please reenter data.");
    EXPECT_EQ(w.Equation().Caption(), "Head = 0 + 0Q + 0Q^2");

    TypePoint(2, "", "");
    w.CalculateButton().doClick();
    EXPECT_EQ(dialogs.last().text, "You must specify at least 3 pump curve points.");
    EXPECT_EQ(w.Equation().Caption(), "Head = 0 + 0Q + 0Q^2");
}

TEST_F(FirePumpWindowTest, OKHandsTheCurveToTheProjectInGpmAndPsi)
{
    for (int system : {0, 1}) {
        SCOPED_TRACE(system);
        // Both rounds start from a fresh project and state; PumpRows has to follow, because the
        // reset wipes its rows.
        project = Project{};
        state = ProgramState{};
        state.UnitSystem = static_cast<std::int16_t>(system);
        rows.redraws = 0;
        PumpRows();
        FirePumpWindow& w = Make();
        w.OpenForPumpRow();
        if (system == 0) {
            WorkedExample();
        } else {
            // The same curve in metric units: 120 psi is about 827.37 kPa and 1500 gpm about
            // 5678.12 L/min. These are rounded to two decimals, so this round gets the wider
            // tolerance.
            TypePoint(0, "0", "827.37");
            TypePoint(1, "3785.41", "689.48");
            TypePoint(2, "5678.12", "448.16");
        }
        w.CalculateButton().doClick();
        w.OKButton().doClick();
        EXPECT_FALSE(w.IsOpen());
        const CalculationRecord& cd = project.CalculationData;
        const double tol = system == 0 ? 1e-9 : 1e-4;
        EXPECT_NEAR(cd.PumpCoefficients[0], 120, 120 * tol);
        EXPECT_NEAR(cd.PumpCoefficients[1], 0.04 / 3, 0.04 / 3 * tol * 10);
        EXPECT_NEAR(cd.PumpCoefficients[2], -1.0 / 30000, 1.0 / 30000 * tol * 10);
        EXPECT_EQ(cd.PumpCoefficients[3], 0);
        EXPECT_NEAR(cd.PumpFlows[1], 1000, 0.01);
        EXPECT_NEAR(cd.PumpPressures[2], 65, 0.01);
        EXPECT_EQ(cd.PumpFlows[3], -10000);
        EXPECT_EQ(cd.PumpPressures[4], -10000);
        EXPECT_EQ(cd.PumpListIndex, -1);
        // Both pump rows, also the one on a later page, now carry -4 in place of their constant
        // loss; the meter row keeps its 2.
        EXPECT_EQ(project.PipeDataRows[1].MeterLoss, -4.0f);
        EXPECT_EQ(project.PipeDataRows[250].MeterLoss, -4.0f);
        EXPECT_EQ(project.PipeDataRows[3].MeterLoss, 2.0f);
        // One redraw for the whole hand-off, although two rows changed.
        EXPECT_EQ(rows.redraws, 1);
        EXPECT_EQ(state.InputsChanged, -1);
        EXPECT_EQ(dialogs.messageTexts().size(), 0u) << dialogs.last().text;
    }
}

TEST_F(FirePumpWindowTest, TooFewPointsAskWhetherToStay)
{
    PumpRows();
    // The project already uses a curve: row 1 carries -4 and three points are stored, so the
    // window opens with them.
    project.PipeDataRows[1].MeterLoss = -4.0f;
    project.CalculationData.PumpCoefficients = {120, 0.01, -1e-5, 0, 0};
    project.CalculationData.PumpFlows = {0, 1000, 1500, -10000, -10000};
    project.CalculationData.PumpPressures = {120, 100, 65, -10000, -10000};
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    EXPECT_EQ(w.FlowBox(2).Text(), "1500");
    TypePoint(2, "", "");

    // Yes means stay and correct the points; No closes the window and gives up the curve.
    dialogs.queueMessage(MsgResult::Yes);
    w.OKButton().doClick();
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(dialogs.last().title, "Pump curve not valid");
    EXPECT_EQ(dialogs.last().text.substr(0, 50), "You must specify at least 3 pump curve points to p");

    // The close box asks the same, and a stay keeps the window.
    dialogs.queueMessage(MsgResult::Yes);
    EXPECT_FALSE(w.Close());
    EXPECT_TRUE(w.IsOpen());

    dialogs.queueMessage(MsgResult::No);
    w.OKButton().doClick();
    EXPECT_FALSE(w.IsOpen());
    const CalculationRecord& cd = project.CalculationData;
    EXPECT_EQ(cd.PumpCoefficients, (std::array<double, 5>{}));
    // Giving up clears the points that were still filled as well, and row 1 goes from -4 back to a
    // loss of 1.
    EXPECT_EQ(cd.PumpFlows[0], -10000);
    EXPECT_EQ(project.PipeDataRows[1].MeterLoss, 1.0f);
    EXPECT_EQ(state.InputsChanged, -1);
}

TEST_F(FirePumpWindowTest, ManualInputWithoutCalculateAsks)
{
    WriteDatabase({{"A", {{0, 120}, {1000, 100}, {1500, 65}}}});
    // The project remembers a place in the pump list. Opening chooses that pump and shows its
    // points, while the project's own points stay 0 until the window stores them.
    project.CalculationData.PumpListIndex = 0;
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    EXPECT_EQ(w.PumpList().ListIndex(), 0);
    EXPECT_EQ(w.FlowBox(2).Text(), "1500");
    EXPECT_EQ(project.CalculationData.PumpFlows[2], 0) << "opening only shows";
    w.ManualInputButton().doClick();
    EXPECT_EQ(w.PumpList().ListIndex(), -1);
    EXPECT_EQ(w.Equation().Caption(), "");
    WorkedExample();
    dialogs.queueMessage(MsgResult::Yes);
    // There are enough points, but Calculate was not pressed after they were typed, so OK asks
    // before closing; Yes keeps the window open.
    w.OKButton().doClick();
    EXPECT_EQ(dialogs.last().title, "Pump curve not calculated");
    EXPECT_TRUE(w.IsOpen());
}

TEST_F(FirePumpWindowTest, DatabaseModeLeavesTheProjectAlone)
{
    WriteDatabase({{"A", {{0, 120}, {1000, 100}, {1500, 65}}}});
    project.CalculationData.PumpListIndex = 0;
    // The encoded project is compared as a whole, which catches a change in whatever field the
    // file holds.
    const std::string before = EncodeProjectFile(project, state).value();
    FirePumpWindow& w = Make();
    w.OpenDatabaseMode();
    w.PumpList().setListIndex(0);
    TypePoint(3, "1800", "20");
    w.CalculateButton().doClick();
    // The fourth point was edited, so Close asks whether to save; No drops the edit and lets the
    // window close.
    dialogs.queueMessage(MsgResult::No);
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(EncodeProjectFile(project, state).value(), before);
    EXPECT_EQ(state.InputsChanged, 0);
}

TEST_F(FirePumpWindowTest, CancelStoresNothing)
{
    const std::string before = EncodeProjectFile(project, state).value();
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    WorkedExample();
    w.CalculateButton().doClick();
    w.CancelButton().doClick();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(EncodeProjectFile(project, state).value(), before);
}

TEST_F(FirePumpWindowTest, AUnitSwitchIsNoEdit)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    WorkedExample();
    w.CalculateButton().doClick();
    w.SaveButton();  // nothing
    // The flag is kept and compared later, so the test holds whatever its value was before the
    // switch.
    const bool changed = w.PumpChanged();
    w.ConvertSelectors(1);
    EXPECT_EQ(w.FlowUnits().DimsoUnits(), "L/min");
    EXPECT_EQ(w.FlowBox(1).Text(), "3785.412");
    EXPECT_EQ(w.PressureBox(0).Text(), "827.371");
    EXPECT_EQ(w.FlowBox(3).Text(), "");
    EXPECT_EQ(w.PumpChanged(), changed);
    w.ConvertSelectors(0);
    // Back from 3785.412 L/min to 1000 gpm: converting there and back must not shift the value or
    // the equation.
    EXPECT_EQ(w.FlowBox(1).Text(), "1000.0");
    EXPECT_EQ(w.Equation().Caption(), "Head = 120 + 0.013333Q + -0.000033Q^2");
}

TEST_F(FirePumpWindowTest, ExitStoresWithoutAskingToStay)
{
    FirePumpWindow& w = Make();
    w.OpenForPumpRow();
    // A single point would make OK ask whether to stay. Closing for program exit stores it as it
    // is, with the other points empty.
    TypePoint(0, "0", "120");
    w.CloseForExit();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_EQ(project.CalculationData.PumpPressures[0], 120);
    EXPECT_EQ(project.CalculationData.PumpFlows[1], -10000);
}

}  // namespace
}  // namespace quella
