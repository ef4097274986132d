// The builder tabs on a real window: boxes as views of the models, the
// Creation buttons, the record transfer and the pictures of both tabs.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <cstring>

#include "pipedata/builder_tabs.h"
#include "pipedata/window_fixture.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/picturebox.h"
#include "services/color_handler.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// One box and what a user types into it in each unit system. An index of -1 marks a box that
// stands alone; 0 and up pick a member of a box array that shares one name. Counts, material
// numbers and words read the same in both columns, lengths and areas do not: 130 ft² times
// 0.09290304 is 12.0773952 m².
struct Typed {
    const char* box;
    int index;
    const char* us;
    const char* si;
};

// The worked tree, as a user types it in US and in SI units.
const Typed kTree[] = {
    {"txtCrossMaterila", -1, "4", "4"},
    {"txtcrossdiameter", -1, "2", "50.8"},
    {"txtTreeBranchMaterial", -1, "4", "4"},
    {"txtTreebranchdiameter", -1, "1", "25.4"},
    {"txtTreeKFactor", -1, "Dflt", "Dflt"},
    {"txtTreeSprinklerArea", -1, "130", "12.0773952"},
    {"txtTreeAreaGroup", -1, "A", "A"},
    {"txtTreeElevation", -1, "10", "3.048"},
    {"txtTreeBuilderNetWorkData", 0, "10", "10"},
    {"txtTreeBuilderNetWorkData", 1, "100", "100"},
    {"txtTreeBuilderNetWorkData", 3, "20", "6.096"},
    {"txtTreeBuilderNetWorkData", 4, "20", "6.096"},
    {"txtTreeBuilderNetWorkData", 5, "15", "4.572"},
    {"txtTreeBuilderNetWorkData", 6, "15", "4.572"},
    {"txtTreeBuilderNetWorkData", 7, "5", "1.524"},
    {"txtTreeBuilderNetWorkData", 8, "5", "1.524"},
    {"txtTreeBuilderNetWorkData", 9, "10", "3.048"},
    {"txtTreeBuilderNetWorkData", 10, "10", "3.048"},
};

// Fills the boxes through their text, as typing would, so the models get their values through the
// boxes. The si flag only picks the column; it does not switch the window's units, so it must
// match the system the WindowRun was started in. The function returns void because the ASSERT
// inside needs that, and a failed ASSERT ends this helper only, not the test that called it.
void TypeTree(PipeDataWindow& w, bool si)
{
    for (const Typed& t : kTree) {
        forms::TextBox* box = w.Builders().FindBox(t.box, t.index);
        ASSERT_NE(box, nullptr) << t.box;
        box->setText(si ? t.si : t.us);
    }
}

// The project's rows count from 1, so element 0 is skipped and PipeCount rows are taken after it.
// The result is a copy and stays valid after the project is gone.
std::vector<PipeDataRow> Rows(const Project& p)
{
    return {p.PipeDataRows.begin() + 1, p.PipeDataRows.begin() + 1 + p.PipeCount};
}

// Compares two pipe lists field by field with exact equality, not a float tolerance: a length
// typed in SI has to come back as the very same number as the one typed in US units.
void ExpectSameRows(const std::vector<PipeDataRow>& a, const std::vector<PipeDataRow>& b)
{
    // The sizes must agree before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Names the pipe in each failure message, counted from 1 as in the project, since the
        // vector index is one lower.
        SCOPED_TRACE("pipe " + std::to_string(k + 1));
        EXPECT_EQ(a[k].BegNode, b[k].BegNode);
        EXPECT_EQ(a[k].EndNode, b[k].EndNode);
        EXPECT_EQ(a[k].BegKFactor, b[k].BegKFactor);
        EXPECT_EQ(a[k].EndKFactor, b[k].EndKFactor);
        EXPECT_EQ(a[k].BegElevation, b[k].BegElevation);
        EXPECT_EQ(a[k].EndSprinklerArea, b[k].EndSprinklerArea);
        EXPECT_EQ(a[k].BegAreaGroup, b[k].BegAreaGroup);
        EXPECT_EQ(a[k].Diameter, b[k].Diameter);
        EXPECT_EQ(a[k].Material, b[k].Material);
        EXPECT_EQ(a[k].Length, b[k].Length);
        EXPECT_EQ(a[k].FittingCounts, b[k].FittingCounts);
        EXPECT_EQ(a[k].TotalEquivLength, b[k].TotalEquivLength);
    }
}

