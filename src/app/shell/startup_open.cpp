/*
 * Decides from plain inputs what to open at start-up and opens nothing itself. The command line is
 * trimmed, checked for the project extension and resolved to a path; anything else leaves the plan
 * at NoProject. The recovery offer is set independently of that.
 */
#include "app/shell/startup_open.h"

#include "project/filecommands.h"
#include "project/numbers.h"

namespace quella {

namespace {
std::string Resolve(const std::string& name, const StartupOpenInputs& in,
                    const std::function<bool(const std::string&)>& fileExists)
{
    const std::filesystem::path p(name);
    if (p.is_absolute()) return p.lexically_normal().string();
    if (!in.workingFolder.empty()) {
        const std::string inWorking = (std::filesystem::path(in.workingFolder) / p).lexically_normal().string();
        if (fileExists(inWorking)) return inWorking;
    }
    // A bare name falls back to the projects folder without an existence check, so the path
    // returned may not exist; a name with a slash stays relative to the working folder.
    if (name.find('/') == std::string::npos) return in.projectFolder + name;
    return (std::filesystem::path(in.workingFolder) / p).lexically_normal().string();
}
}  // namespace

StartupOpenPlan DecideStartupOpen(const StartupOpenInputs& in,
                                  const std::function<bool(const std::string&)>& fileExists)
{
    StartupOpenPlan plan;
    plan.offerUntitledRecovery = in.untitledWorkingCopyExists;
    const std::string named = Trim(in.commandLine);
    if (!named.empty() && HasProjectExtension(named)) {
        plan.kind = StartupOpenPlan::Kind::OpenProject;
        plan.path = Resolve(named, in, fileExists);
    }
    return plan;
}

}  // namespace quella
