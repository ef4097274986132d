/*
 * Builds the boxes, selectors, captions and pictures of the Tree Builder and Grid Builder tabs and
 * ties each box to a member of an input model, tree_ or grid_. Load fills the models from the
 * project's records and shows them; an edit goes from the box through FieldEdited into the model
 * at once, and Store writes a changed model back to its record. The models stay in their base
 * units, and selectors change only what is shown. rewriting_ separates the code's own writes to a
 * box from the user's. The creation buttons run on the models and come back through this object
 * for messages, questions, focus and results.
 */
#include "pipedata/builder_tabs.h"

#include "formhelpers/owned_controls.h"
#include "pipedata/builder_fields.h"
#include "pipedata/builder_pickers.h"
#include "pipedata/builder_preview_buttons.h"
#include "pipedata/core/builder_schematics.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "platform/pagecanvas/qt/page_render.h"
#include "project/numbers.h"
#include "units/ui/dimso.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace quella::pipedata {
namespace {

// One row of a network data frame. A row with unit set holds a length kept in ft and gets a units
// selector; the others are counts or node numbers.
struct ItemText {
    const char* letter;
    const char* sprinkler;
    const char* hose;  // null: the same wording
    bool unit;
};

// A row's position is its item number, used as the control index and as the index into the model's
// Items, so the order must match the item constants. A row left out would leave null texts at the
// end of the array.
const ItemText kTreeItems[TreeItemCount] = {
    {"", "Nodal Numbering Increment:", nullptr, false},
    {"A", "Tree Source Node Number", nullptr, false},
    {"B", "Tree Exit Node Number", nullptr, false},
    {"C", "Length of Cross Main", nullptr, true},
    {"D", "Distance Between Branch Line", nullptr, true},
    {"E", "Length of Left Side Branch Line", nullptr, true},
    {"F", "Length of Right Side Branch Line", nullptr, true},
    {"G", "Left Side Distance from Cross Main to First Sprinkler", "Left Side Distance from Cross Main to First Hose",
     true},
    {"H", "Right Side Distance from Cross Main to First Sprinkler", "Right Side Distance from Cross Main to First Hose",
     true},
    {"I", "Left Side Distance Bet. Sprinklers", "Left Side Distance Between Hoses", true},
    {"J", "Right Side Distance Bet. Sprinklers", "Right Side Distance Between Hoses", true},
};

// The same rule of order holds here. The two rows that count branch lines and heads have no unit,
// although they stand between lengths.
const ItemText kGridItems[GridItemCount] = {
    {"", "Nodal Numbering Increment:", nullptr, false},
    {"A", "Grid Source Node Number", nullptr, false},
    {"B", "Source Entry Point", nullptr, true},
    {"C", "Distance To First Branch", nullptr, true},
    {"D", "Distance Between Branch Lines", nullptr, true},
    {"E", "Number Of Branch Lines", nullptr, false},
    {"F", "Left Side Distance from Perimeter To First Sprinkler", "Left Side Distance from Perimeter To First Hose",
     true},
    {"G", "Distance Between Sprinkler Heads", "Distance Between Hoses", true},
    {"H", "Number Of Sprinkler Heads Per Branch Line", "Number Of Hoses Per Branch Line", false},
    {"I", "Right Side Distance from Last Sprinkler To Perimeter", "Right Side Distance from Last Hose To Perimeter",
     true},
};

// 45 more than the height of a box, which is the gap between two rows.
constexpr int kRowHeight = 330;
constexpr int kBoxHeight = 285;
// The left column's frames, from the top of the tab's page; the picture below them.
constexpr int kFirstFrameTop = 30;
// 40 more than the height of a pipe frame, so two frames stacked by this step do not touch.
constexpr int kFrameStep = 660;
constexpr int kPipeFrameHeight = 620;
// The right column: the network data frame, and below it the tab's buttons.
constexpr int kRightLeft = 4680;
// The right column starts at 4680, just clear of the widest left frame, the grid's general data,
// which ends at 120 + 4530 = 4650.
constexpr int kRightWidth = 6340;
constexpr int kButtonWidth = 1800;
constexpr int kButtonHeight = 420;
// Network data items whose caption is read in two lines rather than cut off.
constexpr int kWrappedRowHeight = 400;
// The general data rows, closer than the network data so the picture fits below them.
constexpr int kGeneralRowHeight = 300;

// Tells a K-factor given as a word from one given as a number. A blank text is not a word, so
// emptying the box also drops the word.
bool IsWord(const std::string& text, const std::string& decimalChar)
{
    const std::string t = Trim(text);
    return !t.empty() && !IsNumeric(t, decimalChar);
}

}  // namespace

