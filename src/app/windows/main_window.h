#pragma once
// The main window: the multiple-document frame with its menus, toolbar and
// status bar on the toolbar and menu control. It finishes the start-up in its
// load, turns every tool click into a command, and closes the program in order.

#include <QPointer>
#include <exception>
#include "app/shell/background.h"
#include "app/shell/startup.h"
#include "app/windows/progress_window.h"
#include "app/windows/tip_window.h"
#include "components/event_passer.h"
#include "engine/interfaces.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/form.h"
#include "platform/toolbar/customize_dialog.h"
#include "platform/toolbar/toolbar.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "project/pipelibrary.h"
#include "services/tool_dispatch.h"
#include "services/window_links.h"
#include "settings/ini_file_handler.h"
#include "settings/startup_folders.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QObject;
class QTimer;

namespace quella {

class ColorHandler;
class SplashWindow;
class UnitSwitchWindow;

// Everything the main window works with; the program owns it.
struct MainWindowContext {
    forms::Screen& screen;
    DialogService& dialogs;
    StartupFolders& folders;
    INIFileHandler& settings;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    ShellGlobals& globals;
    EventPasserHome& eventHome;
    PipeLibrary& pipeLibrary;
    FieldAttributes& fieldAttributes;
    std::string commandLine;
    std::string workingFolder;
    MenuHandlerFactories menuHandlers;
    // Hands an address (https:, mailto:, file:) to the desktop; false when no
    // program took it. Empty: the desktop services.
    std::function<bool(const std::string& url)> openAddress = {};
};

// The program settings file as the file commands see it.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(INIFileHandler& ini) : ini_(ini) {}
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) override
    {
        return ini_.MyGetAppProfileString(section, key, defaultValue);
    }
    void PutString(std::string_view section, std::string_view key, std::string_view value) override
    {
        ini_.MyWriteAppProfileString(section, key, value);
    }

private:
    INIFileHandler& ini_;
};

// The folder search's questions, over the dialog service.
class DialogLocateUi final : public FolderLocateUi {
public:
    explicit DialogLocateUi(DialogService& dialogs) : dialogs_(dialogs) {}
    void ShowExclamation(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> LocateFile(const LocateFileRequest& request) override;

private:
    DialogService& dialogs_;
};

inline constexpr const char* kToolbarLayoutFile = "toolbar.lyt";
// Where a layout file that cannot be read is kept, beside it.
inline constexpr const char* kUnreadableToolbarLayoutFile = "toolbar.unreadable.lyt";
inline constexpr const char* ToolbarLayoutNotSavedText =
    "The toolbars as they are now could not be kept for the next start.";
// Told once, at the start that finds the layout file unreadable; aside is
// where it was kept (empty: it could not be moved and stays as it is).
inline std::string UnreadableToolbarLayoutText(const std::string& path, const std::string& reason,
                                               const std::string& aside)
{
    return "The toolbar layout file " + path + " cannot be read, so the toolbars start as they were built.\n" + reason +
           (aside.empty() ? "\nThe file is left as it is and will not be written over."
                          : "\nThe file has been kept as " + aside + ".");
}

class MainWindow final : public FileCommandWindows, public EventPasserSink, public MainWindowLink {
public:
    explicit MainWindow(MainWindowContext context);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Loads the window (the rest of the start-up) and shows it.
    void Show();
    // Closes the program as the close box does; false when the user kept it running.
    bool Exit();
    // Runs once the program has ended (the main window unloaded).
    void SetOnEnded(std::function<void()> f) { onEnded_ = std::move(f); }
    void SetSplash(SplashWindow* splash) { splash_ = splash; }
    // The input colours its own small windows paint with as they load.
    void SetInputColors(ColorHandler* colors)
    {
        colors_ = colors;
        progress_.SetColors(colors);
    }
    // The update-check hand-off at start-up, run once near the end of the load.
    void SetStartupUpdateCheck(std::function<void()> run) { startupUpdateCheck_ = std::move(run); }
    // Where Help > Readme shows the Readme when no desktop program opens it.
    void SetDocumentViewer(std::function<void(const std::filesystem::path&)> show) { showDocument_ = std::move(show); }

