// The row field handlers on a real window: keys typed into the boxes, what the
// records hold after each, the leaving rules, the status button and pickers.
#include <gtest/gtest.h>

#include <QTest>
#include <map>

#include "engine/tables.h"
#include "pipedata/network_rules.h"
#include "pipedata/window_fixture.h"
#include "project/fittings.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "services/help_service.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// Keeps a copy of each request and answers none. A test replies later through the request's own
// reply pointer, which lets it move the page between question and answer.
struct RecordingHelp final : HelpService {
    std::vector<HelpRequest> requests;
    void Request(const HelpRequest& r) override { requests.push_back(r); }
};

// A window whose status bar panels and help requests the test reads.
struct FieldsRun : WindowRun {
    explicit FieldsRun(int unitSystem = 0) : WindowRun(unitSystem) { InitFieldAttributes(fieldAttributes); }
    // Puts the test's own links into the context before the window is built from it, and only then
    // opens the window. From there on, panels holds the latest text of each status bar panel and
    // help holds the requests made.
    PipeDataWindow& OpenWindow()
    {
        PipeDataContext c = Context();
        c.links.setPanelText = [this](int panel, const std::string& text) { panels[panel] = text; };
        c.links.help = &help;
        c.links.focusFirePumpWindow = [this] { ++firePumpFocus; };
        window = std::make_unique<PipeDataWindow>(c);
        auto& w = Open();
        // Keyboard focus needs an active window, so the tests wait for it here. The result is not
        // checked.
        static_cast<void>(QTest::qWaitForWindowActive(w.form().widget()));
        return w;
    }
    // Pump runs the queued events, so the handlers for leaving the old box and entering this one
    // have had their turn before the box is returned.
    forms::TextBox& Focus(RowBox b, int row)
    {
        forms::TextBox& box = window->Box(b, row);
        box.SetFocus();
        Pump();
        return box;
    }
    // Sends one key event per character, so the box's handlers see each intermediate text. It does
    // not move the focus itself, so Focus has to come first.
    void Type(RowBox b, int row, const char* keys)
    {
        forms::TextBox& box = window->Box(b, row);
        for (const char* k = keys; *k; ++k) QTest::keyClick(box.widget(), *k);
    }
    // Takes a pipe number counted from 1, not a row, so it also reaches pipes that are off the
    // page.
    PipeDataRow& Pipe(int i) { return project.PipeDataRows[i]; }
    std::vector<std::string> Messages() const { return dialogs.messageTexts(); }

    std::map<int, std::string> panels;
    RecordingHelp help;
    int firePumpFocus = 0;
};

TEST(RowFieldsTyping, ANodeValueIsStoredAtEveryKeyIntoEveryEndOfTheNode)
{
    FieldsRun run;
    run.AddPipes(3);
    run.Pipe(1).BegNode = "10";
    run.Pipe(9) = run.Pipe(2);
    run.Pipe(9).BegNode = "90";
    run.Pipe(9).EndNode = "010";  // off the page, the same node by value
    run.OpenWindow();
    auto& box = run.Focus(RowBox::BElevation, 1);
    // The record after each key, for the texts 1, 12, 12. and 12.5. The unfinished 12. already
    // counts as 12.
    const float expected[] = {1, 12, 12, 12.5f};
    const char keys[] = "12.5";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(box.widget(), keys[i]);
        EXPECT_FLOAT_EQ(run.Pipe(1).BegElevation, expected[i]) << i;
        EXPECT_FLOAT_EQ(run.Pipe(9).EndElevation, expected[i]) << i;
    }
    EXPECT_EQ(box.Text(), "12.5");
    // Storing at each key must not rewrite the box, or the text could be reformatted and the
    // cursor lose its place in the middle of typing.
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(run.state.InputsChanged, -1);
}

