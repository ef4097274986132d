#pragma once
// The settings access the placement and list view helpers need: text values by
// file, section and key. The program hands in an adapter over its settings
// accessor; tests use MemoryProfileSettings.

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace quella::formhelpers {

class ProfileSettings {
public:
    virtual ~ProfileSettings() = default;
    // nullopt when the key is absent.
    virtual std::optional<std::string> read(const std::string& file, const std::string& section,
                                            const std::string& key) = 0;
    virtual void write(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) = 0;
};

class MemoryProfileSettings : public ProfileSettings {
public:
    std::optional<std::string> read(const std::string& file, const std::string& section,
                                    const std::string& key) override
    {
        auto it = values_.find({file, section, key});
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& file, const std::string& section, const std::string& key,
               const std::string& value) override
    {
        values_[{file, section, key}] = value;
    }
    bool has(const std::string& file, const std::string& section, const std::string& key) const
    {
        return values_.count({file, section, key}) != 0;
    }

private:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

}  // namespace quella::formhelpers
