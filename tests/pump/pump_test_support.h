/*
 * Gives a pump test its window and the inputs it needs. The fixture constructor makes sure a
 * QApplication exists, a test calls Make to build the window, then Type or TypePoint feed it keys
 * one by one. What the window does shows in rows, panels, dialogs and the files under folder. Make
 * has to come before TypePoint, which uses the window directly.
 */
#pragma once
// A fire pump window on a temporary program folder, with scripted dialogs, the
// shipped units file and a stand-in for the pipe data window.

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/screen.h"
#include "project/fieldattributes.h"
#include "pump/fire_pump_window.h"
#include "pump/pump_curve_window.h"
#include "units/dimso_server.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_module.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace quella::testing {

inline void EnsurePumpTestApp()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
    // rather than local.
    static int argc = 1;
    static char name[] = "quella_pump_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void PumpEvents()
{
    // Handling one event can queue another, so several passes are made.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class PumpTempFolder {
public:
    PumpTempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("quella-pump-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~PumpTempFolder()
    {
        // The error_code overloads keep a failed clean-up from throwing out of the destructor.
        // Owner rights come back first, so that a folder a test made read-only can still be
        // emptied.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string FileBytes(const std::filesystem::path& p)
{
    // Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
    // string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pipe data window as the fire pump window sees it.
class FakePipeRows final : public PumpRowsView {
public:
    bool IsPipeDataWindowOpen() const override { return open; }
    void RedrawPipeRows() override { ++redraws; }
    bool open = true;
    int redraws = 0;
};

struct PumpWindowFixture : ::testing::Test {
    PumpWindowFixture()
    {
        EnsurePumpTestApp();
        InitFieldAttributes(fields);
    }
    ~PumpWindowFixture() override
    {
        // The window goes first, so that events it leaves queued run while the other members still
        // exist.
        window.reset();
        PumpEvents();
    }

    FirePumpWindow& Make(FirePumpWindow::Links links = {})
    {
        // The pipe rows and panel links are overwritten whatever the caller passed; a writer of
        // the caller's own is kept, so a test can replace the file writing.
        links.pipeRows = &rows;
        links.setPanelText = [this](int panel, const std::string& text) { panels[panel] = text; };
        if (!links.writer) links.writer = WriteFileSafely;
        window = std::make_unique<FirePumpWindow>(
            FirePumpWindow::Context{screen, dialogs, project, state, flags, units, fields, folder.path()},
            std::move(links));
        return *window;
    }
    // Types a text into a box as the user does, key by key.
    void Type(forms::TextBox& box, const std::string& text)
    {
        box.setText("");
        for (char c : text) {
            // The key code comes from the upper-case letter, as Qt's letter keys do, while the
            // text keeps its case: 'e' is sent as Key_E with the text "e".
            QKeyEvent e(QEvent::KeyPress, static_cast<int>(QChar(c).toUpper().unicode()), Qt::NoModifier,
                        QString(QChar(c)));
            box.processKey(e);
        }
    }
    void TypePoint(int i, const std::string& flow, const std::string& pressure)
    {
        Type(window->FlowBox(i), flow);
        Type(window->PressureBox(i), pressure);
    }
    std::filesystem::path File() const { return folder.path() / "Pump.dat"; }

    PumpTempFolder folder;
    ScriptedDialogService dialogs{"QUELLA"};
    forms::Screen screen;
    Project project;
    ProgramState state;
    UnitSwitchFlags flags;
    FieldAttributes fields;
    // Must stay declared ahead of units, which is built from *server.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    DimsoModule units{*server};
    FakePipeRows rows;
    std::map<int, std::string> panels;
    std::unique_ptr<FirePumpWindow> window;
};

}  // namespace quella::testing