// The order matters: the builds add the picker buttons, so pickers_ comes first. The preview
// buttons are placed beside the creation buttons, and the field events connect to the finished
// boxes, so both come after the two builds.
BuilderTabs::BuilderTabs(PipeDataWindow& window)
    : window_(window), pickers_(std::make_unique<BuilderPickers>(window, *this))
{
    BuildTree(window_.TreeBuilderPage());
    BuildGrid(window_.GridBuilderPage());
    previews_ =
        std::make_unique<BuilderPreviewButtons>(window_, *this, window_.TreeBuilderPage(), window_.GridBuilderPage());
    fieldEvents_ = std::make_unique<BuilderFieldEvents>(*this, window_);
}

BuilderTabs::~BuilderTabs()
{
    // The preview buttons go first, since their handlers read the models and boxes of this object.
    previews_.reset();
    pickers_.reset();  // its buttons stand in the frames below
    // The fields only point to boxes and selectors that owned_ holds. owned_ is then emptied from
    // its end, so controls go before the frame they stand in, which was added earlier.
    fields_.clear();
    while (!owned_.empty()) owned_.pop_back();
}

// An index of -1 marks a control that stands alone; rows that share a name are told apart by an
// index from 0. The label belongs to owned_.
forms::Label& BuilderTabs::AddLabel(forms::Container& parent, const std::string& name, int index,
                                    const std::string& caption, int left, int top, int width)
{
    forms::Label& l = formhelpers::AddLabel(owned_, parent, name, index, caption, left, top, width, kBoxHeight - 45);
    l.setVisible(true);
    return l;
}

// The reference returned stays good while owned_ grows, because owned_ holds pointers and the
// frame itself does not move.
forms::Frame& BuilderTabs::AddFrame(forms::Container& parent, const std::string& name, const std::string& caption,
                                    int left, int top, int width, int height)
{
    auto f = std::make_unique<forms::Frame>(parent, name);
    f->setCaption(caption);
    f->setBorder(true);
    f->Move(left, top, width, height);
    f->setVisible(true);
    auto* raw = f.get();
    owned_.push_back(std::move(f));
    return *raw;
}

// Makes a box and its binding, with no model member yet: the caller sets text, value or word on
// the result. Until it does, an edit of the box changes nothing.
BuilderTabs::Field& BuilderTabs::AddField(forms::Container& parent, const std::string& name, int index, int left,
                                          int top, int width)
{
    forms::TextBox& b = formhelpers::AddBox(owned_, parent, name, index, left, top, width, kBoxHeight);
    b.setVisible(true);
    // Allocated on its own so that its address survives the growth of fields_; the Change handler
    // and the selector's handler both keep that address.
    auto field = std::make_unique<Field>();
    field->box = &b;
    Field* f = field.get();
    f->box->Change += [this, f] { FieldEdited(*f); };
    fields_.push_back(std::move(field));
    return *f;
}

// Gives a field its unit. Without a units module a plain label with the unit stands in the
// selector's place, the field's selector stays null, and its value is shown and read in the base
// unit.
void BuilderTabs::AddSelector(Field& f, forms::Container& parent, const std::string& name, int index,
                              const char* quantity, const char* unit, int left, int top, int width)
{
    // Set before the early return, because ShowField uses it to tell a measured value from a plain
    // count even when there is no selector.
    f.baseUnit = unit;
    DimsoModule* module = window_.UnitsModule();
    if (!module) {
        AddLabel(parent, name, index, unit, left, top + 30, 500);
        return;
    }
    auto d = std::make_unique<Dimso>(parent, name, *module, index);
    d->setDimsoName(quantity);
    d->setDimsoUnits(unit);
    d->Move(left, top + 15, width, kBoxHeight - 30);
    d->setVisible(true);
    f.selector = d.get();
    Field* fp = &f;
    // Connected after the quantity and the unit were set, so that this first setting cannot be
    // taken for a unit picked by hand.
    d->AfterChange += [this, fp](const std::string&, bool) { SelectorChanged(*fp); };
    owned_.push_back(std::move(d));
}

// The four boxes' worth of names come from the caller, while the labels' names are built from the
// frame's name. Material is bound as text, the diameter as a number in inch with a selector, and
// the type group as a plain number.
void BuilderTabs::PipeFrame(forms::Container& page, const char* frameName, const char* caption, int top,
                            BuilderPipe& pipe, const char* material, const char* diameter, const char* dimso,
                            const char* type)
{
    forms::Frame& fr = AddFrame(page, frameName, caption, 120, top, 4450, kPipeFrameHeight);
    // Each box leaves room for its picker button on its right.
    AddLabel(fr, std::string(frameName) + "Mat", -1, "Material", 80, 240, 750).setFontSize(7.5);
    // The box ends at 1190 and its picker button takes 1200 to 1380, which leaves 40 before the
    // next label at 1420. A wider box would push the button over that label.
    AddField(fr, material, -1, 830, 210, 360).text = &pipe.Material;
    AddLabel(fr, std::string(frameName) + "Dia", -1, "Diameter", 1420, 240, 760).setFontSize(7.5);
    Field& d = AddField(fr, diameter, -1, 2180, 210, 560);
    d.value = &pipe.Diameter;
    AddSelector(d, fr, dimso, -1, "Fine_Length", "inch", 2740, 210);
    AddLabel(fr, std::string(frameName) + "Type", -1, "Type", 3520, 240, 360).setFontSize(7.5);
    AddField(fr, type, -1, 3880, 210, 290).value = &pipe.TypeGroup;
}

