#pragma once
// Project files a journey starts from.

#include "journeys/journey_fixture.h"

#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "reports/report_test_support.h"

#include <filesystem>
#include <functional>

namespace quella::testing {

// A chain of three (or `pipes`) 2 in pipes from the inflow node 1 to a K 5.6
// sprinkler, with settings a run accepts, saved in that unit system after `edit`.
inline std::filesystem::path WriteRunnableChain(const std::filesystem::path& file,
                                                const std::function<void(Project&)>& edit = {}, int unitSystem = 0,
                                                int pipes = 3)
{
    WriteChain(file, pipes);
    Project p = ReadSavedProject(file);
    ProgramState s;
    SetRunnableCalculation(p.CalculationData);
    p.SystemData.DefaultKFactor = 5.6f;
    if (edit) edit(p);
    s.UnitSystem = static_cast<std::int16_t>(unitSystem);
    QuietMessageSink sink;
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok) << file;
    return file;
}

// A calculated report project of two branch lines of four heads, its pipe
// library in a folder beside it, saved in `folder` as Zoom.qlw.
inline std::filesystem::path WriteCalculatedReportProjectIn(const std::filesystem::path& folder)
{
    Project p;
    ProgramState s;
    std::filesystem::create_directories(folder / "lib");
    EXPECT_TRUE(MakeCalculatedReportProject(p, s, folder / "lib", 2, 4));
    s.InputsChanged = 0;
    QuietMessageSink sink;
    const std::filesystem::path file = folder / "Zoom.qlw";
    EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok);
    return file;
}

// The runnable chain opened with Ctrl+O as the session's first action, with
// its project data and pipe data windows open.
struct ChainJourney : Journey {
    std::filesystem::path file;

    void OpenChain(int unitSystem = 0, const std::function<void(Project&)>& edit = {})
    {
        Start();
        Main()->resize(1500, 1000);
        Settle();
        file = WriteRunnableChain(home / "KEYS.qlw", edit, unitSystem);
        Open(file);
        ASSERT_NE(FindVisible(QStringLiteral("frmGPD")), nullptr);
        ASSERT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
    }

    // The window of that form name brought up by its tool, in front.
    QWidget* Bring(const char* window, const char* tool)
    {
        Trigger(QString::fromLatin1(tool));
        QWidget* w = FindVisible(QString::fromLatin1(window));
        if (w) {
            w->activateWindow();
            Settle(5);
        }
        return w;
    }
};

// A sprinkler project of material 4 pipes typed row by row, as the network
// journeys write them: Sprinkler discharge, K 5.6 by default.
struct TypedNetwork {
    TypedNetwork()
    {
        SetNewProjectDefaults(project, state);
        project.ProjectHeader.ProgramVersion = ProgramVersionNumber();
        project.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
        project.SystemData.DefaultKFactor = 5.6f;
        project.SystemData.DefaultPipeMaterial = 4;
    }
    // The next row: a given diameter (in) and length (ft), its end K-factor text.
    PipeDataRow& Row(const char* beg, const char* end, float diameter, float length, const char* endK)
    {
        PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(++rows)];
        r.BegNode = beg;
        r.EndNode = end;
        r.BegKFactor = "None";
        r.EndKFactor = endK;
        r.Active = -1;
        r.Material = 4;
        r.MeterLoss = 0;
        r.Diameter = diameter;
        r.DiameterGiven = -1;
        r.Length = length;
        return r;
    }
    std::filesystem::path Write(const std::filesystem::path& file)
    {
        project.PipeCount = static_cast<std::int16_t>(rows);
        QuietMessageSink sink;
        EXPECT_TRUE(WriteProjectFile(project, state, file, sink).ok) << file;
        return file;
    }
    Project project;
    ProgramState state;
    int rows = 0;
};

}  // namespace quella::testing
