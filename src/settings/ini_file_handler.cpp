/*
 * Reads and writes typed values in a profile file reached through File(). Strings, integers, longs
 * and booleans are read by way of MyGetAppProfileString, which limits the length, and are then
 * parsed where needed; singles read the file directly. Whole sections travel as one string with a
 * null character after each entry.
 */
#include "settings/ini_file_handler.h"

#include "settings/profile_numbers.h"

#include <cctype>
#include <vector>

namespace quella {

bool ProfileAccessorBase::MyDeleteAppProfileItem(std::string_view argSection, std::string_view argEntry)
{
    return File().DeleteKey(argSection, argEntry);
}

// Section and key are compared in lower case: RecentFiles with any key, or a key such as
// LogFileName in any section, gets the path limit.
std::size_t ProfileValueLengthFor(std::string_view section, std::string_view key)
{
    auto lower = [](std::string_view t) {
        std::string out(t);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string s = lower(section), k = lower(key);
    const bool path = s == "paths" || s == "recentfiles" || k.ends_with("filename");
    return path ? ProfilePathLength : ProfileValueLength;
}

std::string ProfileAccessorBase::MyGetAppProfileString(std::string_view argSection, std::string_view argEntry,
                                                       std::string_view argDefault) const
{
    std::string value = File().ReadString(argSection, argEntry, argDefault);
    // A longer value is cut after its last whole character that fits,
    // whatever the file holds.
    const std::size_t most = ProfileValueLengthFor(argSection, argEntry);
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. With a limit of
    // 2, a four-byte value holding a, é and b is cut at byte 3, where the third character starts,
    // so é stays whole.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (characters++ == most) {
            value.resize(i);
            break;
        }
    }
    return value;
}

// The number reads pass their default as text through the text read, so a
// missing key and a stored value go through the same parse.
std::int16_t ProfileAccessorBase::MyGetAppProfileInteger(std::string_view argSection, std::string_view argEntry,
                                                         std::int16_t argDefault) const
{
    // A stored text that does not parse gives argDefault as well, not only a missing key.
    const std::string text = MyGetAppProfileString(argSection, argEntry, std::to_string(argDefault));
    return ProfileTextToInteger(text).value_or(argDefault);
}

std::int32_t ProfileAccessorBase::MyGetAppProfileLong(std::string_view argSection, std::string_view argEntry,
                                                      std::int32_t argDefault) const
{
    const std::string text = MyGetAppProfileString(argSection, argEntry, std::to_string(argDefault));
    return ProfileTextToLong(text).value_or(argDefault);
}

// A Single default is handed back as it is: seven digits of text would not
// always give the same Single again.
float ProfileAccessorBase::MyGetAppProfileSingle(std::string_view argSection, std::string_view argEntry,
                                                 float argDefault) const
{
    const auto text = File().Read(argSection, argEntry);
    return text ? ProfileTextToSingle(*text).value_or(argDefault) : argDefault;
}

bool ProfileAccessorBase::MyGetAppProfileBoolean(std::string_view argSection, std::string_view argEntry,
                                                 bool argDefault) const
{
    // Unlike the number reads there is no second fallback: the default counts only as the text
    // handed to the read, and a stored value is decided by the parse alone.
    const std::string text = MyGetAppProfileString(argSection, argEntry, argDefault ? "True" : "False");
    return ProfileTextToBoolean(text);
}

bool ProfileAccessorBase::MyWriteAppProfileBoolean(std::string_view argSection, std::string_view argEntry,
                                                   bool argValue)
{
    // The parse in MyGetAppProfileBoolean has to take this form as well as the bare words it gets
    // as defaults.
    return MyWriteAppProfileString(argSection, argEntry, argValue ? "1 'True" : "0 'False");
}

bool ProfileAccessorBase::MyWriteAppProfileString(std::string_view argSection, std::string_view argEntry,
                                                  std::string_view argValue)
{
    return File().Write(argSection, argEntry, argValue);
}

bool CINIFileHandler::MyDeleteAppProfileSection(std::string_view argSection)
{
    return File().DeleteSection(argSection);
}

// Entries a=1 and b=2 become a=1, null, b=2, null. A missing section and one without entries both
// give an empty string.
std::string CINIFileHandler::MyGetAppProfileSection(std::string_view argSection) const
{
    std::string result;
    if (const auto entries = File().ReadSection(argSection)) {
        for (const std::string& entry : *entries) {
            result += entry;
            result += '\0';
        }
    }
    return result;
}

bool CINIFileHandler::MyWriteAppProfileSection(std::string_view argSectionName, std::string_view argValue)
{
    std::vector<std::string> entries;
    std::size_t pos = 0;
    // A null at the very end leaves pos equal to the size, where substr still gives an empty piece
    // and the loop ends. Empty pieces are skipped, so two nulls in a row do not end the list; the
    // last entry needs no null.
    while (pos <= argValue.size()) {
        const auto nul = argValue.find('\0', pos);
        const auto entry = argValue.substr(pos, nul == std::string_view::npos ? std::string_view::npos : nul - pos);
        if (!entry.empty()) entries.emplace_back(entry);
        if (nul == std::string_view::npos) break;
        pos = nul + 1;
    }
    return File().WriteSection(argSectionName, entries);
}

}  // namespace quella
