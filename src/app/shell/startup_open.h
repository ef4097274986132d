#pragma once
// What the main window opens while it loads, and whether a new project follows.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quella {

struct StartupOpenPlan {
    enum class Kind {
        OpenProject,  // open `path` directly, without a dialog
        NoProject,    // nothing named: the project tools are disabled
    };
    Kind kind = Kind::NoProject;
    std::string path;
    // The untitled working copy left by a run that did not end normally is
    // offered for recovery before anything else opens.
    bool offerUntitledRecovery = false;
};

struct StartupOpenInputs {
    std::string commandLine;    // the argument, blanks around it ignored
    std::string workingFolder;  // where a relative command-line name is looked for first
    std::string projectFolder;  // ends in "/"
    bool untitledWorkingCopyExists = false;
};

// A left untitled working copy is offered first, whatever else opens; a
// project file named on the command line then opens directly. Only names
// ending in ".qlw" (any case) count as projects.
StartupOpenPlan DecideStartupOpen(const StartupOpenInputs& in,
                                  const std::function<bool(const std::string&)>& fileExists);

// After the load: File New runs only when no project is open and [Options]
// OpenLastProject is 1, the box "Start a new project upon opening program".
inline bool ShouldStartNewProject(bool projectOpen, int openLastProject)
{
    return !projectOpen && openLastProject == 1;
}

}  // namespace quella
