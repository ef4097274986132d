#pragma once
// The project explorer: a child window of the main window with the project
// files of the projects folder as a tree and the details of the selected node
// beside it. Its tools refresh the list, pick another projects folder, and
// open, delete, copy and paste project files. It stays open while projects
// are opened and closed.

#include "app/shell/explorer_model.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/views.h"
#include "platform/profile/user_settings.h"
#include "platform/toolbar/toolbar.h"
#include "project/recordio.h"
#include "services/window_links.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QTimer;

namespace quella {

class INIFileHandler;
class MainWindow;
struct ProjectSession;

class ExplorerWindow {
public:
    struct Links {
        forms::Screen& screen;
        DialogService& dialogs;
        INIFileHandler& settings;
        ProjectSession& session;
        // The per-user settings ("QUELLA"/"Settings": placement and view).
        std::function<UserSettings()> userSettings;
        // Opens the file through File Open, after the save question.
        std::function<void(const std::string& path)> openProject;
        // The main window as the window's host, and its key forwarding.
        forms::MdiForm* host = nullptr;
        std::function<bool(int&, int&)> forwardKeyDown;
        std::function<bool(int&, int&)> forwardKeyUp;
        // The main window's help context: the explorer's topic while it is in front.
        std::function<void(int)> setHelpContext = {};
        // The explorer became the window activated last.
        std::function<void()> activated = {};
        // How Paste copies a project file: through the program's file writer.
        std::function<FileResult(const std::string& from, const std::string& to)> copyFile = {};
    };
    explicit ExplorerWindow(Links links);
    ~ExplorerWindow();
    ExplorerWindow(const ExplorerWindow&) = delete;
    ExplorerWindow& operator=(const ExplorerWindow&) = delete;

    // Shows the window (loading it first) and brings it to the front.
    void Show();
    bool IsOpen() const;
    forms::Form& form() { return form_; }

    // Rebuilds the tree from the projects folder.
    void SetupTreeView();
    void RefreshProjectList();
    // The tree again from the projects folder after project files or working
    // copies came or went: the node selected stays selected with its details
    // shown afresh, and a project that is gone leaves the details and the title.
    void FollowFolder();
    // Selects a node as a click does.
    void SelectNode(const std::string& key);
    // Runs an explorer tool by name, as its click does.
    void RunTool(const std::string& tool);
    // A double-click on the selected node.
    void DoubleClickSelected();
    // Lays the panes out with the splitter at x (twips).
    void SizeControls(double x);

    forms::TreeView& Tree() { return *tree_; }
    forms::ListView& Details() { return *details_; }
    toolbar::ToolbarControl& Toolbar() { return toolbar_; }
    // The image of a node as the tree shows it (1, 2, 4, 5, 6).
    int NodeImage(const std::string& key) const;
    const std::string& CopiedProjectPath() const { return copiedProjectPath_; }

private:
    void Build();
    void OnLoad();
    void OnUnload();
    void ShowNodeDetails();
    // The details and the title of a project no longer there given up.
    void ForgetShownProject();
    bool Listed(const std::string& projectName) const;
    void ShowClock();
    void AddRows(const std::vector<explorer::DetailRow>& rows);
    void DisableProjectTools();
    void SetProjectTool(const char* name, bool on);
    std::string SelectedProjectFile() const;
    void OpenSelectedProject();
    void CopySelected();
    void Paste();
    // Whether the copied name is still a project file of its own; if not, why.
    FileResult CopiedProjectIsAFile() const;
    void DeleteSelected();
    void BrowseForProjectsFolder();
    bool NameExists(const std::string& name) const;

    Links links_;
    forms::Form form_;
    toolbar::ToolbarControl toolbar_;
    QMainWindow* frame_ = nullptr;
    std::unique_ptr<forms::PictureBox> main_;
    std::unique_ptr<forms::PictureBox> titles_;
    std::unique_ptr<forms::Label> title0_;
    std::unique_ptr<forms::Label> title1_;
    std::unique_ptr<forms::TreeView> tree_;
    std::unique_ptr<forms::ListView> details_;
    std::unique_ptr<forms::PictureBox> splitterGrab_;
    std::unique_ptr<forms::PictureBox> splitterBar_;
    std::vector<QLabel*> panels_;
    QTimer* clock_ = nullptr;
    std::unique_ptr<QObject> resizeWatch_;
    std::vector<explorer::TreeNode> nodes_;
    std::string copiedProjectPath_;
    // The project the details and the title show; empty when they show none.
    std::string shownProject_;
    // The project file chosen last and what stood at its name then.
    struct ChosenFile {
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    std::optional<ChosenFile> chosenFile_;
    // What stands at the project file's name now, as the one chosen.
    void TakeChosenFile(const std::string& path);
    bool following_ = false;
    double splitterLeft_ = 2280;
    std::array<double, 4> placement_{1000, 1000, 6500, 6500};
    bool placePending_ = false;
    bool splitterMoving_ = false;
    bool open_ = false;
};

// The explorer as the main window's data window of ToolCommand::ProjectExplorer.
class ExplorerHost final : public KeptWindowHost<ExplorerWindow> {
public:
    explicit ExplorerHost(ExplorerWindow::Links links) : links_(std::move(links)) {}
    void Open() override { Made().Show(); }
    bool StaysOpenWithProjects() const override { return true; }
    void Refresh() override;
    ExplorerWindow* Window() { return window_.get(); }

private:
    std::unique_ptr<ExplorerWindow> Create() override;

    ExplorerWindow::Links links_;
};

// Joins the explorer to the main window under its tool.
ExplorerHost& JoinProjectExplorer(MainWindow& main, forms::Screen& screen, DialogService& dialogs,
                                  INIFileHandler& settings, ProjectSession& session,
                                  std::function<UserSettings()> userSettings);

}  // namespace quella
