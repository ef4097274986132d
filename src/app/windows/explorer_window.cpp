/*
 * Shows the projects folder as a tree with a details list beside it, and opens, copies, pastes and
 * deletes the selected project. SetupTreeView lists the folder into nodes_ and fills the tree from
 * it; a selection then goes through ShowNodeDetails, which fills the rows, switches the project
 * tools and notes the identity of the file chosen. The commands work out their file from the
 * selected node, and afterwards RefreshProjectList or FollowFolder brings the tree back in step
 * with the folder. ExplorerHost makes the window, and JoinProjectExplorer supplies the callbacks
 * that lead to the main window.
 */
#include "app/windows/explorer_window.h"

#include "app/windows/main_window.h"
#include "components/ui/cdialog.h"
#include "platform/files/safe_files.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "project/filecommands.h"
#include "project/numbers.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recordio.h"
#include "services/wiring_report.h"
#include "settings/ini_file_handler.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace quella {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExplorerBand = "Explorer Toolbar";
constexpr const char* kPopupBand = "TreeViewPopup";
// OnLoad reads the placement and the view under these two names and OnUnload writes them there, so
// a changed name would lose what users have stored.
constexpr const char* kUserApp = "QUELLA";
constexpr const char* kUserSection = "Settings";
constexpr const char* kCaption = "Project Explorer";

// The name is the key by which the bands, SetProjectTool and RunTool find a tool.
struct ToolSpec {
    const char* name;
    const char* caption;
    QStyle::StandardPixmap icon;
};
// A tool added here also needs a place in a band in Build and a branch in RunTool; without the
// branch its click does nothing.
constexpr ToolSpec kTools[] = {
    {"ToolRefreshProjectList", "Refresh Project List", QStyle::SP_BrowserReload},
    {"ToolBrowseForFolder", "Browse For Projects Folder", QStyle::SP_DirOpenIcon},
    {"ToolOpenSelectedProject", "Open Selected Project", QStyle::SP_DialogOpenButton},
    {"ToolCopySelectedProject", "Copy Selected Project", QStyle::SP_FileDialogNewFolder},
    {"ToolPasteProject", "Paste Project", QStyle::SP_FileDialogContentsView},
    {"ToolDeleteSelectedProject", "Delete Selected Project", QStyle::SP_TrashIcon},
    {"ToolExpand", "Expand", QStyle::SP_ArrowRight},
    {"ToolExpandAll", "Expand All", QStyle::SP_ArrowDown},
};

// The explorer's images, drawn here: a folder (marked BAK or TMP), the
// program's emblem (a sprinkler head over flames) and a computer.
QPixmap ExplorerImage(int image)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    auto folder = [&] {
        g.setPen(QColor(150, 110, 0));
        g.setBrush(QColor(250, 210, 70));
        g.drawRect(1, 4, 13, 10);
        g.drawRect(1, 2, 6, 2);
    };
    // Writes the letter over the folder's body, so folder() has to be drawn first or it would
    // cover the letter.
    auto mark = [&](const char* letter, QColor c) {
        QFont f = g.font();
        f.setPixelSize(8);
        f.setBold(true);
        g.setFont(f);
        g.setPen(c);
        g.drawText(QRect(2, 5, 13, 9), Qt::AlignCenter, QString::fromLatin1(letter));
    };
    switch (image) {
    case explorer::ProjectImage: folder(); break;
    case explorer::BackupImage:
        folder();
        mark("B", QColor(0, 0, 160));
        break;
    case explorer::WorkingCopyImage:
        folder();
        mark("T", QColor(160, 0, 0));
        break;
    case explorer::FolderImage: {
        QPolygon flame;
        flame << QPoint(2, 15) << QPoint(5, 9) << QPoint(8, 13) << QPoint(11, 8) << QPoint(14, 15);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(240, 110, 20));
        g.drawPolygon(flame);
        g.setBrush(QColor(200, 30, 30));
        g.drawRect(6, 1, 4, 4);
        g.setBrush(QColor(170, 140, 40));
        g.drawRect(3, 5, 10, 2);
        break;
    }
    case explorer::RootImage:
        g.setPen(QColor(60, 60, 60));
        g.setBrush(QColor(180, 200, 230));
        g.drawRect(2, 2, 12, 8);
        g.setBrush(QColor(120, 120, 120));
        g.drawRect(4, 12, 8, 2);
        break;
    // An unknown number leaves the square fully transparent.
    default: break;
    }
    return p;
}

// The date in short and the time in long format of the user's locale. A file that is missing or
// has no readable time gives an empty text, which leaves its row blank.
std::string FileTimeText(const fs::path& path)
{
    const QDateTime t = QFileInfo(QString::fromStdString(path.string())).lastModified();
    if (!t.isValid()) return {};
    const QLocale locale;
    return (locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(t.time(), QLocale::LongFormat))
        .toStdString();
}

