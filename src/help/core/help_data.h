#pragma once
// The help texts shipped in data/ (FIELDHELP.TXT, HELPLISTS.TXT) are UTF-8
// files of sections: a line "[name]" starts a section, each "field: value" line
// adds one value to it (a field may repeat; the order is kept), lines starting
// with "#" and empty lines are skipped. A value is taken as written after ": ",
// trailing blanks included; in it "{tab}", "{br}" (a line break) and "{dec}"
// (the decimal character) are markers the reader resolves.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella::help {

struct HelpSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;

    // The first value of a field, or nullopt.
    std::optional<std::string> Get(std::string_view field) const;
    // Every value of a field, in file order.
    std::vector<std::string> All(std::string_view field) const;
    // The first value of the variant that fits: "<field>.hose.si", "<field>.si",
    // "<field>.hose", then "<field>", each tried only where it applies.
    std::optional<std::string> Variant(std::string_view field, bool hose, bool si) const;
    std::vector<std::string> AllVariant(std::string_view field, bool hose, bool si) const;
};

struct HelpDataFile {
    std::vector<HelpSection> sections;
    // Lines that are neither a section, a field nor a comment (1-based line numbers).
    std::vector<int> badLines;

    const HelpSection* Find(std::string_view name) const;
};

HelpDataFile ParseHelpData(std::string_view text);
// Reads a file; nullopt when it cannot be read.
std::optional<HelpDataFile> ReadHelpDataFile(const std::string& path);

// Resolves the markers: "{tab}" a tab, "{br}" carriage return and line feed,
// "{dec}" the decimal character.
std::string ResolveMarkers(std::string_view text, std::string_view decimalChar);

}  // namespace quella::help
