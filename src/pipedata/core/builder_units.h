#pragma once
// The units last picked on the selectors of the tree and grid builder tabs, by
// selector name. Kept for the program's run (not in the project): the builder
// tabs read them when they load and store.
#include <map>
#include <string>

namespace quella::pipedata {

class BuilderUnitNames {
public:
    // The flags of the moment a builder selector changed its unit.
    struct Moment {
        bool savingProject = false;
        bool unitSwitchInProgress = false;
        bool unitsRefreshing = false;
    };
    // Remembers the unit unless the program refreshes units outside a save or
    // a unit system switch; true when it was remembered.
    bool Remember(const std::string& selector, const std::string& unit, Moment moment);
    // The remembered unit, empty when there is none.
    std::string Find(const std::string& selector) const;
    void Clear() { units_.clear(); }

private:
    std::map<std::string, std::string> units_;
};

}  // namespace quella::pipedata
