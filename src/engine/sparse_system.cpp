/*
 * Holds a linear system as sparse rows and solves it by elimination. The entries share one array,
 * and each row is a chain of array indexes in ascending column order, with a head and a hint at an
 * entry visited lately. The right-hand side is kept as an ordinary entry in column rhsColumn_.
 * SolveInFillReducingOrder works on a reordered copy, under a plan reused while the pattern stays
 * the same, and falls back to Solve, which eliminates the stored rows in place. Once Solve has
 * run, the system must be assembled again before another solve.
 */
#include "engine/sparse_system.h"

#include <cmath>

namespace quella {

EquationStore::EquationStore()
{
    // Entry 0 is a placeholder that belongs to no row, so that index 0 can mean "no entry" in
    // heads_, hints_ and NextEntry.
    entries_.push_back(EquationEntry{});
    heads_.assign(1, 0);
    hints_.assign(1, 0);
}

// Empties the rows 0 to rowCount; a negative count leaves row 0 alone. The elimination plan is not
// cleared, so a system assembled again with the same pattern can still use it.
void EquationStore::Reset(int rowCount, int rhsColumn)
{
    if (rowCount < 0) rowCount = 0;
    entries_.resize(1);
    entries_[0] = EquationEntry{};
    heads_.assign(static_cast<std::size_t>(rowCount) + 1, 0);
    hints_.assign(heads_.size(), 0);
    rhsColumn_ = rhsColumn;
}

// Adds empty rows up to the given one and never shrinks. Both arrays may be reallocated here, so
// references into them must be taken afterwards.
void EquationStore::GrowRows(int row)
{
    if (row >= static_cast<int>(heads_.size())) heads_.resize(static_cast<std::size_t>(row) + 1, 0);
    if (hints_.size() < heads_.size()) hints_.resize(heads_.size(), 0);
}

std::int32_t EquationStore::HintFor(int row) const
{
    // The hints can be shorter than the heads and are levelled here, even from a const read. The
    // row itself must already exist in heads_.
    if (hints_.size() < heads_.size()) hints_.resize(heads_.size(), 0);
    return hints_[static_cast<std::size_t>(row)];
}

// Returns the index of an entry that no row reaches yet: the caller links it in and keeps the
// column order. Indexes stay valid when the array is reallocated, which pointers to entries would
// not.
std::int32_t EquationStore::NewEntry(int column, double value, std::int32_t next)
{
    entries_.push_back(EquationEntry{column, value, next});
    return static_cast<std::int32_t>(entries_.size()) - 1;
}

// An entry that is not stored reads as 0, as does a row out of range. A miss leaves the hint where
// it was.
double EquationStore::Get(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(heads_.size())) return 0;
    std::int32_t e = heads_[static_cast<std::size_t>(row)];
    // Rows are mostly visited in ascending column order: start from the entry
    // last visited in the row when it lies at or before the column.
    const std::int32_t h = HintFor(row);
    // With columns 2, 5 and 9 and the hint at 5, a search for 9 starts at 5, while a search for 2
    // must start at the head because the chain has no way back.
    if (h != 0 && entries_[h].Column <= column) e = h;
    while (e != 0 && entries_[e].Column < column) e = entries_[e].NextEntry;
    if (e != 0 && entries_[e].Column == column) {
        hints_[static_cast<std::size_t>(row)] = e;
        return entries_[e].Value;
    }
    return 0;
}

// Overwrites an existing entry, even with 0, but creates none for a 0. The row's pattern therefore
// grows only through nonzero values here; PutEntry is the way to store an explicit zero.
void EquationStore::Put(int row, int column, double value)
{
    if (row < 0) return;
    EnsureRow(row);
    std::int32_t& head = heads_[static_cast<std::size_t>(row)];
    std::int32_t& hint = hints_[static_cast<std::size_t>(row)];
    if (head == 0) {
        if (value != 0) hint = head = NewEntry(column, value, 0);
        return;
    }
    if (column < entries_[head].Column) {
        if (value != 0) hint = head = NewEntry(column, value, head);
        return;
    }
    std::int32_t prev = 0;
    std::int32_t e = head;
    // Starting at the hint leaves prev at 0, which does no harm: either the hint is the wanted
    // column and is overwritten, or the walk moves at least one entry on and sets prev.
    if (hint != 0 && entries_[hint].Column <= column) e = hint;
    while (e != 0 && entries_[e].Column < column) {
        prev = e;
        e = entries_[e].NextEntry;
    }
    if (e != 0 && entries_[e].Column == column) {
        entries_[e].Value = value;
        hint = e;
        return;
    }
    if (value == 0) return;
    const std::int32_t added = NewEntry(column, value, e);
    entries_[prev].NextEntry = added;  // prev is set: the head's column is below column
    hint = added;
}

