#include "app/shell/options_defaults.h"

namespace quella {

const std::vector<OptionDefault>& OptionDefaultsTable()
{
    // The keys the dialog once wrote as it loaded first, then those of its close.
    static const std::vector<OptionDefault> table = {
        {"Show Explorer at Startup", "1"},
        {"Show Tips at Startup", "1"},
        {"NumberOfPreviousProjectsOnFileMenu", "8"},
        {"OpenLastProject", "0"},
        {"NewProjectsCopyAutoload", "0"},
        {"AutoSave", "1"},
        {"AutoSaveInterval", "5"},
        // The first two characters of the list item "6 (640x480)".
        {"NumOfPipesToDisplay", "6 "},
        {"Double-clicking in Explorer", "1"},
    };
    return table;
}

bool WriteOptionDefaults(ProfileAccessorBase& settings)
{
    bool ok = true;
    for (const auto& d : OptionDefaultsTable())
        ok = settings.MyWriteAppProfileString(kOptionsSection, d.key, d.value) && ok;
    return ok;
}

}  // namespace quella
