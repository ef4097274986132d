/*
 * Drives the three calculator windows, for the sprinkler K-factor, the branch line and the fitting
 * length, as real Qt forms with scripted dialogs. The fixture loads the field limits and the pipe
 * library, and each test calls Make() before it touches a window, since that builds them. A
 * calculator is opened either for a HelpRequest or as a tool, its boxes are filled and the result
 * box is read. Closing hands the result to the reply named in the request; cancelling, opening as
 * a tool or a closed asking window hands over nothing.
 */
#include "calculators/calculator_windows.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/numbers.h"
#include "units/dimso_server.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_module.h"

namespace quella {
namespace {

// QApplication keeps referring to argc and argv, so they are static. It may exist only once in a
// process, so the first test makes it and the later ones find it.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "quella_calculators_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// A window that asked: it keeps what it was given per pipe record, as the
// pipe rows do, and can be closed.
class FakeAsker final : public HelpReply {
public:
    // Filed by pipe number, so a test can also see that the value reached the right record; a
    // second value for the same pipe replaces the first.
    void ApplyHelpValue(const HelpRequest& r, const std::string& value) override { written[r.pipe] = value; }
    void HelpClosed(const HelpRequest&) override {}
    std::map<int, std::string> written;
    // Read at the moment a window asks, so a test can close the asker after Make().
    bool open = true;
};

class CalculatorsFixture : public ::testing::Test {
protected:
    CalculatorsFixture()
    {
        EnsureApp();
        InitFieldAttributes(fields);
        // An ASSERT cannot be used in a constructor, since it returns a value-less return from a
        // void function; EXPECT can.
        EXPECT_TRUE(ReadPipeLibraryFile(library, QUELLA_SOURCE_DATA_DIR).ok);
        project.SystemData.DefaultKFactor = 5.6f;
    }
    // Builds a fresh set of windows in place of the last one. The unit system and decimal
    // character go into the state first, so that the windows start with them.
    void Make(int unitSystem = 0, const char* decimalChar = ".")
    {
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        state.DecimalChar = decimalChar;
        CalculatorsContext c{screen, dialogs, state, project, library, fields, units};
        // Keeps just the latest text of each status panel.
        c.setPanelText = [this](int panel, const std::string& t) { panels[panel] = t; };
        c.askingWindowOpen = [this](const HelpRequest&) { return asker.open; };
        windows = std::make_unique<CalculatorWindows>(std::move(c));
    }
    // The key says which kind of field asks, and the pipe number is where the fake asker files the
    // answer.
    HelpRequest Ask(const char* key, int pipe = 7)
    {
        HelpRequest r;
        r.key = key;
        r.reply = &asker;
        r.pipe = pipe;
        r.side = 1;
        return r;
    }
    // Replaces the whole text at once and sends no key events, so key filtering plays no part.
    static void Type(forms::TextBox& b, const std::string& text) { b.setText(text); }
    // KeyPress may change the key it is given, and 0 means that the box refused it.
    static int Key(forms::TextBox& b, int key)
    {
        b.KeyPress(key);
        return key;
    }

    ScriptedDialogService dialogs{"QUELLA"};
    forms::Screen screen;
    // Stands before units, which is built from the server it points to.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units{*server};
    ProgramState state;
    Project project;
    PipeLibrary library;
    FieldAttributes fields;
    FakeAsker asker;
    std::map<int, std::string> panels;
    // Last member, so it is destroyed first, while the screen, dialogs, units and asker that the
    // windows use still exist.
    std::unique_ptr<CalculatorWindows> windows;
};

TEST_F(CalculatorsFixture, SprinklerRowsAndWriteBack)
{
    Make();
    SprinklerKFactorWindow& w = windows->SprinklerKFactor();
    windows->OpenCalculator(CalculatorKind::SprinklerKFactor, Ask("EEPipeDataKFactorB"));
    ASSERT_TRUE(w.IsOpen());
    EXPECT_EQ(w.Box("txtHeadLoss").Text(), "0");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "");
    // The rows solve Q = K * sqrt(P) for one unknown each. With P = 16 the root is 4: K = 22.4 / 4
    // = 5.6, Q = 5.6 * 4 = 22.4 and P = (22.4 / 5.6)^2 = 16.
    Type(w.Box("txtHeadLoss"), "16");
    Type(w.Box("txtFlowRate"), "22.4");
    Type(w.Box("txtSecondKfactor"), "5.6");
    Type(w.Box("txtSecondPressure"), "16");
    Type(w.Box("txtThirdFlow"), "22.4");
    Type(w.Box("txtThirdKfactor"), "5.6");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "5.6");
    EXPECT_EQ(w.Box("txtSecondFlow").Text(), "22.4");
    EXPECT_EQ(w.Box("txtThirdPressure").Text(), "16.0");
    // "Dflt" from the K-factor list is the project's default.
    Type(w.Box("txtThirdKfactor"), "Dflt");
    EXPECT_EQ(w.Box("txtThirdKfactor").Text(), "5.6");
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    // 7 is the pipe number that Ask() uses by default.
    EXPECT_EQ(asker.written[7], "5.6");
}