// Like Put, but a zero also gets an entry. Stored zeros count as part of the pattern that PlanFits
// compares, so a coefficient that happens to be 0 need not change the pattern.
void EquationStore::PutEntry(int row, int column, double value)
{
    if (row < 0) return;
    if (value != 0) return Put(row, column, value);
    Put(row, column, 1.0);  // creates the entry where it belongs
    Put(row, column, 0.0);
}

void EquationStore::AppendEntry(int row, int column, double value)
{
    if (row < 0) return;
    EnsureRow(row);
    std::int32_t& head = heads_[static_cast<std::size_t>(row)];
    std::int32_t& hint = hints_[static_cast<std::size_t>(row)];
    // A value of 0 is stored as PutEntry stores it: a positive zero.
    const double v = value == 0 ? 0.0 : value;
    if (head == 0) {
        hint = head = NewEntry(column, v, 0);
        return;
    }
    // The quick way needs the hint at the end of the chain and a column beyond it. Otherwise
    // PutEntry finds the place, so columns out of order or repeated are still stored correctly,
    // with the later value winning.
    if (hint != 0 && entries_[hint].NextEntry == 0 && entries_[hint].Column < column) {
        const std::int32_t added = NewEntry(column, v, 0);
        entries_[hint].NextEntry = added;
        hint = added;
        return;
    }
    PutEntry(row, column, value);
}

// Stores the values that are nonzero or marked in keep. For an empty row the columns must come in
// strictly ascending order, because they are chained as given without a check; a row that already
// has entries goes through AppendEntry.
void EquationStore::AppendRowOfKept(int row, const int* columns, const double* values, const char* keep, int count)
{
    if (row < 0 || count <= 0) return;
    EnsureRow(row);
    if (heads_[static_cast<std::size_t>(row)] != 0) {
        for (int k = 0; k < count; ++k)
            if (keep[k] || values[k] != 0) AppendEntry(row, columns[k], values[k]);
        return;
    }
    // Room for all count entries is taken first and the surplus cut off below. With first at 10,
    // values 2, 0, 5, 0 and keep 1, 0, 0, 1, the entries 10, 11 and 12 are filled, the head is 10
    // and the hint 12.
    const std::size_t first = entries_.size();
    entries_.resize(first + static_cast<std::size_t>(count));
    std::size_t at = first;
    for (int k = 0; k < count; ++k) {
        if (!(keep[k] || values[k] != 0)) continue;
        EquationEntry& e = entries_[at];
        e.Column = columns[k];
        e.Value = values[k] == 0 ? 0.0 : values[k];  // a positive zero, as AppendEntry stores it
        e.NextEntry = static_cast<std::int32_t>(at) + 1;
        ++at;
    }
    entries_.resize(at);
    if (at == first) return;
    // The loop links each entry to the one after it, so the last link points past the row and has
    // to be ended here.
    entries_[at - 1].NextEntry = 0;
    heads_[static_cast<std::size_t>(row)] = static_cast<std::int32_t>(first);
    hints_[static_cast<std::size_t>(row)] = static_cast<std::int32_t>(at) - 1;
}

std::vector<EquationEntry> EquationStore::RowEntries(int row) const
{
    std::vector<EquationEntry> out;
    if (row < 0 || row >= static_cast<int>(heads_.size())) return out;
    for (std::int32_t e = heads_[static_cast<std::size_t>(row)]; e != 0; e = entries_[e].NextEntry)
        out.push_back(entries_[e]);
    return out;
}

