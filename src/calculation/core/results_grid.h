#pragma once
// The Solution tab's grid as a pure function of the stored results: three lines
// for each unique pipe section (its nodes, K-factors or device, elevations,
// flows, pressures, diameters, velocity, friction, fittings, lengths and losses),
// a blank separator line, and the headings. The grid only shows these cells;
// nothing is ever read back from it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "project/records.h"

namespace quella::calc {

// The seven unit selectors of the grid's columns.
enum class GridSelector : int { Elevation, FlowRate, ResidualPressure, SolDia, SolVelocity, Loss, KFactor, Count };

struct GridColumnUnit {
    std::string unit;        // the unit the selector shows
    bool converted = false;  // shown in another unit than the stored one: the converted formats and headings
    std::function<double(double)> fromBase;  // stored value to the unit shown; identity when empty
};

struct GridUnits {
    std::array<GridColumnUnit, static_cast<std::size_t>(GridSelector::Count)> columns;
    int unitSystem = 0;
    bool hose = false;  // a hose project: the flow at a node is a hose's
    // The device loss in SI: the pipe rows' meter-loss unit and its conversion from psi.
    std::string deviceLossUnit = "psi";
    std::function<double(double)> deviceLossFromPsi;
};

// 4 x sections + 1 rows of 10 cells; row 0 holds the headings.
using GridCells = std::vector<std::array<std::string, 10>>;

GridCells ResultGridCells(const Project& project, const GridUnits& units, const std::string& decimalChar = ".");

// The headings of row 0: as the grid is set up, or in the converted forms once a
// column's selector shows another unit.
std::array<std::string, 10> ResultGridHeadings(const GridUnits& units);

// The device name of a device section from the pipe rows ("Meter", "Bckflo Prev",
// the named device's long abbreviation, "Fire Pump"); the last matching row wins.
std::string DeviceNameOf(const Project& project, const PipeResultRecord& section);

// "(in pipe 12 - 5)" for the element of the largest velocity, the inflow node
// shown by its real number; empty when MaxVelocityPipe names no element.
std::string MaximumVelocityCaption(const Project& project);

}  // namespace quella::calc