// Follows one creation from the typed boxes to the project rows, the calculated captions and the
// pipe tab. The captions agree with the typed lengths: a cross main of 20 at a spacing of 20 is
// one gap, so 2 rows. A side of 15 with its first sprinkler at 5 leaves 10, one gap of 10.0, so 2
// sprinklers a side and 4 in a row.
TEST(BuilderTabs, TreeCreationFromTypedBoxesAndThePipeTabReloads)
{
    WindowRun run;
    run.project.SystemData.MaximumAreaPerSprinkler = 130;
    auto& w = run.Open();
    w.SwitchTab(2);
    w.OnTabClick();
    TypeTree(w, false);
    w.Builders().TreeButton().doClick();
    Pump();
    EXPECT_TRUE(run.dialogs.records().empty());
    ASSERT_EQ(run.project.PipeCount, 10);
    // The first pipe runs from 100 to 110 and the sixth leaves 110 again for 180, the node also
    // shown as the exit.
    EXPECT_EQ(run.project.PipeDataRows[6].BegNode, "110");
    EXPECT_EQ(run.project.PipeDataRows[6].EndNode, "180");
    // The word Dflt typed as K-factor reaches the row as the number 5.6, padded with blanks to six
    // characters, while the box itself keeps the word.
    EXPECT_EQ(run.project.PipeDataRows[2].BegKFactor.str(), "5.6   ");
    EXPECT_FLOAT_EQ(run.project.PipeDataRows[2].BegElevation, 10);
    EXPECT_EQ(w.Builders().TreeCalculated(TreeExit).Caption(), "180");
    EXPECT_EQ(w.Builders().TreeCalculated(TreeBranchSpacing).Caption(), "20");
    EXPECT_EQ(w.Builders().TreeCalculated(TreeLeftSpacing).Caption(), "10.0");
    EXPECT_EQ(w.Builders().RowsLabel().Caption(), "2");
    EXPECT_EQ(w.Builders().SprinklersPerRowLabel().Caption(), "4");
    EXPECT_EQ(w.Builders().FindBox("txtTreeKFactor")->Text(), "Dflt");
    EXPECT_TRUE(w.TreeCreated);
    // The flag's set value is -1, not 1, so a comparison with 1 would miss it.
    EXPECT_EQ(run.state.InputsChanged, -1);

    // Going back to the first tab uses up TreeCreated: the flag is cleared and the row boxes show
    // the pipes just written.
    w.SwitchTab(0);
    w.OnTabClick();
    EXPECT_FALSE(w.TreeCreated);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "100");
    EXPECT_EQ(w.Box(RowBox::ENodeNumber, 1).Text(), "110");
    EXPECT_NE(w.form().Caption().find("10 Pipes Defined"), std::string::npos) << w.form().Caption();
}

// Creates the same tree twice, in a US window and in an SI window, and expects identical rows. The
// stored rows are therefore in US units whatever the window shows; a conversion that left rounding
// behind would fail the exact comparison.
TEST(BuilderTabs, TheSameTreeTypedInSiWritesTheSameRows)
{
    // Declared outside the inner block because the first window and its project end with that
    // block, before the second run starts.
    std::vector<PipeDataRow> us;
    {
        WindowRun run(0);
        run.project.SystemData.MaximumAreaPerSprinkler = 130;
        auto& w = run.Open();
        TypeTree(w, false);
        w.Builders().TreeCreation();
        us = Rows(run.project);
    }
    WindowRun run(1);
    run.project.SystemData.MaximumAreaPerSprinkler = 130;
    auto& w = run.Open();
    TypeTree(w, true);
    w.Builders().TreeCreation();
    ASSERT_EQ(run.project.PipeCount, 10);
    ExpectSameRows(Rows(run.project), us);
    // The tab still shows SI and the word.
    EXPECT_EQ(w.Builders().SelectorOf(*w.Builders().FindBox("txtcrossdiameter"))->DimsoUnits(), "mm");
    EXPECT_EQ(w.Builders().FindBox("txtcrossdiameter")->Text(), "50.8");
    EXPECT_EQ(w.Builders().FindBox("txtTreeKFactor")->Text(), "Dflt");
}

