#pragma once
// The program: single instance, the start-up set-up, the splash and the main
// window, in that order.

#include <string>

namespace quella {

// Runs the program until the main window has closed; the process's exit code.
int RunQuella(int argc, char** argv, const std::string& sourceDataFolder);

}  // namespace quella
