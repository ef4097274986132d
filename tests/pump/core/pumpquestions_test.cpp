// The fire pump window's questions walked without a display: which question
// comes when, and what each answer leads to at OK, Cancel and the closing.
#include "pump/core/pumpquestions.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quella {
namespace {

// The window as the questions see it: every call is logged, the answers come
// from a queue, and Unload runs the closing as the form does.
class RecordingSide final : public PumpWindowSide {
public:
    // The side holds a reference to the questions under test: it reads and clears their change
    // mark and calls back into Close. The PumpQuestions object must therefore outlive it.
    explicit RecordingSide(PumpQuestions& q) : q_(q) {}

    bool AskYes(PumpQuestion question) override
    {
        // Indexed by the enum's value, so the order must match that of PumpQuestion.
        static const char* const names[] = {"ask save", "ask not valid", "ask not calculated"};
        log.push_back(names[static_cast<int>(question)]);
        // An unexpected question fails the test and is answered no; calling front() on an empty
        // deque would be undefined.
        if (answers.empty()) {
            ADD_FAILURE() << "no answer queued for " << log.back();
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void SaveShownPump() override
    {
        log.push_back("save");
        q_.changed = false;  // as a successful write does
    }
    int ListedPumps() const override { return listed; }
    void ChooseNoPump() override { log.push_back("choose none"); }
    void ChooseLastChosenPump() override { log.push_back("choose last"); }
    bool CurvePointsPresent() const override { return pointsPresent; }
    bool CurveShown() const override { return curveShown; }
    // The change mark is logged as it stands at the moment of the call, which lets a test see
    // whether it was cleared before or after.
    void DropProjectCurve() override { log.push_back(q_.changed ? "drop curve, changed" : "drop curve"); }
    bool HandCurveOver() override
    {
        // Logged before the answer is given, so a refused fit shows in the log too.
        log.push_back("fit");
        return fitAccepted;
    }
    void StoreIntoProject() override
    {
        log.push_back(q_.changed ? "store, changed" : "store");
        // Taken in the middle of a closing, the one moment when the box checks must be off
        // although the closing has not finished.
        boxesCheckedWhileClosing = q_.ChecksBoxOnLeaving();
        if (closeAgainWhileStoring) {
            // Cleared before the nested call, so a Close that stored again could not recurse
            // without end.
            closeAgainWhileStoring = false;
            nestedOutcome = q_.Close(*this, false);
        }
    }
    // Close runs inside this call, while HandOff or Cancel is still waiting for the result, so the
    // log shows "unload" ahead of what the closing does. A refused unload returns before Close is
    // reached. A nested closing counts as success; Stay alone gives false.
    bool Unload() override
    {
        log.push_back("unload");
        if (refuseUnload) return false;
        return q_.Close(*this, false) != PumpQuestions::CloseOutcome::Stay;
    }

    std::vector<std::string> log;
    std::deque<bool> answers;
    int listed = 1;
    bool pointsPresent = true;
    bool curveShown = true;
    bool fitAccepted = true;
    bool refuseUnload = false;
    bool closeAgainWhileStoring = false;
    // These two stay empty until StoreIntoProject runs, or runs with a nested close, so a test can
    // tell "not reached" from false.
    std::optional<bool> boxesCheckedWhileClosing;
    std::optional<PumpQuestions::CloseOutcome> nestedOutcome;

private:
    PumpQuestions& q_;
};

enum class Command { OK, Cancel, CloseBox, ProgramExit };

// kCases fills this by position, so a field added or moved in the middle shifts the values of the
// rows. Trailing fields may be left out and keep their defaults: the row OKTooFewPointsStay ends
// with true, false, false for staysOpen, changedAfter and pointsPresent.
struct Case {
    const char* name;
    Command command;
    bool databaseMode = false;
    bool changedPump = false;  // a named database pump with an unsaved change is shown
    std::deque<bool> answers = {};
    std::vector<std::string> log;
    bool staysOpen = false;
    bool changedAfter = false;
    // The side's answers to the window's state.
    bool pointsPresent = true;
    bool curveShown = true;
    bool fitAccepted = true;
    int listed = 1;
};

// Yes means save for the save question but stay for the two curve questions. No to "not valid"
// drops the curve and stores nothing, while no to "not calculated" still stores. After OK the
// closing does not repeat the checks, so "fit" appears once. With the close box in database mode
// the last choice is restored before the save question is asked.
const Case kCases[] = {
    // OK: the save question, then the checks, then the close. The change mark is
    // cleared before the checks, so the closing stores the pump as unchanged.
    {"OKHandsTheCurveOver", Command::OK, false, false, {}, {"fit", "unload", "store"}},
    {"OKAsksToSaveAChangedPumpYes", Command::OK, false, true, {true}, {"ask save", "save", "fit", "unload", "store"}},
    {"OKAsksToSaveAChangedPumpNo",
     Command::OK,
     false,
     true,
     {false},
     {"ask save", "choose none", "fit", "unload", "store"}},
    {"OKAsksNoSaveWithAnEmptyList",
     Command::OK,
     false,
     true,
     {},
     {"fit", "unload", "store"},
     false,
     false,
     true,
     true,
     true,
     0},
    {"OKTooFewPointsStay", Command::OK, false, false, {true}, {"ask not valid"}, true, false, false},
    {"OKTooFewPointsGiveUpTheCurve",
     Command::OK,
     false,
     false,
     {false},
     {"ask not valid", "drop curve", "unload"},
     false,
     false,
     false},
    {"OKNotCalculatedStay", Command::OK, false, false, {true}, {"ask not calculated"}, true, false, true, false},
    {"OKNotCalculatedCloseStoresTheBoxes",
     Command::OK,
     false,
     false,
     {false},
     {"ask not calculated", "unload", "store"},
     false,
     false,
     true,
     false},
    {"OKRefusedFitStays", Command::OK, false, false, {}, {"fit"}, true, false, true, true, false},
    {"OKInDatabaseModeOnlyCloses", Command::OK, true, false, {}, {"unload", "choose last"}},

    // Cancel: its own save question; the closing asks nothing and stores nothing.
    {"CancelClosesWithoutStoring", Command::Cancel, false, false, {}, {"unload"}},
    {"CancelAsksToSaveAChangedPump", Command::Cancel, false, true, {false}, {"ask save", "unload"}, false, true},
    {"CancelInDatabaseMode", Command::Cancel, true, false, {}, {"unload", "choose last"}},

    // The close box: the save question, then the hand-off's checks; a stay keeps
    // the window and the change mark. The store keeps the mark the save question left.
    {"CloseBoxHandsTheCurveOver", Command::CloseBox, false, false, {}, {"fit", "store"}},
    {"CloseBoxSaveNoStoresTheChange",
     Command::CloseBox,
     false,
     true,
     {false},
     {"ask save", "choose none", "fit", "store, changed"}},
    {"CloseBoxSaveYesStoresNoChange", Command::CloseBox, false, true, {true}, {"ask save", "save", "fit", "store"}},
    {"CloseBoxStayKeepsTheChange",
     Command::CloseBox,
     false,
     true,
     {false, true},
     {"ask save", "choose none", "ask not valid"},
     true,
     true,
     false},
    {"CloseBoxGiveUpTheCurve",
     Command::CloseBox,
     false,
     false,
     {false},
     {"ask not valid", "drop curve"},
     false,
     false,
     false},
    {"CloseBoxNotCalculatedClose",
     Command::CloseBox,
     false,
     false,
     {false},
     {"ask not calculated", "store"},
     false,
     false,
     true,
     false},
    {"CloseBoxRefusedFitStays", Command::CloseBox, false, false, {}, {"fit"}, true, false, true, true, false},
    {"CloseBoxInDatabaseModeStoresNothing",
     Command::CloseBox,
     true,
     true,
     {false},
     {"choose last", "ask save", "choose none"},
     false,
     true},

    // The program ends: the save question, the store, no checks.
    {"ExitStoresWithoutChecks", Command::ProgramExit, false, false, {}, {"store"}, false, false, false},
    {"ExitAsksToSaveAChangedPump",
     Command::ProgramExit,
     false,
     true,
     {false},
     {"ask save", "choose none", "store, changed"},
     false,
     true},
};

class PumpQuestionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(PumpQuestionsTable, AsksAndFollowsTheAnswers)
{
    const Case& c = GetParam();
    PumpQuestions q;
    q.ChooseMode(c.databaseMode);
    q.Opened();
    if (c.changedPump) {
        // The save question needs all three: a record number, a name and the change mark. Without
        // changedPump the window opens with nothing to save.
        q.recordNumber = 2;
        q.pumpName = "Pump A";
        q.changed = true;
    }
    RecordingSide side(q);
    side.answers = c.answers;
    side.pointsPresent = c.pointsPresent;
    side.curveShown = c.curveShown;
    side.fitAccepted = c.fitAccepted;
    side.listed = c.listed;

    // HandOff and Cancel report no outcome here, so for them staying open is read from IsOpen
    // alone.
    bool refused = false;
    switch (c.command) {
    case Command::OK: q.HandOff(side); break;
    case Command::Cancel: q.Cancel(side); break;
    case Command::CloseBox: refused = q.Close(side, false) == PumpQuestions::CloseOutcome::Stay; break;
    case Command::ProgramExit: refused = q.Close(side, true) == PumpQuestions::CloseOutcome::Stay; break;
    }
    // Comparing the whole log checks the order and also that no extra call was made. Answers left
    // in the queue reveal a question that was never asked; one too many is caught in AskYes.
    EXPECT_EQ(side.log, c.log);
    EXPECT_TRUE(side.answers.empty()) << "answers left unasked";
    EXPECT_EQ(q.IsOpen(), c.staysOpen);
    EXPECT_EQ(refused, c.staysOpen && (c.command == Command::CloseBox || c.command == Command::ProgramExit));
    EXPECT_EQ(q.changed, c.changedAfter);
    // Empty in the cases that never store, which have nothing to check here.
    if (side.boxesCheckedWhileClosing) {
        EXPECT_FALSE(*side.boxesCheckedWhileClosing) << "no limit told while closing";
    }
    if (!c.staysOpen) {
        EXPECT_FALSE(q.DatabaseMode()) << "a closing ends database mode";
    }
}

// GoogleTest builds the test names from Case::name, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(PumpQuestions, PumpQuestionsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The save question's conditions: a record number, a change and a name, and
// (all but the list's own choice) a pump in the list.
TEST(PumpQuestionsTest, TheSaveQuestionNeedsARecordAChangeAndAName)
{
    struct Row {
        int recordNumber;
        bool changed;
        const char* name;
        int listed;
        bool needListEntries;
        bool asked;
    };
    // The second to fifth rows each break one condition. The sixth repeats the fifth's empty list
    // without needListEntries and is asked. In the last, record 5 is higher than the 4 listed
    // pumps and the question still comes, so the number is not checked against the list.
    const Row rows[] = {
        {2, true, "A", 1, true, true},  {0, true, "A", 1, true, false}, {2, false, "A", 1, true, false},
        {2, true, "", 1, true, false},  {2, true, "A", 0, true, false}, {2, true, "A", 0, false, true},
        {5, true, "A", 4, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.recordNumber << r.changed << r.name << r.listed << r.needListEntries);
        PumpQuestions q;
        q.recordNumber = r.recordNumber;
        q.changed = r.changed;
        q.pumpName = r.name;
        RecordingSide side(q);
        side.listed = r.listed;
        // An answer is queued just where a question is expected, so a wrong question runs into the
        // empty queue and fails.
        if (r.asked) side.answers = {true};
        const auto answer = q.AskSave(side, r.needListEntries);
        EXPECT_EQ(answer, r.asked ? PumpQuestions::SaveAnswer::Yes : PumpQuestions::SaveAnswer::NotAsked);
        const std::vector<std::string> expected =
            r.asked ? std::vector<std::string>{"ask save", "save"} : std::vector<std::string>{};
        EXPECT_EQ(side.log, expected);
    }
}

// A refused unload (the form kept the window) leaves no half-closed state: the
// next close box runs the hand-off's checks and stores as any other.
TEST(PumpQuestionsTest, AnUnloadTheFormRefusedLeavesTheNextClosingWhole)
{
    for (const bool viaCancel : {false, true}) {
        SCOPED_TRACE(viaCancel ? "Cancel" : "OK");
        PumpQuestions q;
        q.ChooseMode(false);
        q.Opened();
        RecordingSide side(q);
        // OK skips the checks in the closing it starts, and Cancel also skips the store. If either
        // left that state behind after the refusal, the later Close would lack "fit" or "store".
        side.refuseUnload = true;
        viaCancel ? q.Cancel(side) : q.HandOff(side);
        EXPECT_TRUE(q.IsOpen());
        side.refuseUnload = false;
        side.log.clear();
        EXPECT_EQ(q.Close(side, false), PumpQuestions::CloseOutcome::Closed);
        EXPECT_EQ(side.log, (std::vector<std::string>{"fit", "store"}));
    }
}

// A refused fit keeps the window; the close box then asks the checks again.
TEST(PumpQuestionsTest, ARefusedFitIsCheckedAgainByTheCloseBox)
{
    PumpQuestions q;
    q.Opened();
    RecordingSide side(q);
    side.fitAccepted = false;
    // The fit is refused before the form is asked to unload, so this adds one "fit" and no
    // "unload".
    q.HandOff(side);
    side.fitAccepted = true;
    EXPECT_EQ(q.Close(side, false), PumpQuestions::CloseOutcome::Closed);
    EXPECT_EQ(side.log, (std::vector<std::string>{"fit", "fit", "store"}));
}

TEST(PumpQuestionsTest, ACloseAskedForInsideTheClosingAddsNothing)
{
    PumpQuestions q;
    q.Opened();
    RecordingSide side(q);
    // The side calls Close again from within the store. The inner call must return Nested without
    // asking or storing, so the log holds a single "store", and the outer call still finishes the
    // closing.
    side.closeAgainWhileStoring = true;
    EXPECT_EQ(q.Close(side, false), PumpQuestions::CloseOutcome::Closed);
    EXPECT_EQ(side.nestedOutcome, PumpQuestions::CloseOutcome::Nested);
    EXPECT_EQ(side.log, (std::vector<std::string>{"fit", "store"}));
    EXPECT_FALSE(q.IsOpen());
}

// Which calculations mark the pump as changed, and which refusals they show.
TEST(PumpQuestionsTest, OnlyTheUsersCalculationMarksAChange)
{
    struct Row {
        bool quiet, showingOnly, marks;
    };
    // Either flag alone keeps the change mark off. Telling a refusal depends on quiet alone: the
    // third row marks nothing but still shows a refused fit, and a failed solve is told even in
    // quiet mode.
    for (const Row& r :
         {Row{false, false, true}, Row{true, false, false}, Row{false, true, false}, Row{true, true, false}}) {
        PumpQuestions q;
        q.quietCalculation = r.quiet;
        q.showingOnly = r.showingOnly;
        q.CalculationStarts();
        EXPECT_EQ(q.changed, r.marks) << r.quiet << r.showingOnly;
        EXPECT_TRUE(q.ShowsFitRefusal(true)) << "a failed solve is always told";
        EXPECT_EQ(q.ShowsFitRefusal(false), !r.quiet);
    }
    // A fresh object, so the change mark seen below comes from the edit. Editing a point also
    // makes the calculated curve out of date.
    PumpQuestions q;
    q.curveCalculated = true;
    q.PointEdited();
    EXPECT_TRUE(q.changed);
    EXPECT_FALSE(q.curveCalculated);
}

TEST(PumpQuestionsTest, BoxLimitsAreToldOnlyWhileTheWindowIsOpen)
{
    PumpQuestions q;
    EXPECT_FALSE(q.ChecksBoxOnLeaving());
    q.Opened();
    EXPECT_TRUE(q.ChecksBoxOnLeaving());
    RecordingSide side(q);
    // Yes to "not valid" means stay. The closing switches the box checks off at its start, so a
    // stay has to switch them on again.
    side.answers = {true};
    side.pointsPresent = false;
    EXPECT_EQ(q.Close(side, false), PumpQuestions::CloseOutcome::Stay);
    EXPECT_TRUE(q.ChecksBoxOnLeaving()) << "a stay opens the boxes' checks again";
}

TEST(PumpQuestionsTest, TheSaveQuestionNamesThePump)
{
    const PumpQuestionWords save = WordsOf(PumpQuestion::SavePump, "Pump A");
    EXPECT_EQ(save.text, "Data for Pump A has been changed. Save?");
    EXPECT_EQ(save.caption, "Pump Data");
    // The caption of the two curve questions is fixed, so the name passed in does not matter here.
    EXPECT_EQ(WordsOf(PumpQuestion::CurveNotValid, "x").caption, "Pump curve not valid");
    EXPECT_EQ(WordsOf(PumpQuestion::CurveNotCalculated, "x").caption, "Pump curve not calculated");
}

}  // namespace
}  // namespace quella
