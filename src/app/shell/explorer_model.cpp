/*
 * Turns a projects folder into what an explorer window can display, with no window code of its
 * own. ListFolder reads the folder into ListedFile records; BuildTree and FolderRows both work
 * from such a listing, the first for tree nodes, the second for name and size rows. Project
 * details come from facts the caller has already gathered, and a paste is only decided here, the
 * copying being left to the caller. Nothing is kept between calls.
 */
#include "app/shell/explorer_model.h"

#include "platform/files/safe_files.h"
#include "project/numbers.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quella::explorer {

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string_view s)
{
    std::string t(s);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}
bool EndsWithNoCase(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == Lower(tail);
}
}  // namespace

std::vector<ListedFile> ListFolder(const fs::path& folder, std::string* whyNot)
{
    std::vector<ListedFile> out;
    // Cleared up front, so a text in it afterwards means the listing failed; an empty folder path
    // returns no files and no reason.
    if (whyNot) whyNot->clear();
    if (folder.empty()) return out;
    std::vector<FolderEntry> entries;
    if (const FileResult r = ListFolderJudged(folder, entries); !r) {
        if (whyNot) *whyNot = r.message;
        return out;
    }
    for (FolderEntry& e : entries) {
        // Links are not listed: a project is a file of the folder itself.
        if (e.name.front() == '.' || !e.regularFile) continue;
        out.push_back({std::move(e.name), e.size});
    }
    return out;
}

bool IsProjectName(std::string_view name) { return EndsWithNoCase(Trim(name), ".qlw"); }

