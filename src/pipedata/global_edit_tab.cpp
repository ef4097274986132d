/*
 * Builds and runs the tab that changes, duplicates or deletes many pipes or nodes in one step. The
 * table kFields describes the seven value fields; Build turns it into controls registered by name,
 * and the handlers find them again by those names. An action commits the row being edited, reads
 * the boxes into a request, lets the edit functions work out new rows while questions go through
 * DialogAsker, and Finish puts the rows into the project. Pickers send requests to the help
 * service, whose answer comes back through ApplyHelpValue. While programmatic_ is set, the Change
 * handlers leave texts alone.
 */
#include "pipedata/global_edit_tab.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QApplication>
#include <QStyle>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/limit_on_leaving.h"
#include "pipedata/core/row_mapping.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "project/fixedtext.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/row_keys.h"
#include "project/row_units.h"
#include "project/textcodec.h"
#include "services/help_anchor.h"
#include "settings/ini_file_handler.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

constexpr forms::Color kGrey = 12632256;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;
// Rows stand 360 apart and boxes are 285 high, which leaves 75 between them; Build adds 60 more
// for the node rows.
constexpr double kRowStep = 360, kBoxH = 285;

}  // namespace

// One of the seven value fields: its check box, boxes, pickers and units.
struct GlobalEditTab::Field {
    // Besides naming the control, this text identifies the field: handlers compare it with
    // "chkGlobalNewElevation" and "chkGlobalNewStatus", and the label's name is cut from it. A
    // renamed check box must be changed in those places too.
    const char* check;
    const char* caption;
    const char* currentBox;
    const char* newBox;
    const char* currentPicker;
    const char* newPicker;        // "" for none
    const char* currentSelector;  // "" for no units
    const char* newSelector;
    // The quantity and the unit given to both selectors at the start. The base unit is also the
    // one the limits are written in and new values are converted to.
    const char* quantity;
    const char* base;
    const char* unitsHint;  // "" for the selector's unit
    RowFieldKind kind;
    FieldLimits limits;  // in the base unit
    // Whether leaving a box raises a value below the minimum; the elevation and the sprinkler area
    // ask for it. A NodeValue field without it is the status, whose boxes Build locks.
    bool minimumCheck;
    // The keys sent with a help request. ListFor finds a number field by its current key, so this
    // text must match the one tested there.
    const char* currentKey;
    const char* newKey;
    // False places the field in the pipe frame, true in the node frame; OnScope uses it to enable
    // the check boxes of one frame only.
    bool node;
    std::optional<UnitColumn> column;  // the rows' column of the value, for its pictures
};

namespace {
using F = RowFieldKind;
}  // namespace

// The order matters: PipeRequest reads entries 0 to 3, NodeRequest 4 to 6, and ListFor takes entry
// 5 as the K-factor. A field inserted or moved needs those indexes changed. The table is static,
// so handlers may keep references to its entries for as long as the controls live.
static const GlobalEditTab::Field kFields[] = {
    {"chkGlobalNewMaterial",
     "Material",
     "txtGlobalCurrentMaterial",
     "txtGlobalNewMaterial",
     "cmdGlobaCurrentMaterial",
     "cmdGlobalNewMaterial",
     "",
     "",
     "",
     "",
     "None",
     F::Material,
     {1, 50, 0},
     false,
     "GlobalCurrentMaterial",
     "GlobalNewMaterial",
     false,
     std::nullopt},
    {"chkGlobalNewDiameter",
     "Diameter",
     "txtGlobalCurrentDiameter",
     "txtGlobalNewDiameter",
     "cmdGlobalCurrentDiameter",
     "",
     "dimsoGlobalCurrentDiameter",
     "dimsoGlobalNewDiameter",
     "Fine_Length",
     "inch",
     "Inch",
     F::Diameter,
     {0, 32, 3},
     false,
     "GlobalCurrentDiameter",
     "",
     false,
     UnitColumn::Diameter},
    {"chkGlobalNewLength",
     "Length",
     "txtGlobalCurrentLength",
     "txtGlobalNewLength",
     "cmdGlobalCurrentLength",
     "",
     "dimsoGlobalCurrentLength",
     "dimsoGlobalNewLength",
     "Length",
     "ft",
     "Feet",
     F::Length,
     {0, 9999.99f, 2},
     false,
     "GlobalCurrentLength",
     "",
     false,
     UnitColumn::Length},
    {"chkGlobalNewStatus",
     "Status",
     "txtGlobalCurrentStatus",
     "txtGlobalNewStatus",
     "cmdGlobalCurrentStatus",
     "cmdGlobalNewStatus",
     "",
     "",
     "",
     "",
     "None",
     F::NodeValue,
     {0, 0, 0},
     false,
     "GlobalCurrentStatus",
     "GlobalNewStatus",
     false,
     std::nullopt},
    {"chkGlobalNewElevation",
     "Elevation",
     "txtGlobalCurrentElevation",
     "txtGlobalNewElevation",
     "cmdGlobalCurrentElevation",
     "",
     "dimsoGlobalCurrentElevation",
     "dimsoGlobalNewElevation",
     "Length",
     "ft",
     "Feet",
     F::NodeValue,
     {-3276.5f, 3276.5f, 1},
     true,
     "GlobalCurrentElevation",
     "",
     true,
     UnitColumn::Elevation},
    {"chkGlobalNewKFactor",
     "K-Factor",
     "txtGlobalCurrentKFactor",
     "txtGlobalNewKFactor",
     "cmdGlobalCurrentKFactor",
     "cmdGlobalNewKFactor",
     "dimsoGlobalCurrentKFactor",
     "dimsoGlobalNewKFactor",
     "K_Factor",
     "K",
     "",
     F::KFactor,
     {0, 326.99f, 2},
     false,
     "GlobalCurrentKFactor",
     "GlobalNewKFactor",
     true,
     UnitColumn::KFactor},
    {"chkGlobalNewSprkArea",
     "Sprk Area",
     "txtGlobalCurrentSprkArea",
     "txtGlobalNewSprkArea",
     "cmdGlobalCurrentSprkArea",
     "cmdGlobalNewSprkArea",
     "dimsoGlobalCurrentSprkArea",
     "dimsoGlobalNewSprkArea",
     "Area",
     "ft²",
     "Feet²",
     F::NodeValue,
     {0, 3276.5f, 1},
     true,
     "GlobalCurrentSprkArea",
     "GlobalNewSprkArea",
     true,
     UnitColumn::SprinklerArea},
};

