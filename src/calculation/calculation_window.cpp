/*
 * Runs the calculation window: option boxes, the Calculate command and the results. options_ holds
 * the values in each field's base unit, and the boxes show them converted by the unit selectors. A
 * user's edit goes from OnBoxChange through StoreValue into options_ and the project record, after
 * which the other boxes are rendered again. Loading makes an engine for the project and shows the
 * stored results; unloading commits the options and then writes the project. The engine calls back
 * into this window to show tabs, lock input and fill in results. refreshing_ and keyTyped_ keep
 * writes by code apart from the user's edits.
 */
#include "calculation/calculation_window.h"
#include "services/wiring_report.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "calculation/core/navigation.h"
#include "calculation/core/results_grid.h"
#include "calculation/engine_messages.h"
#include "engine/tables.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/formplacement.h"
#include "formhelpers/limit_on_leaving.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/focusmoves.h"
#include "project/numbers.h"
#include "units/dimso.h"
#include "units/ui/dimso_module.h"

namespace quella {

using calc::OptionSelector;
namespace field = calc::field;
namespace result = calc::result;

namespace {

constexpr forms::Color White = 0xFFFFFF;
constexpr forms::Color LightGrey = 0xC0C0C0;
// The heading while no solution is shown; ShowSolution replaces it with the wording of the mode
// that was run.
constexpr const char* InflowPressureDesignCaption = "Demand Resid Press At Sys Inflow Node";

constexpr const char* AutosizingText =
    "Only pipe sections with no specified diameter and/or pipe with diameters shown in red on the edit pipe data "
    "screen (Enter/Edit Data Screen) will be automatically sized using the parameters below.  Warnings will "
    "display in the Overall Pipe Output Data report as specified for all pipes exceeding these constraints.";
constexpr const char* AutosizingNote =
    " Note that the autosizing feature can cause calculation difficulty, use with caution. Optimization of pipe "
    "sizing is generally best performed by manual specification.";

// Draws the question mark button in code, so the enabled and the grey disabled look come from the
// same shape.
QPixmap HelpPixmap(bool enabled)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor face = enabled ? QColor(0, 0, 160) : QColor(160, 160, 160);
    g.setBrush(face);
    g.setPen(face.darker());
    g.drawEllipse(1, 1, 14, 14);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(11);
    g.setFont(f);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return p;
}

}  // namespace

// Forwards to the pipe data window while it is open, else does nothing.
class CalculationWindow::PipeDataForward final : public PipeDataWindowLink {
public:
    explicit PipeDataForward(std::function<PipeDataWindowLink*()> f) : find_(std::move(f)) {}
    void SetFocus() override
    {
        if (auto* w = target()) w->SetFocus();
    }
    void FocusPipe(int pipe) override
    {
        if (auto* w = target()) w->FocusPipe(pipe);
    }
    void FocusFirstBeginNode() override
    {
        if (auto* w = target()) w->FocusFirstBeginNode();
    }
    void SendCommand(const std::string& word) override
    {
        if (auto* w = target()) w->SendCommand(word);
    }
    // With the window closed a diameter stays in inches: 2.067 comes back as 2.067 with the unit
    // "inch", so number and unit still agree.
    std::string DiameterUnitText() const override { return target() ? target()->DiameterUnitText() : "inch"; }
    double DiameterFromInch(double inch) const override { return target() ? target()->DiameterFromInch(inch) : inch; }

private:
    // Looked up at every call, because the window may open or close between two calls while the
    // engine keeps one reference to this object.
    PipeDataWindowLink* target() const { return find_ ? find_() : nullptr; }
    std::function<PipeDataWindowLink*()> find_;
};

// Forwards to the project data window. Unlike the pipe data forwarder it also asks whether the
// window found is open, and drops the call when it is not.
class CalculationWindow::ProjectDataForward final : public ProjectDataWindowLink {
public:
    explicit ProjectDataForward(std::function<ProjectDataWindowLink*()> f) : find_(std::move(f)) {}
    bool IsOpen() const override { return target() && target()->IsOpen(); }
    void ShowInUnitGroup(int group) override
    {
        if (IsOpen()) target()->ShowInUnitGroup(group);
    }
    void ShowCalculatedDemand(double psi, double gpm) override
    {
        if (IsOpen()) target()->ShowCalculatedDemand(psi, gpm);
    }
    void ShowMinimumDesiredDensity(double density) override
    {
        if (IsOpen()) target()->ShowMinimumDesiredDensity(density);
    }

private:
    ProjectDataWindowLink* target() const { return find_ ? find_() : nullptr; }
    std::function<ProjectDataWindowLink*()> find_;
};

// Code writing into the boxes: their Change handlers stop at once.
struct CalculationWindow::Refreshing {
    // A count and not a flag, because guards nest: ApplyControlsFromOptions holds one while
    // RenderBox takes another through SetBoxText. The count goes 1, 2, 1, 0, and the inner guard's
    // end does not let the outer one's writes through as edits.
    explicit Refreshing(CalculationWindow& w) : w_(w) { ++w_.refreshing_; }
    ~Refreshing() { --w_.refreshing_; }
    CalculationWindow& w_;
};

// Builds the form and the live display once. The engine is not made here but in OnLoad, so engine_
// is null until the window is first loaded, and code that can run earlier has to check it.
CalculationWindow::CalculationWindow(CalculationWindowContext context)
    : ctx_(std::move(context)),
      messages_(std::make_unique<DialogEngineMessages>(ctx_.dialogs)),
      pipeData_(std::make_unique<PipeDataForward>(ctx_.pipeDataWindow)),
      projectData_(std::make_unique<ProjectDataForward>(ctx_.projectDataWindow))
{
    form_ = std::make_unique<forms::Form>(ctx_.screen, "frmCalculation");
    Build();
    IterationDisplayContext live{ctx_.screen,          ctx_.mdiHost,     ctx_.state, ctx_.project,
                                 ctx_.fieldAttributes, ctx_.fieldColors, ctx_.main,  ctx_.colors};
    // Asks for the engine at each call, since every load replaces it and a stored solver pointer
    // would be left behind.
    live.solver = [this]() -> SolverState* { return engine_ ? &engine_->solver() : nullptr; };
    live.demand = [this] { return optDemand_->Value(); };
    live.supply = [this] { return optSupply_->Value(); };
    live.setCalculationDamping = [this](int f, double v) {
        // Shown in this window as the live display took it; its record is already set.
        options_.values[static_cast<std::size_t>(f)] = v;
        if (IsOpen()) RenderBox(f);
    };
    live.forwardKeyDown = ctx_.forwardKeyDown;
    live.forwardKeyUp = ctx_.forwardKeyUp;
    live.restorePlacement = ctx_.restorePlacement;
    live.savePlacement = ctx_.savePlacement;
    live.focusProgress = [this] {
        if (ctx_.progress.IsOpen() && ctx_.focusProgress) ctx_.focusProgress();
    };
    live.setStatusPanel = ctx_.setStatusPanel;
    // What the live display was not handed, for the check of the whole composition.
    const std::vector<std::string> liveUnset = UnsetOf({{live.colors != nullptr, "colors"},
                                                        {bool(live.solver), "solver"},
                                                        {bool(live.demand), "demand"},
                                                        {bool(live.supply), "supply"},
                                                        {bool(live.setCalculationDamping), "setCalculationDamping"},
                                                        {bool(live.forwardKeyDown), "forwardKeyDown"},
                                                        {bool(live.forwardKeyUp), "forwardKeyUp"},
                                                        {bool(live.restorePlacement), "restorePlacement"},
                                                        {bool(live.savePlacement), "savePlacement"},
                                                        {bool(live.focusProgress), "focusProgress"},
                                                        {bool(live.setStatusPanel), "setStatusPanel"}});
    live_ = std::make_unique<IterationDisplayWindow>(std::move(live));
    PublishUnsetLinks(live_->form().widget(), liveUnset);
}

