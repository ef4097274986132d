/*
 * Runs the update manager, either as a silent start-up check or as a window listing the programs.
 * RunUpdateManager parses the arguments, finds the settings file, fills the links that fetch and
 * show, records the call and then takes one of the two ways. Both pass the fetched text to
 * JudgeUpdate and hand a newer version to showAvailable, but only the window reports the other
 * outcomes. The settings file is the shared state: the list is rebuilt from it, and options are
 * read from it again when needed. The links must be complete before the window is built, because
 * it keeps its own copy.
 */
#include "updater/update_manager_app.h"

#include "formhelpers/form_procedures.h"
#include "formhelpers/splitter.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/twips.h"
#include "platform/forms/views.h"
#include "settings/desktop_locations.h"
#include "updater/fetch.h"
#include "updater/update_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quella::updater {

void RecordCall(const UpdaterCommand& command, const std::filesystem::path& ini)
{
    // A start that names no known program has no section to write to, and an empty path means
    // there is no settings file.
    if (command.key.empty() || ini.empty()) return;
    WriteUpdateIniBoolean(ini, command.key, "CanCallCheckUpOnStartup", true);
}

int RunSilentCheck(const UpdaterCommand& command, const UpdateManagerLinks& links)
{
    if (command.key.empty() || links.ini.empty()) return 0;
    const UpdateOptions options = ReadUpdateOptions(links.ini, command.key, KeyTable::UpdateManager);
    // Leaves before the source is touched, so a program set to ask or not to check causes no
    // transfer here.
    if (options.option != 1) return 0;
    // A link that is not set gives no text, which JudgeUpdate treats like a source that could not
    // be reached.
    const auto text = links.fetch ? links.fetch(UpdateSource(links.ini)) : std::nullopt;
    const CheckOutcome outcome = JudgeUpdate(command.key, text);
    // Only a finding is shown; an unreachable source or no news ends quietly.
    if (outcome.kind == CheckOutcome::Kind::Newer && links.showAvailable)
        links.showAvailable(AvailableText(command.key, outcome), outcome.offered.page);
    return 0;
}

// ---- main window

namespace {
// Sizes are in twips, 1440 to the inch, the unit Arrange converts the client area to. A button is
// thus 1200/1440 of an inch wide.
constexpr double ButtonWidth = 1200, ButtonHeight = 375, Gap = 120;
}

// Builds the controls, lays them out, attaches the splitter and only then fills the list. The
// handlers capture this, so the window object must stay where it was built for as long as its form
// can raise events.
UpdateManagerWindow::UpdateManagerWindow(forms::Screen& screen, UpdateManagerLinks links, const UpdaterCommand& command)
    : screen_(screen), links_(std::move(links)), form_(std::make_unique<forms::Form>(screen, "frmUpdateManager"))
{
    forms::Form& f = *form_;
    f.setCaption("Norvane Update Manager");
    f.setClientSize(8400, 5400);
    panes_ = std::make_unique<forms::PictureBox>(f, "picPanes");
    panes_->setBorderStyle(0);
    list_ = std::make_unique<forms::ListView>(*panes_, "lvPrograms");
    list_->setView(3);
    list_->AddColumn("Program", 3600);
    list_->AddColumn("Installed", 1500);
    list_->AddColumn("Check at start-up", 1800);
    status_ = std::make_unique<forms::TextBox>(*panes_, "txtStatus", -1, true);
    status_->setLocked(true);  // it shows texts of the reply, never takes typing
    bar_ = std::make_unique<forms::Frame>(*panes_, "fraSplitter");
    bar_->setBorder(false);
    checkNow_ = std::make_unique<forms::CommandButton>(f, "cmdCheckNow");
    checkNow_->setCaption("Check Now");
    options_ = std::make_unique<forms::CommandButton>(f, "cmdOptions");
    options_->setCaption("Options...");
    close_ = std::make_unique<forms::CommandButton>(f, "cmdClose");
    close_->setCaption("Close");
    close_->setCancel(true);

    Arrange();
    // The bar's place depends on the height Arrange has just given the panes. From 5400, less 375
    // for the buttons and two gaps of 120, 4785 remain, which puts the bar at about 2871.
    bar_->setTop(std::round(panes_->ScaleHeight() * 0.6));
    splitter_ = std::make_unique<formhelpers::HorizontalSplitter>();
    splitter_->Init(*panes_, *bar_, list_.get(), status_.get());
    splitter_->setMinimumSplitterBarTopMargin(ListMinimumHeight);
    splitter_->setMinimumSplitterBarBottomMargin(StatusMinimumHeight);
    f.Resize += [this] { Arrange(); };

    checkNow_->Click += [this] { CheckNow(); };
    options_->Click += [this] { ShowOptions(); };
    // Unloading waits for the next turn of the event loop, so the button's own click handling is
    // finished before its form goes. Tying the timer to the form's widget drops the call if that
    // widget is destroyed first.
    close_->Click += [this] { QTimer::singleShot(0, form_->widget(), [this] { form_->unload(); }); };

    Refill();
    // The program named on the command line is selected.
    for (int i = 1; i <= list_->ItemCount(); ++i)
        if (list_->ItemText(i) == command.key) list_->setSelectedItem(i);
    // When the command names no listed program the first one is taken, so Check Now has something
    // to work on unless the list is empty.
    if (list_->SelectedItem() == 0 && list_->ItemCount() > 0) list_->setSelectedItem(1);
    if (links_.ini.empty()) status_->setText("The Norvane Software common folder is not known.");
}