// A null units module is allowed: no selectors are then made, and the boxes work in the base
// units.
GlobalEditTab::GlobalEditTab(PipeDataWindow& window, ProfileAccessorBase& settings, DimsoModule* units)
    : w_(window), settings_(settings), units_(units)
{
    Build();
}

GlobalEditTab::~GlobalEditTab()
{
    // Controls before their containers: the last made first.
    while (!owned_.empty()) owned_.pop_back();
}

// The cast is not checked, so the name must belong to a control of type T. An unknown name makes
// at() throw std::out_of_range instead of giving a null reference.
template <typename T>
static T& Find(const std::map<std::string, forms::Control*>& m, const std::string& name)
{
    return *static_cast<T*>(m.at(name));
}

forms::TextBox& GlobalEditTab::Box(const std::string& n) const { return Find<forms::TextBox>(byName_, n); }
forms::OptionButton& GlobalEditTab::Option(const std::string& n) const { return Find<forms::OptionButton>(byName_, n); }
forms::CheckBox& GlobalEditTab::Check(const std::string& n) const { return Find<forms::CheckBox>(byName_, n); }
forms::CommandButton& GlobalEditTab::Button(const std::string& n) const
{
    return Find<forms::CommandButton>(byName_, n);
}
// The range pickers have the same name in both frames and differ by index, 1 for pipes and 2 for
// nodes. Index 2 looks up "cmdGlobalEditNodeFrom#2"; index 0 looks up the plain name.
forms::ImageButton& GlobalEditTab::Picker(const std::string& n, int index) const
{
    return Find<forms::ImageButton>(byName_, index ? n + "#" + std::to_string(index) : n);
}
void GlobalEditTab::ShowUnitSystem(int unitSystem)
{
    for (const Field& f : kFields)
        for (const char* s : {f.currentSelector, f.newSelector})
            if (Dimso* d = *s ? Selector(s) : nullptr) d->ConvertGroup(unitSystem);
    // Comes after the selectors have changed, because the total is written in the unit of the new
    // sprinkler area's selector.
    RefreshTotalSprinklerArea();
}

// Returns null for a name that is not registered, unlike Find, because selectors are missing when
// there is no units module. Callers must test the result.
Dimso* GlobalEditTab::Selector(const std::string& n) const
{
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : static_cast<Dimso*>(it->second);
}

