/*
 * Connects the project data, pipe library and node editor windows to the main window. Each join
 * function registers a host that carries a copy of the join struct and builds its window in
 * Create(), using that struct and links that forward to the main window. Commit, refill and
 * display calls go on to the window while it is open and are dropped otherwise. The project data
 * and node editor joins also return their host as an interface, which is good as long as the main
 * window keeps the host.
 */
#include "app/windows/data_window_joins.h"

#include "app/windows/main_window.h"
#include "app/windows/pipe_data_link.h"
#include "library/pipe_library_window.h"
#include "nodes/node_editor_window.h"
#include "projectdata/project_data_window.h"
#include "services/wiring_report.h"

namespace quella {

namespace {

// The main window as a data window reaches it; `section` keeps its placement.
void LinkToMainWindow(DataWindowLinks& l, MainWindow& main, const std::string& section)
{
    // The lambdas capture the main window and not l, so they still work after the context holding
    // them has been moved into the data window.
    l.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
    l.forwardKeyUp = [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); };
    l.popupProjectMenu = [&main] { main.toolbar().popupBand("Project"); };
    l.setHelpContext = [&main](int context) { main.SetHelpContext(context); };
    l.setPanelText = [&main](int panel, const std::string& text) { main.SetPanelText(panel, text); };
    // The section is captured by value, because the parameter refers to a temporary string made
    // from the caller's literal. The closing true asks for the position only.
    l.restorePlacement = [&main, section](forms::Form& f) { main.RestoreFormPlacement(f, section, true); };
    l.savePlacement = [&main, section](forms::Form& f) { main.SaveFormPlacement(f, section); };
    l.joinUnitSwitchList = [&main](UnitSwitchWindow* w) { main.JoinUnitSwitchList(w); };
    l.leaveUnitSwitchList = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
    l.setActiveUnitSwitchWindow = [&main](UnitSwitchWindow* w) { main.SetActiveUnitSwitchWindow(w); };
}

// Acts both as the keeper of the window and as the link other code uses to reach it. Of the calls
// below, Open is the one that makes the window when there is none.
class ProjectDataHost final : public KeptWindowHost<ProjectDataWindow>, public ProjectDataWindowLink {
public:
    ProjectDataHost(MainWindow& main, const ProjectDataJoin& join) : main_(main), join_(join) {}

    // Qualified with the base class, as a plain IsOpen() would call this override again without
    // end.
    bool IsOpen() const override { return KeptWindowHost::IsOpen(); }
    void Open() override { Made().Open(); }
    void Commit() override
    {
        if (IsOpen()) window_->Commit();
    }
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
    void ShowMinimumDesiredDensity(double gpmPerSquareFoot) override
    {
        if (IsOpen()) window_->ShowMinimumDesiredDensity(gpmPerSquareFoot);
    }

private:
    std::unique_ptr<ProjectDataWindow> Create() override
    {
        const ProjectDataJoin& j = join_;
        // The values go by position, so their order must match the members of ProjectDataContext.
        // The empty braces hold the place of the links, which are filled in next.
        ProjectDataContext ctx{j.screen,     j.dialogs,     j.project, j.state,     j.session,
                               j.attributes, j.fieldColors, j.units,   j.unitFlags, &j.colors,
                               &j.followers, &main_.form(), {},        j.help};
        LinkToMainWindow(ctx.links, main_, "GPDForm");
        ctx.links.writeWorkingCopy = [this] { main_.Files().WriteWorkingCopy(); };
        // Checked before the context is moved into the window, since its links cannot be relied on
        // afterwards. The working-copy writer and the help are tested separately and added to the
        // same list.
        std::vector<std::string> unset = UnsetLinks(ctx.links);
        if (!ctx.links.writeWorkingCopy) unset.push_back("writeWorkingCopy");
        if (!ctx.help) unset.push_back("help");
        auto window = std::make_unique<ProjectDataWindow>(std::move(ctx));
        PublishUnsetLinks(window->form().widget(), unset);
        return window;
    }