TEST_F(CalculatorsFixture, SprinklerCancelToolAndClosedTargetWriteNothing)
{
    Make();
    SprinklerKFactorWindow& w = windows->SprinklerKFactor();
    // Each call enters the same valid numbers, so a result is ready every time and only the way of
    // opening or closing decides what is written.
    auto run = [&](const HelpRequest& r, bool cancel) {
        windows->OpenCalculator(CalculatorKind::SprinklerKFactor, r);
        Type(w.Box("txtHeadLoss"), "16");
        Type(w.Box("txtFlowRate"), "22.4");
        cancel ? w.Cancel() : w.Close();
    };
    run(Ask("EEPipeDataKFactorB"), true);
    // An empty request has no reply to write to, as when the window is opened as a tool.
    run(HelpRequest{}, false);
    asker.open = false;
    run(Ask("EEPipeDataKFactorB"), false);
    EXPECT_TRUE(asker.written.empty());
    // None of the three ways shows a message either.
    EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(CalculatorsFixture, SprinklerTooLargeIsNotWrittenBack)
{
    Make();
    SprinklerKFactorWindow& w = windows->SprinklerKFactor();
    windows->OpenCalculator(CalculatorKind::SprinklerKFactor, Ask("EEPipeDataKFactorE"));
    // 100 / sqrt(0.01) = 100 / 0.1 = 1000. The box shows it, but the asking field cannot take it,
    // and that is found on closing.
    Type(w.Box("txtHeadLoss"), "0.01");
    Type(w.Box("txtFlowRate"), "100");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "1000.0");
    w.Close();
    EXPECT_TRUE(asker.written.empty());
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].text, TooLargeForFieldText);
    EXPECT_EQ(dialogs.records()[0].icon, MessageIcon::Exclamation);
}

TEST_F(CalculatorsFixture, SprinklerFocusTableAndDecimalComma)
{
    Make(0, ",");
    SprinklerKFactorWindow& w = windows->SprinklerKFactor();
    windows->OpenFromTool(CalculatorKind::SprinklerKFactor);
    // Focus moves need a window that is shown, and Qt has to work through its events before the
    // focus is where it was put.
    w.form().widget()->show();
    QApplication::processEvents();
    forms::TextBox& p = w.Box("txtHeadLoss");
    // Only the decimal character: the other separator is refused.
    EXPECT_EQ(Key(p, '.'), 0);
    EXPECT_EQ(Key(p, ','), ',');

    // A unit change of "1,5" converts one and a half.
    Type(p, "1,5");
    w.Selector("txtHeadLoss").ConvertUnits("bar");
    // 1.5 psi is about 0.1034 bar. Reading the comma as a thousands mark, or stopping at it, would
    // convert 15 or 1 instead.
    EXPECT_NEAR(TextToDouble(p.Text(), ","), 1.5 * 0.0689476, 1e-5);
    EXPECT_NE(p.Text().find(','), std::string::npos);

    auto keyFrom = [&](const char* box, int key) {
        w.Box(box).SetFocus();
        QApplication::processEvents();
        int k = key;
        w.form().KeyDown(k, 0);
        QApplication::processEvents();
        // There may be no active control; the empty name then fails the comparison without reading
        // a null pointer.
        forms::Control* a = w.form().ActiveControl();
        return a ? a->Name() : std::string();
    };
    // The moves wrap: Return in the third row goes back to the first box, and Up in the first row
    // goes to the third.
    EXPECT_EQ(keyFrom("txtThirdPressure", forms::Key::Return), "txtHeadLoss");
    EXPECT_EQ(keyFrom("txtFlowRate", forms::Key::Up), "txtThirdKfactor");
    w.Close();
}