// The picture takes its size from the drawing's own page setup. The result is a fixed pixmap, so a
// later change of the widget's size does not redraw it.
forms::PictureBox& BuilderTabs::AddSchematic(forms::Container& page, const std::string& name, bool tree, int left,
                                             int top)
{
    const pagecanvas::Document doc = tree ? TreeSchematic() : GridSchematic();
    auto p = std::make_unique<forms::PictureBox>(page, name);
    p->Move(left, top, doc.setup.width, doc.setup.height);
    p->setBorderStyle(1);
    p->setVisible(true);
    // Drawn once at the picture's size on the screen.
    if (QWidget* w = p->widget()) {
        QPixmap pixmap(w->size());
        // A new pixmap has undefined content, so it is filled before the drawing, which need not
        // cover all of it.
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const pagecanvas::PageFonts fonts;
        pagecanvas::renderPageInto(doc, 1, painter, QRectF(QPointF(0, 0), QSizeF(w->size())), fonts);
        // The painter has to release the pixmap before the pixmap is handed to the picture box.
        painter.end();
        p->setPicture(pixmap);
    }
    auto* raw = p.get();
    owned_.push_back(std::move(p));
    return *raw;
}

// Lays out the tab from fixed measures: pipe frames, general data and picture in the left column,
// network data, estimate and button in the right. Each frame's top is derived from the height of
// the one above, so a row added to a frame moves what stands below it.
void BuilderTabs::BuildTree(forms::Container& page)
{
    TreeBuilderInput& m = tree_;
    PipeFrame(page, "fraTreeCross", "Cross Main Pipe", kFirstFrameTop, m.Cross, "txtCrossMaterila", "txtcrossdiameter",
              "dimsocrossdiameter", "txtcrosstypegroup");
    PipeFrame(page, "fraTreeBranch", "Branch Line Pipe", kFirstFrameTop + kFrameStep, m.Branch, "txtTreeBranchMaterial",
              "txtTreebranchdiameter", "dimsoTreebranchdiameter", "txtTreeBranchTypeGroup");

    // Six rows; the two long captions take two lines each.
    const int generalTop = kFirstFrameTop + 2 * kFrameStep;
    // Elevation, K-Factor, Area Group and Sprinkler Area take 300 each and the two spacings 400
    // each: 220 + 1200 + 800 + 20 = 2240. A new row needs its height added here, since the loop
    // below does not set it.
    const int generalHeight = 220 + 4 * kGeneralRowHeight + 2 * kWrappedRowHeight + 20;
    forms::Frame& gen = AddFrame(page, "fraTreeGeneral", "General Tree Data", 120, generalTop, 4450, generalHeight);
    // The value pointer does two jobs: it is what the box edits, and the loop compares it with the
    // model's members to find the rows that need special treatment.
    struct General {
        const char* label;
        const char* caption;
        const char* box;
        const char* dimso;
        const char* quantity;
        const char* unit;
        double* value;
    };
    const General general[] = {
        {"lblTreeElevation", "Elevation", "txtTreeElevation", "dimsoTreeElevation", "Length", "ft", &m.Nodes.Elevation},
        {"lblTreeKFactor", "K-Factor", "txtTreeKFactor", "dimsoTreeKFactor", "K_Factor", "K", &m.Nodes.KFactor},
        {"Label13", "Sprinkler Area", "txtTreeSprinklerArea", "dimsoTreeSprinklerArea", "Area", "ft²",
         &m.Nodes.SprinklerArea},
        {"Label15", "Maximum Space Between Branch Lines", "txtTreeMaxSpaceBetBranchs", "dimsoTreeMaxSpaceBetBranchs",
         "Length", "ft", &m.MaxSpaceBetBranches},
        {"Label16", "Maximum Space Between Sprinklers", "txtTreeMaxSpaceBetSprinklers",
         "dimsoTreeMaxSpaceBetSprinklers", "Length", "ft", &m.MaxSpaceBetSprinklers},
    };
    int top = 220;
    for (const General& g : general) {
        const bool spacing = g.value == &m.MaxSpaceBetBranches || g.value == &m.MaxSpaceBetSprinklers;
        const int rowHeight = spacing ? kWrappedRowHeight : kGeneralRowHeight;
        forms::Label& caption = AddLabel(gen, g.label, -1, g.caption, 100, top + 30, 2700);
        caption.setFontSize(7.5);
        if (spacing) {
            caption.setWordWrap(true);
            // Replaces the place AddLabel gave, so that the taller caption starts a little above
            // the row's top and has room for two lines.
            caption.Move(100, top - 10, 2650, rowHeight - 10);
        }
        // Centres the box in its row: a 400 high row moves it down by 50, a 300 high one by
        // nothing.
        Field& f = AddField(gen, g.box, -1, 2850, top + (rowHeight - kGeneralRowHeight) / 2, 800);
        f.value = g.value;
        // The K-factor can hold a word instead of a number, so its field gets both members.
        if (g.value == &m.Nodes.KFactor) f.word = &m.Nodes.KFactorWord;
        AddSelector(f, gen, g.dimso, -1, g.quantity, g.unit, 3690, top + (rowHeight - kGeneralRowHeight) / 2);
        top += rowHeight;
        // Area Group stands between two rows of the table but is text without a unit, so it does
        // not fit General and is put in by hand, with its own step of top.
        if (g.value == &m.Nodes.KFactor) {
            AddLabel(gen, "lblTreeAreaGroup", -1, "Area Group", 100, top + 30, 2700).setFontSize(7.5);
            Field& a = AddField(gen, "txtTreeAreaGroup", -1, 2850, top, 800);
            a.text = &m.Nodes.AreaGroup;
            a.box->setMaxLength(6);
            top += kGeneralRowHeight;
        }
    }

    // Items 7 and 8 (G and H) have the longest captions: they wrap onto a second line.
    const auto wrapped = [](int i) { return i == TreeLeftFirst || i == TreeRightFirst; };
    // For the eleven rows of the table this gives 540 + 2 * 400 + 9 * 330 = 4310. The estimate
    // frame then starts at 30 + 4310 + 60 = 4400.
    int networkHeight = 480 + 60;
    for (int i = 0; i < TreeItemCount; ++i) networkHeight += wrapped(i) ? kWrappedRowHeight : kRowHeight;
    forms::Frame& net =
        AddFrame(page, "fraTreeNetwork", "Network Data", kRightLeft, kFirstFrameTop, kRightWidth, networkHeight);
    AddLabel(net, "lblTreeInput", -1, "Input", 4280, 220, 700);
    AddLabel(net, "lblTreeCalculated", -1, "Calculated", 5480, 220, 820).setFontSize(7.5);
    // In the loop's last part rowTop moves on before i does, so the step is the height of the row
    // just made, not of the next one.
    for (int i = 0, rowTop = 480; i < TreeItemCount; rowTop += wrapped(i) ? kWrappedRowHeight : kRowHeight, ++i) {
        // In a wrapped row the box, letter and selector move down by 35 to stand in its middle,
        // while the caption uses rowTop itself.
        const int y = rowTop + (wrapped(i) ? (kWrappedRowHeight - kRowHeight) / 2 : 0);
        const ItemText& t = kTreeItems[i];
        AddLabel(net, "lblLetter", i, t.letter, 90, y + 30, 200);
        forms::Label& caption = AddLabel(net, "lblTreeBuilderNetworkDataLabel", i, t.sprinkler, 300, y + 30, 3960);
        caption.setFontSize(7.5);
        if (wrapped(i)) {
            caption.setWordWrap(true);
            caption.Move(300, rowTop + 10, 3900, kWrappedRowHeight - 20);
        }
        treeCaptions_[static_cast<std::size_t>(i)] = &caption;
        Field& f = AddField(net, "txtTreeBuilderNetWorkData", i, 4280, y, 650);
        f.value = &m.Items[static_cast<std::size_t>(i)];
        // The exit node is a result, shown in the calculated column. Its box is hidden but still
        // made, so that the control indexes keep matching the item numbers.
        if (i == TreeExit) f.box->setVisible(false);
        if (t.unit) AddSelector(f, net, "dimsoTreeBuilderNetWorkData", i, "Length", "ft", 4950, y);
        forms::Label& calc = AddLabel(net, "lblTreeBuilderNetWorkData", i, "", 5520, y, 720);
        calc.setBorder(true);
        // A label is made for each item, so no entry of treeCalculated_ stays null, but only the
        // exit node and the three spacings have a calculated figure to show.
        calc.setVisible(i == TreeExit || i == TreeBranchSpacing || i == TreeLeftSpacing || i == TreeRightSpacing);
        treeCalculated_[static_cast<std::size_t>(i)] = &calc;
    }

    const int estimateTop = kFirstFrameTop + networkHeight + 60;
    forms::Frame& est =
        AddFrame(page, "fraTreeEstimate", "Estimate Tree Size", kRightLeft, estimateTop, kRightWidth, 900);
    AddLabel(est, "Label6", -1, "Calculated Number Of Rows:", 120, 270, 5300);
    rowsLabel_ = &AddLabel(est, "lblCalculatedNumberOfRow", -1, "", 5520, 240, 720);
    rowsLabel_->setBorder(true);
    AddLabel(est, "Label7", -1, "Calculated Number Of Sprinklers Per Row:", 120, 570, 5300);
    perRowLabel_ = &AddLabel(est, "lblCalculatedNumOfSprinklerPerRow", -1, "", 5520, 540, 720);
    perRowLabel_->setBorder(true);

    // Stands below the general data frame, at 1350 + 2240 + 40 = 3630.
    treePicture_ = &AddSchematic(page, "Picture3", true, 120, generalTop + generalHeight + 40);

    // Beside the picture: the tab's buttons, below the estimate.
    auto b = std::make_unique<forms::CommandButton>(page, "cmdTreeCreation");
    b->setCaption("Tree Creation");
    b->Move(kRightLeft, estimateTop + 900 + 120, kButtonWidth, kButtonHeight);
    b->setVisible(true);
    b->Click += [this] { TreeCreation(); };
    treeButton_ = b.get();
    owned_.push_back(std::move(b));
    // Comes last because each picker button takes its place from a finished box or selector.
    pickers_->AddTreeButtons();
}

