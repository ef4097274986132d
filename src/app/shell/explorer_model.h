#pragma once
// What the project explorer shows, without a window: the tree of the projects
// folder, the details of a node, the version text, the paste-name rule and
// the layout of its panes. File names are compared without regard to case in
// every rule, so JOB.QLW is treated like job.qlw.

#include "project/records.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella::explorer {

inline constexpr const char* RootKey = "NorvaneSoftware";
inline constexpr const char* RootText = "Norvane Software";
inline constexpr const char* FolderKey = "QUELLAProjects";
inline constexpr const char* ProjectKeyPrefix = "Project-";
inline constexpr int MaxListedProjects = 1001;

// Tree images: 1 project, 2 projects folder, 4 with a backup, 5 with a working copy, 6 the root.
enum Image { ProjectImage = 1, FolderImage = 2, BackupImage = 4, WorkingCopyImage = 5, RootImage = 6 };

struct TreeNode {
    std::string key;
    std::string text;
    int image = 0;
    std::string parentKey;  // "" for the root
};

// The folder's regular files (no folders, no links, no hidden files), in
// listing order, the folder reached as a write reaches it: a folder behind a
// link that no walk follows lists nothing, and `whyNot` (when given) says why
// nothing could be listed.
struct ListedFile {
    std::string name;
    std::uintmax_t size = 0;
};
std::vector<ListedFile> ListFolder(const std::filesystem::path& folder, std::string* whyNot = nullptr);

// Ends in ".qlw", in any case.
bool IsProjectName(std::string_view name);
// The characters before the first period.
std::string BaseName(std::string_view name);

// The tree: the root, the projects folder, and one node per project file of
// the listing (at most 1001) whose companion with the same base name exists
// (.bak image 4, else .tmp image 5, else .qlw image 1). Children sorted by text.
// `exists` tells whether a name exists in the folder, without regard to case.
std::vector<TreeNode> BuildTree(const std::string& projectFolder, const std::vector<ListedFile>& listing,
                                const std::function<bool(const std::string& name)>& exists);

struct DetailRow {
    std::string item;
    std::string value;
};

// The projects folder's row list: its backup, working and project files with their KB.
std::vector<DetailRow> FolderRows(const std::vector<ListedFile>& listing);
// "12KB": the size in KB rounded halves to even; "" from 32768 KB on.
std::string KilobyteText(std::uintmax_t bytes);
// The version of a header: 60121 "6.0.121", 503 "5.0.3", 501 "6.0.0"; "" for none.
std::string VersionText(const ProjectHeaderRecord& header);

// What the rows of a project node are made from.
struct ProjectFacts {
    std::string path;                           // the node's file
    std::optional<ProjectHeaderRecord> header;  // record 1, when it could be read
    std::string modified;                       // the file's date and time as text, "" when unknown
    std::optional<std::uintmax_t> size;
    bool open = false;  // it is the open project (whole paths compared)
    bool workingCopyExists = false;
};
std::vector<DetailRow> ProjectRows(const ProjectFacts& facts);
// The contact rows of the root node.
std::vector<DetailRow> RootRows();

// Paste: the answer typed for the copied project.
// A name longer than the projects folder can hold.
inline constexpr const char* NameTooLongText = "The name is too long.";

struct PasteDecision {
    enum class Kind { Nothing, Refused, Copy } kind = Kind::Nothing;
    std::string message;  // the refusal's message
    std::string target;   // the full path to copy to
    bool exists = false;  // the target exists: ask before replacing
};
PasteDecision DecidePaste(std::string_view answer, const std::string& projectFolder, const std::string& openProject,
                          const std::string& openWorkingCopy, const std::function<bool(const std::string&)>& exists);
inline constexpr const char* PastePrompt = "Please type a file name for the project you are about to paste.";
inline constexpr const char* PasteTitle = "Paste Project";

// The panes with the splitter at x (twips), x clamped to 1500 .. width - 1500.
struct PaneLayout {
    double splitter = 0;
    double treeLeft = 0, treeTop = 0, treeWidth = 0, treeHeight = 0;
    double listLeft = 0, listWidth = 0;
    double title0Width = 0, title1Left = 0, title1Width = 0;
};
struct PaneSizes {
    double windowWidth = 0;  // the inner width
    double innerHeight = 0;
    double toolbarHeight = 0;
    bool toolbarVisible = true;
    double titleTop = 0;
    double titleHeight = 0;
    double statusHeight = 0;
    bool statusVisible = true;
};
PaneLayout LayoutPanes(double x, const PaneSizes& s);

}  // namespace quella::explorer
