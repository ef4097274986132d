// Reading a units definition file into a data object.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "units/dimso.h"
#include "units/dimso_server.h"
#include "units/line_tokenizer.h"
#include "units/unit_text.h"

namespace quella {

namespace {

namespace fs = std::filesystem;

// An existing regular file at `path`; when there is none, a file of the same name
// in another letter case in the same folder (the smallest such name, so the choice
// does not depend on the folder's order).
std::optional<fs::path> FindExistingFile(const fs::path& path)
{
    std::error_code ec;
    if (path.empty()) return std::nullopt;
    if (fs::is_regular_file(path, ec)) return path;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    if (wanted.empty()) return std::nullopt;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!EqualsNoCase(candidate, wanted)) continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(it->path(), fileEc)) continue;
        if (!best || candidate < *best) best = candidate;
    }
    if (!best) return std::nullopt;
    return path.has_parent_path() ? path.parent_path() / *best : fs::path(*best);
}

bool IsKeyword(std::string_view token, std::string_view keyword)
{
    // Only the first five characters take part, so CONVA, MULTI, GROUP and DEBUG
    // also match longer tokens, while DATA and END must stand alone.
    for (std::size_t i = 0; i < 5; ++i) {
        const char a = i < token.size() ? AsciiUpper(token[i]) : '\0';
        const char b = i < keyword.size() ? keyword[i] : '\0';
        if (a != b) return false;
        if (a == '\0') return true;
    }
    return true;
}

class Loader {
public:
    Loader(CDimsoData& data, DimsoServer::LoadState& state, std::string_view fileName, fs::path folder)
        : data_(data), state_(state), fileName_(fileName), folder_(std::move(folder))
    {}

    void Run(std::istream& in)
    {
        std::string line;
        bool first = true;
        while (std::getline(in, line)) {
            state_.lineNumber = static_cast<std::int16_t>(state_.lineNumber + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // UTF-8 mark
            first = false;
            tokens_.SetLine(line);
            if (tokens_.Count() == 0) continue;
            if (!Statement()) break;
        }
        if (state_.log.is_open()) {
            state_.log << state_.messageCount << " debug messages.\n";
            state_.log.close();
        }
    }

private:
    enum class Mode { None, Simple, Composite };

    // False at END.
    bool Statement()
    {
        const std::string keyword = tokens_.Text(1);
        const int fields = tokens_.Count() - 1;
        if (IsKeyword(keyword, "CONVA") || IsKeyword(keyword, "MULTI")) {
            const bool simple = IsKeyword(keyword, "CONVA");
            const int id = fields >= 3 ? static_cast<std::int16_t>(tokens_.Integer(4)) : -1;
            current_ = simple ? data_.CreateUnit(tokens_.Text(2), tokens_.Text(3), id)
                              : data_.CreateMultiUnit(tokens_.Text(2), tokens_.Text(3), id);
            mode_ = simple ? Mode::Simple : Mode::Composite;
        } else if (IsKeyword(keyword, "DATA")) {
            if (mode_ == Mode::Simple) SimpleData(fields);
            if (mode_ == Mode::Composite) CompositeData(fields);
        } else if (IsKeyword(keyword, "GROUP")) {
            if (mode_ == Mode::Simple) Group(fields);
        } else if (IsKeyword(keyword, "END")) {
            return false;
        } else if (IsKeyword(keyword, "DEBUG")) {
            OpenLog(fields >= 1 ? tokens_.Text(2) : std::string());
        } else {
            Message("Unrecognized keyword: " + keyword);
        }
        return true;
    }

    void SimpleData(int fields)
    {
        if (fields < 3) {
            Message("Only " + std::to_string(fields) + " entries given. 3 or 4 are required");
            return;
        }
        const double factor = tokens_.Real(4);
        const double offset = tokens_.Real(5);
        if (!CDimsoList::IsUsableFactor(factor)) {
            Message("Invalid factor: " + tokens_.Text(4));
            return;
        }
        if (!CDimsoList::IsUsableOffset(offset)) {
            Message("Invalid offset: " + tokens_.Text(5));
            return;
        }
        if (auto list = current_ ? current_->GetDimsoList(0) : nullptr)
            list->AddUnit(tokens_.Text(2), tokens_.Text(3), tokens_.Text(6), factor, offset);
    }

    void CompositeData(int fields)
    {
        for (int k = 1; k <= fields; ++k) {
            const std::string name = tokens_.Text(k + 1);
            if (!data_.AddMultiUnit(current_, name)) Message("Unknown Dimso: " + name);
        }
    }

    void Group(int fields)
    {
        auto list = current_ ? current_->GetDimsoList(0) : nullptr;
        if (!list) return;
        for (int k = 1; k <= fields; ++k) {
            const std::string symbol = tokens_.Text(k + 1);
            const int unit = list->FindUnit(symbol);
            if (unit < 0)
                Message("Unknown Group: " + symbol);
            else
                list->SetGroupUnit(k - 1, unit);
        }
    }

    // The log is a bare file name beside the units file; a name with a folder part
    // is refused, so a units file cannot write anywhere else.
    void OpenLog(std::string name)
    {
        if (state_.log.is_open()) return;
        if (name.empty()) {
            name = std::string(FileNamePart(fileName_));
            const auto dot = name.find_last_of('.');
            if (dot != std::string::npos) name.erase(dot);
            name += ".log";
        } else if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            return;
        }
        // Only a log of its own: a name ending in ".log" in the units file's folder,
        // never another file (DEBUG PIPE.DAT must not empty the pipe library), and
        // never through a link.
        auto lower = [](std::string t) {
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return t;
        };
        if (name.size() <= 4 || lower(name.substr(name.size() - 4)) != ".log") return;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(folder_ / name, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) return;
        state_.log.open(folder_ / name, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!state_.log.is_open()) return;
        state_.log << "Filename: " << fileName_ << '\n';
    }

    void Message(const std::string& text)
    {
        if (!state_.log.is_open()) return;
        state_.log << "(Line " << state_.lineNumber << ") " << text << ".\n";
        state_.messageCount = static_cast<std::int16_t>(state_.messageCount + 1);
    }

    CDimsoData& data_;
    DimsoServer::LoadState& state_;
    std::string fileName_;
    fs::path folder_;
    CLineTokenizer tokens_;
    Mode mode_ = Mode::None;
    std::shared_ptr<CDimsoUnit> current_;
};

}  // namespace

int CDimsoData::LoadFile(std::string_view fileName)
{
    ClearData();
    fileName_ = AsciiUpper(fileName);
    if (!Server()) return 1;

    std::optional<fs::path> found = FindExistingFile(fs::path(std::string(fileName)));
    if (!found && !fileName.empty()) found = FindExistingFile(Server()->PathInServerFolder(fileName));
    if (!found) return 1;
    // A units file is a few kilobytes of text; a huge file is not one and is not read.
    constexpr std::uintmax_t kMaxUnitsFileBytes = 4u * 1024u * 1024u;
    std::error_code sizeEc;
    const std::uintmax_t size = fs::file_size(*found, sizeEc);
    if (sizeEc || size > kMaxUnitsFileBytes) return 1;
    std::ifstream in(*found, std::ios::binary);
    if (!in) return 1;
    filePath_ = AsciiUpper(found->string());

    const fs::path folder = found->has_parent_path() ? found->parent_path() : fs::path(".");
    Loader(*this, Server()->Load(), fileName, folder).Run(in);
    return 0;
}

}  // namespace quella
