#pragma once
// The built-in layout of the main window's menu bar, pop-up menus and toolbar.

#include "platform/toolbar/toolbar.h"

namespace quella {

inline constexpr const char* kMainMenuBand = "Main Menu";
inline constexpr const char* kMainToolbarBand = "Main Toolbar";

void BuildMainMenuLayout(toolbar::ToolbarControl& control);

}  // namespace quella