TEST(RowFieldsTyping, ABoxReachedWithoutAClickStoresIntoItsOwnRowsPipe)
{
    FieldsRun run;
    run.AddPipes(6);
    auto& w = run.OpenWindow();
    run.Focus(RowBox::BNodeNumber, 1);
    // The focus moves by code, without a mouse click, so the window has to take row 3 from the
    // focus change. With row 1 still current, the 7 would go into pipe 1.
    auto& box = run.Focus(RowBox::EPressEstimate, 3);
    EXPECT_EQ(w.CurrentRow, 3);
    EXPECT_EQ(w.CurrentPipeNumber, 3);
    QTest::keyClick(box.widget(), '7');
    EXPECT_FLOAT_EQ(run.Pipe(3).EndPressureEstimate, 7);
    EXPECT_FLOAT_EQ(run.Pipe(1).EndPressureEstimate, 0);
}

TEST(RowFieldsTyping, LengthAndDiameterAskForAMaterialFirst)
{
    FieldsRun run;
    run.AddPipes(2);
    auto& w = run.OpenWindow();
    w.Box(RowBox::PipeMaterial, 1).setText("");
    w.Box(RowBox::PipeMaterial, 2).setText("");
    run.Focus(RowBox::PipeLength, 2);
    // Row 2 shows no material, so the key brings up a message and the focus goes to the box that
    // has to be filled first.
    run.Type(RowBox::PipeLength, 2, "5");
    Pump();
    ASSERT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.Messages()[0], "Select pipe material before entering pipe length.");
    EXPECT_TRUE(w.Box(RowBox::PipeMaterial, 2).hasFocus());
    // Leaving the emptied material box shows the default material again, so the diameter is tried in row 1.
    run.Focus(RowBox::PipeDiameter, 1);
    EXPECT_EQ(w.Box(RowBox::PipeMaterial, 2).Text(), "1");
    run.Type(RowBox::PipeDiameter, 1, "5");
    Pump();
    ASSERT_EQ(run.Messages().size(), 2u);
    EXPECT_EQ(run.Messages()[1], "A pipe material must be chosen for this pipe before a diameter can be entered.");
    // The refused 5 has not reached the record, which keeps the length of 10 it had from AddPipes.
    EXPECT_FLOAT_EQ(run.Pipe(2).Length, 10);
}

TEST(RowFieldsKFactor, DefaultIsStoredAsItsNumberOnEveryEndWithNoFlow)
{
    FieldsRun run;
    run.AddPipes(3);
    // Setting a K-factor clears the node's flow, so the flow of 20 has to disappear at both ends
    // that share the node.
    run.Pipe(2).BegNonSprinklerFlow = 20;
    run.Pipe(1).EndNonSprinklerFlow = 20;  // node 20 on pipe 1's end too
    auto& w = run.OpenWindow();
    run.Focus(RowBox::KFactBNode, 2);
    // One letter is enough: D fills the box with Dflt, while the records receive the number it
    // stands for, 5.6.
    run.Type(RowBox::KFactBNode, 2, "D");
    EXPECT_EQ(w.Box(RowBox::KFactBNode, 2).Text(), "Dflt");
    EXPECT_EQ(run.Pipe(2).BegKFactor.trimmed(), "5.6");
    EXPECT_EQ(run.Pipe(1).EndKFactor.trimmed(), "5.6");
    EXPECT_FLOAT_EQ(run.Pipe(2).BegNonSprinklerFlow, 0);
    EXPECT_FLOAT_EQ(run.Pipe(1).EndNonSprinklerFlow, 0);
    EXPECT_EQ(w.Box(RowBox::BNonSprinklerFlow, 2).Text(), "0.0");
    EXPECT_EQ(w.Box(RowBox::ENonSprinklerFlow, 1).Text(), "0.0");
    w.Commit();  // a later store of the whole row keeps the number "Dflt" stood for
    EXPECT_EQ(run.Pipe(2).BegKFactor.trimmed(), "5.6");
    // N is the other shortcut. It gives 0, which again reaches the end of pipe 1.
    run.Type(RowBox::KFactBNode, 2, "N");
    EXPECT_EQ(w.Box(RowBox::KFactBNode, 2).Text(), "0");
    EXPECT_EQ(run.Pipe(1).EndKFactor.trimmed(), "0");
}

