#pragma once
// What the main window opens while it loads, and whether a new project follows.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quella {

struct StartupOpenPlan {
    enum class Kind {
        OpenProject,           // open `path` directly, without a dialog
        OfferUntitledRecovery, // the untitled working copy is offered for recovery
        NoProject,             // nothing to open: the project tools are disabled
    };
    Kind kind = Kind::NoProject;
    std::string path;
};

struct StartupOpenInputs {
    std::string commandLine;         // the argument, blanks around it ignored
    std::string workingFolder;       // where a relative command-line name is looked for first
    std::string projectFolder;       // ends in "/"
    int openLastProject = 0;         // [Options] OpenLastProject
    std::string lastOpened;          // [RecentFiles] LastOpened
    bool untitledWorkingCopyExists = false;
};

// A project file named on the command line opens directly; else, with
// OpenLastProject non-zero, the last project when it still exists; else a left
// untitled working copy is offered; else nothing opens. Only names ending in
// ".qlw" (any case) count as projects.
StartupOpenPlan DecideStartupOpen(const StartupOpenInputs& in,
                                  const std::function<bool(const std::string&)>& fileExists);

// After the load: File New runs only when no project is open and OpenLastProject is 1.
inline bool ShouldStartNewProject(bool projectOpen, int openLastProject)
{
    return !projectOpen && openLastProject == 1;
}

}  // namespace quella
