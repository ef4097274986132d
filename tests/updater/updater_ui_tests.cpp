#include "updater/fetch.h"
#include "updater/handoff_ui.h"
#include "updater/update_dialogs.h"
#include "updater/update_manager_app.h"

#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/temp_folder.h"

#include "platform/forms/buttons.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "platform/forms/twips.h"
#include "platform/forms/views.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

namespace quella::updater {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ReadBytes;

// What a check that nothing holds up ends within: short of the fetch's first
// timeout, so one that ran into a timeout fails, with room for a busy machine
// to start a process or serve the loopback.
constexpr std::chrono::milliseconds kShortOfEveryTimeout{UpdateFirstBodyByteMs * 8 / 10};
using testing::TempFolder;
using testing::WriteBytes;

TEST(UpdateDialogs, OptionsDialogShowsAndWritesTheOptions)
{
    testing::qtApp();
    forms::Screen screen;
    TempFolder root;
    const fs::path ini = root / "NorvaneUpd.ini";
    struct Case {
        const char* file;
        int selected;
        bool askEnabled;
        bool notifyEnabled;
    };
    const Case cases[] = {
        {"[Quella 6]\nCanAskAboutUpdating=1 'True\n", 0, true, false},
        {"[Quella 6]\nCanAskAboutUpdating=1 'True\nCheckForUpdateOnStartupOption=1\n", 1, true, true},
        // Never asked by the program: the first choice is not offered.
        {"[Quella 6]\nCheckForUpdateOnStartupOption=0\nCheckForUpdateOnStartup=0 'False\n", 2, false, false},
        {"[Quella 6]\nCheckForUpdateOnStartupOption=0\n", 1, false, true},
    };
    for (const Case& c : cases) {
        WriteBytes(ini, c.file);
        UpdateOptionsDialog d(screen, nullptr, ini, "Quella 6");
        d.Load();
        EXPECT_EQ(d.form().Caption(), "Quella 6 - Update Options");
        EXPECT_EQ(d.LblInstructions().Caption(), "Each time I start Quella 6...");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d.OptStartup(i).Value(), i == c.selected) << c.file << " " << i;
        EXPECT_EQ(d.OptStartup(0).Enabled(), c.askEnabled) << c.file;
        EXPECT_EQ(d.ChkHVACNotify().Enabled(), c.notifyEnabled) << c.file;
    }

    // Cancel writes nothing; OK writes the choice and the check box even while it is disabled.
    WriteBytes(ini, "[Quella 6]\nCanAskAboutUpdating=1 'True\n");
    {
        UpdateOptionsDialog d(screen, nullptr, ini, "Quella 6");
        d.Load();
        d.OptStartup(2).setValue(true);
        d.CmdCancel().doClick();
    }
    EXPECT_EQ(ReadBytes(ini), "[Quella 6]\nCanAskAboutUpdating=1 'True\n");
    {
        UpdateOptionsDialog d(screen, nullptr, ini, "Quella 6");
        d.Load();
        d.OptStartup(1).setValue(true);
        d.ChkHVACNotify().setValue(1);
        d.OptStartup(0).setValue(true);
        EXPECT_FALSE(d.ChkHVACNotify().Enabled());
        d.CmdOK().doClick();
    }
    EXPECT_EQ(GetUpdateIniLong(ini, "Quella 6", "CheckForUpdateOnStartupOption", -1), 0);
    EXPECT_TRUE(GetUpdateIniBoolean(ini, "Quella 6", "NotifyOfHVACEquipmentUpdateOnStartup", false));

    // The update manager's own variant keeps the check box enabled.
    UpdateOptionsDialog own(screen, nullptr, ini, "Quella 6", KeyTable::UpdateManager);
    own.Load();
    own.OptStartup(2).setValue(true);
    EXPECT_TRUE(own.ChkHVACNotify().Enabled());
    EXPECT_EQ(own.ChkHVACNotify().Caption(),
              "Check for HVAC equipment and picture updates automatically, behind the scenes");
}

TEST(UpdateDialogs, AskDialogYesStartsTheManagerAndOptionsKeepsItOpen)
{
    testing::qtApp();
    forms::Screen screen;
    int yes = 0, options = 0;
    UpdateAskDialog d(screen, nullptr, "Quella 6", {[&] { ++yes; }, [&](forms::Form&) { ++options; }});
    d.Load();
    EXPECT_EQ(d.form().Caption(), "Check for Update");
    EXPECT_EQ(d.LblInstructions().Caption(), "Would you like to see if an update is available for Quella 6?");
    EXPECT_EQ(d.CmdYes().Caption(), "&Yes");
    EXPECT_EQ(d.CmdNo().Caption(), "&No");
    EXPECT_EQ(d.CmdOptions().Caption(), "&Options...");
    d.CmdOptions().doClick();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(yes, 0);
    d.CmdYes().doClick();
    EXPECT_EQ(yes, 1);
}

