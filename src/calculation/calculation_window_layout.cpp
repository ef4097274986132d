// The calculation window's controls: the three tabs as they are laid out, and
// the hooks that join each control to its handler.
#include "calculation/calculation_window.h"

#include "calculation/core/help_buttons.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/owned_controls.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/keys.h"

#include <algorithm>

namespace quella {

using calc::OptionSelector;
namespace field = calc::field;
namespace result = calc::result;

namespace {

// The results-grid selectors: name, quantity, unit stored with the window, Left when parked.
struct GridSelector {
    const char* name;
    const char* quantity;
    // An empty unit is not handed on: AddSelector skips setDimsoUnits for it, so the selector
    // keeps the unit that comes with its quantity.
    const char* unit;
    double parkedLeft;
};
// BuildSolutionTab walks this table once and pushes each entry into gridSelectors_ and
// gridParkedLeft_, so a position here is the index in both lists. Reordering the entries reorders
// those lists for whatever reads them by index.
constexpr GridSelector kGridSelectors[] = {
    {"dimsoElevation", "Length", "", 20500},
    {"dimsoFlowRate", "Volumetric_Flow", "", 20440},
    {"dimsoResidualPressure", "Pressure_Drop", "", 20440},
    {"dimsoSolDia", "Fine_Length", "inch", 20380},
    {"dimsoSolVelocity", "Velocity", "ft/sec", 20380},
    // The friction column is a loss per length: psi/ft, kPa/m.
    {"dimsoLoss", "Pressure_Rate", "", 20380},
    {"dimsoKFactor", "K_Factor", "", 20440},
};

}  // namespace

// ---------------------------------------------------------------------------
// Layout

forms::Label& CalculationWindow::AddLabel(forms::Container& on, const std::string& name, const std::string& caption,
                                          double l, double t, double w, double h)
{
    // The -1 means no array index. Every label gets it, so a label that has to be found again
    // needs a name of its own.
    return formhelpers::AddLabel(controls_, on, name, -1, caption, l, t, w, h);
}

forms::TextBox& CalculationWindow::AddBox(forms::Container& on, const std::string& name, int index, double l, double t,
                                          double w)
{
    // Boxes and selectors are both 315 high, so a box and a selector given the same top form one
    // even row.
    forms::TextBox& box = formhelpers::AddBox(controls_, on, name, index, l, t, w, 315);
    box.setAlignment(forms::Alignment::Right);
    return box;
}

Dimso& CalculationWindow::AddSelector(forms::Container& on, const std::string& name, const std::string& quantity,
                                      const std::string& unit, double l, double t, double w)
{
    auto& s = Add<Dimso>(on, name, ctx_.units);
    // The quantity is set before the unit, because a unit is chosen from within its quantity.
    s.setDimsoName(quantity);
    if (!unit.empty()) s.setDimsoUnits(unit);
    s.setControlStyle(1);
    // Automatic sizing is switched off before the Move, so that the width asked for is the one
    // that stays and the columns of selectors line up.
    s.setAutoSize(false);
    s.Move(l, t, w, 315);
    return s;
}

void CalculationWindow::AddOptionSelector(forms::Container& on, OptionSelector s, double l, double t, double w)
{
    // The pointer is filed under the enum value. Build dereferences an entry for each value below
    // OptionSelector::Count, so a new selector must be added by one of the page builders or that
    // loop meets a null pointer.
    selectors_[int(s)] = &AddSelector(on, SelectorName(s), SelectorQuantity(s), SelectorDesignUnit(s), l, t, w);
}

forms::PictureBox& CalculationWindow::AddHelp(forms::Container& on, const std::string& name, int index, double l,
                                              double t)
{
    auto& p = Add<forms::PictureBox>(on, name, index);
    p.setBorderStyle(0);
    p.Move(l, t, 240, 240);
    p.setTabStop(false);
    // Without a focus policy a click on the picture leaves the focus in the box being edited, so
    // the click itself does not set off that box's LostFocus.
    if (p.widget()) p.widget()->setFocusPolicy(Qt::NoFocus);
    helpPictures_.push_back(&p);
    // Pictures start switched off. Build then turns on those that do not depend on the mode or the
    // imbalance criterion; the rest wait for the options to be applied.
    SetHelpPictureEnabled(p, false);
    return p;
}

// Creates the controls first and joins the handlers last. The hooks look up help pictures by name
// and dereference boxes_, selectors_ and resultSelectors_, so all three page builders have to run
// before them. form_ must exist already; live_ is needed only once the Display button is clicked.
void CalculationWindow::Build()
{
    forms::Form& f = *form_;
    f.setCaption("Calculation");
    // With key preview the form's KeyDown and KeyPress also run for keys typed into a box. The
    // keyTyped_ mark set further down depends on this.
    f.setKeyPreview(true);
    // The same numbers size the two pictures below and stand in ViewWidth and ViewHeight, from
    // which LayoutToView measures growth. They have to change together, or the layout shifts at
    // the designed size.
    f.setClientSize(11595, 7440);

    viewPortBox_ = &Add<forms::PictureBox>(f, "View_Port");
    viewPortBox_->setBorderStyle(0);
    viewPortBox_->Move(0, 0, 11595, 7440);
    view_ = &Add<forms::PictureBox>(*viewPortBox_, "View");
    view_->setBorderStyle(0);
    view_->Move(0, 0, 11595, 7440);
    auto& hBar = Add<forms::ScrollBar>(f, "View_Hscr", forms::ScrollBar::Orientation::Horizontal);
    auto& vBar = Add<forms::ScrollBar>(f, "View_Vscr", forms::ScrollBar::Orientation::Vertical);
    auto& corner = Add<forms::PictureBox>(f, "View_Corner");
    corner.setBorderStyle(0);
    viewPort_ = std::make_unique<formhelpers::ViewPortForm>(f, *viewPortBox_, *view_, hBar, vBar, corner);
    // The callback is only registered here. It uses tabs_, grid_ and both buttons, which are
    // created further down, so it must not run before Build is done.
    viewPort_->setGrowing([this] { LayoutToView(); });

    tabs_ = &Add<forms::TabControl>(*view_, "SSTab1");
    tabs_->Move(120, 120, 11360, 6600);
    // Access letters on the tabs and the two buttons, clear of the main menu's
    // (F, E, P, R, T, W, H), so every command of the window has its key.
    tabs_->AddTab("C&alculation");
    tabs_->AddTab("Pipe &Sizing/Constraints");
    tabs_->AddTab("S&olution");
    // The page order is fixed elsewhere too: the Solution tab is shown as tab 2, and the help
    // context is counted from the tab's number.
    BuildCalculationTab(tabs_->page(0));
    BuildSizingTab(tabs_->page(1));
    BuildSolutionTab(tabs_->page(2));

    cmdCalculation_ = &Add<forms::CommandButton>(*view_, "cmdCalculation");
    cmdCalculation_->setCaption("&Calculate");
    cmdCalculation_->Move(120, 6870, 1500, 420);
    cmdDisplaying_ = &Add<forms::CommandButton>(*view_, "cmdDisplaying");
    cmdDisplaying_->setCaption("&Display");
    cmdDisplaying_->Move(1740, 6870, 1500, 420);
    auto& mailbox = AddLabel(*view_, "lblCommandDispatcher", "Command Dispatcher", 3400, 6900, 1800);
    mailbox.setVisible(false);

    // HookField dereferences every entry of boxes_, so each field below Count needs a box,
    // including the two inflow boxes that are never visible.
    for (int i = 0; i < field::Count; ++i) HookField(i);
    for (int i = 0; i < int(OptionSelector::Count); ++i)
        selectors_[static_cast<std::size_t>(i)]->AfterChange +=
            [this, i](const std::string&, bool) { OnSelectorChanged(static_cast<OptionSelector>(i)); };
    // A changed result unit redraws just its own box; the stored result is not touched.
    for (int r = 0; r < result::Count; ++r)
        resultSelectors_[static_cast<std::size_t>(r)]->AfterChange += [this, r](const std::string&, bool) {
            const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r)];
            // The conversion starts from the stored value in its base unit and not from the text
            // on show, so switching units back and forth adds no rounding error.
            const double shown = resultSelectors_[static_cast<std::size_t>(r)]->ConvertFrom(
                d.baseUnit, calc::ResultValue(ctx_.project.CalculationData, r));
            SetBoxText(*results_[static_cast<std::size_t>(r)],
                       calc::ResultTextAtDisplayPrecision(r, shown, ctx_.state.DecimalChar));
        };
    for (Dimso* g : gridSelectors_)
        g->AfterChange += [this](const std::string&, bool) {
            // With seven grid selectors, a switch of the whole unit system could redraw the grid
            // seven times. A count above 0 holds these redraws back, and the code that raised it
            // draws once when it has finished.
            if (gridBatch_ == 0) RenderGrid();
        };
    // The Click handlers below keep a reference to h, so the table behind HelpPictures must live
    // at least as long as this window's controls.
    for (const calc::HelpPicture& h : calc::HelpPictures()) {
        // The pictures of the mode's and the criterion's boxes follow the options; the others are always on.
        const std::string name = h.picture;
        // The match is by control name. A new picture that should follow the options must be added
        // to this list, otherwise it is switched on here for good.
        const bool follows = name == "cmdMinHMDResPress" || name == "cmdMinDesiredDensity" ||
                             name == "cmdInflowResidualPressure1" || name == "cmdMaxNodePressImbalance" ||
                             name == "cmdAverageNodalPressure";
        // An array picture is walked from 0 to 10, one for each type group. A single picture runs
        // from -1 to -1, which is exactly one pass with the index that means no array.
        for (int index = h.array ? 0 : -1; index <= (h.array ? 10 : -1); ++index) {
            forms::PictureBox& pic = HelpPicture(h.picture, index);
            if (!follows) SetHelpPictureEnabled(pic, true);
            pic.Click += [this, &h, &pic, index] {
                // The state is asked for at the moment of the click, so a picture switched off by
                // the current mode opens no help even if the click still arrives.
                if (pic.Enabled()) OnHelpClick(h, index);
            };
        }
    }

    f.Load += [this] { OnLoad(); };
    f.Activate += [this] { OnActivate(); };
    f.Deactivate += [this] { OnDeactivate(); };
    // The arguments of QueryUnload and Unload are not passed on, so the handlers cannot use them
    // to hold the window open.
    f.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    f.Unload += [this](int&) { OnUnload(); };
    f.KeyDown += [this](int& key, int shift) { OnKeyDown(key, shift); };
    // Every key typed in the window is the user's; the next box change takes it up.
    f.KeyPress += [this](int&) { keyTyped_ = true; };
    // The callbacks in the context are optional. Here and in the handlers below each one is tested
    // before it is called.
    f.KeyUp += [this](int& key, int shift) {
        if (ctx_.forwardKeyUp) ctx_.forwardKeyUp(key, shift);
    };
    // The view port follows the window's resize by itself (formhelpers/viewport_form.h).
    f.MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.popupBand) ctx_.popupBand("Project");
    };
    // The picture lies over the form and gets the mouse presses made on it, so the popup menu is
    // hooked here as well as on the form and on the tab control.
    view_->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.popupBand) ctx_.popupBand("Project");
    };

    tabs_->TabClick += [this](int) {
        // The tab is read from the control and the event's own argument is left unused. Tabs 0, 1
        // and 2 give the help contexts 22, 23 and 24.
        const int t = tabs_->Tab();
        if (t >= 0 && t <= 2 && ctx_.setHelpContext) ctx_.setHelpContext(22 + t);
    };
    // The keyboard way to the same popup: the menu key or Shift+F10, written as F1 + 9 because the
    // function keys are numbered in sequence. The shift state must match exactly, so
    // Ctrl+Shift+F10 does not count. The key is set to 0 once used, so that it is not handled
    // again.
    tabs_->KeyDown += [this](int& key, int shift) {
        const bool menuKey =
            key == forms::Key::Apps || (key == forms::Key::F1 + 9 && shift == forms::ShiftState::Shift);
        if (menuKey && ctx_.popupBand) {
            ctx_.popupBand("Project");
            key = 0;
        }
    };
    tabs_->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.popupBand) ctx_.popupBand("Project");
    };

    cmdCalculation_->Click += [this] { ClickCalculate(); };
    cmdDisplaying_->Click += [this] { live_->Open(); };
}