// Follows the tree's layout with two differences: the general data stands in two columns, and the
// network data has no calculated column, as the grid shows no derived figures.
void BuilderTabs::BuildGrid(forms::Container& page)
{
    GridBuilderInput& m = grid_;
    PipeFrame(page, "fraGridPerimeter", "Perimeter Pipe ", kFirstFrameTop, m.Perimeter, "txtPerimeterMaterila",
              "txtPerimeterDiameter", "dimsoPerimeterDiameter", "txtPerimeterTypeGroup");
    PipeFrame(page, "fraGridBranch", "Branch Line Pipe", kFirstFrameTop + kFrameStep, m.Branch, "txtGridBranchMaterial",
              "txtGridBranchDiameter", "dimsoGridBranchDiameter", "txtGridBranchTypeGroup");

    // Two rows of two boxes: Elevation and Area Group, then K-Factor and Sprinkler Area.
    const int generalTop = kFirstFrameTop + 2 * kFrameStep;
    const int generalHeight = 240 + 2 * kRowHeight + 90;
    forms::Frame& gen = AddFrame(page, "fraGridGeneral", "General Grid Data", 120, generalTop, 4530, generalHeight);
    // Each cell: caption, box, units selector and, right of it, the picker button.
    struct Cell {
        int caption, captionWidth, box;
    };
    // In the right column the box takes 3360 to 3820, the selector 3830 to 4270 and the picker
    // button 4280 to 4460. That is more than the 4450 of a pipe frame, which is why this frame is
    // 4530 wide.
    constexpr Cell cells[2] = {{80, 820, 910}, {2170, 1180, 3360}};
    constexpr int cellBoxWidth = 460, cellSelectorWidth = 440;
    auto cellField = [&](int column, int row, const char* label, const char* caption, const char* box) -> Field& {
        const Cell& c = cells[column];
        const int top = 240 + row * kRowHeight;
        AddLabel(gen, label, -1, caption, c.caption, top + 30, c.captionWidth).setFontSize(7.5);
        return AddField(gen, box, -1, c.box, top, cellBoxWidth);
    };
    // Builds on cellField and adds what a measured value needs. It returns the field so that a
    // caller can bind more to it, as the K-factor does with its word.
    auto unitCell = [&](int column, int row, const char* label, const char* caption, const char* box, const char* dimso,
                        const char* quantity, const char* unit, double* value) -> Field& {
        Field& f = cellField(column, row, label, caption, box);
        f.value = value;
        AddSelector(f, gen, dimso, -1, quantity, unit, cells[column].box + cellBoxWidth + 10, 240 + row * kRowHeight,
                    cellSelectorWidth);
        return f;
    };
    unitCell(0, 0, "lblGridElevation", "Elevation", "txtGridElevation", "dimsoGridElevation", "Length", "ft",
             &m.Nodes.Elevation);
    Field& a = cellField(1, 0, "lblGridAreaGroup", "Area Group", "txtGridAreaGroup");
    a.text = &m.Nodes.AreaGroup;
    a.box->setMaxLength(6);
    unitCell(0, 1, "lblGridKFactor", "K-Factor", "txtGridKFactor", "dimsoGridKFactor", "K_Factor", "K",
             &m.Nodes.KFactor)
        .word = &m.Nodes.KFactorWord;
    unitCell(1, 1, "Label59", "Sprinkler Area", "txtGridSprinklerArea", "dimsoGridSprinklerArea", "Area", "ft²",
             &m.Nodes.SprinklerArea);

    // For the ten rows of the table this is 480 + 3300 + 120 = 3900, which puts the creation
    // button at 30 + 3900 + 120 = 4050.
    const int networkHeight = 480 + GridItemCount * kRowHeight + 120;
    forms::Frame& net =
        AddFrame(page, "fraGridNetwork", "Network Data", kRightLeft, kFirstFrameTop, kRightWidth, networkHeight);
    AddLabel(net, "lblGridInput", -1, "Input", 4280, 220, 700);
    for (int i = 0; i < GridItemCount; ++i) {
        const int y = 480 + i * kRowHeight;
        const ItemText& t = kGridItems[i];
        AddLabel(net, "lblLetterG", i, t.letter, 90, y + 30, 200);
        gridCaptions_[static_cast<std::size_t>(i)] =
            &AddLabel(net, "lblGridBuilderNetworkDataLabel", i, t.sprinkler, 300, y + 30, 3960);
        gridCaptions_[static_cast<std::size_t>(i)]->setFontSize(7.5);
        Field& f = AddField(net, "txtGridBuilderNetWorkData", i, 4280, y, 650);
        f.value = &m.Items[static_cast<std::size_t>(i)];
        if (t.unit) AddSelector(f, net, "dimsoGridBuilderNetWorkData", i, "Length", "ft", 4950, y);
    }

    gridPicture_ = &AddSchematic(page, "Picture4", false, 120, generalTop + generalHeight + 60);

    // Between the picture and the network data: the tab's buttons.
    auto b = std::make_unique<forms::CommandButton>(page, "cmdGridCreation");
    b->setCaption("Grid Creation");
    b->Move(kRightLeft, kFirstFrameTop + networkHeight + 120, kButtonWidth, kButtonHeight);
    b->setVisible(true);
    b->Click += [this] { GridCreation(); };
    gridButton_ = b.get();
    owned_.push_back(std::move(b));
    // As on the tree tab, the boxes and selectors must all be in place first.
    pickers_->AddGridButtons();
}