// Two ways a creation stops: the user cancels the question asked when pipes already exist, and a
// required item is empty. In both the three existing pipes must stay.
TEST(BuilderTabs, RefusalsAskTheWindowsDialogsAndChangeNothing)
{
    WindowRun run;
    run.AddPipes(3);
    auto& w = run.Open();
    TypeTree(w, false);
    // The answer is queued before the call because TreeCreation asks its question while it runs
    // and needs the reply at once.
    run.dialogs.queueMessage(MsgResult::Cancel);
    w.Builders().TreeCreation();
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    const auto& q = run.dialogs.records()[0];
    EXPECT_EQ(q.text, buildertext::ConfirmTree);
    EXPECT_EQ(q.title, "Confirm Pipe Add");
    EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(run.project.PipeCount, 3);
    EXPECT_FALSE(w.TreeCreated);

    // A missing item: the message and the focus on its box.
    run.dialogs.clearRecords();
    w.SwitchTab(2);
    w.Builders().FindBox("txtTreeBuilderNetWorkData", 5)->setText("");
    w.Builders().TreeCreation();
    Pump();
    // One record only, although three pipes still exist: the missing item is reported before the
    // question about existing pipes would be asked.
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.records()[0].text, buildertext::Missing);
    EXPECT_EQ(run.dialogs.records()[0].title, "Input Data Error");
    EXPECT_EQ(run.dialogs.records()[0].icon, MessageIcon::Information);
    EXPECT_EQ(run.project.PipeCount, 3);
}

// The record holds US units and the boxes show SI. The record is filled before the window opens,
// since that is when the boxes take their texts: 2 inches show as 50.8 mm, 130 ft² as 12.077 m²
// and 10 ft as 3.048 m.
TEST(BuilderTabs, RecordsShowInTheUnitsShownAndStoreBack)
{
    WindowRun run(1);
    TreeBuilderRecord& r = run.project.TreeBuilder;
    r.CrossDiameter = 2;
    r.KFactor = 5.6f;
    r.SprinklerArea = 130;
    r.Elevation = 10;
    r.AreaGroup = "A";
    r.TreeSpare = 3;
    r.CrossMaterial = 12;
    r.ExitNode = 1025;
    run.project.GridBuilder.BranchLineCount = 2;
    auto& w = run.Open();
    BuilderTabs& b = w.Builders();
    EXPECT_EQ(b.FindBox("txtcrossdiameter")->Text(), "50.8");
    EXPECT_EQ(b.FindBox("txtTreeKFactor")->Text(), "80.731");
    EXPECT_EQ(b.FindBox("txtTreeSprinklerArea")->Text(), "12.077");
    EXPECT_EQ(b.FindBox("txtTreeElevation")->Text(), "3.048");
    EXPECT_EQ(b.FindBox("txtCrossMaterila")->Text(), "12");
    // A length left at zero in the record shows as an empty box, not as 0.
    EXPECT_EQ(b.FindBox("txtTreeBuilderNetWorkData", 3)->Text(), "");
    EXPECT_EQ(b.TreeCalculated(TreeExit).Caption(), "1025");
    EXPECT_EQ(b.FindBox("txtGridBuilderNetWorkData", 5)->Text(), "2");

    // A unit picked in a selector rewrites its box from the model.
    b.SelectorOf(*b.FindBox("txtcrossdiameter"))->ConvertUnits("inch");
    // The text is exactly 2 because it comes from the model's value, not from converting the shown
    // 50.8 back.
    EXPECT_EQ(b.FindBox("txtcrossdiameter")->Text(), "2");

    // Ten stores in SI give the same record; Reserved survives.
    const TreeBuilderRecord first = [&] {
        // Store is called before the copy, so the comparison below starts from a record that has
        // already been through one transfer.
        b.Store();
        return run.project.TreeBuilder;
    }();
    // Repeated showing and storing must not make values drift. The area shows as 12.077 m², which
    // is about 129.996 ft²; a store that read the rounded text would lose a little of the 130 in
    // the record.
    for (int k = 0; k < 10; ++k) {
        b.ShowUnitSystem();
        b.Store();
    }
    // Compares the raw bytes of the whole record, so a field that no box shows is covered as well.
    EXPECT_EQ(std::memcmp(&first, &run.project.TreeBuilder, sizeof first), 0);
    EXPECT_EQ(run.project.TreeBuilder.TreeSpare, 3);
    EXPECT_FLOAT_EQ(run.project.TreeBuilder.CrossDiameter, 2);
    EXPECT_FLOAT_EQ(run.project.TreeBuilder.KFactor, 5.6f);
    EXPECT_EQ(run.project.TreeBuilder.AreaGroup.str(), "A     ");

    // An edit in SI sets the model in US units.
    b.FindBox("txtTreeElevation")->setText("6.096");
    b.Store();
    // 6.096 m divided by 0.3048 is 20 ft.
    EXPECT_FLOAT_EQ(run.project.TreeBuilder.Elevation, 20);
}

