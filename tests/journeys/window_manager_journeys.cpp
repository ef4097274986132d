// The program started and ended again and again under a real X server with a
// window manager that draws title bars and borders, as on a Linux desktop: the
// main window's placement read back after each round; and a window that a
// message gives the focus back to, read in the stacking order the desktop shows.
//
// The test starts its own Xvfb and openbox (installed by scripts/install-deps.sh)
// and stops them after it; where either cannot start, it is skipped with a message.
#include "journeys/journey_fixture.h"
#include "journeys/message_focus.h"
#include "journeys/placed_windows.h"
#include "journeys/saved_projects.h"
#include "platform/profile/profile_file.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include <array>
#include <fstream>
#include <sstream>

namespace quella::testing {
namespace {

bool OnPath(const char* program)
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
        for (pid_t p : {wm_, server_})
            if (p > 0) {
                ::kill(p, SIGTERM);
                ::waitpid(p, nullptr, 0);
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
bool WindowManagerFrames()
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

struct Placement {
    std::string left, top, width, height, state;
    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placement& p)
{
    return os << "Left=" << p.left << " Top=" << p.top << " Width=" << p.width << " Height=" << p.height
              << " WindowState=" << p.state;
}

Placement ReadPlacement(const std::filesystem::path& ini)
{
    ProfileFile f(ini);
    return {f.ReadString("MDIForm", "Left", "-"), f.ReadString("MDIForm", "Top", "-"),
            f.ReadString("MDIForm", "Width", "-"), f.ReadString("MDIForm", "Height", "-"),
            f.ReadString("MDIForm", "WindowState", "-")};
}

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Lets what is already queued run, without waiting for anything to come.
void Flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The main window shown, framed and mapped by the window manager (a
// reparenting manager maps it only once its frame is made): only then is its
// place the one the desktop gave it.
void ExpectShownAsTheDesktopShowsIt(QWidget& main)
{
    EXPECT_TRUE(SettleUntil([&] {
        return main.isVisible() && main.frameGeometry().height() > main.height() && main.windowHandle() &&
               main.windowHandle()->isExposed();
    })) << "the main window "
        << (main.isVisible() ? "shows" : "does not show") << " at " << main.frameGeometry().x() << ","
        << main.frameGeometry().y() << " " << main.frameGeometry().width() << "x" << main.frameGeometry().height()
        << (main.windowHandle() && main.windowHandle()->isExposed() ? ", exposed" : ", not exposed");
    Flush();
}

// Moved and sized by its frame, as a user drags it, until the window manager has done it.
void PlaceByItsFrame(QWidget& main, const QRect& outer)
{
    main.move(outer.topLeft());
    main.resize(outer.width() - (main.frameGeometry().width() - main.width()),
                outer.height() - (main.frameGeometry().height() - main.height()));
    EXPECT_TRUE(SettleUntil([&] { return main.frameGeometry() == outer; }))
        << "the frame is at " << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
        << main.frameGeometry().width() << "x" << main.frameGeometry().height();
    Flush();
}

// Maximised, until the window manager has given it the whole screen.
void MaximiseOnTheDesktop(QWidget& main)
{
    main.showMaximized();
    EXPECT_TRUE(SettleUntil([&] {
        return main.isMaximized() && main.frameGeometry().width() >= main.screen()->availableGeometry().width();
    })) << "maximised: "
        << main.frameGeometry().width() << " wide";
    Flush();
}

// One start and Exit in a home that carries the last round's settings; the
// settings the Exit left. `arrange` runs on the shown main window before Exit.
std::string StartAndExit(const std::string& settings, const std::function<void(QWidget&)>& arrange)
{
    Journey j;
    j.AnswerEveryQuestion();  // the first start's update question and the tip
    if (!settings.empty()) {
        std::ofstream(j.SettingsFile(), std::ios::binary | std::ios::trunc) << settings;
    }
    j.Start();
    QWidget* main = j.Main();
    EXPECT_NE(main, nullptr);
    if (!main) return settings;
    // Shown and framed as a user sees it; `arrange` waits for what it asks of the window manager.
    ExpectShownAsTheDesktopShowsIt(*main);
    if (arrange) arrange(*main);
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
    return ReadAll(j.SettingsFile());
}

class WindowManagerJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        DesktopSession& desktop = DesktopSession::Get();
        if (!desktop.ready()) GTEST_SKIP() << desktop.why();
        EnsureJourneyApplication();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on the X server";
        if (!WindowManagerFrames()) GTEST_SKIP() << "the window manager framed no window";
    }

    // Five start–Exit rounds from `settings`; each round's placement equal to the first's.
    static Placement RoundsKeepThePlacement(std::string settings, const std::function<void(QWidget&)>& arrangeFirst)
    {
        TempFolder scratch;
        settings = StartAndExit(settings, arrangeFirst);
        std::ofstream(scratch / "QUELLA.ini", std::ios::binary) << settings;
        const Placement first = ReadPlacement(scratch / "QUELLA.ini");
        EXPECT_NE(first.width, "-");
        for (int round = 2; round <= 5; ++round) {
            settings = StartAndExit(settings, {});
            std::ofstream(scratch / "QUELLA.ini", std::ios::binary | std::ios::trunc) << settings;
            EXPECT_EQ(ReadPlacement(scratch / "QUELLA.ini"), first) << "round " << round;
        }
        return first;
    }
};

TEST_F(WindowManagerJourney, StartsAndExitsFromTheDefaultsLeaveTheMainWindowsPlacementAsItWas)
{
    const Placement kept = RoundsKeepThePlacement({}, {});
    // No placement stored: the top-left corner and half the 1600 × 1200 screen, frame included.
    EXPECT_EQ(kept, (Placement{"0", "0", "12000", "9000", "0"}));
}

TEST_F(WindowManagerJourney, StartsAndExitsKeepAPlacementTheUserMade)
{
    const Placement kept =
        RoundsKeepThePlacement({}, [](QWidget& main) { PlaceByItsFrame(main, QRect(150, 100, 900, 700)); });
    // The outer rectangle the user left is what stays: 150,100 and 900 × 700 pixels.
    EXPECT_EQ(kept, (Placement{"2250", "1500", "13500", "10500", "0"}));
}

// Three rounds of maximise, Exit, start and restore from a placement the user
// made: each start opens maximised, restored the window has the rectangle the
// user made (no frame added), and [MDIForm] keeps that rectangle.
TEST_F(WindowManagerJourney, MaximisedAtExitReopensMaximisedAndRestoresToTheRectangleItHad)
{
    const QRect made(150, 100, 900, 700);
    TempFolder scratch;
    const auto placement = [&](const std::string& settings) {
        std::ofstream(scratch / "QUELLA.ini", std::ios::binary | std::ios::trunc) << settings;
        return ReadPlacement(scratch / "QUELLA.ini");
    };
    std::string settings = StartAndExit({}, [&](QWidget& main) { PlaceByItsFrame(main, made); });
    const Placement kept = placement(settings);
    ASSERT_EQ(kept, (Placement{"2250", "1500", "13500", "10500", "0"}));
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        settings = StartAndExit(settings, [&](QWidget& main) {
            if (round > 1) {
                EXPECT_TRUE(main.isMaximized()) << "saved maximised, it opens maximised";
                main.showNormal();
                SettleUntil([&] { return !main.isMaximized() && main.frameGeometry() == made; });
                const QRect outer = main.frameGeometry();
                EXPECT_EQ(outer.size(), made.size()) << "restored: " << outer.width() << "x" << outer.height();
                EXPECT_EQ(outer.topLeft(), made.topLeft()) << "restored at " << outer.x() << "," << outer.y();
            }
            MaximiseOnTheDesktop(main);
        });
        Placement expected = kept;
        expected.state = "2";
        EXPECT_EQ(placement(settings), expected);
    }
}

// One start of the program on a project named on its command line, as a file
// manager starts it, in a home that carries the last round's settings.
struct ProjectStart {
    explicit ProjectStart(const std::string& settings)
        : j([](const std::filesystem::path& home) { return (Journey::ProjectsFolderIn(home) / "Placed.qlw").string(); })
    {
        j.AnswerEveryQuestion();  // the first start's update question and the tip
        if (!settings.empty()) std::ofstream(j.SettingsFile(), std::ios::binary | std::ios::trunc) << settings;
        WriteRunnableChain(j.ProjectsFolder() / "Placed.qlw");
        j.Start();
        main = j.Main();
        EXPECT_NE(main, nullptr);
        if (!main) return;
        ExpectShownAsTheDesktopShowsIt(*main);
        area = main->findChild<QMdiArea*>();
    }
    // The data window the tool opens (or brings forward), as the area holds it.
    QMdiSubWindow* Show(const char* tool)
    {
        if (!area || !j.Trigger(QString::fromLatin1(tool))) return nullptr;
        // The area's current window, which it keeps whether or not the desktop has made the program active.
        EXPECT_TRUE(SettleUntil([&] { return area->currentSubWindow() && area->currentSubWindow()->isVisible(); }))
            << tool << " shows no window";
        Flush();
        return area->currentSubWindow();
    }
    std::string Exit()
    {
        EXPECT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
        EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
        return ReadAll(j.SettingsFile());
    }
    Journey j;
    QWidget* main = nullptr;
    QMdiArea* area = nullptr;
};

// Each data window over starts from an empty home: the rectangle it first
// opened with comes back as it reopens (the calculation window with its
// project, at start), after Exit while it was maximised once Window > Restore
// gives it back, and again at the next start: never a strip, every button
// inside the main window's area.
TEST_F(WindowManagerJourney, EachDataWindowComesBackAtItsOwnRectangleOverStarts)
{
    for (const char* tool : kPlacedWindows) {
        SCOPED_TRACE(tool);
        std::string settings;
        QRect own;
        for (int round = 0; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ProjectStart start(settings);
            ASSERT_NE(start.area, nullptr);
            if (round == 0) {
                start.main->resize(1400, 1000);
                EXPECT_TRUE(SettleUntil([&] { return start.main->size() == QSize(1400, 1000); }))
                    << "the main window is " << SizeText(start.main->size());
                Flush();
            }
            QMdiSubWindow* sub = start.Show(tool);
            ASSERT_NE(sub, nullptr);
            if (round == 0) own = sub->geometry();
            if (round == 2) {
                EXPECT_TRUE(sub->isMaximized()) << "saved maximised, it opens maximised";
                ASSERT_TRUE(start.j.Trigger(QStringLiteral("ToolRestoreWindow")));
                SettleUntil([&] { return !sub->isMaximized() && sub->pos() == own.topLeft(); });
                Flush();
            }
            ExpectAtItsOwnRectangle(*sub, *start.area, own);
            if (round == 1) {
                sub->showMaximized();
                SettleUntil([&] { return sub->isMaximized(); });
                Flush();
            }
            settings = start.Exit();
        }
    }
}

// A settings file that holds a strip for the main window and, for General
// Project Data, a place below the main window's area: the main window opens
// at its own size (the top-left corner, half the screen, frame included) and
// General Project Data inside the area.
TEST_F(WindowManagerJourney, APlacementReadBackAsAStripOrOutsideTheAreaGivesWayToTheWindowsOwn)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::ostringstream settings;
    settings << "[MDIForm]\nLeft=0\nTop=0\nWidth=1500\nHeight=450\nWindowState=0\n"
             << "[GPDForm]\nLeft=0\nTop=" << (screen.height() - 20) * 15 << "\nWindowState=0\n";
    ProjectStart start(settings.str());
    ASSERT_NE(start.area, nullptr);
    EXPECT_EQ(start.main->frameGeometry().size(), QSize(screen.width() / 2, screen.height() / 2))
        << "the main window is " << SizeText(start.main->frameGeometry().size());
    QMdiSubWindow* sub = start.Show("ToolGPD");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(start.area->viewport()->rect().contains(sub->geometry().topLeft()))
        << "General Project Data at " << RectText(sub->geometry()) << ", the area "
        << SizeText(start.area->viewport()->size());
    start.Exit();
}

// The pipe rows left without an inflow mark for the calculation window (or
// General Project Data), the message answered: the pipe data window stands in
// front of the window the user went to, and the "5" typed next lands in the
// box the user sees.
TEST_F(WindowManagerJourney, TheNoInflowMessageBringsThePipeRowsToTheFrontOnTheDesktop)
{
    for (const LeavingRoad& road : LeavingRoads()) {
        SCOPED_TRACE(road.what);
        ChainJourney j;
        OpenChainRows(j, false);
        QWidget* main = j.Main();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(SettleUntil([&] { return main->isActiveWindow(); }));
        QWidget* length = j.FindElement(QStringLiteral("txtPipeLength"), 1);
        ASSERT_NE(length, nullptr);
        Journey::Click(length);
        j.dialogs.queueMessage(MsgResult::OK);
        road.leave(j);
        SettleUntil([&] { return j.Told("No Inflow Node Has Been Specified.") > 0; });
        EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
        ExpectTheNextKeyLandsInFront(j, "txtPipeLength", 1, "");
    }
}

}  // namespace
}  // namespace quella::testing
