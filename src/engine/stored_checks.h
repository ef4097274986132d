#pragma once
// The end check of a solved run against its own stored tables: the node table
// and the calculation pipes as the run leaves them, read apart from the
// solver's working state. Each law the solve works by is worked again from the
// stored figures alone, so that a fault no single solver step sees (a flow
// taken from the wrong element, a record turned the wrong way, a side of the
// pump lowered that should not be) is caught before the run counts as solved.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/solver_state.h"
#include "engine/tables.h"
#include "project/records.h"

namespace quella {

// What the stored tables must agree to, taken from the run's own settings.
struct StoredCheckLimits {
    // psi: every node's pressure is known to within it (the convergence
    // tolerance of the run).
    double pressureTolerance = 0;
    bool demand = false;         // the open heads were held to the minimum pressure and density
    double minimumPressure = 0;  // psi at every open head (Demand)
    double density = 0;          // gpm/ft² at every open head with an area (Demand), 0 for none
    // Nodes whose balance the supply makes: the inflow node and, in Supply,
    // the further inflow nodes.
    std::array<int, 3> sources{};
};

struct StoredTableFault {
    enum class Kind {
        None,
        PipeLoss,      // a pipe's friction loss is not its ends' head difference
        HeadFlow,      // an open head's flow is not K √p
        Balance,       // a node's flows do not balance
        PumpBoost,     // the pump's boost is not its curve at its own flow
        HeadPressure,  // an open head below the minimum pressure
        HeadDensity,   // an open head below the design density
    };
    Kind kind = Kind::None;
    int node = 0;                  // as stored (10000 for the inflow node)
    int begNode = 0, endNode = 0;  // of the pipe or pump, as stored
    double found = 0, expected = 0, flow = 0;
    double bound = 0;  // in the units of the figure the share is of (gpm for a pipe)
    double share = 0;  // |found - expected| / bound: beyond the bound above 1
};

// psi: a head the HMD hold finds within this of its target counts as meeting it.
inline constexpr double HoldAcceptance = 0.01;
// gpm/ft²: the density a head may fall short by, as the solve judges it.
inline constexpr double DensityAcceptance = 0.0001;
// gpm: the flow into the pump counts as settled within this.
inline constexpr double PumpFlowSettled = 0.1;

StoredCheckLimits StoredCheckLimitsOf(const Project& project, const SolverSettings& settings);

// The first fault of the stored tables, in the order of the kinds above
// (Kind::None when they hold). The tables give the C-values of materials whose
// records carry none and the row each record was built from (whose loss says
// whether the pump works on its curve).
StoredTableFault FirstStoredTableFault(const Project& project, const EngineTables& tables,
                                       const StoredCheckLimits& limits);
// The library pipes whose stored flow does not fit their ends' heads, each
// once, with the C-values of materials whose records carry none.
std::vector<StoredTableFault> StoredPipeFaults(const Project& project, std::span<const std::int16_t> cValues,
                                               const StoredCheckLimits& limits);
// For each kind, the check that came nearest its bound or furthest past it
// (kinds that had nothing to check are left out): how near the run came.
std::vector<StoredTableFault> WorstStoredTableChecks(const Project& project, const EngineTables& tables,
                                                     const StoredCheckLimits& limits);

// The words of a fault, for the user: figures in the session's units to the
// decimals asked, nodes as the user knows them, heads named as the discharge
// type names them. Two figures compared are shown to as many decimals as it
// takes them to differ and neither to show as zero where it is not (pressures
// and flows from 2, densities from 4).
struct StoredFaultWords {
    std::function<std::string(double, int)> pressure, flow, density;  // psi, gpm, gpm/ft²
    std::function<std::string(int)> node;
    bool hose = false;
};
std::string StoredTableFaultText(const StoredTableFault& fault, const StoredFaultWords& words);

// The end check's other comparisons, in the same words' figures: a node whose
// flows miss their balance by more than a solution may leave there, and a
// device (its name, "between nodes a and b") whose drop is not its loss.
std::string FlowBalanceFaultText(const std::string& node, double imbalance, double bound,
                                 const StoredFaultWords& words);
std::string DeviceDropFaultText(const std::string& device, const std::string& between, double drop, double loss,
                                const StoredFaultWords& words);

}  // namespace quella