// Every caption of both tabs is read whole: a one-line caption fits its
// label's width, a wrapped one its height.
TEST(BuilderTabs, CaptionsAreReadWholeAndThePicturesAreDrawn)
{
    // Both discharge types are tried, and the type is set before the window opens, so each pass
    // measures a window built for its own type.
    for (const bool hose : {false, true}) {
        WindowRun run;
        if (hose) run.project.SystemData.PrimaryTypeOfDischarge = "Hose";
        auto& w = run.Open();
        for (const int tab : {2, 3}) {
            w.SwitchTab(tab);
            w.OnTabClick();
            Pump();
            // Nothing of the tab reaches past its page.
            QWidget* page = w.Builders().TreePicture().widget()->parentWidget();
            // The picture's parent widget serves as the tab's page, so the test needs no other
            // access to the page.
            if (tab == 3) page = w.Builders().GridPicture().widget()->parentWidget();
            // Direct children only: a widget's geometry is relative to its own parent, so that of
            // deeper widgets could not be compared with the page's rectangle.
            for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!c->isVisible()) continue;
                EXPECT_TRUE(page->rect().contains(c->geometry())) << c->objectName().toStdString();
            }
            for (QLabel* l : w.form().widget()->findChildren<QLabel*>()) {
                // The search covers the whole form, and the visibility check leaves out labels of
                // the tabs not shown at the moment.
                if (!l->isVisible() || l->text().isEmpty()) continue;
                const QString name = l->parentWidget() ? l->objectName() : QString();
                const QFontMetrics fm(l->font());
                const QRect room = l->contentsRect();
                if (l->wordWrap()) {
                    // Lays the text out at the label's real width with 10000 pixels of height to
                    // spare, so the result is the height the wrapped text needs and not one
                    // already cut to the label.
                    const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, l->text());
                    EXPECT_LE(need.height(), room.height()) << name.toStdString() << ": " << l->text().toStdString();
                } else {
                    EXPECT_LE(fm.horizontalAdvance(l->text()), room.width())
                        << name.toStdString() << ": " << l->text().toStdString();
                }
            }
        }
        // Items G and H wrap rather than being cut.
        EXPECT_TRUE(static_cast<QLabel*>(w.Builders().TreeCaption(TreeLeftFirst).widget())->wordWrap());
        EXPECT_TRUE(static_cast<QLabel*>(w.Builders().TreeCaption(TreeRightFirst).widget())->wordWrap());
    }
    WindowRun run;
    auto& w = run.Open();
    // The pictures at their sizes, drawn (not blank).
    struct Picture {
        // Holds a reference to the window's own picture box, so the window must live as long as
        // this array.
        forms::PictureBox& box;
        double width, height;
    } pictures[] = {{w.Builders().TreePicture(), 3795, 2235}, {w.Builders().GridPicture(), 3915, 2325}};
    for (const Picture& p : pictures) {
        EXPECT_EQ(p.box.Width(), p.width);
        EXPECT_EQ(p.box.Height(), p.height);
        const QImage image = p.box.widget()->grab().toImage();
        // Counts pixels darker than mid grey; an empty picture on a light ground stays far below
        // the limit of 500.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 500);
    }
}