// ---------------------------------------------------------------------------
// Models and boxes

void BuilderTabs::ShowField(Field& f)
{
    const std::string& dec = window_.state().DecimalChar;
    // The first source that applies gives the text: a text member, then a word that is not empty,
    // then the number. A field with none of them shows an empty box.
    std::string text;
    if (f.text) {
        text = *f.text;
    } else if (f.word && !f.word->empty()) {
        text = *f.word;
    } else if (f.value) {
        if (f.selector) {
            // Converted once from the model's unit into the shown one.
            text = BuilderDisplayText(f.selector->ConvertFrom(f.baseUnit, *f.value), dec);
        } else if (!f.baseUnit.empty()) {
            // A measured value without a selector is already in the unit its label names, so it is
            // only formatted.
            text = BuilderDisplayText(*f.value, dec);
        } else {
            text = DoubleToText(*f.value, dec);  // counts, node numbers, materials' type groups
        }
    }
    if (f.value && !f.text && (!f.word || f.word->empty()))
        shown_.Remember(*f.box, text, *f.value);
    else
        shown_.Forget(*f.box);
    // The pair of text and value was renewed above, so returning here is right even when a
    // different value happens to give the same text.
    if (f.box->Text() == text) return;
    // Setting the text raises Change. Without the flag FieldEdited would read the shown, possibly
    // rounded text back into the model.
    rewriting_ = true;
    f.box->setText(text);
    rewriting_ = false;
}

