// The engine tables the composition root has rebuilt after each Global Edit
// step, on a real pipe data window.
#include "app/windows/pipe_data_link.h"

#include <gtest/gtest.h>

#include "pipedata/global_edit_tab.h"
#include "pipedata/window_fixture.h"

namespace quella {
namespace {

using pipedata::testing::Pump;

struct GlobalEditRun : pipedata::testing::WindowRun {
    pipedata::GlobalEditTab& OpenTab()
    {
        InitFieldAttributes(fieldAttributes);
        settings.MyWriteAppProfileString("Options", "ConfirmPipeDeletion", "0");
        pipedata::PipeDataContext c = Context();
        c.links.rebuildEngineTables = EngineTablesRebuild(project, state, dialogs, folder.Path());
        window = std::make_unique<pipedata::PipeDataWindow>(c);
        Open();
        window->SwitchTab(1);
        Pump();
        return window->GlobalEdit();
    }
    void Step(const char* button, const char* from = nullptr, const char* to = nullptr)
    {
        pipedata::GlobalEditTab& tab = window->GlobalEdit();
        if (from) {
            tab.Option("optGlobalEditPipeNode").setValue(true);
            tab.Box("txtGlobalEditPipeNodeFrom").setText(from);
            tab.Box("txtGlobalEditPipeNodeTo").setText(to);
        } else {
            tab.Option("optGlobalEditAllPipes").setValue(true);
        }
        tab.Button(button).Click();
    }
};

TEST(EngineTablesRebuild, EachGlobalEditStepLeavesTheTablesAsTheRecordsStand)
{
    GlobalEditRun run;
    run.AddPipes(3);  // 10-20, 20-30, 30-40
    run.OpenTab();
    ASSERT_EQ(run.project.NodeCount, 0);

    run.Step("cmdPipeDuplicate");
    ASSERT_EQ(run.dialogs.messageTexts().back(), "3 pipes duplicated");
    EXPECT_EQ(run.project.NodeCount, 8);
    EXPECT_EQ(run.project.CalcPipeCount, 6);

    // The duplicates deleted again from the end.
    run.Step("cmdPipeDelete", "50", "80");
    ASSERT_EQ(run.dialogs.messageTexts().back(), "3 pipes deleted");
    EXPECT_EQ(run.project.NodeCount, 4);
    EXPECT_EQ(run.project.CalcPipeCount, 3);

    // The first pipe deleted leaves a free slot before used ones: the tables
    // keep what they held.
    run.Step("cmdPipeDelete", "10", "10");
    ASSERT_EQ(run.dialogs.messageTexts().back(), "1 pipes deleted");
    EXPECT_EQ(run.project.NodeCount, 4);
    EXPECT_EQ(run.project.CalcPipeCount, 3);
}

}  // namespace
}  // namespace quella
