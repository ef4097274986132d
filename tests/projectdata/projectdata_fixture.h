/*
 * Builds a project data window on a fresh project and keeps a record of what the window sends out,
 * so a test can type into its boxes and then read the results. GpdRig owns the window and the
 * objects it works on, and creates the window at the first call that needs it. Keys go straight to
 * a box, while opening and focus changes are followed by a few rounds of event handling.
 * FakeFollower stands for a dependent window and takes part once a test puts it into the rig's
 * followers.
 */
#pragma once
// A project data window on a fresh project, with the shipped units file, a
// scripted dialog service and recording links.

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "projectdata/project_data_window.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::testing {

// A pipe data or calculation window that records what it is told.
class FakeFollower final : public ProjectDataFollower {
public:
    explicit FakeFollower(DischargeWindow kind) : kind_(kind)
    {
        for (const auto& c : DischargeCaptions())
            if (c.window == kind_) captions[Key(c)] = c.sprinkler;
    }
    DischargeWindow FollowerKind() const override { return kind_; }
    void SetDischargeWording(bool hose) override
    {
        for (const auto& c : DischargeCaptions())
            if (c.window == kind_) captions[Key(c)] = hose ? c.hose : c.sprinkler;
    }
    void RefreshTotalSprinklerArea() override { ++areaRefreshes; }
    void ShowMinimumDesiredDensity(float d) override { densities.push_back(d); }
    // The index is part of the key, so captions that share a control name keep separate entries,
    // as in "name/0" and "name/1".
    static std::string Key(const DischargeCaption& c) { return std::string(c.control) + "/" + std::to_string(c.index); }

    std::map<std::string, std::string> captions;
    int areaRefreshes = 0;
    std::vector<float> densities;

private:
    DischargeWindow kind_;
};

struct GpdRig {
    // The comma expression runs qtApp() before the server and the other members are made. units is
    // built from *server, so server must stay declared above it.
    explicit GpdRig(int unitSystem = 0, std::string decimalChar = ".")
        : server((qtApp(), DimsoServer::Create(QUELLA_SOURCE_DATA_DIR))), units(*server)
    {
        InitFieldAttributes(attributes);
        InitDefaultColors(colors);
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        state.DecimalChar = std::move(decimalChar);
        session.ProjectOpen = true;
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    }

    ProjectDataWindow& Window()
    {
        if (!window) {
            // The links below capture this, so the rig must stay at its address once the window
            // exists.
            ProjectDataContext ctx{screen, dialogs, project, state,   session, attributes, colors,
                                   units,  flags,   nullptr, nullptr, nullptr, {},         nullptr};
            ctx.links.joinUnitSwitchList = [this](UnitSwitchWindow* w) { unitWindows.push_back(w); };
            ctx.links.leaveUnitSwitchList = [this](UnitSwitchWindow* w) {
                // Takes out each entry equal to w; a window that is not in the list leaves it
                // unchanged.
                unitWindows.erase(std::remove(unitWindows.begin(), unitWindows.end(), w), unitWindows.end());
            };
            ctx.followers = &followers;
            ctx.links.setPanelText = [this](int panel, const std::string& t) { panels[panel] = t; };
            ctx.links.setHelpContext = [this](int c) { helpContext = c; };
            ctx.links.writeWorkingCopy = [this] { ++workingCopies; };
            ctx.links.forwardKeyDown = [this](int& k, int& s) {
                offeredKeys.push_back({k, s});
                return false;
            };
            ctx.help = help;
            window = std::make_unique<ProjectDataWindow>(std::move(ctx));
        }
        return *window;
    }
    ProjectDataWindow& Opened()
    {
        Window().Open();
        Pump();
        return *window;
    }
    static void Pump()
    {
        // A handled event may post another one, so one round can leave work behind. The fixed
        // count also ends when events keep coming.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    forms::TextBox& Box(const std::string& name, int index = -1) { return *Window().Box(name, index); }
    // Gives the box the focus and types keys into it, as the keyboard does.
    void Focus(forms::TextBox& box)
    {
        box.SetFocus();
        Pump();
    }
    void Key(forms::TextBox& box, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // The event skips Qt's queue and focus handling, so the box reacts before this returns,
        // whether or not it has the focus.
        QKeyEvent e(QEvent::KeyPress, qtKey, mods, text);
        box.processKey(e);
    }
    void Type(forms::TextBox& box, const std::string& chars)
    {
        // Qt's letter key codes are the capitals' ASCII codes: 'a' is 97 and is sent as 65,
        // Qt::Key_A, while the text stays "a".
        for (char c : chars) Key(box, c >= 'a' && c <= 'z' ? c - 32 : c, Qt::NoModifier, QString(QChar(c)));
    }
    void Enter(forms::TextBox& box) { Key(box, Qt::Key_Return, Qt::NoModifier, "\r"); }
    forms::Control* Focused() { return Window().form().ActiveControl(); }

    std::shared_ptr<DimsoServer> server;
    DimsoModule units;
    forms::Screen screen;
    ScriptedDialogService dialogs;
    Project project;
    ProgramState state;
    ProjectSession session;
    FieldAttributes attributes;
    FieldColors colors;
    UnitSwitchFlags flags;
    std::vector<UnitSwitchWindow*> unitWindows;
    ProjectDataFollowers followers;
    std::map<int, std::string> panels;
    int helpContext = 0;
    int workingCopies = 0;
    std::vector<std::pair<int, int>> offeredKeys;
    // Copied into the context when the window is created, so set it before the first call of
    // Window, Box or Opened.
    HelpService* help = nullptr;
    // Declared last and so destroyed first, while the state and the lists its links write to are
    // still alive.
    std::unique_ptr<ProjectDataWindow> window;
};

}  // namespace quella::testing
