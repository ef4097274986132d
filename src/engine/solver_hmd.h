#pragma once
// Operations on the hydraulically most demanding (HMD) sprinkler node that the
// network solve combines into its control, the sprinkler K-factor texts of the
// pipe rows, and the store of a solution into the node table and the
// calculation pipe records.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/solver_state.h"

namespace quella {

// Where each node of the element rows stands in the network: the order in
// which the HMD steps take heads. Nodes where three or more pipes meet are
// junctions; the other nodes form lines between them. Lines come by the
// junction nearest the inflow (in pipes) they leave from, then the shorter
// line, the line of less pipe; a line's nodes from the inflow outwards, then the lower node, the one
// of smaller K-factor. Only lines or nodes the network tells apart in none of
// these follow their numbers, and of such nodes either choice gives the same
// answer.
class NodeStandings {
public:
    explicit NodeStandings(const SolverState& s);
    bool Before(int a, int b) const;
    // The positions 1..NodeCount of the node table in this order.
    std::vector<int> TableOrder(const Project& p) const;

private:
    struct Standing {
        int branchLayer = 0;       // the layer of the junction its line leaves from
        int lineNodes = 0;         // the nodes of its line; 0 for a junction
        long long lineLength = 0;  // µft of pipe its line's nodes join, each pipe from both ends
        int lineNumber = 0;        // the lowest node number of its line
        int layer = 0;             // pipes from the inflow
        double elevationHead = 0, kFactor = 0;
        int rows = 0;
    };
    Standing Of(int node) const;
    std::unordered_map<int, Standing> standings_;
};

// Demand mode, at a pass start: the single-pipe sprinkler node nearest the
// inflow (else the sprinkler node nearest it) becomes the HMD node, put at the
// target.
void ChooseInitialHMDNode(SolverContext& c);
// Demand mode: puts the HMD node at the target and moves the choice to a
// sprinkler more than 0.01 psi below it, the heads taken from the highest
// pressure down. Supply mode: the sprinkler of lowest solved pressure becomes
// the HMD node.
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
