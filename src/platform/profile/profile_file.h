#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella {

class ProfileWriteReporter;

// Writes of settings files held back while one user action runs (a start, a
// window closing, Exit): each file changed is written once, when the last
// hold ends, so a folder that another user keeps locked costs one wait per
// action rather than one per setting. Reads through the batch see the changes
// held back. At the end the changes are made again on the file as it is then,
// so what another process wrote meanwhile stays.
class ProfileBatch {
public:
    class Hold {
    public:
        Hold() = default;
        explicit Hold(ProfileBatch* batch);
        Hold(Hold&& other) noexcept : batch_(other.batch_) { other.batch_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }
        // Ends this hold now; the last one to end writes what was held back.
        void Release();

    private:
        ProfileBatch* batch_ = nullptr;
    };

    ProfileBatch();
    // Writes what is still held back.
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    [[nodiscard]] Hold Begin() { return Hold(this); }

    // The changes of one file: its text before, changed (nullopt when the
    // change changes nothing).
    using Edit = std::function<std::optional<std::string>(const std::string&)>;
    struct Pending;

private:
    friend class ProfileFile;
    void End();
    // False when no hold is open: the caller writes at once.
    bool Defer(const std::filesystem::path& file, ProfileWriteReporter* reporter, Edit edit, bool mustRead);
    void Flush(std::map<std::filesystem::path, std::unique_ptr<Pending>> pending);

    std::mutex mutex_;
    int depth_ = 0;
    std::map<std::filesystem::path, std::unique_ptr<Pending>> pending_;
};

// Told when a settings file could not be written (a folder in its place, no
// permission, a full disk), so the program can say so; the write itself has
// changed nothing.
class ProfileWriteReporter {
public:
    virtual ~ProfileWriteReporter() = default;
    virtual void WriteFailed(const std::filesystem::path& file) = 0;
};

// One profile (INI) file on disk, read and written the way the program's
// settings code expects of private profile files:
// - "[Section]" lines and "key=value" lines; section and key names match
//   without regard to case and the first occurrence wins;
// - blanks around names and values are not part of them; a value is otherwise
//   kept as written (no quoting rules, no comment stripping after the value);
// - lines starting with ";" are comments;
// - UTF-8 text, LF or CRLF line ends read; lines written by us end in LF, and
//   lines we do not change keep their bytes.
// The file is parsed once and kept; every read looks at the file's identity,
// size and times first and parses it again only when it changed, so writes by
// another instance or process are seen at once (a file read just after a change
// is compared byte for byte, finer than its times tell). Copies of
// a ProfileFile share what was read. A write goes to a temporary file in the
// same folder that is renamed over the old one, so a crash cannot leave a
// half-written file. A write that cannot be made changes nothing and returns false.
class ProfileFile {
public:
    // A file that cannot be read (missing, not a regular file, unreadable)
    // reads as empty; a write that cannot be made is told to the reporter.
    // Writes go through the batch, when one is given and holding.
    explicit ProfileFile(std::filesystem::path path, ProfileWriteReporter* reporter = nullptr,
                         ProfileBatch* batch = nullptr);

    const std::filesystem::path& Path() const { return path_; }
    ProfileWriteReporter* Reporter() const { return reporter_; }
    ProfileBatch* Batch() const { return batch_; }
    // How many times the file's text was parsed (what a read costs).
    int ParseCount() const;

    // The stored value; nullopt when the file, the section or the key is missing.
    // A key present with an empty value gives "".
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // The section's lines in file order, each "key=value" with the blanks around
    // the name and the value removed; nullopt when the section is missing.
    std::optional<std::vector<std::string>> ReadSection(std::string_view section) const;

    // Sets the value, creating the file, the section and the key as needed.
    // An existing key is replaced in place; a new key goes after the last line
    // of its section; a new section goes at the end of the file.
    // Names or values that would break the line structure (line breaks, "=" in a
    // key, "]" in a section name, empty names) are refused.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key from its section. Removing an absent key leaves the file untouched.
    bool DeleteKey(std::string_view section, std::string_view key);

    // Removes the section with all its lines. An absent section leaves the file untouched.
    bool DeleteSection(std::string_view section);

    // Replaces the section's lines by `entries` ("key=value" each; empty ones are
    // skipped), creating the section when it is missing.
    bool WriteSection(std::string_view section, const std::vector<std::string>& entries);

    struct Parsed;
    struct ReadCache;

private:
    // Applies the edit to the file now, or through a holding batch at its end.
    // A file that exists but cannot be read is never replaced; when mustRead,
    // that is a failed write, told to the reporter.
    bool Change(ProfileBatch::Edit edit, bool mustRead);
    bool Store(const std::string& bytes) const;
    void ReportWriteFailure() const;
    // The file's lines as they are now, with what a batch holds back; null
    // when it cannot be read and nothing is held back.
    std::shared_ptr<const Parsed> Lines() const;
    std::shared_ptr<const Parsed> DiskLines() const;

    std::filesystem::path path_;
    ProfileWriteReporter* reporter_ = nullptr;
    ProfileBatch* batch_ = nullptr;
    std::shared_ptr<ReadCache> cache_;
};

// Writes `bytes` to `target` through a temporary file in the same folder that
// is flushed to disk and renamed over the target. Creates missing parent
// folders. Refuses an empty or relative path: every settings file of the
// program lives in a known absolute folder, and a relative name means that
// folder was not known.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quella
