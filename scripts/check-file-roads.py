#!/usr/bin/env python3
"""Checks that the program takes no file step by path outside the one road:
a call that opens, creates, renames, removes or lists files through a path
(the std::filesystem changes and directory iterators, the fstreams, fopen,
open, opendir, unlink, rename, mkdir, chmod and their kin, Qt's QFile,
QSaveFile, QDir changes and listings and QDirIterator) is allowed only in the
files named below, each with why it may. Every other file works in a
user's folder through HeldFolder and the judged reads and writes of
src/platform/files/safe_files.h, which walk to the folder by descriptor.
Exits 1 naming each call found elsewhere."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The files that may take a file step by path, and why.
ALLOWED = {
    "src/platform/files/safe_files.cpp": "the one road itself: the walk by descriptor and the steps it takes",
    "src/platform/profile/profile_file.cpp": "the INI and settings files of the program and config folders",
    "src/platform/profile/file_names.cpp": "finds a file's name without regard to case in the program, shipped and "
    "config folders",
    "src/platform/toolbar/toolbar.cpp": "the toolbar layout in the program folder",
    "src/app/windows/main_window.cpp": "puts an unreadable toolbar layout aside in the program folder",
    "src/app/shell/instance_lock.cpp": "the program's own instance lock in the user's runtime folder",
    "src/app/shell/tips.cpp": "reads the shipped tips",
    "src/help/help_viewer.cpp": "reads the shipped help pages",
    "src/help/core/help_book.cpp": "lists and reads the shipped help book's pages",
    "src/help/core/help_data.cpp": "reads the shipped help data",
    "src/units/units_file.cpp": "finds (without regard to case) and reads the units definitions and writes the "
    "debug log in the program folder",
    "src/units/dimso_server.h": "holds the debug log's stream (program folder)",
    "src/settings/provisioning.cpp": "a first start makes the program folder and the empty projects folder and "
    "copies into the program folder the shipped files it lacks",
    "src/dwglink/testlib/test_import_dwg.cpp": "the drawing link's test stand-in, in the tests' temporary folders",
}

FS = r"(?:std::filesystem|fs)::"
CALLS = [
    FS + r"(?:remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|create_directories|"
    r"create_symlink|create_directory_symlink|create_hard_link|resize_file|permissions)\s*\(",
    FS + r"(?:recursive_)?directory_iterator\b",
    r"\bstd::(?:ifstream|ofstream|fstream|basic_ifstream|basic_ofstream|basic_fstream)\b",
    # The C library's calls on a path, global or unqualified (not a member's).
    r"(?:(?<![\w.>:])|::)(?:fopen|freopen|open|creat|unlink|rename|rmdir|mkdir|mkfifo|truncate|chmod|chown|"
    r"lchown|utime|utimes|opendir|scandir|nftw|ftw)\s*\(",
    r"(?<!\w)::(?:remove|link|symlink|mknod)\s*\(",
    r"\bQFile\b(?!::exists)",
    r"\bQSaveFile\b",
    r"\bQDir\b[^;]*\.(?:remove|rename|mkdir|mkpath|rmdir|rmpath|removeRecursively)\s*\(",
    r"\bQDir::(?:remove|rename|mkdir|mkpath|rmdir|rmpath)\s*\(",
    # A listing by QDir, wherever the QDir was made.
    r"(?:\.|->)(?:entryList|entryInfoList)\s*\(",
    r"\bQDir(?:Iterator|Listing)\b",
]
PATTERN = re.compile("|".join("(?:%s)" % c for c in CALLS))


def code_lines(text):
    """The file's lines with comments, string and character literals and
    preprocessor lines blanked, so only code is matched."""
    out = []
    i = 0
    n = len(text)
    buf = []
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            buf.append("\n" * text.count("\n", i, j))
            i = j
            continue
        if text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                buf.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            buf.append(c + c)
            i = j + 1
            continue
        buf.append(c)
        i += 1
    for line in "".join(buf).split("\n"):
        out.append("" if line.lstrip().startswith("#") else line)
    return out


# Lines the matcher must judge so (True: a file step by path), checked first,
# so a pattern that stops seeing a kind of call fails the check too.
SAMPLES = [
    ("if (::unlink(file.c_str()) != 0) {", True),
    ("fs::remove(fs::path(std::string(path)), ec);", True),
    ("std::filesystem::rename(temp, path, ec);", True),
    ("std::ofstream out(file, std::ios::binary);", True),
    ("const int fd = ::open(path.c_str(), O_RDONLY);", True),
    ("FILE* f = fopen(name, \"rb\");", True),
    ("QFile file(temp);", True),
    ("QDir(folder).removeRecursively();", True),
    ("if (::rename(made.c_str(), working.c_str()) == 0) return 0;", True),
    ("for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {", True),
    ("for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {", True),
    ("DIR* dir = ::opendir(folder.c_str());", True),
    ("DIR* d = opendir(path);", True),
    ("QDirIterator it(folder, QDir::Files);", True),
    ("const QStringList names = QDir(folder).entryList(QDir::Files);", True),
    ("for (const QFileInfo& info : dir.entryInfoList()) {", True),
    ("names.erase(std::remove(names.begin(), names.end(), x), names.end());", False),
    ("if (!buffer.open(QIODevice::WriteOnly)) return false;", False),
    ("::unlinkat(folder, name, 0);", False),
    ("const int fd = ::openat(folder, name, O_RDONLY);", False),
    ("if (QFile::exists(path)) loaded = true;", False),
    ("link(w_.StatusButton(row).widget());", False),
    ("// fs::remove(path) would follow nothing", False),
    ("DIR* dir = ::fdopendir(listFd);", False),
    ("const fs::directory_entry entry(path);", False),
    ("if (const FileResult r = ListFolderJudged(folder, entries); !r) {", False),
]


def main():
    misjudged = [(line, want) for line, want in SAMPLES if bool(PATTERN.search(code_lines(line)[0])) != want]
    for line, want in misjudged:
        print("check-file-roads: the matcher %s %s" % ("misses" if want else "wrongly flags", line))
    if misjudged:
        return 1
    found = []
    seen = set()
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h", ".hpp", ".cc"):
            continue
        rel = path.relative_to(ROOT).as_posix()
        for number, line in enumerate(code_lines(path.read_text(encoding="utf-8", errors="replace")), 1):
            m = PATTERN.search(line)
            if not m:
                continue
            if rel in ALLOWED:
                seen.add(rel)
                continue
            found.append("%s:%d: %s" % (rel, number, m.group(0).strip()))
    for rel in sorted(set(ALLOWED) - seen):
        print("note: %s is allowed (%s) but takes no file step by path any more" % (rel, ALLOWED[rel]))
    if found:
        print("File steps by path outside the held folder (use HeldFolder or the judged reads and writes of")
        print("src/platform/files/safe_files.h, or, for a file outside users' folders, list the file in")
        print("scripts/check-file-roads.py with why):")
        for f in found:
            print("  " + f)
        return 1
    print("No file step by path outside the %d allowed files." % len(ALLOWED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
