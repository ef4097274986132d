#pragma once
// The [Options] values a first start writes, as the Options dialog would write
// them when loaded and closed with nothing changed. Start-up calls it when the
// settings file did not exist; the Options dialog shares the table.

#include "settings/ini_file_handler.h"

#include <string>
#include <vector>

namespace quella {

struct OptionDefault {
    const char* key;
    const char* value;
};

// The nine [Options] keys in the order a first start writes them.
const std::vector<OptionDefault>& OptionDefaultsTable();

inline constexpr const char* kOptionsSection = "Options";

// Writes every key of the table into [Options]; nothing else is touched.
// False when the file refused a write.
bool WriteOptionDefaults(ProfileAccessorBase& settings);

}  // namespace quella
