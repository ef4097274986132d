/*
 * Works out in which order the unknowns of a sparse system are eliminated and which entries its
 * triangular factors hold, from the pattern alone. Build turns the pattern into a graph, has
 * MinimumDegreeOrder order the free unknowns and puts the kept ones behind them. From there on it
 * works in new positions: the upper rows come first, the lower rows are their transpose, and the
 * forward and backward schedules follow from the lower and upper rows. Each step reads what the
 * one before it left.
 */
#include "engine/elimination_order.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quella {

// Keeps the graph as sorted neighbour lists and takes the vertex of lowest degree until none is
// left. In a star with centre 0 and leaves 1, 2, 3, the leaves 1 and 2 go first; then 0 and 3 both
// have degree 1 and 0 wins, which gives 1, 2, 0, 3.
std::vector<int> MinimumDegreeOrder(const std::vector<std::vector<int>>& neighbours)
{
    const int n = static_cast<int>(neighbours.size());
    std::vector<std::vector<int>> adj(neighbours);
    // The merge below needs ascending lists without repeats. Build lists an edge twice when the
    // pattern holds both (r, c) and (c, r), which would also inflate the degree.
    for (auto& a : adj) {
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end()), a.end());
    }
    std::set<std::pair<int, int>> byDegree;  // (degree, vertex)
    for (int v = 0; v < n; ++v) byDegree.emplace(static_cast<int>(adj[static_cast<std::size_t>(v)].size()), v);

    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    std::vector<int> merged;
    while (!byDegree.empty()) {
        const int v = byDegree.begin()->second;
        byDegree.erase(byDegree.begin());
        order.push_back(v);
        const std::vector<int> around = std::move(adj[static_cast<std::size_t>(v)]);
        adj[static_cast<std::size_t>(v)].clear();
        // Eliminating v joins its neighbours into a clique.
        for (const int u : around) {
            std::vector<int>& au = adj[static_cast<std::size_t>(u)];
            // The set finds u by its old degree, so this entry has to go before the list changes
            // size.
            byDegree.erase({static_cast<int>(au.size()), u});
            merged.clear();
            std::size_t i = 0, j = 0;
            while (i < au.size() || j < around.size()) {
                int w;
                if (j == around.size() || (i < au.size() && au[i] < around[j]))
                    w = au[i++];
                else if (i == au.size() || around[j] < au[i])
                    w = around[j++];
                else {
                    w = au[i++];
                    ++j;
                }
                // The list around holds u itself and au still holds v; dropping both keeps u free
                // of a self loop and of the eliminated vertex.
                if (w != u && w != v) merged.push_back(w);
            }
            au.swap(merged);
            byDegree.emplace(static_cast<int>(au.size()), u);
        }
    }
    return order;
}

