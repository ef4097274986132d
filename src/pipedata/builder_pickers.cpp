/*
 * Puts a small help button beside boxes of the two builder tabs and turns a click into a request
 * to the help service. Two constant tables say which buttons there are; Add walks one of them,
 * places a button for each entry whose box exists and binds its click to that entry. Click gathers
 * what the help needs and names this object as the receiver. The answer comes back through
 * ApplyHelpValue, which leaves the value with the window's rules and sends the window a command
 * instead of writing into a box itself.
 */
#include "pipedata/builder_pickers.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "pipedata/builder_tabs.h"
#include "pipedata/network_rules.h"
#include "pipedata/pipedata_window.h"
#include "platform/forms/buttons.h"
#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

constexpr int kButtonWidth = 180;

}  // namespace

// Buttons keep pointers to these entries, in Made and in their click handlers. The table is
// therefore a static that lives as long as the program, and it must not be changed or rebuilt once
// buttons exist.
const std::vector<BuilderPicker>& TreePickers()
{
    static const std::vector<BuilderPicker> p = {
        {"cmdTreeNetworkData", "TreeNetworkData", "", "", false},
        {"cmdTreeCrossMat", "EEPipeDataTreeCrossPipeMaterial", "txtCrossMaterila", "", true},
        {"cmdTreeCrossDia", "EEPipeDataTreeCrossPipeDiameter", "txtcrossdiameter", "txtCrossMaterila", true},
        {"cmdTreeCrossType", "EEPipeDataTreeCrossPipeType", "txtcrosstypegroup", "", false},
        {"cmdTreeBranchMat", "EEPipeDataTreeBranchPipeMaterial", "txtTreeBranchMaterial", "", true},
        {"cmdTreeBranchDia", "EEPipeDataTreeBranchPipeDiameter", "txtTreebranchdiameter", "txtTreeBranchMaterial",
         true},
        {"cmdTreeBranchType", "EEPipeDataTreeBranchPipeType", "txtTreeBranchTypeGroup", "", false},
        {"cmdTreeElevation", "EEPipeDataTreeElevation", "txtTreeElevation", "", false},
        {"cmdTreeKFactor", "EEPipeDataTreeKFactor", "txtTreeKFactor", "", true},
        {"cmdTreeAreaGroup", "EEPipeDataTreeAreaGroup", "txtTreeAreaGroup", "", false},
        {"cmdTreeSprinklerArea", "EEPipeDataTreeSprinklerArea", "txtTreeSprinklerArea", "", false},
        {"cmdTreeMaxBetBranch", "EEPipeDataTreeMaxSpaceBetBranches", "txtTreeMaxSpaceBetBranchs", "", false},
        {"cmdTreeMaxBetSprinkler", "EEPipeDataTreeMaxSpaceBetSprinklers", "txtTreeMaxSpaceBetSprinklers", "", false},
    };
    return p;
}

// An entry with an empty box name takes the second branch in Add, and Click then anchors the help
// at the button. A material name is what makes Click send the box's number and the material along.
const std::vector<BuilderPicker>& GridPickers()
{
    static const std::vector<BuilderPicker> p = {
        {"cmdGridNetworkData", "GridNetworkData", "", "", false},
        {"cmdGridPerimeterMat", "EEPipeDataGridPerimeterPipeMaterial", "txtPerimeterMaterila", "", true},
        {"cmdGridPerimeterDia", "EEPipeDataGridPerimeterPipeDiameter", "txtPerimeterDiameter", "txtPerimeterMaterila",
         true},
        {"cmdGridPerimeterType", "EEPipeDataGridPerimeterPipeType", "txtPerimeterTypeGroup", "", false},
        {"cmdGridBranchMat", "EEPipeDataGridBranchPipeMaterial", "txtGridBranchMaterial", "", true},
        {"cmdGridBranchDia", "EEPipeDataGridBranchPipeDiameter", "txtGridBranchDiameter", "txtGridBranchMaterial",
         true},
        {"cmdGridBranchType", "EEPipeDataGridBranchPipeType", "txtGridBranchTypeGroup", "", false},
        {"cmdGridElevation", "EEPipeDataGridElevation", "txtGridElevation", "", false},
        {"cmdGridKFactor", "EEPipeDataGridKFactor", "txtGridKFactor", "", true},
        {"cmdGridAreaGroup", "EEPipeDataGridAreaGroup", "txtGridAreaGroup", "", false},
        {"cmdGridSprinklerArea", "EEPipeDataGridSprinklerArea", "txtGridSprinklerArea", "", false},
    };
    return p;
}

std::string DiameterForHelp(const std::string& boxText, const std::string& decimalChar)
{
    // Blanks are cut first, so a box holding only blanks counts as empty, and a text that is no
    // number also goes out without its outer blanks.
    const std::string t = Trim(boxText);
    if (t.empty() || !IsNumeric(t, decimalChar)) return t;
    return FormatNumber(TextToDouble(t, decimalChar), "#0.####", decimalChar);
}

// Only keeps the references. BuilderTabs makes this object in its initializer list, before its
// boxes exist, so no button can be placed here.
BuilderPickers::BuilderPickers(PipeDataWindow& window, BuilderTabs& tabs) : window_(window), tabs_(tabs) {}

