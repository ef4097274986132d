#pragma once
// An X server and a window manager of the test's own (Xvfb and openbox,
// installed by scripts/install-deps.sh), started before the test program's
// application and stopped after it; where either cannot start, why.

#include "journeys/journey_fixture.h"

#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>

namespace quella::testing {

inline bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// An X server and a window manager of the test's own, for the life of the test program.
class DesktopSession {
public:
    static DesktopSession& Get()
    {
        static DesktopSession session;
        return session;
    }
    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }

    ~DesktopSession()
    {
        // The window manager is killed, not asked: one seen spinning ignored
        // SIGTERM, and the wait for it held a failed test up to its timeout.
        if (wm_ > 0) {
            ::kill(wm_, SIGKILL);
            ::waitpid(wm_, nullptr, 0);
        }
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

private:
    DesktopSession()
    {
        if (!OnPath("Xvfb") || !OnPath("openbox")) {
            why_ = "Xvfb or openbox is not installed (scripts/install-deps.sh installs both)";
            return;
        }
        if (!StartServer()) return;
        wm_ = ::fork();
        if (wm_ == 0) {
            ::setenv("DISPLAY", display_.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    bool StartServer()
    {
        std::array<int, 2> fds{};
        if (::pipe(fds.data()) != 0) {
            why_ = "no pipe for the X server's display number";
            return false;
        }
        server_ = ::fork();
        if (server_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-dpi", "96",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 60000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not start";
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    pid_t server_ = -1, wm_ = -1;
    std::string display_;
    std::string why_;
};

// Waits until the window manager has framed a probe window: only then do the
// rounds measure what a desktop does.
inline bool WindowManagerFrames()
{
    // A window mapped before the manager runs may stay unframed: a new probe each try.
    for (int attempt = 0; attempt < 6; ++attempt) {
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        if (SettleUntil([&] { return probe.frameGeometry().height() > probe.height(); }, 10000)) return true;
    }
    return false;
}

}  // namespace quella::testing
