#pragma once
// A small network of pipe records for the pipe rule tests.
#include <string>

#include "project/records.h"

namespace quella::pipedata::test {

inline PipeDataRow& SetPipe(Project& p, int slot, const std::string& beg, const std::string& end, bool active = true)
{
    PipeDataRow& row = p.PipeDataRows[slot];
    row.BegNode = beg;
    row.EndNode = end;
    row.Active = active ? -1 : 0;
    row.Material = 4;
    return row;
}

}  // namespace quella::pipedata::test
