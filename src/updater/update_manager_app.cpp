#include "updater/update_manager_app.h"

#include "settings/desktop_locations.h"
#include "platform/forms/screen.h"
#include "updater/fetch.h"
#include "updater/update_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace quella::updater {

void RecordCall(const UpdaterCommand& command, const std::filesystem::path& ini)
{
    if (command.key.empty() || ini.empty()) return;
    WriteUpdateIniBoolean(ini, command.key, "CanCallCheckUpOnStartup", true);
}

int RunSilentCheck(const UpdaterCommand& command, const UpdateManagerLinks& links)
{
    if (command.key.empty() || links.ini.empty()) return 0;
    const UpdateOptions options = ReadUpdateOptions(links.ini, command.key, KeyTable::UpdateManager);
    if (options.option != 1) return 0;
    const auto text = links.fetch ? links.fetch(UpdateSource(links.ini)) : std::nullopt;
    const CheckOutcome outcome = JudgeUpdate(command.key, text);
    // Only a finding is shown; an unreachable source or no news ends quietly.
    if (outcome.kind == CheckOutcome::Kind::Newer && links.showAvailable)
        links.showAvailable(AvailableText(command.key, outcome), outcome.offered.page);
    return 0;
}

// ---- main window

UpdateManagerWindow::UpdateManagerWindow(forms::Screen& screen, UpdateManagerLinks links,
                                         const UpdaterCommand& command)
    : screen_(screen), links_(std::move(links)), window_(std::make_unique<QWidget>())
{
    window_->setObjectName(QStringLiteral("frmUpdateManager"));
    window_->setWindowTitle(QStringLiteral("Norvane Update Manager"));
    auto* layout = new QVBoxLayout(window_.get());
    list_ = new QTreeWidget(window_.get());
    list_->setObjectName(QStringLiteral("lvPrograms"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Program"), QStringLiteral("Installed"), QStringLiteral("Check at start-up")});
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(list_);
    status_ = new QLabel(window_.get());
    status_->setTextFormat(Qt::PlainText);  // it shows texts of the reply
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    checkNow_ = new QPushButton(QStringLiteral("Check Now"), window_.get());
    checkNow_->setObjectName(QStringLiteral("cmdCheckNow"));
    options_ = new QPushButton(QStringLiteral("Options..."), window_.get());
    options_->setObjectName(QStringLiteral("cmdOptions"));
    auto* close = new QPushButton(QStringLiteral("Close"), window_.get());
    buttons->addWidget(checkNow_);
    buttons->addWidget(options_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    window_->resize(560, 360);
    QObject::connect(checkNow_, &QPushButton::clicked, window_.get(), [this] { CheckNow(); });
    QObject::connect(options_, &QPushButton::clicked, window_.get(), [this] { ShowOptions(); });
    QObject::connect(close, &QPushButton::clicked, window_.get(), [this] { window_->close(); });

    Refill();
    // The program named on the command line is selected.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0).toStdString() == command.key) list_->setCurrentItem(list_->topLevelItem(i));
    if (!list_->currentItem() && list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    if (links_.ini.empty()) status_->setText(QStringLiteral("The Norvane Software common folder is not known."));
}

UpdateManagerWindow::~UpdateManagerWindow() = default;

QWidget* UpdateManagerWindow::widget() const { return window_.get(); }

void UpdateManagerWindow::Show() { window_->show(); }

std::string UpdateManagerWindow::StatusText() const { return status_->text().toStdString(); }

std::string UpdateManagerWindow::SelectedKey() const
{
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->text(0).toStdString() : std::string();
}

void UpdateManagerWindow::Refill()
{
    const std::string selected = SelectedKey();
    list_->clear();
    if (links_.ini.empty()) return;
    for (int index : ListedPrograms(links_.ini)) {
        const std::string key = GetProgramKey(index, KeyTable::UpdateManager);
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(key));
        item->setText(1, QString::fromStdString(InstalledVersion(key)));
        item->setText(2, QString::fromStdString(StartupColumnText(links_.ini, key)));
        if (key == selected) list_->setCurrentItem(item);
    }
}

void UpdateManagerWindow::CheckNow()
{
    const std::string key = SelectedKey();
    if (key.empty()) return;
    status_->setText(QStringLiteral("Checking..."));
    checkNow_->setEnabled(false);
    screen_.setMousePointer(forms::Pointer::Hourglass);
    const auto text = links_.fetch ? links_.fetch(UpdateSource(links_.ini)) : std::nullopt;
    screen_.setMousePointer(forms::Pointer::Default);
    checkNow_->setEnabled(true);
    const CheckOutcome outcome = JudgeUpdate(key, text);
    switch (outcome.kind) {
    case CheckOutcome::Kind::Unreachable: status_->setText(QString::fromUtf8(UnreachableText)); return;
    case CheckOutcome::Kind::NoInformation:
        status_->setText(QString::fromStdString("No update information was found for " + key + "."));
        return;
    case CheckOutcome::Kind::UpToDate:
        status_->setText(QString::fromStdString(key + " " + outcome.installed + " is up to date."));
        return;
    case CheckOutcome::Kind::Newer: {
        const std::string line = AvailableText(key, outcome);
        status_->setText(QString::fromStdString(line));
        if (links_.showAvailable) links_.showAvailable(line, outcome.offered.page);
        return;
    }
    }
}

void UpdateManagerWindow::ShowOptions()
{
    const std::string key = SelectedKey();
    if (key.empty() || links_.ini.empty()) return;
    UpdateOptionsDialog dialog(screen_, nullptr, links_.ini, key, KeyTable::UpdateManager);
    dialog.ShowOptions(false);
    Refill();
}

void ShowAvailableDialog(const std::string& text, const std::string& page)
{
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Update Available"));
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(QString::fromStdString(text), &dlg);
    label->setObjectName(QStringLiteral("lblAvailable"));
    label->setTextFormat(Qt::PlainText);  // the version text comes from the reply
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* open = buttons->addButton(QStringLiteral("Open Download Page"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(open, &QPushButton::clicked, &dlg, [&dlg, page] {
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
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const UpdaterCommand command = ParseUpdaterCommand(args);

    const ProgramLocations where(DesktopEnvironment::FromProcess());
    UpdateManagerLinks links;
    links.ini = GetUpdateManagerIniPath(GetUpdateCommonFolder(where.WinIniFile(), where.UserSettingsFile()));
    const bool offline = OfflineTestsFromEnvironment();
    links.fetch = [offline](const std::string& url) {
        return FetchUpdateInformation(url, offline, UpdateTransferTimeoutMs);
    };
    links.showAvailable = ShowAvailableDialog;
    RecordCall(command, links.ini);
    if (command.startup) return RunSilentCheck(command, links);

    forms::Screen screen;
    UpdateManagerWindow window(screen, links, command);
    window.Show();
    return app.exec();
}

}  // namespace quella::updater