// The designed sizes: the picture, the tab control and the results grid.
namespace {
// These repeat the sizes given in Build and BuildSolutionTab and must stay equal to them. If they
// differ, the first layout moves controls although the window has not grown.
constexpr double ViewWidth = 11595, ViewHeight = 7440;
constexpr double TabsWidth = 11360, TabsHeight = 6600;
constexpr double GridWidth = 11100, GridHeight = 3300;
constexpr double ButtonsTop = 6870;
}  // namespace

// Works from the designed sizes and never from the current ones, so repeated calls do not add up.
// For a view of 12595 by 8440, dw and dh are both 1000: the tabs become 12360 by 7600, the grid
// 12100 by 4300, and the buttons move from 6870 to 7870.
void CalculationWindow::LayoutToView()
{
    // A larger window gives its room to the tabs and, on the results tab, to the grid.
    const double dw = std::max(0.0, view_->Width() - ViewWidth);
    // A view smaller than designed gives 0 and not a negative amount, so the controls keep their
    // designed size and the scroll bars take over.
    const double dh = std::max(0.0, view_->Height() - ViewHeight);
    tabs_->Move(120, 120, TabsWidth + dw, TabsHeight + dh);
    cmdCalculation_->setTop(ButtonsTop + dh);
    cmdDisplaying_->setTop(ButtonsTop + dh);
    grid_->Move(120, 120, GridWidth + dw, GridHeight + dh);
    // The second member is the top recorded when the page was built, so the shift is always taken
    // from the design.
    for (const auto& [control, top] : belowGrid_) control->setTop(top + dh);
    // Last, because the columns are fitted to the width the grid has just been given.
    FitGridColumns();
}