TEST_F(CalculatorsFixture, BranchLineCasesAndWriteBack)
{
    Make();
    BranchLineWindow& w = windows->BranchLine();
    windows->OpenCalculator(CalculatorKind::BranchLineKFactor, Ask("EEPipeDataKFactorB", 3));
    EXPECT_EQ(w.Box("txtMaterial").Text(), "4");
    Type(w.Box("txtDiameter"), "1");
    Type(w.Box("txtSprinkler"), "5.6");
    Type(w.Box("txtLength"), "20");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "5.1");
    // A number without a fitting letter adds no length, so the result stays 5.1 and no message
    // interrupts the typing. With the letter, two fittings lower it to 5.02.
    Type(w.Box("txtStandard"), "2");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "5.1");
    Type(w.Box("txtStandard"), "2E");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "5.02");
    EXPECT_TRUE(dialogs.records().empty());
    Type(w.Box("txtStandard"), "");
    Type(w.Box("txtLength"), "100");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "3.94");
    // The diameter must lie close to a nominal size. 1.0006 is more than half a thousandth from 1
    // and empties the result, while 1.0004 is near enough and brings 3.94 back.
    Type(w.Box("txtDiameter"), "1.0006");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "");
    Type(w.Box("txtDiameter"), "1.0004");
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "3.94");
    w.Close();
    EXPECT_EQ(asker.written[3], "3.94");
}

TEST_F(CalculatorsFixture, SprinklerIntoBranchLineAndFittingLengthIntoBranchLine)
{
    Make();
    BranchLineWindow& b = windows->BranchLine();
    windows->OpenFromTool(CalculatorKind::BranchLineKFactor);
    Type(b.Box("txtDiameter"), "1");
    Type(b.Box("txtLength"), "20");

    // The branch line's own K-factor asks the sprinkler calculator.
    HelpRequest r;
    r.key = "BranchLineSprinkler";
    // The branch line window is itself the asker here, and boxName tells it which of its boxes
    // gets the answer.
    r.reply = &b;
    r.boxName = "txtSprinkler";
    windows->OpenCalculator(CalculatorKind::SprinklerKFactor, r);
    SprinklerKFactorWindow& s = windows->SprinklerKFactor();
    Type(s.Box("txtHeadLoss"), "16");
    Type(s.Box("txtFlowRate"), "22.4");
    s.Close();
    EXPECT_EQ(b.Box("txtSprinkler").Text(), "5.6");
    // The value written back counts as an entry, so the branch line has calculated again without
    // another step.
    EXPECT_EQ(b.Box("txtCalcKFact").Text(), "5.1");

    // The fitting calculator starts with the branch line's inside diameter.
    r.key = "BranchLineNonStandardFitting";
    // The reply is still the branch line window; only the key and the box change.
    r.boxName = "txtNonstandard";
    windows->OpenCalculator(CalculatorKind::FittingLength, r);
    FittingLengthWindow& f = windows->FittingLength();
    // The branch line holds the nominal size 1, and the fitting calculator gets the inside
    // diameter that belongs to it.
    EXPECT_EQ(f.Box("txtDia").Text(), "1.049");
    f.Calculate();
    // Two empty texts would be equal, so an empty length must stop the test before the comparison
    // below.
    ASSERT_FALSE(f.Box("txtCalcAddLen").Text().empty());
    const std::string length = f.Box("txtCalcAddLen").Text();
    f.Close();
    EXPECT_EQ(b.Box("txtNonstandard").Text(), length);
    b.Close();
}