// The lists of open windows are left first, so nobody calls a window that is going away. The live
// display goes next because its callbacks point into this object, and the form goes last because
// the view port and the controls were built on it.
CalculationWindow::~CalculationWindow()
{
    if (ctx_.leaveUnitSwitch) ctx_.leaveUnitSwitch(this);
    if (ctx_.followers) ctx_.followers->Leave(*this);
    live_.reset();
    viewPort_.reset();
    controls_.Clear();
    form_.reset();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool CalculationWindow::IsOpen() const { return form_ && form_->isLoaded(); }

// A window already open is only shown again and keeps its place and contents. A fresh one is
// loaded first, so that its values are filled in before it appears, and is placed after it has
// joined the main window's area.
void CalculationWindow::Open()
{
    const bool fresh = !IsOpen();
    if (fresh) form_->load();
    form_->ShowAsMdiChild(ctx_.mdiHost);
    // Sizes and places only once the window sits in the main window's area.
    if (fresh && IsOpen()) {
        PlaceWindow();
        // Opened with its project at start, before the main window shows.
        formhelpers::PlaceAgainWhenAreaShows(*form_, [this] {
            if (IsOpen()) PlaceWindow();
        });
    }
}

// The order matters: the design size comes first, then a centred position as the default, then the
// saved placement, which may replace both. Only after that is the view port measured.
void CalculationWindow::PlaceWindow()
{
    form_->setClientSize(viewPort_->OwnWidth(), viewPort_->OwnHeight() + 30);
    formhelpers::CenterFormOverOwner(*form_, &ctx_.mdiHost, ctx_.screen);
    if (ctx_.restorePlacement) ctx_.restorePlacement(*form_, "Calculation", true);
    // The main window's area lays the new child out first; the view port then measures it.
    forms::DoEvents();
    viewPort_->SetUpViewPort();
    // A place kept from an earlier arrangement may reach out of today's area.
    viewPort_->FitWithinArea(ctx_.mdiHost);
}

void CalculationWindow::Close()
{
    if (IsOpen()) form_->unload();
}

void CalculationWindow::OnLoad()
{
    // Filling the controls runs handlers that set InputsChanged to -1. The value from before is
    // put back at the end, so opening the window does not count as an edit.
    const std::int16_t inputsChanged = ctx_.state.InputsChanged;
    // While this is set, OnSelectorChanged records no unit names, so the switching of selectors
    // during the load does not overwrite the units the user picked.
    loading_ = true;
    formhelpers::SetBusyPointer(ctx_.screen);
    Project& pj = ctx_.project;

    // One engine per opened project; the window closes whenever the project
    // changes, and nothing of the last project's runs stays with it.
    commit_ = {};
    givenInflow_.reset();
    engine_ = std::make_unique<Engine>(
        pj, ctx_.state,
        EngineLinks{*messages_, *pipeData_, *this, *projectData_, ctx_.main, ctx_.progress, live_.get()},
        ctx_.programFolder);

    for (int i = 0; i < int(OptionSelector::Count); ++i) selectors_[static_cast<std::size_t>(i)]->setDecimalPlaces("4");
    for (Dimso* s : resultSelectors_) s->setDecimalPlaces("4");
    LabelNamed("lblAutosizing").setCaption(std::string(AutosizingText) + "\r\n\r\n" + AutosizingNote);
    SetUpResultsGridHeader();

    CopyActivePipeRowsForCalculation(pj);
    // Without a marked node the number in the project stays as it is; ShowSystemInflowNodeNumber
    // then shows an empty caption.
    if (const auto inflow = calc::FirstMarkedInflowNode(pj)) pj.RealFirstInflowNodeNumber = *inflow;
    // The options are read before ApplyUnitGroup, which renders every box again from options_ once
    // the selectors have their units.
    options_ = calc::LoadOptions(pj);
    ApplyControlsFromOptions();
    // The window is kept between projects: the results tab starts as designed.
    ShowStoredSolution();
    grid_->ScrollToTop();
    if (ctx_.setHelpContext) ctx_.setHelpContext(22);

    ApplyUnitGroup(ctx_.state.UnitSystem);
    MyData_GetToSignifDigits();
    UpdateFrictionLossCaption();

    SetDischargeWording(Trim(pj.SystemData.PrimaryTypeOfDischarge.str()) == "Hose");

    for (std::size_t i = 0; i < gridSelectors_.size(); ++i) gridSelectors_[i]->setLeft(gridParkedLeft_[i]);
    if (ctx_.colors) ctx_.colors->SetFormColorsCLASS(*form_);
    // The colours painted every box alike: the modes grey their boxes again.
    ApplyModeStates();
    ApplyImbalanceStates(options_.useMaximumImbalance);
    // Joined only after the controls are filled, so a unit switch or a follower call finds a
    // complete window. OnUnload leaves both lists again.
    if (ctx_.joinUnitSwitch) ctx_.joinUnitSwitch(this, form_.get());
    if (ctx_.followers) ctx_.followers->Join(*this);

    loading_ = false;
    ctx_.state.InputsChanged = inputsChanged;
    formhelpers::SetDefaultPointer(ctx_.screen);
}

void CalculationWindow::OnActivate()
{
    if (ctx_.activated) ctx_.activated(this);
    ApplyModeStates();
    ShowSystemInflowNodeNumber();
    const int t = tabs_->Tab();
    // The help context follows the tab: tab 0 gives 22, tab 1 gives 23 and a later tab 24.
    if (ctx_.setHelpContext) ctx_.setHelpContext(t == 0 ? 22 : t == 1 ? 23 : 24);
}

// The minimum density is held in two records. Leaving the window copies the calculation record's
// value to the system data and tells the project data window, so both show the same number.
void CalculationWindow::OnDeactivate()
{
    Project& pj = ctx_.project;
    pj.SystemData.MinimumDesiredDensity = pj.CalculationData.MinDesiredDensity;
    projectData_->ShowMinimumDesiredDensity(pj.SystemData.MinimumDesiredDensity);
}

void CalculationWindow::OnQueryUnload()
{
    if (ctx_.savePlacement) ctx_.savePlacement(*form_, "Calculation");
}

void CalculationWindow::OnUnload()
{
    // The live display closes before the commit, so it can no longer send damping values into
    // options_ while they are being stored.
    live_->Close();
    unloading_ = true;
    MyData_Put();
    // Must follow MyData_Put, otherwise the file would miss the options just committed.
    if (ctx_.writeProjectFile) ctx_.writeProjectFile();
    unloading_ = false;
    if (ctx_.leaveUnitSwitch) ctx_.leaveUnitSwitch(this);
    if (ctx_.followers) ctx_.followers->Leave(*this);
}

void CalculationWindow::Form_Resize()
{
    if (viewPort_) viewPort_->ResizeViewPortForm();
}

void CalculationWindow::ResetToFullSize()
{
    if (!IsOpen()) return;
    viewPort_->SetUpViewPort();
    Form_Resize();
}

// Goes through the shared caption table and takes only this window's entries. The cast passes over
// an entry whose name finds no label here.
void CalculationWindow::SetDischargeWording(bool hose)
{
    for (const DischargeCaption& c : DischargeCaptions())
        if (c.window == DischargeWindow::Calculation)
            if (auto* label = dynamic_cast<forms::Label*>(Find(c.control, c.index)))
                label->setCaption(hose ? c.hose : c.sprinkler);
}

void CalculationWindow::ShowMinimumDesiredDensity(float density)
{
    // The project data window's commit: the value, written without taking it up as an edit.
    options_.values[field::MinimumDesiredDensity] = density;
    if (IsOpen()) RenderBox(field::MinimumDesiredDensity);
}

// ---------------------------------------------------------------------------
// Showing values

double CalculationWindow::Shown(int f) const
{
    const calc::OptionField& d = calc::Field(f);
    const double v = options_.values[static_cast<std::size_t>(f)];
    if (d.selector == OptionSelector::None) return v;
    return selectors_[static_cast<std::size_t>(d.selector)]->ConvertFrom(d.baseUnit, v);
}

void CalculationWindow::SetBoxText(forms::TextBox& box, const std::string& text)
{
    Refreshing guard(*this);
    box.setText(text);
}

void CalculationWindow::RenderBox(int f)
{
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    SetBoxText(box, calc::DisplayPrecisionText(f, Shown(f), ctx_.state.DecimalChar));
    // Keeps the unrounded value beside the text. If 20.4567 is shown as 20.46, that same text
    // later gives back 20.4567 and not 20.46, so showing a value does not wear it down. The box's
    // own text is remembered, as that is what will be compared.
    shown_.Remember(box, box.Text(), options_.values[static_cast<std::size_t>(f)]);
}

void CalculationWindow::RenderOptions(int except)
{
    for (int f = 0; f < field::Count; ++f)
        if (f != except) RenderBox(f);
}

void CalculationWindow::RenderResults(bool afterCalculation)
{
    const CalculationRecord& cd = ctx_.project.CalculationData;
    // The two inflow figures are left out only after a calculation with neither mode set, where
    // they would have no meaning; the mode members use -1 for true. Rendering outside a
    // calculation includes them.
    const bool withInflow = cd.DemandMode == -1 || cd.SupplyMode == -1 || !afterCalculation;
    for (int r = 0; r < result::Count; ++r) {
        if (!withInflow && (r == result::MinReqdResidPressAtSysInflowNode || r == result::DemandFlowAtSystemInflowNode))
            continue;
        const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r)];
        double value = calc::ResultValue(cd, r);
        // A Supply run's inflow shows the pressure it was given, as the report
        // prints it: the last solve's, else the one entered.
        if (r == result::MinReqdResidPressAtSysInflowNode && cd.DemandMode != -1 && cd.SupplyMode == -1)
            value = givenInflow_.value_or(cd.InflowResidualPressure[0]);
        const double shown = resultSelectors_[static_cast<std::size_t>(r)]->ConvertFrom(d.baseUnit, value);
        const std::string text = afterCalculation
                                     ? calc::ResultTextAfterCalculation(r, shown, ctx_.state.DecimalChar)
                                     : calc::ResultTextAtDisplayPrecision(r, shown, ctx_.state.DecimalChar);
        SetBoxText(*results_[static_cast<std::size_t>(r)], text);
    }
}

