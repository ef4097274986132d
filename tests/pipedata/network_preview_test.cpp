/*
 * Checks that the network preview draws a display list, and that its print button passes on the
 * builder that made the list. The tests show a small hand-made list in a window under a host form,
 * then read single pixels of the picture or press the buttons. Positions are in twips and are
 * converted to pixels just before reading.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "pipedata/network_preview.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::testing {
namespace {

struct PreviewFixture : ::testing::Test {
    // Members are built in the order they are declared, so this one creates the Qt application
    // before the screen and the host form, which need it. It must stay first.
    struct AppFirst {
        AppFirst() { qtApp(); }
    } appFirst;
    forms::Screen screen;
    forms::MdiForm host{screen, "frmMDI"};
    PreviewFixture() { host.Show(); }
};

NetworkDisplayList GridList()
{
    NetworkDisplayList list;
    list.builder = NetworkBuilder::Grid;
    // Colours carry red in the low byte and blue in the high one, so 0xFF is red and 0xFF0000 is
    // blue.
    list.lines.push_back({300, 600, 6000, 600, 0xFF});    // red main
    list.circles.push_back({3000, 2000, 150, 0xFF0000});  // blue sprinkler
    list.squares.push_back({5000, 3000, 120, 0x00FF00});  // green node
    return list;
}

QRgb PixelAt(const forms::PictureBox& p, int xTwips, int yTwips)
{
    return p.image().pixel(forms::pixelsFromTwipsX(xTwips), forms::pixelsFromTwipsY(yTwips));
}

TEST_F(PreviewFixture, KeepsTheListAndDrawsIt)
{
    NetworkPreviewWindow preview(screen, host);
    preview.Show(GridList());
    QApplication::processEvents();
    ASSERT_TRUE(preview.IsOpen());
    EXPECT_EQ(preview.form().Caption(), "Display Network");
    EXPECT_NEAR(preview.form().Width(), 7470, 20);
    EXPECT_NEAR(preview.form().Height(), 5070, 20);
    EXPECT_EQ(qRed(PixelAt(preview.Surface(), 3000, 600)), 255);
    EXPECT_EQ(qGreen(PixelAt(preview.Surface(), 5000, 3000)), 255);
    // The circle is probed on its rim, centre 3000 plus radius 150, while the square is probed at
    // its centre.
    EXPECT_EQ(qBlue(PixelAt(preview.Surface(), 3150, 2000)), 255);
    // Without the layout printouts the print form cannot be asked for.
    EXPECT_FALSE(preview.PrintFormButton().Enabled());
    preview.CloseButton().doClick();
    EXPECT_FALSE(preview.IsOpen());
}

TEST_F(PreviewFixture, ThePrintFormIsTheLayoutOfTheBuilderThatDrewTheList)
{
    std::vector<NetworkBuilder> opened;
    // Passing a callback is what enables the print button; the test above passes none.
    NetworkPreviewWindow preview(screen, host, [&](NetworkBuilder b) { opened.push_back(b); });
    preview.Show(GridList());
    ASSERT_TRUE(preview.PrintFormButton().Enabled());
    preview.PrintFormButton().doClick();
    EXPECT_EQ(opened, (std::vector<NetworkBuilder>{NetworkBuilder::Grid}));
    EXPECT_FALSE(preview.IsOpen());
}

}  // namespace
}  // namespace quella::testing
