// Runs the project file reader on arbitrary bytes. Beyond "no crash" it checks
// the reader's promise: a refused file leaves the open project exactly as it
// was, and an accepted one can be written again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "project/projectfile.h"

namespace {

struct Baseline {
    quella::Project project;
    quella::ProgramState state;
    std::string bytes;

    Baseline()
    {
        quella::SetNewProjectDefaults(project, state);
        project.ProjectHeader.Title = "Open project";
        project.PipeCount = 1;
        project.PipeDataRows[1].BegNode = "1";
        project.PipeDataRows[1].EndNode = "2";
        state.UnitSystem = 1;
        bytes = *quella::EncodeProjectFile(project, state);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Baseline base;
    // The open project lives across inputs; a refused file must leave it as it
    // is, so it is only put back after a file was read.
    static quella::Project project = base.project;
    quella::ProgramState state = base.state;
    // Half the inputs read as a template, which skips the engine's tables.
    state.LoadingTemplate = (size % 2) ? -1 : 0;
    quella::QuietMessageSink quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quella::FileResult r = quella::ReadProjectFileBytes(project, state, bytes, "fuzz.qlw", quiet);

    if (!r.ok) {
        state.LoadingTemplate = base.state.LoadingTemplate;
        const auto after = quella::EncodeProjectFile(project, state);
        if (!after || *after != base.bytes || state.UnitSystem != base.state.UnitSystem) {
            std::fprintf(stderr, "a refused file changed the project\n");
            std::abort();
        }
        return 0;
    }
    std::string reason;
    if (!quella::EncodeProjectFile(project, state, &reason)) {
        std::fprintf(stderr, "an accepted file cannot be written again: %s\n", reason.c_str());
        std::abort();
    }
    project = base.project;
    return 0;
}