// Gaussian elimination in the natural order without row exchanges, then back substitution into
// x[1] to x[n]; x[0] is not written. The rows are overwritten, and a failure leaves them partly
// eliminated.
EliminationResult EquationStore::Solve(int n, std::vector<double>& x)
{
    if (n <= 0) return EliminationResult::Solved;
    EnsureRow(n);
    if (static_cast<int>(x.size()) <= n) x.resize(static_cast<std::size_t>(n) + 1, 0.0);
    entries_.reserve(entries_.size() * 3 + 16);
    // The elimination relinks the rows: no hint stays valid.
    hints_.assign(heads_.size(), 0);

    // Bucket every row by the column of its first entry. Each elimination step k
    // changes exactly the rows below k whose first entry is in column k: every
    // entry left of k has been removed by the steps before.
    int maxColumn = rhsColumn_;
    for (int r = 1; r <= n; ++r)
        for (std::int32_t e = heads_[r]; e != 0; e = entries_[e].NextEntry)
            if (entries_[e].Column > maxColumn) maxColumn = entries_[e].Column;
    bucketHead_.assign(static_cast<std::size_t>(maxColumn) + 2, 0);
    bucketNext_.assign(static_cast<std::size_t>(n) + 1, 0);
    auto bucketRow = [&](int r) {
        const std::int32_t h = heads_[r];
        if (h == 0) return;
        const int c = entries_[h].Column;
        if (c < 1 || c >= n) return;  // never visited by a step
        bucketNext_[r] = bucketHead_[c];
        bucketHead_[c] = r;
    };
    // Going downwards while adding at the front leaves each bucket in ascending row order at the
    // start.
    for (int r = n; r >= 1; --r) bucketRow(r);

    for (int k = 1; k <= n - 1; ++k) {
        const std::int32_t pivotEntry = heads_[k];
        // An empty row reads as a zero pivot. A row without its diagonal uses its
        // first entry, as the plain elimination walk does.
        const double p = pivotEntry == 0 ? 0.0 : entries_[pivotEntry].Value;
        std::int32_t r = bucketHead_[k];
        bucketHead_[k] = 0;
        if (p == 0) return EliminationResult::ZeroPivot;
        while (r != 0) {
            // Read before the row is changed, because bucketRow below overwrites bucketNext_[r]
            // when it files the row under its new first column.
            const std::int32_t nextRow = bucketNext_[r];
            // Bucket k also holds row k itself, and can hold a row above it that lacks its
            // diagonal; neither may be eliminated.
            if (r > k) {
                const std::int32_t h = heads_[r];
                // For 2a + b = 4 and a + 3b = 7 the multiple is 0.5, which turns the second row
                // into 2.5b = 5. So b = 2, and back substitution gives a = (4 - 2) / 2 = 1.
                const double m = entries_[h].Value / p;
                if (!std::isfinite(m)) return EliminationResult::OutOfRange;
                // Drop the column-k entry; a row with nothing behind it gets a zero
                // diagonal to start from.
                std::int32_t first = entries_[h].NextEntry;
                if (first == 0) first = NewEntry(r, 0.0, 0);
                heads_[r] = first;
                std::int32_t prev = 0;
                std::int32_t cur = first;
                // Both rows ascend by column, so one merging walk subtracts the multiple. The
                // right-hand side is an entry like the others and is updated along with them.
                for (std::int32_t s = entries_[pivotEntry].NextEntry; s != 0; s = entries_[s].NextEntry) {
                    const int c = entries_[s].Column;
                    const double v = entries_[s].Value;
                    while (cur != 0 && entries_[cur].Column < c) {
                        prev = cur;
                        cur = entries_[cur].NextEntry;
                    }
                    if (cur != 0 && entries_[cur].Column == c) {
                        entries_[cur].Value -= m * v;
                        prev = cur;
                        cur = entries_[cur].NextEntry;
                    } else {
                        // Fill-in: the row had no entry in this column. cur stays where it is,
                        // since it still lies behind the new entry.
                        const std::int32_t added = NewEntry(c, -m * v, cur);
                        if (prev == 0)
                            heads_[r] = added;
                        else
                            entries_[prev].NextEntry = added;
                        prev = added;
                    }
                }
                bucketRow(r);
            }
            r = nextRow;
        }
    }

    auto value = [&](int column) -> double {
        return column >= 0 && column < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(column)] : 0.0;
    };

    // Last row: diagonal and right-hand side.
    {
        const std::int32_t h = heads_[n];
        const double d = h == 0 ? 0.0 : entries_[h].Value;
        // A zero diagonal in the last row is not an error: its unknown is set to 0. In the rows
        // before it, a zero pivot ends the solve.
        if (d != 0) {
            const std::int32_t behind = entries_[h].NextEntry;
            x[n] = (behind == 0 ? 0.0 : entries_[behind].Value) / d;
        } else {
            x[n] = 0;
        }
        if (!std::isfinite(x[n])) return EliminationResult::OutOfRange;
    }
    // Upwards from the row before the last, so that the unknowns to the right of each diagonal are
    // already solved.
    for (int j = n - 1; j >= 1; --j) {
        const std::int32_t h = heads_[j];
        const double d = h == 0 ? 0.0 : entries_[h].Value;
        if (d == 0) return EliminationResult::ZeroDiagonal;
        double s = 0;
        double b = 0;  // a row whose right-hand side is exactly 0 may hold none
        for (std::int32_t e = entries_[h].NextEntry; e != 0; e = entries_[e].NextEntry) {
            if (entries_[e].Column == rhsColumn_)
                b = entries_[e].Value;
            else
                s += entries_[e].Value * value(entries_[e].Column);
        }
        x[j] = (b - s) / d;
        if (!std::isfinite(x[j])) return EliminationResult::OutOfRange;
    }
    return EliminationResult::Solved;
}

