// The stored report options and the paging rules of the preview windows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reports/report_options_store.h"
#include "reports/report_paging.h"
#include "reports/report_test_support.h"

namespace {

using namespace quella;
using namespace quella::testing;

// Sends report options from the form to the INI file and back, and runs the preview's range, page
// box, button and zoom rules over small tables of cases. A Store gives one test its own temporary
// folder with an INI handler pointed at QUELLA.ini inside it, so the store tests share no file.
// They change a ReportOptionsForm, pass it to StoreReportOptions, then look at the raw text, the
// updated fields or a second ReadReportOptions. The paging tests call plain functions and need no
// file.
struct Store {
    ReportFolder folder;
    INIFileHandler ini;
    Store() { ini.SetAppProfileFileName((folder.path / "QUELLA.ini").string()); }
};

TEST(ReportOptionsStore, KeysInWriteOrderWithTheirFormats)
{
    Store s;
    ReportOptions fields;
    // No file has been written yet, so the form starts from the defaults that reading falls back
    // on.
    ReportOptionsForm form = FormFromOptions(ReadReportOptions(s.ini));
    StoreReportOptions(s.ini, form, fields);
    const std::string text = ReadText(s.folder.path / "QUELLA.ini");
    // Check boxes are written as 1 and 0, the font flags as True and False, and colours as signed
    // decimal numbers.
    const char* order[] = {"chkTitlePage=1",      "chkInputPipeFittingData=1", "chkInputPumpData=0",
                           "chkHydraulicGraph=1", "chkAutoRefresh=1",          "chkPrintLogo=1",
                           "txtTitlePageLogo=",   "txtStartingPageNo=1",       "txtEndingPageNo=0",
                           "txtLineSpacing=100",  "lblMainHeaderText=0",       "lblMainHeader=12640511",
                           "lblBody=-2147483643", "chkColorGraphs=1",          "MainHeaderFont=Arial",
                           "BodyFontSize=10",     "MainHeaderFontBold=True",   "BodyFontItalic=False"};
    // Each search starts where the last key was found, so a key written too early is missed and
    // the order is tested as well as the text.
    std::size_t at = 0;
    for (const char* key : order) {
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " after position " << at << "\n" << text;
        at = found;
    }
    // With no section the graph is composed, and after a store it still is.
    EXPECT_EQ(ReadReportOptions(s.ini).chkHydraulicGraph, 1);
    // What was stored reads back the same.
    const ReportOptions back = ReadReportOptions(s.ini);
    EXPECT_TRUE(back.MainHeaderFontBold);
    EXPECT_FALSE(back.BodyFontItalic);
    // With its top bit set, 0x80000005 is -2147483648 + 5 = -2147483643 as a signed number, which
    // is the text found for lblBody.
    EXPECT_EQ(back.BodyColor, static_cast<std::int32_t>(0x80000005u));
}

TEST(ReportOptionsStore, PageValuesAreCheckedAndTheBoxesCorrected)
{
    // 32766 is the highest value accepted. Outside the range the start falls back to 1, the end to
    // 0 and the spacing to 100.
    struct Case {
        const char* start;
        const char* end;
        const char* spacing;
        int storedStart, storedEnd, storedSpacing;
    } cases[] = {
        {"0", "0", "0", 1, 0, 100},
        {"32767", "40000", "32767", 1, 0, 100},
        {"32766", "32766", "32766", 32766, 32766, 32766},
        {"3", "5", "120", 3, 5, 120},
        {"", "", "", 3, 5, 120},  // empty boxes keep the fields and write them
    };
    Store s;
    // The fields live across the cases, so the order of the table matters: the last row's empty
    // boxes keep the 3, 5 and 120 of the row before.
    ReportOptions fields;
    for (const Case& c : cases) {
        ReportOptionsForm form = FormFromOptions(fields);
        form.startText = c.start, form.endText = c.end, form.spacingText = c.spacing;
        StoreReportOptions(s.ini, form, fields);
        EXPECT_EQ(fields.StartingPageNumber, c.storedStart) << c.start;
        EXPECT_EQ(fields.EndingPageNumber, c.storedEnd) << c.end;
        EXPECT_EQ(fields.LineSpacing, c.storedSpacing) << c.spacing;
        // The store also rewrites the form's own text: a typed "0" comes back as "1", an empty box
        // as "3".
        EXPECT_EQ(form.startText, std::to_string(c.storedStart));
        const ReportOptions read = ReadReportOptions(s.ini);
        EXPECT_EQ(read.StartingPageNumber, c.storedStart);
        EXPECT_EQ(read.EndingPageNumber, c.storedEnd);
        EXPECT_EQ(read.LineSpacing, c.storedSpacing);
    }
}

TEST(ReportOptionsStore, PageValuesAreCheckedWhenRead)
{
    Store s;
    // The unnamed stream closes at the end of this statement, so the text is on disk before it is
    // read.
    std::ofstream(s.folder.path / "QUELLA.ini")
        << "[ReportOptions]\ntxtStartingPageNo=0\ntxtEndingPageNo=40000\ntxtLineSpacing=\n";
    const ReportOptions o = ReadReportOptions(s.ini);
    EXPECT_EQ(o.StartingPageNumber, 1);
    EXPECT_EQ(o.EndingPageNumber, 0);
    EXPECT_EQ(o.LineSpacing, 100);  // an empty value reads as 0
}

TEST(ReportOptionsStore, SizesRoundHalfToEvenAndShowDefaultColours)
{
    Store s;
    ReportOptions fields;
    ReportOptionsForm form = FormFromOptions(fields);
    // Rounding halves upward would give 11 for 10.5. Half to even gives 10, and 12 for 11.5.
    form.samples[0].size = 10.5;
    form.samples[2].size = 11.5;
    StoreReportOptions(s.ini, form, fields);
    EXPECT_EQ(fields.MainHeaderFontSize, 10);
    EXPECT_EQ(fields.BodyFontSize, 12);
    form.samples = DefaultStyleSamples();
    StoreReportOptions(s.ini, form, fields);
    const std::string text = ReadText(s.folder.path / "QUELLA.ini");
    // 14745599 is 0xE0FFFF. The samples' default differs from the one used for a missing key,
    // 12640511 or 0xC0E0FF.
    EXPECT_NE(text.find("lblMainHeader=14745599"), std::string::npos);
    EXPECT_NE(text.find("lblMainHeaderText=8388608"), std::string::npos);
}

TEST(ReportPaging, PrintRangeAndPageBox)
{
    // An end above the start is kept, so 2-5 stops at 5. An end of 0, or one equal to the start,
    // runs to the last page, so 2-2 of 10 pages ends at 10.
    struct Case {
        int pages, start, end, last;
    } ranges[] = {
        {10, 1, 0, 10}, {10, 2, 5, 5}, {10, 2, 2, 10}, {10, 5, 10, 10}, {10, 3, 0, 10}, {1, 1, 0, 1},
    };
    for (const Case& c : ranges) EXPECT_EQ(PrintRangeLast(c.pages, c.start, c.end), c.last) << c.start << "-" << c.end;
    const PageRange r = PreviewRange(10, 3, 0);
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(PageBoxNumber(3, 3), 1);
    // The box counts from the starting page: 2 typed with a start of 3 means page 3 + 2 - 1 = 4.
    EXPECT_EQ(PageFromBoxText("2", r, 3), 4);
    EXPECT_EQ(PageFromBoxText("0", r, 3), 3);    // never below the starting page
    EXPECT_EQ(PageFromBoxText("99", r, 3), 10);  // nor past the range
    EXPECT_EQ(PageFromBoxText(" ", r, 3), std::nullopt);
    EXPECT_EQ(PageFromBoxText("x", r, 3), std::nullopt);
}

TEST(ReportPaging, PreviousAndNext)
{
    const PageRange r = PreviewRange(10, 3, 0);
    struct Case {
        // The range is 3 to 10, so Previous is off on page 3 although the document has pages
        // before it.
        int shown;
        bool previous, next;
    } cases[] = {{3, false, true}, {4, true, true}, {10, true, false}};
    for (const Case& c : cases) {
        const PagingState p = PagingFor(c.shown, r, 10);
        EXPECT_EQ(p.previous, c.previous) << c.shown;
        EXPECT_EQ(p.next, c.next) << c.shown;
    }
    const PagingState single = PagingFor(1, PreviewRange(1, 1, 0), 1);
    EXPECT_FALSE(single.previous);
    EXPECT_FALSE(single.next);
}

TEST(ReportPaging, ZoomRules)
{
    // Typed zooms are held to 1 through 200. Text that is no number gives 200, while blank text
    // gives no zoom at all.
    EXPECT_EQ(ZoomFromTypedText("250"), 200);
    EXPECT_EQ(ZoomFromTypedText("0"), 1);
    EXPECT_EQ(ZoomFromTypedText("abc"), 200);
    EXPECT_EQ(ZoomFromTypedText("  "), std::nullopt);
    EXPECT_EQ(ZoomFromTypedText("87.5"), 88);
    EXPECT_EQ(ZoomFromChoice("75"), 75);
    struct Click {
        // Button 1 adds 10 and button 2 takes 10 off. One click may pass 200 to reach 210, and 10
        // - 10 is raised to 1, but 210 and 5 stay put.
        int zoom, button, after;
    } clicks[] = {{200, 1, 210}, {210, 1, 210}, {15, 2, 5}, {10, 2, 1}, {5, 2, 5}, {100, 0, 100}};
    for (const Click& c : clicks) EXPECT_EQ(ZoomAfterClick(c.zoom, c.button), c.after) << c.zoom << " " << c.button;
}

}  // namespace
