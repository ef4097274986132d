#pragma once
// The tree and grid of the builders' examples (source 100, increment 10,
// material 4, 2 in mains and 1 in branch lines, K 5.6, 130 ft²) and a host
// that answers every question Yes, for the tests and the benchmark.
#include <string>
#include <vector>

#include "project/builders.h"

namespace quella::testing {

inline TreeBuilderInput SampleTree()
{
    TreeBuilderInput t;
    t.Cross = {2, "4", 0};
    t.Branch = {1, "4", 0};
    t.Nodes.KFactor = 5.6;
    t.Nodes.AreaGroup = "a";
    t.Nodes.SprinklerArea = 130;
    t.Items = {10, 100, 0, 20, 20, 15, 15, 5, 5, 10, 10};
    return t;
}

// Two lines of two heads: W = 3 + 10 + 4 = 17, entry at 6.
inline GridBuilderInput SampleGrid()
{
    GridBuilderInput g;
    g.Perimeter = {2, "4", 0};
    g.Branch = {1, "4", 0};
    g.Nodes.KFactor = 5.6;
    g.Nodes.SprinklerArea = 130;
    // increment, source, Ep, D1, Sb, B, P1, Sh, H, PL
    g.Items = {10, 100, 6, 8, 12, 2, 3, 10, 2, 4};
    return g;
}

class YesHost final : public BuilderCreationHost {
public:
    void Show(const UserMessage& m) override { shown.push_back(m.text); }
    Answer Ask(const UserQuestion&) override { return Answer::Yes; }
    void Focus(const BuilderFocus&) override {}
    void CommitDisplayedRows() override {}
    void MarkPipeTabForReload() override {}
    void SetTreeLabels(const TreeLabels&) override {}
    void SetExitNode(int) override {}
    std::vector<std::string> shown;
};

}  // namespace quella::testing