UpdateManagerWindow::~UpdateManagerWindow()
{
    // The splitter lets go of its controls before they go.
    splitter_.reset();
}

// Works from the bottom up: the button row is fixed to the lower edge and the panes get the height
// left above it. The limits at 0 keep positions and height from turning negative in a very small
// window.
void UpdateManagerWindow::Arrange()
{
    const QWidget* client = form_->clientWidget();
    const double w = forms::twipsFromPixelsX(client->width()), h = forms::twipsFromPixelsY(client->height());
    const double buttonsTop = std::max(0.0, h - ButtonHeight - Gap);
    double left = w - Gap - ButtonWidth;
    // Placed from right to left. In a client area 8400 wide, Close starts at 7080, Options at 5760
    // and Check Now at 4440.
    for (forms::CommandButton* b : {close_.get(), options_.get(), checkNow_.get()}) {
        b->Move(std::max(0.0, left), buttonsTop, ButtonWidth, ButtonHeight);
        left -= ButtonWidth + Gap;
    }
    // The panes' own Resize lets the splitter lay out the list, the bar and the status.
    panes_->Move(0, 0, w, std::max(0.0, buttonsTop - Gap));
}

QWidget* UpdateManagerWindow::widget() const { return form_->widget(); }

void UpdateManagerWindow::Show()
{
    // The place is settled before the form is shown, so it does not appear elsewhere first and
    // then jump.
    formhelpers::FormHandlerProcedures place(screen_, formhelpers::PlacementBuild::UpdateManager);
    place.CenterFormInScreenArea(*form_);
    place.KeepFormInsideScreen(*form_);
    form_->Show();
}

std::string UpdateManagerWindow::StatusText() const { return status_->Text(); }

// Items count from 1 and 0 means no selection. The text of the first column is itself the program
// key and is used to find the section in the settings file, so changing what that column shows
// would break the checks and the options.
std::string UpdateManagerWindow::SelectedKey() const
{
    const int item = list_->SelectedItem();
    return item > 0 ? list_->ItemText(item) : std::string();
}

void UpdateManagerWindow::Refill()
{
    // Taken before Clear, which empties the list this is read from. If that program is no longer
    // listed, nothing is reselected here.
    const std::string selected = SelectedKey();
    list_->Clear();
    if (links_.ini.empty()) return;
    for (int index : ListedPrograms(links_.ini)) {
        const std::string key = GetProgramKey(index, KeyTable::UpdateManager);
        const int item = list_->AddItem(key);
        // Column 1 is the item's own text, so the sub-items start at 2.
        list_->setSubItem(item, 2, InstalledVersion(key));
        list_->setSubItem(item, 3, StartupColumnText(links_.ini, key));
        if (key == selected) list_->setSelectedItem(item);
    }
}

// Runs from start to finish within the click. The key is copied first, so the result names the
// program that was checked even if the selection changes meanwhile.
void UpdateManagerWindow::CheckNow()
{
    const std::string key = SelectedKey();
    // Covers a missing settings file as well, since Refill then leaves the list empty.
    if (key.empty()) return;
    status_->setText("Checking...");
    // Keeps a click handled during the reading from starting a second check. Exceptions from the
    // reading are caught below, so the button is enabled again after a failure too.
    checkNow_->setEnabled(false);
    std::optional<std::string> text;
    {
        // Given back however the reading ends.
        formhelpers::HourGlass busy(screen_);
        try {
            if (links_.fetch) text = links_.fetch(UpdateSource(links_.ini));
        } catch (...) {
            text.reset();  // a reading that failed in any way found nothing
        }
    }
    checkNow_->setEnabled(true);
    const CheckOutcome outcome = JudgeUpdate(key, text);
    switch (outcome.kind) {
    case CheckOutcome::Kind::Unreachable: status_->setText(UnreachableText); return;
    case CheckOutcome::Kind::NoInformation:
        status_->setText("No update information was found for " + key + ".");
        return;
    case CheckOutcome::Kind::UpToDate: status_->setText(key + " " + outcome.installed + " is up to date."); return;
    case CheckOutcome::Kind::Newer: {
        const std::string line = AvailableText(key, outcome);
        // Set before the dialog opens, so the finding stands behind it and remains after it is
        // closed.
        status_->setText(line);
        if (links_.showAvailable) links_.showAvailable(line, outcome.offered.page);
        return;
    }
    }
}

