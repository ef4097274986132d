/*
 * Serves as the main program's end of the update check: Run hands this object to RunUpdateCheck as
 * the interface for asking the user and for starting the update manager. Each of the three links
 * may be left empty, and each then has a fallback here: default places, the built-in ask dialog,
 * or a detached process.
 */
#include "updater/handoff_ui.h"

#include "updater/update_dialogs.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quella::updater {

ProgramUpdateCheck::ProgramUpdateCheck(forms::Screen& screen, forms::Form* mainWindow, Links links)
    : screen_(screen), mainWindow_(mainWindow), links_(std::move(links))
{}

void ProgramUpdateCheck::Run(bool startup)
{
    const UpdateHandOffPlaces places = links_.places ? links_.places() : UpdateHandOffPlaces{};
    RunUpdateCheck(startup, QuellaProgramIndex, places, *this);
}

void ProgramUpdateCheck::AskAboutUpdateCheck(const std::string& key, int programIndex)
{
    if (links_.ask) {
        links_.ask(key, programIndex);
        return;
    }
    const UpdateHandOffPlaces places = links_.places ? links_.places() : UpdateHandOffPlaces{};
    const std::filesystem::path ini = GetUpdateManagerIniPath(places.commonFolder);
    UpdateAskDialog::Links l;
    // Yes runs the check as one asked for by the user, not as a start-up check, and looks the
    // places up again, as they may have changed while the dialog stood open.
    l.yes = [this, programIndex] {
        const UpdateHandOffPlaces now = links_.places ? links_.places() : UpdateHandOffPlaces{};
        RunUpdateCheck(false, programIndex, now, *this);
    };
    // The settings path and key are copied into the handler, so options edits the same file the
    // ask dialog was opened for.
    l.showOptions = [this, ini, key](forms::Form& asking) {
        UpdateOptionsDialog options(screen_, &asking, ini, key);
        options.ShowOptions(false);
    };
    UpdateAskDialog ask(screen_, mainWindow_, key, std::move(l));
    ask.ShowAsk();
}

bool ProgramUpdateCheck::StartUpdateManager(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    if (links_.start) return links_.start(program, args);
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    // The program and its arguments are handed over separately: blanks in a
    // folder name cannot split them. The program is not waited for.
    return QProcess::startDetached(QString::fromStdString(program.string()), list);
}

std::filesystem::path UpdateManagerBeside(const std::filesystem::path& executable)
{
    // Without this test an empty path would give the bare program name, which would be sought
    // relative to the current folder.
    if (executable.empty()) return {};
    return executable.parent_path() / UpdateManagerName;
}

}  // namespace quella::updater