// The main program's hand-off never waits for the update manager, however
// its check goes.
TEST(UpdateHandOff, TheProgramGoesOnAtOnceWhateverTheManagerDoes)
{
    testing::qtApp();
    forms::Screen screen;
    TempFolder root;
    const fs::path common = root / "common";
    fs::create_directories(common);
    WriteBytes(common / "NorvaneUpd.ini",
               "[Quella 6]\nCheckForUpdateOnStartupOption=1\n[Update Manager 1]\nUpdateSource=http://127.0.0.1:9/x\n");
    // A manager that goes on until the test lets it go, or its folder goes.
    const fs::path manager = root / "manager";
    const std::string started = "'" + (root / "started").string() + "'";
    WriteBytes(manager, "#!/bin/sh\n: > " + started + "\nwhile [ -e " + started + " ] && [ ! -e '" +
                            (root / "release").string() + "' ]; do sleep 0.05; done\n");
    fs::permissions(manager, fs::perms::owner_all);
    std::vector<std::string> asked;
    ProgramUpdateCheck check(screen, nullptr,
                             {[&] {
                                  return UpdateHandOffPlaces{common.string() + "/", manager};
                              },
                              {},
                              [&](const std::string& key, int) { asked.push_back(key); }});
    // The run ends while the manager it started still runs; one that waited
    // for it would wait until the watchdog let it go.
    std::atomic<bool> ran{false};
    std::thread watchdog([&] {
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (!ran && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WriteBytes(root / "release", "");
    });
    check.Run(true);
    const bool endedBeforeTheManager = !fs::exists(root / "release");
    ran = true;
    watchdog.join();
    EXPECT_TRUE(endedBeforeTheManager);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(root / "started"); }, 60000)) << "the manager never started";
    EXPECT_TRUE(asked.empty());
    ProfileFile(common / "NorvaneUpd.ini").Write("Quella 6", "CheckForUpdateOnStartupOption", "0");
    check.Run(true);
    EXPECT_EQ(asked, std::vector<std::string>{"Quella 6"});
}

// A small HTTP server on the loopback address that answers every request with one body.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string body) : body_(std::move(body))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                              std::to_string(body_.size()) + "\r\n\r\n" + body_;
                    s->write(reply.data(), static_cast<qint64>(reply.size()));
                    s->disconnectFromHost();
                });
            }
        });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/norvaneupd.ini"; }

private:
    std::string body_;
    QTcpServer server_;
};

// A loopback port that nobody listens on.
std::string ClosedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/norvaneupd.ini";
}

TEST(UpdateManager, SilentCheckShowsOnlyANewerVersion)
{
    testing::qtApp();
    TempFolder root;
    const fs::path ini = root / "NorvaneUpd.ini";
    LoopbackServer newer("[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n");
    const UpdaterCommand cmd = ParseUpdaterCommand({"Quella", "6", "STARTUP"});
    std::vector<std::string> shown;
    UpdateManagerLinks links;
    links.ini = ini;
    links.fetch = [](const std::string& url) { return FetchUpdateInformation(url, true, UpdateTransferTimeoutMs); };
    links.showAvailable = [&](const std::string& text, const std::string&) { shown.push_back(text); };

    struct Case {
        const char* option;
        std::string source;
        bool shows;
    };
    const Case cases[] = {
        {"1", newer.Url(), true},
        {"2", newer.Url(), false},
        {"0", newer.Url(), false},
        {"1", ClosedPortUrl(), false},
        // Not the loopback: refused at once while testing.
        {"1", "https://www.norvanesoftware.example/updates/norvaneupd.ini", false},
    };
    for (const Case& c : cases) {
        WriteBytes(ini, std::string("[Quella 6]\nCanAskAboutUpdating=1 'True\nCheckForUpdateOnStartupOption=") +
                            c.option + "\n[Update Manager 1]\nUpdateSource=" + c.source + "\n");
        shown.clear();
        const auto start = Clock::now();
        EXPECT_EQ(RunSilentCheck(cmd, links), 0);
        EXPECT_LT(Clock::now() - start, kShortOfEveryTimeout) << c.source;
        EXPECT_EQ(shown.size(), c.shows ? 1u : 0u) << c.option << " " << c.source;
        if (c.shows) {
            EXPECT_EQ(shown[0], "Version 6.0.310 of Quella 6 is available (installed: 6.0.300).");
        }
    }
}

