#include "project/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace quella {

std::string AddTrailingBackslash(std::string_view path)
{
    std::string out(path);
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

std::string GetFileNamePart(std::string_view path)
{
    auto p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string GetFolderPart(std::string_view path)
{
    auto p = path.rfind('/');
    if (p == std::string_view::npos) return {};
    if (p == 0) return "/";
    return std::string(path.substr(0, p));
}

std::string GetFileBaseName(std::string_view path)
{
    if (path.find('.') == std::string_view::npos) return GetFileNamePart(path);
    std::string name = GetFileNamePart(path);
    auto d = name.find('.');
    return d == std::string::npos ? std::string() : name.substr(0, d);
}

std::string GetPathWithoutExtension(std::string_view path)
{
    return AddTrailingBackslash(GetFolderPart(path)) + GetFileBaseName(path);
}

bool FileExists(std::string_view path)
{
    if (path.empty() || GetFileNamePart(path).empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(std::string(path)), ec);
}

bool FolderExists(std::string_view path)
{
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(fs::path(std::string(path)), ec);
}

void KillFileIfExists(std::string_view path)
{
    if (!FileExists(path)) return;
    std::error_code ec;
    fs::remove(fs::path(std::string(path)), ec);
}

std::string FindFileNoCase(std::string_view folder, std::string_view name)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    fs::path dir{std::string(folder)};
    fs::path exact = dir / std::string(name);
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact.string();
    const std::string want = lower(std::string(name));
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == want) return it->path().string();
    }
    return exact.string();
}

}  // namespace quella