void BuilderTabs::FieldEdited(Field& f)
{
    if (rewriting_) return;
    // From here on the change is the user's or another caller's, and the model follows at once,
    // letter by letter; nothing waits for the focus to leave.
    const std::string t = f.box->Text();
    const std::string& dec = window_.state().DecimalChar;
    if (f.text) {
        *f.text = t;
        // Text goes into the model as typed, blanks included, and has no number or unit to keep in
        // step.
        return;
    }
    // A field that is not bound yet, as during the build, has nothing to write to.
    if (!f.value) return;
    if (f.word) {
        // A word and a number exclude each other: a word is stored trimmed and sets the number to
        // 0, while a number or an empty box clears the word.
        if (IsWord(t, dec)) {
            *f.word = Trim(t);
            *f.value = 0;
            return;
        }
        f.word->clear();
    }
    // The text the box was given stands for the model's value as it was, to the bit.
    if (const std::optional<double> held = shown_.Held(*f.box)) {
        *f.value = *held;
        // Without this, typing a character and deleting it again would replace the exact value by
        // what the shown text converts to.
        return;
    }
    // The typed number is in the unit shown and the model keeps the base unit. With a base of ft
    // and a selector showing inches, 24 would be stored as 2.
    const double v = TextToDouble(t, dec);
    *f.value = f.selector ? f.selector->ConvertTo(f.baseUnit, v) : v;
}

// The index is part of the key because the network data boxes share one name: item 4 of the tree
// gives txtTreeBuilderNetWorkData(4), while the elevation is just txtTreeElevation.
std::string BuilderTabs::SelectorKey(const Field& f) const
{
    return f.box->Name() + (f.box->Index() >= 0 ? "(" + std::to_string(f.box->Index()) + ")" : std::string());
}

void BuilderTabs::SelectorChanged(Field& f)
{
    // A unit set while rewriting_ is on was not picked by hand and must not be remembered as such.
    if (!rewriting_ && f.selector) window_.BuilderUnits().Remember(SelectorKey(f), f.selector->DimsoUnits(), {});
    // Shows the model's value again in the new unit. The value itself is untouched, so switching
    // units back and forth loses nothing.
    ShowField(f);
    // The calculated spacings are shown in the unit of the box beside them, so they have to follow
    // too.
    ShowTreeLabels();
    // The field events are made last in the constructor, so they may not exist yet when a selector
    // changes.
    if (fieldEvents_ && f.box) fieldEvents_->UnitChanged(*f.box);
}

