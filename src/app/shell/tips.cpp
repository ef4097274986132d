/*
 * Loads tips from a text file, one per line, and picks one by a random number. The pick in
 * current_ counts from 1, so CurrentText subtracts 1 to index tips_. While HasCurrentTip is false,
 * the text is empty.
 */
#include "app/shell/tips.h"

#include <cmath>
#include <fstream>

namespace quella {

std::string TipsFileMissingText()
{
    return std::string("That the ") + kTipsFileName + " file was not found? " + "\r\n\r\n" +
           "Create a text file named " + kTipsFileName + " using NotePad with 1 tip per line. " +
           "Then place it in the same directory as the application. ";
}

bool TipList::LoadTips(const std::filesystem::path& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    // A tips file is a page of text; a huge file is not one and is not read.
    constexpr std::uintmax_t kMaxTipsFileBytes = 1024u * 1024u;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxTipsFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode leaves the carriage return of a CRLF line in place, so it is cut here; blank
        // lines still count as tips.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        tips_.push_back(line);
    }
    return true;
}

void TipList::ShowRandomTip(double r)
{
    if (tips_.empty()) return;
    if (r < 0) r = 0;
    const int n = static_cast<int>(tips_.size());
    // With four tips, 0.5 gives floor(3) = 3, and 1.0 gives 5, which the next line brings down to
    // 4.
    int pick = static_cast<int>(std::floor(r * n + 1));
    if (pick > n) pick = n;
    current_ = pick;
}

const std::string& TipList::CurrentText() const
{
    static const std::string none;
    return HasCurrentTip() ? tips_[static_cast<std::size_t>(current_ - 1)] : none;
}

}  // namespace quella
