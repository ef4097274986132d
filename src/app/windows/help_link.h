#pragma once
// The Help menu's topics join the main window here: Contents (the active
// window's own topic when reached by its shortcut key), Search for Help On,
// Overview, Frequently Asked Questions and About Norvane Software.

namespace quella {

class MainWindow;
namespace help {
class HelpViewer;
}

inline constexpr int OverviewHelpContext = 1;
inline constexpr int FaqHelpContext = 42;

void JoinHelpViewer(MainWindow& main, help::HelpViewer& viewer);

}  // namespace quella
