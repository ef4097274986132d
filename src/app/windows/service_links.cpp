/*
 * Opens the options and units dialogs from the main window's tool commands and supplies the
 * factories for the edit and window menu handlers. Join registers the two commands; each dialog is
 * built the first time its command runs and then kept. What a dialog needs from the rest of the
 * program reaches it as links, mostly callbacks that ask the main window or the session at the
 * moment of the call, so a kept dialog still sees the present state.
 */
#include "app/windows/service_links.h"

#include <QApplication>
#include <algorithm>

#include "app/windows/main_window.h"
#include "platform/forms/screen.h"
#include "services/edit_menu_handler.h"
#include "services/window_menu_handler.h"
#include "services/wiring_report.h"

namespace quella {

MenuHandlerFactories FormMenuHandlers(forms::Screen& screen)
{
    MenuHandlerFactories f;
    // Captures the screen by reference, so the screen must outlive the factory. A new handler is
    // made at each call and belongs to the caller.
    f.editMenu = [&screen]() -> std::unique_ptr<ToolbarMenuHandler> {
        return std::make_unique<CEditMenuHandler>(screen);
    };
    f.windowMenu = []() -> std::unique_ptr<ToolbarMenuHandler> { return std::make_unique<CWindowMenuHandler>(); };
    return f;
}

ServiceWindows::ServiceWindows(ServiceContext context, MainWindow& main)
    : ctx_(context),
      main_(main),
      picker_(context.dialogs),
      unitSwitch_(context.settings, context.state, context.project, context.unitFlags)
{}

ServiceWindows::~ServiceWindows() = default;

// The commands capture this object, so it has to live for as long as the main window can run them.
void ServiceWindows::Join()
{
    main_.RegisterCommand(ToolCommand::Options, "mnuToolsOptions_Click", [this] { ShowOptions(); });
    main_.RegisterCommand(ToolCommand::Units, "mnuToolsUnits_Click", [this] { ShowUnits(); });
}

void ServiceWindows::ShowOptions()
{
    // The busy pointer covers both the first build and the dialog call, and is taken back when
    // that call returns.
    main_.SetBusyPointer(true);
    if (!options_) {
        OptionsDialog::Links links;
        links.mainWindow = &main_.form();
        // Copied once, when the dialog is built, unlike the callbacks around it: a later change of
        // the folder would not reach the dialog.
        links.programFolder = ctx_.globals.ProgramFolder;
        links.projectOpen = [this] { return ctx_.session.ProjectOpen; };
        // The new count is ignored here; the recent-files list is just told to redraw its part of
        // the File menu.
        links.recentFileCountChanged = [this](int) { main_.Files().Recent().UpdateRecentFilesOnFileMenu(); };
        links.refillPipeDataWindow = [this] {
            // A closed pipe data window is left alone; an open one is refilled in the unit system
            // in force at that moment.
            if (main_.IsWindowOpen(DataWindow::PipeData))
                main_.RefillWindow(DataWindow::PipeData, ctx_.state.UnitSystem);
        };
        // Gathers the main window, then its loaded children, then loaded forms among the
        // application's top-level widgets. With two children and Report Options open, that makes
        // four entries.
        links.loadedWindows = [this] {
            std::vector<forms::Container*> windows{&main_.form()};
            for (forms::Form* child : main_.form().children())
                if (child && child->isLoaded()) windows.push_back(child);
            // The windows that stand apart (Report Options among them) are loaded windows too.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                forms::Form* f = forms::formOfWindow(top);
                // Top-level widgets that belong to no form give null and are skipped. The search
                // keeps out a form already gathered, such as the main window, which is a top-level
                // widget too.
                if (f && f->isLoaded() && std::find(windows.begin(), windows.end(), f) == windows.end())
                    windows.push_back(f);
            }
            return windows;
        };
        links.drawMainBackground = [this] { main_.DrawBackground(true); };
        // The dialog is the window activated last while in front: the units
        // switch then gives the focus back to no data window behind it.
        links.setActiveDataForm = [this](forms::Form*) { main_.SetActiveUnitSwitchWindow(nullptr); };
        // The shift state comes by value, so a change the toolbar makes to it ends here, while a
        // change to the key code reaches the dialog. The units dialog's links pass both by
        // reference.
        links.forwardKeyDown = [this](int& keyCode, int shift) {
            return main_.ForwardKeyDownToToolbar(keyCode, shift);
        };
        links.forwardKeyUp = [this](int& keyCode, int shift) { return main_.ForwardKeyUpToToolbar(keyCode, shift); };
        links.popupBand = [this](const std::string& band) { main_.toolbar().popupBand(band); };
        links.setHelpContext = [this](int context) { main_.SetHelpContext(context); };
        links.toolbarTips = [this] { return main_.toolbar().ShowToolTips(); };
        links.setToolbarTips = [this](bool on) { main_.toolbar().setShowToolTips(on); };
        // Checked before the links are moved into the dialog, and published after, because
        // publishing needs the dialog's widget.
        const std::vector<std::string> unset = UnsetOf({{links.mainWindow != nullptr, "mainWindow"},
                                                        {!links.programFolder.empty(), "programFolder"},
                                                        {bool(links.projectOpen), "projectOpen"},
                                                        {bool(links.toolbarTips), "toolbarTips"},
                                                        {bool(links.setToolbarTips), "setToolbarTips"},
                                                        {bool(links.recentFileCountChanged), "recentFileCountChanged"},
                                                        {bool(links.refillPipeDataWindow), "refillPipeDataWindow"},
                                                        {bool(links.loadedWindows), "loadedWindows"},
                                                        {bool(links.drawMainBackground), "drawMainBackground"},
                                                        {bool(links.setActiveDataForm), "setActiveDataForm"},
                                                        {bool(links.setHelpContext), "setHelpContext"},
                                                        {bool(links.forwardKeyDown), "forwardKeyDown"},
                                                        {bool(links.forwardKeyUp), "forwardKeyUp"},
                                                        {bool(links.popupBand), "popupBand"}});
        options_ = std::make_unique<OptionsDialog>(ctx_.screen, ctx_.dialogs, ctx_.settings, ctx_.colors, picker_,
                                                   ctx_.state, ctx_.project, std::move(links));
        PublishUnsetLinks(options_->form().widget(), unset);
    }
    options_->ShowOptionsDialog(&main_.form());
    main_.SetBusyPointer(false);
}

