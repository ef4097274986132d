#include "platform/files/safe_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/save_locks.h"

namespace quella {

int FileErrorNumber(int e)
{
    switch (e) {
    case ENOSPC:
    case EIO:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 61;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return 70;
    case ENOENT:
    case ENOTDIR: return 76;
    default: return 75;
    }
}

std::optional<FolderEntry> FindEntryIgnoringCase(const std::filesystem::path& folder, std::string_view name)
{
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    const std::string want = lower(name);
    // Listed as a write reaches the folder, the name asked for among the
    // rest: nothing is found, or told there, through a link another user put
    // on the way.
    std::vector<FolderEntry> entries;
    if (!ListFolderJudged(folder, entries)) return std::nullopt;
    std::optional<FolderEntry> best;
    for (FolderEntry& e : entries) {
        if (e.name == name) return std::move(e);
        if (lower(e.name) == want && (!best || e.name < best->name)) best = std::move(e);
    }
    return best;
}

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name)
{
    if (auto found = FindEntryIgnoringCase(folder, name)) return folder / found->name;
    return folder / std::filesystem::path(std::string(name));
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& o) noexcept : fd_(o.Release()) {}
    Descriptor& operator=(Descriptor&& o) noexcept
    {
        if (this != &o) {
            Reset();
            fd_ = o.Release();
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    void Reset()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

FileResult Failure(int errnoValue, const std::filesystem::path& path, const char* what)
{
    FileResult r;
    r.ok = false;
    r.errorNumber = FileErrorNumber(errnoValue);
    r.message = std::string(what) + " " + path.string() + ": " + std::generic_category().message(errnoValue);
    return r;
}

}  // namespace

namespace {

// A folder, a FIFO, a device, or a file longer than maxBytes is refused,
// naming the path; ok for any other file.
FileResult RefuseUnlessFitting(const struct stat& st, const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    if (!S_ISREG(st.st_mode)) {
        FileResult r;
        r.errorNumber = 75;
        r.message = path.string() + (S_ISDIR(st.st_mode) ? " is a folder, not a file." : " is not a regular file.");
        return r;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        FileResult r;
        r.errorNumber = 75;
        r.message = path.string() + " is too large (" + std::to_string(st.st_size) +
                    " bytes) for what it should hold (at most " + std::to_string(maxBytes) + " bytes).";
        return r;
    }
    return FileResult{true, 0, {}};
}

FileResult CannotOpen(int errnoValue, const std::filesystem::path& path)
{
    FileResult r = Failure(errnoValue ? errnoValue : ENOENT, path, "Cannot open");
    if (r.errorNumber == 76) r.errorNumber = 53;  // the folder may exist; the file does not
    return r;
}

// Reads what an open regular file holds, up to maxBytes, and closes it.
FileResult ReadOpenFile(int fd, const std::filesystem::path& path, std::string& bytes, std::uintmax_t maxBytes)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr f(::fdopen(fd, "rb"));
    if (!f) {
        const int e = errno;
        ::close(fd);
        return Failure(e ? e : EIO, path, "Cannot open");
    }
    char buf[65536];
    while (bytes.size() < maxBytes) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buf, maxBytes - bytes.size()));
        const std::size_t got = std::fread(buf, 1, want, f.get());
        bytes.append(buf, got);
        if (got < want) {
            if (std::ferror(f.get())) return Failure(errno ? errno : EIO, path, "Cannot read");
            break;
        }
    }
    return FileResult{true, 0, {}};
}

}  // namespace

FileResult CheckFileToRead(const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    struct stat st {};
    if (path.empty()) return CannotOpen(ENOENT, path);
    if (::stat(path.c_str(), &st) != 0) return CannotOpen(errno, path);
    return RefuseUnlessFitting(st, path, maxBytes);
}

std::filesystem::path SafeCopyTempPath(const std::filesystem::path& to)
{
    std::filesystem::path p = to;
    p += ".saving";
    return p;
}

