/*
 * Keeps one pipe data window for the main window and carries calls between it and the rest of the
 * program. The host object is handed to the main window to own, while callers hold it through a
 * narrower link that the free functions here cast back. Its links start from a context stored at
 * join time and are completed when the window is created. Calls such as Commit, FocusPipe and
 * RedrawPipeRows do nothing while the window is closed. The engine table rebuild stands apart: it
 * works on the project records and does not need the window.
 */
#include "app/windows/pipe_data_link.h"

#include "app/windows/main_window.h"
#include "calculation/engine_messages.h"
#include "engine/engine.h"
#include "engine/tables.h"
#include "pipedata/pipedata_unit_switch.h"
#include "project/calculation_results.h"
#include "services/fire_pump_link.h"
#include "services/wiring_report.h"

namespace quella {

namespace {

class PipeDataJoined final : public KeptWindowHost<pipedata::PipeDataWindow>,
                             public PipeDataWindowLink,
                             public PumpRowsView {
public:
    PipeDataJoined(MainWindow& main, pipedata::PipeDataContext context, ProjectDataFollowers& followers)
        : main_(main), context_(std::move(context)), followers_(followers)
    {
        context_.links.setHelpContext = [&main](int c) { main.SetHelpContext(c); };
    }
    ~PipeDataJoined() override
    {
        // Closing comes first because reset empties window_ before the window's destructor runs,
        // and the joinUnitSwitch link dereferences window_.
        if (window_) window_->Close();
        // window_ belongs to the base class, so without this it would outlive the members its
        // links read.
        window_.reset();  // before the unit switch made over it
    }

    void Open() override { Made().Open(); }
    void Commit() override
    {
        if (IsOpen()) window_->Commit();
    }
    void Refill(int) override
    {
        if (IsOpen()) window_->Refill();
    }

    // PipeDataWindowLink: the words reach the window only while it is open.
    void SetFocus() override
    {
        if (IsOpen()) window_->Open();
    }
    void FocusPipe(int pipe) override
    {
        if (!IsOpen()) return;
        window_->Open();
        window_->FocusPipe(pipe);
    }
    void FocusFirstBeginNode() override
    {
        if (IsOpen()) window_->Box(pipedata::RowBox::BNodeNumber, 1).SetFocus();
    }
    void SendCommand(const std::string& word) override
    {
        if (IsOpen()) window_->SendCommand(word);
        // The node editor shows the solved pressures too, open pipe data window or not.
        if (word == "UpdatePressure" && nodeEditor_) nodeEditor_->RefreshNodePressures();
    }
    std::string DiameterUnitText() const override
    {
        // Tests window_, not IsOpen: a window that is closed but kept still answers in its own
        // unit. Before the first creation the unit is inch, and DiameterFromInch then returns its
        // value unchanged, so text and number agree.
        return window_ ? window_->Units().Shown(pipedata::UnitColumn::Diameter) : "inch";
    }
    double DiameterFromInch(double inch) const override
    {
        return window_ ? window_->Units().FromBase(pipedata::UnitColumn::Diameter, inch) : inch;
    }

    // PumpRowsView
    bool IsPipeDataWindowOpen() const override { return IsOpen(); }
    void RedrawPipeRows() override
    {
        if (IsOpen()) window_->RedrawPipeRows();
    }

    // Storing the pointer is enough even for a window already made, since refreshNodeEditor reads
    // nodeEditor_ at each call.
    void SetNodeEditor(nodes::NodeEditorLink& editor) { nodeEditor_ = &editor; }

    void SetFirePump(FirePumpLink& link)
    {
        firePump_ = &link;
        // Create copies the pointer into the links, so a window made earlier has to be given it
        // here, and its unset list published again without "firePumpJoin".
        if (window_) {
            window_->SetFirePumpLink(&link);
            Publish();
        }
    }

private:
    std::unique_ptr<pipedata::PipeDataWindow> Create() override
    {
        // Works on a copy, which is moved into the window, so context_ stays whole.
        pipedata::PipeDataContext ctx = context_;
        auto& l = ctx.links;
        l.host = &main_.form();
        l.restorePlacement = [this](forms::Form& f, const std::string& section, bool positionOnly) {
            main_.RestoreFormPlacement(f, section, positionOnly);
        };
        l.savePlacement = [this](forms::Form& f, const std::string& section) { main_.SaveFormPlacement(f, section); };
        l.setPanelText = [this](int panel, const std::string& text) { main_.SetPanelText(panel, text); };
        l.popupBand = [this](const std::string& band) { main_.toolbar().popupBand(band); };
        l.keyOfferer = main_.KeyOfferer();
        l.forwardKeyUp = [this](int& key, int& shift) { return main_.ForwardKeyUpToToolbar(key, shift); };
        l.writeProjectFile = [this] { main_.Files().WriteWorkingCopy(); };
        // unitSwitch_ and window_ are read when the link is called, not when it is made; both are
        // still empty here, and the switch exists only after Created.
        l.joinUnitSwitch = [this](bool open) {
            if (open) {
                main_.JoinUnitSwitchList(unitSwitch_.get());
                followers_.Join(*window_);
            } else {
                main_.LeaveUnitSwitchList(unitSwitch_.get());
                followers_.Leave(*window_);
            }
        };
        l.activated = [this] { main_.SetActiveUnitSwitchWindow(unitSwitch_.get()); };
        l.firePump = firePump_;
        l.refreshNodeEditor = [this](bool refreshing) {
            if (nodeEditor_) nodeEditor_->RefreshNodeEditor(refreshing);
        };
        return std::make_unique<pipedata::PipeDataWindow>(std::move(ctx));
    }
    // Needs window_ already stored, because the unit switch is built over it.
    void Created() override
    {
        unitSwitch_ = std::make_unique<pipedata::PipeDataUnitSwitch>(*window_);
        Publish();
    }
    // What this join left empty, for the check of the whole composition.
    void Publish()
    {
        std::vector<std::string> unset = window_->links().UnsetLinks();
        // The joins made after this one: the node editor's and the fire pump's.
        if (!nodeEditor_) unset.push_back("nodeEditor");
        if (!firePump_) unset.push_back("firePumpJoin");
        PublishUnsetLinks(window_->form().widget(), unset);
    }

    // The main window and the followers must outlive this host, whose links reach both while the
    // window closes.
    MainWindow& main_;
    pipedata::PipeDataContext context_;
    ProjectDataFollowers& followers_;
    std::unique_ptr<pipedata::PipeDataUnitSwitch> unitSwitch_;
    FirePumpLink* firePump_ = nullptr;
    nodes::NodeEditorLink* nodeEditor_ = nullptr;
};

}  // namespace

// The cast is valid only for a link that JoinPipeDataWindow returned; the same holds for the
// functions below.
PumpRowsView& PipeDataPumpRows(PipeDataWindowLink& joined) { return static_cast<PipeDataJoined&>(joined); }

void JoinFirePumpToPipeData(PipeDataWindowLink& joined, FirePumpLink& firePump)
{
    static_cast<PipeDataJoined&>(joined).SetFirePump(firePump);
}

void JoinNodeEditorToPipeData(PipeDataWindowLink& joined, nodes::NodeEditorLink& editor)
{
    static_cast<PipeDataJoined&>(joined).SetNodeEditor(editor);
}

nodes::NodeEditorCalls NodeEditorCallsOf(PipeDataWindowLink& joined)
{
    // Captured as a pointer, so the returned call must not be used after the main window has
    // dropped the host.
    auto* j = &static_cast<PipeDataJoined&>(joined);
    return {[j] { j->RedrawPipeRows(); }};
}

std::function<void()> EngineTablesRebuild(Project& project, ProgramState& state, DialogService& dialogs,
                                          std::filesystem::path programFolder)
{
    // Project, state and dialogs are held by reference and must outlive the returned function; the
    // folder is its own copy.
    return [&project, &state, &dialogs, folder = std::move(programFolder)] {
        if (HasBlankRowsBetweenPipes(project) || HasEqualNodeRows(project)) return;
        DialogEngineMessages messages(dialogs);
        // Only messages reach the user; the other five links are quiet ones, so the joined window
        // is not called from here.
        QuietEngineLinks quiet;
        const EngineLinks links{messages,          quiet.pipeData, quiet.calculation,
                                quiet.projectData, quiet.main,     quiet.progress};
        Engine engine(project, state, links, folder);
        engine.CopyActivePipeRowsForCalculation();
        // Any outcome other than Built leaves the earlier results in place.
        if (engine.BuildNodeAndPipeTables() == BuildOutcome::Built) ClearCalculationResults(project);
    };
}

PipeDataWindowLink& JoinPipeDataWindow(MainWindow& main, pipedata::PipeDataContext context,
                                       ProjectDataFollowers& followers)
{
    auto host = std::make_unique<PipeDataJoined>(main, std::move(context), followers);
    // Taken before the move; the object stays at the same address when its ownership passes on.
    PipeDataJoined& ref = *host;
    main.RegisterDataWindow(ToolCommand::PipeData, std::move(host));
    return ref;
}

}  // namespace quella
