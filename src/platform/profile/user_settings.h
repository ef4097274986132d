#pragma once

#include "platform/profile/profile_file.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quella {

// The per-user settings store: values kept by application, section and key.
// All of them live in one profile file with one section per application and
// section, named "<application>/<section>" (e.g. "[Norvane Software/Program Folders]").
class UserSettings {
public:
    explicit UserSettings(std::filesystem::path file, ProfileWriteReporter* reporter = nullptr);

    const std::filesystem::path& Path() const { return file_.Path(); }

    // The stored value, or `defaultValue` when it was never saved.
    std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Stores the value; false when it could not be written.
    bool SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                     std::string_view value);

    static std::string SectionName(std::string_view application, std::string_view section);

private:
    ProfileFile file_;
};

}  // namespace quella
