/*
 * Supplies the default clock of a report host and turns its reading into the English date and time
 * texts of the page footer.
 */
#include "reports/report_host.h"

#include <ctime>

namespace quella {

ReportClock ReportHost::Now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0.
    return ReportClock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::string LongDateText(const ReportClock& c)
{
    static constexpr const char* Days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static constexpr const char* Months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    // Day of the week by Sakamoto's rule.
    static constexpr int Offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // A month outside 1 to 12 is treated as January, which keeps both table lookups in range.
    const int month = (c.month >= 1 && c.month <= 12) ? c.month : 1;
    int y = c.year;
    // January and February count with the year before, so a leap day affects only the months after
    // it.
    if (month < 3) --y;
    // December 15, 2026: 2026 + 506 - 20 + 5 + 4 + 15 = 2536, remainder 2, Tuesday.
    const int weekday = (y + y / 4 - y / 100 + y / 400 + Offsets[month - 1] + c.day) % 7;
    return std::string(Days[(weekday + 7) % 7]) + ", " + Months[month - 1] + " " + std::to_string(c.day) + ", " +
           std::to_string(c.year);
}

std::string MediumTimeText(const ReportClock& c)
{
    int h = c.hour % 12;
    if (h == 0) h = 12;
    std::string hh = h < 10 ? "0" + std::to_string(h) : std::to_string(h);
    if (hh[0] == '0') hh.erase(0, 1);  // the leading zero is dropped
    const std::string mm = c.minute < 10 ? "0" + std::to_string(c.minute) : std::to_string(c.minute);
    return hh + ":" + mm + (c.hour < 12 ? " AM" : " PM");
}

}  // namespace quella
