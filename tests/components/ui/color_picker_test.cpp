/*
 * Checks a colour button and its dropdown by their pixels and by the events they raise. Each test
 * gets a fresh picker inside a host window, and its signals go to a log, so that events and their
 * order can be compared as text. Simulated input goes first to the picker, which opens a
 * ColorSelector, and then to that window, which reports a choice or nothing and closes. The copied
 * colour lives in ColorPickerShared, not in a picker. Pixel positions are for 96 dots per inch;
 * the selector's layout and the event coordinates are in twips, 15 to a pixel.
 */
#include "components/ui/color_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "components/ui/test_app.h"
#include "platform/dialogs/scripted_dialog_service.h"

namespace quella {
namespace {

using components_ui_testing::app;

// The classic look, so that every system colour of the face is distinct.
QPalette classicPalette()
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(223, 223, 223));
    return p;
}

// Repeats the colours of classicPalette, so a change to one needs the same change to the other.
const QColor kFace(192, 192, 192), kShadow(128, 128, 128), kText(0, 0, 0), kHighlight(255, 255, 255),
    kLight(223, 223, 223);

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        host = std::make_unique<QWidget>();
        host->resize(320, 240);
        host->move(100, 100);
        // The host owns the picker, so the bare pointer dies with it in TearDown.
        picker = new ColorPicker(shared, host.get());
        picker->setPalette(classicPalette());
        picker->move(20, 30);
        connectLog();
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        host.reset();
        QApplication::processEvents();
    }

    void connectLog()
    {
        // Makes a handler that writes the event's name and its four arguments. The position
        // arrives in twips, so a press at pixel (10, 10) is logged as 150,150.
        auto mouse = [this](const char* name) {
            return [this, name](std::int16_t& b, std::int16_t& s, float& x, float& y) {
                log.push_back(std::string(name) + ":" + std::to_string(b) + "," + std::to_string(s) + "," +
                              std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
            };
        };
        QObject::connect(picker, &ColorPicker::MouseDown, mouse("MouseDown"));
        QObject::connect(picker, &ColorPicker::MouseUp, mouse("MouseUp"));
        // Adds the word open if the dropdown exists already. A plain Click in an expected log thus
        // proves that the picker opens it after the event.
        QObject::connect(picker, &ColorPicker::Click,
                         [this] { log.push_back(std::string("Click") + (picker->colorSelector() ? " open" : "")); });
        QObject::connect(picker, &ColorPicker::ColorSelected, [this](int& c) {
            // Color already holds the value, and the face shows it.
            log.push_back("ColorSelected:" + std::to_string(c) + (picker->Color() == c ? "" : " (Color differs)"));
            // Taken inside the handler: the face must show the new colour by the time the event
            // runs, not after.
            swatchAtEvent = picker->faceImage().pixelColor(10, 10);
        });
        QObject::connect(picker, &ColorPicker::CloseColorSelector, [this] { log.push_back("CloseColorSelector"); });
    }

    void click(Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(picker, b, {}, QPoint(10, 10)); }

    // Clears the log after opening, so that what follows contains the dropdown's own events only.
    // Returns null if nothing opened.
    ColorSelector* open()
    {
        click();
        ColorSelector* s = picker->colorSelector();
        log.clear();
        return s;
    }

    // A pixel of cell i's colour square on the dropdown.
    static QPoint cellPixel(const ColorSelector* s, int i)
    {
        // The origin is in twips within the client area. Cell 0 at (90, 120) gives pixel (6, 8);
        // adding the frame and 5 more lands inside the square.
        const QPoint o = s->cellOrigin(i);
        return QPoint(o.x() / s->twipsX() + ColorSelector::kFrame + 5, o.y() / s->twipsY() + ColorSelector::kFrame + 5);
    }
    static QPoint labelPixel(const ColorSelector* s, const ColorSelector::Label& l)
    {
        return QPoint((l.left + l.width / 2) / s->twipsX() + ColorSelector::kFrame,
                      (l.top + l.height / 2) / s->twipsY() + ColorSelector::kFrame);
    }

    // Runs the deletions a closed dropdown leaves behind. processEvents called without a running
    // event loop doesn't carry out deleteLater, so these are sent by name.
    void settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QImage shot() const { return picker->grab().toImage(); }

    ScriptedDialogService dialogs;
    // Built from dialogs, so it has to be declared after it and is destroyed before it.
    ColorPickerShared shared{dialogs};
    std::unique_ptr<QWidget> host;
    ColorPicker* picker = nullptr;
    std::vector<std::string> log;
    QColor swatchAtEvent;
};

