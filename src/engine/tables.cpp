// Calculation pipe rows, the node table and the calculation pipes.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"
#include "project/pipetotals.h"

namespace quella {

namespace {

// A stored K-factor text holds the locale's decimal character.
float KFactorValue(const FixedText<6>& text, float defaultK, std::string_view decimalChar)
{
    return static_cast<float>(KFactorTextValue(BlankTrimmed(text), defaultK, decimalChar));
}

// Refills a calculation row field by field from the row as entered. The two K-factors are the only
// fields converted, from text to a float, so the decimal character has to be that of the stored
// texts.
void CopyRow(const PipeDataRow& p, CalcPipeRow& c, float defaultK, std::string_view decimalChar)
{
    c.BegNode = p.BegNode;
    c.EndNode = p.EndNode;
    c.BegKFactor = KFactorValue(p.BegKFactor, defaultK, decimalChar);
    c.EndKFactor = KFactorValue(p.EndKFactor, defaultK, decimalChar);
    c.BegElevation = p.BegElevation;
    c.EndElevation = p.EndElevation;
    c.BegPressureEstimate = p.BegPressureEstimate;
    c.EndPressureEstimate = p.EndPressureEstimate;
    c.BegSprinklerArea = p.BegSprinklerArea;
    c.EndSprinklerArea = p.EndSprinklerArea;
    c.BegAreaGroup = p.BegAreaGroup;
    c.EndAreaGroup = p.EndAreaGroup;
    c.BegNonSprinklerFlow = p.BegNonSprinklerFlow;
    c.EndNonSprinklerFlow = p.EndNonSprinklerFlow;
    c.Active = p.Active;
    c.Material = p.Material;
    c.MeterLoss = p.MeterLoss;
    c.Diameter = p.Diameter;
    c.DiameterGiven = p.DiameterGiven;
    c.Length = p.Length;
    c.NonStdFittingLengthWhole = p.NonStdFittingLengthWhole;
    c.FittingCounts = p.FittingCounts;
    c.StdFittings = p.StdFittings;
    c.TotalEquivLength = p.TotalEquivLength;
    c.PipeType = p.PipeType;
    c.BegIsInflow = p.BegIsInflow;
    c.EndIsInflow = p.EndIsInflow;
    c.NonStdFittingLength = p.NonStdFittingLength;
    c.AbsHandle = p.AbsHandle;
}

// The normal form of a node text: the text of its value ("7" for "07"). A text
// of plain digits is its digits without leading zeros.
std::string NormalNodeText(const std::string& text)
{
    // At most nine digits take the short way, which only cuts characters. Longer texts, and texts
    // with a sign, a blank or a decimal character, go through the number conversion below.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (digits) {
        const std::size_t first = text.find_first_not_of('0');
        // A text of zeros alone has no other digit to start from, so "000" becomes "0" rather than
        // an empty text, which would read as a missing node.
        return first == std::string::npos ? std::string("0") : text.substr(first);
    }
    return DoubleToText(TextToDouble(text));
}

}  // namespace

// The last row index valid in both row tables. Rows count from 1 and slot 0 is unused, hence the
// size less one. An empty table gives -1, and the loops from 1 then do not run.
int RowLimit(const Project& p)
{
    return std::min<int>(MaxPipes, static_cast<int>(std::min(p.PipeDataRows.size(), p.CalcPipeRows.size())) - 1);
}

// A range test: it holds only while the device constants lie side by side from the meter to the
// fire pump.
bool IsDeviceMaterial(int material) { return material >= MaterialMeter && material <= MaterialFirePump; }

// Turns a node text into the 16-bit number the tables work with, halves going to the even
// neighbour: "2.5" gives 2 and "3.5" gives 4.
std::int16_t NodeValue(const std::string& text)
{
    const double v = RoundHalfEven(TextToDouble(text));
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. "40000" gives 0, the number the stored-table checks take as no node.
    if (v < -32768 || v > 32767) return 0;
    return static_cast<std::int16_t>(v);
}

