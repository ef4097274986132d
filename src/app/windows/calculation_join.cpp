/*
 * Registers a host for the calculation window with the main window and gives it a factory that
 * fills the window's context when the window is made. Many links in that context are small lambdas
 * forwarding to the main window; the others point at services and links taken from the join. The
 * names of links left empty pass through a shared list from the factory to the host's second
 * callback, which publishes them on the window's widget. The progress window also gets a callback
 * telling it where the live iteration display stands.
 */
#include "app/windows/calculation_join.h"

#include "app/windows/main_window.h"
#include "calculation/calculation_host.h"
#include "calculation/calculation_window.h"
#include "services/wiring_report.h"

namespace quella {

namespace {

// What the join left empty of the window's context, for the check of the whole composition.
std::vector<std::string> UnsetLinks(const CalculationWindowContext& c)
{
    // A std::function converts to false while nothing is assigned to it, so a link the factory
    // omits turns up here under its name. A link added to the context needs its own row.
    return UnsetOf({{c.colors != nullptr, "colors"},
                    {bool(c.pipeDataWindow), "pipeDataWindow"},
                    {bool(c.projectDataWindow), "projectDataWindow"},
                    {bool(c.forwardKeyDown), "forwardKeyDown"},
                    {bool(c.forwardKeyUp), "forwardKeyUp"},
                    {bool(c.popupBand), "popupBand"},
                    {bool(c.setHelpContext), "setHelpContext"},
                    {bool(c.setStatusPanel), "setStatusPanel"},
                    {bool(c.restorePlacement), "restorePlacement"},
                    {bool(c.savePlacement), "savePlacement"},
                    {bool(c.writeProjectFile), "writeProjectFile"},
                    {bool(c.progressWidget), "progressWidget"},
                    {bool(c.focusProgress), "focusProgress"},
                    {c.help != nullptr, "help"},
                    {bool(c.joinUnitSwitch), "joinUnitSwitch"},
                    {bool(c.leaveUnitSwitch), "leaveUnitSwitch"},
                    {bool(c.activated), "activated"},
                    {c.followers != nullptr, "followers"}});
}

}  // namespace

void JoinCalculationWindow(const CalculationJoin& j)
{
    MainWindow& main = j.main;
    // Shared ownership keeps the list alive after this function returns, for the factory to write
    // and the second callback to read.
    auto unset = std::make_shared<std::vector<std::string>>();
    // The join is captured by copy because the factory can run after the caller's struct is gone.
    // Its reference members still name the original objects, so those must outlive the host.
    auto make = [j, &main, unset]() {
        CalculationWindowContext c{
            main.form().screen(), main.form(),   j.dialogs, j.project,       j.state, j.session,      j.unitFlags,
            j.fieldAttributes,    j.fieldColors, j.units,   j.programFolder, main,    main.Progress()};
        c.colors = &j.colors;
        c.help = j.help;
        c.setHelpContext = [&main](int context) { main.SetHelpContext(context); };
        c.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
        c.forwardKeyUp = [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); };
        c.popupBand = [&main](const std::string& band) { main.toolbar().popupBand(band); };
        c.setStatusPanel = [&main](int panel, const std::string& text) { main.SetPanelText(panel, text); };
        c.restorePlacement = [&main](forms::Form& f, const std::string& section, bool positionOnly) {
            main.RestoreFormPlacement(f, section, positionOnly);
        };
        c.savePlacement = [&main](forms::Form& f, const std::string& section) { main.SaveFormPlacement(f, section); };
        c.writeProjectFile = [&main] { main.Files().WriteWorkingCopy(); };
        c.progressWidget = [&main]() -> QWidget* {
            forms::Form* f = main.Progress().form();
            return f && main.Progress().IsOpen() ? f->widget() : nullptr;
        };
        c.joinUnitSwitch = [&main](UnitSwitchWindow* w, forms::Form*) { main.JoinUnitSwitchList(w); };
        c.leaveUnitSwitch = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
        c.activated = [&main](UnitSwitchWindow* w) { main.SetActiveUnitSwitchWindow(w); };
        // Copying a plain pointer into the lambda keeps the link independent of the lifetime of
        // the factory's own copy of the join.
        ProjectDataWindowLink* projectData = &j.projectData;
        c.projectDataWindow = [projectData] { return projectData; };
        PipeDataWindowLink* pipeData = &j.pipeData;
        c.pipeDataWindow = [pipeData] { return pipeData; };
        c.followers = &j.followers;
        c.focusProgress = [&main] { main.Progress().SetFocus(); };
        *unset = UnsetLinks(c);
        return c;
    };
    auto host = std::make_unique<CalculationWindowHost>(
        make, [unset](CalculationWindow& w) { PublishUnsetLinks(w.form().widget(), *unset); });
    // Taken before the host is moved into the main window, which leaves the local unique_ptr null.
    CalculationWindowHost* calculation = host.get();
    // The progress window opens below the live iteration display while that is open.
    main.Progress().SetLiveDisplayBounds([calculation]() -> std::optional<std::pair<double, double>> {
        // The window is looked up at each call and not created by it. The pair is top and height,
        // so a top of 1000 with a height of 3000 puts the lower edge at 4000.
        CalculationWindow* w = calculation->Existing();
        if (!w || !w->LiveDisplay().IsOpen()) return std::nullopt;
        forms::Form& f = w->LiveDisplay().form();
        return std::make_pair(f.Top(), f.Height());
    });
    main.RegisterDataWindow(ToolCommand::Calculation, std::move(host));
}

}  // namespace quella