std::string BaseName(std::string_view name)
{
    // Cuts at the first period, not the last: job.v2.qlw gives job, and .qlw gives an empty
    // string, which DecidePaste relies on to refuse it.
    const auto dot = name.find('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::vector<TreeNode> BuildTree(const std::string& projectFolder, const std::vector<ListedFile>& listing,
                                const std::function<bool(const std::string& name)>& exists)
{
    std::vector<TreeNode> nodes;
    nodes.push_back({RootKey, RootText, RootImage, ""});
    nodes.push_back({FolderKey, Trim(projectFolder), FolderImage, RootKey});
    std::vector<std::string> kept;
    for (const ListedFile& f : listing) {
        // The cap counts project names before their companions are checked, so names dropped below
        // still use up a place.
        if (static_cast<int>(kept.size()) >= MaxListedProjects) break;
        if (IsProjectName(f.name)) kept.push_back(f.name);
    }
    std::vector<TreeNode> projects;
    for (const std::string& name : kept) {
        const std::string base = BaseName(name);
        // 0 means no companion was found and the name gets no node. The tests run in order of
        // precedence: with both job.bak and job.tmp present, job.qlw shows the backup image.
        int image = 0;
        if (exists(base + ".bak"))
            image = BackupImage;
        else if (exists(base + ".tmp"))
            image = WorkingCopyImage;
        else if (exists(base + ".qlw"))
            image = ProjectImage;
        if (image) projects.push_back({ProjectKeyPrefix + name, name, image, FolderKey});
    }
    std::stable_sort(projects.begin(), projects.end(),
                     [](const TreeNode& a, const TreeNode& b) { return Lower(a.text) < Lower(b.text); });
    nodes.insert(nodes.end(), projects.begin(), projects.end());
    return nodes;
}

std::string KilobyteText(std::uintmax_t bytes)
{
    const double kb = RoundHalfEven(static_cast<double>(bytes) / 1024.0);
    // Tested after rounding: 33553920 bytes is 32767.5 KB, rounds to the even 32768 and so gives
    // no text, while 2560 bytes is 2.5 KB and gives 2KB.
    if (kb >= 32768) return {};
    return std::to_string(static_cast<long long>(kb)) + "KB";
}

std::vector<DetailRow> FolderRows(const std::vector<ListedFile>& listing)
{
    std::vector<DetailRow> rows;
    for (const ListedFile& f : listing) {
        const std::string lower = Lower(f.name);
        if (lower.find(".bak") != std::string::npos || lower.find(".tmp") != std::string::npos ||
            lower.find(".qlw") != std::string::npos)
            rows.push_back({f.name, KilobyteText(f.size)});
    }
    return rows;
}

std::string VersionText(const ProjectHeaderRecord& header)
{
    if (header.ProgramVersion == 0) return {};
    std::int64_t v = header.ProgramVersion;
    // A version whose digits do not start with 6 gives way to OldProgramVersion; there 501 is
    // shown as 600, hence 6.0.0.
    if (std::to_string(v).front() != '6') {
        v = header.OldProgramVersion;
        if (v == 501) v = 600;
    }
    const std::string digits = std::to_string(v);
    if (digits.size() < 3 || digits.front() == '-') return digits;
    return digits.substr(0, 1) + "." + digits.substr(1, 1) + "." + digits.substr(2);
}

std::vector<DetailRow> ProjectRows(const ProjectFacts& f)
{
    std::vector<DetailRow> rows;
    rows.push_back({"Filename:", f.path});
    rows.push_back({"Title:", f.header ? f.header->Title.trimmed() : ""});
    rows.push_back({"Designed by:", f.header ? f.header->DesignedBy.trimmed() : ""});
    rows.push_back({"Date:", f.header ? f.header->Date.trimmed() : ""});
    rows.push_back({"QUELLA Version No:", f.header ? VersionText(*f.header) : ""});
    rows.push_back({"Modified:", f.modified});
    rows.push_back({"Size:", f.size ? std::to_string(*f.size) + " bytes" : ""});
    rows.push_back({"Status:", f.open ? "Open" : "Not Open"});
    rows.push_back({"TMP File Exists:", f.workingCopyExists ? "Yes" : "No"});
    return rows;
}

std::vector<DetailRow> RootRows()
{
    return {{"Address:", "1 Hydrant Way"},
            {"City:", "Springfield"},
            {"Technical Support:", "(555) 010-2600"},
            {"Fax:", "(555) 010-2601"}};
}

PasteDecision DecidePaste(std::string_view answerIn, const std::string& projectFolder, const std::string& openProject,
                          const std::string& openWorkingCopy, const std::function<bool(const std::string&)>& exists)
{
    PasteDecision d;
    const std::string answer = Trim(answerIn);
    if (answer.empty()) return d;
    // A name only: nothing is ever written outside the projects folder.
    if (answer.find('/') != std::string::npos || answer.find('\\') != std::string::npos ||
        answer.find("..") != std::string::npos) {
        d.kind = PasteDecision::Kind::Refused;
        d.message = "Your filename cannot contain a folder name.";
        return d;
    }
    std::string name;
    // Tested before the period rule, so a typed job.qlw passes, job gets the extension added and
    // job.txt is refused.
    if (IsProjectName(answer))
        name = answer;
    else if (answer.find('.') != std::string::npos) {
        d.kind = PasteDecision::Kind::Refused;
        d.message = "Your filename cannot contain a period.";
        return d;
    } else
        name = answer + ".qlw";
    // A name that is only the extension would make a hidden file without a name.
    if (Trim(BaseName(name)).empty()) {
        d.kind = PasteDecision::Kind::Refused;
        d.message = "Your filename cannot contain a period.";
        return d;
    }
    long nameMax = ::pathconf(projectFolder.empty() ? "." : projectFolder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both on failure and when there is no limit; 255 bytes then stands in. The
    // length compared includes the extension.
    if (nameMax <= 0) nameMax = 255;
    if (name.size() > static_cast<std::size_t>(nameMax)) {
        d.kind = PasteDecision::Kind::Refused;
        d.message = NameTooLongText;
        return d;
    }
    // Plain joining, so projectFolder must already end in a slash. Unlike in BuildTree, the
    // callback here receives this full path, not a bare name.
    const std::string target = projectFolder + name;
    if (target == openProject || (!openWorkingCopy.empty() && target == openWorkingCopy)) {
        d.kind = PasteDecision::Kind::Refused;
        d.message = "The open project cannot be replaced.";
        return d;
    }
    d.kind = PasteDecision::Kind::Copy;
    d.target = target;
    d.exists = exists(target);
    return d;
}

PaneLayout LayoutPanes(double x, const PaneSizes& s)
{
    if (x < 1500) x = 1500;
    // Applied last, so in a window narrower than 3000 this limit wins over the left one.
    if (x > s.windowWidth - 1500) x = s.windowWidth - 1500;
    PaneLayout l;
    l.splitter = x;
    l.treeWidth = x;
    // With x 3000 in a 10000 wide window the list starts at 3040, is 6860 wide and ends at 9900;
    // its title sits 20 further in on each side, from 3060 to 9880.
    l.listLeft = x + 40;
    l.listWidth = s.windowWidth - (l.treeWidth + 140);
    l.title0Width = l.treeWidth;
    l.title1Left = l.listLeft + 20;
    l.title1Width = l.listWidth - 40;
    l.treeTop = s.toolbarVisible ? s.toolbarHeight + s.titleHeight : s.titleHeight;
    l.treeHeight = s.innerHeight - (s.titleTop + s.titleHeight + (s.statusVisible ? s.statusHeight : 0));
    return l;
}

}  // namespace quella::explorer
