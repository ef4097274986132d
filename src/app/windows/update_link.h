#pragma once
// The update-check hand-off joined to the main window: the "Check for Update"
// tool and the start-up check of the load.

#include "settings/desktop_locations.h"
#include "updater/handoff_ui.h"

#include <memory>

namespace quella {

class MainWindow;

// The hand-off lives as long as the returned object.
std::unique_ptr<updater::ProgramUpdateCheck> JoinUpdateCheck(MainWindow& main, forms::Screen& screen,
                                                             const ProgramLocations& locations);

}  // namespace quella
