/*
 * Runs the node grid window: it builds the controls, fills the rows from the pipe rows and stores
 * each edit at once. A key or paste is filtered, then put into the box as one edit; the box's
 * Change leads to Store, which writes to the pipe rows and reads the entry back. filling_ and
 * loading_ keep texts set by code from being stored, while fieldEdited_ marks a user's edit.
 * Leaving a number box may round it or set it to its limit. A K-factor picked in the help list is
 * stored by node key, on its own path.
 */
#include "nodes/node_editor_window.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <utility>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/limit_on_leaving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/focusmoves.h"
#include "project/numbers.h"
#include "project/textcodec.h"
#include "units/ui/dimso_module.h"

namespace quella::nodes {

namespace {

constexpr const char* kSection = "Miscellaneous";
constexpr const char* kRowsKey = "NumberOfNodeRows";
constexpr const char* kKFactorTopic = "NodeDataKFactor";

struct ColumnSpec {
    const char* box;
    const char* help;
    double left, width, helpLeft;
    const char* head1;
    const char* head2;
    const char* selector;  // nullptr: no units
    const char* topic;
};
// The order of the entries matters: the node number first, then the members of NodeColumn in their
// own order, because DataColumn gets from one to the other by subtracting 1. Positions are
// relative to the frame, and the last column's help position is also handed to GeometryFor when
// the scroll bar is placed.
const ColumnSpec kColumns[GridColumnCount] = {
    {"txtNodeNumber", "cmdNodeNumber", 600, 800, 1415, "Node", "Number", nullptr, "NodeNumber"},
    {"txtNodeKFact", "cmdNodeKFact", 1670, 1005, 2665, "K", "Factor", "dimsoNodeKFact", kKFactorTopic},
    {"txtNodePressEst", "cmdNodePressEst", 2900, 1175, 4060, "Pressure", "Estimate", "dimsoNodePressEst",
     "NodeDataPressEst"},
    {"txtNodeElevation", "cmdNodeElevation", 4300, 985, 5270, "Node", "Elevation", "dimsoNodeElevation",
     "NodeDataElevation"},
    {"txtNodeNonSprkFlow", "cmdNodeNonSprkFlow", 5515, 1245, 6785, "Non-Sprinkler", "Flow", "dimsoNodeNonSprkFlow",
     "NodeDataNonSprkFlow"},
    {"txtNodeSprinklerArea", "cmdNodeSprinklerArea", 7020, 980, 8000, "Sprinkler", "Area", "dimsoNodeSprinklerArea",
     "NodeDataSprinklerArea"},
    {"txtNodeAreaGroup", "cmdNodeAreaGroup", 8240, 880, 9120, "Area", "Group", nullptr, "AreaGroup"},
};
constexpr double kHelpWidth = 225;
constexpr double kFrameTop = 420;

// Valid from grid column 1 on: column 0, the node number, would give -1, which is no member of
// NodeColumn. Callers sort that column out first.
NodeColumn DataColumn(int gridColumn) { return static_cast<NodeColumn>(gridColumn - 1); }
bool IsNumber(NodeColumn c) { return c != NodeColumn::AreaGroup; }

}  // namespace

NodeEditorWindow::NodeEditorWindow(NodeEditorContext context)
    : ctx_(std::move(context)), form_(ctx_.screen, "frmNodalEditor"), units_(ctx_.units.DefaultData())
{
    form_.setCaption("Enter/Edit Pipe Node Data");
    form_.setKeyPreview(true);
    Build();
    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] {
        if (ctx_.links.setActiveUnitSwitchWindow) ctx_.links.setActiveUnitSwitchWindow(this);
        ctx_.links.HelpContext(5566);
    };
    form_.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    form_.KeyDown += [this](int& keyCode, int shift) { OnFormKeyDown(keyCode, shift); };
    form_.KeyPress += [this](int& key) {
        forms::Control* active = form_.ActiveControl();
        SwallowEnterKey(key, active && active->kind() == forms::ControlKind::TextBox ? FocusControlKind::TextBox
                                                                                     : FocusControlKind::Other);
    };
    form_.KeyUp += [this](int& keyCode, int shift) { ctx_.links.OfferKeyUp(keyCode, shift); };
    form_.Resize += [this] {
        if (viewPort_) viewPort_->ResizeViewPortForm();
    };
}

NodeEditorWindow::~NodeEditorWindow()
{
    // The window leaves the list before its parts go. viewPort_ goes first, as it was given
    // references to the port controls, and the rows are cleared before owned_ because their boxes
    // and buttons are built on frame_, which owned_ holds.
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
    viewPort_.reset();
    grid_.clear();
    owned_.Clear();
}

// ---------------------------------------------------------------------------
// Building

