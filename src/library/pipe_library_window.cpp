/*
 * Lets the user edit pipe types and their diameters on a private copy, work_, which reaches the
 * file and ctx_.shared only after a successful write in WriteCandidate. Picking a type or a
 * diameter sets type_ and slot_ and draws the record through values_, which also holds what is
 * typed until StoreRecord puts it into the copy. Adding a diameter is a mode of its own: while
 * adding_ is set, typed values stay out of the copy and Save inserts them in order. Counters such
 * as filling_ and ignoreDiameterClick_ tell the handlers that a change comes from code, so
 * redrawing code raises them around its changes.
 */
#include "library/pipe_library_window.h"

#include <QToolBar>

#include <algorithm>
#include <cmath>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/limit_on_leaving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella {

namespace {

constexpr const char* kConfirmSave = "Do you really want to update pipe database?";
constexpr const char* kInputError = "Input Data Error";

// Start values of one unit selector: its control name, the quantity it converts, the unit the
// library stores and the decimals shown.
struct SelectorSpec {
    const char* name;
    const char* quantity;
    const char* baseUnit;
    int decimals;
};
// dimsoDiameter, dimsoCostPerLength, dimsoWeightPerLength, dimsoFitEqLen, dimsoFitWeight.
const SelectorSpec kSelectors[] = {
    {"dimsoDiameter", "Fine_Length", "inch", 8},
    {"dimsoCostPerLength", "Cost_Per_Length", "/ft", 5},
    {"dimsoWeightPerLength", "Weight_Per_Length", "lb/ft", 5},
    {"dimsoFitEqLen", "Length", "ft", 5},
    {"dimsoFitWeight", "Weight", "lb", 5},
};
// These constants index selectors_, which Build fills in the order of kSelectors. Reordering that
// table without them would convert boxes with the wrong quantity.
constexpr int kDiameter = LibraryDiameterSelector, kCost = LibraryCostPerLengthSelector,
              kWeight = LibraryWeightPerLengthSelector, kEqLen = LibraryFitEqLenSelector,
              kFitWeight = LibraryFitWeightSelector;

const char* kFittingHeads[] = {"45E", "90E", "LTE", "T&&C", "BV", "GV", "CHV"};

}  // namespace

// Controls are built once here, while the data is filled in by OnLoad, so a window that is loaded
// again starts from fresh values on the same controls.
PipeLibraryWindow::PipeLibraryWindow(PipeLibraryContext context)
    : ctx_(std::move(context)), form_(ctx_.screen, "frmEEPipeLibrary")
{
    form_.setCaption("Enter/Edit Pipe Library Data");
    form_.setKeyPreview(true);
    Build();
    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] {
        if (ctx_.links.setActiveUnitSwitchWindow) ctx_.links.setActiveUnitSwitchWindow(this);
        ctx_.links.HelpContext(25);
    };
    form_.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    form_.KeyDown += [this](int& keyCode, int shift) { OnKeyDown(keyCode, shift); };
    form_.KeyPress += [this](int& key) { OnKeyPress(key); };
    form_.KeyUp += [this](int& keyCode, int shift) { ctx_.links.OfferKeyUp(keyCode, shift); };
    form_.Resize += [this] {
        if (viewPort_) viewPort_->ResizeViewPortForm();
    };
}

PipeLibraryWindow::~PipeLibraryWindow()
{
    // The list was given this pointer, so the window has to leave it before it dies. OnQueryUnload
    // leaves it too, so the call can come twice for one window.
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
    // The view port helper was built on controls that owned_ holds, so it goes before they do.
    viewPort_.reset();
    owned_.Clear();
}

// ---------------------------------------------------------------------------
// Building

forms::TextBox& PipeLibraryWindow::AddBox(forms::Container& on, const std::string& name, int index, double left,
                                          double top, double width)
{
    forms::TextBox& b = formhelpers::AddBox(owned_, on, name, index, left, top, width, 285);
    b.setMaxLength(40);
    // The index is part of the key because the seven boxes of a fitting row share one name:
    // "txtFitCost" with 3 and with 4 are different boxes, and a single box has -1.
    byName_[{name, index}] = &b;
    return b;
}

forms::Label& PipeLibraryWindow::AddLabel(forms::Container& on, const std::string& name, const std::string& caption,
                                          double left, double top, double width, bool heading)
{
    forms::Label& l = formhelpers::AddLabel(owned_, on, name, -1, caption, left, top, width, 240);
    if (heading) l.setFontBold(true);
    return l;
}