TEST(RowFieldsKFactor, ACommaLocaleStoresACommaThatTheCalculationReads)
{
    FieldsRun run;
    // Set before the window opens, because the same character is used to write the factor and
    // later to read it.
    run.state.DecimalChar = ",";
    run.AddPipes(1);
    run.OpenWindow();
    run.Focus(RowBox::KFactENode, 1);
    run.Type(RowBox::KFactENode, 1, "D");
    EXPECT_EQ(run.Pipe(1).EndKFactor.trimmed(), "5,6");
    // Here the text 5,6 becomes a number, read with the decimal character it was written with.
    CopyActivePipeRowsForCalculation(run.project, run.state.DecimalChar);
    EXPECT_FLOAT_EQ(run.project.CalcPipeRows[1].EndKFactor, 5.6f);
}

TEST(RowFieldsPaste, APasteGoesInWholeOrNotAtAll)
{
    FieldsRun run;
    run.AddPipes(2);
    run.Pipe(1).EndNonSprinklerFlow = 20;
    run.Pipe(1).EndAreaGroup = "B";
    auto& w = run.OpenWindow();
    auto& flow = run.Focus(RowBox::ENonSprinklerFlow, 1);
    // The whole text is selected, so that the paste replaces 20.0 and is not inserted into it.
    flow.setSelStart(0);
    flow.setSelLength(static_cast<int>(flow.Text().size()));
    // The box does not accept 4000, and the paste is dropped as a whole: both text and record keep
    // 20.
    flow.paste("4000");
    EXPECT_EQ(flow.Text(), "20.0");
    EXPECT_FLOAT_EQ(run.Pipe(1).EndNonSprinklerFlow, 20);
    flow.setSelStart(0);
    flow.setSelLength(static_cast<int>(flow.Text().size()));
    flow.paste("3250");
    EXPECT_EQ(flow.Text(), "3250");
    EXPECT_FLOAT_EQ(run.Pipe(1).EndNonSprinklerFlow, 3250);
    EXPECT_FLOAT_EQ(run.Pipe(2).BegNonSprinklerFlow, 3250) << "shared with the node's other end";
    auto& group = run.Focus(RowBox::ESprinklerGroup, 1);
    // The digit makes the group unacceptable, and the two letters before it are not kept either.
    group.paste("ab1");
    EXPECT_EQ(group.Text(), "B");
    EXPECT_EQ(run.Pipe(1).EndAreaGroup.trimmed(), "B");
    EXPECT_EQ(w.Box(RowBox::ESprinklerGroup, 1).Text(), "B");
}

TEST(RowFieldsLeaving, LimitsMessagesAndTheSameNode)
{
    FieldsRun run;
    run.AddPipes(3);
    auto& w = run.OpenWindow();
    auto& elevation = run.Focus(RowBox::BElevation, 1);
    elevation.setText("");
    run.Type(RowBox::BElevation, 1, "-4000");
    // The lower limit is applied when the focus leaves the box, not while the digits are typed.
    run.Focus(RowBox::BPressEstimate, 1);
    Pump();
    ASSERT_FALSE(run.Messages().empty());
    EXPECT_EQ(run.Messages().back(), "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(elevation.Text(), "-3276.5");
    EXPECT_FLOAT_EQ(run.Pipe(1).BegElevation, -3276.5f);
    // The focus comes back with the corrected text selected, 7 characters for -3276.5, so that the
    // next key replaces it.
    EXPECT_TRUE(elevation.hasFocus());
    EXPECT_EQ(elevation.SelLength(), 7);

    auto& length = run.Focus(RowBox::PipeLength, 2);
    // This length has to survive leaving its box digit for digit, neither rounded nor limited.
    length.setText("9999.95");
    run.Focus(RowBox::PipeType, 2);
    EXPECT_EQ(length.Text(), "9999.95");

    // Forgets the elevation message, so that the count of 1 below covers the node check alone.
    run.dialogs.clearRecords();
    auto& end = run.Focus(RowBox::ENodeNumber, 3);
    end.setText("40");  // pipe 3 is 30-40: the beginning becomes 40 too
    w.Box(RowBox::BNodeNumber, 3).setText("40");
    run.Focus(RowBox::BElevation, 3);
    ASSERT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.Messages()[0], "Beginning and ending node can not be the same designation");
    // Of the two equal nodes it is the end that is cleared, in the box and in the record. The
    // pipe's length is kept.
    EXPECT_EQ(end.Text(), "");
    EXPECT_EQ(run.Pipe(3).EndNode, "");
    EXPECT_FLOAT_EQ(run.Pipe(3).Length, 10);
}

