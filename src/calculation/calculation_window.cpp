#include "calculation/calculation_window.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "calculation/core/navigation.h"
#include "calculation/core/results_grid.h"
#include "engine/tables.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/formplacement.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/focusmoves.h"
#include "project/numbers.h"

namespace quella {

using calc::OptionSelector;
namespace field = calc::field;
namespace result = calc::result;

namespace {

constexpr forms::Color White = 0xFFFFFF;
constexpr forms::Color LightGrey = 0xC0C0C0;
constexpr const char* TooLowText = "Value is too low.  Entry has been set to minimum allowed value.";

constexpr const char* AutosizingText =
    "Only pipe sections with no specified diameter and/or pipe with diameters shown in red on the edit pipe data "
    "screen (Enter/Edit Data Screen) will be automatically sized using the parameters below.  Warnings will "
    "display in the Overall Pipe Output Data report as specified for all pipes exceeding these constraints.";
constexpr const char* AutosizingNote =
    " Note that the autosizing feature can cause calculation difficulty, use with caution. Optimization of pipe "
    "sizing is generally best performed by manual specification.";

// The results-grid selectors: name, quantity, unit stored with the window, Left when parked.
struct GridSelector {
    const char* name;
    const char* quantity;
    const char* unit;
    double parkedLeft;
};
constexpr GridSelector kGridSelectors[] = {
    {"dimsoElevation", "Length", "", 20500},        {"dimsoFlowRate", "Volumetric_Flow", "", 20440},
    {"dimsoResidualPressure", "Pressure_Drop", "", 20440}, {"dimsoSolDia", "Fine_Length", "inch", 20380},
    {"dimsoSolVelocity", "Velocity", "ft/sec", 20380}, {"dimsoLoss", "Pressure_Drop", "", 20380},
    {"dimsoKFactor", "K_Factor", "", 20440},
};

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

// Rounded to the given decimals, up where rounding would fall below (inward for a minimum).
double RoundUpToDecimals(double v, int decimals)
{
    double r = RoundToDecimals(v, decimals);
    if (r < v && v - r > std::abs(v) * 1e-6) r += std::pow(10.0, -decimals);
    return r;
}

MsgIcon IconOf(EngineIcon i)
{
    switch (i) {
    case EngineIcon::Information: return MsgIcon::Information;
    case EngineIcon::Exclamation: return MsgIcon::Exclamation;
    case EngineIcon::Question: return MsgIcon::Question;
    case EngineIcon::None: break;
    }
    return MsgIcon::None;
}

}  // namespace

// The engine's message boxes over the dialog service.
class CalculationWindow::Messages final : public EngineMessages {
public:
    explicit Messages(DialogService& dialogs) : dialogs_(dialogs) {}
    EngineAnswer Show(const EngineMessage& m) override
    {
        const bool yesNo = m.buttons == EngineButtons::YesNo;
        const MsgDefault def = yesNo && m.defaultAnswer == EngineAnswer::No ? MsgDefault::Second : MsgDefault::First;
        const MsgResult r =
            dialogs_.msgBox(m.text, yesNo ? MsgButtons::YesNo : MsgButtons::OK, IconOf(m.icon), m.title, def);
        if (!yesNo) return EngineAnswer::Ok;
        return r == MsgResult::Yes ? EngineAnswer::Yes : EngineAnswer::No;
    }

private:
    DialogService& dialogs_;
};

// Forwards to the pipe data window while it is open, else does nothing.
class CalculationWindow::PipeDataForward final : public PipeDataWindowLink {
public:
    explicit PipeDataForward(std::function<PipeDataWindowLink*()> f) : find_(std::move(f)) {}
    void SetFocus() override
    {
        if (auto* w = target()) w->SetFocus();
    }
    void FocusFirstBeginNode() override
    {
        if (auto* w = target()) w->FocusFirstBeginNode();
    }
    void SendCommand(const std::string& word) override
    {
        if (auto* w = target()) w->SendCommand(word);
    }
    std::string DiameterUnitText() const override { return target() ? target()->DiameterUnitText() : "inch"; }
    double DiameterFromInch(double inch) const override { return target() ? target()->DiameterFromInch(inch) : inch; }

private:
    PipeDataWindowLink* target() const { return find_ ? find_() : nullptr; }
    std::function<PipeDataWindowLink*()> find_;
};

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
    explicit Refreshing(CalculationWindow& w) : w_(w) { ++w_.refreshing_; }
    ~Refreshing() { --w_.refreshing_; }
    CalculationWindow& w_;
};

CalculationWindow::CalculationWindow(CalculationWindowContext context)
    : ctx_(std::move(context)),
      messages_(std::make_unique<Messages>(ctx_.dialogs)),
      pipeData_(std::make_unique<PipeDataForward>(ctx_.pipeDataWindow)),
      projectData_(std::make_unique<ProjectDataForward>(ctx_.projectDataWindow))
{
    form_ = std::make_unique<forms::Form>(ctx_.screen, "frmCalculation");
    Build();
    IterationDisplayContext live{ctx_.screen, ctx_.mdiHost,       ctx_.state, ctx_.project,
                                 ctx_.fieldAttributes, ctx_.fieldColors, ctx_.main,  ctx_.colors};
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
    live_ = std::make_unique<IterationDisplayWindow>(std::move(live));
}

