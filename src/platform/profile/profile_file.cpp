/*
 * Reads and changes INI files as lists of physical lines, so that a change rewrites only the lines
 * it touches. A read takes a parsed snapshot from a cache that copies of a file object share, and
 * lays the edits held in a batch over it. A change is a function from old text to new text; it
 * runs at once on freshly read bytes, or is queued and run on the file when the last hold ends.
 * The cache and the batch have a mutex each, and neither is locked while a file is written.
 */
#include "platform/profile/profile_file.h"

#include "platform/files/safe_files.h"
#include "platform/profile/file_names.h"
#include "project/trim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

namespace quella {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBlanks = blanks::SpacesTabs;
// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxProfileBytes = 16u * 1024u * 1024u;

enum class LineKind { Other, Header, Key, Comment };

// One physical line of the file: its text without the line end, and the line
// end as found ("\n", "\r\n" or "" for a last line without one).
struct Line {
    std::string text;
    std::string ending;
    LineKind kind = LineKind::Other;
    std::string name;   // section name for headers, key name for keys (trimmed)
    std::string value;  // trimmed value for keys
};

// Sets kind, name and value but leaves the text alone, so joining the lines gives back the
// original bytes. A line without "=", or with nothing before it, stays Other: kept in the file,
// returned by no read.
void Classify(Line& line, bool firstLine)
{
    std::string_view t = line.text;
    // A UTF-8 byte order mark counts only at the start of the file; left in place it would hide a
    // "[" there and lose the first section.
    if (firstLine && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    t = TrimAny(t, kBlanks);
    line.kind = LineKind::Other;
    line.name.clear();
    line.value.clear();
    if (t.empty()) return;
    if (t.front() == '[') {
        t.remove_prefix(1);
        // Without a closing bracket find gives npos and substr takes the rest, so "[Main" names
        // the section Main; text after a bracket is ignored.
        const auto close = t.find(']');
        line.kind = LineKind::Header;
        line.name = std::string(TrimAny(t.substr(0, close), kBlanks));
        return;
    }
    if (t.front() == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return;
    const auto key = TrimAny(t.substr(0, eq), kBlanks);
    if (key.empty()) return;
    line.kind = LineKind::Key;
    line.name = std::string(key);
    line.value = std::string(TrimAny(t.substr(eq + 1), kBlanks));
}

// Each line keeps the end it had, so JoinLines restores the content exactly. "a\r\nb" gives "a"
// with "\r\n" and "b" with an empty end; a final line break adds no empty line.
std::vector<Line> SplitLines(const std::string& content)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            std::size_t end = nl;
            if (end > pos && content[end - 1] == '\r') {
                --end;
                line.ending = "\r\n";
            } else {
                line.ending = "\n";
            }
            line.text = content.substr(pos, end - pos);
            pos = nl + 1;
        }
        Classify(line, lines.empty());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& line : lines) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

Line MakeLine(std::string text)
{
    Line line;
    line.text = std::move(text);
    line.ending = "\n";
    Classify(line, false);
    return line;
}

// The file's bytes; nullopt when it cannot be read: missing, unreadable, not
// a regular file (a folder, a FIFO, a device) or larger than any settings file
// should be. Never throws and never waits. `info` gets what fstat told of it.
std::optional<std::string> ReadWholeFile(const fs::path& path, struct stat* info = nullptr)
{
    if (path.empty()) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. The kind of
    // file is checked afterwards on the descriptor, so the check and the read concern the same
    // file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > kMaxProfileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buf, static_cast<std::size_t>(n));
        if (content.size() > kMaxProfileBytes) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    // These times were taken before the reading, so a change made during it leaves the file with a
    // different stamp.
    if (info) *info = st;
    return content;
}

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    std::int64_t modified = 0;  // nanoseconds
    // The system sets this at each change, so it moves even when a program puts the modification
    // time back.
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp StampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::int64_t NowNanoseconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

// A file's times move in ticks of the kernel's coarse clock (a few
// milliseconds on the local file systems): a change within this while of the
// last one may keep the same times, so such a file is compared byte for byte.
constexpr std::int64_t kSettledNanoseconds = 50000000;

// The lines [begin, end) of the first section named `section`; begin is the
// header line. Returns false when there is no such section.
bool FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t& begin, std::size_t& end,
                 std::size_t from = 0)
{
    // A section runs to the next header of whatever name, or to the end of the lines. When none is
    // found, begin and end keep what they held.
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Header && FileNamesEqualNoCase(lines[i].name, section)) {
            begin = i;
            end = i + 1;
            while (end < lines.size() && lines[end].kind != LineKind::Header) ++end;
            return true;
        }
    }
    return false;
}

