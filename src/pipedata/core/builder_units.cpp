/*
 * Keeps the last unit per selector name in a map, where a later pick overwrites the earlier one
 * and a plain refresh changes nothing.
 */
#include "pipedata/core/builder_units.h"

namespace quella::pipedata {

bool BuilderUnitNames::Remember(const std::string& selector, const std::string& unit, Moment m)
{
    if (m.unitsRefreshing && !m.savingProject && !m.unitSwitchInProgress) return false;
    units_[selector] = unit;
    return true;
}

std::string BuilderUnitNames::Find(const std::string& selector) const
{
    const auto it = units_.find(selector);
    return it == units_.end() ? std::string() : it->second;
}

}  // namespace quella::pipedata