// Moves options_ into the controls without changing the options or the record. The refreshing
// guard stops the boxes' Change handlers, but the buttons' Click handlers still run, so what they
// alter has to be restored afterwards.
void CalculationWindow::ApplyControlsFromOptions()
{
    Refreshing guard(*this);
    comment_->setText(options_.comment);
    ShowSystemInflowNodeNumber();
    LabelNamed("lblSecondInflowNodeNumber")
        .setCaption(options_.inflowNode2 ? std::to_string(options_.inflowNode2) : "");
    LabelNamed("lblThirdInflowNodeNumber").setCaption(options_.inflowNode3 ? std::to_string(options_.inflowNode3) : "");
    // Setting the buttons runs their Click handlers, which set the boxes' states;
    // the stored values are put back after them.
    const calc::CalculationOptions kept = options_;
    CalculationRecord& cd = ctx_.project.CalculationData;
    // The record is copied as well, because restoring options_ alone would not undo a change to
    // the record's own members.
    const CalculationRecord storedChecks = cd;
    optDemand_->setValue(kept.demand);
    optSupply_->setValue(kept.supply);
    Check("chkUseAutomaticPeakingCalculation").setValue(kept.automaticPeaking);
    Check("chkUseResidualPressureEstimate").setValue(kept.residualEstimates);
    optMaximum_->setValue(kept.useMaximumImbalance);
    optAverage_->setValue(kept.useAverageImbalance);
    Check("chkFrictLoss").setValue(kept.warnFrictionLoss);
    Check("chkDoNotIncrSize").setValue(kept.noDiameterIncrease);
    Check("chkConvFlowImbalance").setValue(kept.convergeFlowImbalance);
    options_ = kept;
    // Showing the record changes nothing in it.
    cd.ConvergeToFlowImbalance = storedChecks.ConvergeToFlowImbalance;
    cd.WarnNonAutosizedFrictionLoss = storedChecks.WarnNonAutosizedFrictionLoss;
    cd.NoDiameterIncreaseDownstream = storedChecks.NoDiameterIncreaseDownstream;
    // Rendered last, since a handler may have emptied an imbalance box whose value has just been
    // restored.
    RenderOptions();
}

void CalculationWindow::SetBoxLook(forms::TextBox& box, bool enabled)
{
    box.setEnabled(enabled);
    box.setBackColor(enabled ? White : LightGrey);
}

void CalculationWindow::SetHelpPictureEnabled(forms::PictureBox& picture, bool enabled)
{
    // The pictures work only with the field help; until then they show disabled.
    const bool on = enabled && ctx_.help != nullptr;
    picture.setEnabled(on);
    picture.setPicture(HelpPixmap(on));
}

// Opens the boxes that the chosen mode reads and greys the others: Demand takes the minimum
// pressure and density, Supply takes the first inflow pressure and marks it as required. With
// neither button on, the boxes stay as they are. It is called again after anything that repaints
// the form, because colouring does not know the modes.
void CalculationWindow::ApplyModeStates()
{
    if (optDemand_->Value()) {
        SetBoxLook(*boxes_[field::MinHMDPressure], true);
        SetBoxLook(*boxes_[field::MinimumDesiredDensity], true);
        SetHelpPictureEnabled(HelpPicture("cmdMinHMDResPress"), true);
        SetHelpPictureEnabled(HelpPicture("cmdMinDesiredDensity"), true);
        SetBoxLook(*boxes_[field::InflowResidualPressure1], false);
        SetHelpPictureEnabled(HelpPicture("cmdInflowResidualPressure1"), false);
        LabelNamed("lblRequired").setVisible(false);
    } else if (optSupply_->Value()) {
        SetBoxLook(*boxes_[field::MinHMDPressure], false);
        SetBoxLook(*boxes_[field::MinimumDesiredDensity], false);
        SetHelpPictureEnabled(HelpPicture("cmdMinHMDResPress"), false);
        SetHelpPictureEnabled(HelpPicture("cmdMinDesiredDensity"), false);
        SetBoxLook(*boxes_[field::InflowResidualPressure1], true);
        SetHelpPictureEnabled(HelpPicture("cmdInflowResidualPressure1"), true);
        LabelNamed("lblRequired").setVisible(true);
    }
}

// Exactly one imbalance box is open at a time; the flag says which, and the other box is greyed
// together with its help picture.
void CalculationWindow::ApplyImbalanceStates(bool maximum)
{
    forms::TextBox& chosen = *boxes_[maximum ? field::MaximumImbalance : field::AverageImbalance];
    forms::TextBox& other = *boxes_[maximum ? field::AverageImbalance : field::MaximumImbalance];
    SetBoxLook(chosen, true);
    SetHelpPictureEnabled(HelpPicture(maximum ? "cmdMaxNodePressImbalance" : "cmdAverageNodalPressure"), true);
    SetBoxLook(other, false);
    SetHelpPictureEnabled(HelpPicture(maximum ? "cmdAverageNodalPressure" : "cmdMaxNodePressImbalance"), false);
}

void CalculationWindow::OnDemandClick()
{
    options_.demand = optDemand_->Value();
    // Clearing the partner only when this button is on keeps both modes from being set together,
    // while still allowing neither.
    if (optDemand_->Value()) options_.supply = false;
    ApplyModeStates();
    ctx_.state.InputsChanged = -1;
}