CalculationWindow::~CalculationWindow()
{
    if (ctx_.leaveUnitSwitch) ctx_.leaveUnitSwitch(this);
    if (ctx_.followers) ctx_.followers->Leave(*this);
    live_.reset();
    viewPort_.reset();
    controls_.clear();
    form_.reset();
}

// ---------------------------------------------------------------------------
// Layout

forms::Label& CalculationWindow::AddLabel(forms::Container& on, const std::string& name, const std::string& caption,
                                          double l, double t, double w, double h)
{
    auto& label = Add<forms::Label>(on, name);
    label.setCaption(caption);
    label.Move(l, t, w, h);
    return label;
}

forms::TextBox& CalculationWindow::AddBox(forms::Container& on, const std::string& name, int index, double l,
                                          double t, double w)
{
    auto& box = Add<forms::TextBox>(on, name, index);
    box.Move(l, t, w, 315);
    box.setAlignment(forms::Alignment::Right);
    return box;
}

Dimso& CalculationWindow::AddSelector(forms::Container& on, const std::string& name, const std::string& quantity,
                                      const std::string& unit, double l, double t, double w)
{
    auto& s = Add<Dimso>(on, name, ctx_.units);
    s.setDimsoName(quantity);
    if (!unit.empty()) s.setDimsoUnits(unit);
    s.setControlStyle(1);
    s.setAutoSize(false);
    s.Move(l, t, w, 315);
    return s;
}

forms::PictureBox& CalculationWindow::AddHelp(forms::Container& on, const std::string& name, int index, double l,
                                              double t)
{
    auto& p = Add<forms::PictureBox>(on, name, index);
    p.setBorderStyle(0);
    p.Move(l, t, 240, 240);
    p.setTabStop(false);
    if (p.widget()) p.widget()->setFocusPolicy(Qt::NoFocus);
    helpPictures_.push_back(&p);
    SetHelpPictureEnabled(p, false);
    return p;
}

