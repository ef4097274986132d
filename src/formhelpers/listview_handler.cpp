/*
 * Saves and restores a list view's sort order, sorted column and column widths through the
 * settings object, and works out the last item in view. Saving and restoring build the same keys,
 * so a change on one side must be made on the other too. Numbers pass as text with dec_ as the
 * decimal character, and a value that is absent or can't be parsed leaves the list as it was.
 */
#include "formhelpers/listview_handler.h"

#include "platform/forms/views.h"
#include "project/numbers.h"

namespace quella::formhelpers {

int LastVisibleItem(const std::vector<double>& tops, double height)
{
    int n = 0;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        // Because i counts from 0, the index of the first item beyond the height is also the
        // 1-based number of the item before it: tops 0, 300, 600 and height 500 stop at i = 2, so
        // item 2 is the last in view.
        if (tops[i] > height) {
            n = static_cast<int>(i);  // the item's index - 1
            break;
        }
    }
    // Zero means the loop found nothing or stopped at the first item.
    if (n == 0) n = static_cast<int>(tops.size());
    return n;
}

int ListViewHandler::GetLastVisibleListItem(const forms::ListView& list) const
{
    std::vector<double> tops;
    for (int i = 1; i <= list.ItemCount(); ++i) tops.push_back(list.ItemTop(i));
    return LastVisibleItem(tops, list.Height());
}

void ListViewHandler::ShowSortIndicator(forms::ListView& list, int sortedColumn) const
{
    list.setSortIndicator(sortedColumn >= 1 && sortedColumn <= list.ColumnCount() ? sortedColumn : 0, list.SortOrder());
}

void ListViewHandler::SaveSortSettings(const forms::ListView& list, int sortedColumn, const std::string& iniPath,
                                       const std::string& section)
{
    settings_.write(iniPath, section, "SortOrder", std::to_string(list.SortOrder()));
    settings_.write(iniPath, section, "SortedColumn", std::to_string(sortedColumn));
}

int ListViewHandler::RestoreSortSettings(forms::ListView& list, const std::string& iniPath, const std::string& section)
{
    if (auto v = settings_.read(iniPath, section, "SortOrder")) {
        if (auto n = ParseLocaleNumber(*v, dec_)) list.setSortOrder(static_cast<int>(*n));
    }
    int column = 1;
    if (auto v = settings_.read(iniPath, section, "SortedColumn")) {
        if (auto n = ParseLocaleNumber(*v, dec_)) column = static_cast<int>(*n);
    }
    // Not checked against the column count here; ShowSortIndicator turns a column out of range
    // into 0.
    return column;
}

void ListViewHandler::SetColumnHeadersFlat(bool flat, forms::ListView& list) const { list.setHeadersFlat(flat); }

void ListViewHandler::RestoreColumnWidths(forms::ListView& list, const std::string& iniPath, const std::string& section)
{
    for (int n = 1; n <= list.ColumnCount(); ++n) {
        auto v = settings_.read(iniPath, section, "ColumnHeaderWidth" + std::to_string(n));
        if (!v) continue;
        if (auto w = ParseLocaleNumber(*v, dec_)) list.setColumnWidth(n, *w);
    }
}

void ListViewHandler::SaveColumnWidths(const forms::ListView& list, const std::string& iniPath,
                                       const std::string& section)
{
    for (int n = 1; n <= list.ColumnCount(); ++n)
        settings_.write(iniPath, section, "ColumnHeaderWidth" + std::to_string(n),
                        SingleToText(static_cast<float>(list.ColumnWidth(n)), dec_));
}

}  // namespace quella::formhelpers
