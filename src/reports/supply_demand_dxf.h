#pragma once
// The supply/demand graph as an ASCII DXF drawing: a grid of 580 by 144 graph
// units on a 1.85-power flow scale, pressure and flow labels, the hydrant
// supply curves, a box about the demand point and two lines of data, as LINE
// and TEXT entities on the layer P-HYDR. US units only. Lines end in CR LF.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "project/filecommands.h"
#include "project/records.h"

namespace quella {

inline constexpr const char* DxfMetricRefusal =
    "This feature currently not available with metric units selected.  Switch to English (US) units to generate a "
    "DXF graph.";
inline constexpr const char* DxfResidualAboveStatic =
    "The residual pressure of the hydrant test is above its static pressure.  No DXF graph was written.";
inline constexpr const char* DxfHoseResidualAboveStatic =
    "The residual pressure of the hydrant test with exterior hose is above its static pressure.  No DXF graph was "
    "written.";

// A coordinate: seven significant digits, a period, no trailing zeros, no
// leading zero before the point (".5"), no blanks.
std::string DxfNumber(float value);
// A number inside a text entity: the same with one leading blank for 0 and more.
std::string DxfTextNumber(float value);

struct DxfGraph {
    std::string bytes;    // the drawing; empty when refused
    std::string refusal;  // the message when refused
};

// The drawing of the project's hydrant tests and demand point (SystemData,
// psi and gpm). The excess supply pressure is taken afresh: the supply pressure
// at the demand flow less the calculated residual pressure, to two decimals.
DxfGraph BuildSupplyDemandDxf(const SystemDataRecord& system);

// How the drawing is written where the links of the chosen path lead:
// WriteFileSafely (beside the target, then renamed).
using DxfFileWriter = std::function<FileResult(const std::filesystem::path&, std::string_view)>;

struct DxfExportResult {
    bool written = false;
    std::string message;  // what the user is told; empty when written
};

// The export of the DXF graph command: refused in SI units and for a test
// whose residual is above its static pressure; otherwise the drawing replaces
// the file whole (an existing file stays as it was when the write fails).
DxfExportResult ExportSupplyDemandGraphToDxf(const std::filesystem::path& path, const SystemDataRecord& system,
                                             int unitSystem, const DxfFileWriter& writer = WriteFileSafely);

}  // namespace quella