void NodeEditorWindow::Build()
{
    vp_ = formhelpers::AddViewPortControls(owned_, form_);
    vp_.port->Move(0, 0, 12000, 3300);
    vp_.view->Move(0, 0, 11900, 3200);
    vp_.view->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.links.popupProjectMenu)
            ctx_.links.popupProjectMenu();
    };
    frame_ = &owned_.Add<forms::Frame>(*vp_.view, "famNodalEditor");
    frame_->Move(60, kFrameTop, 11700, 2700);
    forms::Container& f = *frame_;

    auto& title = owned_.Add<forms::Label>(f, "Label1");
    title.setCaption("Project Node Data");
    title.Move(3480, 360, 3000, 330);
    title.setFontSize(12);
    title.setFontBold(true);

    for (int c = 0; c < GridColumnCount; ++c) {
        const ColumnSpec& s = kColumns[c];
        auto& head = owned_.Add<forms::Label>(f, "lblColHeadings", c * 2);
        head.setCaption(s.head1);
        head.Move(s.left, 960, s.width + kHelpWidth, 200);
        auto& head2 = owned_.Add<forms::Label>(f, "lblColHeadings", c * 2 + 1);
        head2.setCaption(s.head2);
        head2.Move(s.left, 1140, s.width + kHelpWidth, 200);
        for (forms::Label* l : {&head, &head2}) {
            l->setFontBold(true);
            l->setForeColor(forms::rgb(0, 0, 128));
        }
        if (!s.selector) continue;
        const NodeColumn col = DataColumn(c);
        const auto& info = pipedata::ColumnInfo(UnitColumnOf(col));
        auto& d = owned_.Add<Dimso>(f, s.selector, ctx_.units);
        d.setDimsoName(info.quantity);
        d.setDimsoUnits(info.baseUnit);
        d.Move(s.left, 640, -1, 285);
        d.AfterChange += [this, col](const std::string&, bool) { OnSelectorChanged(col); };
        selectors_[static_cast<std::size_t>(col)] = &d;
    }

    scrNode_ = &owned_.Add<forms::ScrollBar>(f, "scrNode", forms::ScrollBar::Orientation::Vertical);
    scrNode_->setMin(1);
    scrNode_->setMax(50);
    scrNode_->setLargeChange(5);
    scrNode_->setValue(1);
    scrNode_->Change += [this] { OnScroll(); };
    // The scroll bar works by mouse; the focus goes on to the first row.
    scrNode_->GotFocus += [this] {
        if (!grid_.empty()) Box(NodeNumberColumn, 1).SetFocus();
    };

    AddRow();
    BuildToolbar();
    // The common size of 8 goes to every control in owned_, the title included, so the title's 12
    // has to be set again afterwards. The row boxes belong to grid_ and get their size in AddRow.
    for (const auto& ctl : owned_.all()) ctl->setFontSize(8);
    title.setFontSize(12);
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    form_.setClientSize(12165, 3345);
    Arrange();
}

void NodeEditorWindow::BuildToolbar()
{
    auto& add = toolbar_.addTool("AddVisibleRow", "Add Visible Row");
    add.setToolTipText("Add Node Data Row");
    auto& remove = toolbar_.addTool("RemoveVisibleRow", "Remove Visible Row");
    remove.setToolTipText("Remove Node Data Row");
    auto& band = toolbar_.addBand("Nodal Editor", toolbar::BandType::Toolbar, "Nodal Editor");
    band.addTool("AddVisibleRow");
    band.addTool("RemoveVisibleRow");
    toolbar_.addToolClickListener([this](toolbar::Tool& t) { RunTool(t.Name()); });
    if (QToolBar* qbar = band.toolBar()) {
        qbar->setParent(vp_.view->clientWidget());
        qbar->move(0, 0);
        qbar->setVisible(true);
        qbar->adjustSize();
    }
}

void NodeEditorWindow::AddRow()
{
    const int row = static_cast<int>(grid_.size()) + 1;
    auto r = std::make_unique<Row>();
    const double top = NodeGeometry::RowTop(row);
    for (int c = 0; c < GridColumnCount; ++c) {
        const ColumnSpec& s = kColumns[c];
        auto box = std::make_unique<forms::TextBox>(*frame_, s.box, row);
        box->Move(s.left, top, s.width, NodeGeometry::RowHeight);
        box->setFontSize(8);
        r->box[static_cast<std::size_t>(c)] = box.get();
        r->owned.push_back(std::move(box));
    }
    for (int c = 0; c < GridColumnCount; ++c) {
        const ColumnSpec& s = kColumns[c];
        auto help = std::make_unique<forms::ImageButton>(*frame_, s.help, row);
        help->Move(s.helpLeft, top, kHelpWidth, NodeGeometry::RowHeight);
        help->setCaption("?");
        // The K-factor opens a list (a down arrow); the others a help text.
        help->setPicture(QApplication::style()
                             ->standardIcon(c == GridColumnOf(NodeColumn::KFactor) ? QStyle::SP_ArrowDown
                                                                                   : QStyle::SP_MessageBoxQuestion)
                             .pixmap(12, 12));
        help->setEnabled(ctx_.help != nullptr);
        r->help[static_cast<std::size_t>(c)] = help.get();
        r->owned.push_back(std::move(help));
    }
    forms::TextBox& number = *r->box[NodeNumberColumn];
    number.setLocked(true);
    number.setMaxLength(6);
    number.setToolTipText("Beginning Pipe Node");
    r->box[static_cast<std::size_t>(GridColumnOf(NodeColumn::PressEstimate))]->setBackColor(forms::rgb(255, 255, 255));
    r->box[static_cast<std::size_t>(GridColumnOf(NodeColumn::AreaGroup))]->setMaxLength(6);
    // The row has to be in grid_ before WireRow looks it up there. Row and boxes live on the heap,
    // so the box references its handlers capture stay good when grid_ grows.
    grid_.push_back(std::move(r));
    WireRow(row);
    // A row built before the load is shown and painted by OnLoad; one added later has to be
    // handled here.
    if (form_.isLoaded()) {
        for (auto& ctl : grid_.back()->owned) ctl->setVisible(true);
        // A row added to the open window is painted as the load painted the
        // others; its boxes would take the frame's face otherwise.
        if (ctx_.colorHandler) ctx_.colorHandler->SetFormColorsCLASS(*frame_);
        if (row > 1)
            for (int c = 0; c < GridColumnCount; ++c) Box(c, row).setBackColor(Box(c, 1).BackColor());
    }
}