    // A data window built by its own part of the program joins here; its tool is enabled from then on.
    void RegisterDataWindow(ToolCommand command, std::unique_ptr<DataWindowHost> host);
    // Closes and destroys every data window, one host at a time, each taken
    // out of the list before it goes: a window that comes to the front as
    // another closes finds only whole hosts. The program does this first at
    // its end, while everything the windows link to is still there.
    void EndDataWindows();
    // A command built elsewhere (a dialog) joins here under its tool; `name`
    // is what an error message calls it. Its tool is enabled from then on.
    void RegisterCommand(ToolCommand command, const char* name, std::function<void()> run);
    // A window that stays open across projects (Report Options) hears here
    // when the windows of a project closed, so that it lets the project go too.
    void OnProjectWindowsUnloaded(std::function<void()> run) { projectWindowsUnloaded_.push_back(std::move(run)); }
    // Such a window hears too when the project tools were enabled (a project
    // is open) or disabled (none is).
    void OnProjectToolsEnabled(std::function<void(bool)> run) { projectToolsEnabled_.push_back(std::move(run)); }

    // The open data windows the units dialog converts, in the order they opened:
    // a window joins when it opens and leaves when it closes. The last one
    // activated is what the dialog gives the focus back to.
    void JoinUnitSwitchList(UnitSwitchWindow* window);
    void LeaveUnitSwitchList(UnitSwitchWindow* window);
    void SetActiveUnitSwitchWindow(UnitSwitchWindow* window);
    const std::vector<UnitSwitchWindow*>& OpenUnitSwitchWindows() const { return unitSwitchWindows_; }
    UnitSwitchWindow* ActiveUnitSwitchWindow() const { return activeUnitSwitchWindow_; }

    // The tool-click listener: runs the command of the tool's name.
    void DispatchTool(const std::string& toolName);
    // The help context the active window stored last (the topic its F1 shows),
    // and whether a key a window offered is being run (Help Contents then shows it).
    void SetHelpContext(int context) { helpContext_ = context; }
    int HelpContext() const { return helpContext_; }
    bool ForwardingKeyToToolbar() const { return forwardingKeyToToolbar_; }
    // How the toolbar's customize dialog is run (modally by default; tests answer for the user).
    void SetCustomizeRunner(std::function<bool(toolbar::CustomizeDialog&)> run) { customizeRunner_ = std::move(run); }
    // Every window offers its keys here first; true when a shortcut used the key.
    bool ForwardKeyDownToToolbar(int& keyCode, int& shift);
    bool ForwardKeyUpToToolbar(int& keyCode, int& shift);
    std::function<bool(int, int)> KeyOfferer();

    void EnableActiveBarTools();
    void DisableActiveBarTools();
    // Whether the command of a tool can run in this build (its window exists).
    bool CommandAvailable(ToolCommand command) const;
    bool ToolAvailable(const std::string& toolName) const;

    // Composes the background from the settings and shows it.
    void DrawBackground(bool actual = true);

    // Window placement in the program settings file, in twips.
    void RestoreFormPlacement(forms::Form& form, const std::string& section, bool positionOnly);
    void SaveFormPlacement(forms::Form& form, const std::string& section);

    // Files dropped on the window.
    void DropFiles(const std::vector<std::string>& paths);
    // A right click on the empty client area.
    void ClientAreaRightClick();

    // Status bar panels 1 to 3.
    std::string PanelText(int panel) const;
    void SetPanelText(int panel, const std::string& text);

