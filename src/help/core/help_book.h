#pragma once
// The program's help file: one HTML page a topic in the shipped help folder.
// A numbered topic is "topic-<n>.html", n being the help context a window
// stores; other pages ("contents.html", "norvane.html") are reached by name.
// The book knows each page's title and its plain text, for the index and the
// full-text search of the help window.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quella::help {

inline constexpr const char* HelpFolderName = "help";
inline constexpr const char* ContentsPage = "contents.html";
inline constexpr const char* NorvanePage = "norvane.html";

struct HelpTopic {
    int number = -1;    // -1 for a page reached by name
    std::string file;   // the page's file name in the folder
    std::string title;  // its <title>, else its file name
    std::string text;   // what it says, without markup, lower-cased
};

class HelpBook {
public:
    HelpBook() = default;
    // Reads every page of the folder; unreadable pages are left out.
    static HelpBook Read(const std::filesystem::path& folder);
    // From pages given as (file name, HTML text).
    static HelpBook FromPages(const std::vector<std::pair<std::string, std::string>>& pages);

    const std::filesystem::path& Folder() const { return folder_; }
    // The numbered topics in number order, then the named pages.
    const std::vector<HelpTopic>& Topics() const { return topics_; }
    const HelpTopic* Topic(int number) const;
    const HelpTopic* Page(std::string_view file) const;
    // Every page once, by title (the index).
    std::vector<const HelpTopic*> Index() const;
    // The pages holding every word of `words` (case-insensitive), in the
    // order of Topics(); nothing for a text without words.
    std::vector<const HelpTopic*> Search(std::string_view words) const;

    static std::string TopicFile(int number);

private:
    std::filesystem::path folder_;
    std::vector<HelpTopic> topics_;
};

// The number of a numbered page's file name; -1 for any other name.
int TopicNumberOfFile(std::string_view file);
// An HTML page's title and its text without markup (entities read, blanks run together).
std::string PageTitle(std::string_view html);
std::string PlainText(std::string_view html);

}  // namespace quella::help