// Creates the controls, lists the value boxes in boxes_, and wires them last. The C value box is
// made early, so it is looked up again further down instead of going through the add helper.
void PipeLibraryWindow::Build()
{
    vp_ = formhelpers::AddViewPortControls(owned_, form_);
    vp_.port->Move(0, 0, 9700, 3500);
    vp_.view->Move(0, 0, 9600, 3450);  // whole pixels, so the port fits it exactly
    vp_.view->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.links.popupProjectMenu)
            ctx_.links.popupProjectMenu();
    };
    frame_ = &owned_.Add<forms::Frame>(*vp_.view, "famPipeLibrary");
    frame_->Move(60, 420, 9480, 2980);
    forms::Container& f = *frame_;

    AddLabel(f, "lblPipeDescription", "Pipe Description:", 120, 330, 1500);
    typeBox_ = &owned_.Add<forms::ComboBox>(f, "cboPipeDescription");
    typeBox_->Move(1620, 280, 4200, 315);
    AddLabel(f, "lblCValue", "C Value:", 6100, 330, 800);
    AddBox(f, "txtPipeCValue", -1, 6900, 280, 700);

    AddLabel(f, "lblDiameter", "Diameter", 120, 800, 1200, true);
    AddLabel(f, "lblCost", "Cost", 1750, 800, 1200, true);
    AddLabel(f, "lblFittings", "Fittings:", 3350, 800, 1200, true);
    selectors_.clear();
    const double selectorTop[] = {1060, 1060, 2080, 1400, 2440};
    const double selectorLeft[] = {720, 2450, 2450, 4080, 4080};
    for (int i = 0; i < 5; ++i) {
        auto& d = owned_.Add<Dimso>(f, kSelectors[i].name, ctx_.units);
        d.setDimsoName(kSelectors[i].quantity);
        d.setDimsoUnits(kSelectors[i].baseUnit);
        d.setDecimalPlaces(std::to_string(kSelectors[i].decimals));
        d.Move(selectorLeft[i], selectorTop[i] - 15, -1, 285);
        // What was typed is kept in the copy while the box still shows the old unit.
        d.BeforeChange += [this](const std::string&, bool) {
            // While loading there is nothing typed to keep, and while adding the typed values
            // belong to no slot yet, so neither case may write to the copy.
            if (!loading_ && !adding_ && AnyEdit()) StoreRecord();
        };
        // In add mode the typed values live only in the boxes, so the boxes tied to this selector
        // are converted where they stand. Otherwise the whole record is drawn again from the copy.
        d.AfterChange += [this, i](const std::string&, bool) {
            if (adding_)
                ConvertWhileAdding(i);
            else
                OnSelectorChanged();
        };
        selectors_.push_back(&d);
    }
    // The loop put this selector at 2080 - 15 = 2065, where it would cover the weight box that
    // starts at 2120 in the same column. It moves to 2465, below that box.
    selectors_[kWeight]->Move(2450, 2480 - 15, -1, 285);

    // Rows: nominal / material cost / equivalent lengths; inner / labour / costs;
    // outer / weight / fitting labour; fitting weights.
    const double rows[] = {1400, 1760, 2120, 2480};
    AddLabel(f, "lblNom", "Nom", 120, rows[0] + 30, 600);
    nominalBox_ = &owned_.Add<forms::ComboBox>(f, "cboNominalDia");
    nominalBox_->Move(720, rows[0], 950, 315);
    AddLabel(f, "lblInner", "Inner", 120, rows[1] + 30, 600);
    AddLabel(f, "lblOuter", "Outer", 120, rows[2] + 30, 600);
    AddLabel(f, "lblMatCost", "Mat. $:", 1750, rows[0] + 30, 700);
    AddLabel(f, "lblLabHr", "Lab.Hr:", 1750, rows[1] + 30, 700);
    AddLabel(f, "lblWeight", "Weight", 1750, rows[2] + 30, 700);
    AddLabel(f, "lblEqLen", "Eq. Len.", 3300, rows[0] + 30, 760);
    AddLabel(f, "lblFitCost", "Cost        $", 3300, rows[1] + 30, 650);
    AddLabel(f, "lblFitLab", "Lab.        hr", 3300, rows[2] + 30, 650);
    AddLabel(f, "lblFitWeight", "Weight", 3300, rows[3] + 30, 650);

    // Callers leave the box pointer null in the spec; it is filled in here before the entry is
    // added to boxes_.
    const auto add = [&](const std::string& name, int index, double left, double top, double width, LibBox spec) {
        spec.box = &AddBox(f, name, index, left, top, width);
        boxes_.push_back(spec);
    };
    LibBox c;
    c.cValue = true;
    c.guards = true;
    c.unitsHint = "None";
    c.box = Box("txtPipeCValue");
    boxes_.push_back(c);
    add("txtInnerDia", -1, 720, rows[1], 950,
        {nullptr, false, LibraryValue::Inner, 0, kDiameter, "inch", true, true, ""});
    add("txtOuterDia", -1, 720, rows[2], 950,
        {nullptr, false, LibraryValue::Outer, 0, kDiameter, "inch", true, true, ""});
    add("txtPipeMaterialCost", -1, 2450, rows[0], 800,
        {nullptr, false, LibraryValue::MaterialCost, 0, kCost, "/ft", true, false, "$"});
    add("txtPipeLaborCost", -1, 2450, rows[1], 800,
        {nullptr, false, LibraryValue::LaborHours, 0, kCost, "/ft", true, false, "hours"});
    add("txtPipeWeight", -1, 2450, rows[2], 800,
        {nullptr, false, LibraryValue::Weight, 0, kWeight, "lb/ft", true, true, ""});
    // The box index n runs from 1 to 7 but the library counts fittings from 0 to 6, hence n - 1 in
    // the specs. Columns are 640 apart with boxes 620 wide, so column 3 starts at 4650 + 2 * 640 =
    // 5930 and leaves a gap of 20.
    for (int n = 1; n <= 7; ++n) {
        const double left = 4650 + (n - 1) * 640;
        AddLabel(f, std::string("lblFit") + std::to_string(n), kFittingHeads[n - 1], left + 120, 1130, 500, true);
        add("txtFitEqLen", n, left, rows[0], 620,
            {nullptr, false, LibraryValue::FitEquivLength, n - 1, kEqLen, "ft", true, true, ""});
        add("txtFitCost", n, left, rows[1], 620,
            {nullptr, false, LibraryValue::FitCost, n - 1, -1, "", false, false, "Dollars"});
        add("txtFitLaborCost", n, left, rows[2], 620,
            {nullptr, false, LibraryValue::FitLabor, n - 1, -1, "", false, false, "Hours"});
        add("txtFitWeight", n, left, rows[3], 620,
            {nullptr, false, LibraryValue::FitWeight, n - 1, kFitWeight, "lb", false, true, ""});
    }
    stepper_ = &owned_.Add<forms::ScrollBar>(f, "scrPipeRefNum", forms::ScrollBar::Orientation::Vertical);
    stepper_->Move(4650 + 6 * 640 + 670, rows[0], 255, rows[3] + 285 - rows[0]);
    stepper_->setMin(1);
    // A provisional end: FillDiameterList sets the maximum to the number of diameters in the list.
    // The value is set before the Change handler is attached, so building does not run OnStepper.
    stepper_->setMax(50);
    stepper_->setLargeChange(5);
    stepper_->setValue(1);
    stepper_->Change += [this] { OnStepper(); };
    // The stepper hands the focus on at once, so the arrow keys keep working between the boxes and
    // are not caught by the scroll bar.
    stepper_->GotFocus += [this] { Box("txtPipeCValue")->SetFocus(); };

    // The handlers keep references to the elements of boxes_, so the list has to be complete
    // before this loop and must not grow afterwards.
    for (LibBox& b : boxes_) WireBox(b);

    typeBox_->Click += [this] { OnTypeClick(); };
    typeBox_->GotFocus += [this] {
        ctx_.links.ClearHints();
        if (ctx_.links.setPanelText) {
            TextFieldAttribute name = ctx_.attributes[TextField::PipeLibraryDescription];
            // The hint shows the limit that the key handler below enforces, not the one of the
            // general field table.
            name.MaxLength = NameLimit();
            ctx_.links.setPanelText(2, TextLengthHint(name));
            ctx_.links.setPanelText(3, "Units: Text");
        }
    };
    typeBox_->LostFocus += [this] { ctx_.links.ClearHints(); };
    typeBox_->KeyPress += [this](int& key) {
        // Keys below 32, such as backspace, cannot lengthen the name and skip the check.
        if (key >= 32) {
            // The box takes no more of a name than the library stores.
            const std::string t = typeBox_->Text();
            const auto start = static_cast<std::size_t>(std::max(0, typeBox_->SelStart()));
            // Selection positions count characters while the string holds UTF-8 bytes, so Utf8Left
            // turns them into byte lengths before the text is cut.
            const auto end = start + static_cast<std::size_t>(std::max(0, typeBox_->SelLength()));
            // Builds the text as it would be after the key, with the selection replaced. In type
            // 7, "7  Copper" with the cursor at 6 becomes "7  Copxper", which counts as the 7
            // characters of "Copxper" because the number is dropped. The "x" stands in for the
            // key, so that a blank typed at the end is counted and not trimmed away.
            const std::string after = Utf8Left(t, start) + "x" + t.substr(std::min(t.size(), Utf8Left(t, end).size()));
            if (static_cast<int>(Utf8Length(PipeNameFromBoxText(after, type_))) > NameLimit()) {
                key = 0;
                return;
            }
        }
        // Enter moves on and edits nothing, and a key set to 0 was refused. Backspace does count
        // as an edit.
        if (key != 0 && key != 13) {
            nameEdited_ = true;
            // The question before discarding is armed only for a type that has diameters in its
            // list; a name typed for an empty type is still remembered through nameEdited_.
            if (!entries_.empty()) recordChanged_ = true;
        }
    };
    nominalBox_->Click += [this] { OnDiameterClick(); };
    // What is typed as the new diameter, to come back to when a pick is refused.
    nominalBox_->Change += [this] {
        // Texts set by ShowBlankEntry or by a pick through ChooseDiameter are not typing and must
        // not replace the remembered one.
        if (adding_ && !ignoreDiameterClick_ && !choosing_) values_.EditNominal(nominalBox_->Text());
    };
    nominalBox_->KeyPress += [this](int& key) {
        // Only a new diameter is typed here; an existing one is never changed.
        if (!adding_) {
            key = 0;
            return;
        }
        FieldAttribute range = ctx_.attributes[NumberField::LibraryDiameter];
        // The limits are kept in inch, so they are converted into the unit the user types in
        // before the keys are checked against them.
        ConvertFieldRangeToDisplayUnits(*selectors_[kDiameter], "inch", ctx_.attributes[NumberField::LibraryDiameter],
                                        range);
        formhelpers::FilterNumericKeyPress(key, *nominalBox_, range, Dec(), {});
        if (key != 0) recordChanged_ = true;
    };
    nominalBox_->GotFocus += [this] {
        ctx_.links.ClearHints();
        if (!ctx_.links.setPanelText) return;
        FieldAttribute range = ctx_.attributes[NumberField::LibraryDiameter];
        ConvertFieldRangeToDisplayUnits(*selectors_[kDiameter], "inch", ctx_.attributes[NumberField::LibraryDiameter],
                                        range);
        ctx_.links.setPanelText(2, NumericRangeHint(range, Dec()));
        ctx_.links.setPanelText(3, "Units: " + selectors_[kDiameter]->DimsoUnits());
    };
    nominalBox_->LostFocus += [this] { ctx_.links.ClearHints(); };

    BuildToolbar();
    // Runs after all the controls exist, the tool bar's labels aside, because it reaches just what
    // owned_ holds at this moment.
    for (const auto& ctl : owned_.all()) ctl->setFontSize(8);
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    form_.setClientSize(9820, 3620);
}