void NodeEditorWindow::WireRow(int row)
{
    Row& r = *grid_[static_cast<std::size_t>(row - 1)];
    for (int c = 0; c < GridColumnCount; ++c) {
        forms::TextBox& t = *r.box[static_cast<std::size_t>(c)];
        r.help[static_cast<std::size_t>(c)]->Click += [this, c, row] { OnHelpClick(c, row); };
        t.GotFocus += [this, c, row, &t] {
            formhelpers::HighlightFocusedField(t, ctx_.colors, ctx_.screen);
            currentRow_ = row;
            // Drops a mark left by a key in another box, so that a Change here is not taken for a
            // user's edit unless a key or paste sets the mark again.
            fieldEdited_ = false;
            if (c == NodeNumberColumn || !IsNumber(DataColumn(c))) return;
            ShowHints(DataColumn(c));
        };
        if (c == NodeNumberColumn) {
            // Nothing is ever pasted into a node number.
            t.setPasteHook([](const std::string&, int, int, const std::string&) {
                return std::optional<forms::TextBox::PasteResult>{};
            });
            continue;
        }
        const NodeColumn col = DataColumn(c);
        // The handlers hold the row number, not a node: which node the row stands for is looked up
        // when they run, since scrolling changes it.
        t.KeyPress += [this, col, row](int& key) { OnKeyPress(col, row, key); };
        t.KeyDown += [this, col, row](int& key, int) { OnKeyDown(col, row, key); };
        t.Change += [this, col, row] { OnChange(col, row); };
        t.LostFocus += [this, col, row] { OnLostFocus(col, row); };
        t.setPasteHook([this, col, row](const std::string& text, int start, int length, const std::string& pasted) {
            return OnPaste(col, row, BoxText{text, start, length}, pasted);
        });
    }
}

void NodeEditorWindow::ResizeRows(int rows)
{
    rows = ClampRowCount(rows);
    forms::Control* active = form_.ActiveControl();
    int ac = 0, ar = 0;
    const bool focusedRowGoes = BoxOf(active, ac, ar) && ar > rows;
    // The focused box is about to be destroyed. The focus goes to row 1 of the same column first,
    // so that LostFocus runs while the box and its row still exist.
    if (focusedRowGoes) Box(ac, 1).SetFocus();
    while (static_cast<int>(grid_.size()) > rows) grid_.pop_back();
    while (static_cast<int>(grid_.size()) < rows) AddRow();
    // rows_ must know the new count before FillRows, because Row gives nullptr beyond it and an
    // added row would show as empty: going from 4 rows to 5, the node number of row 5 would read
    // "0".
    rows_.SetRowCount(rows);
    if (currentRow_ > rows) currentRow_ = rows;
    Arrange();
    FillRows();
    UpdateTools();
}

void NodeEditorWindow::Arrange()
{
    const int n = static_cast<int>(grid_.size());
    const NodeGeometry g = GeometryFor(n, static_cast<int>(kColumns[6].helpLeft), static_cast<int>(kHelpWidth),
                                       static_cast<int>(kFrameTop));
    scrNode_->Move(g.scrollLeft, g.scrollTop, 255, g.scrollHeight);
    const NodeScrollRange range = ScrollRange(rows_.ListCount(), n);
    scrNode_->setMax(range.max);
    scrNode_->setLargeChange(range.largeChange);
    vp_.view->Move(0, 0, vp_.view->Width(), g.viewHeight + kFrameTop);
    frame_->Move(60, kFrameTop, frame_->Width(), g.frameHeight + kFrameTop);
    vp_.port->Move(vp_.port->Left(), vp_.port->Top(), vp_.port->Width(), g.viewHeight + kFrameTop);
    // Build calls this too, before the window is loaded; the view port is set up anew only for a
    // loaded window.
    if (viewPort_ && form_.isLoaded()) viewPort_->SetUpViewPort();
}

// ---------------------------------------------------------------------------
// Opening and closing

void NodeEditorWindow::Open() { ShowDataWindow(form_, ctx_.mdiHost, ctx_.links, *viewPort_, *vp_.view); }

void NodeEditorWindow::Close()
{
    if (form_.isLoaded()) form_.unload();
}