void EliminationPlan::Build(int n, std::vector<std::int32_t> rowStart, std::vector<int> columns, int keepLast)
{
    n_ = std::max(n, 0);
    // A keepLast above n keeps every unknown in its own order, as 7 does for n = 5: ordered is
    // then 0.
    keepLast_ = std::clamp(keepLast, 0, n_);
    rowStart_ = std::move(rowStart);
    columns_ = std::move(columns);
    const int ordered = n_ - keepLast_;

    // The symmetric graph of the unknowns that are ordered freely.
    std::vector<std::vector<int>> graph(static_cast<std::size_t>(ordered));
    for (int r = 0; r < ordered; ++r)
        for (std::int32_t e = rowStart_[static_cast<std::size_t>(r)]; e < rowStart_[static_cast<std::size_t>(r) + 1];
             ++e) {
            const int c = columns_[static_cast<std::size_t>(e)];
            if (c == r || c >= ordered) continue;
            graph[static_cast<std::size_t>(r)].push_back(c);
            graph[static_cast<std::size_t>(c)].push_back(r);
        }
    oldAt_ = MinimumDegreeOrder(graph);
    for (int k = ordered; k < n_; ++k) oldAt_.push_back(k);
    newOf_.assign(static_cast<std::size_t>(n_), 0);
    for (int k = 0; k < n_; ++k) newOf_[static_cast<std::size_t>(oldAt_[static_cast<std::size_t>(k)])] = k;

    // Neighbours above each position in the new order, of the pattern made symmetric.
    std::vector<std::vector<int>> above(static_cast<std::size_t>(n_));
    for (int r = 0; r < n_; ++r)
        for (std::int32_t e = rowStart_[static_cast<std::size_t>(r)]; e < rowStart_[static_cast<std::size_t>(r) + 1];
             ++e) {
            const int c = columns_[static_cast<std::size_t>(e)];
            const int a = newOf_[static_cast<std::size_t>(r)], b = newOf_[static_cast<std::size_t>(c)];
            if (a == b) continue;
            // Filed under the lower position; a pair the pattern holds both ways comes in twice
            // and is filtered by mark.
            above[static_cast<std::size_t>(std::min(a, b))].push_back(std::max(a, b));
        }

    // The structure of the factors through the elimination tree: row k of the
    // upper factor holds k's neighbours above it and its children's rows above k.
    std::vector<std::vector<int>> children(static_cast<std::size_t>(n_));
    std::vector<int> mark(static_cast<std::size_t>(n_), -1);
    upperStart_.assign(1, 0);
    upper_.clear();
    std::vector<int> row;
    for (int k = 0; k < n_; ++k) {
        row.clear();
        // Marking k itself keeps it out of its own row, since each child's row begins with k. With
        // k as the mark, the array needs no clearing between rows.
        mark[static_cast<std::size_t>(k)] = k;
        for (const int j : above[static_cast<std::size_t>(k)])
            if (mark[static_cast<std::size_t>(j)] != k) {
                mark[static_cast<std::size_t>(j)] = k;
                row.push_back(j);
            }
        for (const int child : children[static_cast<std::size_t>(k)])
            for (std::int32_t e = upperStart_[static_cast<std::size_t>(child)];
                 e < upperStart_[static_cast<std::size_t>(child) + 1]; ++e) {
                const int j = upper_[static_cast<std::size_t>(e)];
                if (mark[static_cast<std::size_t>(j)] != k) {
                    mark[static_cast<std::size_t>(j)] = k;
                    row.push_back(j);
                }
            }
        std::sort(row.begin(), row.end());
        // Only the lowest entry becomes the parent: it passes the rest of the row on. It is above
        // k, so its own row is still to come.
        if (!row.empty()) children[static_cast<std::size_t>(row.front())].push_back(k);
        upper_.insert(upper_.end(), row.begin(), row.end());
        upperStart_.push_back(static_cast<std::int32_t>(upper_.size()));
    }

    // Rows of the lower factor: the transpose of the upper structure.
    std::vector<std::int32_t> count(static_cast<std::size_t>(n_) + 1, 0);
    for (const int j : upper_) ++count[static_cast<std::size_t>(j) + 1];
    lowerStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
    for (int i = 0; i < n_; ++i)
        lowerStart_[static_cast<std::size_t>(i) + 1] =
            lowerStart_[static_cast<std::size_t>(i)] + count[static_cast<std::size_t>(i) + 1];
    lower_.assign(upper_.size(), 0);
    // The next free slot of each lower row; as k ascends, each row's entries come out ascending.
    std::vector<std::int32_t> fill(lowerStart_.begin(), lowerStart_.end() - 1);
    for (int k = 0; k < n_; ++k)
        for (std::int32_t e = upperStart_[static_cast<std::size_t>(k)];
             e < upperStart_[static_cast<std::size_t>(k) + 1]; ++e)
            lower_[static_cast<std::size_t>(fill[static_cast<std::size_t>(upper_[static_cast<std::size_t>(e)])]++)] = k;

    // Each row's depth below the rows it waits for; rows of one depth in their
    // order, depth by depth.
    auto schedule = [&](const std::vector<int>& depth, std::vector<int>& out) {
        int deepest = 0;
        for (const int d : depth) deepest = std::max(deepest, d);
        // A counting sort: after the sums, at[d] is the first slot of depth d. Depths 0, 1, 0 give
        // starts 0 and 2, and the rows come out as 0, 2, 1.
        std::vector<std::int32_t> at(static_cast<std::size_t>(deepest) + 2, 0);
        for (const int d : depth) ++at[static_cast<std::size_t>(d) + 1];
        for (int d = 0; d <= deepest; ++d) at[static_cast<std::size_t>(d) + 1] += at[static_cast<std::size_t>(d)];
        out.assign(static_cast<std::size_t>(n_), 0);
        for (int k = 0; k < n_; ++k)
            out[static_cast<std::size_t>(at[static_cast<std::size_t>(depth[static_cast<std::size_t>(k)])]++)] = k;
    };
    std::vector<int> depth(static_cast<std::size_t>(n_), 0);
    // A lower row names only positions below k, so their depths are final when k is reached; the
    // backward pass runs downwards for the same reason.
    for (int k = 0; k < n_; ++k)
        for (std::int32_t l = lowerStart_[static_cast<std::size_t>(k)];
             l < lowerStart_[static_cast<std::size_t>(k) + 1]; ++l)
            depth[static_cast<std::size_t>(k)] =
                std::max(depth[static_cast<std::size_t>(k)],
                         depth[static_cast<std::size_t>(lower_[static_cast<std::size_t>(l)])] + 1);
    schedule(depth, forwardSchedule_);
    depth.assign(static_cast<std::size_t>(n_), 0);
    for (int k = n_ - 1; k >= 0; --k)
        for (std::int32_t u = upperStart_[static_cast<std::size_t>(k)];
             u < upperStart_[static_cast<std::size_t>(k) + 1]; ++u)
            depth[static_cast<std::size_t>(k)] =
                std::max(depth[static_cast<std::size_t>(k)],
                         depth[static_cast<std::size_t>(upper_[static_cast<std::size_t>(u)])] + 1);
    schedule(depth, backwardSchedule_);
}

}  // namespace quella