void CalculationWindow::OnSupplyClick()
{
    options_.supply = optSupply_->Value();
    if (optSupply_->Value()) options_.demand = false;
    ApplyModeStates();
    ctx_.state.InputsChanged = -1;
}

void CalculationWindow::OnMaximumClick()
{
    // The handler also runs when the button goes off. The partner's handler does the work then,
    // and here only the edit is noted.
    if (optMaximum_->Value()) {
        options_.useMaximumImbalance = true;
        options_.useAverageImbalance = false;
        // The other criterion's box is emptied; its member follows at the next commit.
        options_.values[field::AverageImbalance] = 0;
        RenderBox(field::AverageImbalance);
        ApplyImbalanceStates(true);
    }
    ctx_.state.InputsChanged = -1;
}

// The counterpart of OnMaximumClick: choosing the average criterion sets the maximum value to 0
// and greys its box.
void CalculationWindow::OnAverageClick()
{
    if (optAverage_->Value()) {
        options_.useAverageImbalance = true;
        options_.useMaximumImbalance = false;
        options_.values[field::MaximumImbalance] = 0;
        RenderBox(field::MaximumImbalance);
        ApplyImbalanceStates(false);
    }
    ctx_.state.InputsChanged = -1;
}

void CalculationWindow::FollowInflowMark()
{
    if (IsOpen()) ShowSystemInflowNodeNumber();
}

// A changed network may have another inflow node and other stored results, so both are read again;
// a closed window picks them up at its next load.
void CalculationWindow::FollowNewNetwork()
{
    if (!IsOpen()) return;
    ShowSystemInflowNodeNumber();
    ShowStoredSolution();
}

void CalculationWindow::ShowStoredSolution()
{
    // Cleared first because ShowSolution only ever sets it, and only when the record has a mode.
    // RestoreDisplayUnits later reads it to choose the number format.
    solutionShown_ = false;
    ClearSolutionTab();
    ShowSolution();
}

void CalculationWindow::ShowSystemInflowNodeNumber()
{
    const bool marked = calc::FirstMarkedInflowNode(ctx_.project).has_value();
    // The node is 0 in the options when no row is marked, and the caption is then empty instead of
    // showing a zero.
    options_.inflowNode1 = marked ? ctx_.project.RealFirstInflowNodeNumber : 0;
    LabelNamed("lblSystemInflowNodeNumber")
        .setCaption(marked ? std::to_string(ctx_.project.RealFirstInflowNodeNumber) : "");
}

// 100 feet are 30.48 m, so both captions describe the same length of pipe. Another unit system
// leaves the caption as it was.
void CalculationWindow::UpdateFrictionLossCaption()
{
    if (ctx_.state.UnitSystem == 0)
        LabelNamed("Label11").setCaption("Maximum Allowable Frictional Loss Per 100' of Pipe");
    else if (ctx_.state.UnitSystem == 1)
        LabelNamed("Label11").setCaption("Maximum Allowable Frictional Loss Per 30.48 m of Pipe");
}

// Every selector to the group, then the units the user picked; the boxes are
// written again from their values.
void CalculationWindow::ApplyUnitGroup(int group)
{
    {
        // Both guards last to the end of the block, so switching the selectors is neither taken as
        // an edit nor stored as a choice of the user.
        ScopedFlag refreshing(ctx_.unitFlags.UnitsRefreshing);
        Refreshing guard(*this);
        ++gridBatch_;
        for (Dimso* s : selectors_) s->ConvertGroup(group);
        for (Dimso* s : resultSelectors_) s->ConvertGroup(group);
        for (Dimso* s : gridSelectors_) s->ConvertGroup(group);
        // Comes after the group switch, which would otherwise replace the picked units with the
        // group's own.
        ApplyPickedUnits();
        --gridBatch_;
    }
    // A full rendering once all the selectors have settled, so boxes, results, headings and grid
    // agree on their units.
    RenderOptions();
    RenderResults(false);
    SetUpResultsGridHeader();
    RenderGrid();
}

void CalculationWindow::ApplyPickedUnits()
{
    for (int i = 0; i < int(OptionSelector::Count); ++i) {
        const std::string& picked = ctx_.project.CalculationUnitNames[static_cast<std::size_t>(i)];
        // An empty name means the user picked nothing, and the selector keeps the group's unit.
        // gridBatch_ is above zero here, so setting the unit does not record it again.
        if (!picked.empty()) selectors_[static_cast<std::size_t>(i)]->setDimsoUnits(picked);
    }
}

// Runs when a selector takes another unit. It records the unit as the user's choice where that
// applies, then shows the selector's fields again from their stored values; only the display
// changes, not the values.
void CalculationWindow::OnSelectorChanged(OptionSelector s)
{
    const UnitSwitchFlags& flags = ctx_.unitFlags;
    // The window's own group switches record nothing, so a picked unit outlives them.
    if (!loading_ && gridBatch_ == 0 &&
        (ctx_.session.SavingProject || flags.UnitSwitchInProgress != 0 || flags.UnitsRefreshing == 0))
        ctx_.project.CalculationUnitNames[static_cast<std::size_t>(s)] =
            selectors_[static_cast<std::size_t>(s)]->DimsoUnits();
    for (int f = 0; f < field::Count; ++f)
        if (calc::Field(f).selector == s && f != editingField_) RenderBox(f);
    if (loading_) return;
    // The focused box of this selector shows its range and unit in the new unit.
    for (int f = 0; f < field::Count; ++f)
        if (calc::Field(f).selector == s && form_->ActiveControl() == boxes_[static_cast<std::size_t>(f)]) {
            ShowRangeAndUnitHints(f);
            break;
        }
}

void CalculationWindow::ShowRangeAndUnitHints(int f)
{
    if (!ctx_.setStatusPanel) return;
    const calc::OptionField& d = calc::Field(f);
    ctx_.setStatusPanel(2, NumericRangeHint(ShownRange(f), ctx_.state.DecimalChar));
    ctx_.setStatusPanel(3, d.selector == OptionSelector::None
                               ? std::string("Units: None")
                               : "Units: " + selectors_[static_cast<std::size_t>(d.selector)]->DimsoUnits());
}

// ---------------------------------------------------------------------------
// The option boxes' handlers

FieldAttribute CalculationWindow::ShownRange(int f) const
{
    const calc::OptionField& d = calc::Field(f);
    const FieldAttribute& stored = ctx_.fieldAttributes[d.attribute];
    if (d.selector == OptionSelector::None) return stored;
    FieldAttribute shown = stored;
    const Dimso& selector = *selectors_[static_cast<std::size_t>(d.selector)];
    ConvertFieldRangeToDisplayUnits(selector, d.baseUnit, stored, shown);
    // Whole psi of an inflow pressure shown in bar take the decimals bar needs.
    WidenWholeNumberDecimals(selector, d.baseUnit, shown);
    return shown;
}

// Compares the shown unit with the field's base unit by name; a field without a selector has no
// other unit to show.
bool CalculationWindow::ShowsOtherUnit(int f) const
{
    const calc::OptionField& d = calc::Field(f);
    return d.selector != OptionSelector::None &&
           selectors_[static_cast<std::size_t>(d.selector)]->DimsoUnits() != d.baseUnit;
}

void CalculationWindow::ClearHints()
{
    if (!ctx_.setStatusPanel) return;
    // Cleared hints keep their headings, as in every data window.
    ctx_.setStatusPanel(2, "Range: ");
    ctx_.setStatusPanel(3, "Units: ");
}