void ServiceWindows::ShowUnits()
{
    // The dialog works on unitSwitch_, a member of this class, so the switching object is the same
    // one at each showing.
    if (!units_) {
        DataUnitsDialog::Links links;
        // Asked for at each call, so windows opened or closed since the dialog was built are taken
        // into account.
        links.openWindows = [this] { return main_.OpenUnitSwitchWindows(); };
        links.activeWindow = [this] { return main_.ActiveUnitSwitchWindow(); };
        links.forwardKeyDown = [this](int& keyCode, int& shift) {
            return main_.ForwardKeyDownToToolbar(keyCode, shift);
        };
        links.forwardKeyUp = [this](int& keyCode, int& shift) { return main_.ForwardKeyUpToToolbar(keyCode, shift); };
        // As with the options dialog, the check has to come before the move.
        const std::vector<std::string> unset = UnsetOf({{bool(links.openWindows), "openWindows"},
                                                        {bool(links.activeWindow), "activeWindow"},
                                                        {bool(links.forwardKeyDown), "forwardKeyDown"},
                                                        {bool(links.forwardKeyUp), "forwardKeyUp"}});
        units_ =
            std::make_unique<DataUnitsDialog>(ctx_.screen, ctx_.dialogs, unitSwitch_, ctx_.state, std::move(links));
        PublishUnsetLinks(units_->form().widget(), unset);
    }
    // The units dialog has no topic of its own: its load stores context 0.
    main_.SetHelpContext(0);
    units_->ShowDataUnitsDialog(&main_.form());
    main_.SetBusyPointer(false);
}

}  // namespace quella