void NodeEditorWindow::OnLoad()
{
    // While this is up, the selectors set below do not redraw their columns and no Change is
    // stored. The order matters: units and list must be in place before ResizeRows, which fills
    // the boxes from both.
    loading_ = true;
    units_.ApplyShownUnitRule(ctx_.state.UnitSystem, {});
    for (int i = 0; i < 5; ++i) {
        const auto col = static_cast<NodeColumn>(i);
        selectors_[static_cast<std::size_t>(i)]->setDimsoUnits(units_.Shown(UnitColumnOf(col)));
    }
    rows_.Refresh(ctx_.project);
    rows_.SetFirst(1);
    scrNode_->setValue(1);
    ResizeRows(ClampRowCount(ctx_.settings.MyGetAppProfileInteger(kSection, kRowsKey, DefaultNodeRows)));
    for (auto& r : grid_)
        for (auto& ctl : r->owned) ctl->setVisible(true);
    ctx_.links.HelpContext(5566);
    if (ctx_.colorHandler) ctx_.colorHandler->SetFormColorsCLASS(form_);
    if (ctx_.links.joinUnitSwitchList) ctx_.links.joinUnitSwitchList(this);
    loading_ = false;
}

void NodeEditorWindow::OnQueryUnload()
{
    // Every edit is in the pipe rows already: closing asks nothing.
    if (ctx_.links.savePlacement) ctx_.links.savePlacement(form_);
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
    pick_ = {};
}

// ---------------------------------------------------------------------------
// Rows

forms::TextBox& NodeEditorWindow::Box(int column, int row) const
{
    return *grid_.at(static_cast<std::size_t>(row - 1))->box.at(static_cast<std::size_t>(column));
}

forms::ImageButton& NodeEditorWindow::HelpButton(int column, int row) const
{
    return *grid_.at(static_cast<std::size_t>(row - 1))->help.at(static_cast<std::size_t>(column));
}

bool NodeEditorWindow::BoxOf(const forms::Control* c, int& column, int& row) const
{
    if (!c) return false;
    for (std::size_t r = 0; r < grid_.size(); ++r)
        for (int k = 0; k < GridColumnCount; ++k)
            if (grid_[r]->box[static_cast<std::size_t>(k)] == c) {
                column = k;
                row = static_cast<int>(r) + 1;
                return true;
            }
    return false;
}

void NodeEditorWindow::SetBoxText(forms::TextBox& box, const std::string& text)
{
    // OnChange ignores a Change raised by setText while filling_ is above 0. It is a counter and
    // not a flag, so that a fill inside another does not end the outer one early.
    ++filling_;
    box.setText(text);
    --filling_;
}

void NodeEditorWindow::ShowRow(int row)
{
    const NodeEntry* e = rows_.Row(row);
    SetBoxText(Box(NodeNumberColumn, row), NodeNumberText(e));
    for (int c = 0; c < NodeColumnCount; ++c) ShowCell(row, static_cast<NodeColumn>(c));
}

void NodeEditorWindow::ShowCell(int row, NodeColumn col)
{
    const NodeEntry* e = rows_.Row(row);
    forms::TextBox& box = Box(GridColumnOf(col), row);
    const FieldLimits limits = IsNumber(col) ? LimitsOf(col) : FieldLimits{};
    SetBoxText(box, ColumnText(e, col, units_, Dec(), IsNumber(col) ? limits.decimals : 2, limits.max));
    const std::optional<double> value = !e                                    ? std::nullopt
                                        : col == NodeColumn::PressEstimate    ? std::optional(e->pressEstimate)
                                        : col == NodeColumn::Elevation        ? std::optional(e->elevation)
                                        : col == NodeColumn::NonSprinklerFlow ? std::optional(e->nonSprinklerFlow)
                                        : col == NodeColumn::SprinklerArea    ? std::optional(e->sprinklerArea)
                                                                              : std::nullopt;
    // The box shows a rounded text, so the exact value is remembered with it: an elevation of
    // 10.123 may read 10.12, and Store still writes 10.123 when the box holds that text again. The
    // text is read back from the box, as that is what a later comparison sees. Cells past the end
    // of the list have no value to remember.
    if (value)
        shown_.Remember(box, box.Text(), *value);
    else
        shown_.Forget(box);
    if (col == NodeColumn::KFactor) {
        if (e)
            shownK_[&box] = {box.Text(), e->kFactor};
        else
            shownK_.erase(&box);
    }
}

void NodeEditorWindow::FillRows()
{
    fieldEdited_ = false;
    const int n = static_cast<int>(grid_.size());
    for (int r = 1; r <= n; ++r) ShowRow(r);
    const NodeScrollRange range = ScrollRange(rows_.ListCount(), n);
    // A new range or value can raise the scroll bar's Change, and OnScroll would come back into
    // this method; filling_ holds that off.
    ++filling_;
    scrNode_->setMax(range.max);
    scrNode_->setLargeChange(range.largeChange);
    if (scrNode_->Value() > range.max) scrNode_->setValue(range.max);
    --filling_;
    // The list can have become shorter than the position scrolled to. The start is then pulled
    // back to the last allowed one and the rows are drawn a second time, as the first pass showed
    // them from the old start.
    if (rows_.First() > range.max) {
        rows_.SetFirst(range.max);
        for (int r = 1; r <= n; ++r) ShowRow(r);
    }
}

void NodeEditorWindow::OnScroll()
{
    if (filling_) return;
    rows_.SetFirst(scrNode_->Value());
    // The list is built again from the pipe rows rather than just shifted, so a node changed since
    // the last fill is picked up too.
    rows_.Refresh(ctx_.project);
    FillRows();
}

