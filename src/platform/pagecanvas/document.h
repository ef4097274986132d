#pragma once
// The composed document: per page a display list in twips (1440 to the inch,
// from the page's top-left corner), the footer as it stood when the page
// closed, and the section bookmarks. Renderers draw it; nothing here knows Qt.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quella::pagecanvas {

// Colours are packed &HBBGGRR, red in the low byte.
using Color = std::int32_t;
inline constexpr Color Black = 0;
inline constexpr Color White = 0xFFFFFF;

inline int RedOf(Color c) { return c & 0xFF; }
inline int GreenOf(Color c) { return (c >> 8) & 0xFF; }
inline int BlueOf(Color c) { return (c >> 16) & 0xFF; }

struct FontSpec {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

struct PageSetup {
    double width = 12240;  // Letter, 8.5 × 11 in
    double height = 15840;
    double marginLeft = 720;
    double marginRight = 720;
    double marginTop = 720;
    double marginBottom = 720;
    std::string paperName = "Letter";

    static PageSetup Letter();
    // A4 with side margins that keep the Letter text width of 10800 twips.
    static PageSetup A4();
    double TextWidth() const { return width - marginLeft - marginRight; }
    bool operator==(const PageSetup&) const = default;
};

// One line of text; baseline is the y of the text's baseline.
struct TextItem {
    double x = 0;
    double baseline = 0;
    std::string text;  // UTF-8
    FontSpec font;
    Color color = Black;
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color = Black;
    double width = 0;  // twips; 0 is a hairline
};

struct RectItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool filled = false;
    Color fill = White;
    bool outlined = true;
    Color pen = Black;
    double penWidth = 0;
};

struct EllipseItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool filled = false;
    Color fill = Black;
    Color pen = Black;
    double penWidth = 0;
};

struct PolylineItem {
    std::vector<std::pair<double, double>> points;
    Color color = Black;
    double width = 0;
};

// A picture scaled into its rectangle: the bytes of the file named by source,
// read when the page was composed, or for no bytes a name the renderer knows
// (such as "icon:program"). A renderer never reads the file again by its name.
struct ImageItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string source;
    std::shared_ptr<const std::string> data;
};

// Drawing primitives grouped under a name, clipped to their rectangle (a chart).
struct GroupItem;
using Primitive = std::variant<TextItem, LineItem, RectItem, EllipseItem, PolylineItem, ImageItem>;
struct GroupItem {
    std::string name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // clip rectangle
    std::vector<Primitive> items;
};

using Item = std::variant<TextItem, LineItem, RectItem, EllipseItem, PolylineItem, ImageItem, GroupItem>;

struct Page {
    int number = 0;  // 1-based document page number
    std::vector<Item> items;
    std::string footer;  // as at page close; "left|centre|right"
};

struct Bookmark {
    std::string title;
    int page = 1;
};

struct Document {
    PageSetup setup;
    std::vector<Page> pages;
    std::vector<Bookmark> bookmarks;

    int PageCount() const { return static_cast<int>(pages.size()); }
    // Every item as text, one line each, for tests and the command-line tool.
    std::string ToJson() const;
    // All texts of a page joined by newlines, in display-list order.
    std::string PageText(int pageNumber) const;
};

}  // namespace quella::pagecanvas
