#pragma once
// Operations on the hydraulically most demanding (HMD) sprinkler node that the
// network solve combines into its control, the sprinkler K-factor texts of the
// pipe rows, and the store of a solution into the node table and the
// calculation pipe records.
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/solver_state.h"

namespace quella {

// Demand mode, at a pass start: the first single-pipe sprinkler node in ascending
// order (else the first sprinkler node) becomes the HMD node, put at the target.
void ChooseInitialHMDNode(SolverContext& c);
// Demand mode: puts the HMD node at the target and moves the choice to a
// sprinkler more than 0.01 psi below it. Supply mode: the sprinkler of lowest
// solved pressure becomes the HMD node.
void HoldHMDNode(SolverContext& c);
// The locked node becomes the HMD node, put at the required pressure.
void LockHMDNode(SolverContext& c);
// The lowest delivered density (sprinkler flow over area), 9999999 when no node
// delivers any; refreshes every node's Density.
float FindLowestDensity(SolverContext& c);
// Whether a sprinkler of the area group text own flows when peaking keeps the
// group text group: own is empty, or has every letter of group.
bool FlowsInPeakGroup(const std::string& own, const std::string& group);
// Automatic peaking: sprinklers outside the HMD node's area groups stop flowing.
void RestrictSprinklersToHMDGroup(SolverContext& c);
// Pressures, heads and sprinkler flows into NodeTable, flows and velocities into
// CalcPipes.
void StoreNodeAndPipeResults(SolverContext& c);

// Puts node h at pressure p in every element row (own head, pressure and outlet
// flow, and the head seen from its neighbours).
void PutNodeAtPressure(SolverContext& c, int node, double pressure);

// The K-factor text each node has in the pipe rows: the first row, in row order,
// naming the node at either end (begin end tested first); rows without both node
// texts are passed over.
class NodeKFactorTexts {
public:
    explicit NodeKFactorTexts(const SolverContext& c);
    // The sprinkler's K when the node's text is a sprinkler text (a number other
    // than 0, or "Dflt" for the default K-factor); nullopt otherwise, and for
    // "Dflt" while the default K-factor is 0.
    std::optional<double> SprinklerK(int node) const;
    // Whether the node's text is a sprinkler text at all.
    bool IsSprinklerText(int node) const;

private:
    std::unordered_map<int, std::string> texts_;
    double defaultK_ = 0;
    std::string decimalChar_;
};

}  // namespace quella
