#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quella {

// ASCII-only case folding: the fixed names the program looks up (QUELLA.ini,
// PIPE.DAT, AUTOLOAD.QLW, section and key names) are all ASCII, and folding
// UTF-8 bytes one by one would corrupt other characters.
std::string ToUpperAscii(std::string_view text);
bool FileNamesEqualNoCase(std::string_view a, std::string_view b);

// The file `name` in `folder`, found without regard to case. An entry spelled
// exactly as asked wins; otherwise the first matching entry in name order
// (so the choice does not depend on directory order). When nothing matches, the
// canonical spelling in that folder is returned, so a new file gets it.
// An empty folder gives an empty path.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace quella
