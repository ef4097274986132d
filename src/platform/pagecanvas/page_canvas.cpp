/*
 * Composes pages into a Document's display list, measuring text through TextMetrics and keeping a
 * print position in CurrentX and CurrentY. StartDoc opens the first page, the drawing calls append
 * items to the last page, and EndDoc closes it before TakeDocument hands the result over.
 * Paragraph and AddTable check the space left and go through BreakPage, which closes the page with
 * its footer and frame, starts the next with its header and then calls onNewPage. The flags open_,
 * pageOpen_ and inNewPage_ tie these steps together and keep the handler from being entered again.
 */
#include "platform/pagecanvas/page_canvas.h"

#include <algorithm>

#include "project/scoped_flag.h"

namespace quella::pagecanvas {

namespace {

// NUL characters (the padding of a cleared record field) print as nothing.
std::string Visible(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\0') out += c;
    return out;
}

// Padding above and below the text of a table row.
constexpr double RowPadding = 20;

}  // namespace

PageSetup PageSetup::Letter() { return PageSetup{}; }

// The side margins give 11906 - 2 * 553 = 10800 twips of text width, equal to Letter's 12240 - 2 *
// 720. Top and bottom margins keep their default of 720.
PageSetup PageSetup::A4()
{
    PageSetup s;
    s.width = 11906;   // 210 mm
    s.height = 16838;  // 297 mm
    s.marginLeft = 553;
    s.marginRight = 553;
    s.paperName = "A4";
    return s;
}

// No page exists yet; only the print position is set, so that it can be read before StartDoc.
PageCanvas::PageCanvas(const TextMetrics& metrics, PageSetup setup) : metrics_(metrics)
{
    doc_.setup = std::move(setup);
    CurrentX = doc_.setup.marginLeft;
    CurrentY = doc_.setup.marginTop;
}

void PageCanvas::StartDoc()
{
    // Pages and bookmarks from an earlier run are dropped here, so a finished document must be
    // taken before a new one starts. Header and Footer are emptied before the first page opens: a
    // header set in onNewPage(1) shows from page 2 on, while a footer set there still reaches page
    // 1, because it is read when the page closes.
    doc_.pages.clear();
    doc_.bookmarks.clear();
    Header.clear();
    Footer.clear();
    // This must be set before onNewPage runs; otherwise a handler that draws would reach
    // CurrentPageRef with the document closed and start it over.
    open_ = true;
    pageOpen_ = false;
    StartPage();
    if (onNewPage && !inNewPage_) {
        ScopedFlag g(inNewPage_);
        onNewPage(1);
    }
}

void PageCanvas::EndDoc()
{
    // A second call does nothing. The pages stay in doc_ afterwards, but the next drawing call
    // finds the document closed and starts a new one, which clears them.
    if (!open_) return;
    ClosePage();
    open_ = false;
}

void PageCanvas::NewPage()
{
    if (!open_) StartDoc();
    // The old page is closed with the Footer as it stands now, and StartPage reads Header before
    // the handler runs. Changes the handler makes to Header therefore show one page later, and
    // those to Footer on the page just started.
    ClosePage();
    StartPage();
    if (onNewPage && !inNewPage_) {
        ScopedFlag g(inNewPage_);
        onNewPage(CurrentPage());
    }
}

// Automatic breaks come through here. While the new-page handler is running none is made and the
// caller goes on printing on the same page; a break there could lead to pages without end.
bool PageCanvas::BreakPage()
{
    if (inNewPage_) return false;
    NewPage();
    return true;
}

// Opens a document on demand, so drawing works without an explicit StartDoc. The reference points
// into the pages vector and may dangle once another page is added, so fetch it again after
// anything that can break the page.
Page& PageCanvas::CurrentPageRef()
{
    if (!open_) StartDoc();
    return doc_.pages.back();
}

void PageCanvas::StartPage()
{
    Page p;
    p.number = static_cast<int>(doc_.pages.size()) + 1;
    doc_.pages.push_back(std::move(p));
    pageOpen_ = true;
    CurrentX = MarginLeft();
    CurrentY = MarginTop();
    if (!Header.empty()) {
        const double lh = metrics_.LineHeight(settings.headerFont);
        // The header line is centred in the top margin: with a margin of 720 and a line height of
        // 240 its top is at 240. A line taller than the margin starts at the page edge instead of
        // above it.
        const double top = std::max(0.0, (MarginTop() - lh) / 2);
        TextItem t{MarginLeft(), top + metrics_.Ascent(settings.headerFont), Header, settings.headerFont, Black};
        doc_.pages.back().items.emplace_back(std::move(t));
    }
}

void PageCanvas::ClosePage()
{
    // The pageOpen_ test keeps the footer and frame from being added twice when a page is closed
    // again.
    if (!pageOpen_ || doc_.pages.empty()) return;
    Page& page = doc_.pages.back();
    page.footer = Footer;
    if (!Footer.empty()) {
        const FontSpec& f = settings.headerFont;
        const double lh = metrics_.LineHeight(f);
        const double top = BottomLimit() + std::max(0.0, (MarginBottom() - lh) / 2);
        const double baseline = top + metrics_.Ascent(f);
        std::vector<std::string> parts = SplitCells(Footer);
        // Padding to three parts lets a footer with only a left or centre text be indexed below.
        // Parts after the third are not drawn, though page.footer keeps the full string.
        parts.resize(std::max<std::size_t>(parts.size(), 3));
        if (!parts[0].empty()) page.items.emplace_back(TextItem{MarginLeft(), baseline, parts[0], f, Black});
        if (!parts[1].empty()) {
            const double w = metrics_.TextWidth(f, parts[1]);
            page.items.emplace_back(
                TextItem{MarginLeft() + (doc_.setup.TextWidth() - w) / 2, baseline, parts[1], f, Black});
        }
        if (!parts[2].empty()) {
            const double w = metrics_.TextWidth(f, parts[2]);
            page.items.emplace_back(TextItem{PageWidth() - MarginRight() - w, baseline, parts[2], f, Black});
        }
    }
    if (settings.pageBorder == 4) {
        RectItem frame;
        frame.x1 = MarginLeft();
        frame.y1 = MarginTop();
        frame.x2 = PageWidth() - MarginRight();
        frame.y2 = BottomLimit();
        frame.penWidth = 0;
        page.items.emplace_back(frame);
    }
    pageOpen_ = false;
}

double PageCanvas::Measure(std::string_view text) const { return metrics_.TextWidth(settings.font, text); }

// lineSpacing is a percentage: 150 turns a font line of 240 twips into 360. Table rows use the
// plain font height and do not follow it.
double PageCanvas::LineHeight() const { return metrics_.LineHeight(settings.font) * settings.lineSpacing / 100.0; }

// Splits at line feeds first, dropping a carriage return before them, then fills each piece
// greedily word by word. Empty text gives one empty line, and a width of zero or less turns
// wrapping off. A piece that fits is kept as it is, leading spaces included; one that has to be
// wrapped loses them.
std::vector<std::string> PageCanvas::WrapText(const FontSpec& font, std::string_view text, double width) const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        if (width <= 0 || metrics_.TextWidth(font, piece) <= width) {
            lines.emplace_back(piece);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < piece.size()) {
                std::size_t sp = piece.find(' ', i);
                std::string_view word = piece.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
                std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (metrics_.TextWidth(font, trial) <= width) {
                    line = std::move(trial);
                } else {
                    // The finished line goes out first, then the word starts a new one. With room
                    // for four equal characters, "abcdefghi kl" gives "abcd", "efgh" and "i kl":
                    // the rest of a broken word stays in line, so later words can join it.
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                    // A word wider than the column is broken between characters.
                    std::string part;
                    std::size_t k = 0;
                    while (k < word.size()) {
                        std::size_t len = 1;
                        // UTF-8 continuation bytes (10xxxxxx) are taken together with their lead
                        // byte, so a break never splits a character.
                        while (k + len < word.size() && (static_cast<unsigned char>(word[k + len]) & 0xC0) == 0x80)
                            ++len;
                        std::string next = part + std::string(word.substr(k, len));
                        // A part holds at least one character before it may be pushed, so a column
                        // narrower than a single character gives one per line and no empty lines.
                        if (!part.empty() && metrics_.TextWidth(font, next) > width) {
                            lines.push_back(part);
                            part = std::string(word.substr(k, len));
                        } else {
                            part = std::move(next);
                        }
                        k += len;
                    }
                    line = part;
                }
                if (sp == std::string_view::npos) break;
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

void PageCanvas::PutText(double x, double top, std::string_view text)
{
    // Text that is empty once its NULs are gone adds no item and does not open a document. The
    // caller gives the top of the line, while the item stores the baseline, hence the added
    // ascent.
    std::string shown = Visible(text);
    if (shown.empty()) return;
    CurrentPageRef().items.emplace_back(
        TextItem{x, top + metrics_.Ascent(settings.font), std::move(shown), settings.font, settings.textColor});
}

void PageCanvas::Paragraph(std::string_view text)
{
    const double lh = LineHeight();
    const double width = doc_.setup.TextWidth();
    for (const std::string& line : WrapText(settings.font, text, width)) {
        // The second test stops a line taller than the page from breaking again at the top of each
        // new page. The break comes before PutText so that the line takes its y from the new page.
        if (CurrentY + lh > BottomLimit() && CurrentY > MarginTop()) BreakPage();
        double x = MarginLeft();
        const double w = metrics_.TextWidth(settings.font, line);
        if (settings.textAlign == TextAlign::Centre)
            x = MarginLeft() + (width - w) / 2;
        else if (settings.textAlign == TextAlign::Right)
            x = PageWidth() - MarginRight() - w;
        PutText(x, CurrentY, line);
        CurrentY += lh;
    }
    CurrentX = MarginLeft();
}

// Prints on the current line without wrapping, breaking the page or moving CurrentY. Left-aligned
// text moves CurrentX to its end, so the next call continues there; centred and right-aligned text
// leave it alone.
void PageCanvas::Text(std::string_view text)
{
    const double w = Measure(text);
    double x = CurrentX;
    if (settings.textAlign == TextAlign::Centre)
        x = MarginLeft() + (doc_.setup.TextWidth() - w) / 2;
    else if (settings.textAlign == TextAlign::Right)
        x = PageWidth() - MarginRight() - w;
    PutText(x, CurrentY, text);
    if (settings.textAlign == TextAlign::Left) CurrentX = x + w;
}

void PageCanvas::AddTable(std::string_view format, std::string_view header, std::string_view body,
                          std::optional<Color> headerShade)
{
    const std::vector<ColumnFormat> cols = ParseTableFormat(format);
    if (cols.empty()) return;
    // Holds the column edges, one more than there are columns: widths of 2000 and 3000 from a
    // margin of 720 give 720, 2720 and 5720, the last being the table's right edge.
    std::vector<double> colX(cols.size() + 1, MarginLeft());
    for (std::size_t c = 0; c < cols.size(); ++c) colX[c + 1] = colX[c] + cols[c].width;
    const double tableRight = colX.back();

    struct Row {
        std::vector<std::string> cells;
        bool header = false;
    };
    std::vector<Row> rows;
    if (!header.empty()) rows.push_back({SplitCells(Visible(header)), true});
    for (std::string& r : SplitBodyRows(Visible(body))) rows.push_back({SplitCells(r), false});
    if (rows.empty()) return;

    // Font, spacing and border are copied before the loop, because a page break runs onNewPage,
    // which may change the settings halfway through the table.
    const FontSpec font = settings.font;
    const double lh = metrics_.LineHeight(font);
    const double ascent = metrics_.Ascent(font);
    const double pad = settings.columnSpacing;
    const int border = settings.tableBorder;

    double segmentTop = CurrentY;
    // Draws the rules for the part of the table on the current page: 1 is a line below, 2 lines
    // above and below, 4 a box around it. Borders 3 and 7 are drawn cell by cell in the row loop
    // instead.
    auto closeSegment = [&](double bottom) {
        Page& page = CurrentPageRef();
        const Color pen = settings.penColor;
        if (border == 1 || border == 2)
            page.items.emplace_back(LineItem{MarginLeft(), bottom, tableRight, bottom, pen, 0});
        if (border == 2) page.items.emplace_back(LineItem{MarginLeft(), segmentTop, tableRight, segmentTop, pen, 0});
        if (border == 4) {
            RectItem r;
            r.x1 = MarginLeft();
            r.y1 = segmentTop;
            r.x2 = tableRight;
            r.y2 = bottom;
            r.pen = pen;
            page.items.emplace_back(r);
        }
    };

    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        Row& row = rows[ri];
        row.cells.resize(cols.size());  // extra cells are ignored, missing ones empty
        std::vector<std::vector<std::string>> lines(cols.size());
        std::size_t maxLines = 1;
        // Padding per cell: a single word a little wider than the padded cell
        // (a long number) takes some of its padding rather than breaking.
        std::vector<double> cellPad(cols.size(), pad);
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (row.cells[c].empty()) continue;
            const double inner = cols[c].width - 2 * pad;
            const double w = metrics_.TextWidth(font, row.cells[c]);
            // With a width of 1000 and a pad of 100 the inner width is 800: a word of 900 stays
            // whole with a pad of 50 on each side, while one of 1100 is wrapped and broken.
            if (w > inner && w <= cols[c].width && row.cells[c].find(' ') == std::string::npos) {
                lines[c] = {row.cells[c]};
                cellPad[c] = (cols[c].width - w) / 2;
            } else {
                lines[c] = WrapText(font, row.cells[c], inner);
            }
            maxLines = std::max(maxLines, lines[c].size());
        }
        // The tallest cell sets the height: three lines of 240 give 720 + 2 * 20 = 760. Since
        // maxLines starts at 1, a row of empty cells still takes one line. A row is never split
        // across pages.
        const double height = static_cast<double>(maxLines) * lh + 2 * RowPadding;
        if (CurrentY + height > BottomLimit() && CurrentY > MarginTop()) {
            const double bottomBefore = CurrentY;
            const int pageBefore = CurrentPage();
            // The segment must be closed before BreakPage, as closeSegment draws on the current
            // page. When the first row does not fit, there is nothing to close and the table
            // starts on the next page.
            if (ri > 0 && CurrentY > segmentTop) {
                // Close the part of the table on the page that ends.
                closeSegment(bottomBefore);
            }
            // The new segment starts at CurrentY rather than at the top margin, because the
            // handler may have printed something first.
            if (BreakPage() || CurrentPage() != pageBefore) segmentTop = CurrentY;
        }
        const double top = CurrentY;
        Page& page = CurrentPageRef();
        // The shade is appended before the text, so that text drawn in list order lies on top of
        // it.
        if (row.header && headerShade) {
            RectItem shade;
            shade.x1 = MarginLeft();
            shade.y1 = top;
            shade.x2 = tableRight;
            shade.y2 = top + height;
            shade.filled = true;
            shade.fill = *headerShade;
            shade.outlined = false;
            page.items.emplace_back(shade);
        }
        for (std::size_t c = 0; c < cols.size(); ++c) {
            for (std::size_t li = 0; li < lines[c].size(); ++li) {
                const std::string& text = lines[c][li];
                if (text.empty()) continue;
                const double w = metrics_.TextWidth(font, text);
                double x = colX[c] + cellPad[c];
                // A right-aligned text of width 500 in a column from 2720 to 5720 with a pad of
                // 100 starts at 5120. Centring uses the full column width and ignores the pad.
                if (cols[c].align == CellAlign::Right)
                    x = colX[c + 1] - cellPad[c] - w;
                else if (cols[c].align == CellAlign::Centre)
                    x = colX[c] + (cols[c].width - w) / 2;
                page.items.emplace_back(TextItem{x, top + RowPadding + static_cast<double>(li) * lh + ascent, text,
                                                 font, settings.textColor});
            }
        }
        if (border == 3 || border == 7) {
            for (std::size_t c = 0; c < cols.size(); ++c) {
                RectItem cell;
                cell.x1 = colX[c];
                cell.y1 = top;
                cell.x2 = colX[c + 1];
                cell.y2 = top + height;
                cell.pen = settings.penColor;
                page.items.emplace_back(cell);
            }
        }
        CurrentY = top + height;
    }
    closeSegment(CurrentY);
    CurrentX = MarginLeft();
}