    forms::MdiForm& form() { return form_; }
    toolbar::ToolbarControl& toolbar() { return toolbar_; }
    ProgressWindow& Progress() { return progress_; }
    TipWindow& Tips() { return *tips_; }
    FileCommands& Files() { return files_; }
    // A fault a handler threw: the working copy written as at a crash, then
    // "... encountered an error while in Sub <sub>" and its number; the program goes on.
    void ReportHandlerFault(const std::string& sub, std::exception_ptr fault);
    bool PrintSetupConfirmed() const { return printSetupConfirmed_; }
    // What File > Print Setup last confirmed (printer, paper, orientation, copies).
    const PrintDialogResult& PrintSetup() const { return printSetup_; }
    // File > Print Setup as the report windows run it before printing: what the
    // user confirmed, nullopt when cancelled (the last confirmed choice stays).
    std::optional<PrintDialogResult> RunPrintSetup();
    // What DrawBackground last showed: the colour, and whether a picture was composed.
    QColor BackgroundColor() const;
    bool BackgroundHasPicture() const { return backgroundHasPicture_; }

    // FileCommandWindows
    void Show(const UserMessage& message) override;
    Answer Ask(const UserQuestion& question) override;
    std::optional<std::string> ChooseFile(const FileChoice& choice) override;
    RecoveryChoice ChooseRecovery(const RecoveryQuestion& question) override;
    void UnloadProjectWindows() override;
    bool IsWindowOpen(DataWindow window) override;
    // Whether the form is one of the open data windows (a help window, a calculator or a message box is not).
    bool IsDataWindowForm(const forms::Form* form) const;
    void CommitWindow(DataWindow window) override;
    void LeaveFocusedBox() override;
    const ProjectRecords* RecordsBeforeFocusedEdit() override;
    void RefillWindow(DataWindow window, int unitSystem) override;
    void ShowWindow(DataWindow window) override;
    void SetCaption(const std::string& caption) override;
    void EnableProjectTools(bool enable) override;
    void SetBusyPointer(bool busy) override;
    void SetStatusText(const std::string& text) override;
    std::string StatusText() override;
    void ProcessPendingEvents() override;
    void ShowProgress(const std::string& caption, const std::string& label, float value) override;
    void SetProgress(float value) override;
    void CloseProgress() override;
    void RefreshExplorer() override;
    void ShowRecentFiles(const std::vector<RecentFileTool>& tools) override;

    // EventPasserSink: the drawing import's progress reaches the progress window.
    void MainSetFocus() override;
    void StatusShow() override { progress_.Show(); }
    void StatusCaption(std::string& text) override { progress_.SetTitle(text); }
    void StatusLabel(std::string& text) override { progress_.SetStatus(text); }
    void StatusProgressBar(float& value) override { progress_.SetValue(value); }
    void StatusCancelVisible(bool& visible) override { progress_.SetCancelVisible(visible); }
    void StatusZorder(std::int16_t& position) override;
    void StatusSetFocus() override { progress_.SetFocus(); }
    void StatusRefresh() override { progress_.Refresh(); }
    void StatusUnload() override { progress_.Close(); }
    void SwitchToThisWindow(bool& windowIsMain, std::int32_t& altTab, std::int32_t& hwnd) override;
    void ShowWindow(bool& windowIsMain, std::int32_t& nCmdShow, std::int32_t& hwnd) override;

    // MainWindowLink (for the engine)
    std::string ActiveChildName() const override;
    void SetBusyPointer() override { SetBusyPointer(true); }
    void SetDefaultPointer() override { SetBusyPointer(false); }
    void DoEvents() override { ProcessPendingEvents(); }

private:
    class EventFilter;
    friend class EventFilter;