// Takes a value in the field's base unit, never in the shown one. options_ and the project record
// get the same adjusted number, so a commit later finds them equal.
void CalculationWindow::StoreValue(int f, double baseValue)
{
    const double v = calc::StoredEditValue(f, baseValue);
    options_.values[static_cast<std::size_t>(f)] = v;
    calc::SetMemberValue(ctx_.project.CalculationData, f, v);
    if (f == field::MinimumDesiredDensity) {
        // The density has one value in the records: the project data window's
        // copy follows at once, so its next commit stores what was entered here.
        ctx_.project.SystemData.MinimumDesiredDensity = static_cast<float>(v);
        projectData_->ShowMinimumDesiredDensity(v);
    }
}

// Takes an edit into the records. It first sorts out writes by code, then turns the text into a
// base value, stores it, and renders everything that may depend on it except the box being typed
// in.
void CalculationWindow::OnBoxChange(int f)
{
    if (refreshing_ != 0 || ctx_.unitFlags.ProgrammaticChange != 0 || ctx_.unitFlags.UnitsRefreshing != 0) return;
    const calc::OptionField& d = calc::Field(f);
    const bool helpField = d.kind == calc::FieldKind::Density || d.kind == calc::FieldKind::TypeGroup;
    // A help value is accepted only for the density and the type group limits, the fields
    // HelpTarget can name.
    const bool fromHelp = helpValuePending_ && helpField;
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    // Only the user's edits (an undo among them), a help window's value and
    // what the box gives back after a handler of its failed are taken up,
    // never code's writes.
    if (!keyTyped_ && !fromHelp && !box.Undoing() && !box.GivingBack()) return;
    // One key stands for one change. Clearing the marks here keeps a later write by code from
    // passing as typed.
    keyTyped_ = false;
    helpValuePending_ = false;
    if (fromHelp) ctx_.state.InputsChanged = -1;

    const std::string text = box.Text();
    double base = 0;
    // Text equal to what was rendered, as after an undo, gets its full value back and is not read
    // again from its rounded form.
    if (const std::optional<double> held = shown_.Held(box)) {
        // The text the box was given: the value it was given for, to the bit.
        base = *held;
    } else {
        // An empty or unreadable text counts as 0, so clearing a box stores 0.
        const double number =
            IsNumeric(text, ctx_.state.DecimalChar) ? TextToDouble(text, ctx_.state.DecimalChar) : 0.0;
        base = number;
        // The number typed is in the shown unit: 2 in a box showing bar is stored as about 29.0
        // where the base unit is psi.
        if (d.selector != OptionSelector::None)
            base = selectors_[static_cast<std::size_t>(d.selector)]->ConvertTo(d.baseUnit, number);
    }
    StoreValue(f, base);
    // The other boxes at display precision; the edited one keeps its text and caret.
    editingField_ = f;
    RenderOptions(f);
    RenderResults(false);
    editingField_ = -1;
}

void CalculationWindow::OnBoxGotFocus(int f)
{
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    formhelpers::HighlightFocusedField(box, ctx_.fieldColors, ctx_.screen);
    ClearHints();
    ShowRangeAndUnitHints(f);
}

void CalculationWindow::OnBoxKeyDown(int f, int& keyCode, int)
{
    if (keyCode != forms::Key::Delete) return;
    const calc::OptionField& d = calc::Field(f);
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    // Deleting can make a number larger: without its point, 12.5 becomes 125. The text that would
    // remain is built first, and the key is refused if it lies above the maximum. Inflow pressures
    // and damping factors are not checked in this way.
    if (d.kind != calc::FieldKind::InflowResidual && d.kind != calc::FieldKind::Damping) {
        // Cut as a QString because the caret position counts characters, while the std::string
        // holds bytes.
        const QString t = QString::fromStdString(box.Text());
        const int s = box.SelStart(), l = box.SelLength();
        QString rest;
        if (l > 0)
            rest = t.left(s) + t.mid(s + l);
        else if (s < t.size())
            rest = t.left(s) + t.mid(s + 1);
        const float remaining = static_cast<float>(TextToDouble(rest.toStdString(), ctx_.state.DecimalChar));
        if (remaining > ShownRange(f).Max) {
            keyCode = 0;
            return;
        }
    }
    // A deletion is the user's edit: its Change stores the value.
    keyTyped_ = true;
    ctx_.state.InputsChanged = -1;
}

void CalculationWindow::OnBoxKeyPress(int f, int& key)
{
    const calc::OptionField& d = calc::Field(f);
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    const std::string& dc = ctx_.state.DecimalChar;
    const FieldAttribute range = ShownRange(f);
    // A fraction meant in a whole-number box is told: the digits typed next must not run on.
    if (IsDecimalInWholeNumber(key, range, dc)) {
        key = 0;
        ctx_.dialogs.msgBox(WholeNumberMessage(range, dc), MsgButtons::OK, MessageIcon::None);
        return;
    }
    const bool pattern = d.kind != calc::FieldKind::InflowResidual && d.kind != calc::FieldKind::Damping;
    // Backspace is checked like Delete: in 12.5 with the caret after the point, s is 3 and the
    // rest reads 125. At the start of the box nothing precedes the caret, and the rest counts as
    // 0.
    if (pattern && key == forms::Key::Back) {
        const QString t = QString::fromStdString(box.Text());
        const int s = box.SelStart();
        const QString rest = s > 0 ? t.left(s - 1) + t.mid(s) : QString();
        if (static_cast<float>(TextToDouble(rest.toStdString(), dc)) > range.Max) {
            key = 0;
            return;
        }
    }
    // In another unit than the member's, the keys take finer decimals than the box keeps; leaving rounds them.
    FieldAttribute keys = range;
    // Only boxes that already take decimals get more; a whole-number box stays one in any unit.
    if (keys.Decimals > 0) keys.Decimals = DecimalsTakenByKeys(keys.Decimals, ShowsOtherUnit(f));
    formhelpers::FilterNumericKeyPress(key, box, keys, dc);
    // A key the filter refused has become 0 and does not mark the inputs as changed.
    if (key != 0) ctx_.state.InputsChanged = -1;
}

// Tidies up a box as it is left, in two steps: a value typed in another unit is rounded to the
// box's decimals, then a value below the field's minimum is replaced by that minimum with a
// message. Inflow pressures skip both steps.
void CalculationWindow::OnBoxLostFocus(int f)
{
    const calc::OptionField& d = calc::Field(f);
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    if (d.kind == calc::FieldKind::InflowResidual) {
        formhelpers::RestoreFieldColors(box, ctx_.fieldColors);
        ClearHints();
        return;
    }
    // A value typed finer than the box keeps is rounded to it, never cut.
    if (ShowsOtherUnit(f) && !shown_.Held(box) && IsNumeric(Trim(box.Text()), ctx_.state.DecimalChar)) {
        const double typed = TextToDouble(Trim(box.Text()), ctx_.state.DecimalChar);
        const double rounded = RoundToDecimals(typed, ShownRange(f).Decimals);
        if (rounded != typed) {
            // Lets OnBoxChange take the next write as an edit, so the rounded number is also the
            // one stored.
            keyTyped_ = true;
            box.setText(DoubleToText(rounded, ctx_.state.DecimalChar));
        }
    }
    const FieldAttribute& stored = ctx_.fieldAttributes[d.attribute];
    // A minimum of 0 is compared as it stands, so a selector is used only for another minimum.
    Dimso* sel = d.selector != OptionSelector::None && stored.Min != 0
                     ? selectors_[static_cast<std::size_t>(d.selector)]
                     : nullptr;
    const double minimum = sel ? sel->ConvertFrom(d.baseUnit, stored.Min) : stored.Min;
    const auto limit =
        formhelpers::ValueSetToLimit(TextToDouble(box.Text(), ctx_.state.DecimalChar), minimum, {}, stored.Decimals);
    if (!limit) {
        formhelpers::RestoreFieldColors(box, ctx_.fieldColors);
        ClearHints();
        return;
    }
    ctx_.dialogs.msgBox(limit->message, MsgButtons::OK, MessageIcon::None, ProgramCaption);
    // The limit as the box shows it is what the member stores.
    const double shownMin = limit->shown;
    // The box holds the limit in the shown unit, while the record needs it in the base unit.
    const double baseMin = sel ? sel->ConvertTo(d.baseUnit, shownMin) : shownMin;
    SetBoxText(box, SingleToText(static_cast<float>(shownMin), ctx_.state.DecimalChar));
    // SetBoxText keeps the Change handler quiet, so the value has to be stored here by hand and
    // then remembered with its text.
    StoreValue(f, baseMin);
    shown_.Remember(box, box.Text(), options_.values[static_cast<std::size_t>(f)]);
    // The user is brought back to the corrected box with its whole text selected, so the next
    // digit typed replaces it.
    box.SetFocus();
    formhelpers::HighlightFocusedField(box, ctx_.fieldColors, ctx_.screen);
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(QString::fromStdString(box.Text()).size()));
}