void PageCanvas::DrawRectangle(double x1, double y1, double x2, double y2)
{
    // The corners may come in either order; they are sorted so that x1, y1 is the top left. The
    // print position does not move.
    RectItem r;
    r.x1 = std::min(x1, x2);
    r.y1 = std::min(y1, y2);
    r.x2 = std::max(x1, x2);
    r.y2 = std::max(y1, y2);
    r.filled = settings.brushStyle == 0;
    r.fill = settings.brushColor;
    r.pen = settings.penColor;
    r.penWidth = settings.penWidth;
    // PenWidth 0 with a fill draws the fill alone.
    r.outlined = !(r.filled && settings.penWidth == 0);
    CurrentPageRef().items.emplace_back(r);
}

// Without bytes the source has to be a name the renderer knows. Unlike in DrawRectangle, the
// corners are stored as given.
void PageCanvas::DrawPicture(std::string source, double x1, double y1, double x2, double y2)
{
    CurrentPageRef().items.emplace_back(ImageItem{x1, y1, x2, y2, std::move(source), nullptr});
}

// The bytes are shared through the pointer, so a picture repeated on many pages is held in memory
// once.
void PageCanvas::DrawPicture(std::string source, std::shared_ptr<const std::string> data, double x1, double y1,
                             double x2, double y2)
{
    CurrentPageRef().items.emplace_back(ImageItem{x1, y1, x2, y2, std::move(source), std::move(data)});
}

void PageCanvas::AddItem(Item item) { CurrentPageRef().items.push_back(std::move(item)); }

void PageCanvas::AddBookmark(std::string title)
{
    // The page is held to at least 1. StartDoc empties the list, so bookmarks have to be added
    // after it.
    doc_.bookmarks.push_back({std::move(title), std::max(1, CurrentPage())});
}

// Call EndDoc first: this does not close the page, so an open last page would go out without its
// footer and frame.
Document PageCanvas::TakeDocument()
{
    Document out = std::move(doc_);
    doc_ = Document{};
    // The setup is copied back from the moved-out document, so the next one keeps the same paper
    // and margins instead of falling back to Letter.
    doc_.setup = out.setup;
    open_ = false;
    pageOpen_ = false;
    return out;
}

}  // namespace quella::pagecanvas
