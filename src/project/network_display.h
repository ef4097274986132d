#pragma once
// What the tree and grid builders draw into the "Display Network" window: a
// display list in twips of the window's drawing area (real coordinates), kept
// by the window as its picture.
#include <cstdint>
#include <vector>

namespace quella {

enum class NetworkBuilder { Tree, Grid };

struct DisplayLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t color = 0;  // red + 256*green + 65536*blue
    bool operator==(const DisplayLine&) const = default;
};
struct DisplayCircle {  // an outline
    double x = 0, y = 0, radius = 0;
    std::int32_t color = 0;
    bool operator==(const DisplayCircle&) const = default;
};
struct DisplaySquare {  // filled, centred on x, y
    double x = 0, y = 0, size = 0;
    std::int32_t color = 0;
    bool operator==(const DisplaySquare&) const = default;
};

struct NetworkDisplayList {
    NetworkBuilder builder = NetworkBuilder::Tree;  // whose layout "Display Print Form" opens
    std::vector<DisplayLine> lines;
    std::vector<DisplayCircle> circles;
    std::vector<DisplaySquare> squares;
    bool operator==(const NetworkDisplayList&) const = default;
};

}  // namespace quella
