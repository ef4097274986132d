// The node editor's list built from the pipe rows of the engine benchmarks'
// 1000-pipe tree with a filled page of rows, and one stored edit.
#include <benchmark/benchmark.h>

#include <map>

#include "engine/solver_test_network.h"
#include "nodes/model/node_list.h"
#include "nodes/model/node_rows.h"
#include "project/numbers.h"

namespace {

using namespace quella;

// The tree as the pipe rows a user would have entered.
Project TreeProject()
{
    const test::TestNetwork net = test::MakeTree(1000 / 9, 8);
    // The map holds pointers into net.nodes, so net has to stay alive and unchanged while the pipe
    // ends are looked up.
    std::map<int, const test::TestNode*> nodes;
    for (const auto& n : net.nodes) nodes[n.number] = &n;
    Project p;
    p.RealFirstInflowNodeNumber = static_cast<std::int16_t>(net.inflow);
    std::size_t slot = 1;
    for (const auto& pipe : net.pipes) {
        // Rows are counted from 1 to MaxPipes; a larger tree is cut off here instead of running
        // past the table.
        if (slot > MaxPipes) break;
        PipeDataRow& r = p.PipeDataRows[slot++];
        r.BegNode = std::to_string(pipe.a);
        r.EndNode = std::to_string(pipe.b);
        r.Active = -1;
        r.Material = static_cast<std::int16_t>(pipe.material);
        r.Diameter = static_cast<float>(pipe.diameter);
        r.Length = static_cast<float>(pipe.length);
        // Fills the K factor and elevation of one pipe end from its node. A number without a node
        // leaves both fields as they were, and a K of 0 or less is entered as the text "None".
        auto end = [&](int number, FixedText<6>& k, float& elev) {
            auto it = nodes.find(number);
            if (it == nodes.end()) return;
            k = it->second->k > 0 ? SingleToText(static_cast<float>(it->second->k)) : std::string("None");
            elev = static_cast<float>(it->second->elevation);
        };
        end(pipe.a, r.BegKFactor, r.BegElevation);
        end(pipe.b, r.EndKFactor, r.EndElevation);
    }
    // slot stands one past the last row filled, so after three pipes it is 4 and the count is 3.
    p.PipeCount = static_cast<std::int16_t>(slot - 1);
    return p;
}

void BM_BuildListWithAPage(benchmark::State& st)
{
    const Project p = TreeProject();
    pipedata::PipeRowUnits units;
    nodes::NodeRows rows;
    rows.SetRowCount(10);
    for (auto _ : st) {
        rows.Refresh(p);
        // Adding up the text lengths uses every cell's text, so the compiler cannot drop the work
        // being timed.
        std::size_t chars = 0;
        for (int r = 1; r <= rows.RowCount(); ++r) {
            chars += nodes::NodeNumberText(rows.Row(r)).size();
            for (int c = 0; c < nodes::NodeColumnCount; ++c)
                chars += nodes::ColumnText(rows.Row(r), static_cast<nodes::NodeColumn>(c), units, ".").size();
        }
        benchmark::DoNotOptimize(chars);
    }
    st.counters["nodes"] = rows.ListCount();
}
BENCHMARK(BM_BuildListWithAPage)->Unit(benchmark::kMicrosecond);

void BM_OneStoredEdit(benchmark::State& st)
{
    Project p = TreeProject();
    ProgramState s;
    pipedata::PipeRowUnits units;
    nodes::NodeRows rows;
    rows.SetRowCount(10);
    rows.Refresh(p);
    // The key of the node halfway down the list is copied, because each pass refreshes the list it
    // came from.
    const std::string key = rows.List()[rows.List().size() / 2].key;
    double e = 10;
    for (auto _ : st) {
        // One elevation typed: the node's ends are written, then the list is read again.
        nodes::StoreNodeField(p, s, key,
                              nodes::ValueFromBox(nodes::NodeColumn::Elevation, std::to_string(e), units, "."));
        rows.Refresh(p);
        // The elevation climbs from 10 to 100.5 in steps of 0.5 and then starts again at 10, so
        // each pass stores a value different from the one before.
        e = e > 100 ? 10 : e + 0.5;
    }
}
BENCHMARK(BM_OneStoredEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
