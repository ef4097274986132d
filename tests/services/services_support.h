#pragma once
// A settings file of its own for each test, and the one QApplication.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/forms/qt_test_app.h"
#include "settings/ini_file_handler.h"

namespace quella::testing {

class TempIni {
public:
    TempIni()
    {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("quella_services_" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        path_ = dir_ / "QUELLA.ini";
        ini.SetAppProfileFileName(path_.string());
    }
    ~TempIni() { std::filesystem::remove_all(dir_); }
    std::string text() const
    {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists() const { return std::filesystem::exists(path_); }
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& dir() const { return dir_; }
    INIFileHandler ini;

private:
    std::filesystem::path dir_, path_;
};

}  // namespace quella::testing

namespace quella::testing {
// Put first among a fixture's bases: the application exists before any widget member.
struct QtFirst {
    QtFirst() { qtApp(); }
};
}  // namespace quella::testing
