#pragma once
// Temporary folders and fixture copies for the units tests: a load may write a
// debug log beside its units file, so tests never load from the source tree
// except the shipped file, which has no DEBUG line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace quella::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quella-units-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    std::filesystem::path Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream out(path_ / name, std::ios::binary);
        out << text;
        return path_ / name;
    }

    std::filesystem::path CopyFixture(const std::string& fixture, const std::string& name = {}) const
    {
        const auto target = path_ / (name.empty() ? fixture : name);
        std::filesystem::copy_file(FixturePath(fixture), target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    static std::filesystem::path FixturePath(const std::string& fixture)
    {
        return std::filesystem::path(QUELLA_TEST_DATA_DIR) / "units" / fixture;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path ShippedUnitsFile() { return std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "DIMSO.UNT"; }

}  // namespace quella::testing
