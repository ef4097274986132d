/*
 * Turns a composed Document into two plain forms: JSON with one line for each display-list item,
 * and the bare text of a single page. Both walk the items in list order and hand each variant to a
 * visitor, ItemJson or ItemText, which chooses the output by the item's type. ItemJson builds its
 * pieces from Num, Quote and FontJson, so the format of coordinates and the escaping of strings
 * are each settled in one place. The document itself is only read.
 */
#include "platform/pagecanvas/document.h"

#include <cstdio>
#include <sstream>

namespace quella::pagecanvas {

namespace {

// Two decimals are written first, so stripping zeros stops at the point and cannot eat into the
// whole part: 100.00 becomes "100." and then "100", while 12.50 becomes "12.5".
std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as -0.00 and is stripped to "-0", which must read the
    // same as zero.
    if (s == "-0") s = "0";
    return s;
}

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    // Reading the bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control-character
    // branch below; as signed values they would be negative and get escaped.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string FontJson(const FontSpec& f)
{
    return "{\"name\":" + Quote(f.name) + ",\"size\":" + Num(f.size) + ",\"bold\":" + (f.bold ? "true" : "false") +
           ",\"italic\":" + (f.italic ? "true" : "false") + "}";
}

// A group passes this same visitor to its members. Primitive has no GroupItem among its
// alternatives, so the nesting ends after one level.
struct ItemJson {
    std::string operator()(const TextItem& t) const
    {
        return "{\"text\":" + Quote(t.text) + ",\"x\":" + Num(t.x) + ",\"baseline\":" + Num(t.baseline) +
               ",\"font\":" + FontJson(t.font) + ",\"color\":" + std::to_string(t.color) + "}";
    }
    std::string operator()(const LineItem& l) const
    {
        return "{\"line\":[" + Num(l.x1) + "," + Num(l.y1) + "," + Num(l.x2) + "," + Num(l.y2) +
               "],\"color\":" + std::to_string(l.color) + ",\"width\":" + Num(l.width) + "}";
    }
    std::string operator()(const RectItem& r) const
    {
        std::string s = "{\"rect\":[" + Num(r.x1) + "," + Num(r.y1) + "," + Num(r.x2) + "," + Num(r.y2) + "]";
        // The fill and pen keys are left out when unused, so a reader must take a missing key as
        // "not drawn", not as black.
        if (r.filled) s += ",\"fill\":" + std::to_string(r.fill);
        if (r.outlined) s += ",\"pen\":" + std::to_string(r.pen);
        return s + "}";
    }
    std::string operator()(const EllipseItem& e) const
    {
        std::string s = "{\"ellipse\":[" + Num(e.x1) + "," + Num(e.y1) + "," + Num(e.x2) + "," + Num(e.y2) + "]";
        if (e.filled) s += ",\"fill\":" + std::to_string(e.fill);
        return s + ",\"pen\":" + std::to_string(e.pen) + "}";
    }
    std::string operator()(const PolylineItem& p) const
    {
        std::string s = "{\"polyline\":[";
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            if (i) s += ",";
            s += "[" + Num(p.points[i].first) + "," + Num(p.points[i].second) + "]";
        }
        return s + "],\"color\":" + std::to_string(p.color) + "}";
    }
    std::string operator()(const ImageItem& i) const
    {
        return "{\"image\":" + Quote(i.source) + ",\"rect\":[" + Num(i.x1) + "," + Num(i.y1) + "," + Num(i.x2) + "," +
               Num(i.y2) + "]}";
    }
    std::string operator()(const GroupItem& g) const
    {
        std::string s = "{\"group\":" + Quote(g.name) + ",\"clip\":[" + Num(g.x1) + "," + Num(g.y1) + "," + Num(g.x2) +
                        "," + Num(g.y2) + "],\"items\":[";
        for (std::size_t i = 0; i < g.items.size(); ++i) {
            if (i) s += ",";
            s += std::visit(*this, g.items[i]);
        }
        return s + "]}";
    }
};

// The non-template overloads win for text and groups; the template catches the other item types
// and gives an empty string, so they add no blank line.
struct ItemText {
    std::string operator()(const TextItem& t) const { return t.text + "\n"; }
    std::string operator()(const GroupItem& g) const
    {
        std::string s;
        for (const Primitive& p : g.items)
            if (const auto* t = std::get_if<TextItem>(&p)) s += t->text + "\n";
        return s;
    }
    template <class T>
    std::string operator()(const T&) const
    {
        return {};
    }
};

}  // namespace

std::string Document::ToJson() const
{
    std::ostringstream out;
    // Margins are written left, top, right, bottom, which differs from the order of the fields in
    // PageSetup.
    out << "{\"setup\":{\"paper\":" << Quote(setup.paperName) << ",\"width\":" << Num(setup.width)
        << ",\"height\":" << Num(setup.height) << ",\"margins\":[" << Num(setup.marginLeft) << ","
        << Num(setup.marginTop) << "," << Num(setup.marginRight) << "," << Num(setup.marginBottom) << "]},\n";
    out << "\"bookmarks\":[";
    for (std::size_t i = 0; i < bookmarks.size(); ++i)
        out << (i ? "," : "") << "{\"title\":" << Quote(bookmarks[i].title) << ",\"page\":" << bookmarks[i].page << "}";
    out << "],\n\"pages\":[\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        out << "{\"page\":" << pages[p].number << ",\"footer\":" << Quote(pages[p].footer) << ",\"items\":[\n";
        // Quote escapes line breaks inside strings, so an item stays on its own line. The last
        // item gets no comma, as JSON requires.
        for (std::size_t i = 0; i < pages[p].items.size(); ++i)
            out << std::visit(ItemJson{}, pages[p].items[i]) << (i + 1 < pages[p].items.size() ? ",\n" : "\n");
        out << "]}" << (p + 1 < pages.size() ? ",\n" : "\n");
    }
    out << "]}\n";
    return out.str();
}

std::string Document::PageText(int pageNumber) const
{
    // Pages are found by position, page 1 at index 0. A number outside the document gives an empty
    // string, the same as a page without text.
    if (pageNumber < 1 || pageNumber > PageCount()) return {};
    std::string s;
    for (const Item& item : pages[pageNumber - 1].items) s += std::visit(ItemText{}, item);
    return s;
}

}  // namespace quella::pagecanvas