// Reads the node texts of rows 1..rows once, into arrays indexed like the rows. An empty text
// leaves 0, which a text of "0" gives too, so the complete flags, not the numbers, tell whether
// both ends were filled in.
RowNodeNumbers ReadRowNodeNumbers(const Project& p, int rows)
{
    RowNodeNumbers out;
    const std::size_t n = static_cast<std::size_t>(std::max(rows, 0)) + 1;
    out.beg.assign(n, 0);
    out.end.assign(n, 0);
    out.complete.assign(n, 0);
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = p.CalcPipeRows[static_cast<std::size_t>(i)];
        if (!c.BegNode.empty()) out.beg[static_cast<std::size_t>(i)] = NodeValue(c.BegNode);
        if (!c.EndNode.empty()) out.end[static_cast<std::size_t>(i)] = NodeValue(c.EndNode);
        out.complete[static_cast<std::size_t>(i)] = !c.BegNode.empty() && !c.EndNode.empty();
    }
    return out;
}

// Brings the calculation rows in line with the entered rows, index for index, so that row i means
// the same pipe in both tables. Inactive rows lose their node texts, and the build passes over
// them because it asks for both texts.
void CopyActivePipeRowsForCalculation(Project& project, std::string_view decimalChar)
{
    const int n = RowLimit(project);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& p = project.PipeDataRows[i];
        CalcPipeRow& c = project.CalcPipeRows[i];
        if (p.Active == -1) {
            CopyRow(p, c, project.SystemData.DefaultKFactor, decimalChar);
        } else {
            // An inactive row keeps its place; its other fields are never read.
            c.BegNode.clear();
            c.EndNode.clear();
            c.Active = 0;
        }
    }
}

// Looks for a filled row after a blank one; blank rows at the end are no gap. Pipe, blank, blank
// gives false, while pipe, blank, pipe gives true. A row with one node text counts as filled, and
// inactive rows count like active ones. The build relies on the answer when it treats rows
// 1..counted as the filled ones.
bool HasBlankRowsBetweenPipes(const Project& project)
{
    bool blankSeen = false;
    const int n = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& r = project.PipeDataRows[i];
        const bool blank = Trim(r.BegNode).empty() && Trim(r.EndNode).empty();
        if (blank)
            blankSeen = true;
        else if (blankSeen)
            return true;
    }
    return false;
}

// Gives the first row whose two node texts are the same, or 0 for none. Texts are compared, not
// numbers, so "7" and "07" pass here; the build meets such a row again once it has the numbers.
int FirstEqualNodeRow(const Project& project)
{
    const int n = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& r = project.PipeDataRows[i];
        const std::string b = Trim(r.BegNode);
        if (!b.empty() && b == Trim(r.EndNode)) return i;
    }
    return 0;
}

// Works out the row's length plus its standard and non-standard fittings, to three decimals. With
// a length of 10, two fittings of 3.5 each and a non-standard length of 1, the total is 10 + 7 + 1
// = 18. Without a diameter, a library material or a matching size, the standard fittings add
// nothing.
void UpdateRowEquivalentLength(PipeDataRow& row, const EngineLibrary& lib, int unitSystem)
{
    double fittings = 0;
    if (row.Diameter != 0 && row.Material >= 1 && row.Material <= LibraryMaterials) {
        float d = 0;
        // The sizes are compared for exact equality below, so in unit system 1 the diameter is
        // first brought to two decimals: 52.4999 would otherwise miss a size of 52.5.
        if (unitSystem == 0)
            d = row.Diameter;
        else if (unitSystem == 1)
            d = static_cast<float>(RoundToDecimals(row.Diameter, 2));
        const auto& slots = lib.Materials[row.Material].Diameters;
        for (const EngineLibraryDiameter& slot : slots) {
            if (slot.NominalDiameter == d) {
                for (int f = 0; f < FittingKinds; ++f)
                    fittings += double(row.FittingCounts[f]) * double(slot.FittingEquivLength[f]);
                break;
            }
        }
    }
    // The sum is made in double and rounded once, so that float errors of the parts do not add up.
    const double total = double(row.Length) + fittings + double(row.NonStdFittingLength);
    row.TotalEquivLength = static_cast<float>(RoundToDecimals(total, 3));
}

