/*
 * Splits path texts at their last "/" and asks the disk about files and folders. The splitting
 * functions work on the text alone and build on one another, the extensionless path being the
 * folder part joined to the base name. The existence checks use the error_code overloads, so a
 * failed query reads as false instead of throwing, and deletion goes ahead only after the file
 * check.
 */
#include "project/paths.h"

#include "platform/files/safe_files.h"
#include "project/recordio.h"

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
    // For "/x" the slash is at index 0, so the substr below would give "", the answer for a path
    // without a folder.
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
    // A path ending in "/" has no name part and is refused before the disk is asked.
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
    // Removed in the folder walked to, against its descriptor.
    HeldFolder(fs::path(std::string(path))).Unlink();
}

std::string FindFileNoCase(std::string_view folder, std::string_view name)
{
    return FindFileIgnoringCase(fs::path(std::string(folder)), name).string();
}

}  // namespace quella
