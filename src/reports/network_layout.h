#pragma once
// The network layout printouts: the numbered tree and grid pictures drawn from
// the builder records (US units). A layout is worked out in pixels of the
// 801 × 505 drawing area (origin top left, y down) and composed onto one page
// of the page model at 15 twips to the pixel, so the screen, the printer and a
// PDF show the same page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/text_metrics.h"
#include "project/records.h"

namespace quella::reports {

inline constexpr double LayoutAreaWidth = 801;   // px
inline constexpr double LayoutAreaHeight = 505;  // px
inline constexpr double LayoutTwipsPerPixel = 15;

// A node's dot: a filled 4 × 4 px circle.
struct LayoutCircle {
    double left = 0, top = 0;
};

enum class LabelAlign { Left, Right };

struct LayoutLabel {
    double left = 0, top = 0, width = 25, height = 12;
    std::string caption;
    LabelAlign align = LabelAlign::Left;
};

struct LayoutLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct LayoutNode {
    LayoutCircle circle;
    LayoutLabel number;
};

// What both pictures share: the window width they need and the message on the
// limits the network exceeds (empty: within every limit).
struct NetworkLayout {
    int windowWidth = 10635;  // twips
    std::string limitMessage;
};

// One branch line of the tree: its left side above the cross main and its
// right side below, each from the node nearest the cross main outwards.
struct TreeBranch {
    LayoutLine line;
    std::vector<LayoutNode> left, right;
};

struct TreeLayout : NetworkLayout {
    int branchCount = 0;                         // drawn, at most 15
    std::int32_t leftCount = 0, rightCount = 0;  // nodes a side, not cut to 20
    double leftScale = 2, rightScale = 2;
    bool leftLimit = false, rightLimit = false, branchLimit = false;
    LayoutLine crossMain;
    std::vector<LayoutLabel> junctions;  // 0 the source, i + 1 the junction of branch i
    std::vector<TreeBranch> branches;
};

// One branch line of the grid: its perimeter nodes and its heads from the top.
struct GridBranch {
    LayoutLine line;
    LayoutLabel top, bottom;
    std::vector<LayoutNode> heads;
};

struct GridLayout : NetworkLayout {
    int branchCount = 0;     // as read
    int headsPerBranch = 0;  // as read
    double scale = 2;
    int firstHeadTop = 0;
    bool headLimit = false, branchLimit = false;
    LayoutLine feed, header, topMain, bottomMain;
    // The source, the entry node, the top and the bottom left corners.
    std::vector<LayoutLabel> corners;
    std::vector<GridBranch> branches;  // those inside the drawing area
};

// Why the builder's inputs give no layout (the builder's check message), or
// nothing when they are fit to draw.
std::optional<std::string> TreeLayoutRefusal(const TreeBuilderRecord& r);
std::optional<std::string> GridLayoutRefusal(const GridBuilderRecord& r);

TreeLayout LayoutTree(const TreeBuilderRecord& r);
GridLayout LayoutGrid(const GridBuilderRecord& r);

// Where the drawing area stands on the page: its size in twips, centred on a
// landscape Letter page.
pagecanvas::PageSetup LayoutPageSetup();
double LayoutAreaLeft();  // twips from the page's left edge
double LayoutAreaTop();

// The layout as a one-page document; only what lies inside the drawing area
// is composed. Right-aligned numbers are measured with the metrics.
pagecanvas::Document ComposeLayoutPage(const TreeLayout& layout, const pagecanvas::TextMetrics& metrics);
pagecanvas::Document ComposeLayoutPage(const GridLayout& layout, const pagecanvas::TextMetrics& metrics);

}  // namespace quella::reports
