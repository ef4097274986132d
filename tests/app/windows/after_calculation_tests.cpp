// The run flags belong to one project: File New, Open and Close start the next
// one with none failed, cancelled, on a pump curve or sizing.
#include "app_fixture.h"

#include "project/messagesink.h"
#include "project/projectfile.h"

#include <gtest/gtest.h>

#include <functional>

namespace quella {
namespace {

using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

TEST(RunFlags, NewOpenAndCloseStartTheNextProjectWithoutThem)
{
    TempFolder root;
    ProgramRun run(root);
    run.main->Show();
    Pump();
    const auto file = root / "GIVEN.qlw";
    {
        Project p;
        ProgramState s;
        SetNewProjectDefaults(p, s);
        p.PipeDataRows[1].BegNode = "1";
        p.PipeDataRows[1].EndNode = "2";
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(p, s, file, sink));
    }
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"File New", [&] { run.main->Files().FileNew(); }},
        {"File Open", [&] { run.main->Files().OpenDroppedFiles({file.string()}); }},
        {"File Close", [&] { run.main->Files().FileClose(); }},
    };
    for (const Command& c : commands) {
        ProgramState& s = run.state;
        s.AutoSizeRequested = -1;
        s.PumpCurveActive = -1;
        s.CalculationError = 1;
        s.CalculationCancelled = 1;
        run.dialogs.queueMessage(MsgResult::No);  // a save question of the project before
        c.run();
        Pump();
        EXPECT_EQ(s.AutoSizeRequested, 0) << c.name;
        EXPECT_EQ(s.PumpCurveActive, 0) << c.name;
        EXPECT_EQ(s.CalculationError, 0) << c.name;
        EXPECT_EQ(s.CalculationCancelled, 0) << c.name;
    }
}

}  // namespace
}  // namespace quella