TEST(RowFieldsMaterial, ADeviceLetterAndTheOnePumpRule)
{
    FieldsRun run;
    run.AddPipes(8);
    // Pipe 7 lies below the six rows shown, so the rule has to be checked against the records and
    // not against the visible boxes.
    run.Pipe(7).Material = MaterialFirePump;
    auto& w = run.OpenWindow();
    auto& material = run.Focus(RowBox::PipeMaterial, 1);
    // Selects the single character, so that the typed letter replaces the 1 and does not follow
    // it.
    material.setSelStart(0);
    material.setSelLength(1);
    run.Type(RowBox::PipeMaterial, 1, "M");
    EXPECT_EQ(run.Pipe(1).Material, MaterialMeter);
    // A meter has a loss and no diameter: the loss box becomes usable with 1.0 in it, and the
    // diameter box goes blank.
    EXPECT_TRUE(w.Box(RowBox::MeterLoss, 1).Enabled());
    EXPECT_EQ(w.Box(RowBox::MeterLoss, 1).Text(), "1.0");
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).Text(), "");

    auto& second = run.Focus(RowBox::PipeMaterial, 2);
    second.setSelStart(0);
    second.setSelLength(1);
    run.Type(RowBox::PipeMaterial, 2, "P");
    ASSERT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.Messages()[0], "Only one pump is allowed in the current version of the program.");
    // The refusal puts the previous material back into the box and leaves the record as it was.
    EXPECT_EQ(second.Text(), "1");
    EXPECT_EQ(run.Pipe(2).Material, 1);
}

TEST(RowFieldsStatus, AnEmptyRowCannotBeMadeActive)
{
    FieldsRun run;
    run.AddPipes(2);
    auto& w = run.OpenWindow();
    run.state.InputsChanged = 0;
    // Pipe 1 has both its nodes, so the click simply turns it from active to inactive and marks
    // the inputs as changed.
    w.StatusButton(1).doClick();
    EXPECT_EQ(run.Pipe(1).Active, 0);
    EXPECT_EQ(w.StatusButton(1).Caption(), "Inact");
    EXPECT_EQ(run.state.InputsChanged, -1);
    // Only two pipes exist, so row 4 has no nodes and stays inactive. The click still makes it the
    // current row.
    w.StatusButton(4).doClick();
    ASSERT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.Messages()[0], "Beginning node number or end node number haven't been specified.");
    EXPECT_EQ(w.CurrentRow, 4);
    EXPECT_EQ(run.Pipe(4).Active, 0);
}

TEST(RowFieldsFittings, NormalFormTooManyAndACountWithoutItsLetter)
{
    FieldsRun run;
    // The equivalent lengths of the fittings come from this library, so it is read before the
    // window opens, and the test stops here if that fails.
    ASSERT_TRUE(ReadPipeLibraryFile(run.pipeLibrary, QUELLA_SOURCE_DATA_DIR).ok);
    run.AddPipes(2);
    for (int i = 1; i <= 2; ++i) {
        run.Pipe(i).Material = 4;
        run.Pipe(i).Diameter = 2;
        run.Pipe(i).NonStdFittingLength = 1.5f;
    }
    auto& w = run.OpenWindow();
    auto& fittings = run.Focus(RowBox::StandardFittings, 1);
    // Repeated letters are gathered into one count as they are typed, so EE becomes 2E.
    run.Type(RowBox::StandardFittings, 1, "EE");
    EXPECT_EQ(fittings.Text(), "2E");
    fittings.setText("");
    // A count goes no higher than 99: 150 is cut down to it and a message tells the user.
    run.Type(RowBox::StandardFittings, 1, "150E");
    EXPECT_EQ(fittings.Text(), "99E");
    ASSERT_FALSE(run.Messages().empty());
    EXPECT_EQ(run.dialogs.last().title, "Too Many Fittings Entered");
    fittings.setText("2E3TL");
    // The total is the pipe's length of 10 plus 1.5 for the nonstandard fitting, which leaves 43
    // for two E, three T and one L.
    EXPECT_EQ(w.Box(RowBox::EquivLength, 1).Text(), "54.5");

    run.dialogs.clearRecords();
    run.state.CalculationError = 0;
    auto& second = run.Focus(RowBox::StandardFittings, 2);
    // A count alone is no mistake yet, since its letter may still follow, so the message waits
    // until the box is left.
    run.Type(RowBox::StandardFittings, 2, "12");
    EXPECT_TRUE(run.Messages().empty());
    run.Focus(RowBox::PipeType, 2);
    Pump();
    ASSERT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.dialogs.last().title, "No Fitting Type Entered");
    EXPECT_EQ(run.state.CalculationError, 0);
    EXPECT_TRUE(second.hasFocus());
    run.Focus(RowBox::PipeType, 2);
    Pump();
    EXPECT_EQ(run.Messages().size(), 1u) << "told once; the focus moves on this time";
    EXPECT_FALSE(second.hasFocus());
    // The lone 12 is not counted as anything: the record still holds zero of each fitting.
    EXPECT_EQ(run.Pipe(2).FittingCounts, (FittingCountArray{}));
}