// Every pixel of the image against the expected colour map, reporting the first misses.
void expectPixels(const QImage& img, const std::vector<std::pair<QPoint, QColor>>& want)
{
    int misses = 0;
    for (const auto& [p, c] : want) {
        // The counter goes up on a mismatch only, and after ten the rest stay silent.
        if (img.pixelColor(p) != c && misses++ < 10)
            ADD_FAILURE() << "pixel (" << p.x() << ", " << p.y() << ") is " << img.pixelColor(p).name().toStdString()
                          << ", want " << c.name().toStdString();
    }
}

TEST_F(PickerTest, FaceFollowsThePixelRulesAt96Dpi)
{
    picker->setColor(rgbColor(255, 0, 0));
    ASSERT_EQ(picker->size(), QSize(42, 21));
    const QImage img = shot();
    // Starts as plain face and is then painted over by set. The points are added column by column,
    // so pixel (x, y) sits at x * 21 + y: (2, 3) is entry 45.
    std::vector<std::pair<QPoint, QColor>> want;
    for (int x = 0; x < 42; ++x)
        for (int y = 0; y < 21; ++y) want.push_back({QPoint(x, y), kFace});
    auto set = [&](int x, int y, const QColor& c) { want[static_cast<std::size_t>(x * 21 + y)].second = c; };
    // Frame, in drawing order.
    for (int x = 0; x <= 41; ++x) set(x, 0, kLight);
    for (int y = 0; y <= 20; ++y) set(0, y, kLight);
    // A later line wins where two cross, so the order is part of the rule: (0, 20) is first light
    // and ends as text colour, and so does (41, 0) one step later.
    for (int x = 0; x <= 41; ++x) set(x, 20, kText);
    for (int y = 0; y <= 20; ++y) set(41, y, kText);
    for (int x = 1; x <= 40; ++x) set(x, 1, kHighlight);
    for (int y = 1; y <= 19; ++y) set(1, y, kHighlight);
    for (int y = 1; y <= 19; ++y) set(40, y, kShadow);
    for (int x = 1; x <= 40; ++x) set(x, 19, kShadow);
    // Arrow.
    for (int x = 32; x <= 36; ++x) set(x, 9, kText);
    for (int x = 33; x <= 35; ++x) set(x, 10, kText);
    set(34, 11, kText);
    // Separator.
    for (int y = 4; y <= 16; ++y) {
        set(27, y, kShadow);
        set(28, y, kHighlight);
    }
    // Swatch.
    for (int x = 5; x <= 23; ++x) {
        set(x, 4, kText);
        set(x, 16, kText);
    }
    for (int y = 4; y <= 16; ++y) {
        set(5, y, kText);
        set(23, y, kText);
    }
    for (int x = 6; x <= 22; ++x)
        for (int y = 5; y <= 15; ++y) set(x, y, Qt::red);
    expectPixels(img, want);
}