// Line breaks would split a line in two; a NUL would end the text early for
// any reader that takes it as a C string.
bool HasLineBreak(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool ValidSectionName(std::string_view section)
{
    return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

// Each refused form would be read back as something else: key "a=b" with value c would return as
// key a with value "b=c", a leading "[" as a header, a leading ";" as a comment.
bool ValidKeyName(std::string_view key)
{
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && key.front() != '[' &&
           key.front() != ';';
}

// Index after the last non-blank line of the section [begin, end).
std::size_t EndOfSectionContent(const std::vector<Line>& lines, std::size_t begin, std::size_t end)
{
    // Starting after the header puts new lines directly under it when the section holds only
    // blanks. For [A], x=1 and a blank, with end 3, the result is 2, so the blank stays behind the
    // new lines.
    std::size_t insertAt = begin + 1;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (!TrimAny(lines[i].text, kBlanks).empty()) insertAt = i + 1;
    }
    return insertAt;
}

// Inserts new lines at `at`, making sure the line before them is ended.
void InsertLines(std::vector<Line>& lines, std::size_t at, std::vector<Line> added)
{
    if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = "\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}

void AppendSection(std::vector<Line>& lines, std::string_view section, std::vector<Line> body)
{
    std::vector<Line> added;
    // Sets the new section off with a blank line unless the file is empty or already ends in one:
    // "[A]\nx=1" plus section B with y=2 becomes "[A]\nx=1\n\n[B]\ny=2\n".
    if (!lines.empty() && !TrimAny(lines.back().text, kBlanks).empty()) added.push_back(MakeLine(""));
    added.push_back(MakeLine("[" + std::string(section) + "]"));
    for (Line& line : body) added.push_back(std::move(line));
    InsertLines(lines, lines.size(), std::move(added));
}

// The current bytes before a change: "" for a file that does not exist yet,
// nullopt for one that exists but cannot be read, which must not be replaced.
std::optional<std::string> ReadForUpdate(const fs::path& path)
{
    if (auto content = ReadWholeFile(path)) return content;
    std::error_code ec;
    // Only a lookup that succeeds and finds nothing counts as a new file. When the lookup itself
    // fails the file may be there, so the caller gets nullopt and writes nothing.
    if (!path.empty() && !fs::exists(path, ec) && !ec) return std::string();
    return std::nullopt;
}

}  // namespace

bool WriteFileAtomically(const fs::path& requested, std::string_view bytes)
{
    if (requested.empty() || !requested.is_absolute()) return false;
    // Through a link of the user's to the file it names, keeping the link;
    // never through one another user planted.
    fs::path target;
    if (!ResolveLinkedFile(requested, target)) return false;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    // The write walks and judges the path again, by descriptor.
    return WriteFileThroughOwnLinks(requested, bytes).ok;
}

struct ProfileFile::Parsed {
    std::string bytes;
    std::vector<Line> lines;
};

// Copies of a ProfileFile reach this through a shared pointer, which is why const reads can
// refresh it; the mutex guards the other fields.
struct ProfileFile::ReadCache {
    std::mutex mutex;
    std::shared_ptr<const Parsed> parsed;
    FileStamp stamp;
    // Read long enough after its last change that any later change shows in its times.
    bool settled = false;
    int parses = 0;
};

struct ProfileBatch::Pending {
    std::vector<Edit> edits;
    ProfileWriteReporter* reporter = nullptr;
    // An edit that must be able to read the file (a write, not a removal).
    bool mustRead = false;
    // What reads see: the file as last read with the edits made on it.
    std::shared_ptr<const ProfileFile::Parsed> base;
    // How many edits the view includes. Edits are only appended, so an equal count on the same
    // base means the view is current.
    std::size_t viewEdits = 0;
    std::shared_ptr<const ProfileFile::Parsed> view;
};

// A null batch is allowed and gives a hold that does nothing. Otherwise the batch must outlive the
// hold, whose release calls into it.
ProfileBatch::Hold::Hold(ProfileBatch* batch) : batch_(batch)
{
    if (batch_) {
        std::lock_guard lock(batch_->mutex_);
        ++batch_->depth_;
    }
}

ProfileBatch::Hold& ProfileBatch::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        Release();
        batch_ = other.batch_;
        other.batch_ = nullptr;
    }
    return *this;
}