    void BuildWindow();
    void LoadToolbarLayout();
    void KeepUnreadableLayoutAside(const std::string& path, const std::string& reason);
    FileResult SaveToolbarLayout();
    void OnLoad();
    void OnQueryUnload(int& cancel, forms::UnloadMode mode);
    // The windows a close of the project unloads (the project explorer and the
    // other kept windows too `withKept`, as at the program's end).
    std::vector<forms::Form*> WindowsGoing(bool withKept) const;
    void LeaveBoxesOfWindowsGoing(bool withKept);
    void OnUnload(int& cancel);
    void CreateMenuHandlers();
    void RunStartupOpen();
    // Runs a command: a failure closes the progress window, puts back the unit
    // system shown and tells the user, and never leaves the handler.
    void RunCommand(const char* name, const std::function<void()>& body);
    void Execute(ToolCommand command);
    void OpenDataWindow(ToolCommand command);
    void SetProjectTool(const char* band, const char* tool, bool enabled);
    void ApplyAvailability();
    void PrinterSetup();
    void AlignToolbar(int area);
    void CustomizeToolbar();
    // The desktop's calculator, started on its own; false when none is found.
    bool StartDesktopCalculator();
    // Opens a web or mail address, or a document of the install or the program
    // folder, with the desktop's program for it; says so when there is none.
    void OpenAssociatedProgram(const std::string& document);
    // The same without a word; false when no program took it. `address` is what was asked for.
    bool TryAssociatedProgram(const std::string& document, std::string& address);
    // The Readme of the program folder (copied there from the shipped files).
    void ShowReadme();
    void ShowAboutBox();
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title = {});
    std::string ProgramFolderFile(const char* name) const;

    MainWindowContext ctx_;
    forms::MdiForm form_;
    toolbar::ToolbarControl toolbar_;
    IniSettingsStore store_;
    FileCommands files_;
    ProgressWindow progress_;
    std::unique_ptr<TipWindow> tips_;
    std::unique_ptr<ToolbarMenuHandler> editMenuHandler_;
    std::unique_ptr<ToolbarMenuHandler> windowMenuHandler_;
    // Declared before the data windows: a data window leaves the list when it is
    // destroyed, so the list must outlive them.
    std::vector<UnitSwitchWindow*> unitSwitchWindows_;
    UnitSwitchWindow* activeUnitSwitchWindow_ = nullptr;
    std::map<ToolCommand, std::unique_ptr<DataWindowHost>> dataWindows_;
    std::vector<std::function<void()>> projectWindowsUnloaded_;
    std::vector<std::function<void(bool)>> projectToolsEnabled_;
    struct JoinedCommand {
        const char* name = "";
        std::function<void()> run;
    };
    std::map<ToolCommand, JoinedCommand> commands_;
    std::unique_ptr<PublicFunctions> publicFunctions_;
    EventPasserRef eventPasser_;
    std::unique_ptr<EventFilter> filter_;
    // Guarded: windows closing as the program ends may still clear their hints.
    std::vector<QPointer<QLabel>> panels_;
    QTimer* autoSaveTimer_ = nullptr;
    // The records as they stood before the edit a data window's box still
    // holds began, one for each such box (a window that is not the active one
    // keeps its box's edit).
    struct EditBegun {
        QPointer<QWidget> box;
        ProjectRecords before;
    };
    std::vector<EditBegun> editsBegun_;
    void NoteEditBegins(const forms::Control& box);
    SplashWindow* splash_ = nullptr;
    ColorHandler* colors_ = nullptr;
    std::function<void()> onEnded_;
    std::function<void()> startupUpdateCheck_;
    std::function<void(const std::filesystem::path&)> showDocument_;
    bool forwardingKeyToToolbar_ = false;
    int helpContext_ = 0;
    // What the bands held as the window made them (the customize dialog's Reset).
    toolbar::BandLayout builtInBands_;
    // An unreadable layout file that could not be moved aside: the exit leaves
    // it alone (a Customize the user accepts writes over it).
    bool layoutKeptInPlace_ = false;
    std::function<bool(toolbar::CustomizeDialog&)> customizeRunner_;
    bool printSetupConfirmed_ = false;
    PrintDialogResult printSetup_;
    bool commandRunning_ = false;
    bool explorerRefreshPending_ = false;
    bool backgroundHasPicture_ = false;
    // Messages of the start-up open, shown once the window is up.
    bool deferMessages_ = false;
    std::vector<UserMessage> deferredMessages_;
};

}  // namespace quella
