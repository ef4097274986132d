/*
 * Keeps settings of several applications in one profile file by joining application and section
 * into a single section name, used alike for reading and writing.
 */
#include "platform/profile/user_settings.h"

namespace quella {

UserSettings::UserSettings(std::filesystem::path file, ProfileWriteReporter* reporter)
    : file_(std::move(file), reporter)
{}

// Application "App" with section "Main" becomes the section [App/Main]; a change to this form
// would leave values already saved unfound.
std::string UserSettings::SectionName(std::string_view application, std::string_view section)
{
    return std::string(application) + "/" + std::string(section);
}

std::string UserSettings::GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const
{
    return file_.ReadString(SectionName(application, section), key, defaultValue);
}

bool UserSettings::SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                               std::string_view value)
{
    return file_.Write(SectionName(application, section), key, value);
}

}  // namespace quella
