#!/usr/bin/env python3
"""Checks that the program takes no file step by path outside the one road:
a call that opens, creates, renames, removes, lists or reads files through a
path (the std::filesystem changes, times and directory iterators, the
fstreams, fopen, open, opendir, unlink, remove, rename, mkdir, chmod and their
kin, the *at calls from AT_FDCWD, Qt's QFile, QSaveFile, QDir changes and
listings, QDirIterator, QSettings on a file, and pictures, fonts and printer
output files named by a path) is allowed only where it is named below, call
by call, each with why it may. Everywhere else a user's folder is reached
through HeldFolder and the judged reads and writes of
src/platform/files/safe_files.h, which walk to the folder by descriptor, and
a picture is decoded from the bytes such a read read. Exits 1 naming each call
found elsewhere, and each allowed call that is found more often than allowed,
so a second by-path call in a file with an allowed one fails too."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The calls that may take a file step by path: the file, a piece of the call's
# line (as written, blanks kept) and why. Each piece stands for exactly one
# call in its file; a call found there that no piece names, or a piece that
# names more than one, fails the check.
ALLOWED = [
    ("src/platform/files/safe_files.cpp", "Descriptor folder(::open(done.c_str(), O_PATH | O_DIRECTORY",
     "the one road itself: the walk by descriptor starts at the first folder of a path", 2),
    ("src/platform/files/safe_files.cpp", "folder = Descriptor(::open(done.c_str(), O_PATH | O_DIRECTORY",
     "the one road itself: the walk by descriptor goes on from a resolved link's folder", 2),
    ("src/platform/files/safe_files.cpp", "std::fopen(",
     "reads the umask from the process's own status file, which no user names"),
    ("src/platform/profile/profile_file.cpp", "::open(path.c_str(), O_RDONLY | O_NONBLOCK",
     "reads the INI and settings files of the program and config folders"),
    ("src/platform/profile/profile_file.cpp", "fs::create_directories(target.parent_path(), ec)",
     "makes the config folder a settings file is first written in"),
    ("src/platform/profile/file_names.cpp", "fs::directory_iterator",
     "finds a file's name without regard to case in the program, shipped and config folders", 2),
    ("src/platform/toolbar/toolbar.cpp", "std::ifstream f(path, std::ios::binary)",
     "reads the toolbar layout in the program folder"),
    ("src/app/windows/main_window.cpp", "std::filesystem::rename(path, aside, ec)",
     "puts an unreadable toolbar layout aside in the program folder"),
    ("src/app/shell/instance_lock.cpp", "std::filesystem::create_directories(lockFile.parent_path(), ec)",
     "makes the user's runtime folder for the program's own instance lock"),
    ("src/app/shell/instance_lock.cpp", "::open(lockFile.c_str(), O_RDWR | O_CREAT",
     "the program's own instance lock in the user's runtime folder"),
    ("src/app/shell/tips.cpp", "std::ifstream in(path, std::ios::binary)", "reads the shipped tips"),
    ("src/help/help_viewer.cpp", "QFile f(", "reads the shipped help pages"),
    ("src/help/core/help_book.cpp", "std::filesystem::directory_iterator it(folder, ec)",
     "lists the shipped help book's pages"),
    ("src/help/core/help_book.cpp", "std::ifstream in(p, std::ios::binary)", "reads the shipped help book's pages"),
    ("src/help/core/help_data.cpp", "std::ifstream in(path, std::ios::binary)", "reads the shipped help data"),
    ("src/units/units_file.cpp", "fs::directory_iterator it(folder, ec)",
     "finds (without regard to case) the units definitions in the program folder"),
    ("src/units/units_file.cpp", "std::ifstream in(*found, std::ios::binary)",
     "reads the units definitions in the program folder"),
    ("src/units/dimso_server.h", "std::ofstream log", "holds the debug log's stream (program folder)"),
    ("src/settings/provisioning.cpp", "fs::directory_iterator it(from, ec)",
     "a first start lists the shipped files to copy into the program folder"),
    ("src/settings/provisioning.cpp", "fs::create_directories(target, ec)",
     "a first start makes the program folder's sub-folders"),
    ("src/settings/provisioning.cpp", "fs::create_directories(folder, ec)",
     "a first start makes the program folder and the empty projects folder"),
    ("src/dwglink/testlib/test_import_dwg.cpp", "std::filesystem::remove(file, ec)",
     "the drawing link's test stand-in, in the tests' temporary folders", 2),
    ("src/dwglink/testlib/test_import_dwg.cpp", "std::ofstream out(file, std::ios::binary)",
     "the drawing link's test stand-in, in the tests' temporary folders"),
    ("src/project/filecommands.cpp", "::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS)",
     "asks the kernel whether the user may write the project, as the open tells it; nothing is opened"),
]

FS = r"(?:std::filesystem|fs)::"
# A path as Qt calls take it: a string made on the spot, or a lone name
# closed at once or followed by a format's literal.
QSTR = r"(?:QString\b|QStringLiteral\b|QLatin1String\b|QStringView\b|u?\"\"|tr\s*\()"
LONE = r"[A-Za-z_][\w.]*(?:->\w+)*\s*(?:\)|,\s*(?:\"\"|nullptr))"
CALLS = [
    FS + r"(?:remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|create_directories|"
    r"create_symlink|create_directory_symlink|create_hard_link|resize_file|permissions|last_write_time)\s*\(",
    FS + r"(?:recursive_)?directory_iterator\b",
    r"\bstd::(?:ifstream|ofstream|fstream|basic_ifstream|basic_ofstream|basic_fstream)\b",
    # The C library's calls on a path, global or unqualified (not a member's).
    r"(?:(?<![\w.>:])|::)(?:fopen|freopen|open|creat|unlink|rename|rmdir|mkdir|mkfifo|truncate|chmod|chown|"
    r"lchown|utime|utimes|opendir|scandir|nftw|ftw)\s*\(",
    r"(?<!\w)::(?:remove|link|symlink|mknod)\s*\(",
    # remove with one argument is the C library's, on a path (the algorithm takes three).
    r"(?:(?<![\w.>:])|\bstd::)remove\s*\((?:[^,;()]|\((?:[^()]|\([^()]*\))*\))*\)",
    # The *at calls from the process's current folder are calls by path.
    r"\bAT_FDCWD\b",
    r"\bQFile\b(?!::exists)",
    r"\bQSaveFile\b",
    r"\bQDir\b[^;]*\.(?:remove|rename|mkdir|mkpath|rmdir|rmpath|removeRecursively)\s*\(",
    r"\bQDir::(?:remove|rename|mkdir|mkpath|rmdir|rmpath)\s*\(",
    # A listing by QDir, wherever the QDir was made.
    r"(?:\.|->)(?:entryList|entryInfoList)\s*\(",
    r"\bQDir(?:Iterator|Listing)\b",
    # Pictures read or written by their path, not decoded from bytes read first.
    r"\b(?:QImage|QPixmap|QBitmap)\b\s*(?:\w+\s*)?[({]\s*(?:" + QSTR + "|" + LONE + ")",
    r"\bQIcon\b\s*(?:\w+\s*)?[({]\s*" + QSTR,
    r"\b(?:QImageReader|QImageWriter|QMovie)\b\s*(?:\w+\s*)?[({]\s*(?![&)}])",
    r"(?:\.|->)(?:load|save)\s*\(\s*(?:" + QSTR + "|" + LONE + ")",
    r"(?:\.|->)(?:setFileName|setOutputFileName)\s*\(",
    r"\baddApplicationFont\s*\(",
    # Settings kept in a file named by its path.
    r"\bQSettings\b[^;]*\b(?:IniFormat|NativeFormat)\b",
    r"\bQSettings::setPath\s*\(",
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
    # Pictures, printer files, settings files, times, remove and the *at calls.
    ("QImage image(QString::fromStdString(i.source));", True),
    ("const QImage img = QImage(path);", True),
    ("QImage logo(file, \"PNG\");", True),
    ("const QPixmap picture(QString::fromStdString(path));", True),
    ("if (p.load(QString::fromStdString(path.string()))) markPicture_ = p;", True),
    ("ok = pixmap.load(fileName);", True),
    ("image.save(QStringLiteral(\"out.png\"));", True),
    ("QImageReader reader(QString::fromStdString(path));", True),
    ("QImageReader reader(name);", True),
    ("QImageWriter writer(path);", True),
    ("reader.setFileName(path);", True),
    ("const QIcon icon(QString::fromStdString(file));", True),
    ("printer->setOutputFileName(QString::fromStdString(file));", True),
    ("printer.setOutputFileName(name);", True),
    ("QSettings settings(QString::fromStdString(ini), QSettings::IniFormat);", True),
    ("QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);", True),
    ("const auto when = std::filesystem::last_write_time(path, ec);", True),
    ("fs::last_write_time(file, now);", True),
    ("std::remove(path.c_str());", True),
    ("if (std::remove(temp.string().c_str()) != 0) return false;", True),
    ("remove(file.c_str());", True),
    ("::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS);", True),
    ("const int fd = ::openat(AT_FDCWD, name, O_RDONLY);", True),
    ("::fstatat(AT_FDCWD, p.c_str(), &st, 0);", True),
    ("QFontDatabase::addApplicationFont(path);", True),
    ("names.erase(std::remove(names.begin(), names.end(), x), names.end());", False),
    ("sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), &sink), sinks_.end());", False),
    ("list.remove(row);", False),
    ("if (!buffer.open(QIODevice::WriteOnly)) return false;", False),
    ("::unlinkat(folder, name, 0);", False),
    ("const int fd = ::openat(folder, name, O_RDONLY);", False),
    ("if (QFile::exists(path)) loaded = true;", False),
    ("link(w_.StatusButton(row).widget());", False),
    ("// fs::remove(path) would follow nothing", False),
    ("DIR* dir = ::fdopendir(listFd);", False),
    ("const fs::directory_entry entry(path);", False),
    ("if (const FileResult r = ListFolderJudged(folder, entries); !r) {", False),
    ("QPixmap pixmap(w->size());", False),
    ("QPixmap p(16, 16);", False),
    ("QImage canvas(size, QImage::Format_RGB32);", False),
    ("face_ = QImage(size(), QImage::Format_RGB32);", False),
    ("QImage next(s.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);", False),
    ("QImageReader reader(&buffer);", False),
    ("image.loadFromData(data);", False),
    ("const QImage image = QImage::fromData(bytes);", False),
    ("picLogoPic_->setPicture(QPixmap::fromImage(img));", False),
    ("action_->setIcon(QIcon(p));", False),
    ("form_.load();", False),
    ("forms::TextBox& t = arr.load(r, 1);", False),
    ("painter.save();", False),
    ("QFontDatabase::addApplicationFontFromData(data);", False),
    ("QSettings settings;", False),
]

# Files the allowing must judge so, checked first as the samples are: the
# allowed call alone passes, a second call like it or another call in the
# same file fails, and so does an allowed call no longer found.
ALLOW_SAMPLES = [
    ("a call allowed", [("f.cpp", "std::ifstream in(path)", "why")],
     {"f.cpp": ["std::ifstream in(path);"]}, False),
    ("a second call like an allowed one", [("f.cpp", "std::ifstream in(path)", "why")],
     {"f.cpp": ["std::ifstream in(path);", "std::ifstream in(path);"]}, True),
    ("another call beside an allowed one", [("f.cpp", "std::ifstream in(path)", "why")],
     {"f.cpp": ["std::ifstream in(path);", "QImageReader reader(QString::fromStdString(path));"]}, True),
    ("an allowed call in another file", [("f.cpp", "std::ifstream in(path)", "why")],
     {"g.cpp": ["std::ifstream in(path);"]}, True),
    ("an allowed call no longer there", [("f.cpp", "std::ifstream in(path)", "why")], {"f.cpp": ["int x;"]}, True),
    ("a call allowed twice", [("f.cpp", "std::ifstream in(path)", "why", 2)],
     {"f.cpp": ["std::ifstream in(path);", "std::ifstream in(path);"]}, False),
]


def code_hits(lines):
    """(line number, code line, matched text) of each file step by path in
    the code lines; a call broken over lines is matched whole, at its first."""
    hits = []
    for index, line in enumerate(lines):
        text = line
        depth = line.count("(") - line.count(")")
        more = index + 1
        while depth > 0 and more < len(lines) and more <= index + 6:
            text += " " + lines[more].strip()
            depth += lines[more].count("(") - lines[more].count(")")
            more += 1
        for m in PATTERN.finditer(text):
            if m.start() < len(line):
                hits.append((index + 1, line, m.group(0).strip()))
                break
    return hits


def judge(allowed, files):
    """The faults of the files' code lines ({file: lines}) against the allowed
    calls: calls no entry allows, and entries found other than as often as
    they allow."""
    faults = []
    used = {i: 0 for i in range(len(allowed))}
    for rel in sorted(files):
        entries = [i for i, a in enumerate(allowed) if a[0] == rel]
        for number, line, call in code_hits(files[rel]):
            entry = next((i for i in entries if allowed[i][1] in line), None)
            if entry is None:
                faults.append("%s:%d: %s" % (rel, number, call))
            else:
                used[entry] += 1
    for i, a in enumerate(allowed):
        times = a[3] if len(a) > 3 else 1
        if used[i] != times:
            faults.append("%s: \"%s\" is allowed %d time(s) (%s) but found %d time(s)" % (a[0], a[1], times, a[2],
                                                                                       used[i]))
    return faults


def main():
    misjudged = [(line, want) for line, want in SAMPLES if bool(code_hits(code_lines(line))) != want]
    for line, want in misjudged:
        print("check-file-roads: the matcher %s %s" % ("misses" if want else "wrongly flags", line))
    for what, allowed, files, fails in ALLOW_SAMPLES:
        if bool(judge(allowed, files)) != fails:
            misjudged.append(what)
            print("check-file-roads: the allowing %s %s" % ("passes" if fails else "fails", what))
    if misjudged:
        return 1
    files = {}
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h", ".hpp", ".cc"):
            continue
        files[path.relative_to(ROOT).as_posix()] = code_lines(path.read_text(encoding="utf-8", errors="replace"))
    faults = judge(ALLOWED, files)
    if faults:
        print("File steps by path outside the held folder (use HeldFolder or the judged reads and writes of")
        print("src/platform/files/safe_files.h, and decode a picture from the bytes read; or, for a file outside")
        print("users' folders, allow the call in scripts/check-file-roads.py with why):")
        for f in faults:
            print("  " + f)
        return 1
    print("No file step by path but the %d allowed calls." % sum(a[3] if len(a) > 3 else 1 for a in ALLOWED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