// The order of creation matters: a frame comes before what stands in it, and a box before its
// selector, which looks the box up by name. The destructor relies on the same order when it
// removes the last control first.
void GlobalEditTab::Build()
{
    forms::Container& page = w_.GlobalEditPage();
    auto add = [this](auto ptr, double l, double t, double wd, double h) {
        auto* raw = ptr.get();
        raw->Move(l, t, wd, h);
        raw->setVisible(true);
        // The index goes into the key only when it is above 0. Two controls with an equal key
        // would share one map entry, and the later one would hide the earlier from every lookup.
        const std::string key = raw->Index() > 0 ? raw->Name() + "#" + std::to_string(raw->Index()) : raw->Name();
        byName_[key] = raw;
        // owned_ takes over the control, while byName_ and the returned pointer only refer to it.
        // The raw pointer was taken first because ptr is empty after the move.
        owned_.push_back(std::move(ptr));
        return raw;
    };
    auto frame = [&](forms::Container& in, const char* name, const char* caption, double l, double t, double wd,
                     double h) {
        auto* f = add(std::make_unique<forms::Frame>(in, name), l, t, wd, h);
        f->setCaption(caption);
        return f;
    };
    auto label = [&](forms::Container& in, const std::string& name, const char* caption, double l, double t,
                     double wd) {
        // Lowered by 30 with a height of 225, the label sits in the middle of a box row: 30 + 225
        // + 30 = 285.
        auto* lb = add(std::make_unique<forms::Label>(in, name), l, t + 30, wd, 225);
        lb->setCaption(caption);
        return lb;
    };
    auto box = [&](forms::Container& in, const char* name, double l, double t, double wd, const Field* f, int role) {
        auto* b = add(std::make_unique<forms::TextBox>(in, name), l, t, wd, kBoxH);
        WireBox(*b, f, role);
        return b;
    };
    auto picker = [&](forms::Container& in, const char* name, int index, double l, double t) {
        auto* b = add(std::make_unique<forms::ImageButton>(in, name, index), l, t, 240, kBoxH);
        b->setCaption("?");
        // Lists show a down arrow, help texts a question mark.
        const std::string n = name;
        const bool text = n == "cmdGlobalEditNodeFrom" || n == "cmdGlobalEditNodeTo" || n == "cmdGlobalNewSprkArea" ||
                          n.find("CurrentValues") != std::string::npos;
        b->setPicture(QApplication::style()
                          ->standardIcon(text ? QStyle::SP_MessageBoxQuestion : QStyle::SP_ArrowDown)
                          .pixmap(12, 12));
        // The pickers need the help windows; without a service they stay disabled.
        if (!w_.links().help) b->setEnabled(false);
        return b;
    };
    auto selector = [&](forms::Container& in, const char* name, const Field& f, double l, double t,
                        const char* boxName) {
        // Without a units module, or for a field without units, no selector is made and none is
        // registered.
        if (!units_ || !*name) return;
        auto d = std::make_unique<Dimso>(in, name, *units_);
        d->setDimsoName(f.quantity);
        d->setDimsoUnits(f.base);
        // The selector re-expresses its box's value when its unit changes.
        d->AddhWnd(Box(boxName));
        // The selector reads numbers with a period: in a comma locale the box's
        // number is converted here, read as the locale writes it.
        d->BeforeChange += [this, boxName, dp = d.get()](const std::string& units, bool) {
            // The two members carry a converted number from here to the box's Change handler,
            // which puts it in place of the text the selector writes. They are emptied first, so
            // that the early return below leaves nothing from an earlier change behind.
            convertedBox_ = nullptr;
            convertedText_.clear();
            const std::string& dc = w_.state().DecimalChar;
            forms::TextBox& b = Box(boxName);
            const std::string t = Trim(b.Text());
            // Only a number such as "2,5" in a comma locale goes on. "25" and "2.5" are left to
            // the selector, which can read them itself.
            if (dc != "," || t.find(',') == std::string::npos || t.find('.') != std::string::npos || !IsNumeric(t, dc))
                return;
            // As the Single the edit stores: no digits of the conversion's rounding.
            const double v = dp->ConvertValue(dp->DimsoName(), dp->DimsoUnits(), units, TextToDouble(t, dc));
            convertedText_ = SingleToText(static_cast<float>(v), dc);
            convertedBox_ = &b;
        };
        d->AfterChange += [this, boxName, &f](const std::string&, bool) {
            // The conversion is over; a text left here would replace the next thing typed into
            // this box.
            convertedBox_ = nullptr;
            convertedText_.clear();
            forms::TextBox& b = Box(boxName);
            if (b.hasFocus()) b.GotFocus();  // the hints in the new unit
            if (std::string(f.check) != "chkGlobalNewElevation") RefreshTotalSprinklerArea();
        };
        add(std::move(d), l, t, 480, kBoxH);
    };
    auto option = [&](forms::Container& in, const char* name, const char* caption, double l, double t, double wd) {
        auto* o = add(std::make_unique<forms::OptionButton>(in, name), l, t, wd, kBoxH);
        o->setCaption(caption);
        o->Click += [this, n = std::string(name)] { OnScope(n); };
        return o;
    };
    auto button = [&](forms::Container& in, const char* name, const char* caption, double l, double t,
                      std::function<void()> run) {
        auto* b = add(std::make_unique<forms::CommandButton>(in, name), l, t, 1035, 375);
        b->setCaption(caption);
        b->Click += std::move(run);
    };

    // One pass for the pipe frame and one for the node frame, which share their layout and differ
    // in control names, keys and fields.
    for (int frameNo = 0; frameNo < 2; ++frameNo) {
        const bool node = frameNo == 1;
        const double top = node ? 2820 : 60;
        forms::Frame& fr =
            *frame(page, node ? "famGlobalNode" : "famGlobalPipe", node ? "Node" : "Pipe", 60, top, 10940, 2700);
        const int index = node ? 2 : 1;
        // Scope options with their range and group boxes.
        option(fr, node ? "optGlobalEditAllNodes" : "optGlobalEditAllPipes", node ? "All Nodes" : "All Pipes", 120, 300,
               1800);
        option(fr, node ? "optGlobalEditNodeNode" : "optGlobalEditPipeNode", "Node", 120, 660, 1800);
        label(fr, node ? "lblNodeFrom" : "lblPipeFrom", "From No.", 360, 1000, 800);
        box(fr, node ? "txtGlobalEditNodeNodeFrom" : "txtGlobalEditPipeNodeFrom", 1180, 1000, 800, nullptr, 2);
        // Both frames send the same key. The empty box name makes OnPicker use the third argument
        // as the box for the answer, so the value still reaches the right frame, but the request
        // carries no current text.
        picker(fr, "cmdGlobalEditNodeFrom", index, 2000, 1000)->Click += [this, node] {
            OnPicker("EEPipeDataGlobalNodeFrom", "", node ? "txtGlobalEditNodeNodeFrom" : "txtGlobalEditPipeNodeFrom");
        };
        label(fr, node ? "lblNodeTo" : "lblPipeTo", "To No.", 360, 1360, 800);
        box(fr, node ? "txtGlobalEditNodeNodeTo" : "txtGlobalEditPipeNodeTo", 1180, 1360, 800, nullptr, 2);
        picker(fr, "cmdGlobalEditNodeTo", index, 2000, 1360)->Click += [this, node] {
            OnPicker("EEPipeDataGlobalNodeTo", "", node ? "txtGlobalEditNodeNodeTo" : "txtGlobalEditPipeNodeTo");
        };
        option(fr, node ? "optGlobalEditAreaGroup" : "optGlobalEditPipeTypeGroup",
               node ? "Area Group" : "Pipe Type Group", 120, 1760, 2000);
        const char* groupBox = node ? "txtGlobalEditAreaGroup" : "txtGlobalEditPipeTypeGroup";
        box(fr, groupBox, 1180, 2100, 800, nullptr, node ? 3 : 4);
        picker(fr, node ? "cmdGlobalEditAreaGroup" : "cmdGlobalEditPipeTypeGroup", 0, 2000, 2100)->Click +=
            [this, node, groupBox] {
                OnPicker(node ? "EEPipeDataGlobalNodeAreaGroup" : "EEPipeDataGlobalPipeTypeGroup", groupBox, groupBox);
            };

        forms::Frame& cur =
            *frame(fr, node ? "famNodeCurrentValues" : "famPipeCurrentValues", "Current Values", 2460, 180, 3900, 2450);
        // The anchor here is the picker itself. Pick accepts only text boxes, so a value sent back
        // for this request would change nothing.
        picker(cur, node ? "cmdNodeCurrentValues" : "cmdPipeCurrentValues", 0, 3600, 120)->Click += [this, node] {
            OnPicker(node ? "GlobalNodeCurrentValues" : "GlobalPipeCurrentValues", "",
                     node ? "cmdNodeCurrentValues" : "cmdPipeCurrentValues");
        };
        forms::Frame& nw =
            *frame(fr, node ? "famNodeNewValues" : "famPipeNewValues", "New Values", 7600, 180, 3240, 2450);
        button(fr, node ? "cmdNodeExecute" : "cmdPipeExecute", "Execute", 6450, 500,
               [this, node] { node ? ExecuteNodes() : ExecutePipes(); });
        button(fr, node ? "cmdNodeDuplicate" : "cmdPipeDuplicate", "Duplicate", 6450, 1100,
               [this, node] { node ? DuplicateNodes() : DuplicatePipes(); });
        button(fr, node ? "cmdNodeDelete" : "cmdPipeDelete", "Delete", 6450, 1700,
               [this, node] { node ? DeleteNodes() : DeletePipes(); });

        // The node rows start lower because the Absolute and Relative options take the place at
        // 300 in the new values frame.
        double rowTop = node ? 780 : 420;
        if (node) {
            option(nw, "optElevAbsolute", "Absolute", 120, 300, 1300);
            option(nw, "optElevRelative", "Relative", 1500, 300, 1300);
        }
        for (const Field& f : kFields) {
            if (f.node != node) continue;
            auto* chk = add(std::make_unique<forms::CheckBox>(cur, f.check), 120, rowTop, 1350, kBoxH);
            chk->setCaption(f.caption);
            chk->Click += [this, &f] { OnCheck(f); };
            // Role 0 marks the box with the value to look for and role 1, further down, the one
            // with the value to set. WireBox chooses the selector, limits and decimals by it.
            box(cur, f.currentBox, 1500, rowTop, 1300, &f, 0);
            selector(cur, f.currentSelector, f, 2820, rowTop, f.currentBox);
            picker(cur, f.currentPicker, 0, 3320, rowTop)->Click +=
                [this, &f] { OnPicker(f.currentKey, f.currentBox, f.currentBox); };
            // Named after its check box: the wording of the discharge type finds it.
            label(nw, "lbl" + std::string(f.check).substr(3), f.caption, 120, rowTop, 900);
            box(nw, f.newBox, 1050, rowTop, 1200, &f, 1);
            selector(nw, f.newSelector, f, 2270, rowTop, f.newBox);
            if (*f.newPicker) {
                picker(nw, f.newPicker, 0, 2770, rowTop)->Click +=
                    [this, &f] { OnPicker(f.newKey, f.newBox, f.newBox); };
            }
            // This pair of conditions is true for the status alone, since the other NodeValue
            // fields have a minimum check.
            if (f.kind == F::NodeValue && !f.minimumCheck) {
                Box(f.currentBox).setLocked(true);  // the status boxes: only the picker fills them
                Box(f.newBox).setLocked(true);
            }
            // Node rows advance by 420: from 780 the three fields stand at 780, 1200 and 1620, and
            // rowTop ends at 2040. The total label then goes to 2100, inside the frame's height of
            // 2450.
            rowTop += kRowStep + (node ? 60 : 0);
        }
        if (node) {
            total_ = add(std::make_unique<forms::Label>(nw, "lblTotalSprkArea"), 120, rowTop + 60, 3000, 225);
            total_->setFontBold(false);
            total_->setCaption("Total Sprk Area = ");
        }
    }
}

