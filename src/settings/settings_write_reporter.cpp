#include "settings/settings_write_reporter.h"

namespace quella {

std::string SettingsWriteFailedText(const std::filesystem::path& file)
{
    return "The settings file " + file.string() + " could not be written.";
}

void OnceWriteReporter::WriteFailed(const std::filesystem::path& file)
{
    // Marked before the message is shown: its event loop may bring more writes.
    if (!told_.insert(file.string()).second) return;
    if (show_) show_(SettingsWriteFailedText(file));
}

}  // namespace quella