// Watches the pane area: a size change lays the panes out again.
class ResizeWatch final : public QObject {
public:
    explicit ResizeWatch(std::function<void()> f) : f_(std::move(f)) {}
    // Returning false lets the resize go on to the pane area itself.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) f_();
        return false;
    }

private:
    std::function<void()> f_;
};

// Takes the error as an argument, so errno must be read straight after the call that failed,
// before another call can change it.
FileResult SaidBySystem(int e) { return FileResult{false, FileErrorNumber(e), std::generic_category().message(e)}; }

// Removes the project file at path, walked to as a write walks and removed
// against its folder's descriptor, when what stands at its name is still the
// file chosen; otherwise why not: a link on the way that no walk follows, the
// name gone or taken by a folder (the system's words), or by another file.
FileResult RemoveIfStillChosen(const std::string& path, std::optional<std::pair<std::uint64_t, std::uint64_t>> chosen)
{
    // The held folder serves both the look at the file and its removal, so a folder renamed or
    // swapped on the way in between does not redirect the delete.
    const HeldFolder folder(path);
    if (!folder.Held()) {
        if (const auto& link = folder.Refused())
            return FileResult{false, 70, ForeignLinkText(*link) + ": nothing was deleted through it."};
        return folder.Failure();
    }
    struct stat st {};
    if (!folder.Stat(st)) return SaidBySystem(errno);
    // Tested before the identity, so a folder that took the name is reported as a folder and not
    // as another file.
    if (S_ISDIR(st.st_mode)) return SaidBySystem(EISDIR);
    // An inode number is unique only within its device, so both must match: chosen as device 5,
    // inode 100, the name is refused once it stands for device 5, inode 101. A program that saves
    // by renaming a new file over the old one also changes the inode. Without a recorded choice
    // nothing is deleted.
    if (!chosen || chosen->first != st.st_dev || chosen->second != st.st_ino)
        return FileResult{false, 75, path + " is no longer the file that was chosen, so it was not deleted."};
    if (!folder.Unlink()) return SaidBySystem(errno);
    return FileResult{true, 0, {}};
}

}  // namespace

// ---------------------------------------------------------------------------

ExplorerWindow::ExplorerWindow(Links links) : links_(std::move(links)), form_(links_.screen, "frmExplorer") { Build(); }

// Takes the controls down in the reverse order of their making, each before the control it sits
// on. The resize filter goes first, so that no late resize lays out panes that are already gone.
ExplorerWindow::~ExplorerWindow()
{
    if (main_ && main_->widget() && resizeWatch_) main_->widget()->removeEventFilter(resizeWatch_.get());
    splitterBar_.reset();
    splitterGrab_.reset();
    details_.reset();
    tree_.reset();
    title1_.reset();
    title0_.reset();
    titles_.reset();
    main_.reset();
}

