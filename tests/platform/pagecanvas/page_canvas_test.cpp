/*
 * Tests how a page canvas parses table formats and bodies, then lays out rows, paragraphs,
 * headings and footers, by reading back the items recorded on each page. The two parsers are
 * tested alone; the other tests share a fixture whose canvas is already started, so they begin on
 * page one with that page's callback already run. Positions are compared with the same metrics the
 * canvas measured with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/pagecanvas/page_canvas.h"

namespace {

using namespace quella::pagecanvas;

// The pointers lead into the page's own items, in the order they were recorded, so the list is
// taken afresh after the canvas adds more.
std::vector<const TextItem*> Texts(const Page& page)
{
    std::vector<const TextItem*> out;
    for (const Item& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t);
    return out;
}

TEST(TableFormat, ParsesMarksAndWidths)
{
    // The alignment mark and the "+" are not part of the width: ">+2450" gives 2450. A bare "1200"
    // is a column too.
    const auto cols = ParseTableFormat("<2000|>+900|^+900|_<5400|1200|>+2450|");
    ASSERT_EQ(cols.size(), 6u);  // the trailing "|" adds no column
    EXPECT_EQ(cols[0].align, CellAlign::Left);
    EXPECT_EQ(cols[0].width, 2000);
    EXPECT_EQ(cols[1].align, CellAlign::Right);
    EXPECT_EQ(cols[2].align, CellAlign::Centre);
    EXPECT_TRUE(cols[3].noRule);
    EXPECT_EQ(cols[3].width, 5400);
    EXPECT_EQ(cols[4].width, 1200);
    EXPECT_EQ(cols[5].width, 2450);
    // The page header's format ends in a carriage return.
    EXPECT_EQ(ParseTableFormat("_<5400|+>5400\r").size(), 2u);
}

TEST(TableFormat, SplitsBodiesIntoRows)
{
    // One leading ";" opens no row, and a ";" after the last row adds none. Text left without its
    // row end still counts as a row, and cells are not split here, so the "|" signs stay.
    struct Case {
        const char* body;
        std::vector<std::string> rows;
    } cases[] = {
        {"", {}},
        {"a|1", {"a|1"}},
        {";a|1;b|2;", {"a|1", "b|2"}},
        {"a|1;b|2;", {"a|1", "b|2"}},
        {"Sub|1|2|3;;", {"Sub|1|2|3", ""}},  // the doubled row end is a blank row
        {"x;;y;", {"x", "", "y"}},
        {";1|2|Meter|||||", {"1|2|Meter|||||"}},  // a device row without its row end
        {"|", {"|"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitBodyRows(c.body), c.rows) << c.body;
}

class CanvasTest : public ::testing::Test {
protected:
    FixedTextMetrics metrics;
    // The canvas is built on the metrics, so it must be declared after them: members are
    // constructed in that order.
    PageCanvas canvas{metrics, PageSetup::Letter()};
    std::vector<int> newPages;
    void SetUp() override
    {
        // Set before StartDoc, which already calls it for page one.
        canvas.onNewPage = [this](int page) { newPages.push_back(page); };
        canvas.StartDoc();
    }
};

TEST_F(CanvasTest, StartDocRunsTheNewPageCallbackForPageOne)
{
    EXPECT_EQ(newPages, std::vector<int>{1});
    EXPECT_EQ(canvas.CurrentPage(), 1);
    EXPECT_EQ(canvas.CurrentY, canvas.MarginTop());
}

TEST_F(CanvasTest, TableRowsWithMissingAndExtraCells)
{
    // Two rows of three cells give items 0 to 2 and 3 to 5, so texts[3] opens the second row. The
    // second column ends at 2000 + 900 = 2900 from the margin.
    canvas.AddTable("<2000|>+900|<+900", "", "a|1|u;b|2|v;");
    const auto texts = Texts(canvas.Doc().pages[0]);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0]->text, "a");
    EXPECT_EQ(texts[3]->text, "b");
    EXPECT_LT(texts[0]->baseline, texts[3]->baseline);
    EXPECT_EQ(texts[0]->baseline, texts[1]->baseline);
    // Right-aligned: the text ends at the column's right edge less the padding.
    EXPECT_DOUBLE_EQ(texts[1]->x + metrics.TextWidth(texts[1]->font, "1"),
                     canvas.MarginLeft() + 2900 - canvas.settings.columnSpacing);

    // The first table's six items stay on the page; x, y and w make nine, which puts w at index 8.
    canvas.AddTable("<2000|>+900", "", "x|y|z;w;");
    const auto more = Texts(canvas.Doc().pages[0]);
    ASSERT_EQ(more.size(), 9u);  // z ignored, w's second cell empty
    EXPECT_EQ(more[8]->text, "w");
}

TEST_F(CanvasTest, RowThatDoesNotFitStartsANewPageBeforeIt)
{
    // Leaves 100 twips, less than a row needs.
    canvas.CurrentY = canvas.BottomLimit() - 100;
    canvas.AddTable("<2000|>+900|<+900", "", "a|1|u;");
    EXPECT_EQ(newPages, (std::vector<int>{1, 2}));
    ASSERT_EQ(canvas.CurrentPage(), 2);
    // The row moves whole: no cell of it stays behind on the old page.
    EXPECT_TRUE(Texts(canvas.Doc().pages[0]).empty());
    const auto texts = Texts(canvas.Doc().pages[1]);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_GT(texts[0]->baseline, canvas.MarginTop());
}

TEST_F(CanvasTest, BreakInsideTheNewPageCallbackDoesNotRecurse)
{
    int calls = 0;
    // Replaces the fixture's callback, so newPages records nothing further here.
    canvas.onNewPage = [&](int) {
        ++calls;
        // The handler's own output overflows: it stays on this page.
        canvas.CurrentY = canvas.BottomLimit() - 10;
        canvas.AddTable("1000", "", "heading;");
    };
    // If the overflow in the callback broke the page, each new page would run the callback and
    // overflow again, without end.
    canvas.NewPage();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(canvas.CurrentPage(), 2);
}

TEST_F(CanvasTest, SnapshotRestoresSettingsButNotPositionOrFooter)
{
    canvas.settings.font = {"Arial", 14, true, false};
    canvas.settings.tableBorder = 3;
    canvas.settings.textColor = 0x0000FF;
    const CanvasSettings saved = canvas.SaveSettings();
    canvas.settings.font = {"Arial", 8, false, true};
    canvas.settings.tableBorder = 0;
    // Not set before the snapshot, so restoring must bring back its initial value too.
    canvas.settings.brushColor = 0xC0DCC0;
    canvas.CurrentY = 4321;
    canvas.Footer = "file||date";
    canvas.RestoreSettings(saved);
    EXPECT_EQ(canvas.settings, saved);
    EXPECT_EQ(canvas.CurrentY, 4321);
    EXPECT_EQ(canvas.Footer, "file||date");
}

TEST_F(CanvasTest, FooterAsAtPageCloseInThreeParts)
{
    canvas.Footer = "first";
    canvas.NewPage();
    // Set after page one has closed, so page one keeps "first"; EndDoc closes page two with this
    // one.
    canvas.Footer = "left||right";
    canvas.EndDoc();
    const Document& doc = canvas.Doc();
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(doc.pages[0].footer, "first");
    EXPECT_EQ(doc.pages[1].footer, "left||right");
    const auto texts = Texts(doc.pages[1]);
    // The empty middle part makes no text item, so only the left and right parts are found.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->x, canvas.MarginLeft());
    EXPECT_DOUBLE_EQ(texts[1]->x + metrics.TextWidth(texts[1]->font, "right"),
                     canvas.PageWidth() - canvas.MarginRight());
    EXPECT_GT(texts[0]->baseline, canvas.BottomLimit());
}

TEST_F(CanvasTest, ParagraphsWrapWithinTheMarginsAndEmptyOnesAdvance)
{
    const double y = canvas.CurrentY;
    canvas.Paragraph("");
    EXPECT_DOUBLE_EQ(canvas.CurrentY, y + canvas.LineHeight());
    std::string longText;
    // 300 characters, too long for one line.
    for (int i = 0; i < 60; ++i) longText += "word ";
    canvas.Paragraph(longText);
    for (const TextItem* t : Texts(canvas.Doc().pages[0])) {
        EXPECT_GE(t->x, canvas.MarginLeft());
        EXPECT_LE(t->x + metrics.TextWidth(t->font, t->text), canvas.PageWidth() - canvas.MarginRight());
    }
    // Without this the loop above would also pass if the text had not been drawn or wrapped.
    EXPECT_GT(Texts(canvas.Doc().pages[0]).size(), 1u);
}

TEST_F(CanvasTest, HeaderShadeAndBordersAreDrawn)
{
    canvas.settings.tableBorder = 4;
    // The body is empty, so the one shaded rectangle belongs to the heading and the one unfilled
    // outline to the table's border.
    canvas.AddTable("10800", "Title", "", 0xC0E0FF);
    int fills = 0, frames = 0;
    for (const Item& item : canvas.Doc().pages[0].items)
        if (const auto* r = std::get_if<RectItem>(&item)) {
            if (r->filled && r->fill == 0xC0E0FF) ++fills;
            if (r->outlined && !r->filled) ++frames;
        }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(frames, 1);
}

TEST_F(CanvasTest, JsonDumpIsStableAndBookmarksKeepTheirPage)
{
    canvas.AddBookmark("Title Page Reports");
    canvas.Paragraph("Say \"hi\"");
    canvas.NewPage();
    canvas.AddBookmark("Output Summary");
    canvas.EndDoc();
    const std::string json = canvas.Doc().ToJson();
    EXPECT_NE(json.find("\"text\":\"Say \\\"hi\\\"\""), std::string::npos);
    // Pages are numbered from 1 in the dump, and the bookmark carries the page that was current
    // when it was added.
    EXPECT_NE(json.find("{\"title\":\"Output Summary\",\"page\":2}"), std::string::npos);
    EXPECT_EQ(json, canvas.Doc().ToJson());
}

}  // namespace
