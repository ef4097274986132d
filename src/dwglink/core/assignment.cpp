/*
 * Flattens the project's record tables into parallel arrays and passes them, with the scalar
 * settings and counts, to the import object in a single call. Each array holds one field of one
 * table in table order, so index i means the same record in the arrays taken from the same table.
 * The project and the import state arrive as const, and the arrays are local copies.
 */
#include "dwglink/core/assignment.h"

namespace quella {

namespace {

// Out comes first because callers name only the element type; the other two are deduced. The cast
// to Out makes a narrowing conversion silent, and an empty table gives an empty vector.
template <typename Out, typename Table, typename Field>
std::vector<Out> Column(const Table& table, Field field)
{
    std::vector<Out> out;
    out.reserve(table.size());
    for (const auto& entry : table) out.push_back(static_cast<Out>(field(entry)));
    return out;
}

// A fixed text as the record holds it, blanks kept.
template <std::size_t N>
std::string Full(const FixedText<N>& text)
{
    return text.str();
}

}  // namespace

void AssignCalculatedData(IImportDwg* current, const DrawingImportState& import, const Project& p,
                          const ProgramState& state, const std::function<void()>& showAssignError)
{
    // Checked before any column is built; the callback is tested too, because calling an empty
    // std::function throws.
    if (current == nullptr) {
        if (showAssignError) showAssignError();
        return;
    }
    float unitFactor = import.unitFactor;
    std::string file = import.exchangeFile;
    std::int16_t maxPipes = MaxPipes;
    std::int16_t units = static_cast<std::int16_t>(state.UnitSystem);
    // The counts do not trim the arrays: with a NodeCount of 12 and a NodeTable of 100 entries,
    // nodes is 12 and each node array has 100 elements.
    std::int16_t nodes = p.NodeCount;
    std::int16_t pipes = p.CalcPipeCount;
    std::int16_t inflow = p.RealFirstInflowNodeNumber;
    std::int16_t sections = static_cast<std::int16_t>(p.CalculationData.UniquePipeSectionCount);

    using Row = PipeDataRow;
    auto pipeBeg = Column<std::string>(p.PipeDataRows, [](const Row& r) { return r.BegNode; });
    auto pipeEnd = Column<std::string>(p.PipeDataRows, [](const Row& r) { return r.EndNode; });
    auto pipeHandle = Column<std::string>(p.PipeDataRows, [](const Row& r) { return Full(r.AbsHandle); });
    auto pipeDiameter = Column<float>(p.PipeDataRows, [](const Row& r) { return r.Diameter; });
    auto pipeBegK = Column<std::string>(p.PipeDataRows, [](const Row& r) { return Full(r.BegKFactor); });
    auto pipeEndK = Column<std::string>(p.PipeDataRows, [](const Row& r) { return Full(r.EndKFactor); });
    using Result = PipeResultRecord;
    // Nodes are numbers here but text in the pipe rows and the calculated pipes, so the element
    // types differ.
    auto resultBeg = Column<std::int16_t>(p.PipeResults, [](const Result& r) { return r.ResultBegNode; });
    auto resultEnd = Column<std::int16_t>(p.PipeResults, [](const Result& r) { return r.ResultEndNode; });
    auto resultBegP = Column<double>(p.PipeResults, [](const Result& r) { return r.ResultBegPressure; });
    auto resultEndP = Column<double>(p.PipeResults, [](const Result& r) { return r.ResultEndPressure; });
    using Node = NodeRecord;
    auto nodeHandle = Column<std::string>(p.NodeTable, [](const Node& n) { return Full(n.AbsHandle); });
    // Any non-zero IsSprinkler counts as true, so 1 and -1 give the same flag.
    std::vector<bool> nodeSprinkler;
    for (const Node& n : p.NodeTable) nodeSprinkler.push_back(n.IsSprinkler != 0);
    auto nodeFlow = Column<double>(p.NodeTable, [](const Node& n) { return n.SprinklerFlow; });
    auto nodeNumber = Column<std::int16_t>(p.NodeTable, [](const Node& n) { return n.NodeNumber; });
    auto nodeArea = Column<double>(p.NodeTable, [](const Node& n) { return n.Area; });
    auto nodePressure = Column<double>(p.NodeTable, [](const Node& n) { return n.Pressure; });
    using Calc = CalcPipeRecord;
    auto calcBeg = Column<std::string>(p.CalcPipes, [](const Calc& c) { return Full(c.BegNode); });
    auto calcEnd = Column<std::string>(p.CalcPipes, [](const Calc& c) { return Full(c.EndNode); });
    auto calcFlow = Column<double>(p.CalcPipes, [](const Calc& c) { return c.FlowRate; });

    // Arguments are matched by position alone. Neighbours such as nodes and pipes, or resultBegP
    // and resultEndP, have the same type, so swapping them would still compile.
    current->AssignCalculatedPipeSizesToDWG(unitFactor, file, maxPipes, units, nodes, pipes, inflow, sections, pipeBeg,
                                            pipeEnd, pipeHandle, pipeDiameter, pipeBegK, pipeEndK, resultBeg, resultEnd,
                                            resultBegP, resultEndP, nodeHandle, nodeSprinkler, nodeFlow, nodeNumber,
                                            nodeArea, nodePressure, calcBeg, calcEnd, calcFlow);
}

}  // namespace quella
