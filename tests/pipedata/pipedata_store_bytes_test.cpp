#include <gtest/gtest.h>

#include "pipedata/window_fixture.h"
#include "project/pipetotals.h"
#include "project/projectfile.h"

namespace quella::pipedata {
namespace {

using testing::WindowRun;

// A full network with values that no shown picture holds exactly.
void FillNetwork(Project& project)
{
    for (int i = 1; i <= MaxPipes; ++i) {
        auto& p = project.PipeDataRows[i];
        p.BegNode = std::to_string(i);
        p.EndNode = std::to_string(i + 1);
        p.BegKFactor = i % 3 == 0 ? "Dflt" : (i % 3 == 1 ? "5.6" : "0");
        p.EndKFactor = i % 5 == 0 ? "None" : "8.0";
        p.BegElevation = static_cast<float>(i) * 0.3701f;
        p.EndElevation = -static_cast<float>(i) * 0.1234f;
        p.BegPressureEstimate = static_cast<float>(i) * 0.017f;
        p.BegSprinklerArea = 130.33f;
        p.BegAreaGroup = i % 2 ? "A" : "";
        p.BegNonSprinklerFlow = static_cast<float>(i % 7) * 3.333f;
        p.Active = i % 11 == 0 ? 0 : -1;
        p.Material = static_cast<std::int16_t>(i % 13 == 0 ? 51 + i % 4 : 1 + i % 50);
        // Only the pump carries a curve.
        p.MeterLoss = p.Material == 54 && i % 2 ? -4.0f : (p.Material > 50 ? 7.77f : 0.0f);
        p.Diameter = 1.049f + static_cast<float>(i % 9) * 0.01f;
        p.DiameterGiven = i % 4 == 0 ? 0 : -1;
        p.Length = static_cast<float>(i) * 1.23456f;
        p.NonStdFittingLength = static_cast<float>(i % 5) * 0.3333f;
        p.NonStdFittingLengthWhole = 0;
        p.TotalEquivLength = p.Material > 50 ? 0 : p.Length + p.NonStdFittingLength;
        p.PipeType = static_cast<std::int16_t>(i % 11);
    }
}

TEST(PipeDataStore, EveryRowStoredWholeUnchangedKeepsTheFileBytes)
{
    for (int system : {0, 1}) {
        WindowRun run(system, 12);
        FillNetwork(run.project);
        GetTotalNumOfPipes(run.project);
        const auto before = EncodeProjectFile(run.project, run.state);
        const Project original = run.project;
        ASSERT_TRUE(before);
        auto& w = run.Open();
        for (int first = 1; first <= MaxPipes; first += w.RowsPerPage()) {
            const int start = std::min(first, MaxPipes - w.RowsPerPage() + 1);
            w.PipeScrollBar().setValue(start);
            for (int r = 1; r <= w.RowsPerPage(); ++r) w.StoreRow(r, RowColumn::WholeRow);
        }
        const auto after = EncodeProjectFile(run.project, run.state);
        ASSERT_TRUE(after);
        EXPECT_TRUE(*before == *after) << (system ? "SI" : "US");
        // Which field moved, for the first pipe that changed.
        for (int i = 1; i <= MaxPipes; ++i) {
            const auto& a = original.PipeDataRows[i];
            const auto& b = run.project.PipeDataRows[i];
            const bool same = a.BegNode == b.BegNode && a.EndNode == b.EndNode && a.BegKFactor == b.BegKFactor &&
                              a.EndKFactor == b.EndKFactor && a.BegElevation == b.BegElevation &&
                              a.EndElevation == b.EndElevation && a.BegPressureEstimate == b.BegPressureEstimate &&
                              a.BegNonSprinklerFlow == b.BegNonSprinklerFlow && a.Active == b.Active &&
                              a.Material == b.Material && a.MeterLoss == b.MeterLoss && a.Diameter == b.Diameter &&
                              a.DiameterGiven == b.DiameterGiven && a.Length == b.Length &&
                              a.NonStdFittingLength == b.NonStdFittingLength &&
                              a.NonStdFittingLengthWhole == b.NonStdFittingLengthWhole &&
                              a.TotalEquivLength == b.TotalEquivLength && a.PipeType == b.PipeType &&
                              a.StdFittings == b.StdFittings && a.FittingCounts == b.FittingCounts &&
                              a.BegAreaGroup == b.BegAreaGroup;
            ASSERT_TRUE(same) << "pipe " << i << " total " << a.TotalEquivLength << " " << b.TotalEquivLength
                              << " fit '" << a.StdFittings << "' '" << b.StdFittings << "' whole "
                              << a.NonStdFittingLengthWhole << " " << b.NonStdFittingLengthWhole << " group '"
                              << a.BegAreaGroup.str() << "' '" << b.BegAreaGroup.str() << "' K '" << a.BegKFactor.str()
                              << "' '" << b.BegKFactor.str() << "'";
        }
    }
}

}  // namespace
}  // namespace quella::pipedata
