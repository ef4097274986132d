#pragma once
// The update manager norvaneupd's own rules, without windows: its command line,
// the programs it lists, the start-up column, the update-information file and
// the version comparison.

#include "updater/checkup_common.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella::updater {

inline constexpr const char* UpdateManagerSection = "Update Manager 1";
// Where the update information is read from when NorvaneUpd.ini names no source.
inline constexpr const char* DefaultUpdateSource = "https://www.norvanesoftware.example/updates/norvaneupd.ini";
inline constexpr int UpdateTransferTimeoutMs = 15000;
// From the request sent to the first byte of the body: long enough for a busy
// server to answer, short of the whole exchange's bound, so framing that
// drips (a status line, headers, interim answers or chunk sizes without end)
// ends the check before that bound. Framing without end ends sooner, at its
// bound in bytes.
inline constexpr int UpdateFirstBodyByteMs = 10000;
inline constexpr const char* UnreachableText = "The update server could not be reached.";

struct UpdaterCommand {
    int programIndex = -1;  // in the update manager's table; -1 when no key is named
    std::string key;
    bool startup = false;    // the silent start-up check
    bool databases = false;  // its equipment databases tab
};
// The arguments joined by blanks, upper-cased and searched for each key in
// table order (the first found wins), for "STARTUP", and for "Manufacturer
// Databases" as written.
UpdaterCommand ParseUpdaterCommand(const std::vector<std::string>& args);

// The version of a program installed here: the main program's own; "" for the others.
std::string InstalledVersion(std::string_view key);

// Compares dotted versions number by number ("6.0.310" > "6.0.300"); missing parts count 0.
int CompareVersions(std::string_view a, std::string_view b);

// Our update-information file: INI text, one section per program key with
// Version= and Page=.
struct UpdateInformation {
    std::string version;
    std::string page;
};
std::optional<UpdateInformation> ParseUpdateInformation(std::string_view iniText, std::string_view key);

// The most an update-information file may hold; a larger one is refused unread.
inline constexpr std::size_t MaxUpdateInformationBytes = 64 * 1024;

// Page= names a web page: an http or https address with a host and nothing
// that is no part of an address (blanks, control characters). Nothing else is
// ever opened.
bool IsWebPageAddress(std::string_view page);
inline constexpr const char* NoWebPageText = "The update information names no web page.";

// The programs of the key table that have a section in NorvaneUpd.ini, in table order.
std::vector<int> ListedPrograms(const std::filesystem::path& ini);
// "Ask" (0), "Yes" (1), "No" (other) while CanCallCheckUpOnStartup is True; "-" otherwise.
std::string StartupColumnText(const std::filesystem::path& ini, std::string_view key);
// [Update Manager 1] UpdateSource, or the default.
std::string UpdateSource(const std::filesystem::path& ini);

// Tests never reach the network: with QUELLA_OFFLINE_TESTS=1 only file: URLs
// and the loopback addresses may be read.
bool SourceAllowed(std::string_view url, bool offlineTests);

// What a check found.
struct CheckOutcome {
    enum class Kind { Unreachable, NoInformation, UpToDate, Newer } kind = Kind::Unreachable;
    std::string installed;
    UpdateInformation offered;
};
CheckOutcome JudgeUpdate(std::string_view key, const std::optional<std::string>& informationText);
// "Version 6.0.310 of Quella 6 is available (installed: 6.0.300)."
std::string AvailableText(std::string_view key, const CheckOutcome& outcome);

}  // namespace quella::updater