// ---------------------------------------------------------------------------
// Keys

void CalculationWindow::OnKeyDown(int& keyCode, int& shift)
{
    // The main window's shortcuts come first; a key taken there is set to 0 so that the box does
    // not act on it as well.
    if (ctx_.forwardKeyDown && ctx_.forwardKeyDown(keyCode, shift)) {
        keyCode = 0;
        shift = 0;
        return;
    }
    // From here on only moves between boxes are handled. The direction depends on the caret and
    // the selection, the target on the tab, the mode and the chosen criterion, because these
    // decide which boxes can be entered.
    if (!IsFocusMoveKey(keyCode, shift)) return;
    forms::Control* active = form_->ActiveControl();
    auto* box = dynamic_cast<forms::TextBox*>(active);
    if (!box) return;
    const int direction = GetFocusMoveDirection(formhelpers::focusStateOf(box), keyCode, shift);
    if (direction == FocusDirection::None) return;
    calc::NavigationState s;
    s.tab = tabs_->Tab();
    s.demand = optDemand_->Value();
    s.supply = optSupply_->Value();
    s.maximum = optMaximum_->Value();
    s.average = optAverage_->Value();
    s.maximumBoxEnabled = boxes_[field::MaximumImbalance]->Enabled();
    // Only the type group boxes form arrays; the others are looked up with index -1.
    const int index =
        box->Name() == "txtSizingTypeGroupMin" || box->Name() == "txtSizingTypeGroupMax" ? box->Index() : -1;
    const auto target = calc::NavigationTarget(s, {box->Name(), index}, direction);
    if (!target) return;
    if (forms::Control* c = Find(target->name, target->index)) c->SetFocus();
    // The key has done its work, so the box must not move its caret with it too.
    keyCode = 0;
}

// ---------------------------------------------------------------------------
// Data methods

void CalculationWindow::MyData_Put()
{
    if (ctx_.session.SavingProject) keyTyped_ = false;
    // The inflow node stored is the one the pipe rows mark now.
    ShowSystemInflowNodeNumber();
    calc::CommitContext c;
    c.runInProgress = engine_ && engine_->RunInProgress();
    c.calculationRunning = ctx_.state.CalculationInProgress == -1;
    c.savingProject = ctx_.session.SavingProject;
    calc::CommitOptions(options_, ctx_.project, ctx_.state, commit_, c);
    projectData_->ShowMinimumDesiredDensity(ctx_.project.SystemData.MinimumDesiredDensity);
}

// Shows the values at display precision again, for example after MyData_PutToFullSignifDigits. It
// renders from the stored values and not from the texts, so repeated calls lose nothing.
void CalculationWindow::MyData_GetToSignifDigits()
{
    RenderOptions(editingField_);
    RenderResults(false);
}

void CalculationWindow::MyData_PutToFullSignifDigits()
{
    // Full precision is for the eye only: the values stay as they are.
    for (int f = 0; f < field::Count; ++f)
        SetBoxText(*boxes_[static_cast<std::size_t>(f)], calc::FullPrecisionText(f, Shown(f), ctx_.state.DecimalChar));
}

// Swaps the decimal sign in one box, or in all the decimal fields when box is null. "From" turns a
// period into the regional sign, so 12.5 becomes 12,5 where that is a comma; another word goes the
// other way. The guard keeps the rewritten texts from counting as edits.
void CalculationWindow::ChangeToOrFromPeriodForDeciChar(forms::TextBox* box, const std::string& toOrFrom)
{
    auto change = [&](forms::TextBox& b) {
        const std::string t = b.Text();
        b.setText(toOrFrom == "From" ? ChangeToRegionalDeciChar(t, ctx_.state.DecimalChar) : ChangeToPeriodDeciChar(t));
    };
    Refreshing guard(*this);
    if (box) {
        change(*box);
        return;
    }
    for (int f : calc::DecimalSwitchFields()) change(*boxes_[static_cast<std::size_t>(f)]);
}

// ---------------------------------------------------------------------------
// Mailbox and help

void CalculationWindow::Command(const std::string& word)
{
    if (word == "Put") {
        MyData_Put();
        if (ctx_.writeProjectFile) ctx_.writeProjectFile();
    } else if (word == "UpdateCalculationDataFromHelpWindow") {
        TakeHelpValue(helpTopicKey_, helpTypeGroupIndex_, helpPickedValue_);
        // Emptied after use, so the same word sent again without a new pick changes nothing.
        helpPickedValue_.clear();
    } else if (word == "Calculate") {
        CalculateWord();
    } else if (word == "Updatlabel") {
        UpdateFrictionLossCaption();
    }
}

namespace {

// The box a list's pick goes into: -1 for a key or type group no box takes.
int HelpTarget(const std::string& key, int typeGroup)
{
    // The density is matched before the group is checked, since it belongs to no type group; the
    // limits have groups 0 to 10.
    if (key == "GPDMinDesiredDensity") return field::MinimumDesiredDensity;
    if (typeGroup < 0 || typeGroup > 10) return -1;
    if (key == "CalculationDataMinPipeSizingConstraintForTypeGroup") return field::TypeGroupMin(typeGroup);
    if (key == "CalculationDataMaxPipeSizingConstraintForTypeGroup") return field::TypeGroupMax(typeGroup);
    return -1;
}

}  // namespace

// Writes a picked value into its box as if the user had typed it, so OnBoxChange converts and
// stores it. The text is read in the unit the box shows, the one ShownUnit reports. A blank pick
// or an unknown key changes nothing.
void CalculationWindow::TakeHelpValue(const std::string& key, int typeGroup, const std::string& picked)
{
    const std::string value = Trim(picked);
    const int f = HelpTarget(key, typeGroup);
    if (f < 0 || value.empty()) return;
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    helpValuePending_ = true;
    box.setText(value);
    // Cleared here as well, in case setting the text brought no change that would have used it up.
    helpValuePending_ = false;
    if (f == field::MinimumDesiredDensity) box.SetFocus();
}

void CalculationWindow::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    if (IsOpen()) TakeHelpValue(request.key, request.typeGroup, value);
}

std::string CalculationWindow::ShownUnit(const HelpRequest& request) const
{
    const int f = HelpTarget(request.key, request.typeGroup);
    if (f < 0) return {};
    const calc::OptionField& d = calc::Field(f);
    if (d.selector == OptionSelector::None) return {};
    return selectors_[static_cast<std::size_t>(d.selector)]->DimsoUnits();
}

void CalculationWindow::HelpClosed(const HelpRequest& request)
{
    if (!IsOpen()) return;
    if (forms::Control* c = Find(request.boxName, request.boxIndex)) c->SetFocus();
}