TEST_F(CalculatorsFixture, FittingLengthCalculateAndMessages)
{
    Make();
    FittingLengthWindow& f = windows->FittingLength();
    windows->OpenCalculator(CalculatorKind::FittingLength, Ask("EEPipeDataNonStandardFitting", 999));
    EXPECT_EQ(f.Box("txtHeadLoss").Text(), "1");
    EXPECT_EQ(f.Box("txtFlowRate").Text(), "100");
    EXPECT_EQ(f.Box("txtDia").Text(), "2");
    EXPECT_EQ(f.Box("txtDensity").Text(), "62.37");
    EXPECT_EQ(f.Box("txtViscosity").Text(), "1.12444");
    EXPECT_EQ(f.Box("txtRoughness").Text(), "0.002");
    EXPECT_EQ(f.Box("txtCValue").Text(), "130");
    f.Calculate();
    EXPECT_EQ(f.Box("txtCalcAddLen").Text(), "11.0");
    // The same inputs by the other method give 10.0 in place of 11.0, which shows that the choice
    // is used.
    f.Method(1).setValue(true);
    f.Calculate();
    EXPECT_EQ(f.Box("txtCalcAddLen").Text(), "10.0");
    EXPECT_TRUE(dialogs.records().empty());

    struct Case {
        const char* box;
        const char* text;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"txtDensity", "0", NotPositiveText, NotPositiveTitle},
        {"txtDia", "99999", InvalidDiameterText, InvalidDiameterTitle},
    };
    for (const Case& c : cases) {
        // Put back after each case, so that the next one fails through its own bad value alone.
        const std::string old = f.Box(c.box).Text();
        Type(f.Box(c.box), c.text);
        f.Calculate();
        ASSERT_FALSE(dialogs.records().empty());
        // The dialog records pile up over the cases, so the newest is the last.
        EXPECT_EQ(dialogs.records().back().text, c.message);
        EXPECT_EQ(dialogs.records().back().title, c.title);
        // The earlier result stays.
        EXPECT_EQ(f.Box("txtCalcAddLen").Text(), "10.0");
        Type(f.Box(c.box), old);
    }
    f.Close();
    // The refused calculations did not spoil the last good result, and closing still hands it
    // over.
    EXPECT_EQ(asker.written[999], "10.0");
}

TEST_F(CalculatorsFixture, FittingLengthInSIReadsEachBoxInItsUnit)
{
    Make(1);
    FittingLengthWindow& f = windows->FittingLength();
    windows->OpenFromTool(CalculatorKind::FittingLength);
    // Noted before the calculation to show afterwards that neither the unit nor the text of the
    // box has moved.
    const std::string unit = f.Selector("txtDia").DimsoUnits();
    EXPECT_NE(unit, "inch");
    const std::string before = f.Box("txtDia").Text();
    f.Calculate();
    EXPECT_EQ(f.Selector("txtDia").DimsoUnits(), unit);  // no selector jumps
    EXPECT_EQ(f.Box("txtDia").Text(), before);
    // 11 ft in the length unit shown.
    const double shown = TextToDouble(f.Box("txtCalcAddLen").Text());
    // Converts the shown length back to feet. The tolerance allows for the rounding of the text in
    // the box.
    EXPECT_NEAR(
        f.Selector("txtCalcAddLen").ConvertValue("Length", f.Selector("txtCalcAddLen").DimsoUnits(), "ft", shown), 11,
        0.02);
    f.Close();
}

TEST_F(CalculatorsFixture, UnitSystemSwitchKeepsTheValues)
{
    Make();
    std::vector<UnitSwitchWindow*> joined;
    SprinklerKFactorWindow& w = windows->SprinklerKFactor();
    windows->OpenFromTool(CalculatorKind::SprinklerKFactor);
    Type(w.Box("txtHeadLoss"), "16");
    Type(w.Box("txtFlowRate"), "22.4");
    w.ConvertSelectors(1);
    EXPECT_EQ(w.Selector("txtCalcKFact").DimsoUnits(), "Km");
    // 16 psi * 6.894757 = 110.3161 kPa.
    EXPECT_NEAR(TextToDouble(w.Box("txtHeadLoss").Text()), 110.3161, 1e-3);  // kPa
    // 5.6 / 0.0693659537 is about 80.73.
    EXPECT_NEAR(TextToDouble(w.Box("txtCalcKFact").Text()), 5.6 / 0.0693659537, 0.01);
    w.ConvertSelectors(0);
    // Back in US units the boxes must show the first texts again, not a near value left by
    // converting twice.
    EXPECT_EQ(w.Box("txtCalcKFact").Text(), "5.6");
    EXPECT_EQ(w.Box("txtHeadLoss").Text(), "16");
    w.Close();
}