// Runs once, from the constructor, and makes the controls and their handlers only. Settings,
// columns and the tree come with the form's Load, in OnLoad.
void ExplorerWindow::Build()
{
    form_.setCaption(kCaption);
    // Lets the form see keys typed in the tree or the list, so that they can be passed on to the
    // main window's toolbar.
    form_.setKeyPreview(true);
    QWidget* w = form_.widget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new QMainWindow(w);
    // A QMainWindow is a top-level window by default; as a plain widget it sits inside the form
    // and still offers its toolbar areas and status bar.
    frame_->setWindowFlags(Qt::Widget);
    layout->addWidget(frame_);

    // All tools are defined before the bands, which refer to them by name.
    for (const ToolSpec& t : kTools) {
        auto& tool = toolbar_.addTool(t.name, t.caption);
        tool.setCategory("Explorer");
        tool.setToolTipText(t.caption);
        tool.setPicture(frame_->style()->standardPixmap(t.icon));
    }
    auto& bar = toolbar_.addBand(kExplorerBand, toolbar::BandType::Toolbar, kExplorerBand);
    for (const char* n : {"ToolRefreshProjectList", "ToolBrowseForFolder", "ToolOpenSelectedProject",
                          "ToolCopySelectedProject", "ToolPasteProject", "ToolDeleteSelectedProject"})
        bar.addTool(n);
    // The right-click menu of the tree. Expand and Expand All are offered here and not on the
    // toolbar.
    auto& popup = toolbar_.addBand(kPopupBand, toolbar::BandType::Popup, kPopupBand);
    for (const char* n : {"ToolExpand", "ToolExpandAll", "ToolOpenSelectedProject", "ToolDeleteSelectedProject",
                          "ToolCopySelectedProject", "ToolPasteProject"})
        popup.addTool(n);
    toolbar_.attach(frame_);
    toolbar_.addToolClickListener([this](toolbar::Tool& t) { RunTool(t.Name()); });

    // The pane area, laid out in twips like the rest of the window.
    main_ = std::make_unique<forms::PictureBox>(form_, "picMain");
    main_->setBorderStyle(0);
    frame_->setCentralWidget(main_->widget());
    titles_ = std::make_unique<forms::PictureBox>(*main_, "picTitles");
    titles_->setBorderStyle(0);
    title0_ = std::make_unique<forms::Label>(*titles_, "lblTitle", 0);
    title0_->setCaption(" Projects:");
    title0_->setBorder(true);
    title1_ = std::make_unique<forms::Label>(*titles_, "lblTitle", 1);
    title1_->setCaption(" Details:");
    title1_->setBorder(true);
    tree_ = std::make_unique<forms::TreeView>(*main_, "tvProjects");
    details_ = std::make_unique<forms::ListView>(*main_, "lvDetails");
    splitterGrab_ = std::make_unique<forms::PictureBox>(*main_, "imgSplitter");
    splitterGrab_->setBorderStyle(0);
    // Beneath the tree and the list, as an invisible grab area: only the gap between them takes the pointer.
    if (QWidget* g = splitterGrab_->widget()) {
        g->setCursor(Qt::SizeHorCursor);
        g->lower();
    }
    // The grey bar shown during a drag. The grab area stays where it is until the button is
    // released, and so do the panes.
    splitterBar_ = std::make_unique<forms::PictureBox>(*main_, "picSplitter");
    splitterBar_->setBorderStyle(0);
    splitterBar_->setBackColor(0x808080);
    splitterBar_->setVisible(false);

    // The first panel stretches and takes the reason why the folder could not be listed; the other
    // two hold the date and the time.
    auto* status = new QStatusBar(frame_);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        status->addWidget(panel, i == 0 ? 1 : 0);
        panels_.push_back(panel);
    }
    frame_->setStatusBar(status);
    // The date and time panels keep themselves.
    clock_ = new QTimer(frame_);
    clock_->setInterval(1000);
    QObject::connect(clock_, &QTimer::timeout, frame_, [this] { ShowClock(); });

    // On a resize the splitter is asked to stay where it was, so the width gained or lost goes to
    // the list as far as LayoutPanes allows.
    resizeWatch_ = std::make_unique<ResizeWatch>([this] { SizeControls(splitterLeft_); });
    main_->widget()->installEventFilter(resizeWatch_.get());

    tree_->NodeClick += [this](const std::string&) { ShowNodeDetails(); };
    // Treated like a click, so the details follow whatever is selected after the collapse.
    tree_->Collapse += [this](const std::string&) { ShowNodeDetails(); };
    tree_->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right)) toolbar_.popupBand(kPopupBand);
    };
    tree_->DblClick += [this] { DoubleClickSelected(); };

    // Puts the bar over the grab area at half its width, halved as a whole number: 150 twips give
    // 75. From here until the release the moves count as a drag.
    splitterGrab_->MouseDown += [this](int, int, double, double) {
        splitterBar_->Move(splitterGrab_->Left(), splitterGrab_->Top(),
                           static_cast<double>(static_cast<long>(splitterGrab_->Width()) / 2),
                           splitterGrab_->Height() - 20);
        splitterBar_->setVisible(true);
        splitterMoving_ = true;
    };
    // x is measured from the grab area, which does not move during the drag, so its left edge plus
    // x is the place in the pane area. Both panes keep at least 500 twips: in an area 6000 wide,
    // 300 becomes 500 and 5800 becomes 5500.
    splitterGrab_->MouseMove += [this](int, int, double x, double) {
        if (!splitterMoving_) return;
        const double width = main_->Width();
        double p = splitterGrab_->Left() + x;
        if (p < 500)
            p = 500;
        else if (p > width - 500)
            p = width - 500;
        splitterBar_->setLeft(p);
    };
    // The panes are laid out once, at the release. A release without a press on the grab area is
    // ignored.
    splitterGrab_->MouseUp += [this](int, int, double, double) {
        if (!splitterMoving_) return;
        SizeControls(splitterBar_->Left());
        splitterBar_->setVisible(false);
        splitterMoving_ = false;
    };

    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] {
        if (links_.setHelpContext) links_.setHelpContext(35);
    };
    form_.Unload += [this](int&) { OnUnload(); };
    // Holds the form at 3000 twips or wider. The Resize that setting the width may raise finds
    // 3000 and stops there.
    form_.Resize += [this] {
        try {
            if (form_.Width() < 3000) form_.setWidth(3000);
        } catch (...) {}
    };
    // The view is read again at each paint, so a changed ViewMode setting shows without the window
    // being reopened.
    form_.Paint += [this] {
        const std::string v = links_.userSettings
                                  ? links_.userSettings().GetSetting(kUserApp, kUserSection, "ViewMode", "3")
                                  : std::string("3");
        details_->setView(static_cast<int>(RoundHalfEven(TextToDouble(v, "."))));
    };
    // A key the main window's toolbar has used is set to 0, so that it does not also act here.
    form_.KeyDown += [this](int& key, int shift) {
        if (links_.forwardKeyDown && links_.forwardKeyDown(key, shift)) key = 0;
    };
    form_.KeyUp += [this](int& key, int shift) {
        if (links_.forwardKeyUp) links_.forwardKeyUp(key, shift);
    };
}

