/*
 * Gives the file tests a place of their own to work in and raw access to file bytes. The folder
 * and the umask are put back by destructors, so this also happens when a failed ASSERT leaves a
 * test early.
 */
#pragma once
// Helpers shared by the project file tests: a message sink that records, and a
// temporary folder removed at the end of the test.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "project/messagesink.h"

namespace quella::testing {

class RecordingSink final : public MessageSink {
public:
    // Keeps the messages in the order shown, so tests can check their number and text.
    void Show(const UserMessage& m) override { shown.push_back(m); }
    std::vector<UserMessage> shown;
};

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The random number keeps runs of the same test apart; outside a test the name falls back
        // to "test".
        std::string name = std::string("quella-") + (info ? info->name() : "test") + "-" + std::to_string(rd());
        // A slash in a test's name would otherwise make nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports a failure there and does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& p)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The process's umask for the length of a test.
class UmaskFor {
public:
    // umask sets the new mask and returns the old one, which the destructor restores.
    explicit UmaskFor(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskFor() { ::umask(old_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t old_;
};

}  // namespace quella::testing