BuilderPickers::~BuilderPickers()
{
    // Each button goes before the frame it stands in.
    while (!buttons_.empty()) buttons_.pop_back();
}

forms::TextBox* BuilderPickers::Box(const char* name) const { return tabs_.FindBox(name); }

void BuilderPickers::AddTreeButtons() { Add(TreePickers(), "txtTreeBuilderNetWorkData"); }

void BuilderPickers::AddGridButtons() { Add(GridPickers(), "txtGridBuilderNetWorkData"); }

// The boxes and their selectors must already stand in their final places, because a button's
// position is worked out once from theirs and does not follow a later move.
void BuilderPickers::Add(const std::vector<BuilderPicker>& pickers, const char* networkBox)
{
    for (const BuilderPicker& p : pickers) {
        std::unique_ptr<forms::ImageButton> b;
        if (*p.box) {
            forms::TextBox* box = Box(p.box);
            // An entry whose box is not found gets no button, and Button returns null for its
            // name.
            if (!box) continue;
            // Right of the box, or of its units selector.
            const Dimso* selector = tabs_.SelectorOf(*box);
            const double right = selector ? selector->Left() + selector->Width() : box->Left() + box->Width();
            // The button shares the box's container, so the box's coordinates can be used for it
            // directly.
            b = std::make_unique<forms::ImageButton>(box->container(), p.button);
            // A pipe type box at 3880 with a width of 290 puts its button at 4180, and it ends at
            // 4360, inside the 4450 wide pipe frame.
            b->Move(right + 10, box->Top(), kButtonWidth, box->Height());
        } else {
            // The network data as a whole: at the head of the frame, above the letters.
            forms::TextBox* first = tabs_.FindBox(networkBox, 0);
            if (!first) continue;
            b = std::make_unique<forms::ImageButton>(first->container(), p.button);
            // With the box height of 285 the button ends at 485, just above the letter labels,
            // which begin at 510.
            b->Move(90, 200, kButtonWidth, first->Height());
        }
        b->setCaption("?");
        // Lists show a down arrow, help texts a question mark.
        b->setPicture(QApplication::style()
                          ->standardIcon(p.list ? QStyle::SP_ArrowDown : QStyle::SP_MessageBoxQuestion)
                          .pixmap(12, 12));
        // Without the help windows there is nothing to open.
        b->setEnabled(window_.links().help != nullptr);
        b->setVisible(true);
        // The handler holds the address of the static table's entry, not of a local copy, so it
        // stays valid after this loop.
        b->Click += [this, picker = &p] { Click(*picker); };
        buttons_.push_back({&p, std::move(b)});
    }
}

// Finds a button by the name in its table entry; null when no such button was made.
forms::ImageButton* BuilderPickers::Button(const std::string& name) const
{
    for (const Made& m : buttons_)
        if (name == m.picker->button) return m.button.get();
    return nullptr;
}

// Sends one request and returns without a value; a picked value arrives through ApplyHelpValue,
// and the request carries the key and box name that identify it there.
void BuilderPickers::Click(const BuilderPicker& p)
{
    HelpService* help = window_.links().help;
    // Checked again on the click itself, since the link is read afresh here and Button's caller
    // can run Click without the enabled state.
    if (!help) return;
    HelpRequest r;
    r.key = p.key;
    r.reply = this;
    r.boxName = p.box;
    forms::TextBox* box = *p.box ? Box(p.box) : nullptr;
    // Without a material name the request's text stays as HelpRequest makes it; the help then gets
    // the topic key and the place, but not the box's content.
    if (*p.material && box) {
        // The diameter list compares the pick with this and lists the material's diameters.
        r.text = DiameterForHelp(box->Text(), window_.state().DecimalChar);
        if (forms::TextBox* material = Box(p.material)) r.materialText = material->Text();
    }
    // The window goes below the box; the network-data help below its button.
    const forms::Control* anchor = box ? static_cast<forms::Control*>(box) : Button(p.button);
    // The position is given in screen coordinates, because the help window does not stand inside
    // this frame. With no widget the anchor fields keep their defaults.
    if (QWidget* w = anchor ? anchor->widget() : nullptr) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        r.anchorLeft = at.x();
        r.anchorTop = at.y();
        r.anchorWidth = w->width();
        r.anchorHeight = w->height();
    }
    help->Request(r);
}

void BuilderPickers::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    // A list or calculator that outlived the window writes nothing into its boxes.
    if (!window_.IsOpen()) return;
    // The value has to be left with the rules before the command goes out, because the command is
    // only a name and carries no value of its own.
    window_.Rules().SetHelpReturn({request.key, value, 0, 0});
    window_.SendCommand("UpdateEEPipeDataFromHelpWindow");
}

// Gives the unit the box's selector shows at the moment of the call; empty for a request without a
// box and for a box without a selector.
std::string BuilderPickers::ShownUnit(const HelpRequest& request) const
{
    forms::TextBox* box = request.boxName.empty() ? nullptr : tabs_.FindBox(request.boxName);
    const Dimso* selector = box ? tabs_.SelectorOf(*box) : nullptr;
    return selector ? selector->DimsoUnits() : std::string();
}

}  // namespace quella::pipedata