void ExplorerWindow::OnLoad()
{
    UserSettings user = links_.userSettings ? links_.userSettings() : UserSettings({});
    auto number = [&](const char* key, double fallback) {
        const std::string text = Trim(user.GetSetting(kUserApp, kUserSection, key, ""));
        // A stored placement that is no number takes the default.
        if (text.empty() || !IsNumeric(text, ".")) return fallback;
        return TextToDouble(text, ".");
    };
    // Left, top, width and height, in the order Move takes them. They are kept because Show has to
    // apply them a second time.
    placement_ = {number("ExplorerLeft", 1000), number("ExplorerTop", 1000), number("ExplorerWidth", 6500),
                  number("ExplorerHeight", 6500)};
    placePending_ = true;
    form_.Move(placement_[0], placement_[1], placement_[2], placement_[3]);
    int view = static_cast<int>(RoundHalfEven(number("ViewMode", 3)));
    // A stored view outside 0 to 3, such as 7 or -1, falls back to 3.
    if (view < 0 || view > 3) view = 3;
    details_->setView(view);
    details_->AddColumn("Item", 1800);
    details_->AddColumn("Value", 3600);
    // Nothing is selected yet, so no tool may act on a project.
    DisableProjectTools();
    SetupTreeView();
    open_ = true;
    clock_->start();
    // The timer's first tick comes after a second; without this call the two panels would be empty
    // until then.
    ShowClock();
}

// Writes back what OnLoad reads.
void ExplorerWindow::OnUnload()
{
    if (links_.userSettings) {
        UserSettings user = links_.userSettings();
        // A minimized window's bounds are not the placement the user chose, so the stored one is
        // kept. The view is saved in either case.
        if (form_.windowState() != forms::WindowState::Minimized) {
            // Whole twips are written, 1234.4 as 1234, so the text has no decimal sign that could
            // be misread on another system.
            auto text = [](double v) { return std::to_string(static_cast<long long>(RoundHalfEven(v))); };
            user.SaveSetting(kUserApp, kUserSection, "ExplorerLeft", text(form_.Left()));
            user.SaveSetting(kUserApp, kUserSection, "ExplorerTop", text(form_.Top()));
            user.SaveSetting(kUserApp, kUserSection, "ExplorerWidth", text(form_.Width()));
            user.SaveSetting(kUserApp, kUserSection, "ExplorerHeight", text(form_.Height()));
        }
        user.SaveSetting(kUserApp, kUserSection, "ViewMode", std::to_string(details_->View()));
    }
    clock_->stop();
    open_ = false;
}

void ExplorerWindow::Show()
{
    if (links_.host)
        form_.ShowAsMdiChild(*links_.host);
    else
        form_.Show();
    // The child window exists only now: the stored placement goes to it.
    if (placePending_) {
        // Only the first Show after a load places the window; a later one leaves it where the user
        // has moved it.
        placePending_ = false;
        form_.Move(placement_[0], placement_[1], placement_[2], placement_[3]);
    }
}

void ExplorerWindow::ShowClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    panels_[1]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    panels_[2]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

// True from the end of OnLoad until the unload.
bool ExplorerWindow::IsOpen() const { return open_ && form_.isLoaded(); }

bool ExplorerWindow::NameExists(const std::string& name) const
{
    // Told by the projects folder's judged listing, as every lookup there is.
    const auto entry = FindEntryIgnoringCase(links_.session.ProjectFolder, name);
    // A folder of that name does not count as a project, backup or working copy.
    return entry && entry->regularFile;
}

int ExplorerWindow::NodeImage(const std::string& key) const
{
    for (const auto& n : nodes_)
        if (n.key == key) return n.image;
    return 0;
}

// Builds nodes_ and the tree anew from the folder. Clearing the tree drops the selection, so a
// caller that wants to keep it must read the key beforehand, as FollowFolder does.
void ExplorerWindow::SetupTreeView()
{
    tree_->Clear();
    std::string whyNot;
    try {
        nodes_ = explorer::BuildTree(links_.session.ProjectFolder,
                                     explorer::ListFolder(links_.session.ProjectFolder, &whyNot),
                                     [this](const std::string& name) { return NameExists(name); });
    } catch (...) {
        // If the listing or the tree making throws, the tree is built from an empty listing, so
        // that the window still has one.
        nodes_ = explorer::BuildTree(links_.session.ProjectFolder, {}, [](const std::string&) { return false; });
    }
    // Why the folder shows no projects, where it could not be listed.
    if (!panels_.empty()) panels_[0]->setText(QString::fromStdString(whyNot));
    for (const auto& n : nodes_) tree_->AddNode(n.parentKey, n.key, n.text, ExplorerImage(n.image));
    tree_->SortChildren(explorer::RootKey);
    tree_->setExpanded(explorer::RootKey, true);
    tree_->SortChildren(explorer::FolderKey);
    tree_->setExpanded(explorer::FolderKey, true);
}