// The program makes its windows before the main window's load fills the field
// table (the start-up order): the limits reach the boxes all the same, and
// digits typed on the keyboard go in.
TEST_F(CalculatorsFixture, TypedDigitsWhenTheTableIsFilledAfterTheWindowsAreMade)
{
    // Empties the table that the fixture's constructor has filled, so that the windows are made
    // without any limits.
    fields = FieldAttributes{};
    Make();
    InitFieldAttributes(fields);
    // Sends real key events, unlike Type(), so limits and key filters take part. The window must
    // be shown and active and the box focused for the keys to arrive; the old text is selected so
    // that the first digit replaces it.
    auto typeKeys = [](forms::TextBox& box, const char* text) {
        QWidget* window = box.widget()->window();
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        box.SetFocus();
        QApplication::processEvents();
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        QTest::keyClicks(box.widget(), QString::fromLatin1(text));
    };

    SprinklerKFactorWindow& s = windows->SprinklerKFactor();
    windows->OpenFromTool(CalculatorKind::SprinklerKFactor);
    typeKeys(s.Box("txtHeadLoss"), "16");
    // Panels 2 and 3 describe the box in use, so the range shown proves that the late table has
    // reached it.
    EXPECT_EQ(panels[2], "Range: 0.00 to 500.00");
    EXPECT_EQ(panels[3], "Units: psi");
    typeKeys(s.Box("txtFlowRate"), "22.4");
    EXPECT_EQ(s.Box("txtHeadLoss").Text(), "16");
    EXPECT_EQ(s.Box("txtFlowRate").Text(), "22.4");
    EXPECT_EQ(s.Box("txtCalcKFact").Text(), "5.6");

    BranchLineWindow& b = windows->BranchLine();
    windows->OpenFromTool(CalculatorKind::BranchLineKFactor);
    typeKeys(b.Box("txtDiameter"), "1");
    // The diameter has its own range and three decimals, so the panel has followed the focus to
    // another field.
    EXPECT_EQ(panels[2], "Range: 0.000 to 32.000");
    typeKeys(b.Box("txtSprinkler"), "5.6");
    typeKeys(b.Box("txtLength"), "20");
    EXPECT_EQ(b.Box("txtCalcKFact").Text(), "5.1");
    typeKeys(b.Box("txtStandard"), "2E");
    EXPECT_EQ(b.Box("txtCalcKFact").Text(), "5.02");

    FittingLengthWindow& f = windows->FittingLength();
    windows->OpenFromTool(CalculatorKind::FittingLength);
    typeKeys(f.Box("txtHeadLoss"), "2");
    EXPECT_EQ(panels[2], "Range: 0.00 to 500.00");
    typeKeys(f.Box("txtFlowRate"), "150");
    EXPECT_EQ(f.Box("txtHeadLoss").Text(), "2");
    EXPECT_EQ(f.Box("txtFlowRate").Text(), "150");
    f.Calculate();
    EXPECT_EQ(f.Box("txtCalcAddLen").Text(), "10.0");
    windows->CloseAll();
}

// Pictures of the three windows in US and SI units, for looking at.
TEST_F(CalculatorsFixture, Screenshots)
{
    // Runs only when the variable names a folder, so an ordinary test run skips it.
    const char* folder = std::getenv("QUELLA_SCREENSHOTS");
    if (!folder) GTEST_SKIP();
    for (int si = 0; si < 2; ++si) {
        Make(si);
        windows->OpenFromTool(CalculatorKind::FittingLength);
        windows->FittingLength().Calculate();
        windows->OpenFromTool(CalculatorKind::SprinklerKFactor);
        Type(windows->SprinklerKFactor().Box("txtHeadLoss"), "16");
        // The SI text is the US flow converted: 22.4 gpm is about 84.8 L/min. In the same way 1
        // inch is 25.4 mm and 20 ft about 6.1 m below.
        Type(windows->SprinklerKFactor().Box("txtFlowRate"), si ? "84.8" : "22.4");
        windows->OpenFromTool(CalculatorKind::BranchLineKFactor);
        Type(windows->BranchLine().Box("txtDiameter"), si ? "25.4" : "1");
        Type(windows->BranchLine().Box("txtLength"), si ? "6.1" : "20");
        Type(windows->BranchLine().Box("txtSprinkler"), si ? "80.6" : "5.6");
        Type(windows->BranchLine().Box("txtStandard"), "2E");
        const std::string tag = si ? "si" : "us";
        for (CalculatorForm* w : std::initializer_list<CalculatorForm*>{
                 &windows->FittingLength(), &windows->SprinklerKFactor(), &windows->BranchLine()}) {
            QWidget* widget = w->form().widget();
            widget->show();
            QApplication::processEvents();
            // The tag keeps the SI pictures from replacing the US ones of the same form.
            widget->grab().save(
                QString::fromStdString(std::string(folder) + "/" + w->form().Name() + "-" + tag + ".png"));
        }
        // Closes the windows before the next round's Make() replaces them.
        windows->CloseAll();
    }
}

}  // namespace
}  // namespace quella
