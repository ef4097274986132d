#pragma once
// A fill-reducing elimination order for the nodal system and the structure of
// its factors. The order and the structure depend on the pattern of the system
// only, so they are worked out once for a network and reused by every iteration
// whose system has the same pattern; each iteration refactors the numbers.
#include <cstdint>
#include <vector>

namespace quella {

// Minimum degree order of the symmetric graph with vertices 0..n-1 and the given
// neighbour lists (each edge listed at both ends, no self loops). Ties go to the
// lowest vertex, so the order is a function of the graph alone. Returns the
// vertices in elimination order.
std::vector<int> MinimumDegreeOrder(const std::vector<std::vector<int>>& neighbours);

// The pattern of a square system (0-based rows and columns, each row's columns
// ascending and without repeats) and what its elimination needs: the order, the
// factors' structure in that order, and the positions of each row's entries.
class EliminationPlan {
public:
    // Builds the plan for rows/columns 0..n-1 of the pattern. The last keepLast
    // unknowns are eliminated last, in their own order (a row that couples to
    // every outlet, eliminated early, would fill the whole system).
    void Build(int n, std::vector<std::int32_t> rowStart, std::vector<int> columns, int keepLast);

    int Size() const { return n_; }
    int KeptLast() const { return keepLast_; }
    // The pattern the plan was built for.
    const std::vector<std::int32_t>& RowStart() const { return rowStart_; }
    const std::vector<int>& Columns() const { return columns_; }

    // New position of the old unknown i, and the old unknown at new position k.
    const std::vector<int>& NewOf() const { return newOf_; }
    const std::vector<int>& OldAt() const { return oldAt_; }

    // Row k of the upper factor (new positions above k), as a range of upper_.
    const std::vector<std::int32_t>& UpperStart() const { return upperStart_; }
    const std::vector<int>& Upper() const { return upper_; }
    // Row k of the lower factor (new positions below k, ascending).
    const std::vector<std::int32_t>& LowerStart() const { return lowerStart_; }
    const std::vector<int>& Lower() const { return lower_; }

    // The rows in an order that does the same arithmetic as 0..n-1 (every row
    // after the rows its lower factor names), with rows that do not depend on
    // one another next to each other, so that their divisions overlap instead
    // of waiting on one another; the same for the back substitution (every row
    // after the rows its upper factor names).
    const std::vector<int>& ForwardSchedule() const { return forwardSchedule_; }
    const std::vector<int>& BackwardSchedule() const { return backwardSchedule_; }

    // Entries of the upper factor in all: the work of one refactoring grows with it.
    std::size_t FillCount() const { return upper_.size() + lower_.size(); }

private:
    int n_ = 0;
    int keepLast_ = 0;
    std::vector<std::int32_t> rowStart_;
    std::vector<int> columns_;
    std::vector<int> newOf_, oldAt_;
    std::vector<std::int32_t> upperStart_, lowerStart_;
    std::vector<int> upper_, lower_;
    std::vector<int> forwardSchedule_, backwardSchedule_;
};

}  // namespace quella