// Pass grey only for controls whose background should follow the state: white when enabled, grey
// when not.
void GlobalEditTab::SetEnabled(forms::Control& c, bool on, bool grey)
{
    c.setEnabled(on);
    if (grey) c.setBackColor(on ? ColorWhite : kGrey);
}

void GlobalEditTab::ResetGlobalEditTab()
{
    // The texts emptied below are not user input, so the Change handlers must not act on them.
    // Cleared again before the total is refreshed.
    programmatic_ = true;
    Option("optGlobalEditPipeTypeGroup").setValue(false);
    Option("optGlobalEditPipeNode").setValue(false);
    Option("optGlobalEditAllPipes").setValue(true);
    Option("optGlobalEditAreaGroup").setValue(false);
    Option("optGlobalEditNodeNode").setValue(false);
    Option("optGlobalEditAllNodes").setValue(true);
    // Called directly, so that the range boxes, group boxes and pickers follow the options whether
    // or not setting a value raised a Click.
    OnScope("optGlobalEditAllPipes");
    OnScope("optGlobalEditAllNodes");
    for (const char* n : {"txtGlobalEditPipeNodeFrom", "txtGlobalEditPipeNodeTo", "txtGlobalEditPipeTypeGroup",
                          "txtGlobalEditNodeNodeFrom", "txtGlobalEditNodeNodeTo", "txtGlobalEditAreaGroup"}) {
        Box(n).setText("");
        SetEnabled(Box(n), false, true);
    }
    // Both boxes of each field are emptied and disabled, and so are the selectors. The check boxes
    // are read here but not cleared; ShowOpened does that beforehand.
    for (const Field& f : kFields) {
        for (const char* n : {f.currentBox, f.newBox}) {
            Box(n).setText("");
            SetEnabled(Box(n), false, true);
        }
        for (const char* s : {f.currentSelector, f.newSelector})
            if (Dimso* d = *s ? Selector(s) : nullptr) d->setEnabled(false);
        // A current-value picker goes with its box.
        if (w_.links().help) Picker(f.currentPicker).setEnabled(Check(f.check).Value() == 1);
    }
    Option("optElevAbsolute").setEnabled(false);
    Option("optElevRelative").setEnabled(false);
    // A choice of Relative survives the reset. Absolute is set only when Relative is off, so one
    // of the two is on afterwards.
    if (!Option("optElevRelative").Value()) Option("optElevAbsolute").setValue(true);
    programmatic_ = false;
    RefreshTotalSprinklerArea();
}

void GlobalEditTab::ShowOpened()
{
    // The controls outlive the window's closing: what was ticked for the last
    // project is no criterion of the next.
    for (const Field& f : kFields) Check(f.check).setValue(0);
    // Set before the reset, which would otherwise keep a Relative chosen for the project before.
    Option("optElevAbsolute").setValue(true);
    ResetGlobalEditTab();
}

// Adapts one frame to its chosen option and leaves the other frame alone: the range boxes are open
// for a node range, the group box for a group, and neither for all.
void GlobalEditTab::OnScope(const std::string& option)
{
    // An option that is off has nothing to apply; without this return it would undo the state set
    // by the option that is on.
    if (!Option(option).Value()) return;
    const bool node =
        option == "optGlobalEditAllNodes" || option == "optGlobalEditNodeNode" || option == "optGlobalEditAreaGroup";
    const int index = node ? 2 : 1;
    const bool range = option == "optGlobalEditPipeNode" || option == "optGlobalEditNodeNode";
    const bool group = option == "optGlobalEditPipeTypeGroup" || option == "optGlobalEditAreaGroup";
    for (const char* n : {node ? "txtGlobalEditNodeNodeFrom" : "txtGlobalEditPipeNodeFrom",
                          node ? "txtGlobalEditNodeNodeTo" : "txtGlobalEditPipeNodeTo"})
        SetEnabled(Box(n), range, true);
    // Without a help service the pickers were disabled when built, and they must not be enabled
    // here.
    if (w_.links().help) {
        Picker("cmdGlobalEditNodeFrom", index).setEnabled(range);
        Picker("cmdGlobalEditNodeTo", index).setEnabled(range);
        Picker(node ? "cmdGlobalEditAreaGroup" : "cmdGlobalEditPipeTypeGroup").setEnabled(group);
    }
    SetEnabled(Box(node ? "txtGlobalEditAreaGroup" : "txtGlobalEditPipeTypeGroup"), group, true);
    for (const Field& f : kFields)
        if (f.node == node) Check(f.check).setEnabled(true);
}