// The user's refresh, which does not restore the selection; FollowFolder does. The title and the
// project tools are reset only when the shown project has left the list.
void ExplorerWindow::RefreshProjectList()
{
    details_->Clear();
    SetupTreeView();
    if (!shownProject_.empty() && !Listed(shownProject_)) ForgetShownProject();
}

// Looks at the direct children of the folder node and compares the exact text, so a project
// renamed only in its letter case counts as gone.
bool ExplorerWindow::Listed(const std::string& projectName) const
{
    for (const auto& n : nodes_)
        if (n.parentKey == explorer::FolderKey && n.text == projectName) return true;
    return false;
}

// Back to the state without a project. The copied path is kept, so Paste is offered again once
// another project is selected.
void ExplorerWindow::ForgetShownProject()
{
    shownProject_.clear();
    details_->Clear();
    DisableProjectTools();
    form_.setCaption(kCaption);
}

void ExplorerWindow::FollowFolder()
{
    // ShowNodeDetails calls this method when it finds a file gone, and this method calls
    // ShowNodeDetails. The flag breaks the circle: the inner call shows what it can and does not
    // start another round.
    if (following_) return;
    following_ = true;
    // Clears the flag on every way out, an exception included; left set, it would stop the tree
    // from following the folder for good.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{following_};
    // Read before SetupTreeView clears the tree and the selection with it.
    const std::string selected = tree_->SelectedKey();
    SetupTreeView();
    bool stillThere = false;
    for (const auto& n : nodes_) stillThere = stillThere || (!selected.empty() && n.key == selected);
    if (stillThere) {
        tree_->setSelectedKey(selected);
        ShowNodeDetails();
    } else if (!selected.empty()) {
        ForgetShownProject();
    }
    // The title may name a project that is not the selected node, for instance when the folder
    // node was clicked after it, so it is checked on its own.
    if (!shownProject_.empty() && !Listed(shownProject_)) ForgetShownProject();
}

void ExplorerWindow::SelectNode(const std::string& key)
{
    tree_->setSelectedKey(key);
    ShowNodeDetails();
}

void ExplorerWindow::AddRows(const std::vector<explorer::DetailRow>& rows)
{
    for (const auto& r : rows) {
        const int i = details_->AddItem(r.item);
        // Columns count from 1 and the item itself is the first, so 2 is the Value column.
        details_->setSubItem(i, 2, r.value);
    }
}

void ExplorerWindow::SetProjectTool(const char* name, bool on)
{
    if (auto* t = toolbar_.tool(name)) t->setEnabled(on);
}

// Refreshing and browsing stay available, as they need no project.
void ExplorerWindow::DisableProjectTools()
{
    for (const char* n :
         {"ToolOpenSelectedProject", "ToolDeleteSelectedProject", "ToolCopySelectedProject", "ToolPasteProject"})
        SetProjectTool(n, false);
}

