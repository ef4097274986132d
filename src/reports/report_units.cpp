/*
 * Turns US values into display units by binding one unit object per quantity and group from the
 * units server and keeping it for later calls. Both conversions go through that cached lookup and
 * hand the value back unchanged when it yields no unit.
 */
#include "reports/report_units.h"

#include <cctype>

#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella {

DimsoReportUnits::DimsoReportUnits(std::shared_ptr<DimsoServer> server, std::shared_ptr<CDimsoData> data)
    : server_(std::move(server)), data_(std::move(data))
{}

std::shared_ptr<CDimsoUnit> DimsoReportUnits::Unit(std::string_view quantity, int group) const
{
    // Lower-cased so that spellings differing only in case share one entry.
    std::string key(quantity);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = cache_.find({key, group});
    if (it != cache_.end()) return it->second;
    std::shared_ptr<CDimsoUnit> unit;
    if (server_ && data_) {
        auto source = data_->FindUnitName(std::string(quantity));
        if (source) {
            unit = server_->NewUnit();
            unit->SetEqual(source);
            if (group >= 0) unit->SetGroup(group);
        }
    }
    // A failed lookup is kept too, as null, so an unknown quantity is searched for once per group.
    cache_[{key, group}] = unit;
    return unit;
}

double DimsoReportUnits::Convert(std::string_view quantity, std::string_view usUnit, double value, int group) const
{
    if (group == 0) return value;
    auto unit = Unit(quantity, group);
    return unit ? unit->ConvertByUnit(usUnit, value, false) : value;
}

double DimsoReportUnits::ConvertValue(std::string_view quantity, std::string_view fromUnit, std::string_view toUnit,
                                      double value) const
{
    auto unit = Unit(quantity, -1);
    return unit ? unit->Convert(fromUnit, toUnit, value) : value;
}

}  // namespace quella