TEST(UpdateManager, MainWindowListsTheProgramsAndReportsAnUnreachableServer)
{
    testing::qtApp();
    forms::Screen screen;
    TempFolder root;
    const fs::path ini = root / "NorvaneUpd.ini";
    WriteBytes(ini,
               "[Duct Designer 4]\nCheckForUpdateOnStartupOption=1\n"
               "[Quella 6]\nCanCallCheckUpOnStartup=1 'True\nCheckForUpdateOnStartupOption=2\n"
               "[Update Manager 1]\nUpdateSource=" +
                   ClosedPortUrl() + "\n");
    UpdateManagerLinks links;
    links.ini = ini;
    links.fetch = [](const std::string& url) { return FetchUpdateInformation(url, true, UpdateTransferTimeoutMs); };
    UpdateManagerWindow w(screen, links, ParseUpdaterCommand({"Quella", "6"}));
    ASSERT_EQ(w.List().ItemCount(), 2);
    EXPECT_EQ(w.List().ItemText(1), "Duct Designer 4");
    EXPECT_EQ(w.List().SubItem(1, 3), "-");
    EXPECT_EQ(w.List().SubItem(2, 3), "No");
    EXPECT_EQ(w.List().SubItem(2, 2), "6.0.300");
    EXPECT_EQ(w.SelectedKey(), "Quella 6");
    const auto start = Clock::now();
    w.CheckNowButton().doClick();
    EXPECT_LT(Clock::now() - start, kShortOfEveryTimeout);
    EXPECT_EQ(w.StatusText(), "The update server could not be reached.");
    EXPECT_TRUE(w.CheckNowButton().Enabled());
}

// A manager window over a small NorvaneUpd.ini, shown as a user sees it.
struct ShownManager {
    explicit ShownManager(forms::Screen& screen, UpdateManagerLinks l = {})
    {
        WriteBytes(root / "NorvaneUpd.ini",
                   "[Quella 6]\nCanCallCheckUpOnStartup=1 'True\n[Duct Designer 4]\n"
                   "[Update Manager 1]\nUpdateSource=file:///nowhere/norvaneupd.ini\n");
        l.ini = root / "NorvaneUpd.ini";
        window = std::make_unique<UpdateManagerWindow>(screen, l, ParseUpdaterCommand({"Quella", "6"}));
        window->Show();
        (void)QTest::qWaitForWindowExposed(window->widget());
    }
    QWidget& widgetOf(const char* name) { return *window->widget()->findChild<QWidget*>(QString::fromLatin1(name)); }
    TempFolder root;
    std::unique_ptr<UpdateManagerWindow> window;
};

TEST(UpdateManager, TheSplitterBarSharesTheWindowBetweenTheListAndTheStatus)
{
    testing::qtApp();
    forms::Screen screen;
    ShownManager m(screen);
    UpdateManagerWindow& w = *m.window;
    QWidget& bar = m.widgetOf("fraSplitter");
    QWidget& list = m.widgetOf("lvPrograms");
    QWidget& status = m.widgetOf("txtStatus");
    EXPECT_EQ(bar.cursor().shape(), Qt::SizeVerCursor);
    const int panes = w.Panes().widget()->height();
    ASSERT_GT(panes, 200);
    const int listBefore = list.height(), statusBefore = status.height();
    ASSERT_GT(listBefore, 0);
    ASSERT_GT(statusBefore, 0);
    // The list ends at the bar; the status starts two pixels below the bar's top.
    EXPECT_EQ(list.height(), bar.y());
    EXPECT_EQ(status.y(), bar.y() + 2);

    // A drag upwards by 40 pixels: the list loses them, the status gains them.
    // The bar's top follows the pointer, so the grip is its top row.
    const QPoint grip(40, 0);
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, grip - QPoint(0, 40));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
    EXPECT_NEAR(list.height(), listBefore - 40, 1);
    EXPECT_NEAR(status.height(), statusBefore + 40, 1);
    EXPECT_TRUE(list.isVisible());

    // A move without the bar's mouse-down moves nothing.
    const int barTop = bar.y();
    QTest::mouseMove(&bar, grip - QPoint(0, 30));
    EXPECT_EQ(bar.y(), barTop);

    // Beyond the least list height or the least status height the bar stays where it was.
    const int topLimit = static_cast<int>(UpdateManagerWindow::ListMinimumHeight / forms::twipsPerPixelY());
    const int bottomLimit = static_cast<int>(UpdateManagerWindow::StatusMinimumHeight / forms::twipsPerPixelY());
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, QPoint(grip.x(), topLimit - bar.y() - 5));
    EXPECT_EQ(bar.y(), barTop);
    QTest::mouseMove(&bar, QPoint(grip.x(), panes - bottomLimit - bar.height() - bar.y() + 5));
    EXPECT_EQ(bar.y(), barTop);
    // Right at the limits it goes.
    QTest::mouseMove(&bar, QPoint(grip.x(), topLimit + 1 - bar.y()));
    EXPECT_NEAR(bar.y(), topLimit + 1, 1);
    EXPECT_NEAR(list.height(), topLimit + 1, 1);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
    EXPECT_NEAR(status.height() + list.height() + bar.height(), panes, 2);

    // Down to the least status height, then a window made smaller: the bar
    // moves up with the window's bottom and the status keeps its least height.
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, QPoint(grip.x(), panes - bottomLimit - bar.height() - bar.y() - 1));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
    EXPECT_NEAR(status.height(), bottomLimit + 1, 1);
    w.form().Move(w.form().Left(), w.form().Top(), w.form().Width(), 3600);
    // The panes are laid out again as the window's resize is handled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int height = w.Panes().widget()->height();
            return height < panes - 40 && std::abs(bar.y() - (height - bottomLimit - bar.height())) <= 1;
        },
        30000));
    const int smaller = w.Panes().widget()->height();
    EXPECT_LT(smaller, panes - 40);
    EXPECT_NEAR(bar.y(), smaller - bottomLimit - bar.height(), 1);
    EXPECT_NEAR(status.height(), bottomLimit, 1);
    EXPECT_NEAR(list.height(), bar.y(), 1);
}