void GlobalEditTab::OnCheck(const Field& f)
{
    const bool on = Check(f.check).Value() == 1;
    programmatic_ = true;
    // Clearing the tick also empties both boxes, so a value from earlier does not come back unseen
    // when the field is ticked again. Setting the tick leaves the texts alone.
    for (const char* n : {f.currentBox, f.newBox}) {
        if (!on) Box(n).setText("");
        SetEnabled(Box(n), on, true);
    }
    programmatic_ = false;
    // Only the current value's picker follows the tick. The one for the new value stays available,
    // because Pick ticks the field itself when a value is chosen there.
    if (w_.links().help) Picker(f.currentPicker).setEnabled(on);
    for (const char* s : {f.currentSelector, f.newSelector})
        if (Dimso* d = *s ? Selector(s) : nullptr) d->setEnabled(on);
    if (std::string(f.check) == "chkGlobalNewElevation") {
        Option("optElevAbsolute").setEnabled(on);
        Option("optElevRelative").setEnabled(on);
    }
}

// ---- the boxes

void GlobalEditTab::WireBox(forms::TextBox& box, const Field* f, int role)
{
    // role: 0 current, 1 new, 2 node range, 3 area group, 4 type group.
    auto* b = &box;
    const std::string dc = w_.state().DecimalChar;
    // The box's units selector when it shows another unit than the records'.
    auto otherUnit = [this, f, role]() -> Dimso* {
        // The range and group boxes come with a null field, so this test must stand before any use
        // of f.
        if (!f || role > 1) return nullptr;
        const char* sel = role == 0 ? f->currentSelector : f->newSelector;
        Dimso* d = *sel ? Selector(sel) : nullptr;
        return d && d->DimsoUnits() != f->base ? d : nullptr;
    };
    // In the unit shown, with the decimals the box keeps: those a coarser unit
    // needs to hold the field's own.
    auto limits = [this, f, role]() {
        // Worked out anew at each call, since the user can change the unit at any time. The
        // table's limits are copied, converted to the unit shown and never altered.
        FieldLimits l = f->limits;
        const char* sel = role == 0 ? f->currentSelector : f->newSelector;
        if (Dimso* d = *sel ? Selector(sel) : nullptr) {
            l.min = static_cast<float>(d->ConvertFrom(f->base, l.min));
            l.max = static_cast<float>(d->ConvertFrom(f->base, l.max));
            // The difference between the converted 1 and 0 gives the size of one base unit in the
            // shown unit, with any offset cancelled. For feet shown in metres it is 0.3048.
            l.decimals = DecimalsHoldingBasePrecision(static_cast<std::int16_t>(l.decimals),
                                                      d->ConvertFrom(f->base, 1.0) - d->ConvertFrom(f->base, 0.0));
        }
        // A current value keeps the decimals its list shows, so that a pick stays the value it was.
        if (role == 0 && f->column)
            l.decimals = std::max(l.decimals, static_cast<decltype(l.decimals)>(PictureDecimals(ShownOf(*f).picture)));
        return l;
    };
    auto context = [this, f, limits, otherUnit, role]() {
        // Built for each key, so that a change of unit or decimal character counts at once. Only
        // roles 0 and 1 reach the branch that reads f.
        RowKeyContext c;
        c.decimalChar = w_.state().DecimalChar;
        if (role == 3) {
            c.kind = RowFieldKind::AreaGroup;
        } else if (role == 4) {
            c.kind = RowFieldKind::PipeType;
            c.limits = {0, 10, 0};
        } else {
            c.kind = f->kind;
            c.limits = limits();
            // In another unit the keys take finer decimals than the box keeps; leaving rounds them.
            if (otherUnit() && c.limits.decimals > 0)
                c.limits.decimals = DecimalsTakenByKeys(static_cast<std::int16_t>(c.limits.decimals), true);
            c.materialText = "1";  // the tab's diameter and length need no material
            c.attributes = &w_.fieldAttributes();
        }
        return c;
    };
    auto setPanel = [this](int panel, const std::string& text) {
        if (w_.links().setPanelText) w_.links().setPanelText(panel, text);
    };
    b->GotFocus += [this, b, f, role, limits, otherUnit, setPanel, dc] {
        // Noted before the hints are written, so the window knows which box was last in use.
        w_.LastFocusedControl = b;
        // Both hints start bare and are filled in below where there is something to tell; the
        // status boxes keep the bare range.
        setPanel(2, "Range: ");
        setPanel(3, "Units: ");
        if (role == 3) {
            setPanel(2, "Range: Up to 6 characters");
        } else if (role == 2 || role == 4) {
            FieldAttribute a;
            a.Min = 0;
            a.Max = role == 2 ? 9999 : 10;
            setPanel(2, "Range: " + NumericRangeText(a, dc));
        } else if (f && std::string(f->check) != "chkGlobalNewStatus") {
            // The limits come already converted, so the range told is in the unit of the box and
            // not in the base unit.
            const FieldLimits l = limits();
            FieldAttribute a;
            a.Min = l.min;
            a.Max = l.max;
            a.Decimals = static_cast<std::int16_t>(l.decimals);
            setPanel(2, "Range: " + NumericRangeText(a, dc));
        }
        std::string units = "None";
        if (f && role <= 1) {
            units = f->unitsHint;
            // The unit shown is named: the word of the records' unit only while the box shows it.
            if (Dimso* other = otherUnit())
                units = other->DimsoUnits();
            else if (units.empty()) {
                // Reached only when the table gives no hint, which is the case for the K-factor:
                // its selector's unit is named, or the base unit when there is no selector.
                Dimso* d = Selector(role == 0 ? f->currentSelector : f->newSelector);
                units = d ? d->DimsoUnits() : f->base;
            }
        }
        setPanel(3, "Units: " + units);
    };
    b->LostFocus += [this, b, f, role, limits, otherUnit, setPanel, dc] {
        // An empty box is left alone, since reading it as 0 could raise it to a minimum the user
        // never asked for.
        if (f && role <= 1 && f->minimumCheck && !Trim(b->Text()).empty()) {
            const FieldLimits l = limits();
            // The empty third argument passes no maximum: leaving corrects only values that are
            // too low.
            if (const auto limit = formhelpers::ValueSetToLimit(TextToDouble(b->Text(), dc), l.min, {}, l.decimals)) {
                w_.dialogs().msgBox(limit->message);
                b->setText(SingleToText(static_cast<float>(limit->shown), dc));
                b->SetFocus();
                b->setSelStart(0);
                b->setSelLength(static_cast<int>(b->Text().size()));
                // The focus is back in the box, so its hints must stay and the rounding below is
                // skipped.
                return;
            }
        }
        // A value typed finer than the box keeps is rounded to it, never cut.
        if (f && otherUnit() && f->kind != F::Material && IsNumeric(Trim(b->Text()), dc)) {
            const double v = TextToDouble(Trim(b->Text()), dc);
            const double r = RoundToDecimals(v, limits().decimals);
            // Written only when rounding changes the number, so a text such as "2.50" is not
            // rewritten as "2.5". With two decimals kept, 3.048 becomes 3.05.
            if (r != v) b->setText(DoubleToText(r, dc));
        }
        setPanel(2, "Range: ");
        setPanel(3, "Units: ");
    };
    if (role == 2) return;  // node range boxes take any text
    if (role == 3 || role == 4) {
        // Group boxes: the key replaces the text from the caret on; the Change
        // keeps the last letters or digit.
        b->KeyPress += [b, role](int& key) {
            const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
            const bool digit = key >= '0' && key <= '9';
            // Backspace is let through before the selection is widened; otherwise it would delete
            // everything after the caret and not one character.
            if (key == kBackspace) return;
            if (role == 3 ? !letter : !digit) {
                key = 0;
                return;
            }
            // Selects from the caret to the end, so the key replaces that part. In "ABC" with the
            // caret after A, 3 - 1 = 2 characters are selected and typing X gives "AX".
            b->setSelLength(static_cast<int>(Utf8Length(b->Text())) - b->SelStart());
        };
    } else {
        b->KeyPress += [this, b, context](int& key) {
            // Copy, paste and cut arrive as the control codes 3, 22 and 24 and are left to the
            // box; 0 is a key already dropped.
            if (key == 0 || key == 3 || key == 22 || key == 24) return;
            const RowKeyContext c = context();
            const KeyOutcome out = FilterRowKey(c, BoxText{b->Text(), b->SelStart(), b->SelLength()}, key);
            // The box must not insert the character itself, because the filter has already worked
            // out the whole new text. The key is kept in typed for the message further down.
            const int typed = std::exchange(key, 0);
            // A fraction meant in a whole-number box is told as in the pipe rows; within a paste, with its word.
            if (out.verdict == KeyVerdict::Told && !b->Pasting()) {
                w_.dialogs().msgBox(out.message, MsgButtons::OK);
                return;
            }
            // Only for fields that take a number, and only after a refusal, is the user told about
            // the wrong decimal separator; whether decimals are taken at all goes along.
            if ((out.verdict == KeyVerdict::Refused || out.verdict == KeyVerdict::Told) && TakesNumber(c.kind))
                formhelpers::TellOtherSeparatorRefused(*b, typed, 0, c.limits.decimals > 0, c.decimalChar);
            // A K-factor word counts as accepted too. Every other verdict leaves the text as it
            // was, since the key is already 0.
            if (out.verdict != KeyVerdict::Accepted && out.verdict != KeyVerdict::KFactorWord) return;
            b->typeText(out.text, out.caret);
        };
    }
    // Delete does not pass through KeyPress, so it gets its own check against the same context;
    // setting the key to 0 cancels it.
    b->KeyDown += [b, context](int& key, int) {
        if (key == kDelete && !DeleteKeyAllowed(context(), BoxText{b->Text(), b->SelStart(), b->SelLength()})) key = 0;
    };
    b->Change += [this, b, role, dc] {
        // Texts set by code, including the one set at the end of this handler, would otherwise
        // start it again.
        if (programmatic_) return;
        const std::string t = b->Text();
        std::string next = t;
        // Keeps the end of the text, so typing goes on in a full box: "ABCDEFG" becomes "BCDEFG".
        if (role == 3 && Utf8Length(t) > 6) next = t.substr(t.size() - 6);
        // The type group keeps the last digit typed; 1 then 0 gives 10.
        if (role == 4 && t.size() > 1) next = t.substr(t.size() - 2) == "10" ? "10" : t.substr(t.size() - 1);
        // A conversion waiting for this very box wins over the text the selector wrote. Otherwise
        // the decimal character typed is turned into the locale's.
        if (role <= 1)
            next = convertedBox_ == b && !convertedText_.empty() ? convertedText_ : ChangeToRegionalDeciChar(t, dc);
        if (next != t) {
            programmatic_ = true;
            b->setText(next);
            // Replacing the text loses the caret, so it is put behind the last character for the
            // typing to go on.
            b->setSelStart(static_cast<int>(next.size()));
            programmatic_ = false;
        }
    };
}

