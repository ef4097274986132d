/*
 * Checks that showing the pipes and storing them back loses nothing, once in US and once in SI
 * units. A filled project is encoded, the window pages through the pipes and stores each row
 * whole, and the project is encoded again; the two byte images must match. A field by field
 * comparison with a copy of the original project then names the first pipe that changed.
 */
#include <gtest/gtest.h>

#include "pipedata/window_fixture.h"
#include "project/pipetotals.h"
#include "project/projectfile.h"

namespace quella::pipedata {
namespace {

using testing::WindowRun;

TEST(PipeDataStore, EveryRowStoredWholeUnchangedKeepsTheFileBytes)
{
    for (int system : {0, 1}) {
        WindowRun run(system, 12);
        testing::FillFullNetwork(run.project);
        // Runs before the first encoding, so that whatever it updates in the project is in both
        // images.
        GetTotalNumOfPipes(run.project);
        const auto before = EncodeProjectFile(run.project, run.state);
        const Project original = run.project;
        ASSERT_TRUE(before);
        auto& w = run.Open();
        for (int first = 1; first <= MaxPipes; first += w.RowsPerPage()) {
            // The last page is pulled back to stay within the pipes: with 12 rows and 1000 pipes,
            // 997 becomes 989, and pipes 989 to 996 are stored twice.
            const int start = std::min(first, MaxPipes - w.RowsPerPage() + 1);
            w.PipeScrollBar().setValue(start);
            for (int r = 1; r <= w.RowsPerPage(); ++r) w.StoreRow(r, RowColumn::WholeRow);
        }
        const auto after = EncodeProjectFile(run.project, run.state);
        ASSERT_TRUE(after);
        // An EXPECT lets the test go on after a mismatch, so the loop below can still name the
        // pipe.
        EXPECT_TRUE(*before == *after) << (system ? "SI" : "US");
        // Which field moved, for the first pipe that changed.
        for (int i = 1; i <= MaxPipes; ++i) {
            const auto& a = original.PipeDataRows[i];
            const auto& b = run.project.PipeDataRows[i];
            const bool same =
                a.BegNode == b.BegNode && a.EndNode == b.EndNode && a.BegKFactor == b.BegKFactor &&
                a.EndKFactor == b.EndKFactor && a.BegElevation == b.BegElevation && a.EndElevation == b.EndElevation &&
                a.BegPressureEstimate == b.BegPressureEstimate && a.BegNonSprinklerFlow == b.BegNonSprinklerFlow &&
                a.Active == b.Active && a.Material == b.Material && a.MeterLoss == b.MeterLoss &&
                a.Diameter == b.Diameter && a.DiameterGiven == b.DiameterGiven && a.Length == b.Length &&
                a.NonStdFittingLength == b.NonStdFittingLength &&
                a.NonStdFittingLengthWhole == b.NonStdFittingLengthWhole && a.TotalEquivLength == b.TotalEquivLength &&
                a.PipeType == b.PipeType && a.StdFittings == b.StdFittings && a.FittingCounts == b.FittingCounts &&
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
