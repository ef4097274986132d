#pragma once
// Whole files as the program reads and writes them: bounded reads, writes that
// leave a file either its old self or the new bytes, copies, and the links on
// the way that a read or write follows or refuses. Plain C++ over POSIX.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace quella {

// Outcome of a file operation. errorNumber carries the file error numbers the
// windows show: 53 file not found, 61 disk full or damaged, 70 permission
// denied, 75 path or file access error, 76 path not found.
struct FileResult {
    bool ok = false;
    int errorNumber = 0;
    std::string message;  // why it failed, in words a user can act on
    explicit operator bool() const { return ok; }
};

// The error number for a C library errno value.
int FileErrorNumber(int errnoValue);

// The file of that name in the folder, found without regard to case by the
// folder's judged listing (FindEntryIgnoringCase): an existing file wins
// ("Pipe.Dat" for "PIPE.DAT"); otherwise folder/name as spelled.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name);

// Whether the path names a regular file (links followed) of at most maxBytes.
// A folder, a FIFO, a device or a link to one is refused at once without being
// opened, and so is a file longer than the format it should hold can be; the
// message says which, naming the path.
FileResult CheckFileToRead(const std::filesystem::path& path, std::uintmax_t maxBytes);

// The whole file, or as much of it as maxBytes allows, walked to and opened
// as ReadFileNoForeignLinks walks (a link it would not follow is refused the
// same way). False with errorNumber set when it cannot be opened or read, or
// is not a regular file (nothing ever waits on a FIFO or reads a device).
FileResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                         std::size_t maxBytes = static_cast<std::size_t>(-1));

// Writes a whole file so that the target is either its old self or the new
// bytes: they go to a new file created exclusively under a unique name beside
// the target (SaveTempName; never through a link planted there), are flushed
// to disk and renamed over the target, which is then a regular file. The file
// keeps the mode of the one it replaces; a new file gets the mode the user's
// umask gives. Leftovers of interrupted writes of the target go first
// (RemoveSaveLeftovers). errorNumber 61 for a full or damaged disk; the message
// names the path and the reason.
FileResult WriteFileSafely(const std::filesystem::path& to, std::string_view bytes);
// The same, the file never more open than mostOpen (permission bits, 0777 for
// no limit): a copy of a private file stays private whatever the umask or the
// mode of the file it replaces.
FileResult WriteFileSafelyAtMost(const std::filesystem::path& to, std::string_view bytes, unsigned mostOpen);
// Copies a file the same way, never more open than the file it copies, read
// as ReadFileNoForeignLinks reads it.
FileResult CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);
// The permission bits of a file (through links); 0777 when it cannot be told.
unsigned FilePermissions(const std::filesystem::path& path);
// The fixed temporary name that older versions of the writer used.
std::filesystem::path SafeCopyTempPath(const std::filesystem::path& to);
// The most bytes a file name can have in that folder (255 when it cannot be told).
long FileNameMaxIn(const std::filesystem::path& folder);
// How many bytes a temporary name has after its prefix: six random letters or
// digits, "-", and eight hex digits that check the rest.
inline constexpr std::size_t SaveTempSuffixBytes = 15;
// How the temporary names of a write of targetName begin, in a folder whose
// names can have at most nameMax bytes: "<name>.saving-" when that and the
// suffix fit, else the name's first whole characters, "~", eight hex digits of
// the whole name, and ".saving-".
std::string SaveTempPrefix(const std::string& targetName, long nameMax);
// One temporary name: the prefix, the six random letters or digits, and the
// check of both, which no name a person gives a file has by chance.
std::string SaveTempName(const std::string& prefix, std::string_view random);
// Removes what interrupted writes of the target left beside it: files whose
// names check as its temporary names, only regular files of this user's with
// no other name that no running write holds, never through a link. A write
// creates and locks its file while a clean-up of the folder waits.
void RemoveSaveLeftovers(const std::filesystem::path& target);