TEST(UpdateManager, CheckNowShowsTheBusyPointerWhileItReadsAndGivesItBackAfterAFailureToo)
{
    testing::qtApp();
    forms::Screen screen;
    enum class Reading { Newer, Unreachable, Throws };
    Reading reading = Reading::Newer;
    std::vector<int> pointersWhileReading;
    std::vector<bool> overrideWhileReading;
    std::vector<std::string> shown;
    UpdateManagerLinks links;
    links.fetch = [&](const std::string&) -> std::optional<std::string> {
        pointersWhileReading.push_back(screen.MousePointer());
        overrideWhileReading.push_back(QGuiApplication::overrideCursor() != nullptr &&
                                       QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        switch (reading) {
        case Reading::Newer: return std::string("[Quella 6]\nVersion=6.0.310\nPage=https://x.example/q\n");
        case Reading::Unreachable: return std::nullopt;
        case Reading::Throws: throw std::runtime_error("the transfer broke off");
        }
        return std::nullopt;
    };
    links.showAvailable = [&](const std::string& text, const std::string&) { shown.push_back(text); };
    ShownManager m(screen, links);
    QWidget& checkNow = m.widgetOf("cmdCheckNow");
    struct Case {
        Reading reading;
        const char* status;
    };
    const Case cases[] = {
        {Reading::Newer, "Version 6.0.310 of Quella 6 is available (installed: 6.0.300)."},
        {Reading::Unreachable, "The update server could not be reached."},
        {Reading::Throws, "The update server could not be reached."},
    };
    for (const Case& c : cases) {
        reading = c.reading;
        pointersWhileReading.clear();
        overrideWhileReading.clear();
        QTest::mouseClick(&checkNow, Qt::LeftButton);
        ASSERT_EQ(pointersWhileReading, std::vector<int>{forms::Pointer::Hourglass}) << c.status;
        EXPECT_EQ(overrideWhileReading, std::vector<bool>{true}) << c.status;
        EXPECT_EQ(screen.MousePointer(), forms::Pointer::Default) << c.status;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.status;
        EXPECT_EQ(m.window->StatusText(), c.status);
        EXPECT_TRUE(checkNow.isEnabled());
    }
    EXPECT_EQ(shown.size(), 1u);

    // Close unloads the window, which ends the update manager.
    int unloaded = 0;
    m.window->form().Unloaded += [&] { ++unloaded; };
    QTest::mouseClick(&m.widgetOf("cmdClose"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unloaded > 0; }, 30000));
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(m.window->widget()->isVisible());
}

TEST(UpdateManager, OptionsOpenOverTheWindowOwnedOrTopmostFromTheStartupCheck)
{
    testing::qtApp();
    forms::Screen screen;
    ShownManager m(screen);
    struct Seen {
        bool stood = false;
        bool topmost = false;
        forms::Form* owner = nullptr;
        QPoint centre;
    };
    const auto watch = [&](Seen& seen) {
        QTimer::singleShot(50, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QStringLiteral("frmUpdateOptions")) return;
            seen.stood = true;
            seen.topmost = modal->windowFlags() & Qt::WindowStaysOnTopHint;
            if (forms::Form* f = forms::formOfWindow(modal)) seen.owner = f->owner();
            seen.centre = modal->frameGeometry().center();
            QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
    };
    Seen fromWindow;
    watch(fromWindow);
    QTest::mouseClick(&m.widgetOf("cmdOptions"), Qt::LeftButton);
    ASSERT_TRUE(fromWindow.stood);
    EXPECT_FALSE(fromWindow.topmost);
    EXPECT_EQ(fromWindow.owner, &m.window->form());
    const QPoint windowCentre = m.window->widget()->frameGeometry().center();
    EXPECT_NEAR(fromWindow.centre.x(), windowCentre.x(), 3);
    EXPECT_NEAR(fromWindow.centre.y(), windowCentre.y(), 3);

    // From the start-up check, with the window hidden: unowned, in front of everything.
    m.window->widget()->hide();
    Seen fromCheck;
    watch(fromCheck);
    ShowUpdateOptionsForProgram(screen, m.root / "NorvaneUpd.ini", "Quella 6", nullptr, true);
    ASSERT_TRUE(fromCheck.stood);
    EXPECT_TRUE(fromCheck.topmost);
    EXPECT_EQ(fromCheck.owner, nullptr);
}