void NodeEditorWindow::RefreshNodeEditor(bool refreshing)
{
    if (!IsOpen()) return;
    rows_.Refresh(ctx_.project);
    const int n = rows_.RowCount();
    const int count = rows_.ListCount();
    // The grid grows to hold all the nodes only on a refresh and only up to DefaultNodeRows; it is
    // not made smaller here. ResizeRows fills the rows and sets the tools itself, hence the
    // return.
    if (refreshing && count > n && count <= DefaultNodeRows) {
        ResizeRows(count);
        WriteRowCount();
        return;
    }
    FillRows();
    UpdateTools();
}

void NodeEditorWindow::RefreshNodePressures()
{
    // Puts solved pressures into the pressure boxes for display. Neither the entries nor the pipe
    // rows are touched, so the next fill brings back the stored estimate. Rows past the list and
    // nodes without a solved pressure keep their text.
    if (!IsOpen()) return;
    for (int r = 1; r <= rows_.RowCount(); ++r) {
        NodeEntry* e = rows_.Row(r);
        if (!e) continue;
        const auto p = SolvedPressure(ctx_.project, e->key);
        if (!p) continue;
        SetBoxText(Box(GridColumnOf(NodeColumn::PressEstimate), r),
                   FormatNumber(units_.FromBase(pipedata::UnitColumn::PressEstimate, *p), "##0.0#", Dec()));
    }
}

void NodeEditorWindow::Store(int row, NodeColumn c)
{
    if (loading_) return;
    NodeEntry* e = rows_.Row(row);
    if (!e) return;
    const std::string key = e->key;
    const forms::TextBox& box = Box(GridColumnOf(c), row);
    NodeFieldValue value = ValueFromBox(c, box.Text(), units_, Dec());
    // The text the box was given stands for the node's value as it was, to the bit.
    if (const std::optional<double> held = shown_.Held(box)) value.number = *held;
    // The same for the K-factor, by its stored text: when an undo brings back a shown "Dflt", the
    // word is stored again rather than the number the box text would be converted to.
    if (const auto k = shownK_.find(&box);
        c == NodeColumn::KFactor && k != shownK_.end() && k->second.first == box.Text())
        value.text = k->second.second;
    StoreNodeField(ctx_.project, ctx_.state, key, value);
    // The entry takes what the rows now hold, numbers narrowed to float included, so later fills
    // agree with the record. The box itself is not redrawn, which leaves the caret and a
    // half-typed text alone.
    ReadNode(ctx_.project, key, *e);
    if (ctx_.calls.refreshPipeRows) ctx_.calls.refreshPipeRows();
}

// ---------------------------------------------------------------------------
// Units and hints

FieldAttribute NodeEditorWindow::RangeOf(NodeColumn c) const
{
    // Three steps build on each other: this range in the shown unit, LimitsOf with the decimals
    // the box keeps, and KeyLimitsOf with those accepted while typing. `c` must be a number
    // column, since the area group has neither a selector nor a unit.
    const FieldAttribute& base = ctx_.attributes[LimitsField(c)];
    FieldAttribute shown = base;
    ConvertFieldRangeToDisplayUnits(Selector(c), pipedata::ColumnInfo(UnitColumnOf(c)).baseUnit, base, shown);
    // A K-factor's maximum as its record's text keeps it in this unit.
    if (c == NodeColumn::KFactor) {
        const int decimals =
            DecimalsHoldingBasePrecision(base.Decimals, units_.FromBase(pipedata::UnitColumn::KFactor, 1.0));
        shown.Max = static_cast<float>(pipedata::KFactorAsShown(units_, shown.Max, decimals, shown.Max));
    }
    return shown;
}

FieldLimits NodeEditorWindow::KeyLimitsOf(NodeColumn c) const
{
    FieldLimits l = LimitsOf(c);
    // In a unit other than the base one, typing may take a different number of decimals than the
    // box keeps; OnLostFocus rounds the value to those of LimitsOf afterwards.
    if (IsNumber(c) && !units_.ShowsBase(UnitColumnOf(c)))
        l.decimals = DecimalsTakenByKeys(static_cast<std::int16_t>(l.decimals), true);
    return l;
}

FieldLimits NodeEditorWindow::LimitsOf(NodeColumn c) const
{
    if (!IsNumber(c)) return {};
    FieldAttribute a = RangeOf(c);
    // The keys take the decimals a coarser unit needs to hold the field's own.
    WidenShownDecimals(Selector(c), pipedata::ColumnInfo(UnitColumnOf(c)).baseUnit, a);
    return {a.Min, a.Max, a.Decimals};
}

void NodeEditorWindow::ShowHints(NodeColumn c)
{
    // The decimals the box keeps, so that each bound hinted is one it shows.
    FieldAttribute hinted = RangeOf(c);
    hinted.Decimals = static_cast<std::int16_t>(LimitsOf(c).decimals);
    ctx_.links.ShowHints(NumericRangeHint(hinted, Dec()), "Units: " + Selector(c).DimsoUnits());
}

