/*
 * Numbers are read through the virtual GetString, with the default passed as text, so a missing
 * key parses back to it.
 */
#include "project/settingsstore.h"

#include "project/numbers.h"

namespace quella {

std::int16_t SettingsStore::GetInteger(std::string_view section, std::string_view key, std::int16_t defaultValue)
{
    const std::string text = GetString(section, key, std::to_string(defaultValue));
    const auto value = ToInteger(RoundHalfEven(Val(text)));
    return value ? *value : defaultValue;
}

}  // namespace quella