void PipeLibraryWindow::BuildToolbar()
{
    // The tools are registered first, since the bands below and SetTool refer to them by name.
    toolbar_.addTool("ToolSave", "Save");
    toolbar_.addTool("ToolAddNewDiameter", "Add New Diameter");
    toolbar_.addTool("ToolCancel", "Cancel");
    toolbar_.addTool("ToolRemoveADiameter", "Remove A Diameter");
    toolbar_.addTool("ToolCopyPipe", "Copy a Pipe");
    auto& popup = toolbar_.addBand("Pipe Library", toolbar::BandType::Popup, "Pipe Library");
    for (const char* t : {"ToolSave", "ToolAddNewDiameter", "ToolCancel", "ToolCopyPipe"}) popup.addTool(t);
    auto& bar = toolbar_.addBand("Toolbar", toolbar::BandType::Toolbar, "Toolbar");
    for (const char* t : {"ToolAddNewDiameter", "ToolSave", "ToolCancel", "ToolRemoveADiameter", "ToolCopyPipe"})
        bar.addTool(t);
    // Removing a diameter is not built: the tool shows disabled, so a click cannot look like it worked.
    SetTool("ToolRemoveADiameter", false);
    toolbar_.addToolClickListener([this](toolbar::Tool& t) { RunTool(t.Name()); });
    if (QToolBar* qbar = bar.toolBar()) {
        // The window's own tool bar sits above the frame, in the scrolled picture.
        qbar->setParent(vp_.view->clientWidget());
        qbar->move(0, 0);
        qbar->setVisible(true);
        qbar->adjustSize();
    }
}

void PipeLibraryWindow::SetTool(const char* name, bool on)
{
    if (auto* t = toolbar_.tool(name)) t->setEnabled(on);
}

