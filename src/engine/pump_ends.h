#pragma once
// The fire pump's two ends, told apart one way for the run, its checks and the
// stored tables' checks: the suction end is the end the inflow reaches
// without passing the pump.
#include <optional>
#include <utility>
#include <vector>

namespace quella {

// Each element's two node numbers, by the element's place in the list.
using ElementEnds = std::vector<std::pair<int, int>>;

struct ReachedSide {
    std::vector<int> nodes;      // in the order reached, the start first
    std::vector<char> elements;  // by place: 1 where the element was passed
};
// What `from` reaches without passing the element at place `leftOut`
// (-1: none left out). Nothing when `from` is 0.
ReachedSide ReachedWithout(const ElementEnds& ends, int leftOut, int from);

struct PumpEnds {
    int suction = 0, discharge = 0;
};
// The ends of the pump at place `pump`; none where the inflow reaches both
// of them without passing it, or neither.
std::optional<PumpEnds> PumpEndsFrom(const ElementEnds& ends, int pump, int inflow);

}  // namespace quella
