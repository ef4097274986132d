#pragma once
// A fresh server, selector module and form for every test, on the shipped units
// file unless a test names another folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include "platform/forms/form.h"

#include "platform/forms/screen.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"
#include "units/ui/dimso_window.h"
#include "units/units_test_support.h"

namespace quella::testing {

// One application for the executable, made before any widget and never
// destroyed: destroying it among the exit-time statics crashes once a window has
// been shown or sent keys.
struct QtAppFirst {
    QtAppFirst()
    {
        if (QApplication::instance()) return;
        static int argc = 1;
        static char name[] = "quella_units_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};

inline std::filesystem::path ShippedDataFolder() { return std::filesystem::path(QUELLA_SOURCE_DATA_DIR); }

class UnitsUi : public ::testing::Test {
protected:
    explicit UnitsUi(const std::filesystem::path& serverFolder = ShippedDataFolder())
        : server(DimsoServer::Create(serverFolder)), module(*server)
    {}

    QtAppFirst app;
    std::shared_ptr<DimsoServer> server;
    DimsoModule module;
    forms::Screen screen;
    forms::Form form{screen, "frmTest"};
    std::vector<std::string> log;
};

// A window that records every message it gets, in order.
class RecordingWindow : public DimsoWindow {
public:
    explicit RecordingWindow(std::vector<std::string>& log, std::string text = {}) : log_(log), text_(std::move(text))
    {}

    int OnDimsoSetFormat(int flag, int decimals) override
    {
        log_.push_back("set-format(" + std::to_string(flag) + "," + std::to_string(decimals) + ")");
        return 1;
    }
    int OnDimsoUnitChanged(DimsoSelectorLink& selector) override
    {
        log_.push_back("unit-changed:" + selector.OnGetUnitString());
        if (convertLimit) selector.OnConvertValue(limit);
        return 0;
    }
    int OnDimsoConvertValue(int decimals, DimsoSelectorLink& selector) override
    {
        log_.push_back("convert-value(" + std::to_string(decimals) + ")");
        if (convertsItself) selector.OnConvertValue(value);
        return convertsItself ? -1 : 0;
    }
    std::string WindowText() const override { return text_; }
    void SetWindowText(const std::string& text) override
    {
        log_.push_back("text:" + text);
        text_ = text;
    }

    bool convertsItself = false;
    bool convertLimit = false;
    double value = 0.0;
    double limit = 0.0;

private:
    std::vector<std::string>& log_;
    std::string text_;
};

}  // namespace quella::testing