void CalculationWindow::OnHelpClick(const calc::HelpPicture& picture, int index)
{
    if (!ctx_.help) return;
    formhelpers::SetBusyPointer(ctx_.screen);
    HelpRequest r;
    r.key = picture.topicKey;
    // Makes this window the receiver of the answer: ApplyHelpValue takes the value, and HelpClosed
    // returns the focus to the box named in the request.
    r.reply = this;
    // A picture without an anchor box stands for itself, so the help still has a control to open
    // beside.
    r.boxName = *picture.anchor ? picture.anchor : picture.picture;
    r.boxIndex = picture.array ? index : -1;
    r.typeGroup = picture.array ? index : 0;
    // The density topic's value comes back to this window, not to the project data window.
    r.density = std::string(picture.picture) == "cmdMinDesiredDensity";
    if (forms::Control* anchor = Find(r.boxName, r.boxIndex)) {
        if (auto* box = dynamic_cast<forms::TextBox*>(anchor)) r.text = box->Text();
        if (QWidget* w = anchor->widget()) {
            // The help gets the anchor's place in screen pixels, because its window does not lie
            // inside this form.
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            r.anchorLeft = at.x();
            r.anchorTop = at.y();
            r.anchorWidth = w->width();
            r.anchorHeight = w->height();
        }
    }
    // Kept for the "UpdateCalculationDataFromHelpWindow" word, which carries no key or group of
    // its own.
    helpTopicKey_ = picture.topicKey;
    if (picture.array) helpTypeGroupIndex_ = index;
    densityHelpForCalculation_ = r.density;
    ctx_.help->Request(r);
    formhelpers::SetDefaultPointer(ctx_.screen);
}

// ---------------------------------------------------------------------------
// The Calculate command

calc::CalculateCommandLinks CalculationWindow::CommandLinks()
{
    return {*engine_,
            ctx_.state,
            ctx_.progress,
            ctx_.main,
            *messages_,
            *this,
            &ctx_.session.CalculatedThisSession,
            &ctx_.session.InflowSupplyPressure};
}

calc::CalculateOutcome CalculationWindow::ClickCalculate() { return RunOnce(calc::RunCalculateButton); }

calc::CalculateOutcome CalculationWindow::CalculateWord()
{
    // A word may arrive while the window is closed, and loading is what makes the engine.
    if (!IsOpen()) Open();
    return RunOnce(calc::RunCalculateWord);
}

// Guards a run against a second one. Events are still handled during a run, so another Calculate
// could arrive in the middle of it; that one returns Failed at once and leaves the first alone.
calc::CalculateOutcome CalculationWindow::RunOnce(calc::CalculateOutcome (*run)(const calc::CalculateCommandLinks&))
{
    if (!engine_ || calculating_) return calc::CalculateOutcome::Failed;
    calculating_ = true;
    // Noted before the run opens the display itself, so CloseLiveDisplay can tell the user's
    // display from the run's.
    liveOpenedBeforeRun_ = live_->IsOpen();
    // The command brought this window forward: the display opened for the run
    // stands over it while the rows are written.
    live_->RaiseOverOthers();
    const auto outcome = run(CommandLinks());
    calculating_ = false;
    return outcome;
}

// The Display button stays enabled while the window is open: a run that ends
// within a second leaves no time to press it, so the display can also be opened
// before a run, and the run then shows its iterations in it.
void CalculationWindow::EnableDisplayingButton() { cmdDisplaying_->setEnabled(true); }
void CalculationWindow::DisableDisplayingButton() {}

// Converts a US figure to the session's unit system. Whenever the unit data, the quantity's unit
// or the conversion is not available, the US value comes back with its US unit, so the number
// never stands beside a unit it was not converted to.
SessionFigure CalculationWindow::InSessionUnits(std::string_view quantity, std::string_view usUnit, double value) const
{
    const SessionFigure us{value, std::string(usUnit)};
    const int group = ctx_.state.UnitSystem;
    if (group == 0) return us;
    const auto data = ctx_.units.DefaultData();
    const auto unit = data ? data->FindUnitName(quantity) : nullptr;
    const std::string shown = unit ? unit->GetGroupDisplay(group) : std::string();
    const auto converted =
        shown.empty() ? std::nullopt : ConvertWithinQuantity(ctx_.units, quantity, usUnit, shown, value);
    return converted ? SessionFigure{*converted, shown} : us;
}

void CalculationWindow::CloseLiveDisplay()
{
    // A display opened before the run stays, so a quick run's iterations can be read.
    if (!liveOpenedBeforeRun_) live_->Close();
    liveOpenedBeforeRun_ = false;
}

void CalculationWindow::RestoreDisplayUnits()
{
    // The options go back to display precision, and the results keep the format of a finished
    // calculation only if a solution is on show.
    RenderOptions();
    RenderResults(solutionShown_);
}

// Holds back input during a run for as long as inputGate_ exists. The test names what stays
// usable: the progress window, the live display with its frame, the Display button, and popups
// such as open menus. The windows are looked up at each test because they may open or close while
// the run goes on.
void CalculationWindow::LockInput(bool locked)
{
    if (!locked) {
        inputGate_.reset();
        return;
    }
    auto within = [](const QWidget* root, const QWidget* w) { return root && (root == w || root->isAncestorOf(w)); };
    inputGate_ = std::make_unique<RunInputGate>([this, within](const QWidget* w) {
        QWidget* progress = ctx_.progressWidget ? ctx_.progressWidget() : nullptr;
        QWidget* live = live_->IsOpen() ? live_->form().widget() : nullptr;
        // The live display's frame in the main window's area is its sub-window.
        QWidget* liveFrame = live ? live->parentWidget() : nullptr;
        return within(progress, w) || within(liveFrame ? liveFrame : live, w) || within(cmdDisplaying_->widget(), w) ||
               (w->isWindow() && w->windowType() == Qt::Popup);
    });
}

// ---------------------------------------------------------------------------
// CalculationWindowLink

void CalculationWindow::SetFocus()
{
    if (!IsOpen()) return;
    form_->ShowAsMdiChild(ctx_.mdiHost);
}

// A tab number out of range is ignored, and the present tab stays.
void CalculationWindow::ShowTab(int tab)
{
    if (tab >= 0 && tab < tabs_->Tabs()) tabs_->setTab(tab);
}

// Brings the window forward and puts the focus on the control for the option. If that control is
// hidden or disabled, neither the window nor the focus moves.
void CalculationWindow::FocusOption(CalculationOption option)
{
    // The box or choice that holds each option the input checks name.
    static const std::pair<CalculationOption, const char*> boxes[] = {
        {CalculationOption::Mode, "optDemandMode"},
        {CalculationOption::MinHMDPressure, "txtMinPressureAtHMDNode"},
        {CalculationOption::InflowResidualPressure1, "txtInflowResidualPressure1"},
        {CalculationOption::InflowResidualPressure2, "txtInflowResidualPressure2"},
        {CalculationOption::InflowResidualPressure3, "txtInflowResidualPressure3"},
        {CalculationOption::ImbalanceStandard, "optMaximumNodalPressure"},
        {CalculationOption::MaximumImbalance, "txtMaximumNodePressureImbalance"},
        {CalculationOption::AverageImbalance, "txtAverageNodalPressure"},
        {CalculationOption::InitialDampingFactor, "txtInitialOscillationDampingFactor"},
        {CalculationOption::MinimumDampingFactor, "txtMinimumOscillationDampingFactor"},
        {CalculationOption::SizingLimits, "txtSizingMaximumAllowableWaterVelocity"},
    };
    if (!IsOpen()) return;
    for (const auto& [o, name] : boxes)
        if (o == option)
            if (forms::Control* c = Find(name); c && c->Visible() && c->Enabled()) {
                form_->ShowAsMdiChild(ctx_.mdiHost);
                c->SetFocus();
            }
}

void CalculationWindow::CommitOptions() { MyData_Put(); }