void CalculationWindow::Build()
{
    forms::Form& f = *form_;
    f.setCaption("Calculation");
    f.setKeyPreview(true);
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

    tabs_ = &Add<forms::TabControl>(*view_, "SSTab1");
    tabs_->Move(120, 120, 11360, 6600);
    tabs_->AddTab("Calculation");
    tabs_->AddTab("Pipe Sizing/Constraints");
    tabs_->AddTab("Solution");
    BuildCalculationTab(tabs_->page(0));
    BuildSizingTab(tabs_->page(1));
    BuildSolutionTab(tabs_->page(2));

    cmdCalculation_ = &Add<forms::CommandButton>(*view_, "cmdCalculation");
    cmdCalculation_->setCaption("Calculate");
    cmdCalculation_->Move(120, 6870, 1500, 420);
    cmdDisplaying_ = &Add<forms::CommandButton>(*view_, "cmdDisplaying");
    cmdDisplaying_->setCaption("Display");
    cmdDisplaying_->Move(1740, 6870, 1500, 420);
    cmdDisplaying_->setEnabled(false);
    auto& mailbox = AddLabel(*view_, "lblCommandDispatcher", "Command Dispatcher", 3400, 6900, 1800);
    mailbox.setVisible(false);

    for (int i = 0; i < field::Count; ++i) HookField(i);
    for (int i = 0; i < int(OptionSelector::Count); ++i)
        selectors_[static_cast<std::size_t>(i)]->AfterChange += [this, i](const std::string&, bool) {
            OnSelectorChanged(static_cast<OptionSelector>(i));
        };
    for (int r = 0; r < result::Count; ++r)
        resultSelectors_[static_cast<std::size_t>(r)]->AfterChange += [this, r](const std::string&, bool) {
            const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r)];
            const double shown = resultSelectors_[static_cast<std::size_t>(r)]->ConvertFrom(
                d.baseUnit, calc::ResultValue(ctx_.project.CalculationData, r));
            SetBoxText(*results_[static_cast<std::size_t>(r)],
                       calc::ResultTextAtDisplayPrecision(r, shown, ctx_.state.DecimalChar));
        };
    for (Dimso* g : gridSelectors_)
        g->AfterChange += [this](const std::string&, bool) {
            if (gridBatch_ == 0) RenderGrid();
        };
    for (const calc::HelpPicture& h : calc::HelpPictures()) {
        // The pictures of the mode's and the criterion's boxes follow the options; the others are always on.
        const std::string name = h.picture;
        const bool follows = name == "cmdMinHMDResPress" || name == "cmdMinDesiredDensity" ||
                             name == "cmdInflowResidualPressure1" || name == "cmdMaxNodePressImbalance" ||
                             name == "cmdAverageNodalPressure";
        for (int index = h.array ? 0 : -1; index <= (h.array ? 10 : -1); ++index) {
            forms::PictureBox& pic = HelpPicture(h.picture, index);
            if (!follows) SetHelpPictureEnabled(pic, true);
            pic.Click += [this, &h, &pic, index] {
                if (pic.Enabled()) OnHelpClick(h, index);
            };
        }
    }

    f.Load += [this] { OnLoad(); };
    f.Activate += [this] { OnActivate(); };
    f.Deactivate += [this] { OnDeactivate(); };
    f.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    f.Unload += [this](int&) { OnUnload(); };
    f.KeyDown += [this](int& key, int shift) { OnKeyDown(key, shift); };
    // Every key typed in the window is the user's; the next box change takes it up.
    f.KeyPress += [this](int&) { keyTyped_ = true; };
    f.KeyUp += [this](int& key, int shift) {
        if (ctx_.forwardKeyUp) ctx_.forwardKeyUp(key, shift);
    };
    // The view port follows the window's resize by itself (formhelpers/viewport_form.h).
    f.MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.popupBand) ctx_.popupBand("Project");
    };
    view_->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.popupBand) ctx_.popupBand("Project");
    };

    tabs_->TabClick += [this](int) {
        const int t = tabs_->Tab();
        if (t >= 0 && t <= 2 && ctx_.setHelpContext) ctx_.setHelpContext(22 + t);
    };
    tabs_->KeyDown += [this](int& key, int shift) {
        const bool menuKey = key == forms::Key::Apps || (key == forms::Key::F1 + 9 && shift == forms::ShiftState::Shift);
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

void CalculationWindow::BuildCalculationTab(forms::Container& page)
{
    AddLabel(page, "Label1", "Calculation Comment:", 240, 300, 2300);
    comment_ = &Add<forms::TextBox>(page, "txtCalculationComment");
    comment_->Move(2600, 260, 8300, 315);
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
    comment_->setPasteHook([this](const std::string& text, int start, int length, const std::string& pasted)
                               -> std::optional<forms::TextBox::PasteResult> {
        const auto r = TypeAllOrNothing({text, start, length}, pasted, [&](int& key, const KeyBox& kb) {
            FilterTextKeyPress(key, kb, ctx_.fieldAttributes[TextField::CalculationComment]);
        });
        if (!r) return std::nullopt;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
    comment_->Change += [this] {
        if (refreshing_ == 0) options_.comment = comment_->Text();
    };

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
    selectors_[int(OptionSelector::MinPressureAtHMDNode)] =
        &AddSelector(mode, "dimsoMinPressureAtHMDNode", "Pressure_Drop", "psi", 8250, 330, 1200);
    AddHelp(mode, "cmdMinHMDResPress", -1, 9550, 370);
    AddLabel(mode, "Label3", "Minimum Desired Density", 1900, 770, 4950);
    boxes_[field::MinimumDesiredDensity] = &AddBox(mode, "txtMinimumDesiredDensity", -1, 6950, 730, 1250);
    selectors_[int(OptionSelector::MinimumDesiredDensity)] =
        &AddSelector(mode, "dimsoMinimumDesiredDensity", "Flow_Density", "gpm/ft²", 8250, 730, 1200);
    AddHelp(mode, "cmdMinDesiredDensity", -1, 9550, 770);
    AddLabel(mode, "Label4", "Residual Pressure At Inflow Node Number", 1900, 1170, 4000);
    AddLabel(mode, "lblSystemInflowNodeNumber", "", 5950, 1170, 900);
    boxes_[field::InflowResidualPressure1] = &AddBox(mode, "txtInflowResidualPressure1", -1, 6950, 1130, 1250);
    selectors_[int(OptionSelector::InflowResidualPressure1)] =
        &AddSelector(mode, "dimsoInflowResidualPressure1", "Pressure_Drop", "psi", 8250, 1130, 1200);
    AddHelp(mode, "cmdInflowResidualPressure1", -1, 9550, 1170);
    auto& required = AddLabel(mode, "lblRequired", "Required", 1900, 1500, 1500);
    required.setForeColor(forms::rgb(192, 0, 0));
    required.setVisible(false);
    // The second and third inflow nodes: kept in the record, never shown.
    for (int k = 2; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        auto& box = AddBox(mode, "txtInflowResidualPressure" + n, -1, 6150, 1500, 1250);
        box.setVisible(false);
        box.setEnabled(false);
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
    selectors_[int(OptionSelector::MaximumNodePressureImbalance)] =
        &AddSelector(imbalance, "dimsoMaximumNodePressureImbalance", "Pressure_Drop", "psi", 4650, 330, 1100);
    AddHelp(imbalance, "cmdMaxNodePressImbalance", -1, 5850, 370);
    optAverage_ = &Add<forms::OptionButton>(imbalance, "optAverageNodalPressure");
    optAverage_->setCaption("Average Nodal Pressure");
    optAverage_->Move(200, 740, 3000, 300);
    boxes_[field::AverageImbalance] = &AddBox(imbalance, "txtAverageNodalPressure", -1, 3250, 730, 1350);
    selectors_[int(OptionSelector::AverageNodalPressure)] =
        &AddSelector(imbalance, "dimsoAverageNodalPressure", "Pressure_Drop", "psi", 4650, 730, 1100);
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
    converge.Click += [this, &converge] {
        // The solver reads the record during a run, so a click counts at once.
        options_.convergeFlowImbalance = converge.Value() == 1 ? 1 : 0;
        ctx_.project.CalculationData.ConvergeToFlowImbalance = static_cast<std::int16_t>(options_.convergeFlowImbalance);
        ctx_.state.InputsChanged = -1;
    };
    peaking.Click += [this, &peaking] {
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
    selectors_[int(OptionSelector::SizingMaximumAllowableWaterVelocity)] =
        &AddSelector(limits, "dimsoSizingMaximumAllowableWaterVelocity", "Velocity", "ft/sec", 7000, 340, 1200);
    AddHelp(limits, "cmdSizingMaxAllowVel", -1, 8300, 380);
    AddLabel(limits, "Label11", "Maximum Allowable Frictional Loss Per 100' of Pipe", 200, 780, 5400);
    boxes_[field::MaximumFrictionLoss] = &AddBox(limits, "txtSizingMiximumAllowableFrictionalLoss", -1, 5700, 740, 1250);
    selectors_[int(OptionSelector::SizingMiximumAllowableFrictionalLoss)] =
        &AddSelector(limits, "dimsoSizingMiximumAllowableFrictionalLoss", "Pressure_Drop", "psi", 7000, 740, 1200);
    AddHelp(limits, "cmdSizingMaxAllowFrictionalLoss", -1, 8300, 780);
    auto& friction = Add<forms::CheckBox>(limits, "chkFrictLoss");
    friction.setCaption("Show warning in reports for non-autosized pipes exceeding friction loss");
    friction.Move(200, 1180, 9000, 300);
    friction.Click += [this, &friction] {
        options_.warnFrictionLoss = friction.Value() == 1 ? 1 : 0;
        ctx_.project.CalculationData.WarnNonAutosizedFrictionLoss = static_cast<std::int16_t>(options_.warnFrictionLoss);
        ctx_.state.InputsChanged = -1;
    };

    auto& groups = Add<forms::Frame>(page, "Frame5");
    groups.setCaption("Pipe Sizing Constraint For Type Group");
    groups.Move(240, 1980, 10860, 2940);
    AddHelp(groups, "cmdPipeSizingConstraintForTypeGroup", -1, 10400, 300);
    for (int block = 0; block < 3; ++block) {
        const double x0 = 200 + block * 3500;
        AddLabel(groups, "lblGroupHeading" + std::to_string(block), "Type Group", x0, 300, 1100);
        AddLabel(groups, "lblDiameters" + std::to_string(block), "Diameters", x0 + 1100, 300, 1900).setAlignment(
            forms::Alignment::Center);
        AddLabel(groups, "lblMin" + std::to_string(block), "Min", x0 + 1100, 560, 800).setAlignment(forms::Alignment::Center);
        AddLabel(groups, "lblMax" + std::to_string(block), "Max", x0 + 2180, 560, 800).setAlignment(forms::Alignment::Center);
    }
    for (int g = 0; g <= 10; ++g) {
        const int block = g <= 3 ? 0 : g <= 7 ? 1 : 2;
        const int row = block == 0 ? g : block == 1 ? g - 4 : g - 8;
        const double x0 = 200 + block * 3500, y = 860 + row * 400;
        AddLabel(groups, "lblTypeGroup", g == 0 ? "Ungroup" : std::to_string(g), x0, y + 40, 1050).setAlignment(
            forms::Alignment::Center);
        boxes_[static_cast<std::size_t>(field::TypeGroupMin(g))] = &AddBox(groups, "txtSizingTypeGroupMin", g, x0 + 1100, y, 800);
        AddHelp(groups, "cmdSizingTypeGroupMin", g, x0 + 1910, y + 40);
        boxes_[static_cast<std::size_t>(field::TypeGroupMax(g))] = &AddBox(groups, "txtSizingTypeGroupMax", g, x0 + 2180, y, 800);
        AddHelp(groups, "cmdSizingTypeGroupMax", g, x0 + 2990, y + 40);
    }
    selectors_[int(OptionSelector::Diameter)] =
        &AddSelector(groups, "dimsoDiameter", "Fine_Length", "inch", 8700, 2100, 1200);
    AddLabel(groups, "lblDiameterUnits", "Diameter units:", 7200, 2140, 1450);
    auto& noIncrease = Add<forms::CheckBox>(groups, "chkDoNotIncrSize");
    noIncrease.setCaption("Do not allow autosized pipes to increase diameter downstream");
    noIncrease.Move(160, 2520, 7000, 300);
    noIncrease.Click += [this, &noIncrease] {
        options_.noDiameterIncrease = noIncrease.Value() == 1 ? 1 : 0;
        ctx_.project.CalculationData.NoDiameterIncreaseDownstream = static_cast<std::int16_t>(options_.noDiameterIncrease);
        ctx_.state.InputsChanged = -1;
    };

    auto& autosizing = AddLabel(page, "lblAutosizing", "", 240, 5000, 10860, 1300);
    autosizing.setWordWrap(true);
}

void CalculationWindow::BuildSolutionTab(forms::Container& page)
{
    grid_ = &Add<forms::Grid>(page, "MSFlexGridResults");
    grid_->Move(120, 120, 11100, 3300);
    grid_->setCols(10);
    grid_->setRows(2);
    grid_->setFixedRows(1);

    struct Row {
        int result;
        const char* label;
        const char* caption;
        double left, top;
    };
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
    for (const Row& r : rows) {
        const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r.result)];
        const bool right = r.left > 1000;
        auto& label = AddLabel(page, r.label, r.caption, r.left, r.top + 30, right ? 2900 : 2800, r.result >= result::MinReqdResidPressAtSysInflowNode ? 540 : 255);
        label.setWordWrap(true);
        auto& box = AddBox(page, d.box, -1, r.left + (right ? 2950 : 2850), r.top, 1150);
        box.setLocked(true);
        box.setTabStop(false);
        box.setBackColor(forms::rgb(255, 255, 225));
        results_[static_cast<std::size_t>(r.result)] = &box;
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

    for (const GridSelector& g : kGridSelectors) gridSelectors_.push_back(&AddSelector(page, g.name, g.quantity, g.unit, 120, 6000, 900));
}

void CalculationWindow::HookField(int f)
{
    forms::TextBox& box = *boxes_.at(static_cast<std::size_t>(f));
    const calc::OptionField& d = calc::Field(f);
    box.Change += [this, f] { OnBoxChange(f); };
    if (d.kind == calc::FieldKind::HiddenResidual) return;
    box.GotFocus += [this, f] { OnBoxGotFocus(f); };
    box.KeyDown += [this, f](int& key, int shift) { OnBoxKeyDown(f, key, shift); };
    box.KeyPress += [this, f](int& key) { OnBoxKeyPress(f, key); };
    box.LostFocus += [this, f] { OnBoxLostFocus(f); };
    // A paste goes in whole, as one edit, only when every character passes the key filter.
    box.setPasteHook([this, f](const std::string& text, int start, int length, const std::string& pasted)
                         -> std::optional<forms::TextBox::PasteResult> {
        const calc::OptionField& d = calc::Field(f);
        const FieldAttribute range = ShownRange(f);
        const std::string& dc = ctx_.state.DecimalChar;
        const bool separatorTest = d.kind != calc::FieldKind::InflowResidual && d.kind != calc::FieldKind::Damping;
        const auto r = TypeAllOrNothing({text, start, length}, pasted, [&](int& key, const KeyBox& kb) {
            if (separatorTest && ((key == ',' && dc == ".") || (key == '.' && dc == ","))) key = 0;
            if (key) FilterNumericKeyPress(key, kb, range, dc);
        });
        if (!r) return std::nullopt;
        keyTyped_ = true;
        ctx_.state.InputsChanged = -1;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
}

// ---------------------------------------------------------------------------
// Opening and closing

bool CalculationWindow::IsOpen() const { return form_ && form_->isLoaded(); }

void CalculationWindow::Open()
{
    const bool fresh = !IsOpen();
    if (fresh) form_->load();
    form_->ShowAsMdiChild(ctx_.mdiHost);
    // Sizes and places only once the window sits in the main window's area.
    if (fresh && IsOpen()) PlaceWindow();
}

void CalculationWindow::PlaceWindow()
{
    form_->setClientSize(view_->Width(), view_->Height() + 30);
    formhelpers::CenterFormOverOwner(*form_, &ctx_.mdiHost, ctx_.screen);
    if (ctx_.restorePlacement) ctx_.restorePlacement(*form_, "Calculation", true);
    // The main window's area lays the new child out first; the view port then measures it.
    forms::DoEvents();
    viewPort_->SetUpViewPort();
}

void CalculationWindow::Close()
{
    if (IsOpen()) form_->unload();
}

void CalculationWindow::OnLoad()
{
    const std::int16_t inputsChanged = ctx_.state.InputsChanged;
    loading_ = true;
    formhelpers::SetBusyPointer(ctx_.screen);
    Project& pj = ctx_.project;

    // One engine per opened project; the window closes whenever the project changes.
    engine_ = std::make_unique<Engine>(
        pj, ctx_.state, EngineLinks{*messages_, *pipeData_, *this, *projectData_, ctx_.main, ctx_.progress, live_.get()},
        ctx_.programFolder);

    for (int i = 0; i < int(OptionSelector::Count); ++i) selectors_[static_cast<std::size_t>(i)]->setDecimalPlaces("4");
    for (Dimso* s : resultSelectors_) s->setDecimalPlaces("4");
    LabelNamed("lblAutosizing").setCaption(std::string(AutosizingText) + "\r\n\r\n" + AutosizingNote);
    SetUpResultsGridHeader();

    CopyActivePipeRowsForCalculation(pj);
    if (const auto inflow = calc::FirstMarkedInflowNode(pj)) pj.RealFirstInflowNodeNumber = *inflow;
    options_ = calc::LoadOptions(pj);
    ApplyControlsFromOptions();
    solutionShown_ = false;
    FillSolutionTab();
    if (ctx_.setHelpContext) ctx_.setHelpContext(22);

    ApplyUnitGroup(ctx_.state.UnitSystem);
    MyData_GetToSignifDigits();
    UpdateFrictionLossCaption();

    SetDischargeWording(Trim(pj.SystemData.PrimaryTypeOfDischarge.str()) == "Hose");

    for (std::size_t i = 0; i < gridSelectors_.size(); ++i) gridSelectors_[i]->setLeft(kGridSelectors[i].parkedLeft);
    if (ctx_.colors) ctx_.colors->SetFormColorsCLASS(*form_);
    // The colours painted every box alike: the modes grey their boxes again.
    ApplyModeStates();
    ApplyImbalanceStates(options_.useMaximumImbalance);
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
    if (!ctx_.progress.IsOpen()) cmdDisplaying_->setEnabled(false);
    ShowSystemInflowNodeNumber();
    const int t = tabs_->Tab();
    if (ctx_.setHelpContext) ctx_.setHelpContext(t == 0 ? 22 : t == 1 ? 23 : 24);
}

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
    live_->Close();
    unloading_ = true;
    MyData_Put();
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
    SetBoxText(*boxes_[static_cast<std::size_t>(f)], calc::DisplayPrecisionText(f, Shown(f), ctx_.state.DecimalChar));
}

void CalculationWindow::RenderOptions(int except)
{
    for (int f = 0; f < field::Count; ++f)
        if (f != except) RenderBox(f);
}

void CalculationWindow::RenderResults(bool afterCalculation)
{
    const CalculationRecord& cd = ctx_.project.CalculationData;
    const bool withInflow = cd.DemandMode == -1 || cd.SupplyMode == -1 || !afterCalculation;
    for (int r = 0; r < result::Count; ++r) {
        if (!withInflow && (r == result::MinReqdResidPressAtSysInflowNode || r == result::DemandFlowAtSystemInflowNode))
            continue;
        const calc::ResultBox& d = calc::ResultBoxes()[static_cast<std::size_t>(r)];
        const double shown = resultSelectors_[static_cast<std::size_t>(r)]->ConvertFrom(d.baseUnit, calc::ResultValue(cd, r));
        const std::string text = afterCalculation ? calc::ResultTextAfterCalculation(r, shown, ctx_.state.DecimalChar)
                                                  : calc::ResultTextAtDisplayPrecision(r, shown, ctx_.state.DecimalChar);
        SetBoxText(*results_[static_cast<std::size_t>(r)], text);
    }
}

void CalculationWindow::ApplyControlsFromOptions()
{
    Refreshing guard(*this);
    comment_->setText(options_.comment);
    ShowSystemInflowNodeNumber();
    LabelNamed("lblSecondInflowNodeNumber").setCaption(options_.inflowNode2 ? std::to_string(options_.inflowNode2) : "");
    LabelNamed("lblThirdInflowNodeNumber").setCaption(options_.inflowNode3 ? std::to_string(options_.inflowNode3) : "");
    // Setting the buttons runs their Click handlers, which set the boxes' states;
    // the stored values are put back after them.
    const calc::CalculationOptions kept = options_;
    CalculationRecord& cd = ctx_.project.CalculationData;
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

void CalculationWindow::ShowSystemInflowNodeNumber()
{
    const bool marked = calc::FirstMarkedInflowNode(ctx_.project).has_value();
    options_.inflowNode1 = marked ? ctx_.project.RealFirstInflowNodeNumber : 0;
    LabelNamed("lblSystemInflowNodeNumber").setCaption(marked ? std::to_string(ctx_.project.RealFirstInflowNodeNumber) : "");
}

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
        ScopedFlag refreshing(ctx_.unitFlags.UnitsRefreshing);
        Refreshing guard(*this);
        ++gridBatch_;
        for (Dimso* s : selectors_) s->ConvertGroup(group);
        for (Dimso* s : resultSelectors_) s->ConvertGroup(group);
        for (Dimso* s : gridSelectors_) s->ConvertGroup(group);
        ApplyPickedUnits();
        --gridBatch_;
    }
    RenderOptions();
    RenderResults(false);
    SetUpResultsGridHeader();
    RenderGrid();
}

void CalculationWindow::ApplyPickedUnits()
{
    for (int i = 0; i < int(OptionSelector::Count); ++i) {
        const std::string& picked = ctx_.project.CalculationUnitNames[static_cast<std::size_t>(i)];
        if (!picked.empty()) selectors_[static_cast<std::size_t>(i)]->setDimsoUnits(picked);
    }
}

void CalculationWindow::OnSelectorChanged(OptionSelector s)
{
    const UnitSwitchFlags& flags = ctx_.unitFlags;
    // The window's own group switches record nothing, so a picked unit outlives them.
    if (!loading_ && gridBatch_ == 0 &&
        (ctx_.session.SavingProject || flags.UnitSwitchInProgress != 0 || flags.UnitsRefreshing == 0))
        ctx_.project.CalculationUnitNames[static_cast<std::size_t>(s)] = selectors_[static_cast<std::size_t>(s)]->DimsoUnits();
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
    ConvertFieldRangeToDisplayUnits(*selectors_[static_cast<std::size_t>(d.selector)], d.baseUnit, stored, shown);
    return shown;
}

void CalculationWindow::ClearHints()
{
    if (!ctx_.setStatusPanel) return;
    ctx_.setStatusPanel(2, "");
    ctx_.setStatusPanel(3, "");
}

void CalculationWindow::StoreValue(int f, double baseValue)
{
    const double v = calc::StoredEditValue(f, baseValue);
    options_.values[static_cast<std::size_t>(f)] = v;
    calc::SetMemberValue(ctx_.project.CalculationData, f, v);
}

void CalculationWindow::OnBoxChange(int f)
{
    if (refreshing_ != 0 || ctx_.unitFlags.ProgrammaticChange != 0 || ctx_.unitFlags.UnitsRefreshing != 0) return;
    const calc::OptionField& d = calc::Field(f);
    const bool helpField = d.kind == calc::FieldKind::Density || d.kind == calc::FieldKind::TypeGroup;
    const bool fromHelp = helpValuePending_ && helpField;
    // Only the user's edits and a help window's value are taken up, never code's writes.
    if (!keyTyped_ && !fromHelp) return;
    keyTyped_ = false;
    helpValuePending_ = false;
    if (fromHelp) ctx_.state.InputsChanged = -1;

    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    const std::string text = box.Text();
    const double number = IsNumeric(text, ctx_.state.DecimalChar) ? TextToDouble(text, ctx_.state.DecimalChar) : 0.0;
    double base = number;
    if (d.selector != OptionSelector::None)
        base = selectors_[static_cast<std::size_t>(d.selector)]->ConvertTo(d.baseUnit, number);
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
    if (d.kind != calc::FieldKind::InflowResidual && d.kind != calc::FieldKind::Damping) {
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
    const bool pattern = d.kind != calc::FieldKind::InflowResidual && d.kind != calc::FieldKind::Damping;
    if (pattern && key == forms::Key::Back) {
        const QString t = QString::fromStdString(box.Text());
        const int s = box.SelStart();
        const QString rest = s > 0 ? t.left(s - 1) + t.mid(s) : QString();
        if (static_cast<float>(TextToDouble(rest.toStdString(), dc)) > range.Max) {
            key = 0;
            return;
        }
    }
    const int typed = key;
    formhelpers::FilterNumericKeyPress(key, box, range, dc);
    // Only the regional decimal character can be typed.
    if (pattern && ((typed == ',' && dc == ".") || (typed == '.' && dc == ","))) key = 0;
    if (key != 0) ctx_.state.InputsChanged = -1;
}

void CalculationWindow::OnBoxLostFocus(int f)
{
    const calc::OptionField& d = calc::Field(f);
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    if (d.kind == calc::FieldKind::InflowResidual) {
        formhelpers::RestoreFieldColors(box, ctx_.fieldColors);
        ClearHints();
        return;
    }
    const FieldAttribute& stored = ctx_.fieldAttributes[d.attribute];
    const float v = static_cast<float>(TextToDouble(box.Text(), ctx_.state.DecimalChar));
    if (v >= stored.Min) {
        formhelpers::RestoreFieldColors(box, ctx_.fieldColors);
        ClearHints();
        return;
    }
    ctx_.dialogs.msgBox(TooLowText, MsgButtons::OK, MsgIcon::None, ProgramCaption);
    // The minimum in the unit shown, rounded inward to the box's decimals, is
    // what the box shows and the member stores.
    double shownMin = stored.Min;
    double baseMin = stored.Min;
    if (d.selector != OptionSelector::None && stored.Min != 0) {
        Dimso& sel = *selectors_[static_cast<std::size_t>(d.selector)];
        shownMin = RoundUpToDecimals(sel.ConvertFrom(d.baseUnit, stored.Min), stored.Decimals);
        baseMin = sel.ConvertTo(d.baseUnit, shownMin);
    }
    SetBoxText(box, SingleToText(static_cast<float>(shownMin), ctx_.state.DecimalChar));
    StoreValue(f, baseMin);
    box.SetFocus();
    formhelpers::HighlightFocusedField(box, ctx_.fieldColors, ctx_.screen);
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(QString::fromStdString(box.Text()).size()));
}

// ---------------------------------------------------------------------------
// Keys

void CalculationWindow::OnKeyDown(int& keyCode, int& shift)
{
    if (ctx_.forwardKeyDown && ctx_.forwardKeyDown(keyCode, shift)) {
        keyCode = 0;
        shift = 0;
        return;
    }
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
    const int index = box->Name() == "txtSizingTypeGroupMin" || box->Name() == "txtSizingTypeGroupMax" ? box->Index() : -1;
    const auto target = calc::NavigationTarget(s, {box->Name(), index}, direction);
    if (!target) return;
    if (forms::Control* c = Find(target->name, target->index)) c->SetFocus();
    keyCode = 0;
}

// ---------------------------------------------------------------------------
// Data methods

void CalculationWindow::MyData_Put()
{
    if (ctx_.session.SavingProject) keyTyped_ = false;
    calc::CommitContext c;
    c.runInProgress = engine_ && engine_->RunInProgress();
    c.calculationRunning = ctx_.state.CalculationInProgress == -1;
    c.savingProject = ctx_.session.SavingProject;
    calc::CommitOptions(options_, ctx_.project, ctx_.state, commit_, c);
    projectData_->ShowMinimumDesiredDensity(ctx_.project.SystemData.MinimumDesiredDensity);
}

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
        helpPickedValue_.clear();
    } else if (word == "Calculate") {
        CalculateWord();
    } else if (word == "Updatlabel") {
        UpdateFrictionLossCaption();
    }
}

void CalculationWindow::TakeHelpValue(const std::string& key, int typeGroup, const std::string& picked)
{
    const std::string value = Trim(picked);
    int f = -1;
    if (key == "CalculationDataMinPipeSizingConstraintForTypeGroup")
        f = field::TypeGroupMin(typeGroup);
    else if (key == "CalculationDataMaxPipeSizingConstraintForTypeGroup")
        f = field::TypeGroupMax(typeGroup);
    else if (key == "GPDMinDesiredDensity")
        f = field::MinimumDesiredDensity;
    const bool group = f != field::MinimumDesiredDensity;
    if (f < 0 || value.empty() || (group && (typeGroup < 0 || typeGroup > 10))) return;
    forms::TextBox& box = *boxes_[static_cast<std::size_t>(f)];
    helpValuePending_ = true;
    box.setText(value);
    helpValuePending_ = false;
    if (f == field::MinimumDesiredDensity) box.SetFocus();
}

void CalculationWindow::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    if (IsOpen()) TakeHelpValue(request.key, request.typeGroup, value);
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
    r.reply = this;
    r.boxName = *picture.anchor ? picture.anchor : picture.picture;
    r.boxIndex = picture.array ? index : -1;
    r.typeGroup = picture.array ? index : 0;
    // The density topic's value comes back to this window, not to the project data window.
    r.density = std::string(picture.picture) == "cmdMinDesiredDensity";
    if (forms::Control* anchor = Find(r.boxName, r.boxIndex)) {
        if (auto* box = dynamic_cast<forms::TextBox*>(anchor)) r.text = box->Text();
        if (QWidget* w = anchor->widget()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            r.anchorLeft = at.x();
            r.anchorTop = at.y();
            r.anchorWidth = w->width();
            r.anchorHeight = w->height();
        }
    }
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
    return {*engine_, ctx_.state, ctx_.progress, ctx_.main, *messages_, *this, &ctx_.session.CalculatedThisSession};
}

calc::CalculateOutcome CalculationWindow::ClickCalculate()
{
    if (!engine_ || calculating_) return calc::CalculateOutcome::Failed;
    calculating_ = true;
    const auto outcome = calc::RunCalculateButton(CommandLinks());
    calculating_ = false;
    return outcome;
}

calc::CalculateOutcome CalculationWindow::CalculateWord()
{
    if (!IsOpen()) Open();
    if (!engine_ || calculating_) return calc::CalculateOutcome::Failed;
    calculating_ = true;
    const auto outcome = calc::RunCalculateWord(CommandLinks());
    calculating_ = false;
    return outcome;
}

void CalculationWindow::EnableDisplayingButton() { cmdDisplaying_->setEnabled(true); }
void CalculationWindow::DisableDisplayingButton() { cmdDisplaying_->setEnabled(false); }

void CalculationWindow::RestoreDisplayUnits()
{
    RenderOptions();
    RenderResults(solutionShown_);
}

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
        return within(progress, w) || within(liveFrame ? liveFrame : live, w) ||
               within(cmdDisplaying_->widget(), w) || (w->isWindow() && w->windowType() == Qt::Popup);
    });
}

