/*
 * Reads the sectioned help texts into memory and answers questions about their fields.
 * ParseHelpData builds the sections in file order and notes the lines it cannot place instead of
 * stopping at them. Values are kept raw: ResolveMarkers is a separate step for whoever displays
 * them. Field and section names are compared exactly, case included.
 */
#include "help/core/help_data.h"

#include <fstream>
#include <sstream>

namespace quella::help {

std::optional<std::string> HelpSection::Get(std::string_view field) const
{
    for (const auto& [f, v] : fields)
        if (f == field) return v;
    return std::nullopt;
}

std::vector<std::string> HelpSection::All(std::string_view field) const
{
    std::vector<std::string> out;
    for (const auto& [f, v] : fields)
        if (f == field) out.push_back(v);
    return out;
}

namespace {

std::vector<std::string> VariantNames(std::string_view field, bool hose, bool si)
{
    const std::string f(field);
    std::vector<std::string> names;
    // The most specific name comes first, as the callers stop at the first one that is present.
    // For SI without hose the order is "title.si", "title".
    if (hose && si) names.push_back(f + ".hose.si");
    if (si) names.push_back(f + ".si");
    if (hose) names.push_back(f + ".hose");
    names.push_back(f);
    return names;
}

}  // namespace

std::optional<std::string> HelpSection::Variant(std::string_view field, bool hose, bool si) const
{
    for (const std::string& n : VariantNames(field, hose, si))
        if (auto v = Get(n)) return v;
    return std::nullopt;
}

std::vector<std::string> HelpSection::AllVariant(std::string_view field, bool hose, bool si) const
{
    for (const std::string& n : VariantNames(field, hose, si)) {
        // The variants are not merged: a single "row.si" replaces all plain "row" values, so a
        // variant must repeat each row it wants to keep.
        std::vector<std::string> v = All(n);
        if (!v.empty()) return v;
    }
    return {};
}

const HelpSection* HelpDataFile::Find(std::string_view name) const
{
    for (const HelpSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

HelpDataFile ParseHelpData(std::string_view text)
{
    HelpDataFile file;
    int lineNo = 0;
    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so that badLines holds the true
        // line numbers of the text.
        ++lineNo;
        // Takes off the carriage return of a CR LF ending, which would otherwise end up in the
        // value and hide a closing "]" or ":".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // A repeated name starts a second section and is not joined to the first; Find then
            // returns the first.
            file.sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        } else if (const std::size_t colon = line.find(": ");
                   colon != std::string_view::npos && colon > 0 && !file.sections.empty()) {
            // The line is cut at the first ": ", so a value may hold more of them: "text: a: b" is
            // the field "text" with the value "a: b". A field before the first section has nowhere
            // to go and is a bad line.
            file.sections.back().fields.emplace_back(std::string(line.substr(0, colon)),
                                                     std::string(line.substr(colon + 2)));
        } else if (!line.empty() && line.back() == ':' && !file.sections.empty()) {
            // "field:" with nothing after it is a field with an empty value.
            file.sections.back().fields.emplace_back(std::string(line.substr(0, line.size() - 1)), std::string());
        } else {
            file.badLines.push_back(lineNo);
        }
        if (end == text.size()) break;
    }
    return file;
}

std::optional<HelpDataFile> ReadHelpDataFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return ParseHelpData(s.str());
}

std::string ResolveMarkers(std::string_view text, std::string_view decimalChar)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            if (text.substr(i, 5) == "{tab}") {
                out += '\t';
                i += 5;
                continue;
            }
            if (text.substr(i, 4) == "{br}") {
                out += "\r\n";
                i += 4;
                continue;
            }
            if (text.substr(i, 5) == "{dec}") {
                out += decimalChar;
                i += 5;
                continue;
            }
        }
        // A "{" that starts no known marker is copied as text. Inserted text is not searched
        // again: "5{dec}6" with "," gives "5,6".
        out += text[i++];
    }
    return out;
}

}  // namespace quella::help
