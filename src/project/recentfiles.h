#pragma once
// The recent-files list of the File menu and the autosave timer's bookkeeping.
// The list lives in [RecentFiles] File0, File1, ... of the program INI file
// (File0 the newest); the menu shows entry n - 1 as tool "RecentFile<n>".
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "project/settingsstore.h"

namespace quella {

inline constexpr int RecentFileTools = 20;  // RecentFile1 .. RecentFile20 on the File band
inline constexpr int DefaultRecentFileCount = 8;

// One tool of the File band as the menu should show it.
struct RecentFileTool {
    std::string name;  // "RecentFile1" .. "RecentFile20"
    bool visible = false;
    std::string caption;  // "&1: /home/x/Plant.qlw"; empty when hidden
};

// Where the rebuilt entries go: the main window's toolbar control.
class RecentFilesMenu {
public:
    virtual ~RecentFilesMenu() = default;
    // All 20 tools in order; the toolbar recalculates its layout afterwards.
    virtual void ShowRecentFiles(const std::vector<RecentFileTool>& tools) = 0;
};

class RecentFiles {
public:
    RecentFiles(SettingsStore& settings, RecentFilesMenu& menu) : settings_(settings), menu_(menu) {}

    // Puts the path at the top of the list, the others move down one and the
    // oldest falls out. A path already in the list (compared trimmed and without
    // regard to case) keeps its place and nothing is rewritten.
    void AddToRecentFiles(std::string_view path);

    // Reads the count and the entries from the settings and shows them.
    void UpdateRecentFilesOnFileMenu();

    // [Options] NumberOfPreviousProjectsOnFileMenu, default 8, at most 20.
    int RecentFileCount() const { return count_; }
    // Entry i (0 the newest) as last read; empty beyond the count.
    std::string Entry(int i) const;

private:
    void ReadCount();

    SettingsStore& settings_;
    RecentFilesMenu& menu_;
    int count_ = DefaultRecentFileCount;
    std::vector<std::string> list_;
};

// The autosave timer fires once a minute; [Options] AutoSaveInterval counts
// minutes, as the Options dialog says.
inline constexpr int AutoSaveTimerIntervalMs = 60000;

class AutoSaveClock {
public:
    // One timer tick. Settings are read anew every time. Returns true when the
    // working copy is due to be written now; `canWrite` false (no project open or
    // a command running) postpones a due write to the next tick. Off ([Options]
    // AutoSave other than exactly 1) counts nothing.
    bool Tick(SettingsStore& settings, bool canWrite);

    // Called after the write that Tick asked for.
    void Written() { tickCount_ = 0; }

    int TickCount() const { return tickCount_; }

private:
    int tickCount_ = 0;
};

}  // namespace quella