void NodeEditorWindow::OnSelectorChanged(NodeColumn c)
{
    // A selector set from code, in OnLoad or ConvertSelectors, may also end up here and must not
    // redraw: both fill the rows themselves once the units are set.
    if (loading_ || filling_) return;
    // The column is drawn again from the pipe rows in the new unit; no box
    // text is converted and nothing is stored.
    units_.SetShown(UnitColumnOf(c), Selector(c).DimsoUnits());
    for (int r = 1; r <= rows_.RowCount(); ++r) ShowCell(r, c);
    int col = 0, row = 0;
    if (BoxOf(form_.ActiveControl(), col, row) && col == GridColumnOf(c)) ShowHints(c);
}

void NodeEditorWindow::ConvertSelectors(int group)
{
    // filling_ holds off OnSelectorChanged, so the columns change without a redraw each and
    // FillRows draws them together. The loop covers the first five members of NodeColumn; the area
    // group has no unit.
    ++filling_;
    for (int i = 0; i < 5; ++i) {
        const auto col = static_cast<NodeColumn>(i);
        const std::string unit = units_.GroupUnit(UnitColumnOf(col), group);
        units_.SetShown(UnitColumnOf(col), unit);
        selectors_[static_cast<std::size_t>(i)]->setDimsoUnits(units_.Shown(UnitColumnOf(col)));
    }
    --filling_;
    if (IsOpen()) FillRows();
}

// ---------------------------------------------------------------------------
// Tools

void NodeEditorWindow::SetTool(const char* name, bool on)
{
    if (auto* t = toolbar_.tool(name)) t->setEnabled(on);
}

void NodeEditorWindow::UpdateTools()
{
    const NodeToolState s = ToolState(rows_.RowCount(), rows_.ListCount());
    SetTool("AddVisibleRow", s.addEnabled);
    SetTool("RemoveVisibleRow", s.removeEnabled);
}

void NodeEditorWindow::WriteRowCount()
{
    ctx_.settings.MyWriteAppProfileString(kSection, kRowsKey, std::to_string(rows_.RowCount()));
}

void NodeEditorWindow::RunTool(const std::string& name)
{
    if (name == "AddVisibleRow" && rows_.RowCount() < MaxNodeRows)
        ResizeRows(rows_.RowCount() + 1);
    else if (name == "RemoveVisibleRow" && rows_.RowCount() > 1)
        ResizeRows(rows_.RowCount() - 1);
    WriteRowCount();
    pick_ = {};
}

// ---------------------------------------------------------------------------
// Keys

void NodeEditorWindow::OnFormKeyDown(int& keyCode, int& shift)
{
    pagedValue_ = 0;
    if (keyCode == forms::Key::PageDown || keyCode == forms::Key::PageUp) {
        const int n = rows_.RowCount();
        // The maximum is brought up to date first, so that the new value is not held to an old
        // range. Changing the value then scrolls the rows through OnScroll.
        scrNode_->setMax(ScrollRange(rows_.ListCount(), n).max);
        scrNode_->setValue(PageValue(keyCode == forms::Key::PageDown, scrNode_->Value(), rows_.ListCount(), n));
    }
    pagedValue_ = scrNode_->Value();
    ctx_.links.OfferKeyDown(keyCode, shift);
    // The links were offered the key ahead of the focus logic; a key they set to 0 is used up and
    // moves nothing.
    if (keyCode == 0) return;
    int column = 0, row = 0;
    auto* active = dynamic_cast<forms::TextBox*>(form_.ActiveControl());
    if (!IsFocusMoveKey(keyCode, shift) || !active || !BoxOf(active, column, row)) return;
    // Caret positions count characters, so the length must too: "é" is two bytes in UTF-8 but one
    // caret step. Counted in bytes, a caret at the end of such a text would not be recognised as
    // being there.
    const FocusControlState state{FocusControlKind::TextBox, active->SelStart(), active->SelLength(),
                                  static_cast<int>(Utf8Length(active->Text()))};
    const int direction = GetFocusMoveDirection(state, keyCode, shift);
    const NodeFocusTarget t = FocusTarget(direction, column, currentRow_, rows_.RowCount());
    if (!t.moves) return;
    Box(t.column, t.row).SetFocus();
    if (t.consumed) keyCode = 0;
}

// Reads the partner box as it stands on screen, in its shown unit; what matters to FilterNodeKey
// and NodePaste is whether it is 0. Other columns have no partner and give 0, which blocks
// nothing.
double NodeEditorWindow::OtherOfPair(NodeColumn c, int row)
{
    if (c == NodeColumn::KFactor)
        return TextToDouble(Box(GridColumnOf(NodeColumn::NonSprinklerFlow), row).Text(), Dec());
    if (c == NodeColumn::NonSprinklerFlow)
        return TextToDouble(Box(GridColumnOf(NodeColumn::KFactor), row).Text(), Dec());
    return 0;
}