    MainWindow& main_;
    // Held by value, since Create() runs at the first opening, when the caller's struct may be
    // gone. The objects its references name must still exist then.
    ProjectDataJoin join_;
};

class PipeLibraryHost final : public KeptWindowHost<PipeLibraryWindow> {
public:
    PipeLibraryHost(MainWindow& main, const PipeLibraryJoin& join) : main_(main), join_(join) {}
    void Open() override { Made().Open(); }

private:
    std::unique_ptr<PipeLibraryWindow> Create() override
    {
        const PipeLibraryJoin& j = join_;
        PipeLibraryContext ctx{j.screen, j.dialogs, j.state,   j.attributes,  j.fieldColors,
                               j.units,  j.library, &j.colors, &main_.form(), {}};
        LinkToMainWindow(ctx.links, main_, "EditgvPipeLibraryData");
        const std::filesystem::path folder = j.programFolder;
        // Both lambdas carry their own copy of the folder, so loading and saving use the same
        // place for as long as the window has them.
        ctx.links.readLibrary = [folder](PipeLibrary& lib) { return ReadPipeLibraryFile(lib, folder); };
        ctx.links.writeLibrary = [folder](const PipeLibrary& lib) { return WritePipeLibraryFile(lib, folder); };
        ctx.links.pickPipeToCopy = j.pickPipeToCopy;
        std::vector<std::string> unset = UnsetLinks(ctx.links);
        if (!ctx.links.pickPipeToCopy) unset.push_back("pickPipeToCopy");
        auto window = std::make_unique<PipeLibraryWindow>(std::move(ctx));
        PublishUnsetLinks(window->form().widget(), unset);
        return window;
    }

    MainWindow& main_;
    PipeLibraryJoin join_;
};

class NodeEditorHost final : public KeptWindowHost<nodes::NodeEditorWindow>, public nodes::NodeEditorLink {
public:
    NodeEditorHost(MainWindow& main, const NodeEditorJoin& join) : main_(main), join_(join) {}
    // Closes a window that was made while this host's own members still exist; the base class
    // holding window_ is destroyed after this body. The pointer is null if the editor was never
    // opened.
    ~NodeEditorHost() override
    {
        if (window_) window_->Close();
    }

    void Open() override { Made().Open(); }
    void Refill(int) override
    {
        if (IsOpen()) window_->RefreshNodeEditor(false);
    }

    bool IsNodeEditorOpen() const override { return IsOpen(); }
    void RefreshNodeEditor(bool refreshing) override
    {
        if (IsOpen()) window_->RefreshNodeEditor(refreshing);
    }
    void RefreshNodePressures() override
    {
        if (IsOpen()) window_->RefreshNodePressures();
    }

private:
    std::unique_ptr<nodes::NodeEditorWindow> Create() override
    {
        const NodeEditorJoin& j = join_;
        // The last value gives the editor its calls into the pipe data window; the opposite
        // direction is set up in JoinNodeEditor.
        nodes::NodeEditorContext ctx{j.screen,
                                     j.dialogs,
                                     j.settings,
                                     j.project,
                                     j.state,
                                     j.attributes,
                                     j.fieldColors,
                                     j.units,
                                     &j.colors,
                                     &main_.form(),
                                     j.help,
                                     {},
                                     NodeEditorCallsOf(j.pipeData)};
        // The pipe library window keeps its position in the same section.
        LinkToMainWindow(ctx.links, main_, "EditgvPipeLibraryData");
        std::vector<std::string> unset = UnsetLinks(ctx.links);
        if (!ctx.help) unset.push_back("help");
        auto window = std::make_unique<nodes::NodeEditorWindow>(std::move(ctx));
        PublishUnsetLinks(window->form().widget(), unset);
        return window;
    }

    MainWindow& main_;
    NodeEditorJoin join_;
};

}  // namespace

ProjectDataWindowLink& JoinProjectDataWindow(MainWindow& main, const ProjectDataJoin& join)
{
    auto host = std::make_unique<ProjectDataHost>(main, join);
    // The reference is taken before the move, which leaves host null. Only ownership changes
    // hands, so the object stays where it is and the reference remains good.
    ProjectDataHost& ref = *host;
    main.RegisterDataWindow(ToolCommand::ProjectData, std::move(host));
    return ref;
}

void JoinPipeLibraryWindow(MainWindow& main, const PipeLibraryJoin& join)
{
    main.RegisterDataWindow(ToolCommand::PipeLibrary, std::make_unique<PipeLibraryHost>(main, join));
}

nodes::NodeEditorLink& JoinNodeEditor(MainWindow& main, const NodeEditorJoin& join)
{
    auto host = std::make_unique<NodeEditorHost>(main, join);
    NodeEditorHost& ref = *host;
    main.RegisterDataWindow(ToolCommand::NodalEditor, std::move(host));
    // Gives the pipe data window its way back to the editor. The editor window need not exist yet,
    // because the host checks that it is open before passing a refresh on.
    JoinNodeEditorToPipeData(join.pipeData, ref);
    return ref;
}

}  // namespace quella
