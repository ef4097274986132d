/*
 * Puts the project data window behind two interfaces at once: the main window drives it as a data
 * window host, and the caller of the join gets the same object as a ProjectDataWindowLink. The
 * host is registered at start-up without a window, and Open creates one on first use. Until then,
 * and while the window is closed, the forwarded calls do nothing.
 */
#include "app/windows/project_data_link.h"

#include "app/windows/main_window.h"
#include "projectdata/project_data_window.h"

namespace quella {

namespace {

class ProjectDataHost final : public DataWindowHost, public ProjectDataWindowLink {
public:
    ProjectDataHost(MainWindow& main, const ProjectDataJoin& join) : main_(main), join_(join) {}

    bool IsOpen() const override { return window_ && window_->IsOpen(); }
    // Looser than IsOpen: a window that was created and then closed still gives its form here.
    forms::Form* Form() override { return window_ ? &window_->form() : nullptr; }
    void Open() override
    {
        if (!window_) Create();
        if (window_->IsOpen())
            window_->form().ShowAsMdiChild(main_.form());
        else
            window_->Open();
    }
    void Commit() override
    {
        if (IsOpen()) window_->Commit();
    }
    // The argument goes unused; the window is refilled without it.
    void Refill(int) override
    {
        if (IsOpen()) window_->Refill();
    }

    void ShowInUnitGroup(int group) override
    {
        if (IsOpen()) window_->ShowInUnitGroup(group);
    }
    void ShowCalculatedDemand(double psi, double gpm) override
    {
        if (IsOpen()) window_->ShowCalculatedDemand(psi, gpm);
    }

private:
    void Create()
    {
        ProjectDataContext ctx{join_.screen, join_.dialogs,    join_.project, join_.state,     join_.session,
                               join_.attributes, join_.fieldColors, join_.units, join_.unitFlags, &join_.colors,
                               &join_.followers, &main_.form(),  {}};
        ProjectDataLinks& l = ctx.links;
        // The links capture this host, which owns the window that calls them. window_ is declared
        // last and so destroyed first, while main_ and join_ still stand.
        l.forwardKeyDown = [this](int& k, int& s) { return main_.ForwardKeyDownToToolbar(k, s); };
        l.forwardKeyUp = [this](int& k, int& s) { return main_.ForwardKeyUpToToolbar(k, s); };
        l.popupProjectMenu = [this] { main_.toolbar().popupBand("Project"); };
        l.setPanelText = [this](int panel, const std::string& text) { main_.SetPanelText(panel, text); };
        l.restorePlacement = [this](forms::Form& f) { main_.RestoreFormPlacement(f, "GPDForm", true); };
        l.savePlacement = [this](forms::Form& f) { main_.SaveFormPlacement(f, "GPDForm"); };
        l.writeWorkingCopy = [this] { main_.Files().WriteWorkingCopy(); };
        l.joinUnitSwitchList = [this](UnitSwitchWindow* w) { main_.JoinUnitSwitchList(w); };
        l.leaveUnitSwitchList = [this](UnitSwitchWindow* w) { main_.LeaveUnitSwitchList(w); };
        l.setActiveUnitSwitchWindow = [this](UnitSwitchWindow* w) { main_.SetActiveUnitSwitchWindow(w); };
        window_ = std::make_unique<ProjectDataWindow>(std::move(ctx));
    }

    MainWindow& main_;
    // A copy of the struct, but its members are references: the objects behind them must outlive
    // the host.
    ProjectDataJoin join_;
    std::unique_ptr<ProjectDataWindow> window_;
};

}  // namespace

ProjectDataWindowLink& JoinProjectDataWindow(MainWindow& main, const ProjectDataJoin& join)
{
    auto host = std::make_unique<ProjectDataHost>(main, join);
    // Taken before the move; only the pointer changes hands, so the reference stays good for as
    // long as the main window keeps the host.
    ProjectDataHost& ref = *host;
    main.RegisterDataWindow(ToolCommand::ProjectData, std::move(host));
    return ref;
}

}  // namespace quella