void PipeLibraryWindow::WireBox(LibBox& b)
{
    // The returned index ties the box to its value in values_. DrawRecord looks texts up by it and
    // ConvertWhileAdding uses such an index straight into boxes_, so both lists have to keep the
    // same order.
    b.value = values_.Add({b.cValue, b.kind, b.fitting, b.selector, b.baseUnit});
    forms::TextBox& box = *b.box;
    box.GotFocus += [this, &b] {
        formhelpers::HighlightFocusedField(*b.box, ctx_.colors, ctx_.screen);
        ctx_.links.ClearHints();
        if (!ctx_.links.setPanelText) return;
        ctx_.links.setPanelText(2, NumericRangeHint(RangeOf(b), Dec()));
        std::string units = b.unitsHint;
        // The cost boxes have a hint of their own and still need the length unit behind it: "$"
        // and "/ft" give "Units: $/ft", "hours" gives "Units: hours/ft". An empty hint takes the
        // selector's unit alone, and a fitting cost, which has no selector, stays "Units:
        // Dollars".
        if (b.selector >= 0 && (units.empty() || b.selector == kCost))
            units += selectors_[static_cast<std::size_t>(b.selector)]->DimsoUnits();
        ctx_.links.setPanelText(3, "Units: " + units);
    };
    box.LostFocus += [this, &b] {
        formhelpers::RestoreFieldColors(*b.box, ctx_.colors);
        ctx_.links.ClearHints();
        // A value typed finer than the box keeps is rounded to it, never cut.
        if (const auto rounded = values_.RoundedOnLeaving(b.value, RangeOf(b).Decimals)) b.box->setText(*rounded);
        // The C value is a whole number never below 1: nothing calculates with less.
        if (!b.cValue || typeUndefined_) return;
        // The check uses the number as it would be stored: 0.5 rounds half to even to 0 and is
        // raised to the limit, while 0.6 rounds to 1 and passes. A type without a definition is
        // left out, so its blank box can be left freely.
        const double whole = RoundHalfEven(TextToDouble(values_.Text(b.value), Dec()));
        if (const auto limit = formhelpers::ValueSetToLimit(whole, 1, {}, 0)) {
            Say(limit->message);
            const std::string shown = DoubleToText(limit->shown, Dec());
            SetText(*b.box, shown);
            // SetText keeps the Change handler quiet, so values_ has to be told of the corrected
            // number here. Without this it would go on holding the refused one.
            values_.Edit(b.value, shown);
            // The focus returns with the whole text selected, so that the next key replaces the
            // corrected value.
            b.box->SetFocus();
            b.box->setSelStart(0);
            b.box->setSelLength(static_cast<int>(Utf8Length(b.box->Text())));
        }
    };
    box.KeyDown += [this, &b](int& keyCode, int) {
        if (keyCode != forms::Key::Delete) return;
        // Deleting a character can make a number larger when that character is the decimal point:
        // "12.5" with the cursor at 2 becomes "125". The text after the key is worked out first,
        // and the key is dropped if the result would pass the maximum.
        if (b.guards) {
            const std::string t = b.box->Text();
            const int len = static_cast<int>(Utf8Length(t));
            const int s = b.box->SelStart();
            std::string rest;
            if (s > 0 && s < len)
                rest = Utf8Left(t, static_cast<std::size_t>(s)) +
                       t.substr(Utf8Left(t, static_cast<std::size_t>(s + 1)).size());
            if (static_cast<float>(TextToDouble(rest, Dec())) > RangeOf(b).Max) {
                keyCode = 0;
                return;
            }
        }
        // The mark is set here for Delete; the KeyPress handler sets it for the keys it accepts.
        if (!entries_.empty()) recordChanged_ = true;
    };
    box.KeyPress += [this, &b](int& key) {
        // Worked out anew for each key, because the limits follow the unit shown at the moment.
        const FieldAttribute range = RangeOf(b);
        // The same check for backspace, which removes the character before the cursor: "12.5" with
        // the cursor at 3 gives "12" and "5", so 125 is compared with the maximum.
        if (key == 8 && b.guards) {
            const std::string t = b.box->Text();
            const int s = b.box->SelStart();
            std::string rest;
            if (s > 0)
                rest = Utf8Left(t, static_cast<std::size_t>(s - 1)) +
                       t.substr(Utf8Left(t, static_cast<std::size_t>(s)).size());
            if (static_cast<float>(TextToDouble(rest, Dec())) > range.Max) {
                key = 0;
                return;
            }
        }
        // In another unit than the record's, the keys take finer decimals than the box keeps; leaving rounds them.
        FieldAttribute keys = range;
        // A field of whole numbers stays whole in whatever unit is shown; just those with decimals
        // can take more of them.
        if (keys.Decimals > 0) keys.Decimals = DecimalsTakenByKeys(keys.Decimals, values_.ShowsOtherUnit(b.value));
        formhelpers::FilterNumericKeyPress(key, *b.box, keys, Dec());
        if (key != 0 && !entries_.empty()) recordChanged_ = true;
    };
    box.Change += [this, &b] {
        // Without this test a drawn text would be handed to values_ as a typed one.
        if (filling_) return;
        values_.Edit(b.value, b.box->Text());
    };
    // A paste is played through the key filter character by character and taken as a whole or not
    // at all. It uses the box's own number of decimals, not the finer ones that KeyPress may
    // allow.
    box.setPasteHook([this, &b](const std::string& text, int selStart, int selLength,
                                const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        const FieldAttribute range = RangeOf(b);
        const auto r = TypeAllOrNothing({text, selStart, selLength}, pasted, [&](int& key, const KeyBox& kb) {
            FilterNumericKeyPress(key, kb, range, Dec());
        });
        if (!r) {
            // Nothing of the refused text is applied; the helper is given the text and whether the
            // field takes decimals.
            formhelpers::HoldPasteRefusal(*b.box, pasted, range.Decimals > 0, Dec());
            return std::nullopt;
        }
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
}

// ---------------------------------------------------------------------------
// Lifecycle

void PipeLibraryWindow::Open() { ShowDataWindow(form_, ctx_.mdiHost, ctx_.links, *viewPort_, *vp_.view); }

// Resets the modes, takes a fresh copy of the library and shows type 2. loading_ stays set until
// the data is drawn, so the unit selectors and the stepper do not act on a half-filled window.
void PipeLibraryWindow::OnLoad()
{
    loading_ = true;
    adding_ = false;
    typeUndefined_ = false;
    recordChanged_ = false;
    // The window edits its own copy, read from the file as it stands now.
    work_ = ctx_.shared;
    // Kept outside the block because its message is shown at the very end, once the window is
    // ready for use.
    FileResult told;
    // The file is read into a separate library, so a failed read cannot leave work_ half filled;
    // the window then edits a copy of the shared library.
    if (ctx_.links.readLibrary) {
        PipeLibrary read;
        told = ctx_.links.readLibrary(read);
        if (told) work_ = read;
    }
    SetTool("ToolCopyPipe", static_cast<bool>(ctx_.links.pickPipeToCopy));
    SetTool("ToolCancel", false);
    SetTool("ToolSave", true);
    SetTool("ToolAddNewDiameter", true);
    // The selectors go back to the base units before they take the current unit system, so a
    // window loaded again does not depend on the units it was closed with.
    for (int i = 0; i < 5; ++i) {
        selectors_[static_cast<std::size_t>(i)]->setDimsoUnits(kSelectors[i].baseUnit);
        selectors_[static_cast<std::size_t>(i)]->ConvertGroup(ctx_.state.UnitSystem);
    }
    ctx_.links.HelpContext(25);
    // The list has to be filled first, since ChooseType picks by list position.
    FillTypeList();
    ChooseType(2);
    if (viewPort_) viewPort_->SetUpViewPort();
    if (ctx_.colorHandler) ctx_.colorHandler->SetFormColorsCLASS(form_);
    // The window joins after its selectors are set and its first record is drawn; OnQueryUnload
    // and the destructor take it out again.
    if (ctx_.links.joinUnitSwitchList) ctx_.links.joinUnitSwitchList(this);
    loading_ = false;
    // The materials the file holds past the ones shown.
    if (told && !told.message.empty()) ctx_.dialogs.msgBox(told.message, MsgButtons::OK, MessageIcon::Information);
}

void PipeLibraryWindow::OnQueryUnload()
{
    // Closing drops unsaved edits without a question.
    if (ctx_.links.savePlacement) ctx_.links.savePlacement(form_);
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
    // The copy itself is left as it is, because the next OnLoad replaces it.
    ClearEdits();
    recordChanged_ = false;
    adding_ = false;
}

// ---------------------------------------------------------------------------
// Lists and records

void PipeLibraryWindow::FillTypeList()
{
    // Clearing and filling must not count as a pick. It is a counter and not a flag, so that a
    // section inside another one does not end the outer protection. The choice is lost by the
    // clearing, and callers have to set it again.
    ++ignoreTypeClick_;
    typeBox_->Clear();
    for (int k = 1; k <= PipeLibraryMaterials; ++k) typeBox_->AddItem(PipeTypeEntryText(work_, k));
    --ignoreTypeClick_;
}

// Rebuilds the list from the copy in the current diameter unit, without choosing an entry or
// touching slot_. A blank entry for a diameter being added is dropped as well, so add mode has to
// put it back.
void PipeLibraryWindow::FillDiameterList()
{
    ++ignoreDiameterClick_;
    nominalBox_->Clear();
    // entries_ translates list positions into slots, and the two differ as soon as a slot is free:
    // with slots 1, 2 and 4 in use, position 2 stands for slot 4.
    entries_ = UsedDiameterSlots(work_[type_]);
    for (int s : entries_) {
        const float inch = work_[type_].Diameters[static_cast<std::size_t>(s)].NominalDiameter;
        nominalBox_->AddItem(values_.NominalText(inch));
    }
    // The maximum never falls below the minimum of 1, even for an empty list. A Change raised by a
    // shorter range is ignored, because OnStepper looks at the same counter.
    stepper_->setMax(std::max<int>(1, static_cast<int>(entries_.size())));
    --ignoreDiameterClick_;
}

std::string PipeLibraryWindow::SelectorUnit(int selector) const
{
    return selectors_[static_cast<std::size_t>(selector)]->DimsoUnits();
}

double PipeLibraryWindow::FromUnit(int selector, const std::string& unit, double value) const
{
    return selectors_[static_cast<std::size_t>(selector)]->ConvertFrom(unit, value);
}

double PipeLibraryWindow::ToUnit(int selector, const std::string& unit, double value) const
{
    return selectors_[static_cast<std::size_t>(selector)]->ConvertTo(unit, value);
}

int PipeLibraryWindow::NameLimit() const
{
    // The name field is 50 characters; the library keeps what its record holds.
    constexpr int kNameField = 50;
    return std::min<int>(kNameField, static_cast<int>(decltype(PipeMaterialRecord::Description)::Size));
}

// Numbers outside the library are ignored. Setting the list position runs OnTypeClick, which does
// the real work of changing type_ and drawing.
void PipeLibraryWindow::ChooseType(int type)
{
    if (type < 1 || type > PipeLibraryMaterials) return;
    typeBox_->setListIndex(type - 1);  // runs the choice
    // With picks being ignored OnTypeClick returns early, so the number is set here; the boxes are
    // then for the caller to draw.
    if (ignoreTypeClick_) {
        type_ = type;
    }
}

// Picks by list position and lets OnDiameterClick run. choosing_ just keeps the text that changes
// with the pick from being remembered as typed, so a refused pick in add mode can bring the typed
// diameter back.
void PipeLibraryWindow::ChooseDiameter(int position)
{
    ++choosing_;
    if (position >= 0 && position < nominalBox_->ListCount()) nominalBox_->setListIndex(position);
    --choosing_;
}

void PipeLibraryWindow::OnTypeClick()
{
    if (ignoreTypeClick_) return;
    const int picked = typeBox_->ListIndex() + 1;
    if (picked < 1) return;
    // The question is skipped during loading, when there is nothing of the user's to lose. If it
    // is not answered with Yes, the list is put back to the type still shown, without running this
    // handler again.
    if (recordChanged_ && form_.isLoaded() && !loading_ && !ConfirmDiscard(-3)) {
        ++ignoreTypeClick_;
        typeBox_->setListIndex(type_ - 1);
        --ignoreTypeClick_;
        return;
    }
    type_ = picked;
    ClearEdits();
    recordChanged_ = false;
    // Slot 0 means that no diameter is shown; real slots start at 1.
    slot_ = 0;
    // A type without a name shows empty boxes, ready for a new one. Type 1 counts as defined even
    // without a name. Clearing entries_ also keeps the box keys from arming the discard question.
    if (!PipeTypeDefined(work_, type_) && type_ != 1) {
        typeUndefined_ = true;
        ClearBoxes();
        ++ignoreDiameterClick_;
        nominalBox_->Clear();
        --ignoreDiameterClick_;
        entries_.clear();
        SetTool("ToolCopyPipe", static_cast<bool>(ctx_.links.pickPipeToCopy));
        return;
    }
    typeUndefined_ = false;
    SetTool("ToolAddNewDiameter", true);
    SetTool("ToolCopyPipe", static_cast<bool>(ctx_.links.pickPipeToCopy));
    FillDiameterList();
    // With diameters present, choosing the first one draws the record through OnDiameterClick.
    // Without any, that handler would not run, so the name and C value are drawn from here with
    // slot 0.
    if (!entries_.empty())
        ChooseDiameter(0);
    else
        DrawRecord();
}

void PipeLibraryWindow::OnDiameterClick()
{
    if (ignoreDiameterClick_) return;
    const int position = nominalBox_->ListIndex();
    if (adding_) {
        // The blank entry is the diameter being added: another pick leaves it
        // only when what was typed may go.
        const bool other = position >= 0 && position < static_cast<int>(entries_.size());
        // Stays on the blank entry if that entry itself was picked, if nothing was typed yet, or
        // if the user keeps what was typed.
        if (!other || !recordChanged_ || !ConfirmDiscard(-2)) {
            ShowBlankEntry();
            return;
        }
        // Filling the list again removes the blank entry. It was the last one, so the picked
        // position still names the same diameter.
        LeaveAddMode();
        FillDiameterList();
        ++ignoreDiameterClick_;
        nominalBox_->setListIndex(position);
        --ignoreDiameterClick_;
    } else if (recordChanged_ && form_.Visible() && !ConfirmDiscard(-2)) {
        ++ignoreDiameterClick_;
        // The refused pick has already moved the list, so the old position is found again from the
        // slot that is still shown.
        const auto it = std::find(entries_.begin(), entries_.end(), slot_);
        nominalBox_->setListIndex(it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin()));
        --ignoreDiameterClick_;
        return;
    }
    recordChanged_ = false;
    ClearEdits();
    slot_ = position >= 0 && position < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(position)]
                                                                          : 0;
    DrawRecord();
    if (position >= 0) {
        // The stepper counts from 1, so position 2 gives 3. The counter stops OnStepper from
        // choosing the same diameter a second time.
        ++ignoreDiameterClick_;
        stepper_->setValue(position + 1);
        --ignoreDiameterClick_;
    }
}