// Writes both models into the boxes, whichever tab is in front.
void BuilderTabs::ShowAll()
{
    for (auto& f : fields_) ShowField(*f);
    // An exit node of 0 stands for none and leaves the label empty.
    treeCalculated_[TreeExit]->setCaption(tree_.ExitNode == 0 ? "" : std::to_string(tree_.ExitNode));
    ShowTreeLabels();
}

// Chooses a unit for each selector first and shows the values afterwards. Call it when the unit
// system has changed or the models were loaded anew.
void BuilderTabs::ShowUnitSystem()
{
    rewriting_ = true;
    for (auto& f : fields_) {
        if (!f->selector) continue;
        // A remembered unit is used only in unit system 1 and only if it differs from the base
        // unit; otherwise the selector takes the unit of the system's group.
        const std::string kept = window_.BuilderUnits().Find(SelectorKey(*f));
        const std::string group = f->selector->GetGroupDisplayText(window_.state().UnitSystem);
        // A unit picked by hand is kept while it belongs to the system shown.
        f->selector->setDimsoUnits(!kept.empty() && window_.state().UnitSystem == 1 && kept != f->baseUnit ? kept
                                                                                                           : group);
        // When the unit did not take, the base unit is used, so that the conversions in ShowField
        // and FieldEdited have a unit to work with.
        if (f->selector->DimsoUnits().empty()) f->selector->setDimsoUnits(f->baseUnit);
    }
    rewriting_ = false;
    ShowAll();
}

// The models are replaced first, since the rest reads them. The boxes come next, and the plan
// after them, because until then the tree labels still hold the figures of the previous project.
void BuilderTabs::Load()
{
    tree_ = TreeInputFromRecord(window_.project().TreeBuilder);
    grid_ = GridInputFromRecord(window_.project().GridBuilder);
    ShowUnitSystem();
    ShowTreePlan();
    SetHoseWording(BlankTrimmed(window_.project().SystemData.PrimaryTypeOfDischarge) == "Hose");
}

void BuilderTabs::Store()
{
    // A record the tabs did not change keeps its bytes (a never stored area
    // group of NULs among them).
    Project& p = window_.project();
    // The record is read into a model again and the models are compared, so what counts is the
    // input and not the bytes. After an edit on the tree tab alone, only the tree's record is
    // written.
    if (TreeInputFromRecord(p.TreeBuilder) != tree_) StoreTreeInput(tree_, p.TreeBuilder);
    if (GridInputFromRecord(p.GridBuilder) != grid_) StoreGridInput(grid_, p.GridBuilder);
}

// Swaps captions only; names, indexes and bindings stay. A row without a hose text keeps its one
// wording in both cases.
void BuilderTabs::SetHoseWording(bool hose)
{
    for (int i = 0; i < TreeItemCount; ++i)
        treeCaptions_[static_cast<std::size_t>(i)]->setCaption(hose && kTreeItems[i].hose ? kTreeItems[i].hose
                                                                                          : kTreeItems[i].sprinkler);
    for (int i = 0; i < GridItemCount; ++i)
        gridCaptions_[static_cast<std::size_t>(i)]->setCaption(hose && kGridItems[i].hose ? kGridItems[i].hose
                                                                                          : kGridItems[i].sprinkler);
}

// Both name and index must match, so a box from a numbered row is found only with its item number.
// Returns null when there is none, which callers have to check.
forms::TextBox* BuilderTabs::FindBox(const std::string& name, int index) const
{
    for (const auto& f : fields_)
        if (f->box->Name() == name && f->box->Index() == index) return f->box;
    return nullptr;
}

