#pragma once
// List view helpers: the last visible item, the sort indicator, sort order and
// column widths kept in the settings, flat column headers.
// Keys (in the caller's section): SortOrder, SortedColumn, ColumnHeaderWidth1, 2, ...

#include <string>
#include <vector>

#include "formhelpers/profile_settings.h"

namespace quella::forms {
class ListView;
}

namespace quella::formhelpers {

// 1-based number of the last item whose top lies within the list's height, from
// the items' tops in order; the last item when none lies below (or the first
// already does); 0 for an empty list.
int LastVisibleItem(const std::vector<double>& itemTops, double listHeight);

class ListViewHandler {
public:
    explicit ListViewHandler(ProfileSettings& settings, std::string decimalChar = ".")
        : settings_(settings), dec_(std::move(decimalChar))
    {}

    int GetLastVisibleListItem(const forms::ListView& list) const;
    // The sort image on the sorted column in the list's order; 0 or a column
    // beyond the count clears every header.
    void ShowSortIndicator(forms::ListView& list, int sortedColumn) const;
    void SaveSortSettings(const forms::ListView& list, int sortedColumn, const std::string& iniPath,
                          const std::string& section);
    // Sets the list's order; returns the sorted column (1 when none is stored).
    // The caller sorts.
    int RestoreSortSettings(forms::ListView& list, const std::string& iniPath, const std::string& section);
    void SetColumnHeadersFlat(bool flat, forms::ListView& list) const;
    void RestoreColumnWidths(forms::ListView& list, const std::string& iniPath, const std::string& section);
    void SaveColumnWidths(const forms::ListView& list, const std::string& iniPath, const std::string& section);

private:
    ProfileSettings& settings_;
    std::string dec_;
};

}  // namespace quella::formhelpers