void ProfileBatch::Hold::Release()
{
    // The pointer is cleared before End runs, so a destructor that follows an explicit Release
    // does not lower the depth twice.
    if (ProfileBatch* b = std::exchange(batch_, nullptr)) b->End();
}

ProfileBatch::ProfileBatch() = default;

ProfileBatch::~ProfileBatch()
{
    std::map<fs::path, std::unique_ptr<Pending>> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(pending_);
    }
    Flush(std::move(pending));
}

void ProfileBatch::End()
{
    std::map<fs::path, std::unique_ptr<Pending>> pending;
    {
        std::lock_guard lock(mutex_);
        // Only the last hold to end takes the edits; earlier ones flush an empty map. Swapping
        // them out under the lock lets the writing and the reporter run without it: the mutex is
        // not recursive, so a WriteFailed that saved a setting through this batch would otherwise
        // deadlock.
        if (depth_ > 0 && --depth_ == 0) pending.swap(pending_);
    }
    Flush(std::move(pending));
}

// True means queued, not written; a later failure is told only to the reporter, and the first one
// given for a file is kept. One edit with mustRead makes an unreadable file count as a failure for
// the whole entry.
bool ProfileBatch::Defer(const fs::path& file, ProfileWriteReporter* reporter, Edit edit, bool mustRead)
{
    std::lock_guard lock(mutex_);
    if (depth_ == 0) return false;
    auto& p = pending_[file];
    if (!p) p = std::make_unique<Pending>();
    p->edits.push_back(std::move(edit));
    if (!p->reporter) p->reporter = reporter;
    p->mustRead = p->mustRead || mustRead;
    return true;
}

void ProfileBatch::Flush(std::map<fs::path, std::unique_ptr<Pending>> pending)
{
    for (auto& [file, p] : pending) {
        const auto report = [&, &file = file, &p = p] {
            if (p->reporter && !file.empty()) p->reporter->WriteFailed(file);
        };
        const auto content = ReadForUpdate(file);
        if (!content) {
            if (p->mustRead) report();
            continue;
        }
        std::string bytes = *content;
        bool changed = false;
        for (const Edit& edit : p->edits)
            if (auto next = edit(bytes)) {
                bytes = std::move(*next);
                changed = true;
            }
        // Edits can cancel out: "x=1" set to 2 and back to 1 gives the same bytes, and the file is
        // not touched.
        if (changed && bytes != *content && !WriteFileAtomically(file, bytes)) report();
    }
}

ProfileFile::ProfileFile(fs::path path, ProfileWriteReporter* reporter, ProfileBatch* batch)
    : path_(std::move(path)), reporter_(reporter), batch_(batch), cache_(std::make_shared<ReadCache>())
{}

int ProfileFile::ParseCount() const
{
    std::lock_guard lock(cache_->mutex);
    return cache_->parses;
}

// DiskLines lets go of the cache mutex before the batch mutex is taken, so the two are not nested.
// Edits run under the batch mutex here and must not call into the batch.
std::shared_ptr<const ProfileFile::Parsed> ProfileFile::Lines() const
{
    auto disk = DiskLines();
    if (!batch_) return disk;
    std::lock_guard lock(batch_->mutex_);
    const auto it = batch_->pending_.find(path_);
    if (it == batch_->pending_.end() || it->second->edits.empty()) return disk;
    ProfileBatch::Pending& p = *it->second;
    // DiskLines returns the same pointer while the bytes stay the same, so comparing pointers
    // tells whether the base changed. Holding the old base also keeps a new snapshot from reusing
    // its address.
    if (p.view && p.base == disk && p.viewEdits == p.edits.size()) return p.view;
    // An unreadable file counts as empty here, so a value held back for a file not yet made can
    // already be read.
    std::string bytes = disk ? disk->bytes : std::string();
    for (const ProfileBatch::Edit& edit : p.edits)
        if (auto next = edit(bytes)) bytes = std::move(*next);
    auto view = std::make_shared<Parsed>();
    view->lines = SplitLines(bytes);
    view->bytes = std::move(bytes);
    p.base = disk;
    p.viewEdits = p.edits.size();
    p.view = view;
    return view;
}