// The library is reset before loading, so a failed load leaves a default one and not the materials
// of an earlier build.
void Engine::LoadLibraryForBuild()
{
    tables_.Library = EngineLibrary{};
    if (auto lib = LoadEngineLibrary(programFolder_)) tables_.Library = *lib;
}

// Fills the numeric copies of the record ends when their sizes do not match the records. Size is
// the only test. The build fills both arrays itself at the same size, so a call after it returns
// at once.
void Engine::EnsureCalcPipeNumbers()
{
    auto& beg = tables_.CalcPipeBegNumbers;
    auto& end = tables_.CalcPipeEndNumbers;
    const std::size_t size = project_.CalcPipes.size();
    if (beg.size() == size && end.size() == size) return;
    beg.assign(size, 0);
    end.assign(size, 0);
    // The stored count is held to the table's size. For an empty table the limit is -1 and nothing
    // is read.
    const int count = std::min<int>(project_.CalcPipeCount, static_cast<int>(size) - 1);
    for (int p = 1; p <= count; ++p) {
        beg[std::size_t(p)] = NodeValue(BlankTrimmed(project_.CalcPipes[std::size_t(p)].BegNode));
        end[std::size_t(p)] = NodeValue(BlankTrimmed(project_.CalcPipes[std::size_t(p)].EndNode));
    }
}