// ---------------------------------------------------------------------------
// CalculationWindowLink

void CalculationWindow::SetFocus()
{
    if (!IsOpen()) return;
    form_->ShowAsMdiChild(ctx_.mdiHost);
}

void CalculationWindow::ShowTab(int tab)
{
    if (tab >= 0 && tab < tabs_->Tabs()) tabs_->setTab(tab);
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
    if (g.Cols() < 10) g.setCols(10);
    for (int c = 0; c < 10; ++c) {
        g.setColWidth(c, 950);
        g.setColAlignment(c, 7);
    }
    g.setRowHeight(0, 850);
    const auto headings = calc::ResultGridHeadings(GridUnitsShown());
    for (int c = 0; c < 10; ++c) g.setTextMatrix(0, c, headings[static_cast<std::size_t>(c)]);
}

calc::GridUnits CalculationWindow::GridUnitsShown() const
{
    // The units the grid's values are stored in, selector by selector.
    static const char* const stored[] = {"ft", "gpm", "psi", "inch", "ft/sec", "psi", "K"};
    calc::GridUnits u;
    for (std::size_t k = 0; k < gridSelectors_.size() && k < u.columns.size(); ++k) {
        Dimso* sel = gridSelectors_[k];
        const std::string base = stored[k];
        u.columns[k].unit = sel->DimsoUnits();
        u.columns[k].converted = sel->HasUnitData() && sel->DimsoUnits() != base;
        u.columns[k].fromBase = [sel, base](double v) { return sel->ConvertFrom(base, v); };
    }
    u.unitSystem = ctx_.state.UnitSystem;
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
    g.setRedraw(false);
    g.setRows(static_cast<int>(cells.size()));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 10; ++c) {
            g.setTextMatrix(static_cast<int>(r), c, cells[r][static_cast<std::size_t>(c)]);
            if (r > 0) g.setCellAlignment(static_cast<int>(r), c, 7);
        }
    g.setRedraw(true);
}

void CalculationWindow::FillSolutionTab()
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
    if (!caption.empty()) LabelNamed("lblMaximumFlowVelocityIdx").setCaption(caption);
    RenderGrid();
}

void CalculationWindow::SetResultsGridRows(int rows)
{
    if (rows >= 1) grid_->setRows(rows);
}

void CalculationWindow::RefreshResultsGrid()
{
    grid_->setVisible(false);
    grid_->setVisible(true);
}

// ---------------------------------------------------------------------------
// The unit switch

void CalculationWindow::ConvertSelectors(int group) { ApplyUnitGroup(group); }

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

forms::PictureBox& CalculationWindow::HelpPicture(const std::string& name, int index) const
{
    auto* c = dynamic_cast<forms::PictureBox*>(Find(name, index));
    if (!c) throw std::logic_error("no help picture " + name);
    return *c;
}

}  // namespace quella