std::shared_ptr<const ProfileFile::Parsed> ProfileFile::DiskLines() const
{
    ReadCache& c = *cache_;
    std::lock_guard lock(c.mutex);
    if (c.parsed && c.settled) {
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && StampOf(st) == c.stamp) return c.parsed;
    }
    const std::int64_t before = NowNanoseconds();
    struct stat st {};
    auto content = ReadWholeFile(path_, &st);
    if (!content) {
        c.parsed.reset();
        return nullptr;
    }
    c.stamp = StampOf(st);
    // A file changed 10 ms before this read gives 10000000, not above 50000000, so the next read
    // compares the bytes again. A modification time in the future gives a negative difference and
    // stays unsettled too.
    c.settled = before - c.stamp.modified > kSettledNanoseconds;
    // The same bytes under a new stamp save the parse, and the pointer stays the one a batch view
    // compares with.
    if (c.parsed && c.parsed->bytes == *content) return c.parsed;
    auto parsed = std::make_shared<Parsed>();
    parsed->lines = SplitLines(*content);
    parsed->bytes = std::move(*content);
    ++c.parses;
    c.parsed = std::move(parsed);
    return c.parsed;
}

bool ProfileFile::Change(ProfileBatch::Edit edit, bool mustRead)
{
    // The edit is passed as a copy, because it is still needed below when Defer declines. For a
    // queued edit the true returned says nothing of the write to come.
    if (batch_ && batch_->Defer(path_, reporter_, edit, mustRead)) return true;
    // On a missing file a write starts from empty text, while a removal gets nullopt and returns
    // true below without creating anything.
    const auto content = mustRead ? ReadForUpdate(path_) : ReadWholeFile(path_);
    if (!content) {
        if (!mustRead) return true;
        ReportWriteFailure();
        return false;
    }
    const auto changed = edit(*content);
    return changed ? Store(*changed) : true;
}

bool ProfileFile::Store(const std::string& bytes) const
{
    if (WriteFileAtomically(path_, bytes)) return true;
    ReportWriteFailure();
    return false;
}

void ProfileFile::ReportWriteFailure() const
{
    if (reporter_ && !path_.empty()) reporter_->WriteFailed(path_);
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const
{
    // Holding the snapshot through the search keeps its lines alive while another thread re-reads
    // the file and replaces the cached one.
    const auto parsed = Lines();
    if (!parsed) return std::nullopt;
    const auto& lines = parsed->lines;
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindSection(lines, TrimAny(section, kBlanks), begin, end)) return std::nullopt;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key && FileNamesEqualNoCase(lines[i].name, TrimAny(key, kBlanks)))
            return lines[i].value;
    }
    return std::nullopt;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    auto value = Read(section, key);
    return value ? *value : std::string(defaultValue);
}

std::optional<std::vector<std::string>> ProfileFile::ReadSection(std::string_view section) const
{
    const auto parsed = Lines();
    if (!parsed) return std::nullopt;
    const auto& lines = parsed->lines;
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindSection(lines, TrimAny(section, kBlanks), begin, end)) return std::nullopt;
    std::vector<std::string> entries;
    for (std::size_t i = begin + 1; i < end; ++i) {
        // Comments and lines without a key are left out. Repeated keys are all listed, although
        // Read takes only the first.
        if (lines[i].kind == LineKind::Key) entries.push_back(lines[i].name + "=" + lines[i].value);
    }
    return entries;
}

