#pragma once
// The program settings as the file commands see them: text values by section
// and key of the program INI file. The main window hands in an adapter over the
// settings accessor; tests use an in-memory store. Kept this small so that the
// core does not depend on the settings library.
#include <cstdint>
#include <string>
#include <string_view>

namespace quella {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value of [section] key; the default when the key is missing. A key
    // present with an empty value gives "".
    virtual std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) = 0;
    // Writes [section] key = value, creating the section and the key as needed.
    virtual void PutString(std::string_view section, std::string_view key, std::string_view value) = 0;

    // The stored text read by a plain number scan (stops at the first character
    // that is not part of a number, 0 for none) and rounded half to even; a value
    // stored as "1 'True" reads as 1. A number outside the Integer range gives
    // the default.
    std::int16_t GetInteger(std::string_view section, std::string_view key, std::int16_t defaultValue);
};

}  // namespace quella
