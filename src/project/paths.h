#pragma once
// Path and file name helpers. Paths use "/" separators; nothing is upper-cased.
#include <string>
#include <string_view>

namespace quella {

// The text with "/" appended when its last character is not "/".
std::string AddTrailingBackslash(std::string_view path);
// The part after the last "/"; the whole text when there is none.
std::string GetFileNamePart(std::string_view path);
// The part before the last "/" (without it); "" for a path without one. The root
// "/x" gives "/".
std::string GetFolderPart(std::string_view path);
// The file name part up to its first "."; the whole file name part when it has
// none. A path whose only "." stands in a folder name gives "".
std::string GetFileBaseName(std::string_view path);
// The folder with a trailing "/" followed by the base name.
std::string GetPathWithoutExtension(std::string_view path);

// An ordinary file (not a folder) exists at the path; false on any error.
bool FileExists(std::string_view path);
// A folder exists at the path (with or without a trailing "/").
bool FolderExists(std::string_view path);
// Deletes the file when it exists; errors are ignored.
void KillFileIfExists(std::string_view path);

// Finds a fixed file name in a folder without regard to case: an existing file of
// any spelling wins; otherwise the canonical spelling in that folder.
std::string FindFileNoCase(std::string_view folder, std::string_view name);

}  // namespace quella