// Brings the list, the tools, the title and the chosen file in line with the selected node. A node
// that is neither the root, the folder nor a project gets no rows and leaves the tools as they
// are; SelectedProjectFile then looks for the project among its parents.
void ExplorerWindow::ShowNodeDetails()
{
    details_->Clear();
    const std::string key = Trim(tree_->SelectedKey());
    const std::string& folder = links_.session.ProjectFolder;
    try {
        if (key == explorer::RootKey) {
            DisableProjectTools();
            AddRows(explorer::RootRows());
        } else if (key == explorer::FolderKey) {
            DisableProjectTools();
            // Lists the folder afresh instead of counting nodes_, so the figures are current even
            // when the tree is older.
            AddRows(explorer::FolderRows(explorer::ListFolder(folder)));
        } else if (!key.empty()) {
            const std::string text = tree_->NodeText(key);
            if (tree_->ParentKey(key).find(explorer::FolderKey) != std::string::npos && explorer::IsProjectName(text)) {
                SetProjectTool("ToolOpenSelectedProject", true);
                SetProjectTool("ToolDeleteSelectedProject", true);
                SetProjectTool("ToolCopySelectedProject", true);
                SetProjectTool("ToolPasteProject", !copiedProjectPath_.empty());
                explorer::ProjectFacts facts;
                facts.path = folder + text;
                // Found gone since the tree was made: the tree follows the folder.
                if (!FileExists(facts.path) && !following_) {
                    FollowFolder();
                    return;
                }
                // The identity is taken now, when the user picks the file, so that a later delete
                // can tell whether the name still means the same file.
                TakeChosenFile(facts.path);
                std::string record;
                // A file longer than the largest possible project is not read; the header facts
                // then stay at their defaults and the other rows are still shown.
                if (CheckFileToRead(facts.path,
                                    static_cast<std::uintmax_t>(ProjectFileMaxRecords) * ProjectRecordLength) &&
                    ReadWholeFile(facts.path, record, ProjectRecordLength))
                    facts.header = DecodeProjectHeaderRecord(record);
                facts.modified = FileTimeText(facts.path);
                std::error_code ec;
                const auto size = fs::file_size(facts.path, ec);
                // When the size cannot be read, the fact stays unset instead of taking the error
                // value of file_size.
                if (!ec) facts.size = size;
                // Whole paths are compared: another folder's file of the same name is not the open one.
                facts.open =
                    links_.session.ProjectOpen && fs::path(links_.session.ProjectFilePath).lexically_normal() ==
                                                      fs::path(facts.path).lexically_normal();
                facts.workingCopyExists = NameExists(explorer::BaseName(text) + ".tmp");
                AddRows(explorer::ProjectRows(facts));
                // Set after the rows, so that an exception on the way leaves the former project in
                // the title.
                shownProject_ = text;
                form_.setCaption("Exploring - " + text);
            }
        }
    } catch (...) {
        // A row that cannot be worked out stays empty.
    }
}

// Looks at the selected node, then its parent, then its grandparent, and takes the first whose
// text is a project name. So a node beneath a project stands for that project. With none found it
// throws, which RunTool turns into a message.
std::string ExplorerWindow::SelectedProjectFile() const
{
    std::string key = tree_->SelectedKey();
    for (int level = 0; level < 3 && !key.empty(); ++level) {
        const std::string text = tree_->NodeText(key);
        if (explorer::IsProjectName(text)) return Trim(links_.session.ProjectFolder + text);
        key = tree_->ParentKey(key);
    }
    throw std::runtime_error("no project node is selected");
}

// The single place where a toolbar or menu click arrives. The commands may throw, for example when
// no project is selected; every exception ends in the one message below.
void ExplorerWindow::RunTool(const std::string& tool)
{
    try {
        if (tool == "ToolRefreshProjectList")
            RefreshProjectList();
        else if (tool == "ToolBrowseForFolder")
            BrowseForProjectsFolder();
        else if (tool == "ToolOpenSelectedProject")
            OpenSelectedProject();
        else if (tool == "ToolCopySelectedProject")
            CopySelected();
        else if (tool == "ToolPasteProject")
            Paste();
        else if (tool == "ToolDeleteSelectedProject")
            DeleteSelected();
        else if (tool == "ToolExpand")
            tree_->setExpanded(tree_->SelectedKey(), true);
        else if (tool == "ToolExpandAll")
            for (const auto& k : tree_->AllKeys()) tree_->setExpanded(k, true);
    } catch (...) {
        links_.dialogs.msgBox("The following error occurred in Sub ActiveBar_Click: 5", MsgButtons::OK);
    }
}

// Opens a project by double click, unless the option is set to something other than 1, its
// default. The parent must be the folder node itself, so nodes deeper in the tree do not open.
// Unlike in RunTool, a failure here is silent.
void ExplorerWindow::DoubleClickSelected()
{
    try {
        const std::string key = tree_->SelectedKey();
        if (key.empty() || !explorer::IsProjectName(tree_->NodeText(key))) return;
        if (links_.settings.MyGetAppProfileInteger("Options", "Double-clicking in Explorer", 1) != 1) return;
        if (tree_->ParentKey(key) != explorer::FolderKey) return;
        OpenSelectedProject();
    } catch (...) {}
}

void ExplorerWindow::OpenSelectedProject()
{
    // The path is worked out before the open, which may change the tree and its selection.
    const std::string file = SelectedProjectFile();
    // Through File Open: a cancelled save question or a file that does not read
    // leaves the open project as it was.
    if (links_.openProject) links_.openProject(file);
    // Whatever became of the open, a file that is no longer there leaves the tree.
    if (!FileExists(file)) FollowFolder();
}

// Remembers the path and reads nothing. The file is copied at Paste, with the content it has by
// then.
void ExplorerWindow::CopySelected()
{
    copiedProjectPath_ = SelectedProjectFile();
    SetProjectTool("ToolPasteProject", true);
}

