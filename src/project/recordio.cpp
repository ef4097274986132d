#include "project/recordio.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "project/textcodec.h"

namespace quella {

// ---- RecordWriter ----------------------------------------------------------

void RecordWriter::PutUnsigned(std::uint64_t v, std::size_t n)
{
    if (overflow_ || pos_ + n > buf_.size()) {
        overflow_ = true;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) buf_[pos_ + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    pos_ += n;
}

void RecordWriter::operator()(float v) { PutUnsigned(std::bit_cast<std::uint32_t>(v), 4); }

void RecordWriter::operator()(double v) { PutUnsigned(std::bit_cast<std::uint64_t>(v), 8); }

void RecordWriter::PutBytes(const char* p, std::size_t n)
{
    if (overflow_ || pos_ + n > buf_.size()) {
        overflow_ = true;
        return;
    }
    std::memcpy(buf_.data() + pos_, p, n);
    pos_ += n;
}

void RecordWriter::operator()(const std::string& utf8)
{
    const std::string bytes = Utf8ToCp1252(utf8);
    if (bytes.size() > 0x7FFF) {
        overflow_ = true;
        return;
    }
    PutUnsigned(bytes.size(), 2);
    PutBytes(bytes.data(), bytes.size());
}

// ---- RecordReader ----------------------------------------------------------

bool RecordReader::Take(std::size_t n)
{
    if (!ok_ || n > rec_.size() - pos_) {
        ok_ = false;
        return false;
    }
    pos_ += n;
    return true;
}

std::uint64_t RecordReader::GetUnsigned(std::size_t n)
{
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(rec_[pos_ - n + i])) << (8 * i);
    return v;
}

void RecordReader::operator()(float& v) { v = std::bit_cast<float>(static_cast<std::uint32_t>(GetUnsigned(4))); }

void RecordReader::operator()(double& v) { v = std::bit_cast<double>(GetUnsigned(8)); }

void RecordReader::operator()(std::string& utf8)
{
    std::int16_t len = 0;
    (*this)(len);
    if (!ok_) return;
    if (len < 0) {
        ok_ = false;
        return;
    }
    const auto n = static_cast<std::size_t>(len);
    if (!Take(n)) return;
    utf8 = Cp1252ToUtf8(rec_.substr(pos_ - n, n));
}

// ---- Files -------------------------------------------------------------------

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
    case ETXTBSY:
        return 70;
    case ENOENT:
    case ENOTDIR:
        return 76;
    default:
        return 75;
    }
}

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name)
{
    namespace fs = std::filesystem;
    const fs::path exact = folder / fs::path(std::string(name));
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string want = lower(std::string(name));
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == want) return it->path();
    }
    return exact;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FileResult Failure(int errnoValue, const std::filesystem::path& path, const char* what)
{
    FileResult r;
    r.ok = false;
    r.errorNumber = FileErrorNumber(errnoValue);
    r.message = std::string(what) + " " + path.string() + ": " + std::generic_category().message(errnoValue);
    return r;
}

}  // namespace

FileResult CheckFileToRead(const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        FileResult r = Failure(errno ? errno : ENOENT, path, "Cannot open");
        if (r.errorNumber == 76) r.errorNumber = 53;
        return r;
    }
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

FileResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    errno = 0;
    // Opened without waiting, so a FIFO cannot hold the program; only a regular
    // file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FileResult r = Failure(errno ? errno : ENOENT, path, "Cannot open");
        if (r.errorNumber == 76) r.errorNumber = 53;  // the folder may exist; the file does not
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        FileResult r;
        r.errorNumber = 75;
        r.message = path.string() + (S_ISDIR(st.st_mode) ? " is a folder, not a file." : " is not a regular file.");
        return r;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr f(::fdopen(fd, "rb"));
    if (!f) {
        ::close(fd);
        return Failure(errno ? errno : EIO, path, "Cannot open");
    }
    char buf[65536];
    while (bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buf, maxBytes - bytes.size());
        const std::size_t got = std::fread(buf, 1, want, f.get());
        bytes.append(buf, got);
        if (got < want) {
            if (std::ferror(f.get())) return Failure(errno ? errno : EIO, path, "Cannot read");
            break;
        }
    }
    return FileResult{true, 0, {}};
}

std::filesystem::path SafeCopyTempPath(const std::filesystem::path& to)
{
    std::filesystem::path p = to;
    p += ".saving";
    return p;
}

namespace {

// Removes the temporary file this write created (it was created exclusively,
// so the name is ours and names a regular file).
void RemoveOwnTemp(const std::string& temp) { ::unlink(temp.c_str()); }

FileResult WriteFailure(int e, const std::string& temp, const std::filesystem::path& to, const char* what)
{
    RemoveOwnTemp(temp);
    return Failure(e, to, what);
}

// Flushes a folder's entries, so a rename in it outlives a power loss.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileResult WriteFileSafely(const std::filesystem::path& to, std::string_view bytes)
{
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    errno = 0;
    struct stat targetStat {};
    const bool targetExists = ::lstat(to.c_str(), &targetStat) == 0;
    const bool targetIsFile = targetExists && S_ISREG(targetStat.st_mode);
    // A folder, a device or a FIFO is never replaced by a file.
    if (targetExists && !targetIsFile && !S_ISLNK(targetStat.st_mode)) {
        FileResult r;
        r.errorNumber = 75;
        r.message = to.string() + (S_ISDIR(targetStat.st_mode) ? " is a folder, not a file." : " is not a regular file.");
        return r;
    }

    // A leftover of an interrupted write of ours under the fixed name goes, but
    // only a regular file: a link planted there is neither followed nor removed.
    const std::filesystem::path leftover = SafeCopyTempPath(to);
    struct stat leftoverStat {};
    if (::lstat(leftover.c_str(), &leftoverStat) == 0 && S_ISREG(leftoverStat.st_mode)) ::unlink(leftover.c_str());

    // A new file under a unique name, created exclusively: nothing that already
    // exists there, a link least of all, is opened.
    std::string temp = (folder / (to.filename().string() + ".saving-XXXXXX")).string();
    errno = 0;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Failure(errno ? errno : EIO, folder, "Cannot create a file in");
    // The new file keeps the permissions of the one it replaces, or the usual ones.
    ::fchmod(fd, targetIsFile ? (targetStat.st_mode & 07777) : 0644);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return WriteFailure(e, temp, to, "Cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int e = errno;
        ::close(fd);
        return WriteFailure(e, temp, to, "Cannot write");
    }
    if (::close(fd) != 0) return WriteFailure(errno, temp, to, "Cannot write");
    // rename replaces a link at the target itself, never the file it points to.
    if (::rename(temp.c_str(), to.c_str()) != 0) return WriteFailure(errno, temp, to, "Cannot replace");
    SyncFolder(folder);
    return FileResult{true, 0, {}};
}

FileResult CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::string bytes;
    FileResult r = ReadWholeFile(from, bytes);
    if (!r) return r;
    return WriteFileSafely(to, bytes);
}

}  // namespace quella