void PipeLibraryWindow::OnStepper()
{
    if (ignoreDiameterClick_ || loading_) return;
    const int n = static_cast<int>(entries_.size());
    if (n == 0) return;
    // The stepper can stand past the end of the list, so its value is brought into 1..n before it
    // is used as a position.
    const int p = std::clamp(stepper_->Value(), 1, n);
    ChooseDiameter(p - 1);
    if (p < n && !adding_) SetTool("ToolAddNewDiameter", true);
}

// Brings add mode back to its own entry, after a refused pick or a refilled list. It relies on the
// blank entry being the last one. The stepper returns to the slot whose values the new diameter
// started from.
void PipeLibraryWindow::ShowBlankEntry()
{
    ++ignoreDiameterClick_;
    nominalBox_->setListIndex(nominalBox_->ListCount() - 1);
    nominalBox_->setText(values_.NominalTyped());
    const auto at = std::find(entries_.begin(), entries_.end(), slot_);
    if (at != entries_.end()) stepper_->setValue(static_cast<int>(at - entries_.begin()) + 1);
    --ignoreDiameterClick_;
}

// Draws everything again from the copy, after a save, a copy or a cancelled addition. Callers set
// type_ and slot_ beforehand.
void PipeLibraryWindow::ShowCurrent()
{
    FillTypeList();
    ++ignoreTypeClick_;
    typeBox_->setListIndex(type_ - 1);
    --ignoreTypeClick_;
    if (typeUndefined_) {
        ClearBoxes();
        return;
    }
    const int keep = slot_;
    FillDiameterList();
    const auto it = std::find(entries_.begin(), entries_.end(), keep);
    // The slot is kept if it is still in use. Otherwise the first diameter is shown, or none in an
    // empty type: slot 0 with entries 1, 2 and 3 leads to slot 1.
    slot_ = it == entries_.end() ? (entries_.empty() ? 0 : entries_.front()) : keep;
    ++ignoreDiameterClick_;
    const auto pos = std::find(entries_.begin(), entries_.end(), slot_);
    if (pos != entries_.end()) nominalBox_->setListIndex(static_cast<int>(pos - entries_.begin()));
    --ignoreDiameterClick_;
    DrawRecord();
}