void UpdateManagerWindow::ShowOptions()
{
    const std::string key = SelectedKey();
    if (key.empty() || links_.ini.empty()) return;
    ShowUpdateOptionsForProgram(screen_, links_.ini, key, form_.get(), false);
    // The options may have been changed in the dialog, and the start-up column is only read when
    // the list is rebuilt.
    Refill();
}

// Blocks until the dialog is closed. That is why the options function can be captured by reference
// below, and why the dialog can live on the stack and take its child widgets with it.
void ShowAvailableDialog(const std::string& text, const std::string& page, const std::function<void()>& options)
{
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Update Available"));
    // CustomizeWindowHint switches off the default title bar hints, so just the title and the
    // close box named here are requested.
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(QString::fromStdString(text), &dlg);
    label->setObjectName(QStringLiteral("lblAvailable"));
    // In its automatic mode a label would render text that looks like markup instead of showing it
    // as written.
    label->setTextFormat(Qt::PlainText);  // the version text comes from the reply
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* open = buttons->addButton(QStringLiteral("Open Download Page"), QDialogButtonBox::AcceptRole);
    if (options) {
        // The action role does not end the dialog, so the user can change the options and still
        // open the page afterwards.
        QPushButton* b = buttons->addButton(QStringLiteral("Options..."), QDialogButtonBox::ActionRole);
        b->setObjectName(QStringLiteral("cmdOptions"));
        QObject::connect(b, &QPushButton::clicked, &dlg, [&options] { options(); });
    }
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(open, &QPushButton::clicked, &dlg, [&dlg, page] {
        // Strict mode reports a malformed address as invalid instead of correcting it. The page is
        // opened only if it passes this and IsWebPageAddress; an empty page leads to the message.
        // The dialog closes either way.
        const QUrl url(QString::fromStdString(page), QUrl::StrictMode);
        if (IsWebPageAddress(page) && url.isValid())
            QDesktopServices::openUrl(url);
        else
            QMessageBox::information(&dlg, QStringLiteral("Update Available"), QString::fromUtf8(NoWebPageText));
        dlg.accept();
    });
    dlg.exec();
}

int RunUpdateManager(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norvaneupd"));
    std::vector<std::string> args;
    // Read after QApplication is built, because it removes the arguments it recognises as its own
    // from argc and argv.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const UpdaterCommand command = ParseUpdaterCommand(args);

    const ProgramLocations where(DesktopEnvironment::FromProcess());
    UpdateManagerLinks links;
    links.ini = GetUpdateManagerIniPath(GetUpdateCommonFolder(where.WinIniFile(), where.UserSettingsFile()));
    // Read once and captured by value, so the same rule holds for each fetch of this run.
    const bool offline = OfflineTestsFromEnvironment();
    links.fetch = [offline](const std::string& url) {
        return FetchUpdateInformation(url, offline, UpdateTransferTimeoutMs);
    };
    forms::Screen screen;
    // Comes before both ways, so the window's first list already shows the recorded call.
    RecordCall(command, links.ini);
    if (command.startup) {
        // No window of the update manager stands behind the start-up check's
        // dialogs: its options come up unowned, in front of everything.
        links.showAvailable = [&](const std::string& text, const std::string& page) {
            ShowAvailableDialog(text, page,
                                [&] { ShowUpdateOptionsForProgram(screen, links.ini, command.key, nullptr, true); });
        };
        // The application's event loop is not started on this way; a dialog runs its own loop
        // while it is open. The locals captured by reference above outlive this call.
        return RunSilentCheck(command, links);
    }
    // No options function is passed, so the dialog leaves out that button; the window behind it
    // has its own.
    links.showAvailable = [](const std::string& text, const std::string& page) { ShowAvailableDialog(text, page); };
    // Declared after the application and the screen it refers to, so it is destroyed before them.
    UpdateManagerWindow window(screen, links, command);
    // Closing the window, by Close or by the window's own close box, ends the program.
    window.form().Unloaded += [] { QCoreApplication::quit(); };
    window.Show();
    return app.exec();
}

}  // namespace quella::updater