// ---- pickers and the help service

std::vector<std::string> GlobalEditTab::ListFor(const std::string& key) const
{
    const Project& p = w_.project();
    const std::string& dc = w_.state().DecimalChar;
    // Only the scope of these requests is used below: a list offers the values found in the pipes
    // or nodes the user has chosen, not in the whole project.
    const PipeEditRequest pipe = PipeRequest();
    const NodeEditRequest node = NodeRequest();
    std::vector<std::string> out;
    // Each value as the rows show it, once.
    auto numbers = [&](const std::vector<float>& v) {
        // Uses the form of the field whose key is asked for, so a listed value reads as it does in
        // the rows and in the unit of its box.
        for (const Field& f : kFields)
            if (key == f.currentKey) out = ShownList(v, ShownOf(f), dc);
    };
    // The keys exclude each other, so one test at most fills the list. A key without a test, such
    // as one for a new value, gets an empty list.
    if (key == "GlobalCurrentMaterial")
        for (int m : CollectCurrentMaterials(p, pipe.scope, dc)) out.push_back(MaterialCodeText(m));
    if (key == "GlobalCurrentDiameter") numbers(CollectCurrentDiameters(p, pipe.scope, dc));
    if (key == "GlobalCurrentLength") numbers(CollectCurrentLengths(p, pipe.scope, dc));
    if (key == "GlobalCurrentStatus")
        for (int s : CollectCurrentStatuses(p, pipe.scope, dc)) out.push_back(StatusText(s));
    if (key == "GlobalCurrentElevation") numbers(CollectCurrentElevations(p, node.scope, dc));
    if (key == "GlobalCurrentKFactor") {
        // A number as the rows show it, the words as they are; each once.
        const ShownForm shown = ShownOf(kFields[5]);
        for (const std::string& k : SortOutKFactors(p, node.scope, dc)) {
            const std::string t = Trim(k);
            std::string item = IsNumeric(t, dc) ? ShownText(TextToDouble(t, dc), shown, dc) : t;
            // Compared after formatting: two different K-factors can read alike in the list, and
            // then only the first is kept.
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(std::move(item));
        }
    }
    if (key == "GlobalCurrentSprkArea") numbers(SortOutSprkAreas(p, node.scope, dc));
    if (key == "EEPipeDataGlobalPipeTypeGroup")
        for (int g : CollectPipeTypeGroups(p)) out.push_back(std::to_string(g));
    if (key == "EEPipeDataGlobalNodeAreaGroup") out = CollectAreaGroups(p);
    return out;
}