// Changes a box without its Change handler taking the text for an edit.
void PipeLibraryWindow::SetText(forms::TextBox& box, const std::string& text)
{
    ++filling_;
    box.setText(text);
    --filling_;
}

void PipeLibraryWindow::ClearBoxes()
{
    ++filling_;
    typeBox_->setText("");
    for (LibBox& b : boxes_) b.box->setText("");
    nominalBox_->setText("");
    --filling_;
    // values_ is blanked along with the boxes, since the Change handlers were kept quiet and it
    // would otherwise still hold the former texts.
    values_.Blank(work_[type_]);
    ClearEdits();
}

void PipeLibraryWindow::DrawRecord()
{
    const std::vector<std::string> texts = values_.Draw(work_[type_], slot_);
    ++filling_;
    // In add mode the type box holds the bare name, which StoreInto reads later, so it is not
    // overwritten with the numbered list text.
    if (!adding_) typeBox_->setText(PipeTypeEntryText(work_, type_));
    for (LibBox& b : boxes_) b.box->setText(texts[static_cast<std::size_t>(b.value)]);
    --filling_;
    ClearEdits();
}

// Forgets what is still to be put into the copy. recordChanged_ is a separate matter: it says that
// the user must be asked before moving on, and it is not reset here.
void PipeLibraryWindow::ClearEdits()
{
    values_.ForgetEdits();
    nameEdited_ = false;
}

void PipeLibraryWindow::ConvertWhileAdding(int selector)
{
    // The boxes keep what they hold: shown again in the new unit.
    for (const auto& [i, text] : values_.ConvertWhileAdding(selector, work_[type_], slot_))
        SetText(*boxes_[static_cast<std::size_t>(i)].box, text);
    // The diameter unit also changes the texts in the nominal list. Filling it again loses the
    // blank entry, so that is added once more and the typed diameter is shown in it.
    if (selector != kDiameter) return;
    FillDiameterList();
    ++ignoreDiameterClick_;
    nominalBox_->AddItem("");
    --ignoreDiameterClick_;
    ShowBlankEntry();
}

bool PipeLibraryWindow::AnyEdit() const { return nameEdited_ || values_.AnyTyped(); }

FieldAttribute PipeLibraryWindow::RangeOf(const LibBox& b) const
{
    const NumberField limits = b.cValue ? NumberField::CValue : LibraryLimits(b.kind, b.fitting);
    FieldAttribute a = ctx_.attributes[limits];
    // The table holds limits in base units; a box that asks for it gets them in the unit on
    // display, so that hints and key checks match what the user sees.
    if (b.convertRange && b.selector >= 0)
        ConvertFieldRangeToDisplayUnits(*selectors_[static_cast<std::size_t>(b.selector)], b.baseUnit,
                                        ctx_.attributes[limits], a);
    // The C value is never below 1 (nothing calculates with less): the hint says so.
    if (b.cValue) a.Min = std::max(a.Min, 1.0f);
    return a;
}

// Writes into whichever library it is given: the copy for StoreRecord, a candidate for Save. Slot
// 0 stands for the name and C value without a diameter.
void PipeLibraryWindow::StoreInto(PipeLibrary& lib, int slot) const
{
    PipeMaterialRecord& rec = lib[type_];
    // The name is taken from the box if it was edited, if the type has none yet, or in add mode.
    // Otherwise the stored name is left alone.
    if (nameEdited_ || typeUndefined_ || adding_) rec.Description = PipeNameFromBoxText(typeBox_->Text(), type_);
    values_.StoreInto(rec, slot);
}

void PipeLibraryWindow::StoreRecord()
{
    // In add mode slot_ still points at the diameter the new one was started from, and storing
    // would overwrite that one with the new values.
    if (adding_) return;
    StoreInto(work_, slot_);
    values_.Stored(work_[type_], slot_);
    // recordChanged_ stays set, because the edits are now in the copy but not yet in the file.
    nameEdited_ = false;
}

// Kind -2 speaks of a diameter and any other kind of a material. No and Cancel both keep the
// edits. After Yes the marks are cleared, so the handlers that follow do not ask again.
bool PipeLibraryWindow::ConfirmDiscard(int kind)
{
    const std::string what = kind == -2 ? "diameter" : "material";
    const MsgResult r = ctx_.dialogs.msgBox("Data for the last specified pipe " + what +
                                                " has been changed.  Do you really want to discard changes and view "
                                                "this new pipe " +
                                                what + "?",
                                            MsgButtons::YesNoCancel, MessageIcon::None, "Discard changes?");
    if (r != MsgResult::Yes) return false;
    recordChanged_ = false;
    ClearEdits();
    return true;
}

// ---------------------------------------------------------------------------
// Units

void PipeLibraryWindow::OnSelectorChanged()
{
    // Everything is drawn from the copy in the new units.
    if (loading_ || adding_) return;
    // BeforeChange has already put the typed values into the copy, so drawing from it loses
    // nothing. The list has to be refilled because its texts carry the old unit, and then the same
    // slot is picked again.
    const int keep = slot_;
    FillDiameterList();
    slot_ = keep;
    ++ignoreDiameterClick_;
    const auto pos = std::find(entries_.begin(), entries_.end(), slot_);
    if (pos != entries_.end()) nominalBox_->setListIndex(static_cast<int>(pos - entries_.begin()));
    --ignoreDiameterClick_;
    // A type without a name has no record to draw; its boxes stay as they are, with any name
    // already typed.
    if (typeUndefined_) return;
    DrawRecord();
}

void PipeLibraryWindow::ConvertSelectors(int group)
{
    // Each selector raises its own change events, so the edits are stored before the first one
    // switches and the boxes follow one selector at a time.
    for (Dimso* d : selectors_) d->ConvertGroup(group);
}

