#pragma once
// The About boxes of the selector and of the edit control.

#include <string>

class QWidget;

namespace quella {

// Shows a small modal box: the caption, an icon, one or two lines and OK.
void ShowAboutBox(QWidget* parent, const std::string& caption, const std::string& line, const std::string& credits);

}  // namespace quella