void CalculationWindow::BuildCalculationTab(forms::Container& page)
{
    AddLabel(page, "Label1", "Calculation Comment:", 240, 300, 2300);
    comment_ = &Add<forms::TextBox>(page, "txtCalculationComment");
    comment_->Move(2600, 260, 8300, 315);
    // A paste keeps the characters that fit, as typing stops at the limit.
    comment_->setMaxLength(ctx_.fieldAttributes[TextField::CalculationComment].MaxLength);
    // ClearHints comes before the status panels are written; the other way round it would wipe the
    // new hints.
    comment_->GotFocus += [this] {
        formhelpers::HighlightFocusedField(*comment_, ctx_.fieldColors, ctx_.screen);
        ClearHints();
        if (ctx_.setStatusPanel) {
            ctx_.setStatusPanel(2, TextLengthHint(ctx_.fieldAttributes[TextField::CalculationComment]));
            ctx_.setStatusPanel(3, "Units: Text");
        }
    };
    comment_->KeyPress += [this](int& key) {
        formhelpers::FilterTextKeyPress(key, *comment_, ctx_.fieldAttributes[TextField::CalculationComment]);
    };
    comment_->LostFocus += [this] {
        formhelpers::RestoreFieldColors(*comment_, ctx_.fieldColors);
        ClearHints();
    };
    comment_->setPasteHook([this](const std::string& text, int start, int length,
                                  const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        // Pasted characters go through the same filter as typed ones. If the filter turns one
        // down, r is empty and the whole paste is refused, so no partial text gets in.
        const auto r = TypeAllOrNothing({text, start, length}, pasted, [&](int& key, const KeyBox& kb) {
            FilterTextKeyPress(key, kb, ctx_.fieldAttributes[TextField::CalculationComment]);
        });
        if (!r) return std::nullopt;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
    comment_->Change += [this] {
        // The comment is plain text, so the box's text itself is stored. While the window writes
        // the box itself refreshing_ is not 0, and that change is not taken for a user's edit.
        if (refreshing_ == 0) options_.comment = comment_->Text();
    };

    // The mode buttons stand in this frame and the imbalance buttons in another, so that a choice
    // in one pair does not clear the other.
    auto& mode = Add<forms::Frame>(page, "Frame4");
    mode.setCaption("Calculation Mode");
    mode.Move(240, 720, 10860, 1860);
    optDemand_ = &Add<forms::OptionButton>(mode, "optDemandMode");
    optDemand_->setCaption("Demand");
    optDemand_->Move(240, 340, 1100, 300);
    optSupply_ = &Add<forms::OptionButton>(mode, "optSupplyMode");
    optSupply_->setCaption("Supply");
    optSupply_->Move(240, 740, 1100, 300);
    AddHelp(mode, "cmdCalculationMode", -1, 1500, 360);
    AddLabel(mode, "Label2", "Minimum Residual Pressure At HMD Sprinkler Node", 1900, 370, 4950);
    boxes_[field::MinHMDPressure] = &AddBox(mode, "txtMinPressureAtHMDNode", -1, 6950, 330, 1250);
    AddOptionSelector(mode, OptionSelector::MinPressureAtHMDNode, 8250, 330, 1200);
    AddHelp(mode, "cmdMinHMDResPress", -1, 9550, 370);
    AddLabel(mode, "Label3", "Minimum Desired Density", 1900, 770, 4950);
    boxes_[field::MinimumDesiredDensity] = &AddBox(mode, "txtMinimumDesiredDensity", -1, 6950, 730, 1250);
    AddOptionSelector(mode, OptionSelector::MinimumDesiredDensity, 8250, 730, 1200);
    AddHelp(mode, "cmdMinDesiredDensity", -1, 9550, 770);
    AddLabel(mode, "Label4", "Residual Pressure At Inflow Node Number", 1900, 1170, 4000);
    AddLabel(mode, "lblSystemInflowNodeNumber", "", 5950, 1170, 900);
    boxes_[field::InflowResidualPressure1] = &AddBox(mode, "txtInflowResidualPressure1", -1, 6950, 1130, 1250);
    AddOptionSelector(mode, OptionSelector::InflowResidualPressure1, 8250, 1130, 1200);
    AddHelp(mode, "cmdInflowResidualPressure1", -1, 9550, 1170);
    auto& required = AddLabel(mode, "lblRequired", "Required", 1900, 1500, 1500);
    required.setForeColor(forms::rgb(192, 0, 0));
    required.setVisible(false);
    // The second and third inflow nodes: kept in the record, never shown.
    for (int k = 2; k <= 3; ++k) {
        // Both passes use the same position, which does not matter as the boxes stay hidden. They
        // still have to exist, because their slots in boxes_ are dereferenced like the others.
        const std::string n = std::to_string(k);
        auto& box = AddBox(mode, "txtInflowResidualPressure" + n, -1, 6150, 1500, 1250);
        box.setVisible(false);
        box.setEnabled(false);
        // The slots follow the first inflow field directly: k = 2 gives InflowResidualPressure1 +
        // 1 and k = 3 gives + 2. The field numbers must stay consecutive for this.
        boxes_[static_cast<std::size_t>(field::InflowResidualPressure1 + k - 1)] = &box;
        auto& pic = AddHelp(mode, "cmdInflowResidualPressure" + n, -1, 8850, 1500);
        pic.setVisible(false);
        AddLabel(mode, k == 2 ? "lblSecondInflowNodeNumber" : "lblThirdInflowNodeNumber", "", 5150, 1500, 900)
            .setVisible(false);
    }

    auto& imbalance = Add<forms::Frame>(page, "Frame1");
    imbalance.setCaption("Imbalance");
    imbalance.Move(240, 2700, 6600, 1700);
    optMaximum_ = &Add<forms::OptionButton>(imbalance, "optMaximumNodalPressure");
    optMaximum_->setCaption("Maximum Nodal Pressure");
    optMaximum_->Move(200, 340, 3000, 300);
    boxes_[field::MaximumImbalance] = &AddBox(imbalance, "txtMaximumNodePressureImbalance", -1, 3250, 330, 1350);
    AddOptionSelector(imbalance, OptionSelector::MaximumNodePressureImbalance, 4650, 330, 1100);
    AddHelp(imbalance, "cmdMaxNodePressImbalance", -1, 5850, 370);
    optAverage_ = &Add<forms::OptionButton>(imbalance, "optAverageNodalPressure");
    optAverage_->setCaption("Average Nodal Pressure");
    optAverage_->Move(200, 740, 3000, 300);
    boxes_[field::AverageImbalance] = &AddBox(imbalance, "txtAverageNodalPressure", -1, 3250, 730, 1350);
    AddOptionSelector(imbalance, OptionSelector::AverageNodalPressure, 4650, 730, 1100);
    AddHelp(imbalance, "cmdAverageNodalPressure", -1, 5850, 770);
    auto& converge = Add<forms::CheckBox>(imbalance, "chkConvFlowImbalance");
    converge.setCaption("Converge to 0.01 flow imbalance (may slow calculations)");
    converge.Move(200, 1180, 5700, 300);
    AddHelp(imbalance, "cmdImbalance", -1, 6200, 1200);

    auto& damping = Add<forms::Frame>(page, "Frame3");
    damping.setCaption("Oscillation Damping Factor");
    damping.Move(6960, 2700, 4140, 1700);
    AddLabel(damping, "Label5", "Initial Damping Factor:", 160, 380, 2600);
    boxes_[field::InitialDampingFactor] = &AddBox(damping, "txtInitialOscillationDampingFactor", -1, 2800, 340, 800);
    AddHelp(damping, "cmdInitialDampingFactor", -1, 3700, 380);
    AddLabel(damping, "Label6", "Minimum Damping Factor:", 160, 780, 2600);
    boxes_[field::MinimumDampingFactor] = &AddBox(damping, "txtMinimumOscillationDampingFactor", -1, 2800, 740, 800);
    AddHelp(damping, "cmdMinDampingFactor", -1, 3700, 780);
    AddHelp(damping, "cmdOscillationDampingFactor", -1, 3700, 1200);

    auto& options = Add<forms::Frame>(page, "Frame7");
    options.setCaption("Options");
    options.Move(240, 4520, 10860, 1300);
    auto& peaking = Add<forms::CheckBox>(options, "chkUseAutomaticPeakingCalculation");
    peaking.setCaption("Use Automatic Peaking Calculation");
    peaking.Move(200, 340, 4200, 300);
    auto& estimates = Add<forms::CheckBox>(options, "chkUseResidualPressureEstimate");
    estimates.setCaption("Use Residual Pressure Estimates");
    estimates.Move(200, 740, 4200, 300);
    auto& oscillation = Add<forms::CheckBox>(options, "chkOscillationEstimate");
    oscillation.setCaption("Update Estimates In Case of Oscillation");
    oscillation.Move(4600, 340, 4200, 300);
    AddHelp(options, "cmdOptions", -1, 10300, 740);

    optDemand_->Click += [this] { OnDemandClick(); };
    optSupply_->Click += [this] { OnSupplyClick(); };
    optMaximum_->Click += [this] { OnMaximumClick(); };
    optAverage_->Click += [this] { OnAverageClick(); };
    // The check box belongs to controls_ and not to this method, so the captured reference stays
    // valid after the method returns. The same holds for the other check box handlers.
    converge.Click += [this, &converge] {
        // The solver reads the record during a run, so a click counts at once.
        options_.convergeFlowImbalance = converge.Value() == 1 ? 1 : 0;
        // The choice is kept twice, in options_ and in the record, and both are set together so
        // that they cannot disagree. The record's member has 16 bits, hence the cast.
        ctx_.project.CalculationData.ConvergeToFlowImbalance =
            static_cast<std::int16_t>(options_.convergeFlowImbalance);
        // Marks the project's inputs as changed; -1 is the value used for true.
        ctx_.state.InputsChanged = -1;
    };
    peaking.Click += [this, &peaking] {
        // Only the value 1 counts as ticked, and any other state is stored as 0. This choice goes
        // into options_ alone; the record is not written here.
        options_.automaticPeaking = peaking.Value() == 1 ? 1 : 0;
        ctx_.state.InputsChanged = -1;
    };
    estimates.Click += [this, &estimates] {
        options_.residualEstimates = estimates.Value() == 1 ? 1 : 0;
        ctx_.state.InputsChanged = -1;
    };
    oscillation.Click += [this] { ctx_.state.InputsChanged = -1; };
}

void CalculationWindow::BuildSizingTab(forms::Container& page)
{
    auto& limits = Add<forms::Frame>(page, "Frame6");
    limits.setCaption("Pipe Sizing/Constraints");
    limits.Move(240, 240, 10860, 1620);
    limits.MouseDown += [](int, int, double, double) {};
    AddLabel(limits, "Label10", "Maximum Allowable Water Velocity", 200, 380, 5400);
    boxes_[field::MaximumVelocity] = &AddBox(limits, "txtSizingMaximumAllowableWaterVelocity", -1, 5700, 340, 1250);
    AddOptionSelector(limits, OptionSelector::SizingMaximumAllowableWaterVelocity, 7000, 340, 1200);
    AddHelp(limits, "cmdSizingMaxAllowVel", -1, 8300, 380);
    AddLabel(limits, "Label11", "Maximum Allowable Frictional Loss Per 100' of Pipe", 200, 780, 5400);
    boxes_[field::MaximumFrictionLoss] =
        &AddBox(limits, "txtSizingMiximumAllowableFrictionalLoss", -1, 5700, 740, 1250);
    AddOptionSelector(limits, OptionSelector::SizingMiximumAllowableFrictionalLoss, 7000, 740, 1200);
    AddHelp(limits, "cmdSizingMaxAllowFrictionalLoss", -1, 8300, 780);
    auto& friction = Add<forms::CheckBox>(limits, "chkFrictLoss");
    friction.setCaption("Show warning in reports for non-autosized pipes exceeding friction loss");
    friction.Move(200, 1180, 9000, 300);
    // Written straight to the record as well as to options_, in the same way as the flow imbalance
    // choice on the first tab.
    friction.Click += [this, &friction] {
        options_.warnFrictionLoss = friction.Value() == 1 ? 1 : 0;
        ctx_.project.CalculationData.WarnNonAutosizedFrictionLoss =
            static_cast<std::int16_t>(options_.warnFrictionLoss);
        ctx_.state.InputsChanged = -1;
    };

    auto& groups = Add<forms::Frame>(page, "Frame5");
    groups.setCaption("Pipe Sizing Constraint For Type Group");
    groups.Move(240, 1920, 10860, 2850);
    AddHelp(groups, "cmdPipeSizingConstraintForTypeGroup", -1, 10400, 300);
    for (int block = 0; block < 3; ++block) {
        // The blocks are 3500 apart, so they start at 200, 3700 and 7200. The loop over the type
        // groups below uses the same formula, which keeps the headings above their columns.
        const double x0 = 200 + block * 3500;
        AddLabel(groups, "lblGroupHeading" + std::to_string(block), "Type Group", x0, 300, 1100);
        AddLabel(groups, "lblDiameters" + std::to_string(block), "Diameters", x0 + 1100, 300, 1900)
            .setAlignment(forms::Alignment::Center);
        AddLabel(groups, "lblMin" + std::to_string(block), "Min", x0 + 1100, 560, 800)
            .setAlignment(forms::Alignment::Center);
        AddLabel(groups, "lblMax" + std::to_string(block), "Max", x0 + 2180, 560, 800)
            .setAlignment(forms::Alignment::Center);
    }
    for (int g = 0; g <= 10; ++g) {
        // Groups 0 to 3 fill the first block, 4 to 7 the second and 8 to 10 the third. Group 6
        // gives block 1 and row 2, so x0 is 3700 and y is 1660.
        const int block = g <= 3 ? 0 : g <= 7 ? 1 : 2;
        const int row = block == 0 ? g : block == 1 ? g - 4 : g - 8;
        const double x0 = 200 + block * 3500, y = 860 + row * 400;
        AddLabel(groups, "lblTypeGroup", g == 0 ? "Ungroup" : std::to_string(g), x0, y + 40, 1050)
            .setAlignment(forms::Alignment::Center);
        // The group number serves as the control's array index and, through TypeGroupMin, as the
        // way to its slot in boxes_. The help pictures beside the boxes carry the same index, so a
        // click tells which group was meant.
        boxes_[static_cast<std::size_t>(field::TypeGroupMin(g))] =
            &AddBox(groups, "txtSizingTypeGroupMin", g, x0 + 1100, y, 800);
        AddHelp(groups, "cmdSizingTypeGroupMin", g, x0 + 1910, y + 40);
        boxes_[static_cast<std::size_t>(field::TypeGroupMax(g))] =
            &AddBox(groups, "txtSizingTypeGroupMax", g, x0 + 2180, y, 800);
        AddHelp(groups, "cmdSizingTypeGroupMax", g, x0 + 2990, y + 40);
    }
    // The third block has only three rows, which leaves its fourth, at 2060, free for this
    // selector. It is the one diameter unit for all the minimum and maximum boxes in the frame.
    AddOptionSelector(groups, OptionSelector::Diameter, 8700, 2100, 1200);
    AddLabel(groups, "lblDiameterUnits", "Diameter units:", 7200, 2140, 1450);
    auto& noIncrease = Add<forms::CheckBox>(groups, "chkDoNotIncrSize");
    noIncrease.setCaption("Do not allow autosized pipes to increase diameter downstream");
    noIncrease.Move(160, 2520, 7000, 300);
    noIncrease.Click += [this, &noIncrease] {
        options_.noDiameterIncrease = noIncrease.Value() == 1 ? 1 : 0;
        ctx_.project.CalculationData.NoDiameterIncreaseDownstream =
            static_cast<std::int16_t>(options_.noDiameterIncrease);
        ctx_.state.InputsChanged = -1;
    };

    // Between the frame above and the page's bottom edge, which it must not pass.
    auto& autosizing = AddLabel(page, "lblAutosizing", "", 240, 4800, 10860, 1320);
    // The frame above ends at 4770 and this label runs from 4800 to 6120, so longer text has to
    // wrap inside that height.
    autosizing.setWordWrap(true);
}

void CalculationWindow::BuildSolutionTab(forms::Container& page)
{
    grid_ = &Add<forms::Grid>(page, "MSFlexGridResults");
    grid_->Move(120, 120, 11100, 3300);
    grid_->setCols(10);
    // One heading row and one empty row. The row count is set before the fixed rows because a grid
    // needs at least one row that is not fixed.
    grid_->setRows(2);
    grid_->setFixedRows(1);

    struct Row {
        int result;
        const char* label;
        const char* caption;
        double left, top;
    };
    // Each result below result::Count needs a row here, because Build dereferences its selector.
    // The position in this list is free, since the result number and not the order picks the slot.
    const Row rows[] = {
        {result::MaximumFlowVelocity, "Label40", "Maximum Flow Velocity", 120, 3560},
        {result::SprinklerFlow, "Label45", "Sprinkler Flow", 120, 4360},
        {result::NonSprinklerFlow, "Label44", "Non - Sprinkler Flow", 120, 4760},
        {result::HMDActualResidualPressure, "Label42", "HMD Actual Residual Pressure", 5400, 3960},
        {result::HMDActualGPM, "Label43", "HMD Actual Flow Rate", 5400, 4360},
        {result::MinReqdResidPressAtSysInflowNode, "lblMinReqdResidPressAtSysInflowNodeLabel",
         "Demand Resid Press At Sys Inflow Node", 5400, 4760},
        {result::DemandFlowAtSystemInflowNode, "lblDemandFlowAtSystemInflowNodeLabel",
         "Demand Flow At System Inflow Node", 5400, 5360},
    };
    // Remembers how many controls exist before the ones under the grid. All that is added from
    // here to the loop that fills belowGrid_ moves with the grid's lower edge, so a new control
    // for that area must be created in between.
    const std::size_t firstBelowGrid = controls_.all().size();
    for (const Row& r : rows) {
        const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r.result)];
        // Tells the two columns apart by their left edge, 120 or 5400; the right column has
        // slightly wider labels and larger offsets.
        const bool right = r.left > 1000;
        // The label sits 30 lower than its box to line up with the text in it. The two inflow node
        // results have long captions and get 540, room for two lines; the comparison relies on
        // their numbers being the highest.
        auto& label = AddLabel(page, r.label, r.caption, r.left, r.top + 30, right ? 2900 : 2800,
                               r.result >= result::MinReqdResidPressAtSysInflowNode ? 540 : 255);
        label.setWordWrap(true);
        auto& box = AddBox(page, d.box, -1, r.left + (right ? 2950 : 2850), r.top, 1150);
        // Locked and not disabled: the result cannot be edited, but its text can still be selected
        // and copied.
        box.setLocked(true);
        box.setTabStop(false);
        box.setBackColor(forms::rgb(255, 255, 225));
        results_[static_cast<std::size_t>(r.result)] = &box;
        // The selector starts in the unit the result is stored in, so until another unit is chosen
        // the value is shown unconverted.
        resultSelectors_[static_cast<std::size_t>(r.result)] =
            &AddSelector(page, d.selector, d.quantity, d.baseUnit, r.left + (right ? 4150 : 4050), r.top, 900);
    }
    AddLabel(page, "lblMaximumFlowVelocityIdx", "", 120, 3920, 4800);
    AddLabel(page, "Label17", "Number Of Flowing Sprinklers:", 120, 5190, 3100);
    AddLabel(page, "lblNumberOfFlowingSprinklers", "", 3220, 5190, 780).setAlignment(forms::Alignment::Right);
    AddLabel(page, "Label46", "Number Of Unique Pipe Sections:", 120, 5590, 3100);
    AddLabel(page, "lblNumberOfUniquePipeSections", "", 3220, 5590, 780).setAlignment(forms::Alignment::Right);
    AddLabel(page, "Label47", "HMD Sprinkler Node Number:", 5400, 3590, 2900);
    AddLabel(page, "lblHMDSprinklerNodeNumber", "", 8350, 3590, 1150).setAlignment(forms::Alignment::Right);
    // What stands below the grid moves down as the grid grows.
    for (std::size_t i = firstBelowGrid; i < controls_.all().size(); ++i)
        belowGrid_.push_back({controls_.all()[i].get(), controls_.all()[i]->Top()});

    // These come after the belowGrid_ loop on purpose: they are never visible and need not move
    // with the grid.
    for (const GridSelector& g : kGridSelectors) {
        gridSelectors_.push_back(&AddSelector(page, g.name, g.quantity, g.unit, 120, 6000, 900));
        // Only for the columns' units: never shown, however far the window grows.
        gridSelectors_.back()->setVisible(false);
        // Pushed in the same pass as the selector, so both lists keep the same length and order.
        gridParkedLeft_.push_back(g.parkedLeft);
    }
}