void CalculationWindow::ShowInUnitGroup(int group)
{
    // The boxes show values in whatever unit: the engine's trip through US units
    // changes nothing here, and the way back shows the units as they were.
    if (group == ctx_.state.UnitSystem) RestoreDisplayUnits();
}

void CalculationWindow::SetUpResultsGridHeader()
{
    forms::Grid& g = *grid_;
    // Columns are only added, never taken away, so the ten headings below have their cells.
    if (g.Cols() < 10) g.setCols(10);
    for (int c = 0; c < 10; ++c) {
        g.setColWidth(c, 950);
        g.setColAlignment(c, 7);
    }
    g.setRowHeight(0, 850);
    const auto headings = calc::ResultGridHeadings(GridUnitsShown());
    for (int c = 0; c < 10; ++c) g.setTextMatrix(0, c, headings[static_cast<std::size_t>(c)]);
    FitGridColumns();
}

void CalculationWindow::FitGridColumns()
{
    // The designed 950 twips at the least; wider where a heading or a figure needs it.
    grid_->FitColumns(950, true);
}

// Describes how the grid's columns are converted, without touching the stored results. The
// returned functions hold pointers to the selectors, so they are good only while this window's
// controls exist.
calc::GridUnits CalculationWindow::GridUnitsShown() const
{
    // The units the grid's values are stored in, selector by selector.
    static const char* const stored[] = {"ft", "gpm", "psi", "inch", "ft/sec", "psi/ft", "K"};
    calc::GridUnits u;
    for (std::size_t k = 0; k < gridSelectors_.size() && k < u.columns.size(); ++k) {
        Dimso* sel = gridSelectors_[k];
        const std::string base = stored[k];
        u.columns[k].unit = sel->DimsoUnits();
        u.columns[k].converted = sel->HasUnitData() && sel->DimsoUnits() != base;
        u.columns[k].fromBase = [sel, base](double v) { return sel->ConvertFrom(base, v); };
    }
    u.unitSystem = ctx_.state.UnitSystem;
    u.hose = Trim(ctx_.project.SystemData.PrimaryTypeOfDischarge.str()) == "Hose";
    // The device loss in the pipe rows' meter-loss unit; no window is opened for it.
    const std::string meterLoss = ctx_.project.PipeRowUnitNames[8];
    u.deviceLossUnit = meterLoss.empty() ? std::string("kPa") : meterLoss;
    Dimso* pressure = resultSelectors_[result::HMDActualResidualPressure];
    const std::string unit = u.deviceLossUnit;
    u.deviceLossFromPsi = [pressure, unit](double psi) {
        return pressure->ConvertValue("Pressure_Drop", "psi", unit, psi);
    };
    return u;
}

void CalculationWindow::RenderGrid()
{
    const calc::GridCells cells = calc::ResultGridCells(ctx_.project, GridUnitsShown(), ctx_.state.DecimalChar);
    forms::Grid& g = *grid_;
    // Drawing is off while the cells are written, so the grid does not flicker or repaint at every
    // cell; it must be turned on again at the end.
    g.setRedraw(false);
    g.setRows(static_cast<int>(cells.size()));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 10; ++c) {
            g.setTextMatrix(static_cast<int>(r), c, cells[r][static_cast<std::size_t>(c)]);
            // Row 0 holds the headings, whose alignment is left alone.
            if (r > 0) g.setCellAlignment(static_cast<int>(r), c, 7);
        }
    FitGridColumns();
    g.setRedraw(true);
}

void CalculationWindow::ClearSolutionTab()
{
    Refreshing guard(*this);
    for (forms::TextBox* box : results_) box->setText("");
    for (const char* label : {"lblMaximumFlowVelocityIdx", "lblNumberOfFlowingSprinklers",
                              "lblNumberOfUniquePipeSections", "lblHMDSprinklerNodeNumber"})
        LabelNamed(label).setCaption("");
    LabelNamed("lblMinReqdResidPressAtSysInflowNodeLabel").setCaption(InflowPressureDesignCaption);
    grid_->Clear();
    // One row for the headings and one empty row; the headings are then written again.
    grid_->setRows(2);
    SetUpResultsGridHeader();
}

void CalculationWindow::FillSolutionTab()
{
    // Called by the engine as a solve ends; while loading, the stored results are shown.
    // A pump of constant boost was added to the pressures the run took; the
    // box shows the pressure the user gave, as for a pump on its curve.
    if (!loading_ && engine_)
        givenInflow_ = calc::GivenInflowPressure(engine_->solver()) - double(commit_.pumpBoostPressure);
    ShowSolution();
    // A run's rows are read from their top, wherever the last run's were left.
    if (!loading_) grid_->ScrollToTop();
}

// The results as the records and the last solve of this window hold them; a
// network shown again without a solve keeps the inflow pressure it showed.
void CalculationWindow::ShowSolution()
{
    const CalculationRecord& cd = ctx_.project.CalculationData;
    RenderResults(true);
    if (cd.DemandMode == -1) {
        LabelNamed("lblMinReqdResidPressAtSysInflowNodeLabel").setCaption("Demand Resid Press At Sys Inflow Node:");
        solutionShown_ = true;
    } else if (cd.SupplyMode == -1) {
        LabelNamed("lblMinReqdResidPressAtSysInflowNodeLabel").setCaption("Specified Resid Press At Sys Inflow Node:");
        solutionShown_ = true;
    }
    LabelNamed("lblNumberOfFlowingSprinklers").setCaption(std::to_string(cd.FlowingSprinklers));
    LabelNamed("lblNumberOfUniquePipeSections").setCaption(std::to_string(cd.UniquePipeSectionCount));
    LabelNamed("lblHMDSprinklerNodeNumber").setCaption(std::to_string(cd.HMDNode));
    const std::string caption = calc::MaximumVelocityCaption(ctx_.project);
    // An empty caption leaves the label's present text standing.
    if (!caption.empty()) LabelNamed("lblMaximumFlowVelocityIdx").setCaption(caption);
    RenderGrid();
}

void CalculationWindow::SetResultsGridRows(int rows)
{
    // The heading row must remain, so a count below 1 is ignored.
    if (rows >= 1) grid_->setRows(rows);
}

// Hiding and showing the grid makes it repaint as a whole.
void CalculationWindow::RefreshResultsGrid()
{
    grid_->setVisible(false);
    grid_->setVisible(true);
}

// ---------------------------------------------------------------------------
// The unit switch

void CalculationWindow::ConvertSelectors(int group) { ApplyUnitGroup(group); }

// Rewrites the caption and the boxes in the units the selectors have now; switching the selectors
// is left to ConvertSelectors.
void CalculationWindow::Refill()
{
    UpdateFrictionLossCaption();
    MyData_GetToSignifDigits();
}

// ---------------------------------------------------------------------------
// Controls by name

forms::Control* CalculationWindow::Find(const std::string& name, int index) const
{
    return controls_.Find(name, index);
}

// The control lookups below return references, so a name that is missing or belongs to another
// kind of control throws at once. A control renamed where the form is built must be renamed at its
// callers too.
forms::CheckBox& CalculationWindow::Check(const std::string& name) const
{
    auto* c = dynamic_cast<forms::CheckBox*>(Find(name));
    if (!c) throw std::logic_error("no check box " + name);
    return *c;
}

forms::Label& CalculationWindow::LabelNamed(const std::string& name) const
{
    auto* c = dynamic_cast<forms::Label*>(Find(name));
    if (!c) throw std::logic_error("no label " + name);
    return *c;
}

// The index picks one picture out of an array of the same name; callers for single pictures leave
// it at its default.
forms::PictureBox& CalculationWindow::HelpPicture(const std::string& name, int index) const
{
    auto* c = dynamic_cast<forms::PictureBox*>(Find(name, index));
    if (!c) throw std::logic_error("no help picture " + name);
    return *c;
}

}  // namespace quella
