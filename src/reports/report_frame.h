#pragma once
// The page frame every section shares: layout primitives, the page header and
// footer, the new-page handler with its continued headings, and the steps of
// the common section pattern.
#include <string>
#include <string_view>

#include "project/fixedtext.h"
#include "reports/report_context.h"

namespace quella {

long HundredthsToTwips(double hundredths);
long TwipsToHundredths(double twips);
// Prints the text on the current line centred on a position in hundredths of an inch.
void PrintTextCenteredAt(ReportContext& ctx, std::string_view text, double position);
// Fills a rectangle (hundredths of an inch) in the secondary header colour.
void DrawShadedBox(ReportContext& ctx, int x1, int y1, int x2, int y2);
// The printable width as a whole number of twips in digits (the format of a
// one-column table across the page).
std::string GetPrintableWidth(const ReportContext& ctx);
double GetPrintableHeight(const ReportContext& ctx);
// "ABC" gives "A, B, C"; "AB3C" "A, B"; "1A" and "" give "".
std::string JoinGroupLetters(std::string_view groupText);
// A record's text as printed: up to its first NUL character (a cleared field
// holds only NULs), without leading and trailing blanks.
std::string PrintedText(std::string_view text);
template <std::size_t N>
std::string PrintedText(const FixedText<N>& text)
{
    return PrintedText(std::string_view(text.str()));
}
// The file part of a path after its last "\" or "/".
std::string FileNameFromPath(std::string_view path);

// The page header box with its three rows, and the footer.
void PrintPageHeader(ReportContext& ctx);
// The canvas's new-page callback.
void HandleReportNewPage(ReportContext& ctx, int page);
void PrintContinuedHeading(ReportContext& ctx);

// Steps of the common section pattern.
void SetMainHeaderFont(ReportContext& ctx);
void SetSecondaryHeaderFont(ReportContext& ctx);
void SetBodyFont(ReportContext& ctx);
void SetDrawingDefaults(ReportContext& ctx);
// Header, main header font, line spacing, defaults and the main title bar (steps 2 to 5).
void OpenSection(ReportContext& ctx, const std::string& mainTitle);
void MainTitleBar(ReportContext& ctx, const std::string& title);
// Secondary font, an empty line and the shaded section title bar (steps 6 and 7).
void SectionTitleBar(ReportContext& ctx, const std::string& title);
// Body font and an empty line (step 8).
void BeginBody(ReportContext& ctx);

// The column headings of a table section, as its first page and its continued
// pages print them.
struct TableHeading {
    const char* format;
    std::string text;
    int border;
};
TableHeading NodeInputHeading(const ReportContext& ctx);
TableHeading PipeInputHeading(const ReportContext& ctx);
TableHeading NodeGroupingsGroupHeading(const ReportContext& ctx);
TableHeading NodeGroupingsColumnHeading(const ReportContext& ctx);
TableHeading PipeOutputHeading(const ReportContext& ctx);
TableHeading SprinklerOutputHeading(const ReportContext& ctx);
void PrintHeading(ReportContext& ctx, const TableHeading& heading, std::string_view body = {});

}  // namespace quella
