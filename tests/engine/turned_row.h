#pragma once
// A pipe row turned round, its ends' data with it: the same network written the
// other way, for the tests that hold an answer to be the same in every row order
// and direction.

#include <utility>

#include "project/records.h"

namespace quella::testing {

inline void TurnRow(PipeDataRow& r)
{
    std::swap(r.BegNode, r.EndNode);
    std::swap(r.BegKFactor, r.EndKFactor);
    std::swap(r.BegElevation, r.EndElevation);
    std::swap(r.BegPressureEstimate, r.EndPressureEstimate);
    std::swap(r.BegSprinklerArea, r.EndSprinklerArea);
    std::swap(r.BegAreaGroup, r.EndAreaGroup);
    std::swap(r.BegNonSprinklerFlow, r.EndNonSprinklerFlow);
    std::swap(r.BegIsInflow, r.EndIsInflow);
}

}  // namespace quella::testing
