#pragma once

#include <filesystem>
#include <string>

namespace quella {

// The parts of the process environment that decide where the program keeps its
// files. Passed in, so tests point them at temporary folders.
struct DesktopEnvironment {
    std::string home;           // HOME
    std::string xdgConfigHome;  // XDG_CONFIG_HOME
    std::string xdgDataHome;    // XDG_DATA_HOME

    static DesktopEnvironment FromProcess();

    // $XDG_CONFIG_HOME, else $HOME/.config; $XDG_DATA_HOME, else $HOME/.local/share.
    // Relative values are ignored, as the desktop conventions require. Empty when
    // neither is known: then nothing is read from or written to any guessed place.
    std::filesystem::path ConfigHome() const;
    std::filesystem::path DataHome() const;
    std::filesystem::path Home() const;
};

// Where each of the program's folders and fixed settings files lies on a Linux
// desktop. Every path is empty when the environment does not tell.
class ProgramLocations {
public:
    explicit ProgramLocations(DesktopEnvironment environment);

    const DesktopEnvironment& Environment() const { return environment_; }

    // Writable program folder: QUELLA.ini, PIPE.DAT, Pump.dat, the toolbar layout.
    std::filesystem::path ProgramFolder() const;
    // The maker's common folder used when none is recorded yet.
    std::filesystem::path DefaultCommonFolder() const;
    // The projects folder used when none is recorded yet.
    std::filesystem::path DefaultProjectsFolder() const;
    // The folder that holds the WIN.INI stand-in and the per-user settings.
    std::filesystem::path WindowsFolder() const;
    std::filesystem::path WinIniFile() const;
    std::filesystem::path UserSettingsFile() const;

private:
    DesktopEnvironment environment_;
};

// Fixed file names, one spelling each; they are looked up without regard to case.
inline constexpr const char* kProgramIniName = "QUELLA.ini";
inline constexpr const char* kWinIniName = "WIN.INI";
inline constexpr const char* kUserSettingsName = "user-settings.ini";
inline constexpr const char* kProjectTemplateName = "AUTOLOAD.QLW";
inline constexpr const char* kCommonMarkerName = "NORVANE.HLP";

}  // namespace quella