void GlobalEditTab::OnPicker(const std::string& key, const std::string& boxName, const std::string& anchor)
{
    HelpService* help = w_.links().help;
    if (!help) return;
    HelpRequest r;
    r.key = key;
    if (!boxName.empty()) r.text = Box(boxName).Text();
    r.items = ListFor(key);
    r.reply = this;
    // This name comes back with the answer and tells Pick where to write. The anchor stands in
    // when no box was named.
    r.boxName = boxName.empty() ? anchor : boxName;
    if (auto it = byName_.find(anchor); it != byName_.end()) {
        // The help window opens below the box, placed from its rectangle on the screen.
        AnchorHelpBelow(r, *it->second);
    }
    help->Request(r);
}

void GlobalEditTab::Pick(const std::string& boxName, const std::string& value)
{
    auto it = byName_.find(boxName);
    // Ignores a name that is not registered or belongs to another kind of control, which also
    // makes the cast below valid.
    if (it == byName_.end() || it->second->kind() != forms::ControlKind::TextBox) return;
    auto& box = *static_cast<forms::TextBox*>(it->second);
    // A new value picked before its field was ticked ticks it: the value is
    // taken, in sight, rather than lost in a greyed box.
    if (!box.Enabled())
        for (const Field& f : kFields)
            if (boxName == f.newBox && Check(f.check).Enabled() && Check(f.check).Value() == 0)
                Check(f.check).setValue(1);
    // Tested again because the tick above may have enabled the box. A box that is still disabled,
    // such as a range box outside its scope, takes nothing.
    if (!box.Enabled()) return;
    // The picked value is written just as it came, apart from the trimming, without the Change
    // rules for separators and length.
    programmatic_ = true;
    box.setText(Trim(value));
    programmatic_ = false;
    if (box.Visible()) box.SetFocus();
}

void GlobalEditTab::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    Pick(request.boxName, value);
}

void GlobalEditTab::HelpClosed(const HelpRequest& request)
{
    // The request may name a control that is disabled or hidden by now; the focus is then left
    // where it is.
    auto it = byName_.find(request.boxName);
    if (it != byName_.end() && it->second->Enabled() && it->second->Visible()) it->second->SetFocus();
}

// ---- the total

void GlobalEditTab::RefreshTotalSprinklerArea()
{
    if (!total_) return;
    const Project& p = w_.project();
    const double sum = TotalSprinklerArea(p, w_.state().DecimalChar);
    Dimso* d = Selector("dimsoGlobalNewSprkArea");
    // The sum is in square feet and is converted only for display. Without a selector it is shown
    // as it is, with ft² behind it.
    const double shown = d ? d->ConvertFrom("ft²", sum) : sum;
    const std::string unit = d ? d->DimsoUnits() : "ft²";
    const bool hose = BlankTrimmed(p.SystemData.PrimaryTypeOfDischarge) == "Hose";
    total_->setCaption(std::string(hose ? "Total Flow Area = " : "Total Sprk Area = ") +
                       FormatNumber(shown, "##0.0##", w_.state().DecimalChar) + " " + unit);
}

// ---- the steps

std::function<double(double)> GlobalEditTab::ToBase(const char* selector, const char* base) const
{
    Dimso* d = Selector(selector);
    // The result is then an empty function and not one that returns its argument, so it must be
    // tested before it is called: calling an empty std::function throws.
    if (!d) return {};
    std::string b = base;
    // The selector is asked at the time of the call, so its unit then counts and the control must
    // still exist. The base text is copied into the function.
    return [d, b](double v) { return d->ConvertTo(b, v); };
}

NumberField GlobalEditTab::NumberOf(const Field& f) const
{
    // The two boxes may show different units: the conversion to base uses the selector of the new
    // box, while the shown form comes from that of the current box.
    return NumberField{Check(f.check).Value() == 1, Box(f.currentBox).Text(), Box(f.newBox).Text(),
                       ToBase(f.newSelector, f.base), f.column ? ShownOf(f) : ShownForm{}};
}

ShownForm GlobalEditTab::ShownOf(const Field& f) const
{
    ShownForm u;
    // Without a selector there is no conversion function and otherUnit keeps its default; only the
    // picture may still be set below.
    if (Dimso* d = *f.currentSelector ? Selector(f.currentSelector) : nullptr) {
        u.otherUnit = d->DimsoUnits() != f.base;
        std::string base = f.base;
        u.fromBase = [d, base](double v) { return d->ConvertFrom(base, v); };
    }
    // The rows' pictures: converted in SI and in another unit.
    if (f.column) u.picture = RowPicture(*f.column, w_.state().UnitSystem != 0 || u.otherUnit);
    return u;
}