TEST(RowFieldsHints, RangeAndUnitsInTheUnitShown)
{
    FieldsRun us;
    us.AddPipes(1);
    us.OpenWindow();
    us.Focus(RowBox::BElevation, 1);
    // Panel 2 carries the range and panel 3 the unit, both written when the focus enters a box.
    EXPECT_EQ(us.panels[2], "Range: -3,276.5 to 3,276.5");
    EXPECT_EQ(us.panels[3], "Units: ft");
    us.Focus(RowBox::BSprinklerGroup, 1);
    EXPECT_EQ(us.panels[2], "Range: Up to 6 characters");
    EXPECT_EQ(us.panels[3], "Units: Text");

    FieldsRun si(1);
    si.AddPipes(1);
    si.Pipe(1).Material = MaterialFirePump;
    si.Pipe(1).MeterLoss = -4.0f;
    si.OpenWindow();
    si.Focus(RowBox::EElevation, 1);
    // 3,276.5 ft times 0.3048 is 998.677 m. The hint cuts this to 998.67 and does not round it up,
    // so the range shown stays inside the real one.
    EXPECT_EQ(si.panels[2], "Range: -998.67 to 998.67");
    EXPECT_EQ(si.panels[3], "Units: m");
    // In the fire pump's row the hint names no unit, even with SI chosen.
    si.Focus(RowBox::MeterLoss, 1);
    EXPECT_EQ(si.panels[3], "Units: None");
}

TEST(RowFieldsPickers, APickerMakesItsRowCurrentAndAsksForItsKey)
{
    FieldsRun run;
    run.AddPipes(20);
    auto& w = run.OpenWindow();
    w.PipeScrollBar().setValue(10);
    Pump();
    ASSERT_EQ(w.PipeOfRow(1), 10);
    // Pickers are indexed by row number, so 4 is the fourth row, which shows pipe 10 + 4 - 1 = 13.
    w.Pickers(RowBox::BElevation).at(4).doClick();
    EXPECT_EQ(w.CurrentPipeNumber, 13);
    ASSERT_EQ(run.help.requests.size(), 1u);
    EXPECT_EQ(run.help.requests[0].key, "EEPipeDataSprinklerElevation");
    EXPECT_EQ(run.help.requests[0].pipe, 13);
    EXPECT_EQ(run.help.requests[0].boxName, "txtBElevation");
    // A value picked for the diameter comes back into the row as a given diameter.
    w.Pickers(RowBox::PipeDiameter).at(2).doClick();
    ASSERT_EQ(run.help.requests.size(), 2u);
    // The blanks around the answer must not reach the box, and the value goes to row 2, which is
    // pipe 11.
    run.help.requests[1].reply->ApplyHelpValue(run.help.requests[1], " 2 ");
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 2).Text(), "2");
    EXPECT_FLOAT_EQ(run.Pipe(11).Diameter, 2);
    EXPECT_EQ(run.Pipe(11).DiameterGiven, -1);

    // A K-factor word from the list is stored as its number on every end of the node.
    w.Pickers(RowBox::KFactENode).at(1).doClick();
    // Taken as a copy, because a reference into the list may become invalid when a further request
    // makes the vector grow.
    const HelpRequest k = run.help.requests.back();
    k.reply->ApplyHelpValue(k, "Dflt");
    EXPECT_EQ(w.Box(RowBox::KFactENode, 1).Text(), "Dflt");
    EXPECT_EQ(run.Pipe(10).EndKFactor.trimmed(), "5.6");
    EXPECT_EQ(run.Pipe(11).BegKFactor.trimmed(), "5.6");

    // A second fire pump picked from the list is refused.
    run.Pipe(17).Material = MaterialFirePump;
    w.Pickers(RowBox::PipeMaterial).at(3).doClick();
    const HelpRequest m = run.help.requests.back();
    m.reply->ApplyHelpValue(m, "P");
    EXPECT_EQ(run.Messages().back(), "Only one pump is allowed in the current version of the program.");
    EXPECT_EQ(w.Box(RowBox::PipeMaterial, 3).Text(), "1");
    EXPECT_EQ(run.Pipe(12).Material, 1);
}