// Null has two meanings here: the box has no selector, or it does not belong to these tabs.
// Callers treat both as a value in its base unit.
Dimso* BuilderTabs::SelectorOf(const forms::TextBox& box) const
{
    for (const auto& f : fields_)
        if (f->box == &box) return f->selector;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Creation

void BuilderTabs::TreeCreation()
{
    if (window_.IsLoading()) return;
    // Creation works on the model, which already holds the edits, so no Store is needed before it.
    // This object is passed along to show the messages and take the results; when creation returns
    // false, nothing is marked or reported.
    if (!RunTreeCreation(*this, {window_.project(), window_.state(), window_.pipeLibrary()}, tree_)) return;
    window_.TreeCreated = true;
    if (window_.links().networkMade) window_.links().networkMade();
}

void BuilderTabs::GridCreation()
{
    // The same course as for the tree, with the grid's model and its own flag.
    if (window_.IsLoading()) return;
    if (!RunGridCreation(*this, {window_.project(), window_.state(), window_.pipeLibrary()}, grid_)) return;
    window_.GridCreated = true;
    if (window_.links().networkMade) window_.links().networkMade();
}

void BuilderTabs::Show(const UserMessage& m) { window_.dialogs().msgBox(m); }

// Translates between the core's questions and the dialogs. Any button set other than yes, no and
// cancel is shown as OK and Cancel.
Answer BuilderTabs::Ask(const UserQuestion& q)
{
    const MessageIcon icon = q.icon;
    const MsgButtons buttons =
        q.buttons == QuestionButtons::YesNoCancel ? MsgButtons::YesNoCancel : MsgButtons::OKCancel;
    switch (window_.dialogs().msgBox(q.text, buttons, icon, q.title)) {
    case MsgResult::Yes: return Answer::Yes;
    case MsgResult::No: return Answer::No;
    case MsgResult::OK: return Answer::OK;
    // Whatever is not a clear yes, no or OK counts as Cancel, so an unexpected result never starts
    // anything.
    default: return Answer::Cancel;
    }
}

void BuilderTabs::Focus(const BuilderFocus& focus)
{
    // The tab in front decides which of two boxes is meant, as the request names only the role.
    // Tab 3 is the grid; any other tab is taken as the tree.
    const bool tree = window_.CurrentTab() != 3;
    forms::TextBox* box = nullptr;
    switch (focus.box) {
    case BuilderBox::Item:
        box = FindBox(tree ? "txtTreeBuilderNetWorkData" : "txtGridBuilderNetWorkData", focus.item);
        break;
    case BuilderBox::CrossOrPerimeterMaterial: box = FindBox(tree ? "txtCrossMaterila" : "txtPerimeterMaterila"); break;
    case BuilderBox::BranchMaterial: box = FindBox(tree ? "txtTreeBranchMaterial" : "txtGridBranchMaterial"); break;
    case BuilderBox::KFactor: box = FindBox(tree ? "txtTreeKFactor" : "txtGridKFactor"); break;
    }
    // The tree's exit node box exists but is hidden, and a hidden box must not be given the focus.
    if (box && box->Visible()) box->SetFocus();
}

// Stores the current row of the pipe data window; once that window is closed there is no such row
// and nothing happens.
void BuilderTabs::CommitDisplayedRows()
{
    // The row being edited, not the builder records: a refusal changes nothing.
    if (window_.IsOpen()) window_.StoreRow(window_.CurrentRow, RowColumn::WholeRow);
}

void BuilderTabs::MarkPipeTabForReload()
{
    // The tab reloads from pipe 1 when next shown; the caption counts now.
    window_.GetTotalNumOfPipes();
}

void BuilderTabs::SetTreeLabels(const TreeLabels& l)
{
    // Kept as well as shown, because a later change of unit converts these figures again without a
    // new plan.
    treeLabels_ = l;
    ShowTreeLabels();
    rowsLabel_->setCaption(l.Rows);
    perRowLabel_->setCaption(l.SprinklersPerRow);
}

void BuilderTabs::ShowTreePlan()
{
    // The project shown plans its own tree; no figure stays from the project before.
    if (CheckTreeNetworkData(tree_).ok) {
        // Plans only after the check has passed; the same labels are filled here as after a
        // creation.
        SetTreeLabels(LabelsOf(PlanTree(tree_), window_.state().DecimalChar));
        return;
    }
    // Dropped along with the captions, or the next unit change would bring the old figures back.
    // ShowTreeLabels returns early without labels and clears nothing, so the captions are emptied
    // here.
    treeLabels_.reset();
    for (int item : {TreeBranchSpacing, TreeLeftSpacing, TreeRightSpacing})
        treeCalculated_[static_cast<std::size_t>(item)]->setCaption("");
    rowsLabel_->setCaption("");
    perRowLabel_->setCaption("");
}

void BuilderTabs::ShowTreeLabels()
{
    if (!treeLabels_) return;
    const TreeLabels& l = *treeLabels_;
    // A spacing stands beside its item's box, in the unit that box shows.
    const auto show = [&](int item, const std::string& feetText, double ft) {
        const forms::TextBox* box = FindBox("txtTreeBuilderNetWorkData", item);
        const Dimso* sel = box ? SelectorOf(*box) : nullptr;
        // In feet the plan's own text is shown as it is. In another unit the number in feet is
        // converted and formatted, so the text is never parsed back.
        const bool feet = !sel || sel->DimsoUnits() == "ft";
        treeCalculated_[static_cast<std::size_t>(item)]->setCaption(
            feet ? feetText : BuilderDisplayText(sel->ConvertFrom("ft", ft), window_.state().DecimalChar));
    };
    show(TreeBranchSpacing, l.BranchSpacing, l.BranchSpacingFt);
    show(TreeLeftSpacing, l.LeftSpacing, l.LeftSpacingFt);
    show(TreeRightSpacing, l.RightSpacing, l.RightSpacingFt);
}

// Puts the node into the model, which Store compares with the record, and shows it at once without
// going through ShowAll.
void BuilderTabs::SetExitNode(int node)
{
    tree_.ExitNode = node;
    treeCalculated_[TreeExit]->setCaption(std::to_string(node));
}

}  // namespace quella::pipedata
