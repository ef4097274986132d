#pragma once
// The tips of the day: one tip per line of TIPOFDAY.TXT, an empty line included.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quella {

inline constexpr const char* kTipsFileName = "TIPOFDAY.TXT";

// What the tip window shows when the file is missing.
std::string TipsFileMissingText();

class TipList {
public:
    // Appends every line of the file in order; false (and the list unchanged)
    // when the path is empty or names no file.
    bool LoadTips(const std::filesystem::path& path);

    const std::vector<std::string>& Tips() const { return tips_; }
    // 1-based number of the tip shown; 0 before one was drawn.
    int CurrentTip() const { return current_; }
    // The whole part of r * n + 1 for r in [0, 1): each tip equally likely.
    // Does nothing with an empty list.
    void ShowRandomTip(double r);
    // The current tip's text; nullopt-like empty flag when none is drawn.
    bool HasCurrentTip() const { return current_ >= 1 && current_ <= static_cast<int>(tips_.size()); }
    const std::string& CurrentText() const;

private:
    std::vector<std::string> tips_;
    int current_ = 0;
};

}  // namespace quella