void PipeLibraryWindow::PostCommand(const std::string& word)
{
    if (word == "Renew Diameter List") {
        // A diameter being added stays: the selectors' switch converts what was typed.
        if (adding_) return;
        if (recordChanged_ && !ConfirmDiscard(-3)) return;
        const int keep = type_;
        // Choosing the type that is already chosen might not count as a pick, so the choice is
        // cleared first. No second question follows, because recordChanged_ is false by this
        // point.
        type_ = 0;
        ++ignoreTypeClick_;
        typeBox_->setListIndex(-1);
        --ignoreTypeClick_;
        ChooseType(keep);
        // OnTypeClick sets type_ when it runs; if it did not, the number is put back, since 0 is
        // not a type of the list.
        if (type_ == 0) type_ = keep;
    }
}

// ---------------------------------------------------------------------------
// Keys

void PipeLibraryWindow::OnKeyDown(int& keyCode, int& shift)
{
    // The other receivers see the key first and can use it up by setting it to 0, in which case
    // nothing is moved here.
    ctx_.links.OfferKeyDown(keyCode, shift);
    forms::Control* active = form_.ActiveControl();
    if (!active || keyCode == 0) return;
    const bool combo = active->kind() == forms::ControlKind::ComboBox;
    if (active->kind() == forms::ControlKind::TextBox) {
        if (!IsFocusMoveKey(keyCode, shift)) return;
    } else if (combo) {
        // An open list needs the arrow keys and Enter for itself.
        if (static_cast<forms::ComboBox*>(active)->DroppedDown()) return;
    } else {
        return;
    }
    const int direction = GetFocusMoveDirection(formhelpers::focusStateOf(active), keyCode, shift);
    // Typed values go into the copy before the focus moves. Add mode is left out, as its values
    // wait for Save.
    if (!adding_) StoreRecord();
    const auto target = [&](const LibraryBoxRef& r) -> forms::Control* {
        // The type box is disabled while a diameter is being added, so the C value box takes its
        // place as a target.
        if (r.name == "@type") return adding_ ? static_cast<forms::Control*>(Box("txtPipeCValue")) : typeBox_;
        if (r.name == "cboNominalDia") return nominalBox_;
        return Box(r.name, r.index);
    };
    const bool plain = (shift & 7) == 0;
    // The two combo boxes are handled by hand, outside the neighbour table. Up and Down are used
    // up once the focus has moved, so the list does not also step to another entry.
    if (active == typeBox_) {
        if (keyCode == forms::Key::Return || keyCode == forms::Key::Left || keyCode == forms::Key::Right) {
            Box("txtPipeCValue")->SetFocus();
            if (keyCode == forms::Key::Return) keyCode = 0;
        } else if (plain && (keyCode == forms::Key::Up || keyCode == forms::Key::Down)) {
            (keyCode == forms::Key::Up ? static_cast<forms::Control*>(Box("txtPipeWeight")) : nominalBox_)->SetFocus();
            keyCode = 0;
        } else if (keyCode == forms::Key::Delete && !entries_.empty()) {
            // Delete changes the name without passing the KeyPress handler's marking, so the edit
            // is marked here.
            recordChanged_ = true;
            nameEdited_ = true;
        }
        return;
    }
    if (active == nominalBox_) {
        if (keyCode == forms::Key::Return || (plain && keyCode == forms::Key::Down)) {
            Box("txtInnerDia")->SetFocus();
            keyCode = 0;
        } else if (plain && keyCode == forms::Key::Up) {
            Box("txtPipeCValue")->SetFocus();
            keyCode = 0;
        } else if (keyCode == forms::Key::Delete && !adding_) {
            keyCode = 0;  // an existing diameter is never changed here
        }
        return;
    }
    const LibraryNeighbours* row = FindLibraryNeighbours(active->Name(), active->Index());
    if (!row || direction == FocusDirection::None) return;
    const LibraryBoxRef* to = nullptr;
    switch (direction) {
    case FocusDirection::Left: to = &row->left; break;
    case FocusDirection::Right: to = &row->right; break;
    case FocusDirection::Up: to = &row->up; break;
    case FocusDirection::Down: to = &row->down; break;
    case FocusDirection::Enter: to = &row->enter; break;
    default: return;
    }
    // The key is used up after a move, and also when the neighbour is the box itself. If no such
    // box exists, the key goes on to the control.
    if (forms::Control* t = target(*to); t && t != active) {
        t->SetFocus();
        keyCode = 0;
    } else if (t == active) {
        keyCode = 0;
    }
}

void PipeLibraryWindow::OnKeyPress(int& key)
{
    const forms::Control* active = form_.ActiveControl();
    FocusControlKind kind = FocusControlKind::Other;
    if (active && active->kind() == forms::ControlKind::TextBox) kind = FocusControlKind::TextBox;
    if (active && active->kind() == forms::ControlKind::ComboBox) kind = FocusControlKind::ComboBox;
    SwallowEnterKey(key, kind);
}

// ---------------------------------------------------------------------------
// Commands

void PipeLibraryWindow::RunTool(const std::string& name)
{
    if (name == "ToolAddNewDiameter")
        StartAdding();
    else if (name == "ToolCancel")
        EndAdding();
    else if (name == "ToolSave")
        Save(false);
    else if (name == "ToolCopyPipe")
        CopyPipe();
}

void PipeLibraryWindow::Say(const std::string& text, MessageIcon icon, const std::string& title)
{
    ctx_.dialogs.msgBox(text, MsgButtons::OK, icon, title);
}

void PipeLibraryWindow::StartAdding()
{
    // A type without a name cannot take a diameter until a name has been typed.
    if (typeUndefined_ && Trim(typeBox_->Text()).empty()) return;
    const PipeMaterialRecord& rec = work_[type_];
    // A used slot 15 means that a larger insert would push an entry out. The question comes before
    // the new size is known, so it is asked even if that size later replaces an equal one in
    // place.
    if (rec.Diameters[PipeLibraryDiameterSlots].NominalDiameter != 0) {
        const MsgResult r = ctx_.dialogs.msgBox(
            "The maximum number of pipe diameters allowed for a given pipe type is 15.  If you add another diameter "
            "here, the largest diameter for the current pipe type will be erased to make room.  Are you sure you want "
            "to continue?",
            MsgButtons::YesNo, MessageIcon::None, "Maximum number of diameters reached");
        if (r != MsgResult::Yes) {
            nominalBox_->SetFocus();
            return;
        }
    }
    // Has to come before adding_ is set, because StoreRecord does nothing in add mode and edits to
    // the shown diameter would be left behind.
    StoreRecord();
    const std::string name = PipeNameFromBoxText(typeBox_->Text(), type_);
    adding_ = true;
    // A diameter typed in an earlier addition must not turn up again in the blank entry.
    values_.ForgetNominal();
    ++ignoreDiameterClick_;
    // The blank entry has no counterpart in entries_: its position equals the size of that list,
    // which is how OnDiameterClick tells it from a real diameter. The other boxes keep the shown
    // values as a start for the new one.
    nominalBox_->AddItem("");
    nominalBox_->setListIndex(nominalBox_->ListCount() - 1);
    nominalBox_->setText("");
    --ignoreDiameterClick_;
    ++filling_;
    // The bare name replaces the list text, so "7  Copper" is shown as "Copper" while the box is
    // disabled.
    typeBox_->setText(name);
    --filling_;
    typeBox_->setEnabled(false);
    SetTool("ToolAddNewDiameter", false);
    SetTool("ToolSave", true);
    SetTool("ToolCancel", true);
    nominalBox_->SetFocus();
}