bool ProfileFile::Write(std::string_view sectionIn, std::string_view keyIn, std::string_view value)
{
    // Copies rather than views, because the edit captures them and a batch may run it after the
    // caller's strings are gone.
    const std::string section(TrimAny(sectionIn, kBlanks));
    const std::string key(TrimAny(keyIn, kBlanks));
    if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(value)) return false;
    const std::string newValue(TrimAny(value, kBlanks));
    return Change(
        [section, key, newValue](const std::string& content) -> std::optional<std::string> {
            auto lines = SplitLines(content);
            std::size_t begin = 0;
            std::size_t end = 0;
            if (!FindSection(lines, section, begin, end)) {
                std::vector<Line> body;
                body.push_back(MakeLine(key + "=" + newValue));
                AppendSection(lines, section, std::move(body));
                return JoinLines(lines);
            }
            for (std::size_t i = begin + 1; i < end; ++i) {
                Line& line = lines[i];
                if (line.kind == LineKind::Key && FileNamesEqualNoCase(line.name, key)) {
                    if (line.value == newValue) return std::nullopt;  // nothing to change
                    // The name keeps the file's spelling and the line its old end: writing 4 to
                    // "size" over "Size = 3\r\n" gives "Size=4\r\n".
                    line.text = line.name + "=" + newValue;
                    line.value = newValue;
                    return JoinLines(lines);
                }
            }
            std::vector<Line> added;
            added.push_back(MakeLine(key + "=" + newValue));
            InsertLines(lines, EndOfSectionContent(lines, begin, end), std::move(added));
            return JoinLines(lines);
        },
        true);
}

bool ProfileFile::DeleteKey(std::string_view sectionIn, std::string_view keyIn)
{
    const std::string section(TrimAny(sectionIn, kBlanks));
    const std::string key(TrimAny(keyIn, kBlanks));
    return Change(
        [section, key](const std::string& content) -> std::optional<std::string> {
            auto lines = SplitLines(content);
            std::size_t begin = 0;
            std::size_t end = 0;
            if (!FindSection(lines, section, begin, end)) return std::nullopt;
            bool removed = false;
            // Going backwards, an erase does not move the lines still to be checked; with begin 0
            // and end 3 it visits 2 and 1 and stops before the header. Repeated keys go too, or
            // the next one would become the value read.
            for (std::size_t i = end; i-- > begin + 1;) {
                if (lines[i].kind == LineKind::Key && FileNamesEqualNoCase(lines[i].name, key)) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                }
            }
            return removed ? std::optional<std::string>(JoinLines(lines)) : std::nullopt;
        },
        false);
}

bool ProfileFile::DeleteSection(std::string_view sectionIn)
{
    const std::string section(TrimAny(sectionIn, kBlanks));
    return Change(
        [section](const std::string& content) -> std::optional<std::string> {
            auto lines = SplitLines(content);
            bool removed = false;
            std::size_t begin = 0;
            std::size_t end = 0;
            // Every section of that name goes, so that no later duplicate shows through.
            while (FindSection(lines, section, begin, end)) {
                // The header goes with its lines, comments and trailing blanks included, so each
                // pass shortens the list and the loop ends.
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                            lines.begin() + static_cast<std::ptrdiff_t>(end));
                removed = true;
            }
            return removed ? std::optional<std::string>(JoinLines(lines)) : std::nullopt;
        },
        false);
}

bool ProfileFile::WriteSection(std::string_view sectionIn, const std::vector<std::string>& entries)
{
    const std::string section(TrimAny(sectionIn, kBlanks));
    if (!ValidSectionName(section)) return false;
    std::vector<std::string> body;
    // Entries are checked before anything is queued or written, so one with a line break refuses
    // the whole call.
    for (const std::string& entry : entries) {
        if (HasLineBreak(entry)) return false;
        if (TrimAny(entry, kBlanks).empty()) continue;
        body.emplace_back(TrimAny(entry, kBlanks));
    }
    return Change(
        [section, body](const std::string& content) -> std::optional<std::string> {
            std::vector<Line> bodyLines;
            for (const std::string& entry : body) bodyLines.push_back(MakeLine(entry));
            auto lines = SplitLines(content);
            std::size_t begin = 0;
            std::size_t end = 0;
            if (!FindSection(lines, section, begin, end)) {
                AppendSection(lines, section, std::move(bodyLines));
            } else {
                // Blank lines after the old content stay, keeping the gap before the next section.
                const std::size_t contentEnd = EndOfSectionContent(lines, begin, end);
                // With [A], x=1, a blank and [B], and the entry y=2, begin is 0 and contentEnd is
                // 2: x=1 goes, y=2 takes its place and the blank still precedes [B]. Comments
                // within the old content go as well.
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin + 1),
                            lines.begin() + static_cast<std::ptrdiff_t>(contentEnd));
                InsertLines(lines, begin + 1, std::move(bodyLines));
            }
            return JoinLines(lines);
        },
        true);
}

}  // namespace quella