// The user's name, or "user <uid>" for an id no account has.
std::string UserNameOf(unsigned uid);

// A link on the way to a path (the file itself or a folder above it) that
// another user made: neither the user, nor root, nor the owner of the folder
// that holds it, as the kernel asks of links in shared sticky folders. Such a
// link could have been put there to turn a read or a write onto a file of the
// user's, so no road follows it.
struct ForeignLink {
    std::filesystem::path link;  // as it is reached, links before it resolved
    std::string maker;           // the user name, or "user <uid>"
    std::string fileOwner;       // on a read through the folder owner's link: whose the file it leads to is
    std::string folderOwner;     // on a write through it: whose the folder it leads into is
};
// The first such link, or nullopt when every link on the way is followed.
std::optional<ForeignLink> FindForeignLink(const std::filesystem::path& path);
// "<link> is a link made by <maker>, who is neither you nor the owner of its folder, so it is not followed";
// for a read through a folder owner's link to a file not his (ReadFileNoForeignLinks):
// "<link> is a link made by <maker>, the owner of its folder, to a file that is not his but <owner>'s, so it is
// not followed".
// for a write through a folder owner's link to no file of his in a folder not his: as for the read, or for a
// new file "<link> is a link made by <maker>, the owner of its folder, into a folder that is not his but
// <owner>'s, so it is not followed".
std::string ForeignLinkText(const ForeignLink& link);

// What a read learnt of the file it read.
struct ReadFacts {
    unsigned permissions = 0777;  // its permission bits
    bool linkRefused = false;     // refused for a link on the way (error 70, the link named)
    bool judgedUnfit = false;     // refused as no file or too long a file (error 75), not for a system error
};
// Called with each name on the way, as the read is about to open it (tests
// swap a file or a folder for a link at that moment).
using BeforeEachName = std::function<void(const std::filesystem::path&)>;
// The whole of a regular file of at most maxBytes, judged and read as one: the
// path is walked a name at a time, each folder opened by descriptor and the
// last name opened without following a link, so the file read is the file the
// walk judged, whatever is renamed over a name meanwhile. A link on the way is
// followed when it is the user's own or root's, or its folder owner's when the
// file it leads to is his too: a folder's owner may turn writes in his own
// folder, but not a read onto a file he could not read himself. Refused with
// error 70 and ForeignLinkText + ": nothing was read through it." for any
// other link; a folder, FIFO, device or longer file as CheckFileToRead refuses
// it, none of them opened.
FileResult ReadFileNoForeignLinks(const std::filesystem::path& path, std::string& bytes, std::uintmax_t maxBytes,
                                  ReadFacts* facts = nullptr, const BeforeEachName& beforeEachName = {});
// The first link on the way that ReadFileNoForeignLinks would not follow;
// nullopt when it would follow every one (or the file is not there).
std::optional<ForeignLink> FindForeignLinkToRead(const std::filesystem::path& path);

// How a write walks to its file (WriteFileJudged).
struct WriteOptions {
    unsigned mostOpen = 0777;      // permission bits the file may have at most
    bool throughOwnLinks = false;  // a link at the name is followed (and stays), not replaced
    // Called with each name on the way as the walk is about to open it, and
    // with the folder reached before each step the write takes in it (tests
    // swap a folder for a link at that moment).
    BeforeEachName beforeEachStep;
};
// The one road of every write: the path is walked as ReadFileNoForeignLinks
// walks it, judging each link (the user's own and root's are followed, the
// folder owner's into a folder of his or to a file of his, any other refused
// with error 70 and ForeignLinkText + ": nothing was written to the file it
// leads to."), and the folder reached is kept by its descriptor: leftovers are
// cleared and the temporary file created in it exclusively without following
// a link, given its mode and group, flushed and renamed over the name, all by
// that descriptor, so the file written is in the folder judged or nothing is
// written. Otherwise as WriteFileSafely.
FileResult WriteFileJudged(const std::filesystem::path& to, std::string_view bytes, const WriteOptions& how);
// Removes the file at path when it is still the regular file of the user's
// (device, inode) a write left there, reached as a write reaches it.
// beforeEachStep as a write's, the last step before the removal.
bool RemoveOwnFile(const std::filesystem::path& path, std::uint64_t device, std::uint64_t inode,
                   const BeforeEachName& beforeEachStep = {});

