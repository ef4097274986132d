#pragma once
// The field help topics of the text pop-up, read from FIELDHELP.TXT: each
// section names its keys, a title, a width class and a text, with variants for
// hose projects (".hose") and the SI unit system (".si"); "like: <key>" takes
// the texts of another topic.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/core/help_data.h"
#include "help/core/help_layout.h"

namespace quella::help {

inline constexpr const char* FieldHelpFileName = "FIELDHELP.TXT";
inline constexpr const char* HelpListsFileName = "HELPLISTS.TXT";
inline constexpr const char* NoHelpText = "No help is available for this field.";

// What a text varies with.
struct HelpWording {
    bool hose = false;  // the project's discharge word is "Hose"
    bool si = false;    // UnitSystem other than 0
    std::string decimalChar = ".";
};

struct TextTopic {
    std::string title;
    WidthClass width = WidthClass::Third;
    std::string text;
};

class TopicCatalogue {
public:
    TopicCatalogue() = default;
    explicit TopicCatalogue(HelpDataFile file) : file_(std::move(file)) {}

    // The topic of a key (exact, case-sensitive), or nullopt.
    std::optional<TextTopic> Find(std::string_view key, const HelpWording& wording) const;
    // Every key of every topic.
    std::vector<std::string> Keys() const;
    bool empty() const { return file_.sections.empty(); }

private:
    const HelpSection* SectionOf(std::string_view key) const;
    HelpDataFile file_;
};

// The keys the asking windows send to the text pop-up and to the list pop-up.
const std::vector<std::string_view>& TextWindowKeys();
const std::vector<std::string_view>& ListWindowKeys();
bool IsListKey(std::string_view key);

// The ten pipe-row keys whose text pop-up gives the focus back to the row's field.
bool TextTopicGivesFocusBack(std::string_view key);

}  // namespace quella::help
