/*
 * Creates the update check and joins it to the main window's tool command and its start-up check.
 * Both callbacks hold a plain pointer to the check, so the caller must keep the returned object
 * for as long as the main window can call them.
 */
#include "app/windows/update_link.h"

#include "app/windows/main_window.h"
#include "settings/provisioning.h"

namespace quella {

std::unique_ptr<updater::ProgramUpdateCheck> JoinUpdateCheck(MainWindow& main, forms::Screen& screen,
                                                             const ProgramLocations& locations)
{
    // The locations are captured by value, so the lookup does not depend on the caller's object
    // staying alive.
    updater::ProgramUpdateCheck::Links links;
    // Looked up at every call: the common folder may be recorded after start-up.
    links.places = [locations] {
        return updater::UpdateHandOffPlaces{
            updater::GetUpdateCommonFolder(locations.WinIniFile(), locations.UserSettingsFile()),
            updater::UpdateManagerBeside(CurrentExecutablePath())};
    };
    auto check = std::make_unique<updater::ProgramUpdateCheck>(screen, &main.form(), std::move(links));
    updater::ProgramUpdateCheck* raw = check.get();
    main.RegisterCommand(ToolCommand::CheckForUpdate, "tbCheckForUpdate_Click", [raw] { raw->Run(false); });
    main.SetStartupUpdateCheck([raw] { raw->Run(true); });
    return check;
}

}  // namespace quella