// The help window goes below the box whose picker asked, on either line of any row.
TEST(RowFieldsPickers, TheHelpRequestIsAnchoredToItsBox)
{
    FieldsRun run;
    run.AddPipes(5);
    auto& w = run.OpenWindow();
    const struct {
        RowBox box;
        int row;
    } cases[] = {{RowBox::PipeMaterial, 1}, {RowBox::KFactENode, 3}, {RowBox::NonStandardFitLength, 4}};
    for (const auto& c : cases) {
        w.Pickers(c.box).at(c.row).doClick();
        // The list is cleared at the end of each round, so the last request is the one just made.
        // r refers into the list and must not be used after that.
        ASSERT_FALSE(run.help.requests.empty());
        const HelpRequest& r = run.help.requests.back();
        const QWidget* box = w.Box(c.box, c.row).widget();
        // The request holds screen coordinates, so the box's corner is mapped to the screen before
        // the two rectangles are compared.
        const QPoint at = box->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(QRect(r.anchorLeft, r.anchorTop, r.anchorWidth, r.anchorHeight), QRect(at, box->size()))
            << r.boxName << " " << c.row;
        run.help.requests.clear();
    }
}

// A calculator answers through the request of the row it was asked for: when
// the page has moved on meanwhile, the value still reaches that row's pipe,
// through its record, and the row shows it when the page comes back.
TEST(RowFieldsPickers, AValueReturnedAfterItsRowScrolledAwayReachesItsPipe)
{
    const struct {
        int unitSystem;
        const char* length;  // 10 ft in the column's unit
    } cases[] = {{0, "10"}, {1, "3.048"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitSystem);
        FieldsRun run(c.unitSystem);
        run.AddPipes(20);
        auto& w = run.OpenWindow();
        // Both questions are asked before either is answered, from rows 2 and 3 while these show
        // pipes 2 and 3.
        w.Pickers(RowBox::NonStandardFitLength).at(2).doClick();
        const HelpRequest fitting = run.help.requests.back();
        w.Pickers(RowBox::KFactENode).at(3).doClick();  // node 40, also pipe 4's beginning
        const HelpRequest kFactor = run.help.requests.back();
        // Rows 2 and 3 now show pipes 11 and 12, so an answer applied by row number would change
        // the wrong pipes.
        w.PipeScrollBar().setValue(10);
        Pump();
        ASSERT_EQ(w.PipeOfRow(1), 10);

        fitting.reply->ApplyHelpValue(fitting, c.length);
        kFactor.reply->ApplyHelpValue(kFactor, "Dflt");
        // The record is in feet in both unit systems, so 3.048 m arrives as 10. The total below
        // adds the pipe's own length: 10 + 10 = 20.
        EXPECT_NEAR(run.Pipe(2).NonStdFittingLength, 10, 1e-3);
        EXPECT_NEAR(run.Pipe(2).TotalEquivLength, 20, 1e-3);
        EXPECT_EQ(run.Pipe(3).EndKFactor.trimmed(), "5.6");
        EXPECT_EQ(run.Pipe(4).BegKFactor.trimmed(), "5.6");
        EXPECT_EQ(run.state.InputsChanged, -1);
        // The pipes the rows show now are left alone.
        EXPECT_EQ(run.Pipe(11).NonStdFittingLength, 0);
        EXPECT_EQ(run.Pipe(12).EndKFactor.trimmed(), "0");

        w.PipeScrollBar().setValue(1);
        Pump();
        ASSERT_EQ(w.PipeOfRow(1), 1);
        // Back on the first page the box shows the value in the column's own unit again, so it is
        // compared with the text that was sent.
        EXPECT_NEAR(TextToDouble(w.Box(RowBox::NonStandardFitLength, 2).Text(), "."), std::stod(c.length), 1e-3);
        // Both boxes belong to node 40. Comparing them with each other and with 0 works whatever
        // the factor looks like in the unit shown.
        EXPECT_EQ(w.Box(RowBox::KFactENode, 3).Text(), w.Box(RowBox::KFactBNode, 4).Text());
        EXPECT_NE(Trim(w.Box(RowBox::KFactENode, 3).Text()), "0");
    }
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

TEST(RowFieldsFocus, TabGoesAlongTheBeginningLineTheEndLineTheStatusAndTheNextRow)
{
    FieldsRun run;
    run.AddPipes(3);
    auto& w = run.OpenWindow();
    auto& first = run.Focus(RowBox::BNodeNumber, 1);
    QTest::keyClick(first.widget(), Qt::Key_Tab);
    EXPECT_TRUE(w.Box(RowBox::PipeMaterial, 1).hasFocus());
    auto& flow = run.Focus(RowBox::BNonSprinklerFlow, 1);
    QTest::keyClick(flow.widget(), Qt::Key_Tab);
    EXPECT_TRUE(w.Box(RowBox::StandardFittings, 1).hasFocus());
    // The fittings box ends the beginning line, so Tab drops to the first box of the end line and
    // not to the next row.
    QTest::keyClick(w.Box(RowBox::StandardFittings, 1).widget(), Qt::Key_Tab);
    EXPECT_TRUE(w.Box(RowBox::ENodeNumber, 1).hasFocus());
    auto& type = run.Focus(RowBox::PipeType, 1);
    // After the last box of the end line comes the status button, the final stop before the next
    // row begins.
    QTest::keyClick(type.widget(), Qt::Key_Tab);
    EXPECT_TRUE(w.StatusButton(1).hasFocus());
    QTest::keyClick(w.StatusButton(1).widget(), Qt::Key_Tab);
    EXPECT_TRUE(w.Box(RowBox::BNodeNumber, 2).hasFocus());
    // The current row and pipe follow the focus, so typing after a Tab goes into the right record.
    EXPECT_EQ(w.CurrentRow, 2);
    EXPECT_EQ(w.CurrentPipeNumber, 2);
}

TEST(RowFieldsFocus, KeyMovesKeepThePageWhereItIs)
{
    FieldsRun run;
    run.AddPipes(8);
    auto& w = run.OpenWindow();
    auto& start = run.Focus(RowBox::BElevation, 1);
    QTest::keyClick(start.widget(), Qt::Key_Down);
    // The active control is looked up again for each key, because the key before it has moved the
    // focus.
    QTest::keyClick(w.form().ActiveControl()->widget(), Qt::Key_Down);
    QTest::keyClick(w.form().ActiveControl()->widget(), Qt::Key_Down);
    Pump();
    EXPECT_EQ(w.PipeOfRow(1), 1);
    // Three steps down must at least leave row 1; the exact row is left open.
    EXPECT_GE(w.CurrentRow, 2);
    // The scroll bar stands at the current pipe while the page still starts at pipe 1, so its
    // value is not always the pipe in the top row.
    EXPECT_EQ(w.PipeScrollBar().Value(), w.CurrentPipeNumber);
}

}  // namespace
}  // namespace quella::pipedata