// Joins one option box to its handlers, which are told the field number and not the box. The
// field's slot in boxes_ must be filled before this is called.
void CalculationWindow::HookField(int f)
{
    forms::TextBox& box = *boxes_.at(static_cast<std::size_t>(f));
    const calc::OptionField& d = calc::Field(f);
    box.Change += [this, f] { OnBoxChange(f); };
    // A hidden inflow box can get neither focus nor keys, so its Change handler is all it needs.
    if (d.kind == calc::FieldKind::HiddenResidual) return;
    box.GotFocus += [this, f] { OnBoxGotFocus(f); };
    box.KeyDown += [this, f](int& key, int shift) { OnBoxKeyDown(f, key, shift); };
    box.KeyPress += [this, f](int& key) { OnBoxKeyPress(f, key); };
    box.LostFocus += [this, f] { OnBoxLostFocus(f); };
    // A paste goes in whole, as one edit, only when every character passes the key filter.
    box.setPasteHook([this, &box, f](const std::string& text, int start, int length,
                                     const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        // The range is worked out at the moment of the paste, because it depends on the unit the
        // selector shows then. The same goes for the decimal character, which is read from the
        // live state.
        const FieldAttribute range = ShownRange(f);
        const std::string& dc = ctx_.state.DecimalChar;
        const auto r = TypeAllOrNothing({text, start, length}, pasted,
                                        [&](int& key, const KeyBox& kb) { FilterNumericKeyPress(key, kb, range, dc); });
        if (!r) {
            // A refused paste is reported with the box, the pasted text and whether the field
            // takes decimals at all, and then nothing is inserted.
            formhelpers::HoldPasteRefusal(box, pasted, range.Decimals > 0, dc);
            return std::nullopt;
        }
        // A paste can come without a key press, so the mark that KeyPress would set is set by
        // hand. It must be set before returning, since the box's Change follows and would
        // otherwise not see the text as the user's edit.
        keyTyped_ = true;
        ctx_.state.InputsChanged = -1;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
}

}  // namespace quella