void NodeEditorWindow::OnKeyPress(NodeColumn c, int row, int& key)
{
    if (key == forms::Key::Return || key == 0) return;
    // Ctrl+V, Ctrl+C and Ctrl+X are the box's own: a paste goes through the paste hook.
    if (key == 22 || key == 3 || key == 24) return;
    forms::TextBox& box = Box(GridColumnOf(c), row);
    const FieldLimits limits = KeyLimitsOf(c);
    const NodeKeyResult r =
        FilterNodeKey({c, {box.Text(), box.SelStart(), box.SelLength()}, key, limits, Dec(), OtherOfPair(c, row)});
    // The key is taken from the box whether it is accepted or not, so the box cannot insert the
    // character a second time after typeText; `typed` keeps it for the message about a refused
    // separator.
    const int typed = std::exchange(key, 0);
    if (r.key == 0) {
        if (IsNumber(c)) formhelpers::TellOtherSeparatorRefused(box, typed, 0, limits.decimals > 0, Dec());
        return;
    }
    if (r.inputsChanged) ctx_.state.InputsChanged = -1;
    // The key goes in as one edit: one Change, one store.
    fieldEdited_ = true;
    box.typeText(r.text, r.caret);
    // Cleared here as well as in OnChange, in case typeText raises no Change.
    fieldEdited_ = false;
}

void NodeEditorWindow::OnKeyDown(NodeColumn c, int row, int& keyCode)
{
    if (keyCode != forms::Key::Delete) return;
    forms::TextBox& box = Box(GridColumnOf(c), row);
    if (IsNumber(c) &&
        !NodeDeleteAllowed({c, {box.Text(), box.SelStart(), box.SelLength()}, keyCode, LimitsOf(c), Dec(), 0})) {
        keyCode = 0;
        return;
    }
    if (IsNumber(c)) ctx_.state.InputsChanged = -1;
    // Here the box does the deleting itself once this handler returns, so the mark stays up until
    // OnChange takes it down.
    fieldEdited_ = true;
}

void NodeEditorWindow::OnChange(NodeColumn c, int row)
{
    if (filling_ || loading_) return;
    // An undo puts back what the user typed over: it is stored like a typed
    // edit; so is what the box gives back after a handler of its failed.
    const forms::TextBox& box = Box(GridColumnOf(c), row);
    if (!fieldEdited_ && !box.Undoing() && !box.GivingBack()) return;
    fieldEdited_ = false;
    Store(row, c);
}

std::optional<forms::TextBox::PasteResult> NodeEditorWindow::OnPaste(NodeColumn c, int row, const BoxText& box,
                                                                     const std::string& pasted)
{
    const FieldLimits limits = KeyLimitsOf(c);
    const auto r = NodePaste(c, box, pasted, limits, Dec(), OtherOfPair(c, row));
    if (!r) {
        if (IsNumber(c)) formhelpers::HoldPasteRefusal(Box(GridColumnOf(c), row), pasted, limits.decimals > 0, Dec());
        return std::nullopt;
    }
    // The mark is set before the text goes back to the box, whose Change then stores the paste as
    // one edit. A refused paste returns earlier and leaves the mark alone.
    fieldEdited_ = r->store;
    return forms::TextBox::PasteResult{r->text, r->caret};
}

void NodeEditorWindow::OnLostFocus(NodeColumn c, int row)
{
    // The message box further down takes the focus, and the timer hands it back; leaving_ keeps
    // those moves from starting this check again.
    if (leaving_ || filling_) return;
    forms::TextBox& box = Box(GridColumnOf(c), row);
    if (!IsNumber(c)) {
        ctx_.links.ClearHints();
        return;
    }
    // A box left as it was given holds the record's value: nobody typed a value to set to a limit.
    if (shown_.Held(box)) {
        ctx_.links.ClearHints();
        return;
    }
    // Only the minimum goes into the check below, the maximum being left empty: keys, Delete and
    // pastes are already held to it while the text is made.
    const FieldAttribute range = RangeOf(c);
    const auto limit =
        formhelpers::ValueSetToLimit(TextToDouble(box.Text(), Dec()), range.Min, {}, LimitsOf(c).decimals);
    if (!limit) {
        // A K-factor typed shows what its record's text keeps of it.
        if (c == NodeColumn::KFactor) {
            const auto given = shownK_.find(&box);
            // A text still as ShowCell gave it is not worked out again, so a word such as "Dflt"
            // or a rounded K-factor keeps its stored text.
            const bool asGiven = given != shownK_.end() && given->second.first == box.Text();
            if (const auto kept = asGiven ? std::nullopt
                                          : pipedata::KFactorTextOnLeaving(units_, box.Text(), LimitsOf(c).decimals,
                                                                           LimitsOf(c).max, "##0.0#", Dec())) {
                SetBoxText(box, *kept);
                // SetBoxText keeps OnChange quiet, so the store has to be asked for, and only once
                // the text is in, as Store reads the box.
                Store(row, c);
            }
        } else if (KeyLimitsOf(c).decimals != LimitsOf(c).decimals && !Trim(box.Text()).empty()) {
            // A value typed finer than the box keeps is rounded to it, never cut.
            const double v = TextToDouble(box.Text(), Dec());
            // With two decimals kept, 1.236 becomes 1.24 and is stored; a value that rounding does
            // not change is not stored again.
            const double r = RoundToDecimals(v, LimitsOf(c).decimals);
            if (r != v) {
                ++filling_;
                box.setText(DoubleToText(r, Dec()));
                --filling_;
                Store(row, c);
            }
        }
        ctx_.links.ClearHints();
        return;
    }
    // Raised before the dialog opens and lowered in the timer below, on both of its ways out; left
    // up, it would make this handler ignore every later leaving.
    leaving_ = true;
    ctx_.dialogs.msgBox(limit->message, MsgButtons::OK);
    // What is shown is what is stored.
    ++filling_;
    box.setText(SingleToText(static_cast<float>(limit->shown), Dec()));
    --filling_;
    Store(row, c);
    // The box takes the focus back once the focus change under way is done.
    const int column = GridColumnOf(c);
    // By the time the timer runs, the window may be closed or the row removed, so both are checked
    // and the box is looked up anew. With form_.widget() as its context, the call is dropped if
    // the widget is destroyed first.
    QTimer::singleShot(0, form_.widget(), [this, column, row] {
        if (!IsOpen() || row > static_cast<int>(grid_.size())) {
            leaving_ = false;
            return;
        }
        forms::TextBox& b = Box(column, row);
        b.SetFocus();
        b.setSelStart(0);
        b.setSelLength(static_cast<int>(Utf8Length(b.Text())));
        leaving_ = false;
    });
}

