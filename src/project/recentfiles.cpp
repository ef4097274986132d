/*
 * Maintains the recent-files list in the settings and decides when an autosave is due. Adding a
 * path checks the stored entries for a duplicate, shifts them down, stores the new one and
 * rebuilds the menu from the settings. The count is read anew for each of these operations, so a
 * changed option takes effect without a restart. The autosave clock counts ticks and stays due
 * until Written resets it.
 */
#include "project/recentfiles.h"

#include <algorithm>
#include <cctype>

#include "project/numbers.h"

namespace quella {

namespace {

std::string Key(int i) { return "File" + std::to_string(i); }

// Serves comparison alone; the path is stored with its own upper and lower case.
std::string UpperTrimmed(std::string_view s)
{
    std::string t = Trim(s);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return t;
}

}  // namespace

void RecentFiles::ReadCount()
{
    int n = settings_.GetInteger("Options", "NumberOfPreviousProjectsOnFileMenu", DefaultRecentFileCount);
    // The Options dialog offers 1 to 20; a hand-edited value outside that is kept in range.
    count_ = std::clamp(n, 0, RecentFileTools);
}

std::string RecentFiles::Entry(int i) const
{
    if (i < 0 || i >= static_cast<int>(list_.size())) return {};
    return list_[static_cast<std::size_t>(i)];
}

void RecentFiles::AddToRecentFiles(std::string_view path)
{
    ReadCount();
    const std::string wanted = UpperTrimmed(path);
    // All entries are read before any is written, so a duplicate can end the call with the
    // settings untouched.
    std::vector<std::string> entries(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        entries[static_cast<std::size_t>(i)] = settings_.GetString("RecentFiles", Key(i), "");
        if (UpperTrimmed(entries[static_cast<std::size_t>(i)]) == wanted) return;
    }
    // With a count of 3, File2 takes the old File1 and File1 the old File0; the old File2 is lost.
    // The values come from the copy in entries, so no write can spoil a later one.
    for (int n = count_ - 1; n >= 1; --n)
        settings_.PutString("RecentFiles", Key(n), Trim(entries[static_cast<std::size_t>(n - 1)]));
    settings_.PutString("RecentFiles", Key(0), Trim(path));
    UpdateRecentFilesOnFileMenu();
}

void RecentFiles::UpdateRecentFilesOnFileMenu()
{
    ReadCount();
    list_.assign(static_cast<std::size_t>(count_) + 1, std::string());
    for (int i = 0; i < count_; ++i)
        list_[static_cast<std::size_t>(i)] = settings_.GetString("RecentFiles", Key(i), "");

    std::vector<RecentFileTool> tools(RecentFileTools);
    // Tools beyond the count are passed as well, hidden, so that entries shown earlier disappear
    // when the count shrinks.
    for (int i = 0; i < RecentFileTools; ++i) {
        RecentFileTool& t = tools[static_cast<std::size_t>(i)];
        t.name = "RecentFile" + std::to_string(i + 1);
        if (i >= count_) continue;
        const std::string entry = Trim(list_[static_cast<std::size_t>(i)]);
        // An empty entry hides its own tool, and the later ones keep their numbers.
        if (entry.empty()) continue;
        t.visible = true;
        t.caption = "&" + std::to_string(i + 1) + ": " + entry;
    }
    menu_.ShowRecentFiles(tools);
}

bool AutoSaveClock::Tick(SettingsStore& settings, bool canWrite)
{
    // The default of -1 means autosave is off when the setting is absent.
    if (settings.GetInteger("Options", "AutoSave", -1) != 1) return false;
    // A hand-edited interval that is no number is taken as the default.
    const std::string text = Trim(settings.GetString("Options", "AutoSaveInterval", "5"));
    int n = 5;
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+')) {
        const auto v = ToInteger(RoundHalfEven(Val(text)));
        n = v ? *v : 5;
    }
    // 0 or less would save at every tick, more than 999 is out of the box's range.
    if (n < 1 || n > 999) n = 5;
    // With n = 5, four ticks raise the count from 0 to 4 and the fifth is due. The count then
    // stays put, so a write postponed by canWrite is due again at the next tick.
    if (tickCount_ < n - 1) {
        ++tickCount_;
        return false;
    }
    return canWrite;
}

}  // namespace quella
