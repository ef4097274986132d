#pragma once
// Tells the user once per file that a settings file could not be written; the
// program then goes on with what it has in memory.

#include "platform/profile/profile_file.h"

#include <functional>
#include <set>
#include <string>

namespace quella {

// "The settings file <path> could not be written."
std::string SettingsWriteFailedText(const std::filesystem::path& file);

class OnceWriteReporter final : public ProfileWriteReporter {
public:
    explicit OnceWriteReporter(std::function<void(const std::string& text)> show) : show_(std::move(show)) {}
    void WriteFailed(const std::filesystem::path& file) override;

private:
    std::function<void(const std::string&)> show_;
    std::set<std::string> told_;
};

}  // namespace quella
