/*
 * Folds ASCII letters to upper case to compare names, and builds on that comparison a search for a
 * file in a folder whose spelling may differ in case.
 */
#include "platform/profile/file_names.h"

#include <system_error>

namespace quella {

namespace {
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

bool FileNamesEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    }
    return true;
}

std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, std::string_view name)
{
    namespace fs = std::filesystem;
    if (folder.empty()) return {};
    const fs::path exact = folder / fs::path(std::string(name));
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;

    std::string best;
    // A folder that cannot be opened sets ec, so the loop is skipped and the spelling asked for
    // comes back.
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Keeps the smallest match in byte order: asked for PIPE.DAT with Pipe.dat and pipe.dat
        // present, it takes Pipe.dat.
        if (FileNamesEqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    return best.empty() ? exact : folder / best;
}

}  // namespace quella
