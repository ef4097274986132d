#pragma once
// Figures the report prints from the stored state of a project and its last
// calculation. Pure functions the report's data preparation calls.
#include "engine/tables.h"
#include "project/records.h"

namespace quella {

// The pressure the hydrant tests promise at the calculated demand flow (psi):
// each complete test (static, residual and flow all non-zero) on the 1.85-power
// law at SystemData.CalculatedFlowRate; the lower of the two wins, 0 with none.
double ComputeSupplyPressureAtDemand(const SystemDataRecord& system);

struct VelocityFigures {
    double maxVelocity = 0;          // fps
    int maxVelocityPipe = 0;         // CalcPipes index, 0 for none
    double maxVelocityPressure = 0;  // psi
    int maxVelocityPressurePipe = 0;
};

// Whether pipes are to be sized: a calculation pipe of a library material
// without a diameter, else a used pipe row whose diameter is not given.
bool AutosizingActive(const Project& project);

// Largest PipeVelocity and VelocityPressure (project/hydraulics.h) of the
// calculation pipes of library materials (devices take no part; on a tie the
// earlier pipe stays). Also stores each pipe's |velocity pressure|. While
// autosizing, d comes from the library entry of the diameter of the first pipe
// row between the record's two nodes, typed either way (its first entry when
// none matches; no such row: d = 0).
VelocityFigures ComputeVelocityFigures(Project& project, const EngineLibrary* library);

// Nodes whose K-factor and sprinkler flow are both non-zero.
int CountFlowingSprinklers(const Project& project);

// The convergence limit in force: the maximum node pressure imbalance when
// that option is set, else the average one, else `previous`.
double ConvergenceTolerance(const CalculationRecord& calc, double previous);

}  // namespace quella