TEST(UpdateManager, TheStartupCheckDialogOffersTheOptionsOnlyWhenAsked)
{
    testing::qtApp();
    struct Seen {
        bool hadOptions = false;
    };
    const auto answer = [](Seen& seen) {
        QTimer::singleShot(50, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            auto* options = modal->findChild<QPushButton*>(QStringLiteral("cmdOptions"));
            seen.hadOptions = options != nullptr;
            if (options) QTest::mouseClick(options, Qt::LeftButton);
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Close")) QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    int opened = 0;
    Seen startup;
    answer(startup);
    ShowAvailableDialog("Version 6.0.310 of Quella 6 is available (installed: 6.0.300).", "https://x.example/q",
                        [&] { ++opened; });
    EXPECT_TRUE(startup.hadOptions);
    EXPECT_EQ(opened, 1);
    Seen fromWindow;
    answer(fromWindow);
    ShowAvailableDialog("Version 6.0.310 of Quella 6 is available (installed: 6.0.300).", "https://x.example/q");
    EXPECT_FALSE(fromWindow.hadOptions);
}

// The program itself, as the main program starts it.
TEST(UpdateManager, StartupRunWritesItsCallAndEndsQuietly)
{
    testing::qtApp();
    TempFolder root;
    const fs::path config = root / "config", data = root / "data", common = root / "common";
    fs::create_directories(common);
    WriteBytes(config / "norvane" / "WIN.INI", "[Norvane Software]\nCommonDirectory=" + common.string() + "\n");
    WriteBytes(root / "info.ini", "[Quella 6]\nVersion=6.0.300\nPage=https://www.norvanesoftware.example/quella\n");
    struct Case {
        std::string source;
    };
    for (const Case& c : {Case{"file://" + (root / "info.ini").string()}, Case{ClosedPortUrl()}}) {
        WriteBytes(common / "NorvaneUpd.ini",
                   "[Quella 6]\nCanAskAboutUpdating=1 'True\nCheckForUpdateOnStartupOption=1\n"
                   "[Update Manager 1]\nUpdateSource=" +
                       c.source + "\n");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString((root / "home").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUELLA_OFFLINE_TESTS", "1");
        p.setProcessEnvironment(env);
        const auto start = Clock::now();
        p.start(QUELLA_NORVANEUPD, {"Quella", "6", "STARTUP"});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.source;
        EXPECT_LT(Clock::now() - start, kShortOfEveryTimeout) << c.source;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << c.source;
        EXPECT_EQ(ProfileFile(common / "NorvaneUpd.ini").ReadString("Quella 6", "CanCallCheckUpOnStartup", ""),
                  "1 'True");
    }
}

}  // namespace
}  // namespace quella::updater

namespace quella::updater {
namespace {

TEST(UpdateManager, InformationLargerThan64KBIsRefusedFromTheServerAndFromAFile)
{
    testing::qtApp();
    const std::string info = "[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n";
    const std::string padded = info + std::string(MaxUpdateInformationBytes - info.size(), ';');
    LoopbackServer fits(padded);
    LoopbackServer tooLong(padded + ";");
    EXPECT_EQ(FetchUpdateInformation(fits.Url(), true, UpdateTransferTimeoutMs), padded);
    EXPECT_EQ(FetchUpdateInformation(tooLong.Url(), true, UpdateTransferTimeoutMs), std::nullopt);

    TempFolder root;
    WriteBytes(root / "fits.ini", padded);
    WriteBytes(root / "long.ini", padded + ";");
    EXPECT_EQ(FetchUpdateInformation("file://" + (root / "fits.ini").string(), true, 1000), padded);
    EXPECT_EQ(FetchUpdateInformation("file://" + (root / "long.ini").string(), true, 1000), std::nullopt);
}

// An HTTP/1.1 server on the loopback address, in a thread of its own, that
// answers one request through `answer`, which sends what it likes while the
// other side takes it. It counts what it could send before the other side
// stopped taking it.
class ThreadedServer {
public:
    using Send = std::function<bool(const std::string&)>;
    explicit ThreadedServer(std::function<void(const Send&)> answer) : answer_(std::move(answer))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ThreadedServer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/norvaneupd.ini"; }
    std::uint64_t Sent() const { return sent_; }
    bool Stopping() const { return stop_; }

private:
    void Serve()
    {
        // Every connection that brings a request is answered: the network
        // layer may open one it does not use, or try a request again.
        while (!stop_) {
            const int s = ::accept(listener_, nullptr, nullptr);
            if (s < 0) return;
            Answer(s);
            ::close(s);
        }
    }
    void Answer(int s)
    {
        timeval t{0, 100000};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const auto n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        answer_([&](const std::string& bytes) {
            std::size_t done = 0;
            while (done < bytes.size() && !stop_) {
                const auto n = ::send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n > 0) {
                    done += static_cast<std::size_t>(n);
                    sent_ += static_cast<std::uint64_t>(n);
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    continue;  // the client has not taken it yet
                } else {
                    return false;
                }
            }
            return done == bytes.size();
        });
    }

    std::function<void(const Send&)> answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
};

std::string Chunk(const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// A chunked reply: the given body, or chunks without end.
std::function<void(const ThreadedServer::Send&)> ChunkedReply(std::optional<std::string> body)
{
    return [body](const ThreadedServer::Send& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        if (body) {
            for (std::size_t at = 0; at < body->size(); at += 1000)
                if (!send(Chunk(body->substr(at, 1000)))) return;
            send("0\r\n\r\n");
        } else {
            const std::string endless = Chunk(std::string(8192, ';'));
            // Stops when the client goes, or at 1 GB to keep a failing test finite.
            for (std::uint64_t sent = 0; sent < (1ull << 30) && send(endless); sent += endless.size()) {}
        }
    };
}

TEST(UpdateManager, AChunkedReplyIsReadUpTo64KBAndAnEndlessOneStopsThere)
{
    testing::qtApp();
    const std::string info = "[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n";
    const std::string padded = info + std::string(MaxUpdateInformationBytes - info.size(), ';');
    {
        ThreadedServer fits(ChunkedReply(padded));
        EXPECT_EQ(FetchUpdateInformation(fits.Url(), true, UpdateTransferTimeoutMs), padded);
    }
    {
        ThreadedServer tooLong(ChunkedReply(padded + ";"));
        EXPECT_EQ(FetchUpdateInformation(tooLong.Url(), true, UpdateTransferTimeoutMs), std::nullopt);
    }
    ThreadedServer endless(ChunkedReply(std::nullopt));
    const auto started = Clock::now();
    EXPECT_EQ(FetchUpdateInformation(endless.Url(), true, UpdateTransferTimeoutMs), std::nullopt);
    EXPECT_LT(Clock::now() - started, kShortOfEveryTimeout);
    // What the socket buffers of the loopback hold, not the gigabytes of an unbounded read.
    EXPECT_LT(endless.Sent(), 64ull << 20) << endless.Sent();
}

// Compresses as a server does, piece by piece: gzip, a zlib stream (what
// "deflate" names) or a raw deflate stream (what some servers send for it).
class Compressor {
public:
    enum class Kind { Gzip, Zlib, Raw };
    explicit Compressor(Kind kind)
    {
        deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED,
                     kind == Kind::Gzip   ? 15 + 16
                     : kind == Kind::Zlib ? 15
                                          : -15,
                     9, Z_DEFAULT_STRATEGY);
    }
    ~Compressor() { deflateEnd(&z_); }
    // The compressed bytes of the next input, flushed so they can be decoded
    // as they come; `last` ends the stream.
    std::string Next(const std::string& input, bool last = false)
    {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z_.avail_in = static_cast<uInt>(input.size());
        std::string out;
        unsigned char buf[65536];
        int r = Z_OK;
        do {
            z_.next_out = buf;
            z_.avail_out = sizeof buf;
            r = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
            out.append(reinterpret_cast<const char*>(buf), sizeof buf - z_.avail_out);
        } while (z_.avail_out == 0 || (last && r != Z_STREAM_END));
        return out;
    }

private:
    z_stream z_{};
};

const char* EncodingName(Compressor::Kind kind) { return kind == Compressor::Kind::Gzip ? "gzip" : "deflate"; }

// A compressed reply of the body, with its length given.
std::function<void(const ThreadedServer::Send&)> CompressedReply(Compressor::Kind kind, const std::string& body)
{
    auto compressed = std::make_shared<std::string>(Compressor(kind).Next(body, true));
    return [kind, compressed](const ThreadedServer::Send& send) {
        send(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: ") + EncodingName(kind) +
             "\r\nContent-Length: " + std::to_string(compressed->size()) + "\r\n\r\n" + *compressed);
    };
}

TEST(UpdateManager, ACompressedReplyIsDecodedAndCutAt64KBOfWhatItDecodesTo)
{
    testing::qtApp();
    const std::string info = "[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n";
    const std::string padded = info + std::string(MaxUpdateInformationBytes - info.size(), ';');
    for (const Compressor::Kind kind : {Compressor::Kind::Gzip, Compressor::Kind::Zlib, Compressor::Kind::Raw}) {
        ThreadedServer fits(CompressedReply(kind, padded));
        EXPECT_EQ(FetchUpdateInformation(fits.Url(), true, UpdateTransferTimeoutMs), padded) << int(kind);
        ThreadedServer tooLong(CompressedReply(kind, padded + ";"));
        EXPECT_EQ(FetchUpdateInformation(tooLong.Url(), true, UpdateTransferTimeoutMs), std::nullopt) << int(kind);
    }
    // A coding the reader does not decode is refused, not read as text.
    ThreadedServer unknown([&](const ThreadedServer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: " + std::to_string(info.size()) + "\r\n\r\n" +
             info);
    });
    EXPECT_EQ(FetchUpdateInformation(unknown.Url(), true, UpdateTransferTimeoutMs), std::nullopt);
}

// A small compressed reply that inflates to gigabytes: with its length given,
// chunked, ended by the closed connection, or dripping slowly. The check ends
// as the decoded text passes 64 KB, long before any timeout, however long the
// reply would go on; nothing near the whole reply is taken.
TEST(UpdateManager, ACompressionBombEndsTheCheckAsItPasses64KB)
{
    testing::qtApp();
    enum class Framing { Length, Chunked, Closed, Drip };
    struct Case {
        const char* what;
        Framing framing;
        Compressor::Kind kind;
    };
    const Case cases[] = {{"gzip with a length", Framing::Length, Compressor::Kind::Gzip},
                          {"gzip chunked", Framing::Chunked, Compressor::Kind::Gzip},
                          {"deflate chunked", Framing::Chunked, Compressor::Kind::Zlib},
                          {"gzip to the end of the connection", Framing::Closed, Compressor::Kind::Gzip},
                          {"gzip dripping", Framing::Drip, Compressor::Kind::Gzip}};
    const std::string block(1 << 20, ';');
    // A bomb whose length is given: 256 MB of text in well under 1 MB.
    std::string lengthBomb;
    {
        Compressor c(Compressor::Kind::Gzip);
        for (int i = 0; i < 255; ++i) lengthBomb += c.Next(block);
        lengthBomb += c.Next(block, true);
    }
    // Every case's server stays up to the end, so no case meets a port, or a
    // connection the network layer keeps, of the case before.
    constexpr std::size_t kCases = std::size(cases);
    std::array<std::atomic<std::int64_t>, kCases> passedAt{};  // ms: when the text sent passed 64 KB
    std::array<Clock::time_point, kCases> started{};
    std::vector<std::unique_ptr<ThreadedServer>> servers;
    for (std::size_t i = 0; i < kCases; ++i) {
        const Case& c = cases[i];
        std::atomic<std::int64_t>& passedAtMs = passedAt[i];
        passedAtMs = -1;
        started[i] = Clock::now();
        const auto sinceStart = [&started, i] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started[i]).count();
        };
        servers.push_back(std::make_unique<ThreadedServer>([&, sinceStart](const ThreadedServer::Send& send) {
            const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: ") +
                                     EncodingName(c.kind) + "\r\n";
            if (c.framing == Framing::Length) {
                if (passedAtMs < 0) passedAtMs = sinceStart();
                send(head + "Content-Length: " + std::to_string(lengthBomb.size()) + "\r\n\r\n" + lengthBomb);
                return;
            }
            const bool chunked = c.framing != Framing::Closed;
            if (!send(head + (chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n"))) return;
            Compressor z(c.kind);
            // A drip sends 4 KB of text every 20 ms; the others 1 MB at a time, up to 2 GB.
            const std::string piece = c.framing == Framing::Drip ? std::string(4096, ';') : block;
            for (std::uint64_t decoded = piece.size(); decoded < (2ull << 30); decoded += piece.size()) {
                const std::string bytes = z.Next(piece);
                if (decoded > MaxUpdateInformationBytes && passedAtMs < 0) passedAtMs = sinceStart();
                if (!send(chunked ? Chunk(bytes) : bytes)) return;
                if (c.framing == Framing::Drip) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }));
        const ThreadedServer& bomb = *servers.back();
        EXPECT_EQ(FetchUpdateInformation(bomb.Url(), true, UpdateTransferTimeoutMs), std::nullopt) << c.what;
        const auto took = sinceStart();
        EXPECT_LT(took, kShortOfEveryTimeout.count()) << c.what;
        ASSERT_GE(passedAtMs.load(), 0) << c.what;
        EXPECT_LT(took - passedAtMs.load(), kShortOfEveryTimeout.count() / 2)
            << c.what << ": passed 64 KB at " << passedAtMs.load() << " ms";
        EXPECT_LT(bomb.Sent(), 16ull << 20) << c.what;
        std::printf("[ bomb     ] %s: ended after %lld ms, %lld ms after passing 64 KB, %llu bytes sent\n", c.what,
                    static_cast<long long>(took), static_cast<long long>(took - passedAtMs.load()),
                    static_cast<unsigned long long>(bomb.Sent()));
    }
}

// Framing the network layer reads before any body byte, sent without end: a
// status line, header fields, "100 Continue" answers, a chunk-size line or
// its extension, a chunk size of zeros. Each check ends with nothing, however
// long the server would go on: framing sent at speed within a moment, at its
// bound in bytes; framing that drips at the first-body-byte bound, before the
// whole exchange's.
TEST(UpdateManager, EndlessFramingBeforeTheBodyEndsTheCheckBeforeTheWholeBound)
{
    testing::qtApp();
    const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        std::string start;  // sent once
        std::string again;  // then sent again and again
        int pauseMs = 0;    // between two sends: framing that drips stays small for long
    };
    const Case cases[] = {
        {"header fields dripping", "HTTP/1.1 200 OK\r\n", "X-Pad: p\r\n", 50},
        {"chunk-size zeros dripping", chunkedHead, "0", 50},
        {"a status line without end", "HTTP/1.1 200 OK", std::string(4096, 'K')},
        {"endless header fields", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n",
         "X-Pad: " + std::string(60, 'p') + "\r\n"},
        {"endless 100 Continue", "", "HTTP/1.1 100 Continue\r\n\r\n"},
        {"a chunk-size line without end", chunkedHead + "1", std::string(4096, ' ')},
        {"a chunk extension without end", chunkedHead + "1;name=", std::string(4096, 'v')},
        {"a chunk size of endless zeros", chunkedHead, std::string(4096, '0')},
    };
    for (const Case& c : cases) {
        const std::string more = [&] {
            std::string m;
            while (m.size() < 64 * 1024 && (c.pauseMs == 0 || m.empty())) m += c.again;
            return m;
        }();
        ThreadedServer endless([&](const ThreadedServer::Send& send) {
            if (!send(c.start)) return;
            // Stops when the client goes, or at 4 GB or 60 s to keep a failing test finite.
            const auto until = Clock::now() + std::chrono::seconds(60);
            for (std::uint64_t sent = 0; sent < (4ull << 30) && Clock::now() < until && send(more); sent += more.size())
                if (c.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        });
        const auto started = Clock::now();
        EXPECT_EQ(FetchUpdateInformation(endless.Url(), true, UpdateTransferTimeoutMs), std::nullopt) << c.what;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        // Dripping, it ends at the first body byte's bound, short of the whole
        // exchange's (whose timer may fire up to a twentieth early); at speed,
        // at the bound in bytes, before either.
        EXPECT_LT(took, c.pauseMs > 0 ? UpdateTransferTimeoutMs * 9 / 10 : kShortOfEveryTimeout.count()) << c.what;
        std::printf("[ framing  ] %s: ended after %lld ms, %llu bytes sent\n", c.what, static_cast<long long>(took),
                    static_cast<unsigned long long>(endless.Sent()));
    }
}

// The bound is on the exchange, not on a healthy reply: one whose body starts
// at once and arrives in pieces still reads whole.
TEST(UpdateManager, AReplyInPiecesWithinTheBoundStillReads)
{
    testing::qtApp();
    const std::string info = "[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n";
    ThreadedServer slow([&](const ThreadedServer::Send& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(info.size()) +
                  "\r\n\r\n"))
            return;
        for (const char ch : info) {
            if (!send(std::string(1, ch))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(FetchUpdateInformation(slow.Url(), true, UpdateTransferTimeoutMs), info);
}

// A sound server that is slow to answer is waited for: its reply starting two
// seconds after the request, whole or its head at once and the body later,
// reads whole.
TEST(UpdateManager, AReplyThatStartsSecondsAfterTheRequestReads)
{
    testing::qtApp();
    const std::string info = "[Quella 6]\nVersion=6.0.310\nPage=https://www.norvanesoftware.example/quella\n";
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(info.size()) + "\r\n\r\n";
    struct Case {
        const char* what;
        std::string first;  // sent at once
        std::string later;  // sent two seconds after the request
    };
    const Case cases[] = {{"the whole reply late", "", head + info}, {"the body late", head, info}};
    for (const Case& c : cases) {
        ThreadedServer slow([&](const ThreadedServer::Send& send) {
            if (!c.first.empty() && !send(c.first)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            send(c.later);
        });
        const auto started = Clock::now();
        EXPECT_EQ(FetchUpdateInformation(slow.Url(), true, UpdateTransferTimeoutMs), info) << c.what;
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(1900)) << c.what;
    }
}

TEST(UpdateManager, OnlyAnHttpOrHttpsAddressIsAWebPage)
{
    struct Case {
        const char* page;
        bool web;
    };
    for (const Case& c :
         {Case{"https://www.norvanesoftware.example/quella", true}, Case{"HTTP://norvane.example", true},
          Case{"http://norvane.example:8080/a?b#c", true}, Case{"", false}, Case{"file:///etc/passwd", false},
          Case{"/usr/bin/xterm", false}, Case{"javascript:alert(1)", false}, Case{"smb://server/share", false},
          Case{"https://", false}, Case{"https:///path", false}, Case{"https://host/a b", false},
          Case{"https://host/\x01", false}, Case{"ftp://norvane.example/x", false}})
        EXPECT_EQ(IsWebPageAddress(c.page), c.web) << c.page;
    EXPECT_STREQ(NoWebPageText, "The update information names no web page.");
}

}  // namespace
}  // namespace quella::updater