// The grid's general data: two rows of two boxes, Elevation and Area Group,
// then K-Factor and Sprinkler Area; no box of a frame overlaps another.
TEST(BuilderTabs, GridGeneralDataIsTwoRowsOfTwo)
{
    WindowRun run;
    auto& w = run.Open();
    BuilderTabs& b = w.Builders();
    forms::TextBox* elevation = b.FindBox("txtGridElevation");
    forms::TextBox* area = b.FindBox("txtGridAreaGroup");
    forms::TextBox* k = b.FindBox("txtGridKFactor");
    forms::TextBox* sprinkler = b.FindBox("txtGridSprinklerArea");
    ASSERT_TRUE(elevation && area && k && sprinkler);
    EXPECT_EQ(elevation->Top(), area->Top());
    EXPECT_EQ(k->Top(), sprinkler->Top());
    EXPECT_GT(k->Top(), elevation->Top());
    EXPECT_LT(elevation->Left(), area->Left());
    EXPECT_LT(k->Left(), sprinkler->Left());
    EXPECT_EQ(elevation->Left(), k->Left());
    // The left cell's selector and picker end before the right cell's caption begins.
    const Dimso* selector = b.SelectorOf(*elevation);
    ASSERT_NE(selector, nullptr);
    const QWidget* areaCaption = w.form().widget()->findChild<QWidget*>("lblGridAreaGroup");
    const QWidget* picker = w.form().widget()->findChild<QWidget*>("cmdGridElevation");
    ASSERT_TRUE(areaCaption && picker);
    // The order along the row is selector, picker, caption, box. QRect::right() is the last column
    // inside the widget: at left 100 and width 20 it is 119.
    EXPECT_GT(picker->geometry().left(), selector->widget()->geometry().right());
    EXPECT_LE(picker->geometry().right(), areaCaption->geometry().left());
    EXPECT_LE(areaCaption->geometry().right(), area->widget()->geometry().left());
}

// A builder box takes the focus colours and gives them back when it is left.
TEST(BuilderTabs, BoxesTakeTheFocusColours)
{
    WindowRun run;
    FieldColors fieldColors;
    InitDefaultColors(fieldColors);
    // Set after the defaults are filled in, so that this value is the one that stays.
    fieldColors.FieldFocusBackColor = 0x00FFFF;
    bool showDefault = false;
    ColorHandler colors(showDefault);
    colors.setFieldColors(&fieldColors);
    PipeDataContext c = run.Context();
    // The handler has to be in the context before the window is built from it, which is why this
    // test makes the window itself.
    c.colors = &colors;
    run.window = std::make_unique<PipeDataWindow>(c);
    auto& w = run.Open();
    w.SwitchTab(2);
    w.OnTabClick();
    Pump();
    forms::TextBox* first = w.Builders().FindBox("txtTreeElevation");
    forms::TextBox* second = w.Builders().FindBox("txtTreeBuilderNetWorkData", 3);
    ASSERT_TRUE(first && second);
    // The events are pumped after each SetFocus and before the colours are read, so that the focus
    // change has been handled by then.
    first->SetFocus();
    Pump();
    EXPECT_EQ(first->BackColor(), 0x00FFFF);
    // The focus text colour follows the text boxes' own (set as the window loads).
    EXPECT_EQ(first->ForeColor(), fieldColors.FieldFocusForeColor);
    second->SetFocus();
    Pump();
    EXPECT_EQ(first->BackColor(), fieldColors.FieldNormalBackColor);
    EXPECT_EQ(first->ForeColor(), fieldColors.FieldNormalForeColor);
    EXPECT_EQ(second->BackColor(), 0x00FFFF);
}

// Builds the path of a picture from QUELLA_SCREENSHOT_DIR, or from /tmp if the variable is not
// set. The directory is not created here.
std::string ShotPath(const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for. It
// compares nothing; it writes four pictures, builder_tree_us.png, builder_grid_us.png and the same
// two with _si, for a person to look at.
TEST(BuilderTabsScreenshot, DISABLED_BothTabsInUsAndInSiWithHose)
{
    for (const int si : {0, 1}) {
        WindowRun run(si);
        if (si) run.project.SystemData.PrimaryTypeOfDischarge = "Hose";
        run.project.SystemData.MaximumAreaPerSprinkler = 130;
        auto& w = run.Open();
        w.form().widget()->resize(w.form().widget()->width(), 720);
        TypeTree(w, si == 1);
        w.Builders().TreeCreation();
        for (const int tab : {2, 3}) {
            w.SwitchTab(tab);
            w.OnTabClick();
            Pump();
            const std::string name =
                std::string("builder_") + (tab == 2 ? "tree" : "grid") + (si ? "_si" : "_us") + ".png";
            // save() returns false when the file cannot be written, for example when the directory
            // does not exist, and the test then stops.
            ASSERT_TRUE(w.form().widget()->grab().save(QString::fromStdString(ShotPath(name.c_str()))));
        }
    }
}

}  // namespace
}  // namespace quella::pipedata
