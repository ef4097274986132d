/*
 * Fits a polynomial exactly through the leading filled pump points and writes the result as an
 * equation. FitPumpCurve counts the points, turns away sets that cannot give a curve, builds one
 * equation per point and passes the system to Gauss. The solver works in 1-based rows and columns,
 * so the solution moves down one index on its way into the fit. A refusal travels as an outcome,
 * which Message turns into text. PumpEquationText works separately from a count and coefficients.
 */
#include "project/pumpcurve.h"

#include "project/numbers.h"

#include <cmath>

namespace quella {

bool Gauss(int n, PumpMatrix& A, PumpSolution& X)
{
    // Index 0 is unused, so n = 10 already needs column 11 for the right-hand side, the last one a
    // row of 12 has.
    if (n < 1 || n > 10) return false;
    for (int i = 1; i <= n - 1; ++i) {
        int p = i;
        double largest = std::fabs(A[i][i]);
        for (int k = i + 1; k <= n; ++k) {
            if (std::fabs(A[k][i]) > largest) {
                largest = std::fabs(A[k][i]);
                p = k;
            }
        }
        // Columns left of i are already 0 in both rows, so the swap can start at i.
        if (p != i)
            for (int j = i; j <= n + 1; ++j) std::swap(A[p][j], A[i][j]);
        // The pivot is the largest entry left in its column; 0 here means the whole rest of the
        // column is 0 and no unique solution exists.
        if (A[i][i] == 0.0) return false;
        for (int k = i + 1; k <= n; ++k) {
            for (int j = i + 1; j <= n + 1; ++j) {
                const double v = A[k][j] - (A[k][i] * A[i][j]) / A[i][i];
                if (!std::isfinite(v)) return false;
                A[k][j] = v;
            }
            // Cleared after the inner loop, because each step of that loop still needs A[k][i] as
            // its factor.
            A[k][i] = 0.0;
        }
    }
    // The elimination stops at column n - 1, so the last pivot has not been tested yet.
    if (A[n][n] == 0.0) return false;
    const double xn = A[n][n + 1] / A[n][n];
    if (!std::isfinite(xn)) return false;
    X[n] = xn;
    // Rows are solved from n - 1 up to 1, since row r needs X[r + 1] to X[n].
    for (int m = 1; m <= n - 1; ++m) {
        const int r = n - m;
        double s = 0.0;
        for (int j = r + 1; j <= n; ++j) s = s + X[j] * A[r][j];
        if (A[r][r] == 0.0) return false;
        const double x = (A[r][n + 1] - s) / A[r][r];
        if (!std::isfinite(s) || !std::isfinite(x)) return false;
        X[r] = x;
    }
    return true;
}

const char* PumpFit::Message() const
{
    switch (outcome) {
    case PumpFitOutcome::Fitted: return "";
    case PumpFitOutcome::TooFewPoints: return TooFewPumpPointsMessage;
    case PumpFitOutcome::PointGap: return PumpPointGapMessage;
    case PumpFitOutcome::IdenticalPoints: return IdenticalPumpPointsMessage;
    case PumpFitOutcome::Failed: return PumpValuesTooLargeMessage;
    }
    return "";
}

namespace {

bool PointEmpty(const std::array<double, 5>& f, const std::array<double, 5>& p, int k)
{
    // A point with flow 0 and a pressure is filled, so the curve may start at zero flow.
    return f[k] == 0.0 && p[k] == 0.0;
}

}  // namespace

int CountPumpPoints(const std::array<double, 5>& flows, const std::array<double, 5>& pressures)
{
    auto empty = [&](int k) { return PointEmpty(flows, pressures, k); };
    // The search runs from the end and does not notice holes: with points 1, 2 and 5 filled it
    // gives 5, and FitPumpCurve then finds the gap at point 3.
    if (!empty(4)) return 5;
    if (!empty(3)) return 4;
    if (!empty(2)) return 3;
    return 0;
}

PumpFit FitPumpCurve(const std::array<double, 5>& flows, const std::array<double, 5>& pressures)
{
    PumpFit fit;
    const int n = CountPumpPoints(flows, pressures);
    if (n < 3) return fit;
    fit.n = n;
    for (int k = 0; k < n - 1; ++k)
        if (PointEmpty(flows, pressures, k)) {
            fit.outcome = PumpFitOutcome::PointGap;
            return fit;
        }
    // Runs before the equal-flow test, which would otherwise report identical points as Failed. A
    // matching pair with a 0 in it passes here and is caught there.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (j != i && flows[i] == flows[j] && pressures[i] == pressures[j] && flows[i] != 0.0 &&
                pressures[i] != 0.0) {
                fit.outcome = PumpFitOutcome::IdenticalPoints;
                return fit;
            }
    // One flow with two pressures has no curve through it; the elimination would
    // meet a zero or a tiny pivot.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (flows[i] == flows[j]) {
                fit.outcome = PumpFitOutcome::Failed;
                return fit;
            }

    PumpMatrix A{};
    PumpSolution X{};
    for (int r = 1; r <= n; ++r) {
        const double q = flows[r - 1];
        A[r][1] = 1.0;
        // Row r holds the powers of its flow: for q = 10 and n = 3 it is 1, 10, 100 and then the
        // pressure.
        for (int c = 2; c <= n; ++c) A[r][c] = std::pow(q, c - 1);
        A[r][n + 1] = r == 5 ? static_cast<double>(static_cast<float>(pressures[4])) : pressures[r - 1];
        for (int c = 1; c <= n + 1; ++c)
            if (!std::isfinite(A[r][c])) {
                fit.outcome = PumpFitOutcome::Failed;
                return fit;
            }
    }
    if (!Gauss(n, A, X)) {
        fit.outcome = PumpFitOutcome::Failed;
        return fit;
    }
    fit.outcome = PumpFitOutcome::Fitted;
    for (int i = 1; i <= n; ++i) fit.coefficients[i - 1] = X[i];
    return fit;
}

std::string PumpEquationText(int n, const std::array<double, 5>& c, std::string_view decimalChar)
{
    if (n < 3 || n > 5) return {};
    std::array<std::string, 5> t;
    for (int k = 0; k < 5; ++k) {
        std::string s = FormatNumber(c[k], "##0.######", decimalChar);
        if (!s.empty() && s.substr(s.size() - decimalChar.size()) == decimalChar)
            s.resize(s.size() - decimalChar.size());
        // A coefficient too small for six decimals would read as 0 and seem to drop its term, so
        // it is shown in scientific form.
        if (TextToDouble(s, decimalChar) == 0.0 && c[k] != 0.0) s = FormatScientific(c[k], decimalChar);
        // The constant term keeps a plain 1, as no Q follows it to carry the meaning.
        if (k > 0) {
            if (s == "1")
                s.clear();
            else if (s == "-1")
                s = "-";
        }
        t[k] = std::move(s);
    }
    std::string out = "Head = " + t[0] + " + " + t[1] + "Q + " + t[2] + "Q^2";
    if (n >= 4) out += " + " + t[3] + "Q^3";
    if (n == 5) out += " + " + t[4] + "Q^4";
    return out;
}

}  // namespace quella
