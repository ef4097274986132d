#pragma once
// The shipped units file, loaded once per test, for the row columns.
#include <memory>

#include "project/row_units.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella::pipedata::testing {

inline std::shared_ptr<CDimsoData> ShippedUnits(std::shared_ptr<DimsoServer>& server)
{
    server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    return server->NewConnection()->FindDimsoData(std::string(QUELLA_SOURCE_DATA_DIR) + "/DIMSO.UNT", true);
}

struct UnitsFixture {
    std::shared_ptr<DimsoServer> server;
    std::shared_ptr<CDimsoData> data = ShippedUnits(server);
    PipeRowUnits us{data};
    PipeRowUnits si{data};
    UnitsFixture() { si.ApplyShownUnitRule(1, {}); }
};

}  // namespace quella::pipedata::testing