void PipeLibraryWindow::EndAdding()
{
    if (!adding_) return;
    if (recordChanged_ && !ConfirmDiscard(-2)) return;
    LeaveAddMode();
    // The slot is dropped, so ShowCurrent goes to the first diameter of the type.
    slot_ = 0;
    ShowCurrent();
}

// Resets the mode, the tools and the edits but draws nothing; callers refill the list and the
// boxes themselves. It has to run before that drawing, since DrawRecord leaves the type text alone
// while adding_ is set.
void PipeLibraryWindow::LeaveAddMode()
{
    adding_ = false;
    typeBox_->setEnabled(true);
    SetTool("ToolSave", true);
    SetTool("ToolAddNewDiameter", true);
    SetTool("ToolCancel", false);
    recordChanged_ = false;
    ClearEdits();
    values_.ForgetNominal();
}

bool PipeLibraryWindow::WriteCandidate(const PipeLibrary& candidate)
{
    // Without a write link the save counts as done, and just the libraries in memory are updated.
    const FileResult r = ctx_.links.writeLibrary ? ctx_.links.writeLibrary(candidate) : FileResult{true, 0, {}};
    if (!r) {
        Say("An error occurred while trying to save the pipe library.  PIPE.DAT was not changed.",
            MessageIcon::Exclamation, "Save Pipe Library Error");
        return false;
    }
    // One truth: the file, the window and the other windows agree from now on.
    work_ = candidate;
    ctx_.shared = candidate;
    return true;
}

void PipeLibraryWindow::Save(bool confirmed)
{
    // The check sees whether a diameter is being added, whether one is shown and whether the list
    // is empty, and it comes before the question, so a save that cannot go through is never
    // confirmed first.
    const LibrarySaveRefusal refusal = values_.SaveRefusal(adding_, slot_ >= 1, entries_.empty());
    if (refusal != LibrarySaveRefusal::None) {
        const std::string message(LibrarySaveMessage(refusal));
        if (IsLibraryInputDataError(refusal)) {
            Say(message, MessageIcon::Information, kInputError);
        } else {
            // These refusals send the user back to the nominal diameter, while input data errors
            // leave the focus where it is.
            Say(message);
            nominalBox_->SetFocus();
        }
        return;
    }
    if (!confirmed) {
        const MsgResult r =
            ctx_.dialogs.msgBox(kConfirmSave, MsgButtons::YesNo, MessageIcon::Question, "Confirm Pipe Database Save");
        if (r != MsgResult::Yes) {
            SetTool("ToolCopyPipe", false);
            return;
        }
    }
    // The changes go into a candidate, so a failed write leaves the copy, the edits and add mode
    // untouched and the user can try again.
    PipeLibrary candidate = work_;
    int shownSlot = slot_;
    if (adding_) {
        // The new diameter starts from the values shown, with every box as it holds now.
        StoreInto(candidate, 0);  // name and C value
        // The diameter shown supplies what was not typed; with slot 0 there is none, and an empty
        // entry is used.
        const PipeDiameterEntry shown =
            slot_ >= 1 ? work_[type_].Diameters[static_cast<std::size_t>(slot_)] : PipeDiameterEntry{};
        PipeDiameterEntry entry = values_.NewDiameter(shown, slot_);
        entry.NominalDiameter = values_.NewNominalInch();
        // The insert can land anywhere and move others up: with 4, 6 and 8 in slots 1 to 3, a new
        // 5 goes to slot 2 and the others to 3 and 4. The returned slot is therefore kept for
        // showing.
        shownSlot = InsertDiameterInOrder(candidate[type_], entry).slot;
    } else {
        StoreInto(candidate, slot_);
    }
    if (!WriteCandidate(candidate)) return;
    recordChanged_ = false;
    typeUndefined_ = false;
    ClearEdits();
    // Add mode ends before ShowCurrent, so the numbered type text is drawn again. LeaveAddMode is
    // not used here, as the edits have been cleared already.
    if (adding_) {
        adding_ = false;
        typeBox_->setEnabled(true);
        SetTool("ToolAddNewDiameter", true);
    }
    // After an insert the old number may hold another diameter, so the slot of the new one
    // replaces it.
    slot_ = shownSlot;
    ShowCurrent();
    if (slot_ >= 1) SetTool("ToolCancel", false);  // a diameter of the list is shown
}

void PipeLibraryWindow::CopyPipe()
{
    // The name is needed up front because the copy brings over diameters and the C value but no
    // name.
    if (Trim(typeBox_->Text()).empty()) {
        Say("You need to enter a name for the new pipe before you can copy from another pipe type.");
        return;
    }
    if (!ctx_.links.pickPipeToCopy) return;
    const std::optional<int> source = ctx_.links.pickPipeToCopy();
    // A cancelled choice, a source without a definition and the type itself all end the command
    // without a message.
    if (!source || !PipeTypeDefined(work_, *source) || *source == type_) return;
    const MsgResult r =
        ctx_.dialogs.msgBox(kConfirmSave, MsgButtons::YesNo, MessageIcon::Question, "Confirm Pipe Database Save");
    if (r != MsgResult::Yes) return;
    PipeLibrary candidate = work_;
    // The name is taken from the box because a new type has it nowhere else yet. CopyPipeDiameters
    // leaves it as set here.
    candidate[type_].Description = PipeNameFromBoxText(typeBox_->Text(), type_);
    CopyPipeDiameters(candidate, *source, type_);
    if (!WriteCandidate(candidate)) return;
    recordChanged_ = false;
    typeUndefined_ = false;
    // The copied record replaces the one an addition was meant for, so add mode ends without a
    // question, but only after the write has succeeded.
    adding_ = false;
    typeBox_->setEnabled(true);
    ClearEdits();
    // The former slot may be empty in the copied record, so the first diameter is shown.
    slot_ = 0;
    ShowCurrent();
    SetTool("ToolCopyPipe", false);
}

// Both name and index have to match, and anything else gives null. The neighbour lookup in
// OnKeyDown relies on that for a target that does not exist.
forms::TextBox* PipeLibraryWindow::Box(const std::string& name, int index) const
{
    auto it = byName_.find({name, index});
    return it == byName_.end() ? nullptr : it->second;
}

// Finds a unit selector by its exact control name, or gives null.
Dimso* PipeLibraryWindow::Selector(const std::string& name) const
{
    for (Dimso* d : selectors_)
        if (d->Name() == name) return d;
    return nullptr;
}

}  // namespace quella