// Asks for a name, lets DecidePaste judge it, asks before replacing and then copies. A cancelled
// or declined question leaves the folder untouched.
void ExplorerWindow::Paste()
{
    if (copiedProjectPath_.empty()) throw std::runtime_error("nothing was copied");
    const auto answer = links_.dialogs.inputBox(explorer::PastePrompt, explorer::PasteTitle, "New Project");
    if (!answer.accepted) return;
    // Without an open project the two paths are passed as empty, so that paths left from a closed
    // one do not take part in the decision.
    const auto decision = explorer::DecidePaste(answer.text, links_.session.ProjectFolder,
                                                links_.session.ProjectOpen ? links_.session.ProjectFilePath : "",
                                                links_.session.ProjectOpen ? links_.session.WorkingFilePath : "",
                                                [](const std::string& p) { return FileExists(p); });
    if (decision.kind == explorer::PasteDecision::Kind::Nothing) return;
    if (decision.kind == explorer::PasteDecision::Kind::Refused) {
        links_.dialogs.msgBox(decision.message, MsgButtons::OK);
        // The refusal may rest on files that appeared after the listing, so the tree is brought up
        // to date.
        RefreshProjectList();
        return;
    }
    // The second button, No, is the default, so a hasty Enter does not replace a project.
    if (decision.exists &&
        links_.dialogs.msgBox(GetFileNamePart(decision.target) + " already exists.  Do you want to replace it?",
                              MsgButtons::YesNo, MessageIcon::None, explorer::PasteTitle,
                              MsgDefault::Second) != MsgResult::Yes)
        return;
    // The copied name must still be a project file of its own, not a link to another file.
    FileResult copied = CopiedProjectIsAFile();
    // Tested after the questions and just before the copy, as the file may have changed while a
    // dialog was open. The linked copier is used when there is one, otherwise CopyFileSafely.
    if (copied)
        copied = links_.copyFile ? links_.copyFile(copiedProjectPath_, decision.target)
                                 : CopyFileSafely(copiedProjectPath_, decision.target);
    if (!copied) {
        // The file and the copier's reason, as the file commands tell a failed save.
        links_.dialogs.msgBox("The project could not be pasted as " + decision.target + ".\n" + copied.message,
                              MsgButtons::OK, MessageIcon::None, explorer::PasteTitle);
        return;
    }
    RefreshProjectList();
}

FileResult ExplorerWindow::CopiedProjectIsAFile() const
{
    std::error_code ec;
    // Looks at the name itself without following a link; plain status would report a link to a
    // regular file as a regular file.
    const fs::file_status status = fs::symlink_status(copiedProjectPath_, ec);
    if (fs::is_regular_file(status)) return FileResult{true, 0, {}};
    FileResult r;
    r.errorNumber = 75;
    if (fs::is_symlink(status)) {
        // The link's target is read for the message alone; if that fails, the text says "another
        // file".
        const fs::path to = fs::read_symlink(copiedProjectPath_, ec);
        r.message = copiedProjectPath_ + " is now a link to " + (ec ? std::string("another file") : to.string()) +
                    ", not a project file of its own.";
    } else if (!fs::exists(status)) {
        r.errorNumber = 53;
        r.message = copiedProjectPath_ + " is no longer there.";
    } else {
        r.message = copiedProjectPath_ + " is no longer a project file.";
    }
    return r;
}

void ExplorerWindow::TakeChosenFile(const std::string& path)
{
    // Which file was chosen, so a delete takes that file or none.
    struct stat chosen {};
    // Looked up through a HeldFolder, as the delete does. If the file cannot be read, an earlier
    // choice is dropped, so that it is not taken for this one.
    if (HeldFolder(path).Stat(chosen))
        chosenFile_ = ChosenFile{path, chosen.st_dev, chosen.st_ino};
    else
        chosenFile_.reset();
}