// ---------------------------------------------------------------------------
// Help

void NodeEditorWindow::OnHelpClick(int column, int row)
{
    if (!ctx_.help) return;
    // The request carries what is needed to match the answer later: the text as it was when asked,
    // the box and the node's key. A row past the list sets no node, and a pick without one is
    // dropped in UpdateNodeDataFromHelpWindow. The anchor is the box's place in global screen
    // coordinates.
    HelpRequest q;
    q.key = kColumns[column].topic;
    q.text = Box(column, row).Text();
    q.reply = this;
    q.boxName = kColumns[column].box;
    q.boxIndex = row;
    if (const NodeEntry* e = rows_.Row(row)) q.nodeNumber = e->key;
    if (QWidget* w = Box(column, row).widget()) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        q.anchorLeft = at.x();
        q.anchorTop = at.y();
        q.anchorWidth = w->width();
        q.anchorHeight = w->height();
    }
    ctx_.help->Request(q);
}

void NodeEditorWindow::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    if (request.key != kKFactorTopic) return;
    // A list closed without a pick hands back the box's own text: nothing is
    // stored, so a shown "Dflt" stays the word.
    if (Trim(value) == Trim(request.text)) return;
    pick_ = {true, request.boxIndex, request.nodeNumber, value};
    SendCommand("UpdateNodeDataFromHelpWindow");
}

void NodeEditorWindow::HelpClosed(const HelpRequest& request)
{
    // The row may have been removed while the help was open. A box name that matches no column
    // falls back to column 0, the node number.
    if (IsOpen() && request.boxIndex >= 1 && request.boxIndex <= rows_.RowCount()) {
        int column = 0;
        for (int c = 0; c < GridColumnCount; ++c)
            if (request.boxName == kColumns[c].box) column = c;
        Box(column, request.boxIndex).SetFocus();
    }
}

void NodeEditorWindow::SendCommand(const std::string& word)
{
    if (word == "UpdateNodeDataFromHelpWindow") UpdateNodeDataFromHelpWindow();
}

void NodeEditorWindow::UpdateNodeDataFromHelpWindow()
{
    if (!pick_.set) return;
    const PendingPick pick = pick_;
    // Emptied before the work begins, so a command that comes twice stores the pick once.
    pick_ = {};
    if (pick.node.empty()) return;
    const std::string picked = Trim(pick.value);
    double k = 0;
    bool emptyBox = false;
    std::string shownText;
    if (const auto word = KFactorFromWord(picked, ctx_.project.SystemData.DefaultKFactor)) {
        k = word->baseValue;
        emptyBox = word->emptyBox;
        double v = units_.FromBase(pipedata::UnitColumn::KFactor, k);
        // Above 10 the value in the shown unit is rounded to the picture's two decimals, and k is
        // then taken back from it, so the stored K-factor follows the text on screen: 80.456 is
        // shown as 80.46 and stored from 80.46.
        if (v > 10) v = TextToDouble(FormatNumber(v, "##0.0#", Dec()), Dec());
        shownText = SingleToText(static_cast<float>(v), Dec());
        k = units_.ToBase(pipedata::UnitColumn::KFactor, v);
    } else if (IsNumeric(picked, Dec())) {
        k = units_.ToBase(pipedata::UnitColumn::KFactor, TextToDouble(picked, Dec()));
        shownText = picked;
    } else {
        return;
    }
    // Stored by node key and not by row, because the rows may have scrolled since the list was
    // opened.
    StoreNodeField(ctx_.project, ctx_.state, pick.node, {NodeColumn::KFactor, k, KFactorStoreText(k, Dec())});
    // The row shows the pick when it still shows the node.
    for (int r = 1; r <= rows_.RowCount(); ++r) {
        NodeEntry* e = rows_.Row(r);
        if (!e || e->key != pick.node) continue;
        ReadNode(ctx_.project, pick.node, *e);
        // SetBoxText starts no store, so after "Value" the box is blank for typing while the 0
        // written above stays in the record.
        SetBoxText(Box(GridColumnOf(NodeColumn::KFactor), r), emptyBox ? std::string() : shownText);
    }
    if (ctx_.calls.refreshPipeRows) ctx_.calls.refreshPipeRows();
}

}  // namespace quella::nodes
