/*
 * Turns text into the decisions an update check needs, without opening a window or fetching
 * anything itself. The command line yields a program key, and the settings file yields the listed
 * programs, the start-up column and the source to read. The text fetched from that source goes to
 * JudgeUpdate, which finds the key's section, compares its version with the installed one and
 * returns an outcome. AvailableText words that outcome for the user. Program indexes are positions
 * in the update manager's key table, and the functions keep no state between calls.
 */
#include "updater/update_manager.h"

#include "platform/profile/profile_file.h"
#include "project/records.h"
#include "project/trim.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace quella::updater {

namespace {
std::string Upper(std::string_view s)
{
    std::string t(s);
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // step through unsigned char.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}
}  // namespace

UpdaterCommand ParseUpdaterCommand(const std::vector<std::string>& args)
{
    // Joining first lets a key containing a blank match even when it arrives as two arguments:
    // "Quella", "6" and "startup" become "Quella 6 startup".
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    const std::string upper = Upper(joined);
    UpdaterCommand c;
    for (int i = 0; i < ProgramKeyCount(KeyTable::UpdateManager); ++i) {
        const std::string key = GetProgramKey(i, KeyTable::UpdateManager);
        // The key may stand anywhere in the line. If the text of one key contains another, both
        // match and table order decides which program is meant.
        if (upper.find(Upper(key)) != std::string::npos) {
            c.programIndex = i;
            c.key = key;
            break;
        }
    }
    c.startup = upper.find("STARTUP") != std::string::npos;
    c.databases = joined.find("Manufacturer Databases") != std::string::npos;
    return c;
}

// The empty text matters to JudgeUpdate: a program without a known installed version ends as
// NoInformation, whatever the source offers.
std::string InstalledVersion(std::string_view key) { return key == QuellaProgramKey ? std::string(VersionText) : ""; }

int CompareVersions(std::string_view a, std::string_view b)
{
    auto parts = [](std::string_view v) {
        std::vector<long> out;
        std::string s(TrimAny(v, blanks::Whitespace));
        std::istringstream in(s);
        for (std::string p; std::getline(in, p, '.');) {
            long n = 0;
            // A part is read up to its first non-digit, so "310b" counts as 310 and "b310" as 0.
            // An empty version has no parts at all and compares like "0".
            for (char ch : p) {
                if (!std::isdigit(static_cast<unsigned char>(ch))) break;
                n = std::min(n * 10 + (ch - '0'), 1000000000L);
            }
            out.push_back(n);
        }
        return out;
    };
    const auto pa = parts(a), pb = parts(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Padding with 0 makes "6" equal to "6.0". For "6.0.310" against "6.0.300" the first two
        // parts tie and 310 over 300 gives 1.
        const long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Reads line by line and collects values only while inside the section of the key, whose name is
// compared without regard to case. Lines before it, comments starting with ';' and lines without
// '=' are passed over.
std::optional<UpdateInformation> ParseUpdateInformation(std::string_view iniText, std::string_view key)
{
    std::istringstream in{std::string(iniText)};
    bool inSection = false;
    UpdateInformation info;
    bool found = false;
    for (std::string raw; std::getline(in, raw);) {
        const std::string_view line = TrimAny(raw, blanks::Whitespace);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // For "[abc]" the bracket is at 4, so 3 characters from position 1 give "abc". Without
            // a closing bracket the rest of the line is taken as the name.
            const auto close = line.find(']');
            const std::string name(TrimAny(
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1), blanks::Whitespace));
            if (inSection) break;  // the first section of that name holds
            inSection = Upper(name) == Upper(key);
            found = found || inSection;
            continue;
        }
        if (!inSection) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string name = Upper(TrimAny(line.substr(0, eq), blanks::Whitespace));
        const std::string value(TrimAny(line.substr(eq + 1), blanks::Whitespace));
        // A repeated name within the section overwrites the earlier value, so the last one holds,
        // unlike repeated sections.
        if (name == "VERSION") info.version = value;
        if (name == "PAGE") info.page = value;
    }
    // Version is required but Page is not: an update without a page is still reported, and the
    // missing page shows up only when the user tries to open it.
    if (!found || info.version.empty()) return std::nullopt;
    return info;
}

bool IsWebPageAddress(std::string_view page)
{
    // Lower-casing keeps the length, so positions found in this copy also fit the original text.
    std::string lower(page);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::size_t rest = 0;
    if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else
        return false;
    for (unsigned char c : page)
        if (c <= ' ' || c == 0x7F || c == '\\') return false;
    // A host comes before any path, query or fragment.
    const std::size_t end = lower.find_first_of("/?#", rest);
    // The host runs from the scheme's end to the first '/', '?' or '#'. A third slash straight
    // after the scheme leaves it empty, and a leading ':' means a port with no host before it;
    // both are refused.
    const std::string_view host =
        std::string_view(lower).substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

std::vector<int> ListedPrograms(const std::filesystem::path& ini)
{
    std::vector<int> out;
    ProfileFile file(ini);
    for (int i = 0; i < ProgramKeyCount(KeyTable::UpdateManager); ++i) {
        const std::string key = GetProgramKey(i, KeyTable::UpdateManager);
        // These two keys are in the table but are not programs to check, so they stay off the list
        // even when the file has their sections.
        if (key == "Manufacturer Databases" || key == UpdateManagerSection) continue;
        if (file.ReadSection(key)) out.push_back(i);
    }
    return out;
}

std::string StartupColumnText(const std::filesystem::path& ini, std::string_view key)
{
    // Without the recorded call the option is not looked at. Once the call is recorded but no
    // option is stored, the default 0 shows as "Ask".
    if (!GetUpdateIniBoolean(ini, key, "CanCallCheckUpOnStartup", false)) return "-";
    switch (GetUpdateIniLong(ini, key, "CheckForUpdateOnStartupOption", 0)) {
    case 0: return "Ask";
    case 1: return "Yes";
    default: return "No";
    }
}

std::string UpdateSource(const std::filesystem::path& ini)
{
    const std::string s(TrimAny(GetUpdateIniString(ini, UpdateManagerSection, "UpdateSource", ""), blanks::Whitespace));
    // A setting of nothing but blanks is trimmed to nothing and counts as not set.
    return s.empty() ? std::string(DefaultUpdateSource) : s;
}

bool SourceAllowed(std::string_view url, bool offlineTests)
{
    // The upper-cased copy makes scheme and host comparisons ignore case, which is why the names
    // below are in capitals.
    const std::string u = Upper(url);
    if (u.rfind("FILE:", 0) == 0) return true;
    const bool web = u.rfind("HTTP://", 0) == 0 || u.rfind("HTTPS://", 0) == 0;
    if (!web) return false;
    if (!offlineTests) return true;
    // The host part: after "//", up to the port, path or end; [::1] in brackets.
    std::string rest = u.substr(u.find("//") + 2);
    const auto at = rest.find('@');
    if (at != std::string::npos && at < rest.find('/')) rest = rest.substr(at + 1);
    std::string host;
    if (!rest.empty() && rest.front() == '[') {
        host = rest.substr(0, rest.find(']') + 1);
    } else {
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    if (host == "LOCALHOST" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four plain numbers.
    if (host.rfind("127.", 0) != 0) return false;
    // Letters end the test at once, so a host name that merely begins with "127." is refused.
    // Short forms such as "127.1" fail too, having one dot instead of three.
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

// The outcome starts as Unreachable and keeps that kind when there is no text. The offered version
// and page are filled only for UpToDate and Newer, so callers must look at the kind before using
// them.
CheckOutcome JudgeUpdate(std::string_view key, const std::optional<std::string>& informationText)
{
    CheckOutcome o;
    o.installed = InstalledVersion(key);
    if (!informationText) return o;  // Unreachable
    const auto info = ParseUpdateInformation(*informationText, key);
    if (!info || o.installed.empty()) {
        o.kind = CheckOutcome::Kind::NoInformation;
        return o;
    }
    o.offered = *info;
    // An offer equal to or older than the installed version is UpToDate. With 6.0.300 installed,
    // 6.0.310 is Newer and 6.0.299 is not.
    o.kind = CompareVersions(info->version, o.installed) > 0 ? CheckOutcome::Kind::Newer : CheckOutcome::Kind::UpToDate;
    return o;
}

// Shows the version as the source wrote it, not the numbers that were compared, so a suffix after
// the digits stays visible.
std::string AvailableText(std::string_view key, const CheckOutcome& outcome)
{
    return "Version " + outcome.offered.version + " of " + std::string(key) +
           " is available (installed: " + outcome.installed + ").";
}

}  // namespace quella::updater