// Order matters here: the file's identity is fixed before the question is put, and compared again
// after the answer. A file swapped while the question stands open is therefore not deleted.
void ExplorerWindow::DeleteSelected()
{
    const std::string file = SelectedProjectFile();
    // A project picked by the keys was never clicked: the file the question
    // names is the one chosen.
    if (!chosenFile_ || chosenFile_->path != file) TakeChosenFile(file);
    // Both paths are normalized as text, so /p/./a and /p/a count as the same file. The open
    // project is refused before the user is asked anything.
    if (links_.session.ProjectOpen &&
        fs::path(links_.session.ProjectFilePath).lexically_normal() == fs::path(file).lexically_normal()) {
        links_.dialogs.msgBox("The open project cannot be deleted.  Close it first.", MsgButtons::OK);
        return;
    }
    if (links_.dialogs.msgBox("Are you sure you want to delete the selected project file?\n\n" + file,
                              MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // The file the question named, in the folder walked to now: a name that
    // another file, or a folder on the way, has taken since it was chosen is
    // refused, naming it.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> chosen;
    // Stays empty when the file could not be looked up, and RemoveIfStillChosen then refuses.
    if (chosenFile_ && chosenFile_->path == file) chosen.emplace(chosenFile_->device, chosenFile_->inode);
    const FileResult removed = RemoveIfStillChosen(file, chosen);
    if (!removed) {
        links_.dialogs.msgBox("The project file " + file + " could not be deleted.\n" + removed.message,
                              MsgButtons::OK);
        // A file found gone leaves the tree, the details and the title.
        FollowFolder();
        return;
    }
    RefreshProjectList();
}

void ExplorerWindow::BrowseForProjectsFolder()
{
    CDialog dialog(links_.dialogs);
    const std::string chosen =
        Trim(dialog.BrowseForFolder(form_.widget(), links_.session.ProjectFolder, "Select Quella Projects Folder"));
    // An empty answer leaves the folder and the list as they are.
    if (chosen.empty()) return;
    // Project paths are made by appending the file name directly to ProjectFolder, so the folder
    // must end in a separator.
    links_.session.ProjectFolder = AddTrailingBackslash(chosen);
    RefreshProjectList();
}

// x is the wanted splitter position in twips. LayoutPanes may return a different one, and that is
// the one kept for the next resize. An exception is swallowed, as this also runs inside resize
// events.
void ExplorerWindow::SizeControls(double x)
{
    try {
        explorer::PaneSizes s;
        s.windowWidth = main_->Width();
        s.innerHeight = main_->Height();
        // The toolbar sits outside the pane area here, so the panes start below the titles.
        s.toolbarVisible = false;
        s.titleTop = 0;
        s.titleHeight = 300;
        s.statusVisible = false;
        const explorer::PaneLayout l = explorer::LayoutPanes(x, s);
        splitterLeft_ = l.splitter;
        titles_->Move(0, 0, s.windowWidth, s.titleHeight);
        title0_->Move(0, 0, l.title0Width, s.titleHeight);
        title1_->Move(l.title1Left, 0, l.title1Width, s.titleHeight);
        tree_->Move(0, l.treeTop, l.treeWidth, l.treeHeight);
        details_->Move(l.listLeft, l.treeTop, l.listWidth, l.treeHeight);
        // 150 twips wide, starting at the splitter position between the tree and the list.
        splitterGrab_->Move(l.splitter, l.treeTop, 150, l.treeHeight);
    } catch (...) {}
}

// ---------------------------------------------------------------------------

std::unique_ptr<ExplorerWindow> ExplorerHost::Create()
{
    // The window gets its own copy of the links; the host keeps its set for the next window it
    // makes.
    auto window = std::make_unique<ExplorerWindow>(links_);
    // Comes on top of the window's own Activate handler, which sets the help topic.
    window->form().Activate += [this] {
        if (links_.activated) links_.activated();
    };
    PublishUnsetLinks(window->form().widget(), UnsetOf({{bool(links_.userSettings), "userSettings"},
                                                        {bool(links_.openProject), "openProject"},
                                                        {links_.host != nullptr, "host"},
                                                        {bool(links_.forwardKeyDown), "forwardKeyDown"},
                                                        {bool(links_.forwardKeyUp), "forwardKeyUp"},
                                                        {bool(links_.setHelpContext), "setHelpContext"},
                                                        {bool(links_.activated), "activated"},
                                                        {bool(links_.copyFile), "copyFile"}}));
    return window;
}

void ExplorerHost::Refresh()
{
    // A closed window needs no update, since OnLoad builds the tree from the folder when it opens
    // again.
    if (window_ && window_->IsOpen()) window_->FollowFolder();
}

ExplorerHost& JoinProjectExplorer(MainWindow& main, forms::Screen& screen, DialogService& dialogs,
                                  INIFileHandler& settings, ProjectSession& session,
                                  std::function<UserSettings()> userSettings)
{
    // Filled by position, so the order here must match the fields of Links. The empty places are
    // callbacks; they are set by name below and capture main, which must therefore outlive the
    // explorer.
    ExplorerWindow::Links links{screen, dialogs, settings, session, std::move(userSettings), {}, &main.form(), {}, {}};
    // Goes the way of a file dropped on the main window, as a list of one path.
    links.openProject = [&main](const std::string& path) { main.Files().OpenDroppedFiles({path}); };
    links.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
    links.forwardKeyUp = [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); };
    links.setHelpContext = [&main](int context) { main.SetHelpContext(context); };
    // In front, the explorer is the window a units switch gives the focus back
    // to; it has no units, so no data window behind it takes the focus.
    links.activated = [&main] { main.SetActiveUnitSwitchWindow(nullptr); };
    links.copyFile = [&main](const std::string& from, const std::string& to) {
        return main.Files().CopyProjectFile(from, to);
    };
    auto host = std::make_unique<ExplorerHost>(std::move(links));
    // Taken before the host is moved away. The main window owns the host from then on, so the
    // returned reference is good for as long as it keeps it.
    ExplorerHost& ref = *host;
    main.RegisterDataWindow(ToolCommand::ProjectExplorer, std::move(host));
    return ref;
}

}  // namespace quella