// Rebuilds the node table and the calculation pipes from the rows. The order matters: node texts
// get their normal form, then the inflow node its inside number, and only then are the numbers
// read, sorted and used for records and nodes. The first two checks return before any table is
// touched; later failures leave the tables partly rebuilt.
BuildOutcome Engine::BuildNodeAndPipeTables()
{
    Project& pj = project_;
    rowNotTaken_ = 0;
    // B0: a network with gaps or a pipe from a node to itself is not built.
    if (HasBlankRowsBetweenPipes(pj)) return BuildOutcome::BlankRowsBetweenPipes;
    if (int r = FirstEqualNodeRow(pj)) {
        rowNotTaken_ = r;
        return BuildOutcome::EqualNodeRow;
    }
    LoadLibraryForBuild();
    const int rows = RowLimit(pj);
    // Room for records 1..MaxPipes even in a project that has none yet; a larger table is not cut.
    if (pj.CalcPipes.size() < std::size_t(MaxPipes) + 2) pj.CalcPipes.resize(std::size_t(MaxPipes) + 2);

    // B1: clear the calculation pipes. On a pump pass the boost the pass
    // stored in the pump's DeviceLoss survives the rebuild; nothing else does:
    // the other devices take their rows' losses, and a record that held no
    // pump (the tables of another network, or none yet) gives no boost.
    const bool pumpPass = state_.PumpCurveActive == -1;
    // An optional, so that a stored boost of 0 stays distinct from no pump record at all. The
    // marker is passed over because it says that the curve applies and is no boost itself.
    std::optional<double> keptBoost;
    for (std::size_t j = 1; j < pj.CalcPipes.size(); ++j) {
        if (pumpPass && !keptBoost && pj.CalcPipes[j].Material == MaterialFirePump &&
            pj.CalcPipes[j].DeviceLoss != PumpCurveMarker)
            keptBoost = pj.CalcPipes[j].DeviceLoss;
        // The record is wiped only after the test above has read it, so reading and clearing can
        // share one loop.
        pj.CalcPipes[j] = CalcPipeRecord{};
        pj.CalcPipes[j].BegNode.blank();
        pj.CalcPipes[j].EndNode.blank();
    }

    // B2: counts, and node texts in their normal form.
    int completeRows = 0;
    int counted = 0;
    // The second round is for calculation rows that have not been filled. With three active pipes
    // entered and no calculation rows, the first round finds 0 complete and 3 counted, copies the
    // rows, and the second finds 3 complete. It ends there even if the count is still 0, as when
    // all rows are inactive.
    for (int attempt = 0; attempt < 2; ++attempt) {
        completeRows = 0;
        counted = 0;
        for (int i = 1; i <= rows; ++i) {
            const CalcPipeRow& c = pj.CalcPipeRows[i];
            if (!Trim(c.BegNode).empty() && !Trim(c.EndNode).empty()) ++completeRows;
        }
        for (int i = 1; i <= rows; ++i) {
            PipeDataRow& p = pj.PipeDataRows[i];
            // With gaps ruled out above, the rows that pass here are exactly 1..counted, which is
            // why later loops may stop at counted.
            if (Trim(p.BegNode).empty() && Trim(p.EndNode).empty()) continue;
            p.BegNode = Trim(p.BegNode).empty() ? "0" : NormalNodeText(p.BegNode);
            p.EndNode = Trim(p.EndNode).empty() ? "0" : NormalNodeText(p.EndNode);
            // The engine's copy follows, so that its texts match the rows'.
            CalcPipeRow& c = pj.CalcPipeRows[i];
            // Only a text that is there is changed. The cleared texts of an inactive row must stay
            // empty, since emptiness is what marks the row as not complete.
            if (!Trim(c.BegNode).empty()) c.BegNode = NormalNodeText(c.BegNode);
            if (!Trim(c.EndNode).empty()) c.EndNode = NormalNodeText(c.EndNode);
            ++counted;
        }
        if (completeRows != 0 || counted == 0 || attempt == 1) break;
        quella::CopyActivePipeRowsForCalculation(pj);
    }
    tables_.CountedPipes = counted;

    auto complete = [&](int i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        return !c.BegNode.empty() && !c.EndNode.empty();
    };

    // B3: the first inflow node is 10000 inside the tables, at one row end only.
    // Its real number follows the inflow mark of the rows, as the windows set it,
    // read from the rows as entered: a build on calculation rows that an earlier
    // build of the same run already numbered keeps that numbering.
    bool numbered = false;
    // Without this test a second build would renumber another row. If inflow node 5 stands on rows
    // 1 and 3, the first build turns the end in row 1 into 10000; the next would find the 5 in row
    // 3 and turn that as well.
    for (int i = 1; i <= rows && !numbered; ++i)
        numbered = complete(i) && (NodeValue(pj.CalcPipeRows[i].BegNode) == InflowNodeNumber ||
                                   NodeValue(pj.CalcPipeRows[i].EndNode) == InflowNodeNumber);
    // The first marked end counts, the beginning end before the other. If no complete row carries
    // a mark, the number the project already holds stays in use.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (!complete(i)) continue;
        const PipeDataRow& entered = pj.PipeDataRows[i];
        if (c.BegIsInflow == 1) {
            pj.RealFirstInflowNodeNumber = NodeValue(entered.BegNode);
            break;
        }
        if (c.EndIsInflow == 1) {
            pj.RealFirstInflowNodeNumber = NodeValue(entered.EndNode);
            break;
        }
    }
    const std::int16_t real = pj.RealFirstInflowNodeNumber;
    if (real != 0 && !numbered) {
        for (int k = 1; k <= counted; ++k) {
            CalcPipeRow& c = pj.CalcPipeRows[k];
            if (!complete(k)) continue;
            // Stops at the first end that matches. With inflow node 5, row "5"-"6" becomes
            // "10000"-"6", and a later row "5"-"8" keeps its 5, which then is a node of its own.
            if (NodeValue(c.BegNode) == real) {
                c.BegNode = "10000";
                break;
            }
            if (NodeValue(c.EndNode) == real) {
                c.EndNode = "10000";
                break;
            }
        }
    }

    // The node texts are final from here on: each is read once.
    const RowNodeNumbers numbers = ReadRowNodeNumbers(pj, rows);

    // B4 to B6: the distinct nodes in ascending order (the inflow node, 10000, last).
    std::vector<std::int16_t> nodes;
    // One filled end is enough for a node to be listed, so a node can come from a row that makes
    // no record.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (!c.BegNode.empty()) nodes.push_back(numbers.beg[std::size_t(i)]);
        if (!c.EndNode.empty()) nodes.push_back(numbers.end[std::size_t(i)]);
    }
    // Sorting comes first because unique removes only neighbouring duplicates.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    const int nodeCount = static_cast<int>(nodes.size());
    tables_.SortedNodeNumbers.assign(std::size_t(nodeCount) + 1, 0);
    std::copy(nodes.begin(), nodes.end(), tables_.SortedNodeNumbers.begin() + 1);

    // B5: a fresh node table. Only a node's drawing handle carries over, by its number.
    std::map<std::int16_t, FixedText<6>> handles;
    // The handles are taken out before the table is replaced below. They are kept by number
    // because a node's index may change with the new order.
    for (int k = 1; k <= pj.NodeCount && k < int(pj.NodeTable.size()); ++k)
        if (pj.NodeTable[k].NodeNumber != 0) handles[pj.NodeTable[k].NodeNumber] = pj.NodeTable[k].AbsHandle;
    pj.NodeTable.assign(std::max<std::size_t>(std::size_t(nodeCount) + 1, std::size_t(MaxPipes) + 2), NodeRecord{});
    pj.NodeCount = static_cast<std::int16_t>(nodeCount);

    // B7, B8: one record per active pipe section, from its lower to its higher node.
    tables_.CalcPipeSourceRows.assign(pj.CalcPipes.size(), 0);
    // Marks the rows that became records; the last check of the build reads it.
    std::vector<char> taken(std::size_t(rows) + 1, 0);
    // Each record is made at its lower node: the rows in the order of their
    // lower node, rows of the same node in row order.
    std::vector<std::pair<std::int16_t, int>> byLowerNode;
    for (int i = 1; i <= counted; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.Active != -1 || !complete(i)) continue;
        const std::int16_t bv = numbers.beg[std::size_t(i)], ev = numbers.end[std::size_t(i)];
        // Here the ends are compared as numbers. A row "7"-"07" passed the text check at the
        // start, is left out here and ends the build as RowNotTaken.
        if (bv == ev) continue;
        const std::int16_t lower = std::min(bv, ev);
        // The lower node can be 10000 only if the other end is numbered above it. Such a row makes
        // no record and is also reported at the end.
        if (lower == InflowNodeNumber) continue;
        byLowerNode.emplace_back(lower, i);
    }
    // The sort must be stable to keep row order within a node. Rows 5-3, 2-5 and 3-4 have lower
    // nodes 3, 2 and 3, so the records come from rows 2, 1 and 3.
    std::stable_sort(byLowerNode.begin(), byLowerNode.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    tables_.CalcPipeBegNumbers.assign(pj.CalcPipes.size(), 0);
    tables_.CalcPipeEndNumbers.assign(pj.CalcPipes.size(), 0);
    int j = 1;
    for (const auto& [lower, i] : byLowerNode) {
        if (j > MaxPipes) break;
        {
            CalcPipeRow& c = pj.CalcPipeRows[i];
            const std::int16_t bv = numbers.beg[std::size_t(i)];
            const std::int16_t ev = numbers.end[std::size_t(i)];
            CalcPipeRecord& rec = pj.CalcPipes[j];
            // The direction matters for the sign of the flow: the stored-table checks read a
            // positive FlowRate as running from BegNode to EndNode. A row 10000-6 becomes record
            // 6-10000, so water entering the network there has a negative flow.
            if (bv < ev) {
                rec.BegNode = c.BegNode;
                rec.EndNode = c.EndNode;
            } else {
                rec.BegNode = c.EndNode;
                rec.EndNode = c.BegNode;
            }
            // Kept in step with the texts just stored: the same record index and the same
            // lower-to-higher direction.
            tables_.CalcPipeBegNumbers[std::size_t(j)] = std::min(bv, ev);
            tables_.CalcPipeEndNumbers[std::size_t(j)] = std::max(bv, ev);
            // B8
            rec.Length = c.Length;
            UpdateRowEquivalentLength(pj.PipeDataRows[i], tables_.Library, state_.UnitSystem);
            int source = i;
            const PipeDataRow& own = pj.PipeDataRows[i];
            // The texts differ when this row's end was renumbered to 10000, for example. Then a
            // row with the same two texts, in either direction, is looked for; if there is none,
            // the row's own length is used.
            if (!(own.BegNode == c.BegNode && own.EndNode == c.EndNode)) {
                for (int s = 1; s <= counted; ++s) {
                    const PipeDataRow& r = pj.PipeDataRows[s];
                    if ((r.BegNode == c.BegNode && r.EndNode == c.EndNode) ||
                        (r.BegNode == c.EndNode && r.EndNode == c.BegNode)) {
                        source = s;
                        break;
                    }
                }
            }
            c.TotalEquivLength = pj.PipeDataRows[source].TotalEquivLength;
            rec.TotalLength = c.TotalEquivLength;
            // Holds standard and non-standard fittings together: a total of 18 on a length of 10
            // gives 8.
            rec.FittingLength = rec.TotalLength - rec.Length;
            rec.PipeType = c.PipeType;
            rec.Material = c.Material;
            if (IsDeviceMaterial(c.Material)) {
                // The boost of the last pass is used only for a pump whose row asks for the curve.
                // A pump with a fixed figure takes its row's, and without a kept boost the marker
                // itself goes into the record.
                rec.DeviceLoss = c.Material == MaterialFirePump && keptBoost && c.MeterLoss == PumpCurveMarker
                                     ? *keptBoost
                                     : c.MeterLoss;
                rec.InsideDiameter = 2.067;
            } else {
                rec.DeviceLoss = 0;
            }
            // A pipe without a diameter is sized; only the engine's copy says so.
            if (c.Diameter == 0) c.DiameterGiven = 0;
            rec.NominalDiameter = c.Diameter;
            // Whatever nonzero value the row holds, the record gets -1, the value tested below.
            rec.DiameterGiven = c.DiameterGiven != 0 ? -1 : 0;
            if (c.Material >= 1 && c.Material <= LibraryMaterials) {
                const EngineLibraryMaterial& mat = tables_.Library.Materials[c.Material];
                // A pipe still to be sized gets no C-value or inside diameter from the library
                // here. The stored-table checks take a C-value of 0 as none and use the material's
                // instead.
                if (rec.DiameterGiven == -1) {
                    rec.CValue = mat.CValue;
                    // The nominal size stands in as the inside diameter unless the library has a
                    // matching size below.
                    rec.InsideDiameter = rec.NominalDiameter;
                    for (const EngineLibraryDiameter& d : mat.Diameters) {
                        // Compared as floats, the type the row and the library sizes are held in,
                        // because the equality is exact.
                        if (d.NominalDiameter == static_cast<float>(rec.NominalDiameter)) {
                            rec.InsideDiameter = RoundToDecimals(d.InnerDiameter, 3);
                            break;
                        }
                    }
                }
                rec.MaterialDescription = Trim(mat.Description);
            }
            rec.NonStdFittingLength = c.NonStdFittingLength;
            rec.FittingCounts = c.FittingCounts;
            rec.StdFittings = c.StdFittings;
            // This is the row the record was made from, not the one its length came from: the
            // stored-table checks look there for the pump's curve marker.
            tables_.CalcPipeSourceRows[j] = i;
            taken[i] = 1;
            ++j;
        }
    }
    // j already points at the next free record, so the count is one less.
    pj.CalcPipeCount = static_cast<std::int16_t>(j - 1);

    // A shared design area is divided among the sprinkler nodes of the network,
    // so that the tables never depend on an earlier solution.
    // The first active row that touches each node, and at which end.
    std::map<std::int16_t, std::pair<int, bool>> firstRow;
    for (int i = 1; i <= counted; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.Active != -1 || !complete(i)) continue;
        // emplace leaves an existing key alone, so going through the rows in order keeps the first
        // one for each node.
        firstRow.emplace(numbers.beg[std::size_t(i)], std::make_pair(i, true));
        firstRow.emplace(numbers.end[std::size_t(i)], std::make_pair(i, false));
    }
    // Gives 0 when no complete active row touches the node, and then leaves atBegin as it was;
    // callers test the row before using it.
    auto firstRowOf = [&](std::int16_t N, bool& atBegin) -> int {
        auto it = firstRow.find(N);
        if (it == firstRow.end()) return 0;
        atBegin = it->second.second;
        return it->second.first;
    };
    // Counted before the nodes are filled, because each share of the area needs the final number.
    // The K-factor is read at the same row end the node takes its data from, so one given only on
    // a later row does not count.
    int sprinklerNodes = 0;
    for (int k = 1; k <= nodeCount; ++k) {
        bool atBegin = true;
        if (int i = firstRowOf(tables_.SortedNodeNumbers[k], atBegin)) {
            const CalcPipeRow& c = pj.CalcPipeRows[i];
            if ((atBegin ? c.BegKFactor : c.EndKFactor) > 0) ++sprinklerNodes;
        }
    }

    // B9: each node takes its data from the first active row that touches it.
    const SystemDataRecord& sd = pj.SystemData;
    tables_.AreaFactor = sd.SprinklerSystemType.trimmed() == "Dry" ? 1.3f : 1.0f;
    for (int k = 1; k <= nodeCount; ++k) {
        const std::int16_t N = tables_.SortedNodeNumbers[k];
        NodeRecord& node = pj.NodeTable[k];
        node.NodeNumber = N;
        if (auto h = handles.find(N); h != handles.end()) node.AbsHandle = h->second;
        bool atBegin = true;
        const int i = firstRowOf(N, atBegin);
        // A node known only from incomplete rows keeps its number and handle and otherwise the
        // defaults of a new record.
        if (i == 0) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        const float area = atBegin ? c.BegSprinklerArea : c.EndSprinklerArea;
        // The node's own area goes before the system's maximum per sprinkler, and that before a
        // share of the operating area: 1500 over 10 sprinkler nodes gives 150 each. With none of
        // them the build fails only in a demand run with a density to meet; otherwise the area
        // keeps its default.
        if (area != 0) {
            node.Area = area;
        } else if (sd.MaximumAreaPerSprinkler != 0) {
            node.Area = sd.MaximumAreaPerSprinkler;
        } else if (sd.AreaOfSprinklerOperation != 0) {
            node.Area = sprinklerNodes != 0 ? double(sd.AreaOfSprinklerOperation) / sprinklerNodes
                                            : double(sd.AreaOfSprinklerOperation);
        } else if (pj.CalculationData.DemandMode == -1 && pj.CalculationData.SupplyMode != -1 &&
                   pj.CalculationData.MinDesiredDensity != 0) {
            Say("You need to specify the Maximum Area Per Sprinkler or Area of Sprinkler Operation on the GPD screen.",
                MessageIcon::Exclamation);
            // Returning here leaves this node and those after it unfinished, although the records
            // and both counts are already set.
            state_.CalculationError = 1;
            return BuildOutcome::NoSprinklerArea;
        }
        node.AreaGroup = atBegin ? c.BegAreaGroup : c.EndAreaGroup;
        node.Elevation = atBegin ? c.BegElevation : c.EndElevation;
        node.NonSprinklerFlow = atBegin ? c.BegNonSprinklerFlow : c.EndNonSprinklerFlow;
        node.HeadPressure = 0;
        node.KFactor = atBegin ? c.BegKFactor : c.EndKFactor;
    }

    // Every complete active row must have become a record.
    for (int i = 1; i <= counted; ++i) {
        // Catches the rows passed over when the records were listed, those with equal numbers or
        // with 10000 as the lower node, so that no active pipe drops out of the calculation
        // unnoticed.
        if (pj.CalcPipeRows[i].Active == -1 && complete(i) && !taken[i]) {
            rowNotTaken_ = i;
            return BuildOutcome::RowNotTaken;
        }
    }
    return BuildOutcome::Built;
}

}  // namespace quella
