/*
 * Turns a folder of HTML pages into a searchable book held in memory. Read loads the pages and
 * hands them to FromPages, which makes a topic of each and sorts them once; the lookups, the index
 * and the search then work on that order and change nothing. The pointers they return point into
 * the book's own topics, so they are good only while that book exists and is not assigned to.
 */
#include "help/core/help_book.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace quella::help {

namespace {

std::string Lower(std::string_view s)
{
    // Works byte by byte and keeps the length, so a position found in the lowered text is also
    // valid in the original; PageTitle and PlainText depend on that.
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The few entities our pages use.
std::string ReadEntities(std::string_view s)
{
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
    std::string out;
    // One pass, and what has been written is not read again: "&amp;lt;" becomes "&lt;" and not
    // "<". An entity that is not in the table stays as it is written.
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&') {
            for (const auto& [name, text] : kEntities) {
                if (s.substr(i, name.size()) == name) {
                    out += text;
                    i += name.size();
                    done = true;
                    break;
                }
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

std::string Collapse(std::string_view s)
{
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // The blank is only remembered here and written before the next visible character, so
            // blanks at either end vanish: "  a \n b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

HelpTopic MakeTopic(const std::string& file, std::string_view html)
{
    HelpTopic t;
    t.number = TopicNumberOfFile(file);
    t.file = file;
    t.title = PageTitle(html);
    if (t.title.empty()) t.title = file;
    // Lowered here once, so that Search can compare its lowered words with it directly. The title
    // keeps its case for display and is lowered where it is compared.
    t.text = Lower(PlainText(html));
    return t;
}

void Order(std::vector<HelpTopic>& topics)
{
    // Pages reached by name have the number -1 and would sort first by number alone, so the sign
    // is compared before it. The file name settles equal numbers: "topic-007.html" and
    // "topic-7.html" are both 7, and the first of them is the one Topic(7) returns.
    std::stable_sort(topics.begin(), topics.end(), [](const HelpTopic& a, const HelpTopic& b) {
        if ((a.number < 0) != (b.number < 0)) return a.number >= 0;
        if (a.number != b.number) return a.number < b.number;
        return a.file < b.file;
    });
}

}  // namespace

int TopicNumberOfFile(std::string_view file)
{
    constexpr std::string_view prefix = "topic-", suffix = ".html";
    // The name must be longer than prefix and suffix together (6 + 5 characters), so at least one
    // digit is left between them.
    if (file.size() <= prefix.size() + suffix.size() || file.substr(0, prefix.size()) != prefix ||
        file.substr(file.size() - suffix.size()) != suffix)
        return -1;
    const std::string_view digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    // Six digits at most keep n at 999999 or below, so the sum cannot overflow an int.
    if (digits.size() > 6) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string PageTitle(std::string_view html)
{
    const std::string lower = Lower(html);
    const std::size_t open = lower.find("<title>");
    if (open == std::string::npos) return {};
    // 7 is the length of "<title>". An opening tag with attributes is not found, and MakeTopic
    // then takes the file name as the title.
    const std::size_t from = open + 7;
    const std::size_t close = lower.find("</title>", from);
    if (close == std::string::npos) return {};
    return Collapse(ReadEntities(html.substr(from, close - from)));
}

std::string PlainText(std::string_view html)
{
    // The body only, so the title does not count twice; tags become blanks.
    const std::string lower = Lower(html);
    std::size_t from = lower.find("<body");
    from = from == std::string::npos ? 0 : lower.find('>', from);
    from = from == std::string::npos ? 0 : from + 1;
    std::string text;
    bool inTag = false;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (inTag) {
            if (c == '>') inTag = false;
            continue;
        }
        if (c == '<') {
            inTag = true;
            // The blank keeps words on both sides of a tag apart: "<p>one</p><p>two</p>" ends as
            // "one two" after Collapse.
            text += ' ';
            continue;
        }
        text += c;
    }
    // Entities are read only after the tags are gone; otherwise a "&lt;" in the text would be
    // taken for the start of a tag.
    return Collapse(ReadEntities(text));
}

HelpBook HelpBook::Read(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::string, std::string>> pages;
    std::error_code ec;
    // With the error code, a folder that is missing or cannot be opened gives a book without
    // topics instead of an exception. The order in which the folder lists its files does not
    // matter, as FromPages sorts them.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (p.extension() != ".html" || !it->is_regular_file(ec)) continue;
        std::ifstream in(p, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        pages.emplace_back(p.filename().string(), ss.str());
    }
    HelpBook book = FromPages(pages);
    book.folder_ = folder;
    return book;
}

HelpBook HelpBook::FromPages(const std::vector<std::pair<std::string, std::string>>& pages)
{
    HelpBook book;
    for (const auto& [file, html] : pages) book.topics_.push_back(MakeTopic(file, html));
    Order(book.topics_);
    return book;
}

const HelpTopic* HelpBook::Topic(int number) const
{
    // Without this test, -1 would find the first page reached by name.
    if (number < 0) return nullptr;
    for (const HelpTopic& t : topics_)
        if (t.number == number) return &t;
    return nullptr;
}

const HelpTopic* HelpBook::Page(std::string_view file) const
{
    for (const HelpTopic& t : topics_)
        if (t.file == file) return &t;
    return nullptr;
}

std::vector<const HelpTopic*> HelpBook::Index() const
{
    std::vector<const HelpTopic*> out;
    for (const HelpTopic& t : topics_) out.push_back(&t);
    // Titles that differ only in case count as equal and keep the order of Topics().
    std::stable_sort(out.begin(), out.end(),
                     [](const HelpTopic* a, const HelpTopic* b) { return Lower(a->title) < Lower(b->title); });
    return out;
}

std::vector<const HelpTopic*> HelpBook::Search(std::string_view words) const
{
    std::vector<std::string> wanted;
    std::istringstream in{Lower(words)};
    for (std::string w; in >> w;) wanted.push_back(w);
    std::vector<const HelpTopic*> out;
    // all_of is true for an empty list, so without this return a blank search would find every
    // page.
    if (wanted.empty()) return out;
    for (const HelpTopic& t : topics_) {
        const std::string title = Lower(t.title);
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
            // Words are found as parts of words too: "art" finds "start". One word may stand in
            // the title and another in the text.
            return t.text.find(w) != std::string::npos || title.find(w) != std::string::npos;
        });
        if (all) out.push_back(&t);
    }
    return out;
}

std::string HelpBook::TopicFile(int number) { return "topic-" + std::to_string(number) + ".html"; }

}  // namespace quella::help
