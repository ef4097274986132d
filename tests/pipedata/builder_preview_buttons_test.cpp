// The "Display Network" buttons on a real pipe data window: the check and its
// message, the Display Network window with its picture, and the hand-over to
// the network layouts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "pipedata/builder_preview_buttons.h"
#include "pipedata/builder_tabs.h"
#include "pipedata/core/builderpreview.h"
#include "pipedata/network_preview.h"
#include "pipedata/window_fixture.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

struct Typed {
    const char* box;
    int index;
    const char* text;
};

// The worked tree: k 1, S 1, Lc 40, Sb 20, both sides 10 ft, first 5, spacing 10.
const Typed kTree[] = {
    {"txtCrossMaterila", -1, "1"},          {"txtTreeBranchMaterial", -1, "1"},
    {"txtTreeBuilderNetWorkData", 0, "1"},  {"txtTreeBuilderNetWorkData", 1, "1"},
    {"txtTreeBuilderNetWorkData", 3, "40"}, {"txtTreeBuilderNetWorkData", 4, "20"},
    {"txtTreeBuilderNetWorkData", 5, "10"}, {"txtTreeBuilderNetWorkData", 6, "10"},
    {"txtTreeBuilderNetWorkData", 7, "5"},  {"txtTreeBuilderNetWorkData", 8, "5"},
    {"txtTreeBuilderNetWorkData", 9, "10"}, {"txtTreeBuilderNetWorkData", 10, "10"},
};

// The worked grid: E 10, D1 5, Sb 10, 3 lines, P1 5, Sh 10, 3 heads, PL 5.
const Typed kGrid[] = {
    {"txtPerimeterMaterila", -1, "1"},      {"txtGridBranchMaterial", -1, "1"},
    {"txtGridBuilderNetWorkData", 0, "1"},  {"txtGridBuilderNetWorkData", 1, "1"},
    {"txtGridBuilderNetWorkData", 2, "10"}, {"txtGridBuilderNetWorkData", 3, "5"},
    {"txtGridBuilderNetWorkData", 4, "10"}, {"txtGridBuilderNetWorkData", 5, "3"},
    {"txtGridBuilderNetWorkData", 6, "5"},  {"txtGridBuilderNetWorkData", 7, "10"},
    {"txtGridBuilderNetWorkData", 8, "3"},  {"txtGridBuilderNetWorkData", 9, "5"},
};

template <std::size_t N>
void Type(PipeDataWindow& w, const Typed (&boxes)[N])
{
    for (const Typed& t : boxes) {
        forms::TextBox* box = w.Builders().FindBox(t.box, t.index);
        ASSERT_NE(box, nullptr) << t.box;
        box->setText(t.text);
    }
}

// A window whose Display Network window can hand over to a layout.
struct PreviewRun : WindowRun {
    PreviewRun()
    {
        PipeDataContext c = Context();
        c.links.openNetworkLayout = [this](NetworkBuilder b) {
            opened.push_back(b);
            storedCrossMain = project.TreeBuilder.CrossMainLength;
        };
        c.links.setDisplayNetworkCloser = [this](std::function<void()> close) { closer = std::move(close); };
        window = std::make_unique<PipeDataWindow>(std::move(c));
    }
    BuilderPreviewButtons& Buttons() { return window->Builders().Previews(); }
    std::vector<NetworkBuilder> opened;
    float storedCrossMain = -1;
    std::function<void()> closer;
};

// The colour on the screen, as the window paints itself now.
QRgb Painted(NetworkPreviewWindow& p, double xTwips, double yTwips)
{
    const QImage shot = p.Surface().widget()->grab().toImage();
    return shot.pixel(forms::pixelsFromTwipsX(xTwips), forms::pixelsFromTwipsY(yTwips));
}

bool IsBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }

TEST(BuilderPreviewButtons, AFailedCheckSaysSoAndOpensNothing)
{
    PreviewRun run;
    auto& w = run.Open();
    w.SwitchTab(2);
    EXPECT_EQ(run.Buttons().TreeButton().Caption(), "Display Network");
    EXPECT_EQ(run.Buttons().GridButton().Caption(), "Display Network");

    run.Buttons().TreeButton().doClick();
    Pump();
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    const auto& m = run.dialogs.records()[0];
    EXPECT_EQ(m.text, "There is some required input data missing.");
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_EQ(m.icon, MessageIcon::None);
    EXPECT_EQ(m.title, "QUELLA");
    EXPECT_TRUE(run.Buttons().Preview() == nullptr || !run.Buttons().Preview()->IsOpen());

    // A material that is no number: the check's message first, then ours.
    Type(w, kTree);
    w.Builders().FindBox("txtCrossMaterila")->setText("");
    run.dialogs.clearRecords();
    run.Buttons().TreeDisplayNetwork();
    ASSERT_EQ(run.dialogs.records().size(), 2u);
    EXPECT_EQ(run.dialogs.records()[0].text, buildertext::TreeMaterial);
    EXPECT_EQ(run.dialogs.records()[0].title, "QUELLA");
    EXPECT_EQ(run.dialogs.records()[1].text, buildertext::Missing);
    EXPECT_EQ(run.dialogs.records()[1].icon, MessageIcon::None);

    // An open preview stays as it was.
    w.Builders().FindBox("txtCrossMaterila")->setText("1");
    run.Buttons().TreeDisplayNetwork();
    NetworkPreviewWindow* p = run.Buttons().Preview();
    ASSERT_TRUE(p && p->IsOpen());
    const std::size_t lines = p->List().lines.size();
    w.Builders().FindBox("txtGridBuilderNetWorkData", 4)->setText("");
    run.dialogs.clearRecords();
    run.Buttons().GridDisplayNetwork();
    EXPECT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_TRUE(p->IsOpen());
    EXPECT_EQ(p->List().builder, NetworkBuilder::Tree);
    EXPECT_EQ(p->List().lines.size(), lines);
}

TEST(BuilderPreviewButtons, ThePreviewIsAKeptPictureOfTheTabsLayout)
{
    PreviewRun run;
    auto& w = run.Open();
    w.SwitchTab(2);
    Type(w, kTree);
    run.Buttons().TreeButton().doClick();
    Pump();
    // (The pipe data window may say that no inflow node is set when the
    // preview takes the activation; the check itself says nothing.)
    for (const auto& r : run.dialogs.records()) EXPECT_NE(r.text, buildertext::Missing);
    NetworkPreviewWindow* p = run.Buttons().Preview();
    ASSERT_TRUE(p && p->IsOpen());
    EXPECT_EQ(p->form().Caption(), "Display Network");
    EXPECT_NEAR(p->form().Width(), 7470, 20);
    EXPECT_NEAR(p->form().Height(), 5070, 20);
    EXPECT_EQ(p->List(), TreePreview(w.Builders().Tree()).list);

    // The cross main at y 2000, between the source and the first branch line.
    EXPECT_TRUE(IsBlue(Painted(*p, 1900, 2000)));
    // Covered and uncovered: a repaint draws the kept picture again.
    QWidget cover(p->form().widget());
    cover.setGeometry(p->form().widget()->rect());
    cover.setAutoFillBackground(true);
    cover.show();
    Pump();
    cover.hide();
    p->Surface().widget()->repaint();
    Pump();
    EXPECT_TRUE(IsBlue(Painted(*p, 1900, 2000)));

    // Each preview starts from a clear picture: the grid has nothing there.
    w.SwitchTab(3);
    Type(w, kGrid);
    run.Buttons().GridButton().doClick();
    Pump();
    ASSERT_TRUE(p->IsOpen());
    EXPECT_EQ(p->List(), GridPreview(w.Builders().Grid()).list);
    EXPECT_FALSE(IsBlue(Painted(*p, 1900, 2000)));
    EXPECT_TRUE(IsBlue(Painted(*p, 2000, 1500)));  // the feed pipe
}

TEST(BuilderPreviewButtons, DisplayPrintFormOpensTheShownTabsLayoutFromTheCommittedBoxes)
{
    PreviewRun run;
    auto& w = run.Open();
    w.SwitchTab(2);
    Type(w, kTree);
    Type(w, kGrid);
    run.Buttons().TreeDisplayNetwork();
    NetworkPreviewWindow* p = run.Buttons().Preview();
    ASSERT_TRUE(p && p->PrintFormButton().Enabled());
    EXPECT_NE(run.project.TreeBuilder.CrossMainLength, 40);
    p->PrintFormButton().doClick();
    EXPECT_EQ(run.opened, (std::vector<NetworkBuilder>{NetworkBuilder::Tree}));
    EXPECT_EQ(run.storedCrossMain, 40);  // the boxes were in the record when the layout read it
    EXPECT_FALSE(p->IsOpen());

    // The tab shown at the click decides, not the one that drew.
    run.Buttons().TreeDisplayNetwork();
    w.SwitchTab(3);
    p->PrintFormButton().doClick();
    EXPECT_EQ(run.opened.back(), NetworkBuilder::Grid);

    // The layout window's Close closes the preview too.
    ASSERT_TRUE(run.closer);
    run.Buttons().GridDisplayNetwork();
    ASSERT_TRUE(p->IsOpen());
    run.closer();
    EXPECT_FALSE(p->IsOpen());
}

}  // namespace
}  // namespace quella::pipedata
