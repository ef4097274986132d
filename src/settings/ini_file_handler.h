#pragma once

#include "platform/profile/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quella {

// Typed access to one settings file. Every call reads or writes the file (a
// read parses it only when it changed since the last), so values written
// through one accessor are seen at once by every other.
// A missing file, section or key reads as the caller's default; a key present
// with an empty value reads as "", 0 or False. A stored number that does not fit
// the type asked for also gives the default. Writes report whether the file took
// them; following the settings conventions, callers may ignore that.
// The most characters a settings value reads back with; values that name a
// file or folder (the [Paths] and [RecentFiles] entries and the ...Filename
// keys) get a path's length.
inline constexpr std::size_t ProfileValueLength = 255;
inline constexpr std::size_t ProfilePathLength = 4095;
std::size_t ProfileValueLengthFor(std::string_view section, std::string_view key);

class ProfileAccessorBase {
public:
    bool MyDeleteAppProfileItem(std::string_view argSection, std::string_view argEntry);
    bool MyGetAppProfileBoolean(std::string_view argSection, std::string_view argEntry, bool argDefault) const;
    std::int16_t MyGetAppProfileInteger(std::string_view argSection, std::string_view argEntry,
                                        std::int16_t argDefault) const;
    std::int32_t MyGetAppProfileLong(std::string_view argSection, std::string_view argEntry,
                                     std::int32_t argDefault) const;
    // Reads "." or "," as the decimal point; write Singles with SingleToProfileText.
    float MyGetAppProfileSingle(std::string_view argSection, std::string_view argEntry, float argDefault) const;
    // The value cut to its length in characters (ProfileValueLengthFor), so a
    // huge value in the file costs nothing.
    std::string MyGetAppProfileString(std::string_view argSection, std::string_view argEntry,
                                      std::string_view argDefault) const;
    // Writes "1 'True" or "0 'False": a number for the readers, a word for people.
    bool MyWriteAppProfileBoolean(std::string_view argSection, std::string_view argEntry, bool argValue);
    bool MyWriteAppProfileString(std::string_view argSection, std::string_view argEntry, std::string_view argValue);

    // Writes that fail are told to the reporter (the program says so once).
    void SetWriteReporter(ProfileWriteReporter* reporter) { reporter_ = reporter; }
    // Writes are held back while the batch holds, and made once at its end.
    void SetWriteBatch(ProfileBatch* batch) { batch_ = batch; }
    // Holds the writes back until the hold ends (nothing without a batch).
    [[nodiscard]] ProfileBatch::Hold HoldWrites() const { return batch_ ? batch_->Begin() : ProfileBatch::Hold(); }

protected:
    ProfileAccessorBase() = default;
    ~ProfileAccessorBase() = default;

    // The file, read once and kept while it does not change.
    ProfileFile File() const
    {
        if (!file_ || file_->Path() != fileName_ || file_->Reporter() != reporter_ || file_->Batch() != batch_)
            file_.emplace(fileName_, reporter_, batch_);
        return *file_;
    }
    std::string fileName_;
    ProfileWriteReporter* reporter_ = nullptr;
    ProfileBatch* batch_ = nullptr;

private:
    mutable std::optional<ProfileFile> file_;
};

// The accessor of the program's settings file QUELLA.ini. The program owns one
// and passes it by reference; start-up names its file once.
class INIFileHandler : public ProfileAccessorBase {
public:
    void SetAppProfileFileName(std::string_view argAppProfileFilename) { fileName_ = argAppProfileFilename; }
};

// The same typed access to any profile file its caller names, plus whole sections.
// Callers make one for a single operation.
class CINIFileHandler : public ProfileAccessorBase {
public:
    const std::string& AppProfileFileName() const { return fileName_; }
    void SetAppProfileFileName(std::string_view argAppProfileFilename) { fileName_ = argAppProfileFilename; }

    bool MyDeleteAppProfileSection(std::string_view argSection);
    // The section's lines "key=value", each ended by a NUL character, in file
    // order; "" when the section or the file is missing.
    std::string MyGetAppProfileSection(std::string_view argSection) const;
    // Replaces the section's content by the entries of `argValue` ("key=value"
    // separated by NUL characters), creating the section as needed.
    bool MyWriteAppProfileSection(std::string_view argSectionName, std::string_view argValue);
};

}  // namespace quella