PipeEditRequest GlobalEditTab::PipeRequest() const
{
    PipeEditRequest r;
    if (Option("optGlobalEditPipeNode").Value())
        r.scope.kind = PipeScopeKind::NodeRange;
    else if (Option("optGlobalEditPipeTypeGroup").Value())
        r.scope.kind = PipeScopeKind::TypeGroup;
    else if (Option("optGlobalEditAllPipes").Value())
        r.scope.kind = PipeScopeKind::AllPipes;
    else
        r.scope.kind = PipeScopeKind::None;
    // The texts of all scopes are read whatever option is on; the kind set above says which of
    // them count.
    r.scope.from = Box("txtGlobalEditPipeNodeFrom").Text();
    r.scope.to = Box("txtGlobalEditPipeNodeTo").Text();
    r.scope.typeGroup = Box("txtGlobalEditPipeTypeGroup").Text();
    auto text = [this](const Field& f) {
        return TextField{Check(f.check).Value() == 1, Box(f.currentBox).Text(), Box(f.newBox).Text()};
    };
    auto number = [this](const Field& f) { return NumberOf(f); };
    // Material and status have no unit and go as plain text, while diameter and length carry their
    // conversions.
    r.material = text(kFields[0]);
    r.diameter = number(kFields[1]);
    r.length = number(kFields[2]);
    r.status = text(kFields[3]);
    return r;
}

NodeEditRequest GlobalEditTab::NodeRequest() const
{
    NodeEditRequest r;
    if (Option("optGlobalEditNodeNode").Value())
        r.scope.kind = NodeScopeKind::NodeRange;
    else if (Option("optGlobalEditAreaGroup").Value())
        r.scope.kind = NodeScopeKind::AreaGroup;
    else if (Option("optGlobalEditAllNodes").Value())
        r.scope.kind = NodeScopeKind::AllNodes;
    else
        r.scope.kind = NodeScopeKind::None;
    r.scope.from = Box("txtGlobalEditNodeNodeFrom").Text();
    r.scope.to = Box("txtGlobalEditNodeNodeTo").Text();
    r.scope.areaGroup = Box("txtGlobalEditAreaGroup").Text();
    auto number = [this](const Field& f) { return NumberOf(f); };
    r.elevation = number(kFields[4]);
    // Read whether or not the elevation is ticked; the tick itself travels inside r.elevation.
    r.relativeElevation = Option("optElevRelative").Value();
    r.kFactor = number(kFields[5]);
    r.sprkArea = number(kFields[6]);
    return r;
}

namespace {
// Passes the questions of an edit to the window's message boxes and returns the answer. It holds
// only a reference and lives for one step.
struct DialogAsker : GlobalEditAsker {
    DialogService& dialogs;
    explicit DialogAsker(DialogService& d) : dialogs(d) {}
    MsgResult Ask(const GlobalEditPrompt& p) override { return dialogs.msgBox(p.text, p.buttons, p.icon, p.title); }
};
}  // namespace

void GlobalEditTab::ExecutePipes()
{
    if (w_.IsLoading()) return;
    // Must come before the request is run: an entry still being edited would otherwise be missing
    // from the rows the step works on.
    w_.CommitCurrentRow();
    DialogAsker asker(w_.dialogs());
    // The rows come back in the result, not in the project; Finish decides whether they are taken
    // over. The fixed true stands where Bulk passes the user's deletion setting.
    GlobalEditResult r = ExecutePipeEdit(w_.project(), PipeRequest(), asker, {w_.state().DecimalChar, true});
    Finish(r, false);
}

void GlobalEditTab::ExecuteNodes()
{
    if (w_.IsLoading()) return;
    w_.CommitCurrentRow();
    DialogAsker asker(w_.dialogs());
    GlobalEditResult r = ExecuteNodeEdit(w_.project(), NodeRequest(), asker, {w_.state().DecimalChar, true});
    Finish(r, false);
}

// Serves Duplicate and Delete of both frames. The frame argument picks the scope that counts,
// although both are always read.
void GlobalEditTab::Bulk(GlobalEditFrame frame, bool duplicate)
{
    if (w_.IsLoading()) return;
    w_.CommitCurrentRow();
    BulkScope scope{frame, PipeRequest().scope, NodeRequest().scope};
    // The setting is read at each step, so a change works at once. When it is absent the default
    // of -1 counts as on.
    const GlobalEditContext ctx{w_.state().DecimalChar,
                                settings_.MyGetAppProfileInteger("Options", "ConfirmPipeDeletion", -1) != 0};
    DialogAsker asker(w_.dialogs());
    GlobalEditResult r =
        duplicate ? DuplicateInScope(w_.project(), scope, asker, ctx) : DeleteInScope(w_.project(), scope, asker, ctx);
    Finish(r, true);
}

// Takes the result as a changeable reference because the new rows are moved out of it; its row
// tables are not to be used afterwards.
void GlobalEditTab::Finish(GlobalEditResult& r, bool pipesAddedOrDeleted)
{
    // A step that was refused, cancelled or matched nothing ends here, before the project, the
    // changed mark or the window is touched.
    if (!r.changed) {
        // A message that ended the step sends the focus to its box.
        if (!r.prompts.empty() && !r.prompts.back().focusBox.empty()) {
            // Only the last prompt counts, as it is the one that ended the step. Its box may be
            // disabled by now, so that is checked before the focus moves.
            auto it = byName_.find(r.prompts.back().focusBox);
            if (it != byName_.end() && it->second->Enabled() && it->second->Visible()) it->second->SetFocus();
        }
        return;
    }
    Project& p = w_.project();
    // The entered rows and the calculation's rows are replaced together, since both tables come
    // from the same step and must keep matching.
    p.PipeDataRows = std::move(r.PipeDataRows);
    p.CalcPipeRows = std::move(r.CalcPipeRows);
    w_.state().InputsChanged = -1;
    // A value replaced leaves the network and the last calculation's tables as
    // they are: the report prints that run whole, noting that inputs changed.
    if (pipesAddedOrDeleted && w_.links().rebuildEngineTables) w_.links().rebuildEngineTables();
    // The refresh follows once the new rows are in the project; done earlier, the window and the
    // total would show the old ones. The total comes last and is summed again from the project.
    w_.GetTotalNumOfPipes();
    w_.ReloadRows();
    w_.RefreshNodeEditor(true);
    RefreshTotalSprinklerArea();
}

}  // namespace quella::pipedata