// Compares positions only, so changed values keep the plan. The plan counts columns from 0 and the
// store from 1, hence c - 1.
bool EquationStore::PlanFits(int n, int keepLast) const
{
    if (!planBuilt_ || plan_.Size() != n || plan_.KeptLast() != keepLast) return false;
    const std::vector<std::int32_t>& start = plan_.RowStart();
    const std::vector<int>& columns = plan_.Columns();
    if (static_cast<int>(start.size()) != n + 1) return false;
    // The rows are walked in place: the pattern is only gathered when it changed.
    std::size_t at = 0;
    for (int r = 1; r <= n; ++r) {
        for (std::int32_t e = heads_[static_cast<std::size_t>(r)]; e != 0; e = entries_[e].NextEntry) {
            const int c = entries_[e].Column;
            if (c == rhsColumn_) continue;
            if (at >= columns.size() || columns[at] != c - 1) return false;
            ++at;
        }
        // The columns alone do not settle it: rows {1}, {2, 3} and rows {1, 2}, {3} list the same
        // columns in sequence and differ only in where the first row ends.
        if (static_cast<std::int32_t>(at) != start[static_cast<std::size_t>(r)]) return false;
    }
    return at == columns.size();
}

// Solves a reordered copy and leaves the stored rows as they are. Whenever that fails, Solve
// starts from the untouched system and its result is the one returned. x is written only on
// success or by Solve.
EliminationResult EquationStore::SolveInFillReducingOrder(int n, std::vector<double>& x, int keepLast)
{
    if (n <= 0) return Solve(n, x);
    EnsureRow(n);

    if (!PlanFits(n, keepLast)) {
        // The pattern of the unknowns' columns; a column that is neither an
        // unknown nor the right-hand side is left to the natural order.
        patternStart_.assign(1, 0);
        patternColumns_.clear();
        for (int r = 1; r <= n; ++r) {
            for (std::int32_t e = heads_[static_cast<std::size_t>(r)]; e != 0; e = entries_[e].NextEntry) {
                const int c = entries_[e].Column;
                if (c == rhsColumn_) continue;
                if (c < 1 || c > n) return Solve(n, x);
                patternColumns_.push_back(c - 1);
            }
            patternStart_.push_back(static_cast<std::int32_t>(patternColumns_.size()));
        }
        plan_.Build(n, patternStart_, patternColumns_, keepLast);
        planBuilt_ = true;
        ++plansBuilt_;
    }

    const std::vector<int>& newOf = plan_.NewOf();
    const std::vector<int>& oldAt = plan_.OldAt();
    const std::vector<std::int32_t>& upperStart = plan_.UpperStart();
    const std::vector<int>& upper = plan_.Upper();
    const std::vector<std::int32_t>& lowerStart = plan_.LowerStart();
    const std::vector<int>& lower = plan_.Lower();
    const std::size_t size = static_cast<std::size_t>(n);
    // work_ holds one row spread out by new position and must be all zero before each row. An
    // earlier call that left for Solve halfway may have left values in it.
    work_.assign(size, 0.0);
    upperValues_.resize(upper.size());
    pivots_.resize(size);
    forward_.resize(size);
    solution_.resize(size);

    // Row by row of the new order, as the schedule takes them: the row's entries
    // less the multiples of the rows above it that its lower factor names, in
    // ascending order.
    const std::vector<int>& forwardSchedule = plan_.ForwardSchedule();
    const std::vector<int>& backwardSchedule = plan_.BackwardSchedule();
    // The schedule must place every row after the rows its lower factor names, since their
    // pivots_, forward_ and upperValues_ are read here.
    for (const int scheduled : forwardSchedule) {
        const std::size_t k = static_cast<std::size_t>(scheduled);
        double b = 0;
        for (std::int32_t e = heads_[static_cast<std::size_t>(oldAt[k]) + 1]; e != 0; e = entries_[e].NextEntry) {
            const int c = entries_[e].Column;
            if (c == rhsColumn_)
                b = entries_[e].Value;
            else
                work_[static_cast<std::size_t>(newOf[static_cast<std::size_t>(c) - 1])] = entries_[e].Value;
        }
        // The order matters: subtracting one row can change the work_ value from which a later
        // multiple is taken.
        for (std::int32_t l = lowerStart[k]; l < lowerStart[k + 1]; ++l) {
            const std::size_t j = static_cast<std::size_t>(lower[static_cast<std::size_t>(l)]);
            const double m = work_[j] / pivots_[j];
            work_[j] = 0;
            if (!std::isfinite(m)) return Solve(n, x);
            if (m == 0) continue;
            b -= m * forward_[j];
            for (std::int32_t u = upperStart[j]; u < upperStart[j + 1]; ++u)
                work_[static_cast<std::size_t>(upper[static_cast<std::size_t>(u)])] -=
                    m * upperValues_[static_cast<std::size_t>(u)];
        }
        const double d = work_[k];
        work_[k] = 0;
        // There is no exchange of pivots in this order, so an unusable one hands the system to
        // Solve, even in the last row.
        if (d == 0 || !std::isfinite(d)) return Solve(n, x);
        // Saves the row's part right of the pivot, fill-in included, and clears those places for
        // the next row.
        for (std::int32_t u = upperStart[k]; u < upperStart[k + 1]; ++u) {
            const std::size_t j = static_cast<std::size_t>(upper[static_cast<std::size_t>(u)]);
            upperValues_[static_cast<std::size_t>(u)] = work_[j];
            work_[j] = 0;
        }
        pivots_[k] = d;
        forward_[k] = b;
    }
    // Here a row must come after the rows named by its upper part, whose solution_ values it uses.
    for (const int scheduled : backwardSchedule) {
        const std::size_t k = static_cast<std::size_t>(scheduled);
        double s = forward_[k];
        for (std::int32_t u = upperStart[k]; u < upperStart[k + 1]; ++u)
            s -= upperValues_[static_cast<std::size_t>(u)] *
                 solution_[static_cast<std::size_t>(upper[static_cast<std::size_t>(u)])];
        solution_[k] = s / pivots_[k];
        if (!std::isfinite(solution_[k])) return Solve(n, x);
    }
    if (static_cast<int>(x.size()) <= n) x.resize(size + 1, 0.0);
    // Back to the numbering of the caller, from 1: with oldAt[0] = 2, the first value solved for
    // goes to x[3].
    for (std::size_t k = 0; k < size; ++k) x[static_cast<std::size_t>(oldAt[k]) + 1] = solution_[k];
    return EliminationResult::Solved;
}

}  // namespace quella
