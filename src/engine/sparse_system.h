#pragma once
// The sparse store of the nodal system and its elimination. Each equation row is
// a singly linked list of coefficients in ascending column order; the entries sit
// in one pool that only grows while a system is built and solved.
#include <cstdint>
#include <vector>

#include "engine/elimination_order.h"

namespace quella {

struct EquationEntry {
    int Column = 0;
    double Value = 0;
    std::int32_t NextEntry = 0;  // index of the next entry of the row; 0 ends it
};

enum class EliminationResult {
    Solved,
    ZeroPivot,     // during the forward elimination
    ZeroDiagonal,  // during the back substitution
    OutOfRange,    // a value overflowed or became undefined
};

class EquationStore {
public:
    EquationStore();

    // Empties rows 1..rowCount and the pool. The right-hand side of every row is
    // kept in rhsColumn, beyond every unknown's column.
    void Reset(int rowCount, int rhsColumn);

    // The coefficient at (row, column), 0 when the row holds none there.
    double Get(int row, int column) const;
    // Stores a coefficient. A value of 0 creates no entry; an existing entry takes
    // any value, 0 included.
    void Put(int row, int column, double value);
    // Stores a coefficient, creating the entry even for a value of 0.
    void PutEntry(int row, int column, double value);
    // The same, for a row being filled in ascending column order: the entry goes
    // straight behind the one stored last.
    void AppendEntry(int row, int column, double value);
    // A whole row at once, in ascending columns, into a row that holds nothing
    // yet: the entries k whose keep[k] is set or whose value is not 0, the same
    // entries as appending them one by one.
    void AppendRowOfKept(int row, const int* columns, const double* values, const char* keep, int count);

    int RhsColumn() const { return rhsColumn_; }
    int RowCount() const { return static_cast<int>(heads_.size()) - 1; }
    // Entries handed out since the last reset.
    std::int32_t LastEntry() const { return static_cast<std::int32_t>(entries_.size()) - 1; }
    // The entries of a row in column order, for tests and the live display.
    std::vector<EquationEntry> RowEntries(int row) const;

    // Gaussian elimination in natural row order without pivoting, then back
    // substitution into x (indexed by column; rows 1..n). The store is consumed:
    // it ends as the upper triangular system. On a zero diagonal in the back
    // substitution the rows not yet solved keep their values in x.
    EliminationResult Solve(int n, std::vector<double>& x);

    // The same system solved in a fill-reducing order, leaving the store as it
    // is. The order and the factors' structure are kept from the last call while
    // the pattern of rows 1..n stays the same, so only the numbers are worked
    // each time. Unknowns n-keepLast+1..n are eliminated last. On a zero pivot or
    // a value out of range this gives Solve's answer, so that such systems are
    // reported exactly as the natural order reports them.
    EliminationResult SolveInFillReducingOrder(int n, std::vector<double>& x, int keepLast);
    // The plan the last ordered solve used (for tests and the benchmarks).
    const EliminationPlan& Plan() const { return plan_; }
    // How many plans the ordered solve has worked out since the store was made.
    long PlansBuilt() const { return plansBuilt_; }

private:
    std::int32_t NewEntry(int column, double value, std::int32_t next);
    // Inline: every appended entry asks, and the rows almost always exist.
    void EnsureRow(int row)
    {
        if (row < static_cast<int>(heads_.size()) && hints_.size() >= heads_.size()) return;
        GrowRows(row);
    }
    void GrowRows(int row);
    std::int32_t HintFor(int row) const;

    // Entry 0 is never handed out and stays {0, 0, 0}.
    std::vector<EquationEntry> entries_;
    std::vector<std::int32_t> heads_;  // per row, its first entry; 0 = empty
    // Per row, the entry last found or stored: a walk in ascending columns
    // goes on from there instead of from the head.
    mutable std::vector<std::int32_t> hints_;
    int rhsColumn_ = 1;
    // Rows grouped by the column of their first entry, so that each elimination
    // step visits only the rows it changes.
    std::vector<std::int32_t> bucketHead_;
    std::vector<std::int32_t> bucketNext_;

    // The ordered solve: its plan, the pattern read from the rows, and the
    // numbers of the factors.
    EliminationPlan plan_;
    bool planBuilt_ = false;
    long plansBuilt_ = 0;
    // Whether rows 1..n hold the pattern the plan was built for.
    bool PlanFits(int n, int keepLast) const;
    std::vector<std::int32_t> patternStart_;
    std::vector<int> patternColumns_;
    std::vector<double> work_, upperValues_, pivots_, forward_, solution_;
};

}  // namespace quella
