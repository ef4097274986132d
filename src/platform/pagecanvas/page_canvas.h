#pragma once
// The page control the reports compose onto. Positions are absolute twips from
// the page's top-left corner. Output that does not fit starts a new page by
// itself; the new-page callback runs inside the call that starts the page
// (page 1 at StartDoc). A page break met while the callback runs does not call
// it again: that output goes on where it is.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/table_format.h"
#include "platform/pagecanvas/text_metrics.h"

namespace quella::pagecanvas {

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

// The text and drawing settings a snapshot saves and restores (everything but
// the writing position, Header and Footer).
struct CanvasSettings {
    FontSpec font;
    Color textColor = Black;
    int lineSpacing = 100;  // percent
    TextAlign textAlign = TextAlign::Left;
    int tableBorder = 0;  // 0 none, 1 rule below, 2 rules above and below, 3 grid, 4 frame, 7 grid
    int pageBorder = 0;   // 4: a hairline frame at the margins
    int penStyle = 0;
    double penWidth = 0;
    Color penColor = Black;
    Color brushColor = Black;
    int brushStyle = 0;  // 0 solid fill, 1 no fill
    int columns = 1;
    double columnSpacing = 60;  // twips of padding each side of a table cell
    FontSpec headerFont{"Arial", 9.75, false, false};
    bool operator==(const CanvasSettings&) const = default;
};

class PageCanvas {
public:
    PageCanvas(const TextMetrics& metrics, PageSetup setup);

    // Runs inside the call that starts a page, with the new page's number.
    std::function<void(int page)> onNewPage;

    // Action 3: a new document replacing the last one; Header and Footer are
    // cleared and page 1 starts. Action 6: the last page closes.
    void StartDoc();
    void EndDoc();
    void NewPage();
    int CurrentPage() const { return static_cast<int>(doc_.pages.size()); }
    bool InDocument() const { return open_; }

    const PageSetup& Setup() const { return doc_.setup; }
    double PageWidth() const { return doc_.setup.width; }
    double PageHeight() const { return doc_.setup.height; }
    double MarginLeft() const { return doc_.setup.marginLeft; }
    double MarginRight() const { return doc_.setup.marginRight; }
    double MarginTop() const { return doc_.setup.marginTop; }
    double MarginBottom() const { return doc_.setup.marginBottom; }
    // The lowest y that output may reach on a page.
    double BottomLimit() const { return PageHeight() - MarginBottom(); }

    double CurrentX = 0;
    double CurrentY = 0;
    CanvasSettings settings;
    std::string Header;
    std::string Footer;  // "left|centre|right", printed when the page closes

    // Prints a paragraph from the left margin, wrapped within the margins and
    // aligned by TextAlign; an empty text is an empty line.
    void Paragraph(std::string_view text);
    // Prints at CurrentY (from CurrentX when aligned left, else centred or
    // right within the margins); the position does not move.
    void Text(std::string_view text);
    // Width of the text in the current font (TextWid).
    double Measure(std::string_view text) const;
    double LineHeight() const;

    // A table from the left margin: a header row (shaded when a colour is given)
    // and the body rows. A row that does not fit starts a new page before it.
    void AddTable(std::string_view format, std::string_view header, std::string_view body,
                  std::optional<Color> headerShade = std::nullopt);

    // A rectangle with the current pen and brush (BrushStyle 1: no fill).
    void DrawRectangle(double x1, double y1, double x2, double y2);
    // A picture the renderer knows by name ("icon:program").
    void DrawPicture(std::string source, double x1, double y1, double x2, double y2);
    // A picture file's bytes as read, named by its source.
    void DrawPicture(std::string source, std::shared_ptr<const std::string> data, double x1, double y1, double x2,
                     double y2);
    // Any display item on the current page, as given.
    void AddItem(Item item);

    // A bookmark for the current page.
    void AddBookmark(std::string title);

    CanvasSettings SaveSettings() const { return settings; }
    void RestoreSettings(const CanvasSettings& saved) { settings = saved; }

    const TextMetrics& Metrics() const { return metrics_; }
    // The document as composed so far (complete after EndDoc).
    const Document& Doc() const { return doc_; }
    Document TakeDocument();

private:
    Page& CurrentPageRef();
    void StartPage();
    void ClosePage();
    // Starts a new page unless the new-page callback is running.
    bool BreakPage();
    std::vector<std::string> WrapText(const FontSpec& font, std::string_view text, double width) const;
    void PutText(double x, double top, std::string_view text);

    const TextMetrics& metrics_;
    Document doc_;
    bool open_ = false;
    bool pageOpen_ = false;
    bool inNewPage_ = false;
};

}  // namespace quella::pagecanvas