// A folder reached as a write reaches it (WriteFileJudged's walk, every link
// on the way judged), held by its descriptor, with the last name of the path:
// each step on that name (open, create, test, remove) is taken against the
// descriptor, so it lands in the folder judged whatever is renamed over a
// name on the way meanwhile. Whatever is at the last name is not judged: it
// may be nothing, a link (never followed) or anything else.
class HeldFolder {
public:
    HeldFolder() = default;
    explicit HeldFolder(const std::filesystem::path& path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;

    bool Held() const { return fd_ >= 0; }
    // Why the folder was not reached (a link refused, a folder missing).
    const FileResult& Failure() const { return failure_; }
    // The link on the way that the walk did not follow, when that was why.
    const std::optional<ForeignLink>& Refused() const { return refused_; }
    const std::string& Name() const { return name_; }
    // openat of the name, never following a link; -1 with errno set.
    int Open(int flags, unsigned mode = 0) const;
    // What is at the name, a link itself; false when nothing is.
    bool Stat(struct stat& st) const;
    // The file open on fd is the one at the name.
    bool IsAtTheName(int fd) const;
    // Removes what is at the name (never a folder).
    bool Unlink() const;

private:
    int fd_ = -1;
    std::string name_;
    FileResult failure_;
    std::optional<ForeignLink> refused_;
};

// One name in a listed folder, judged as it is (a link is never followed).
struct FolderEntry {
    std::string name;
    bool regularFile = false;  // a link, even to a file, is not
    std::uintmax_t size = 0;   // a regular file's bytes
};
// The names in a folder reached as a write reaches it (WriteFileJudged's
// walk, every link on the way judged, one at the folder's own name too),
// read from the folder's descriptor, so the folder listed is the folder
// judged whatever is renamed over a name on the way meanwhile. "." and ".."
// are left out. False, with entries empty, when the folder was not reached or
// cannot be read: a link refused with error 70 and ForeignLinkText +
// ": nothing was listed through it.". beforeEachStep as a write's, the last
// step before the folder is opened.
FileResult ListFolderJudged(const std::filesystem::path& folder, std::vector<FolderEntry>& entries,
                            const BeforeEachName& beforeEachStep = {});
// The entry of that name in the folder, in any case (ASCII letters), as
// ListFolderJudged lists it: the name spelled as asked wins, else the first
// in name order; nullopt when there is none or the folder cannot be listed
// (a link on the way refused).
std::optional<FolderEntry> FindEntryIgnoringCase(const std::filesystem::path& folder, std::string_view name);

// Where a write of a file that may be a symbolic link lands: the path itself
// when no link is on its way, else the file the links lead to (so the link
// stays and the file it names gets the bytes). False, saying why, when a link
// on the way (a folder's too) is another user's, a folder owner's that a
// write does not follow (WriteFileJudged), or the link leads to nothing.
FileResult ResolveLinkedFile(const std::filesystem::path& path, std::filesystem::path& target);
// WriteFileJudged to where ResolveLinkedFile leads, in one walk: a file the user reached
// through a link of the user's own (a library shared with a team, say) gets
// the bytes and the link stays, instead of a new file of the user's replacing
// the link. A link another user planted is refused, writing nothing.
FileResult WriteFileThroughOwnLinks(const std::filesystem::path& path, std::string_view bytes);

// How a whole file is written: WriteFileSafely, or a stand-in in tests.
using FileWriter = std::function<FileResult(const std::filesystem::path&, std::string_view)>;

}  // namespace quella