TEST_F(PickerTest, LockedFaceHasAGreyArrowWithAWhiteCopyAndNoSwatch)
{
    picker->setColor(rgbColor(255, 0, 0));
    picker->setLocked(true);
    const QImage img = shot();
    // The white arrow is the grey one moved one pixel right and down, and grey wins where they
    // overlap. In row 10 white would cover 33 to 37, but grey has 33 to 35, which leaves 36 and
    // 37.
    expectPixels(img, {
                          {{32, 9}, kShadow},
                          {{36, 9}, kShadow},
                          {{33, 10}, kShadow},
                          {{35, 10}, kShadow},
                          {{36, 10}, Qt::white},
                          {{37, 10}, Qt::white},
                          {{34, 11}, kShadow},
                          {{35, 11}, Qt::white},
                          {{36, 11}, Qt::white},
                          {{35, 12}, Qt::white},
                          {{37, 9}, kFace},
                          {{5, 4}, kFace},
                          {{10, 10}, kFace},  // no swatch
                          {{27, 10}, kShadow},
                          {{28, 10}, kHighlight},
                          {{0, 0}, kLight},
                          {{41, 20}, kText},
                      });
    // Pointer events and Click still arrive; nothing is pressed or opened.
    click();
    EXPECT_FALSE(picker->isPressed());
    EXPECT_EQ(picker->colorSelector(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown:1,0,150,150", "MouseUp:1,0,150,150", "Click"}));
    // The method has to obey the lock just as the mouse does.
    picker->ShowColorSelector();
    EXPECT_EQ(picker->colorSelector(), nullptr);
}

TEST_F(PickerTest, PressedFaceMovesOnePixelAndFollowsThePointer)
{
    picker->setColor(rgbColor(0, 0, 255));
    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(picker->isPressed());
    // What lies inside moves one pixel right and down while the frame stays: the arrow's corner
    // goes from (32, 9) to (33, 10), the separator from column 27 to 28, the swatch's corner from
    // (5, 4) to (6, 5). The outer frame becomes plain shadow on its four sides.
    expectPixels(shot(), {
                             {{0, 0}, kShadow}, {{41, 0}, kShadow},    {{0, 20}, kShadow},   {{41, 20}, kShadow},
                             {{1, 1}, kFace},   {{40, 19}, kFace},  // no inner frame
                             {{33, 10}, kText}, {{37, 10}, kText},     {{32, 9}, kFace},     {{34, 11}, kText},
                             {{36, 11}, kText}, {{35, 12}, kText},     {{28, 5}, kShadow},   {{28, 17}, kShadow},
                             {{28, 4}, kFace},  {{29, 5}, kHighlight}, {{6, 5}, kText},      {{24, 17}, kText},
                             {{5, 4}, kFace},   {{7, 6}, Qt::blue},    {{23, 16}, Qt::blue},
                         });
    // Out of the face with the button held: normal; back in: pressed again.
    QMouseEvent out(QEvent::MouseMove, QPointF(60, 10), picker->mapToGlobal(QPointF(60, 10)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The event is built by hand since it must say that the left button is still held; x = 60 lies
    // beyond the 42 pixel wide face.
    QApplication::sendEvent(picker, &out);
    EXPECT_FALSE(picker->isPressed());
    EXPECT_EQ(shot().pixelColor(1, 1), kHighlight);
    QMouseEvent in(QEvent::MouseMove, QPointF(10, 10), picker->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &in);
    EXPECT_TRUE(picker->isPressed());
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(60, 10));  // released outside: no Click
    EXPECT_FALSE(picker->isPressed());
    EXPECT_EQ(picker->colorSelector(), nullptr);
}

TEST_F(PickerTest, RightButtonDrawsNoPressedFace)
{
    QTest::mousePress(picker, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->isPressed());
    QTest::mouseRelease(picker, Qt::RightButton, {}, QPoint(10, 10));
    // The right button reports as 2 and gives no Click, so the log ends after MouseUp.
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown:2,0,150,150", "MouseUp:2,0,150,150"}));
}

TEST_F(PickerTest, AutoShowsTheWordInsteadOfASwatch)
{
    picker->setColor(kAutoColor);
    const QImage img = shot();
    for (int x : {5, 14, 23}) EXPECT_EQ(img.pixelColor(x, 16), kFace) << x;  // no swatch outline
    // Counts whatever isn't face or highlight as part of the word, without depending on the font
    // or the exact shape of the letters. 99 lies beyond the scanned area, so the first such pixel
    // replaces it.
    int ink = 0, left = 99, top = 99;
    for (int x = 2; x < 27; ++x)
        for (int y = 2; y < 19; ++y)
            if (img.pixelColor(x, y) != kFace && img.pixelColor(x, y) != kHighlight) {
                ++ink;
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_GT(ink, 10);
    EXPECT_GE(left, 2);
    EXPECT_GE(top, 2);
}

TEST_F(PickerTest, AppearanceIsClampedAndTheFlatLookFollowsTheSize)
{
    picker->setAppearance(5);
    EXPECT_EQ(picker->Appearance(), 1);
    picker->resize(100, 50);
    EXPECT_EQ(picker->size(), QSize(42, 21));  // the 3D look snaps back to 630 x 315 twips
    picker->setAppearance(-3);
    EXPECT_EQ(picker->Appearance(), 0);
    picker->setControlBackColor(rgbColor(0, 128, 0));
    picker->setColor(rgbColor(255, 0, 0));
    picker->resize(60, 30);
    EXPECT_EQ(picker->faceSizeTwips(), QSize(900, 450));
    const QColor back(0, 128, 0);
    // Size 60 by 30 puts the outline at 1 to 57 across and 1 to 27 down. That leaves one pixel of
    // background on the left and top and two on the right and bottom.
    expectPixels(shot(), {
                             {{0, 0}, back},
                             {{59, 29}, back},
                             {{58, 28}, back},
                             {{1, 1}, kText},
                             {{57, 1}, kText},
                             {{1, 27}, kText},
                             {{57, 27}, kText},
                             {{2, 2}, Qt::red},
                             {{56, 26}, Qt::red},
                             {{40, 10}, Qt::red},  // no arrow or separator
                         });
    // A background that is no colour paints as button face.
    picker->setControlBackColor(systemColor(99));
    EXPECT_EQ(shot().pixelColor(0, 0), kFace);
    // Locked flat: the background alone.
    picker->setLocked(true);
    // Where the outline was, the face colour must now show: the background that is no colour is
    // still set from the step before.
    EXPECT_EQ(shot().pixelColor(1, 1), kFace);
    EXPECT_EQ(shot().pixelColor(20, 10), kFace);
}

TEST_F(PickerTest, ClickOpensTheDropdownAfterTheEvents)
{
    click();
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown:1,0,150,150", "MouseUp:1,0,150,150", "Click"}));
    ColorSelector* s = picker->colorSelector();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    // Below the control, left edges aligned.
    EXPECT_EQ(s->pos(), picker->mapToGlobal(QPoint(0, picker->height())));
    // ShowColorSelector while it is open does nothing.
    picker->ShowColorSelector();
    EXPECT_EQ(picker->colorSelector(), s);
}

TEST_F(PickerTest, PickingACellSetsColorThenReportsItThenCloses)
{
    ColorSelector* s = open();
    ASSERT_NE(s, nullptr);
    // Turns null when the window is deleted, which lets the test see the deletion without touching
    // freed memory.
    const QPointer<ColorSelector> guard(s);
    // The movement that reaches the cell is the window's first; the press still picks it.
    QTest::mouseMove(s, cellPixel(s, 4));
    QTest::mousePress(s, Qt::LeftButton, {}, cellPixel(s, 4));
    // Red alone gives 255, as red is the lowest part of the number. The choice must come before
    // the close; a cancelled dropdown reports the close alone.
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:255", "CloseColorSelector"}));
    EXPECT_EQ(swatchAtEvent, QColor(Qt::red));
    EXPECT_EQ(picker->Color(), rgbColor(255, 0, 0));
    // The picker lets go of the window at once, though the window itself may last until settle()
    // runs the deferred deletion.
    EXPECT_EQ(picker->colorSelector(), nullptr);
    settle();
    EXPECT_TRUE(guard.isNull());  // a closed window is not reused
}

TEST_F(PickerTest, CancelPaths)
{
    const OleColor before = picker->Color();
    // A press with no movement since opening.
    ColorSelector* s = open();
    // The dropdown ignores what is under the pointer until it has seen a movement, so this press
    // on a valid cell counts as a cancel.
    QTest::mousePress(s, Qt::LeftButton, {}, cellPixel(s, 4));
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    settle();
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        s = open();
        QTest::keyClick(s, static_cast<Qt::Key>(key));
        EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"}) << key;
        settle();
    }
    // A press outside every item, after moving there.
    s = open();
    QTest::mouseMove(s, QPoint(1, 1));
    QTest::mouseMove(s, QPoint(2, 1));
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(2, 1));
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    EXPECT_EQ(picker->Color(), before);
}

TEST_F(PickerTest, CopyStoresTheOpeningColourAndPasteReportsIt)
{
    picker->setColor(rgbColor(0, 0, 0));  // black: copying it must make Paste available
    ColorSelector* s = open();
    EXPECT_FALSE(s->pasteLabel().enabled);
    QTest::mouseMove(s, cellPixel(s, 4));  // the colour under the pointer is not what Copy takes
    QTest::keyClick(s, Qt::Key_C);
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    // Compared as an optional: copied black is 0 and has to differ from nothing copied.
    EXPECT_EQ(shared.copiedColor(), std::optional<OleColor>(0));
    settle();

    picker->setColor(rgbColor(255, 255, 255));
    s = open();
    EXPECT_TRUE(s->pasteLabel().enabled);
    QTest::keyClick(s, Qt::Key_P);
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:0", "CloseColorSelector"}));
    EXPECT_EQ(picker->Color(), 0);
    settle();

    // Paste through the button: move onto it, press.
    picker->setColor(rgbColor(255, 255, 255));
    s = open();
    QTest::mouseMove(s, labelPixel(s, s->pasteLabel()));
    QTest::mouseMove(s, labelPixel(s, s->pasteLabel()) + QPoint(1, 0));
    QTest::mousePress(s, Qt::LeftButton, {}, labelPixel(s, s->pasteLabel()));
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:0", "CloseColorSelector"}));
}

TEST_F(PickerTest, PasteWithNothingCopiedOrAutoWithoutTheAutoButton)
{
    ColorSelector* s = open();
    EXPECT_FALSE(s->pasteLabel().enabled);
    // The disabled button is still found; a press there closes without a choice.
    const QPoint p = labelPixel(s, s->pasteLabel());
    // Turns the window pixel back into the client twips that FindItemAt takes: frame off, then
    // times 15, the reverse of labelPixel.
    EXPECT_EQ(s->FindItemAt((p.x() - ColorSelector::kFrame) * 15, (p.y() - ColorSelector::kFrame) * 15),
              SelectorItem::Paste);
    QTest::mouseMove(s, p);
    QTest::mousePress(s, Qt::LeftButton, {}, p);
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    settle();

    shared.setCopiedColor(kAutoColor);
    s = open();
    EXPECT_FALSE(s->pasteLabel().enabled);  // Auto is never pasted without the Auto button
    QTest::keyClick(s, Qt::Key_P);
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    settle();

    picker->setShowAuto(true);
    s = open();
    // Nothing was copied in between; turning ShowAuto on is what makes the stored Auto value
    // available.
    EXPECT_TRUE(s->pasteLabel().enabled);
    QTest::keyClick(s, Qt::Key_P);
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:-1", "CloseColorSelector"}));
}

TEST_F(PickerTest, AutoButtonAndKeyA)
{
    ColorSelector* s = open();
    EXPECT_FALSE(s->autoLabel().visible);
    QTest::keyClick(s, Qt::Key_A);  // no Auto button: nothing, the window stays
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(picker->colorSelector(), s);
    QTest::keyClick(s, Qt::Key_Escape);
    settle();

    picker->setShowAuto(true);
    s = open();
    ASSERT_TRUE(s->autoLabel().visible);
    QTest::keyClick(s, Qt::Key_A);
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:-1", "CloseColorSelector"}));
    EXPECT_EQ(picker->Color(), kAutoColor);
    settle();

    // Auto colour with the button shown: Auto is marked; moving over it and pressing reports -1.
    s = open();
    EXPECT_TRUE(s->markingVisible());
    EXPECT_EQ(s->markingLines()[1].y1, s->autoLabel().top - 45);
    picker->setShowAuto(false);  // takes effect at the next opening only
    EXPECT_TRUE(s->autoLabel().visible);
    QTest::mouseMove(s, labelPixel(s, s->autoLabel()));
    QTest::mousePress(s, Qt::LeftButton, {}, labelPixel(s, s->autoLabel()));
    EXPECT_EQ(log, (std::vector<std::string>{"ColorSelected:-1", "CloseColorSelector"}));
}

TEST_F(PickerTest, OtherRunsTheColourDialog)
{
    picker->setColor(rgbColor(10, 20, 30));
    dialogs.queueColor(rgbColor(1, 2, 3));
    ColorSelector* s = open();
    QTest::keyClick(s, Qt::Key_O);
    EXPECT_EQ(log,
              (std::vector<std::string>{"ColorSelected:" + std::to_string(rgbColor(1, 2, 3)), "CloseColorSelector"}));
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogService::Kind::Color);
    EXPECT_EQ(dialogs.last().flags, 3);
    settle();

    // A cancelled colour dialog still closes the dropdown, but without ColorSelected, and the
    // colour picked before stays.
    dialogs.queueColorCancel();
    s = open();
    QTest::mouseMove(s, labelPixel(s, s->otherLabel()));
    QTest::mousePress(s, Qt::LeftButton, {}, labelPixel(s, s->otherLabel()));
    EXPECT_EQ(log, std::vector<std::string>{"CloseColorSelector"});
    EXPECT_EQ(picker->Color(), rgbColor(1, 2, 3));
    // Both queued answers were consumed, so the dialog ran for the key and for the button.
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(PickerTest, DragWithOneButtonHeldChoosesAtOnce)
{
    ColorSelector* s = open();
    // Uses up the first movement after opening, so that the drag below is a later one.
    QTest::mouseMove(s, QPoint(1, 1));
    // A movement with a button held, built by hand. It picks cell 13 with no press arriving, and
    // the right button is enough for it.
    QMouseEvent drag(QEvent::MouseMove, QPointF(cellPixel(s, 13)), s->mapToGlobal(QPointF(cellPixel(s, 13))),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(s, &drag);
    EXPECT_EQ(log,
              (std::vector<std::string>{"ColorSelected:" + std::to_string(rgbColor(0, 0, 128)), "CloseColorSelector"}));
}

TEST_F(PickerTest, DropdownLayoutAndHitTesting)
{
    ColorSelector* s = open();
    EXPECT_EQ(s->clientSizePixels().width(), 78);
    EXPECT_EQ(s->size().width(), 78 + 2 * ColorSelector::kFrame);
    EXPECT_EQ(s->cellOrigin(0), QPoint(90, 120));
    // Four cells to a row, 270 twips or 18 pixels apart: cell 5 is row 1, column 1, so both
    // coordinates grow by 270.
    EXPECT_EQ(s->cellOrigin(5), QPoint(90 + 270, 120 + 270));
    // The area that counts as a hit starts 45 twips before the origin and is 240 wide. The next
    // one starts at 45 + 270 = 315, which leaves 30 twips between them that belong to neither.
    EXPECT_EQ(s->cellRect(0), (ColorSelector::TwipsRect{45, 75, 285, 315}));
    EXPECT_EQ(s->cellName(17), "Pale Blue");
    EXPECT_EQ(s->cellColor(17), rgbColor(166, 202, 240));
    // Edges included; the first cell by number wins where two hit rectangles touch.
    EXPECT_EQ(s->FindItemAt(285, 315), 0);
    EXPECT_EQ(s->FindItemAt(315, 75), 1);
    EXPECT_EQ(s->FindItemAt(300, 75), SelectorItem::None);
    const auto& other = s->otherLabel();
    EXPECT_EQ(other.top, s->cellRect(19).bottom + 90);
    EXPECT_EQ(s->FindItemAt(other.left - 45, other.top - 45), SelectorItem::Other);
    // The hit area of the label reaches 45 twips beyond its edge, border included; one twip more
    // misses.
    EXPECT_EQ(s->FindItemAt(other.left - 46, other.top), SelectorItem::None);
    EXPECT_EQ(s->copyLabel().height, 195);
    // The labels hang on each other: Copy starts 90 twips below the end of Other, and Paste 90
    // below the end of Copy, so a change to one moves those below.
    EXPECT_EQ(s->copyLabel().top, other.top + other.height + 90);
    EXPECT_EQ(s->pasteLabel().top, s->copyLabel().top + 195 + 90);
    EXPECT_EQ(s->clientSizeTwips().height(), s->pasteLabel().top + 195 + 90);
    // The Auto area is no item while the button is hidden.
    EXPECT_EQ(s->FindItemAt(200, 60), SelectorItem::None);
    // Tooltips name the cell under the pointer only.
    QTest::mouseMove(s, cellPixel(s, 9));
    EXPECT_EQ(s->toolTip(), "Dark Green");
    QTest::mouseMove(s, labelPixel(s, s->copyLabel()));
    EXPECT_EQ(s->toolTip(), "");
    QTest::keyClick(s, Qt::Key_Escape);
    settle();

    picker->setExpandedPallette(true);
    s = open();
    // Four more columns of 18 pixels: 78 + 72 = 150.
    EXPECT_EQ(s->clientSizePixels().width(), 150);
    EXPECT_EQ(s->lastCell(), 39);
    // Eight cells to a row, so this is row 2, column 2, counted from 0; forty cells make five
    // rows.
    EXPECT_EQ(s->cellColor(8 * 2 + 2), rgbColor(192, 64, 0));
    EXPECT_EQ(s->cellColor(39), rgbColor(64, 0, 64));
}

TEST_F(PickerTest, MarkingStartsOnTheColourAndFollowsThePointer)
{
    picker->setColor(rgbColor(255, 255, 0));  // cell 6
    ColorSelector* s = open();
    const auto r6 = s->cellRect(6);
    ASSERT_TRUE(s->markingVisible());
    // The mark is drawn with lines, some light and some dark. On the left it lies on the edge of
    // the cell's hit area, on the right and at the bottom 15 twips, one pixel, outside.
    EXPECT_EQ(s->markingLines()[0].x1, r6.left);
    EXPECT_EQ(s->markingLines()[1].x2, r6.right + 15);
    EXPECT_EQ(s->markingLines()[3].y1, r6.bottom + 15);
    EXPECT_TRUE(s->markingLines()[0].highlight);
    EXPECT_FALSE(s->markingLines()[2].highlight);

    QTest::mouseMove(s, cellPixel(s, 1));  // first movement: the mark stays
    EXPECT_EQ(s->markingLines()[0].x1, r6.left);
    // One pixel further, so that it is a second, real movement; from here the mark follows.
    QTest::mouseMove(s, cellPixel(s, 1) + QPoint(1, 0));
    EXPECT_EQ(s->markingLines()[0].x1, s->cellRect(1).left);
    QTest::mouseMove(s, QPoint(1, 1));  // first miss: stays
    EXPECT_TRUE(s->markingVisible());
    QTest::mouseMove(s, QPoint(2, 1));  // later misses remove it
    EXPECT_FALSE(s->markingVisible());
    QTest::keyClick(s, Qt::Key_Escape);
    settle();

    picker->setColor(systemColor(SystemColorIndex::ButtonFace));  // matches no cell
    s = open();
    EXPECT_FALSE(s->markingVisible());
}

TEST_F(PickerTest, PropertiesAreSavedAndLoadedInOrder)
{
    picker->setLocked(true);
    picker->setExpandedPallette(true);
    picker->setMousePointer(11);
    PropertyBag bag;
    picker->WriteProperties(bag);
    std::vector<QString> keys;
    for (const auto& [k, v] : bag.entries()) keys.push_back(k);
    // The order in the bag is the order of writing, so moving a line in WriteProperties breaks
    // this.
    EXPECT_EQ(keys, (std::vector<QString>{"Locked", "Appearance", "ControlBackColor", "ExpandedPallette", "ShowAuto",
                                          "MousePointer", "MouseIcon"}));

    ColorPicker other(shared);
    other.ReadProperties(bag);
    EXPECT_TRUE(other.Locked());
    EXPECT_TRUE(other.ExpandedPallette());
    EXPECT_EQ(other.MousePointer(), 11);
    EXPECT_EQ(other.ControlBackColor(), systemColor(SystemColorIndex::ButtonFace));

    // An empty bag gives the defaults.
    PropertyBag empty;
    // Loads over the values read before: a missing entry must set its default, not leave the old
    // value standing.
    other.ReadProperties(empty);
    EXPECT_FALSE(other.Locked());
    EXPECT_EQ(other.Appearance(), 1);
    EXPECT_EQ(other.ControlBackColor(), static_cast<OleColor>(-2147483633));
    EXPECT_FALSE(other.ExpandedPallette());
    EXPECT_EQ(other.MousePointer(), 0);
}

TEST_F(PickerTest, PointerTakesTheStandardConstantsAndKeepsTheOldOneForAnyOther)
{
    const struct {
        int pointer;
        int kept;  // the MousePointer afterwards
        Qt::CursorShape shape;
    } cases[] = {
        {2, 2, Qt::CrossCursor},    {4, 4, Qt::ArrowCursor},  {7, 7, Qt::SizeVerCursor},   {54, 7, Qt::SizeVerCursor},
        {16, 7, Qt::SizeVerCursor}, {13, 13, Qt::BusyCursor}, {15, 15, Qt::SizeAllCursor}, {-1, 15, Qt::SizeAllCursor},
    };
    // The rows run in order on one picker, and a refused value keeps what the row before left: 54
    // and 16 keep 7, and -1 keeps 15.
    for (const auto& c : cases) {
        picker->setMousePointer(static_cast<std::int16_t>(c.pointer));
        EXPECT_EQ(picker->MousePointer(), c.kept) << "pointer " << c.pointer;
        EXPECT_EQ(picker->cursor().shape(), c.shape) << "pointer " << c.pointer;
    }
    picker->setMousePointer(0);
    EXPECT_EQ(picker->MousePointer(), 0);
    // With pointer 0 the picker has no cursor of its own, so Qt shows the host's again.
    EXPECT_FALSE(picker->testAttribute(Qt::WA_SetCursor));
}

// Not a check: shows a few faces for a screenshot under a real X server.
TEST_F(PickerTest, DISABLED_ShowFacesForScreenshot)
{
    // GoogleTest skips a test whose name starts with DISABLED_ unless asked to run those too.
    host->setPalette(classicPalette());
    host->setAutoFillBackground(true);
    picker->setColor(rgbColor(255, 0, 0));
    auto* autoPicker = new ColorPicker(shared, host.get());
    autoPicker->setPalette(classicPalette());
    autoPicker->move(80, 30);
    autoPicker->setColor(kAutoColor);
    autoPicker->show();
    auto* locked = new ColorPicker(shared, host.get());
    locked->setPalette(classicPalette());
    locked->move(140, 30);
    locked->setLocked(true);
    locked->show();
    host->setGeometry(0, 0, 200, 80);
    host->show();
    // An unset or unreadable variable gives 0, so the wait falls back to 3000 milliseconds.
    QTest::qWait(qEnvironmentVariableIntValue("QUELLA_SCREENSHOT_MS") > 0
                     ? qEnvironmentVariableIntValue("QUELLA_SCREENSHOT_MS")
                     : 3000);
}

// Not a check: the open dropdown, for a screenshot under a real X server.
TEST_F(PickerTest, DISABLED_ShowDropdownForScreenshot)
{
    host->setPalette(classicPalette());
    host->setGeometry(0, 0, 200, 80);
    picker->setColor(rgbColor(255, 255, 0));
    // What counts is that the variable is set; its value isn't read.
    picker->setShowAuto(qEnvironmentVariableIsSet("QUELLA_SCREENSHOT_AUTO"));
    picker->setExpandedPallette(qEnvironmentVariableIsSet("QUELLA_SCREENSHOT_GRID"));
    // Gives the host time to reach its place on the screen, since the dropdown is positioned from
    // the picker when it opens.
    QTest::qWait(300);
    picker->ShowColorSelector();
    if (picker->colorSelector()) picker->colorSelector()->setPalette(classicPalette());
    QTest::qWait(qEnvironmentVariableIntValue("QUELLA_SCREENSHOT_MS") > 0
                     ? qEnvironmentVariableIntValue("QUELLA_SCREENSHOT_MS")
                     : 3000);
}

}  // namespace
}  // namespace quella