namespace {

constexpr std::size_t kTempRandomLength = 6;  // the random part after ".saving-"
constexpr const char* kTempMarker = ".saving-";

// FNV-1a: a short, stable mark of a whole name.
std::uint32_t NameHash(std::string_view s, std::uint32_t h = 2166136261u)
{
    for (const unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

bool IsTempSuffixChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

enum class LockOutcome { Taken, HeldElsewhere, NotPossible };

// Takes a lock, waiting for another holder no longer than the locks allow.
LockOutcome TakeLock(const SaveLocks& locks, int fd, int how)
{
    const auto giveUp = std::chrono::steady_clock::now() + locks.patience;
    for (;;) {
        if (locks.tryLock(fd, how) == 0) return LockOutcome::Taken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN) return LockOutcome::NotPossible;
        if (std::chrono::steady_clock::now() >= giveUp) return LockOutcome::HeldElsewhere;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

long FileNameMaxIn(const std::filesystem::path& folder)
{
    const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

std::string SaveTempPrefix(const std::string& targetName, long nameMax)
{
    const std::size_t marker = std::char_traits<char>::length(kTempMarker);
    if (targetName.size() + marker + SaveTempSuffixBytes <= static_cast<std::size_t>(nameMax))
        return targetName + kTempMarker;
    // A long name keeps its first bytes (whole characters) and a mark of the
    // whole name, so leftovers of two long names alike at the start stay apart.
    char mark[10];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(NameHash(targetName)));
    const long room = nameMax - static_cast<long>(std::strlen(mark) + marker + SaveTempSuffixBytes);
    std::size_t keep = room > 0 ? std::min<std::size_t>(static_cast<std::size_t>(room), targetName.size()) : 0;
    while (keep > 0 && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80) --keep;
    return targetName.substr(0, keep) + mark + kTempMarker;
}

std::string SaveTempName(const std::string& prefix, std::string_view random)
{
    // Seeded apart from the long names' mark, so the two never agree by design.
    char check[10];
    std::snprintf(check, sizeof check, "-%08x", static_cast<unsigned>(NameHash(random, NameHash(prefix, 0x51e11a5u))));
    return prefix + std::string(random) + check;
}

namespace {

// Whether a name in the folder is one of the temporary names a write with
// that prefix makes.
bool IsSaveTempName(std::string_view entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + SaveTempSuffixBytes || entry.substr(0, prefix.size()) != prefix) return false;
    const std::string_view random = entry.substr(prefix.size(), kTempRandomLength);
    return std::all_of(random.begin(), random.end(), IsTempSuffixChar) && SaveTempName(prefix, random) == entry;
}

}  // namespace

SaveLocks DefaultSaveLocks()
{
    SaveLocks locks;
    locks.tryLock = [](int fd, int how) { return ::flock(fd, how | LOCK_NB); };
    return locks;
}

void RemoveSaveLeftovers(const std::filesystem::path& target) { RemoveSaveLeftovers(target, DefaultSaveLocks()); }

unsigned FilePermissions(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0777u;
}

std::string UserNameOf(unsigned uid)
{
    char buf[1024];
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) return found->pw_name;
    return "user " + std::to_string(uid);
}

namespace {

struct LinkWalk {
    std::optional<ForeignLink> foreign;
    std::filesystem::path resolved;  // the path with every link on it resolved
    bool linked = false;             // a link was met on the way
};

// The names of the path (made absolute) still to walk, the next one last;
// `done`, the folder reached, is its root.
std::vector<std::filesystem::path> NamesToWalk(const std::filesystem::path& path, std::filesystem::path& done)
{
    std::error_code ec;
    const std::filesystem::path whole = path.is_absolute() ? path : std::filesystem::absolute(path, ec);
    std::vector<std::filesystem::path> todo;
    for (const std::filesystem::path& part : whole.relative_path()) todo.insert(todo.begin(), part);
    done = whole.root_path();
    return todo;
}

// The names a link leads to, walked next.
void WalkNext(std::vector<std::filesystem::path>& todo, const std::filesystem::path& dest)
{
    const std::filesystem::path rest = dest.relative_path();
    for (auto it = rest.end(); it != rest.begin();) todo.push_back(*--it);
}

// A write follows the folder owner's links into a folder of his, or, as a
// read does, to a file of his: so a write through them changes nothing of
// anyone else's but the name it replaces. The first link that leads to
// neither, given the owner of the folder written in and of the file replaced
// (none for a new file).
std::optional<ForeignLink> RefusedOwnersLink(const std::vector<std::pair<std::filesystem::path, uid_t>>& ownersLinks,
                                             uid_t folderOwner, std::optional<uid_t> fileOwner)
{
    for (const auto& [link, maker] : ownersLinks)
        if (folderOwner != maker && fileOwner != maker)
            return fileOwner ? ForeignLink{link, UserNameOf(maker), UserNameOf(*fileOwner), {}}
                             : ForeignLink{link, UserNameOf(maker), {}, UserNameOf(folderOwner)};
    return std::nullopt;
}

// Walks the path a name at a time as the kernel does, judging every link it
// meets before following it. A name that does not exist ends the walk: the
// rest is taken as written.
LinkWalk WalkLinks(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    LinkWalk w;
    std::error_code ec;
    fs::path done;
    std::vector<fs::path> todo = NamesToWalk(path, done);
    std::vector<std::pair<fs::path, uid_t>> ownersLinks;
    int links = 0;
    while (!todo.empty()) {
        const fs::path name = todo.back();
        todo.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / name;
        struct stat st {};
        const bool there = ::lstat(next.c_str(), &st) == 0;
        if (there && !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (!there || ++links > 40) {
            // Not there, or links without end: the rest as written.
            done = next;
            while (!todo.empty()) {
                done /= todo.back();
                todo.pop_back();
            }
            break;
        }
        w.linked = true;
        struct stat folder {};
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            if (::stat(done.c_str(), &folder) != 0 || folder.st_uid != st.st_uid) {
                w.foreign = ForeignLink{next, UserNameOf(st.st_uid), {}, {}};
                return w;
            }
            ownersLinks.emplace_back(next, st.st_uid);
        }
        const fs::path dest = fs::read_symlink(next, ec);
        if (ec) {
            done = next;
            continue;
        }
        if (dest.is_absolute()) done = dest.root_path();
        WalkNext(todo, dest);
    }
    w.resolved = done;
    struct stat landing {};
    struct stat replaced {};
    if (!ownersLinks.empty() && ::stat(FolderOf(done).c_str(), &landing) == 0) {
        const bool replaces = ::lstat(done.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
        w.foreign = RefusedOwnersLink(ownersLinks, landing.st_uid,
                                      replaces ? std::optional<uid_t>(replaced.st_uid) : std::nullopt);
    }
    return w;
}

}  // namespace

std::optional<ForeignLink> FindForeignLink(const std::filesystem::path& path) { return WalkLinks(path).foreign; }

std::string ForeignLinkText(const ForeignLink& link)
{
    if (!link.folderOwner.empty())
        return link.link.string() + " is a link made by " + link.maker +
               ", the owner of its folder, into a folder that is not his but " + link.folderOwner +
               "'s, so it is not followed";
    if (!link.fileOwner.empty())
        return link.link.string() + " is a link made by " + link.maker +
               ", the owner of its folder, to a file that is not his but " + link.fileOwner +
               "'s, so it is not followed";
    return link.link.string() + " is a link made by " + link.maker +
           ", who is neither you nor the owner of its folder, so it is not followed";
}

namespace {

// The next name of a walk by descriptor, taken off todo: "." is stepped
// over and ".." goes up from the folder held; last when no other name
// follows. An empty name when the walk is done; false, errno set, when a
// folder above cannot be opened.
bool NextName(std::vector<std::filesystem::path>& todo, Descriptor& folder, std::filesystem::path& done,
              std::filesystem::path& name, bool& last)
{
    while (!todo.empty()) {
        name = todo.back();
        todo.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            Descriptor up(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.Get() < 0) return false;
            folder = std::move(up);
            done = done.parent_path();
            continue;
        }
        last =
            std::all_of(todo.begin(), todo.end(), [](const std::filesystem::path& n) { return n.empty() || n == "."; });
        return true;
    }
    name.clear();
    return true;
}

// The end of a walk to read: the file opened, or the link that was not
// followed, or why nothing could be opened.
struct ReadRoad {
    Descriptor file;
    struct stat st {};
    std::optional<ForeignLink> refused;
    FileResult failure;
    bool unfit = false;  // the walk ended on no regular file, which was not opened
};

// Opens the path to read as the kernel would walk it, a name at a time from
// descriptors of the folders already reached (O_PATH: a folder the user may
// search but not list is walked too), never following a link before judging
// it: each link is opened itself, judged by its owner and read through that
// descriptor, so nothing renamed over a name between the judgement and the
// next step changes what is followed. The last name is opened with O_NOFOLLOW.
ReadRoad OpenToRead(const std::filesystem::path& path, const BeforeEachName& beforeEachName)
{
    namespace fs = std::filesystem;
    ReadRoad road;
    if (path.empty()) {
        road.failure = CannotOpen(ENOENT, path);
        return road;
    }
    fs::path done;
    std::vector<fs::path> todo = NamesToWalk(path, done);
    Descriptor folder(::open(done.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Links of the folder owner's, followed on condition that the file they
    // lead to is his.
    std::vector<std::pair<fs::path, uid_t>> ownersLinks;
    int links = 0;  // links followed, and names walked again after a swap
    const auto fail = [&](int e) {
        road.failure = CannotOpen(e, path);
        road.file = Descriptor();
        return std::move(road);
    };
    // What the walk ends on, judged before it is opened for reading: the
    // folder owner's links on the way must lead to a file of his, and only a
    // regular file is opened (a device or a FIFO never is).
    const auto judgeEnd = [&](const struct stat& st) {
        road.st = st;
        for (const auto& [link, maker] : ownersLinks)
            if (st.st_uid != maker) {
                road.refused = ForeignLink{link, UserNameOf(maker), UserNameOf(st.st_uid), {}};
                return false;
            }
        if (!S_ISREG(st.st_mode)) {
            road.failure = RefuseUnlessFitting(st, path, static_cast<std::uintmax_t>(-1));
            road.unfit = true;
            return false;
        }
        return true;
    };
    if (folder.Get() < 0) return fail(errno);
    for (;;) {
        fs::path name;
        bool last = false;
        if (!NextName(todo, folder, done, name, last)) return fail(errno);
        if (name.empty()) break;
        const fs::path next = done / name;
        if (beforeEachName) beforeEachName(next);
        Descriptor here(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (here.Get() < 0) return fail(errno);
        if (::fstat(here.Get(), &st) != 0) return fail(errno);
        if (!S_ISLNK(st.st_mode) && !last) {
            if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
            folder = std::move(here);
            done = next;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!judgeEnd(st)) return road;
            // Opened without waiting, so a FIFO swapped in cannot hold the
            // program, and only as the file just judged: anything renamed over
            // the name since is walked again.
            Descriptor file(
                ::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat opened {};
            if (file.Get() < 0 && errno != ELOOP) return fail(errno);
            if (file.Get() >= 0 && ::fstat(file.Get(), &opened) == 0 && opened.st_dev == st.st_dev &&
                opened.st_ino == st.st_ino) {
                road.file = std::move(file);
                road.st = opened;
                road.failure = FileResult{true, 0, {}};
                return road;
            }
            if (++links > 40) return fail(ELOOP);
            todo.push_back(name);
            continue;
        }
        if (++links > 40) return fail(ELOOP);
        struct stat holder {};
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            if (::fstat(folder.Get(), &holder) != 0 || holder.st_uid != st.st_uid) {
                road.refused = ForeignLink{next, UserNameOf(st.st_uid), {}, {}};
                return road;
            }
            ownersLinks.emplace_back(next, st.st_uid);
        }
        // Read from the link judged, not from its name again.
        std::string dest(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlinkat(here.Get(), "", dest.data(), dest.size());
        if (n < 0) return fail(errno);
        if (static_cast<std::size_t>(n) >= dest.size()) return fail(ENAMETOOLONG);
        dest.resize(static_cast<std::size_t>(n));
        const fs::path to(dest);
        if (to.is_absolute()) {
            done = to.root_path();
            folder = Descriptor(::open(done.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.Get() < 0) return fail(errno);
        }
        WalkNext(todo, to);
    }
    // The path ends in a folder.
    struct stat st {};
    if (::fstat(folder.Get(), &st) != 0) return fail(errno);
    judgeEnd(st);
    return road;
}

}  // namespace

FileResult ReadFileNoForeignLinks(const std::filesystem::path& path, std::string& bytes, std::uintmax_t maxBytes,
                                  ReadFacts* facts, const BeforeEachName& beforeEachName)
{
    bytes.clear();
    ReadRoad road = OpenToRead(path, beforeEachName);
    if (facts) *facts = ReadFacts{};
    if (road.refused) {
        if (facts) facts->linkRefused = true;
        return FileResult{false, 70, ForeignLinkText(*road.refused) + ": nothing was read through it."};
    }
    if (!road.failure) {
        if (facts) facts->judgedUnfit = road.unfit;
        return road.failure;
    }
    if (FileResult fits = RefuseUnlessFitting(road.st, path, maxBytes); !fits) {
        if (facts) facts->judgedUnfit = true;
        return fits;
    }
    if (facts) facts->permissions = static_cast<unsigned>(road.st.st_mode & 0777);
    return ReadOpenFile(road.file.Release(), path, bytes, maxBytes);
}

std::optional<ForeignLink> FindForeignLinkToRead(const std::filesystem::path& path)
{
    return OpenToRead(path, {}).refused;
}

FileResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    // Walked to as a judged read walks (a file is opened only in the folder
    // its walk reached, without waiting, so a FIFO cannot hold the program),
    // and only a regular file is read.
    ReadRoad road = OpenToRead(path, {});
    if (road.refused) return FileResult{false, 70, ForeignLinkText(*road.refused) + ": nothing was read through it."};
    if (!road.failure) return road.failure;
    return ReadOpenFile(road.file.Release(), path, bytes, maxBytes);
}

namespace {

FileResult Refusal(const ForeignLink& link)
{
    return FileResult{false, 70, ForeignLinkText(link) + ": nothing was written to the file it leads to."};
}

// The end of a walk to write: the folder the file goes in, held by a
// descriptor, and the name in it; or the link that was not followed, or why
// nothing can be written.
struct WriteRoad {
    Descriptor folder;                 // O_PATH
    std::filesystem::path folderPath;  // as reached, links resolved
    std::string name;
    bool linked = false;  // a link was followed on the way
    std::optional<ForeignLink> refused;
    FileResult failure{true, 0, {}};
};

// Walks the path to write as OpenToRead walks it to read, a name at a time
// from descriptors of the folders reached, each link opened itself, judged and
// read through that descriptor, to the folder that holds the last name; every
// later step of the write works in that folder by its descriptor, so the file
// written is in the folder judged whatever is renamed over a name meanwhile.
// A link at the last name is followed when throughLinks (the link stays, the
// file it leads to gets the bytes), else replaced. The user's own and root's
// links are followed; the folder owner's as RefusedOwnersLink allows. A
// folder that cannot be reached is named after `cannot`.
WriteRoad OpenFolderToWrite(const std::filesystem::path& path, bool throughLinks, const BeforeEachName& beforeEachStep,
                            bool anyLast = false, const char* cannot = "Cannot create a file in")
{
    namespace fs = std::filesystem;
    WriteRoad road;
    const fs::path shownFolder = FolderOf(path);
    const auto fail = [&](FileResult r) {
        road.failure = std::move(r);
        road.folder = Descriptor();
        return std::move(road);
    };
    if (path.empty() || !path.has_filename()) return fail(CannotOpen(ENOENT, path));
    fs::path done;
    std::vector<fs::path> todo = NamesToWalk(path, done);
    Descriptor folder(::open(done.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return fail(Failure(errno, shownFolder, cannot));
    std::vector<std::pair<fs::path, uid_t>> ownersLinks;
    // The link at the last name and where it leads, once followed.
    std::optional<std::pair<fs::path, fs::path>> lastLink;
    const auto leadsNowhere = [&](int e) {
        FileResult r;
        r.errorNumber = e == ENOENT || e == ENOTDIR ? 53 : FileErrorNumber(e);
        r.message =
            lastLink->first.string() + " is a link to " + lastLink->second.string() + ", which cannot be found.";
        return fail(std::move(r));
    };
    int links = 0;
    for (;;) {
        fs::path name;
        bool last = false;
        if (!NextName(todo, folder, done, name, last)) return fail(Failure(errno, shownFolder, cannot));
        if (name.empty()) break;
        const fs::path next = done / name;
        if (beforeEachStep) beforeEachStep(next);
        Descriptor here(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (here.Get() < 0 || ::fstat(here.Get(), &st) != 0) {
            const int e = errno;
            if (lastLink && (e == ENOENT || e == ENOTDIR)) return leadsNowhere(e);
            if (!last || e != ENOENT) return fail(Failure(e, shownFolder, cannot));
            road.name = name.string();  // a new file
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (last) {
                if (!S_ISREG(st.st_mode) && !anyLast) return fail(RefuseUnlessFitting(st, path, 0));
                road.name = name.string();
                break;
            }
            if (!S_ISDIR(st.st_mode)) return fail(Failure(ENOTDIR, shownFolder, cannot));
            folder = std::move(here);
            done = next;
            continue;
        }
        if (last && !throughLinks) {
            road.name = name.string();  // the link itself is replaced, never the file it leads to
            break;
        }
        if (++links > 40) {
            if (!lastLink) return fail(Failure(ELOOP, shownFolder, cannot));
            FileResult r;
            r.errorNumber = 75;
            r.message = lastLink->first.string() + " is a link that leads round in a circle to no file.";
            return fail(std::move(r));
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            struct stat holder {};
            if (::fstat(folder.Get(), &holder) != 0 || holder.st_uid != st.st_uid) {
                road.refused = ForeignLink{next, UserNameOf(st.st_uid), {}, {}};
                return fail(FileResult{});
            }
            ownersLinks.emplace_back(next, st.st_uid);
        }
        // Read from the link judged, not from its name again.
        std::string dest(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlinkat(here.Get(), "", dest.data(), dest.size());
        if (n < 0) return fail(Failure(errno, path, "Cannot write"));
        if (static_cast<std::size_t>(n) >= dest.size()) return fail(Failure(ENAMETOOLONG, path, "Cannot write"));
        dest.resize(static_cast<std::size_t>(n));
        const fs::path to(dest);
        road.linked = true;
        if (last) lastLink.emplace(next, to);
        if (to.is_absolute()) {
            done = to.root_path();
            folder = Descriptor(::open(done.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.Get() < 0) return fail(Failure(errno, shownFolder, cannot));
        }
        WalkNext(todo, to);
    }
    if (road.name.empty()) {
        struct stat st {};
        st.st_mode = S_IFDIR;
        return fail(RefuseUnlessFitting(st, path, 0));
    }
    if (!ownersLinks.empty()) {
        struct stat landing {};
        struct stat replaced {};
        if (::fstat(folder.Get(), &landing) != 0) return fail(Failure(errno, shownFolder, cannot));
        const bool replaces = ::fstatat(folder.Get(), road.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISREG(replaced.st_mode);
        if (const auto refused = RefusedOwnersLink(ownersLinks, landing.st_uid,
                                                   replaces ? std::optional<uid_t>(replaced.st_uid) : std::nullopt)) {
            road.refused = refused;
            return fail(FileResult{});
        }
    }
    road.folder = std::move(folder);
    road.folderPath = done;
    return road;
}

// A descriptor of the folder walked that can be listed, locked and synced,
// opened through the one held, so it is that folder; the one held (O_PATH)
// when the folder may be searched but not read.
int ListableFolder(const WriteRoad& road, Descriptor& listed)
{
    listed = Descriptor(::openat(road.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return listed.Get() >= 0 ? listed.Get() : road.folder.Get();
}

// A lock on a folder, held while a write creates and locks its temporary file
// (shared) or while a clean-up looks for leftovers (exclusive), so a clean-up
// never meets a temporary file that is made but not yet locked. A folder that
// cannot be locked, or that another process keeps locked, is not waited for.
class FolderLock {
public:
    FolderLock(int folder, int how, const SaveLocks& locks)
        : fd_(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_.Get() >= 0) outcome_ = TakeLock(locks, fd_.Get(), how);
    }
    bool HeldElsewhere() const { return outcome_ == LockOutcome::HeldElsewhere; }

private:
    Descriptor fd_;
    LockOutcome outcome_ = LockOutcome::NotPossible;
};

long NameMaxOf(int folder)
{
    const long n = ::fpathconf(folder, _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

// RemoveSaveLeftovers in the folder held by its descriptor; a folder another
// process keeps locked is left for a later write.
void ClearLeftoversIn(int folder, const std::string& name, const SaveLocks& locks)
{
    if (name.empty()) return;
    const std::string prefix = SaveTempPrefix(name, NameMaxOf(folder));
    // Another process that keeps the folder locked holds up no save: the
    // leftovers wait for the next write. The clean-up is not waited for at
    // all, so a folder held elsewhere costs a user action no more than the
    // one wait of its write.
    SaveLocks atOnce = locks;
    atOnce.patience = std::chrono::milliseconds(0);
    const FolderLock noWriteStarts(folder, LOCK_EX, atOnce);
    if (noWriteStarts.HeldElsewhere()) return;
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    // A folder that holds many names like the temporaries (planted, or a
    // file system that never lets go of them) costs a write no more than
    // this many looks; the rest wait for later writes.
    constexpr int kMostCandidates = 64;
    int candidates = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsSaveTempName(e->d_name, prefix)) continue;
        if (++candidates > kMostCandidates) break;
        // Judged by its name's entry alone, not opened: only a regular file of
        // this user's with no other name is opened (without following a
        // link), and removed only when no writer holds it: a write that is
        // still running keeps its file locked, a killed one has let go.
        // Opened for writing where it can be (it is the user's own file), as
        // an exclusive lock needs where locks are emulated by a network client.
        struct stat named {};
        if (::fstatat(folder, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid() || named.st_nlink != 1)
            continue;
        constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        Descriptor fd(::openat(folder, e->d_name, O_RDWR | kHow));
        if (fd.Get() < 0) fd = Descriptor(::openat(folder, e->d_name, O_RDONLY | kHow));
        if (fd.Get() < 0) continue;
        struct stat held {};
        struct stat still {};
        if (::fstat(fd.Get(), &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
            held.st_nlink == 1 && locks.tryLock(fd.Get(), LOCK_EX) == 0 &&
            ::fstatat(folder, e->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && still.st_dev == held.st_dev &&
            still.st_ino == held.st_ino)
            ::unlinkat(folder, e->d_name, 0);
    }
    ::closedir(dir);
}

// The mode bits the user's umask gives a new file (0666 less the umask),
// read without changing the umask, which other threads share.
mode_t ModeTheUmaskGives()
{
    mode_t mask = 022;
    if (FilePtr f{std::fopen("/proc/self/status", "re")}) {
        char line[256];
        while (std::fgets(line, sizeof line, f.get()))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
    }
    return 0666 & ~mask & 0777;
}

// A new file in the folder under a unique name beginning with prefix, created
// exclusively (nothing that exists there, a link least of all, is opened),
// readable and writable by its owner alone from the moment it exists, and
// locked before any clean-up of the folder can see it; -1 with errno set when
// none can be made.
int CreateTempFile(int folder, const std::string& prefix, const SaveLocks& locks, std::string& name)
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
    // Waited for a moment at most: without it the write is as whole, and only
    // a clean-up that cannot lock the folder either could meet its file early.
    const FolderLock noCleanUp(folder, LOCK_SH, locks);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string random;
        for (std::size_t i = 0; i < kTempRandomLength; ++i) random += kChars[pick(rd)];
        name = SaveTempName(prefix, random);
        const int fd =
            ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            // Held while the bytes go in, so a clean-up leaves a write that is
            // still running alone; a kill lets go of it. Nobody else can open
            // the file to hold it up; if the lock is not had at once the
            // write goes on without it.
            TakeLock(locks, fd, LOCK_EX);
            // A clean-up that could lock neither the folder nor, before us, the
            // file may have taken it: then another name.
            struct stat held {};
            struct stat named {};
            if (::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return fd;
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The write itself, every step in the folder the walk reached, by its
// descriptor; `shown` names the file in messages.
FileResult WriteInFolder(const SaveLocks& locks, const WriteRoad& road, const std::filesystem::path& shown,
                         std::string_view bytes, unsigned mostOpen, const BeforeEachName& beforeEachStep)
{
    const auto step = [&] {
        if (beforeEachStep) beforeEachStep(road.folderPath);
    };
    step();
    Descriptor listed;
    const int folder = ListableFolder(road, listed);
    const char* const name = road.name.c_str();
    struct stat targetStat {};
    const bool targetIsFile =
        ::fstatat(folder, name, &targetStat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(targetStat.st_mode);
    // A folder, a device or a FIFO put at the name since the walk is never replaced by a file.
    if (!targetIsFile && targetStat.st_mode != 0 && !S_ISLNK(targetStat.st_mode))
        return RefuseUnlessFitting(targetStat, shown, 0);
    // A folder the user may write lets a rename replace any file in it, even
    // one its mode keeps her from writing: such a file is left as it is.
    if (targetIsFile && ::faccessat(folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 && errno == EACCES)
        return FileResult{false, 70, "You may not write " + shown.string() + ", so nothing was written to it."};

    // What interrupted writes of this target left goes first, so none pile up.
    // The clean-up never waits, so the one bounded wait of a folder kept
    // locked elsewhere is the creation's: that wait is what keeps a clean-up
    // from meeting this write's file before it is locked.
    ClearLeftoversIn(folder, road.name, locks);

    step();
    std::string temp;
    errno = 0;
    Descriptor fd(CreateTempFile(folder, SaveTempPrefix(road.name, NameMaxOf(folder)), locks, temp));
    if (fd.Get() < 0) return Failure(errno ? errno : EIO, FolderOf(shown), "Cannot create a file in");
    // Removes the temporary file this write created (it was created
    // exclusively, so the name is ours and names a regular file).
    const auto failed = [&](int e, const char* what) {
        ::unlinkat(folder, temp.c_str(), 0);
        return Failure(e, shown, what);
    };
    // The new file keeps the permissions of the one it replaces; a new one gets
    // those the user's umask gives; neither more open than asked. Only the
    // owner may read the bytes until they are whole.
    const mode_t given = targetIsFile ? (targetStat.st_mode & 07777) : ModeTheUmaskGives();
    // Never set-user-id, set-group-id or sticky: a program or a folder
    // mode that another user gave the file he wrote is not taken over.
    const mode_t finalMode = given & mostOpen & 0777;
    // And its group, where the writer belongs to it, so the others sharing the
    // folder through that group can still open it; while the file is private
    // no group sees it. Elsewhere the group a new file gets is kept.
    struct stat created {};
    if (targetIsFile && ::fstat(fd.Get(), &created) == 0 && created.st_gid != targetStat.st_gid)
        (void)::fchown(fd.Get(), static_cast<uid_t>(-1), targetStat.st_gid);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno, "Cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) return failed(errno, "Cannot write");
    ::fchmod(fd.Get(), finalMode);
    step();
    // renameat replaces a link at the name itself, never the file it points
    // to. It is made while the lock is held, so the name is never seen unlocked.
    if (::renameat(folder, temp.c_str(), folder, name) != 0) return failed(errno, "Cannot replace");
    // So the rename outlives a power loss; the bytes are on disk already.
    if (listed.Get() >= 0) ::fsync(listed.Get());
    return FileResult{true, 0, {}};
}

}  // namespace

FileResult WriteFileJudged(const std::filesystem::path& to, std::string_view bytes, const WriteOptions& how)
{
    return WriteFileJudgedWith(DefaultSaveLocks(), to, bytes, how);
}

FileResult WriteFileJudgedWith(const SaveLocks& locks, const std::filesystem::path& to, std::string_view bytes,
                               const WriteOptions& how)
{
    errno = 0;
    const WriteRoad road = OpenFolderToWrite(to, how.throughOwnLinks, how.beforeEachStep);
    if (road.refused) return Refusal(*road.refused);
    if (!road.failure) return road.failure;
    const std::filesystem::path shown = road.linked ? road.folderPath / road.name : to;
    return WriteInFolder(locks, road, shown, bytes, how.mostOpen, how.beforeEachStep);
}

FileResult WriteFileSafely(const std::filesystem::path& to, std::string_view bytes)
{
    return WriteFileSafelyAtMost(to, bytes, 0777);
}

FileResult WriteFileSafelyAtMost(const std::filesystem::path& to, std::string_view bytes, unsigned mostOpen)
{
    return WriteFileSafelyWith(DefaultSaveLocks(), to, bytes, mostOpen);
}

FileResult WriteFileSafelyWith(const SaveLocks& locks, const std::filesystem::path& to, std::string_view bytes,
                               unsigned mostOpen)
{
    WriteOptions how;
    how.mostOpen = mostOpen;
    return WriteFileJudgedWith(locks, to, bytes, how);
}

void RemoveSaveLeftovers(const std::filesystem::path& target, const SaveLocks& locks)
{
    const WriteRoad road = OpenFolderToWrite(target, false, {});
    if (road.refused || !road.failure) return;
    Descriptor listed;
    ClearLeftoversIn(ListableFolder(road, listed), road.name, locks);
}

bool RemoveOwnFile(const std::filesystem::path& path, std::uint64_t device, std::uint64_t inode,
                   const BeforeEachName& beforeEachStep)
{
    const WriteRoad road = OpenFolderToWrite(path, false, beforeEachStep);
    if (road.refused || !road.failure) return false;
    if (beforeEachStep) beforeEachStep(road.folderPath);
    struct stat st {};
    return ::fstatat(road.folder.Get(), road.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid() && static_cast<std::uint64_t>(st.st_dev) == device &&
           static_cast<std::uint64_t>(st.st_ino) == inode && ::unlinkat(road.folder.Get(), road.name.c_str(), 0) == 0;
}

HeldFolder::HeldFolder(const std::filesystem::path& path)
{
    WriteRoad road = OpenFolderToWrite(path, false, {}, true);
    if (road.refused) {
        failure_ = Refusal(*road.refused);
        refused_ = road.refused;
        return;
    }
    failure_ = road.failure;
    if (!road.failure) return;
    fd_ = road.folder.Release();
    name_ = road.name;
}

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0) ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(other.fd_),
      name_(std::move(other.name_)),
      failure_(std::move(other.failure_)),
      refused_(std::move(other.refused_))
{
    other.fd_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        failure_ = std::move(other.failure_);
        refused_ = std::move(other.refused_);
        other.fd_ = -1;
    }
    return *this;
}

int HeldFolder::Open(int flags, unsigned mode) const
{
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    return ::openat(fd_, name_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool HeldFolder::Stat(struct stat& st) const
{
    return fd_ >= 0 && ::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HeldFolder::IsAtTheName(int fd) const
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && Stat(named) && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool HeldFolder::Unlink() const { return fd_ >= 0 && ::unlinkat(fd_, name_.c_str(), 0) == 0; }

FileResult ListFolderJudged(const std::filesystem::path& folder, std::vector<FolderEntry>& entries,
                            const BeforeEachName& beforeEachStep)
{
    entries.clear();
    // "projects/" names the folder projects, walked to as the last name.
    const std::filesystem::path path = folder.has_filename() ? folder : folder.parent_path();
    const WriteRoad road = OpenFolderToWrite(path, true, beforeEachStep, true, "Cannot reach");
    if (road.refused) return FileResult{false, 70, ForeignLinkText(*road.refused) + ": nothing was listed through it."};
    if (!road.failure) return road.failure;
    if (beforeEachStep) beforeEachStep(road.folderPath / road.name);
    // Opened from the folder walked, never through a link put at its name since.
    const Descriptor listed(
        ::openat(road.folder.Get(), road.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (listed.Get() < 0) return Failure(errno, path, "Cannot list");
    const int forDir = ::fcntl(listed.Get(), F_DUPFD_CLOEXEC, 0);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(forDir >= 0 ? ::fdopendir(forDir) : nullptr, ::closedir);
    if (!dir) {
        const int e = errno;
        if (forDir >= 0) ::close(forDir);
        return Failure(e, path, "Cannot list");
    }
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        // Gone since it was read: not listed.
        if (::fstatat(listed.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool regular = S_ISREG(st.st_mode);
        entries.push_back({e->d_name, regular, regular ? static_cast<std::uintmax_t>(st.st_size) : 0});
    }
    if (errno != 0) {
        const int e = errno;
        entries.clear();
        return Failure(e, path, "Cannot list");
    }
    return FileResult{true, 0, {}};
}

FileResult ResolveLinkedFile(const std::filesystem::path& path, std::filesystem::path& target)
{
    target = path;
    const LinkWalk walk = WalkLinks(path);
    if (walk.foreign) {
        FileResult r;
        r.errorNumber = 70;
        r.message = ForeignLinkText(*walk.foreign) + ": nothing was written to the file it leads to.";
        return r;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        // Written where the folder links lead, as judged, not through them again.
        if (walk.linked) target = walk.resolved;
        return FileResult{true, 0, {}};
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
        target = real;
        std::free(real);
        return FileResult{true, 0, {}};
    }
    const int e = errno;
    FileResult r;
    if (e == ELOOP) {
        r.errorNumber = 75;
        r.message = path.string() + " is a link that leads round in a circle to no file.";
        return r;
    }
    std::error_code ec;
    const std::filesystem::path dest = std::filesystem::read_symlink(path, ec);
    r.errorNumber = e == ENOENT || e == ENOTDIR ? 53 : FileErrorNumber(e);
    r.message =
        path.string() + " is a link to " + (ec ? std::string("a file") : dest.string()) + ", which cannot be found.";
    return r;
}

FileResult WriteFileThroughOwnLinks(const std::filesystem::path& path, std::string_view bytes)
{
    WriteOptions how;
    how.throughOwnLinks = true;
    return WriteFileJudged(path, bytes, how);
}

FileResult CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::string bytes;
    ReadFacts read;
    FileResult r = ReadFileNoForeignLinks(from, bytes, static_cast<std::uintmax_t>(-1), &read);
    if (!r) return r;
    return WriteFileSafelyAtMost(to, bytes, read.permissions);
}

}  // namespace quella
