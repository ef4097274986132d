/*
 * Works out the program's folders and settings files from three environment variables. FromProcess
 * reads them, ConfigHome and DataHome pick the base folders, and ProgramLocations appends its own
 * names. An empty path stands for an unknown place and is tested before a folder name is appended,
 * since the result would otherwise be relative to the working directory.
 */
#include "settings/desktop_locations.h"

#include "platform/profile/file_names.h"

#include <cstdlib>

namespace quella {

namespace fs = std::filesystem;

namespace {
std::string Variable(const char* name)
{
    // getenv gives null for an unset variable, which must not reach std::string; unset and empty
    // then look the same.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path AbsoluteOrEmpty(const std::string& value)
{
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}
}  // namespace

DesktopEnvironment DesktopEnvironment::FromProcess()
{
    // The order must follow the members; all three are strings, so a swap would still compile.
    return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME")};
}

fs::path DesktopEnvironment::Home() const { return AbsoluteOrEmpty(home); }

fs::path DesktopEnvironment::ConfigHome() const
{
    if (auto p = AbsoluteOrEmpty(xdgConfigHome); !p.empty()) return p;
    const fs::path h = Home();
    return h.empty() ? fs::path() : h / ".config";
}

fs::path DesktopEnvironment::DataHome() const
{
    if (auto p = AbsoluteOrEmpty(xdgDataHome); !p.empty()) return p;
    const fs::path h = Home();
    return h.empty() ? fs::path() : h / ".local" / "share";
}

ProgramLocations::ProgramLocations(DesktopEnvironment environment) : environment_(std::move(environment)) {}

fs::path ProgramLocations::ProgramFolder() const
{
    const fs::path data = environment_.DataHome();
    return data.empty() ? fs::path() : data / "quella";
}

fs::path ProgramLocations::DefaultCommonFolder() const
{
    const fs::path data = environment_.DataHome();
    return data.empty() ? fs::path() : data / "norvane";
}

fs::path ProgramLocations::DefaultProjectsFolder() const
{
    const fs::path h = environment_.Home();
    return h.empty() ? fs::path() : h / "Documents" / "Quella Projects";
}

// With HOME at /home/u and no XDG variables this is /home/u/.config/norvane.
fs::path ProgramLocations::WindowsFolder() const
{
    const fs::path config = environment_.ConfigHome();
    return config.empty() ? fs::path() : config / "norvane";
}

fs::path ProgramLocations::WinIniFile() const { return FindFileNoCase(WindowsFolder(), kWinIniName); }

fs::path ProgramLocations::UserSettingsFile() const { return FindFileNoCase(WindowsFolder(), kUserSettingsName); }

}  // namespace quella
