/*
 * Draws the parts of the report that repeat from page to page: the header box and footer, the
 * title bars, the table headings and their continued versions. Everything works on one
 * ReportContext, whose canvas holds the current position and a block of settings that each step
 * changes for the steps after it. A section calls OpenSection, SectionTitleBar and BeginBody in
 * that order, because each bar and empty line is set in the font chosen just before it. When the
 * canvas starts a page, HandleReportNewPage decides from CurrentTableSection and SectionPageBreak
 * what goes at its top. Canvas lengths are twips, 1440 to the inch.
 */
#include "reports/report_frame.h"

#include <cmath>

#include "project/areagroups.h"
#include "project/numbers.h"
#include "project/paths.h"

namespace quella {

using pagecanvas::TextAlign;

// A hundredth of an inch is 14.4 twips, so the result is rounded to a whole twip, with ties going
// to the even number: 50 gives 720 and 1 gives 14.
long HundredthsToTwips(double hundredths) { return static_cast<long>(RoundHalfEven(hundredths / 100.0 * 1440.0)); }

long TwipsToHundredths(double twips) { return static_cast<long>(RoundHalfEven(twips / 1440.0 * 100.0)); }

// The width is measured in the font in force, so the font has to be set before the call. The
// position is rounded to a whole hundredth first, and left alignment stays set afterwards.
void PrintTextCenteredAt(ReportContext& ctx, std::string_view text, double position)
{
    auto& c = ctx.canvas;
    const double width = c.Measure(text);
    c.CurrentX = HundredthsToTwips(RoundHalfEven(position)) - width / 2;
    c.settings.textAlign = TextAlign::Left;
    c.Text(text);
}

// The brush ends up white whatever it was before, and the pen stays at width 0, so code that draws
// an outline next has to set its own pen.
void DrawShadedBox(ReportContext& ctx, int x1, int y1, int x2, int y2)
{
    auto& c = ctx.canvas;
    c.settings.brushColor = ctx.options.SecondaryHeaderColor;
    c.settings.brushStyle = 0;
    c.settings.penWidth = 0;
    c.settings.penColor = 0;
    c.DrawRectangle(HundredthsToTwips(x1), HundredthsToTwips(y1), HundredthsToTwips(x2), HundredthsToTwips(y2));
    c.settings.brushColor = pagecanvas::White;
}

std::string GetPrintableWidth(const ReportContext& ctx)
{
    const auto& c = ctx.canvas;
    return std::to_string(static_cast<long>(RoundHalfEven(c.PageWidth() - c.MarginLeft() - c.MarginRight())));
}

double GetPrintableHeight(const ReportContext& ctx)
{
    const auto& c = ctx.canvas;
    return c.PageHeight() - c.MarginTop() - c.MarginBottom();
}

// Letters are popped off a copy until PopGroupLetter returns an empty string, so the first
// character that is no group letter ends the list, even with letters after it.
std::string JoinGroupLetters(std::string_view groupText)
{
    std::string copy(groupText);
    std::string out;
    while (true) {
        const std::string letter = PopGroupLetter(copy);
        if (letter.empty()) break;
        if (!out.empty()) out += ", ";
        out += letter;
    }
    return out;
}

std::string PrintedText(std::string_view text)
{
    // Without a NUL, find returns npos and substr then keeps the whole text. The cut comes before
    // Trim so that blanks standing just before the NUL are trimmed too.
    const std::size_t nul = text.find('\0');
    return Trim(text.substr(0, nul));
}

std::string FileNameFromPath(std::string_view path)
{
    // A path without a separator comes back whole, and one that ends in a separator gives an empty
    // string.
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ReportContext::Fmt(double value, std::string_view mask) const
{
    // "Fixed" is a named format and not a digit mask, so it is turned into two decimals here;
    // other masks go through as they are.
    if (mask == "Fixed") return FormatNumber(value, "0.00", state.DecimalChar);
    return FormatNumber(value, mask, state.DecimalChar);
}

// Saves the canvas settings on entry and restores them on exit, so a caller's font and colours
// survive. The position does move: it ends 100 twips below the rows.
void PrintPageHeader(ReportContext& ctx)
{
    auto& c = ctx.canvas;
    const pagecanvas::CanvasSettings saved = c.SaveSettings();
    const double top = c.CurrentY;
    c.settings.font = {"Arial", 8, false, false};
    c.settings.textColor = 0;
    // Half the printable width for each of the two columns: a 12240 twip page with 720 twip
    // margins gives 5400.
    const std::string w =
        std::to_string(static_cast<long>(RoundHalfEven((c.PageWidth() - c.MarginLeft() - c.MarginRight()) / 2)));
    const std::string format = "_<" + w + "|+>" + w + "\r";
    // Zero means not yet measured. The filled box has to be drawn before its text, so its height
    // must be known before the real rows are printed; later pages reuse the stored value.
    if (ctx.PageHeaderBottom == 0) {
        // Three empty rows, the first bold, measure the box; nothing visible is printed.
        c.settings.tableBorder = 0;
        c.settings.font.bold = true;
        c.AddTable(format, "", "|");
        c.settings.font.bold = false;
        c.AddTable(format, "", "|");
        c.AddTable(format, "", "|");
        // This is the height of the box, not a position on the page, which is why top is added to
        // it below. The trial rows use the same bold, plain, plain order as the real ones; if the
        // rows or fonts change, both places must change together.
        ctx.PageHeaderBottom = c.CurrentY - top;
        // Back to the top, so that the real rows land inside the box.
        c.CurrentY = top;
    }
    const double bottom = top + ctx.PageHeaderBottom;
    c.settings.brushColor = 0xC0DCC0;
    c.settings.brushStyle = 0;
    c.settings.penColor = 0;
    c.settings.penWidth = 2;
    c.DrawRectangle(c.MarginLeft(), top, c.PageWidth() - c.MarginRight(), bottom);

    c.settings.brushStyle = 1;
    c.settings.brushColor = pagecanvas::White;
    c.settings.font.bold = true;
    c.settings.tableBorder = 0;
    c.AddTable(format, "", "QUELLA|Norvane Software");
    c.settings.font.bold = false;
    const Project& p = ctx.project;
    c.AddTable(format, "", PrintedText(p.CompanyInfo.Name) + "|" + PrintedText(p.ProjectHeader.Title));
    c.settings.tableBorder = 0;
    std::string row3 = PrintedText(p.CompanyInfo.CityStateZip);
    // The bar opens the right-hand cell; with page numbers off the row has a left cell only.
    if (ctx.options.PrintPageNumbers != 0) row3 += "|Page " + std::to_string(c.CurrentPage());
    c.AddTable(format, "", row3);

    // Stays empty when the file name is switched off, which leaves the first part of the footer
    // blank and the date in its place after the two bars.
    std::string fileText;
    if (ctx.options.PrintFileName != 0) fileText = GetPathWithoutExtension(Trim(ctx.ProjectFilePath)) + ".qlw";
    if (ctx.options.PrintDate != 0) {
        // The clock is read anew for each header, so the pages of one report can show different
        // minutes.
        const ReportClock now = ctx.host.Now();
        c.Footer = fileText + "||" + LongDateText(now) + ", " + MediumTimeText(now);
    } else {
        c.Footer = fileText;
    }

    // The program icon, 32 × 32 screen pixels (15 twips each), in the middle of the box.
    const double tpp = 15;
    // Half the icon is 16 * 15 = 240 twips. With a 12240 twip page and 720 twip margins the left
    // edge is 5400 + 720 - 240 = 5880, which centres the icon on 6120.
    const double x1 = (c.PageWidth() - c.MarginRight() - c.MarginLeft()) / 2 + c.MarginLeft() - 16 * tpp;
    const double y1 = (bottom - top) / 2 + top - 16 * tpp;
    c.DrawPicture("icon:program", x1, y1, x1 + 32 * tpp, y1 + 32 * tpp);

    c.CurrentY = c.CurrentY + 100;
    c.RestoreSettings(saved);
}

void SetMainHeaderFont(ReportContext& ctx)
{
    const ReportOptions& o = ctx.options;
    auto& s = ctx.canvas.settings;
    s.font = {o.MainHeaderFont, static_cast<double>(o.MainHeaderFontSize), o.MainHeaderFontBold,
              o.MainHeaderFontItalic};
    s.textColor = o.MainHeaderTextColor;
}

void SetSecondaryHeaderFont(ReportContext& ctx)
{
    const ReportOptions& o = ctx.options;
    auto& s = ctx.canvas.settings;
    s.font = {o.SecondaryHeaderFont, static_cast<double>(o.SecondaryHeaderFontSize), o.SecondaryHeaderFontBold,
              o.SecondaryHeaderFontItalic};
    s.textColor = o.SecondaryHeaderTextColor;
}

void SetBodyFont(ReportContext& ctx)
{
    const ReportOptions& o = ctx.options;
    auto& s = ctx.canvas.settings;
    s.font = {o.BodyFont, static_cast<double>(o.BodyFontSize), o.BodyFontBold, o.BodyFontItalic};
    s.textColor = o.BodyTextColor;
}

// Leaves font, text colour and line spacing alone; OpenSection sets those separately.
void SetDrawingDefaults(ReportContext& ctx)
{
    auto& s = ctx.canvas.settings;
    s.textAlign = TextAlign::Left;
    s.tableBorder = 0;
    s.pageBorder = 4;
    s.penStyle = 0;
    s.brushStyle = 0;
    s.penWidth = 2;
    s.penColor = 0;
    s.brushColor = 0;
    s.columns = 1;
}

// The bar is a one-column table whose heading is the title, drawn in the font in force. The border
// is switched off again so that later tables don't inherit it.
void MainTitleBar(ReportContext& ctx, const std::string& title)
{
    auto& c = ctx.canvas;
    c.settings.tableBorder = 4;
    c.AddTable(GetPrintableWidth(ctx), title, "", ctx.options.MainHeaderColor);
    c.settings.tableBorder = 0;
}

// PrintContinuedHeading runs this same sequence with its own title, so a change to the steps here
// is needed there too.
void OpenSection(ReportContext& ctx, const std::string& mainTitle)
{
    PrintPageHeader(ctx);
    SetMainHeaderFont(ctx);
    ctx.canvas.settings.lineSpacing = ctx.options.LineSpacing;
    SetDrawingDefaults(ctx);
    MainTitleBar(ctx, mainTitle);
}

// The font is set before the empty line because the line's height follows it. The secondary font
// stays in force until BeginBody replaces it.
void SectionTitleBar(ReportContext& ctx, const std::string& title)
{
    auto& c = ctx.canvas;
    SetSecondaryHeaderFont(ctx);
    c.Paragraph("");
    c.settings.tableBorder = 4;
    c.AddTable(GetPrintableWidth(ctx), title, "", ctx.options.SecondaryHeaderColor);
    c.settings.tableBorder = 0;
}

void BeginBody(ReportContext& ctx)
{
    SetBodyFont(ctx);
    ctx.canvas.Paragraph("");
}

// Format and text are matched by position: seven widths, seven titles. A column added to one needs
// its partner in the other, in both unit systems.
TableHeading NodeInputHeading(const ReportContext& ctx)
{
    const std::string& d = ctx.DischargeWord;
    const std::string& o = ctx.NonDischargeWord;
    std::string text = ctx.Si()
                           ? "Node No.|Node Description|Area Group|" + d +
                                 " KFactor (Km)|Pressure Estimate (kPa)|Node Elevation (m)|" + o + " Discharge (Lpm)"
                           : "Node No.|Node Description|Area Group|" + d +
                                 " KFactor (K)|Pressure Estimate (psi)|Node Elevation (feet)|" + o + " Discharge (gpm)";
    return {"<+1100|<+2090|>+1400|>+1400|>+1400|>+1400|>+1400", std::move(text), 3};
}

// The CFactor column keeps gpm/inch-psi in both unit systems.
TableHeading PipeInputHeading(const ReportContext& ctx)
{
    std::string text = ctx.Si() ? "Beg. Node|End. Node|Pipe Description|Nominal Diameter (mm)|Type Group|Fitting "
                                  "Data|Nominal Length (m)|Fitting Length (m)|Total Length (m)|CFactor (gpm/inch-psi)"
                                : "Beg. Node|End. Node|Pipe Description|Nominal Diameter (inch)|Type Group|Fitting "
                                  "Data|Nominal Length (feet)|Fitting Length (feet)|Total Length (feet)|CFactor "
                                  "(gpm/inch-psi)";
    return {"<+700|<+700|<+2380|>+1080|>+750|>+880|>+1030|>+1030|>+1030|>+1000", std::move(text), 3};
}

// Upper line of a two-line heading. Its cells span columns of the lower line: 1600 covers 700 +
// 200 + 700, and 2060 covers 1030 + 1030. Both lines total 10330 twips, so their widths have to be
// changed together.
TableHeading NodeGroupingsGroupHeading(const ReportContext& ctx)
{
    return {"^+1600|>+750|>+1480|>+1480|^+2060|>+1480|>+1480",
            "Pipe Segment|Pipe|Pipe  |" + ctx.DischargeWord + " Flow|" + ctx.NonDischargeWord +
                " Flow |Beg. Node|Imbalance",
            0};
}

TableHeading NodeGroupingsColumnHeading(const ReportContext& ctx)
{
    std::string text = ctx.Si() ? "Beg. Node||End. Node|Type Group|Flow Rate (Lpm)|At Beg. Node (Lpm)|Out (+) "
                                  "(Lpm)|In (-) (Lpm)|Residual Pressure (kPa)|Flow At Beg. Node (Lpm)"
                                : "Beg. Node||End. Node|Type Group|Flow Rate (gpm)|At Beg. Node (gpm)|Out (+) "
                                  "(gpm)|In (-) (gpm)|Residual Pressure (psi)|Flow At Beg. Node (gpm)";
    return {">+700|>+200|>+700|>+750|>+1480|>+1480|>+1030|>+1030|>+1480|>+1480", std::move(text), 1};
}

TableHeading PipeOutputHeading(const ReportContext& ctx)
{
    // The title names two kinds of outlet, and which pair depends on the discharge word.
    const std::string w = ctx.DischargeWord == "Hose" ? "Hose/Fix" : "Spk/Hose";
    std::string text =
        ctx.Si() ? "Beg. End. Node|Nodal KFactor (Km)|Elevation (m)|" + w +
                       " Discharge (Lpm)|Residual Pressure (kPa)|Nom. Dia. Inside Dia. C-Value|Q (Lpm) Velocity "
                       "(m/s)|F. L./m (kPa/m) Fittings Type-Grp|Pipe-Len. Fit-Len. Tot-Len. (m)|PF-(kPa) PE-(kPa) "
                       "PV-(kPa)"
                 : "Beg. End. Node|Nodal KFactor (K)|Elevation (feet)|" + w +
                       " Discharge (gpm)|Residual Pressure (psi)|Nom. Dia. Inside Dia. C-Value|Q (gpm) Velocity "
                       "(fps)|F. L./ft (psi/ft) Fittings Type-Grp|Pipe-Len. Fit-Len. Tot-Len. (ft)|PF-(psi) PE-(psi) "
                       "PV-(psi)";
    return {">+740|>+1070|>+1070|>+1070|>+1070|>+1100|>+1070|>+1070|>+1070|>+1070", std::move(text), 2};
}

TableHeading SprinklerOutputHeading(const ReportContext& ctx)
{
    const std::string& d = ctx.DischargeWord;
    // The elevation title follows the project's primary discharge type, not DischargeWord.
    // PrintedText strips the field's padding, without which the comparison with "Hose" could fail.
    const std::string e =
        PrintedText(ctx.project.SystemData.PrimaryTypeOfDischarge) == "Hose" ? "Node Elevation" : "Sprinkler Elevation";
    std::string text = ctx.Si() ? "Flowing " + d + " Node No.|Area Group Code|" + d + " KFactor (Km)|" + e +
                                      " (m)|Residual Pressure (kPa)|Flowing Area (m²)|Flowing Density (Lpm/m²)|" + d +
                                      " Discharge (Lpm)"
                                : "Flowing " + d + " Node No.|Area Group Code|" + d + " KFactor (K)|" + e +
                                      " (feet)|Residual Pressure (psi)|Flowing Area (ft²)|Flowing Density "
                                      "(gpm/ft²)|" +
                                      d + " Discharge (gpm)";
    return {">+1280|^+1280|>+1280|>+1280|>+1280|>+1280|>+1280|>+1280", std::move(text), 2};
}

// The heading's border stays set on the canvas, so the caller has to reset it before printing rows
// that want another.
void PrintHeading(ReportContext& ctx, const TableHeading& heading, std::string_view body)
{
    ctx.canvas.settings.tableBorder = heading.border;
    ctx.canvas.AddTable(heading.format, heading.text, body);
}

// Rebuilds the top of a page in the middle of a table: page header, main title, section title,
// then the column headings of the section named by CurrentTableSection.
void PrintContinuedHeading(ReportContext& ctx)
{
    const std::string key = ctx.CurrentTableSection;
    const bool input = key == SectionInputNodeData || key == SectionInputPipeData;
    PrintPageHeader(ctx);
    SetMainHeaderFont(ctx);
    ctx.canvas.settings.lineSpacing = ctx.options.LineSpacing;
    SetDrawingDefaults(ctx);
    MainTitleBar(ctx, "Fire " + ctx.DischargeWord + (input ? " Input Data" : " Output Data"));

    // Peaking titles name the group in place of "(cont'd)": group B gives "Group B Peak Pipe
    // Output Data". A key that matches no branch leaves the title empty and prints no column
    // headings.
    const bool peaking = ctx.project.CalculationData.AutomaticPeaking == 1;
    const std::string group = "Group " + ctx.CurrentPeakGroup;
    std::string title;
    if (key == SectionInputNodeData)
        title = "Node Input Data (cont'd)";
    else if (key == SectionInputPipeData)
        title = "Pipe Input Data (cont'd)";
    else if (key == SectionOutputNodeGroupings)
        title = peaking ? group + " Peak Node Groupings Output Data" : "Overall Node Groupings Output Data (cont'd)";
    else if (key == SectionOutputPipeData)
        title = peaking ? group + " Peak Pipe Output Data" : "Overall Pipe Output Data (cont'd)";
    else if (key == SectionOutputSprinkler)
        title = peaking ? group + " Peak " + ctx.DischargeWord + " Output Data"
                        : "Overall " + ctx.DischargeWord + " Output Data (cont'd)";
    SectionTitleBar(ctx, title);
    BeginBody(ctx);

    if (key == SectionInputNodeData)
        PrintHeading(ctx, NodeInputHeading(ctx));
    else if (key == SectionInputPipeData)
        PrintHeading(ctx, PipeInputHeading(ctx));
    else if (key == SectionOutputNodeGroupings) {
        PrintHeading(ctx, NodeGroupingsGroupHeading(ctx));
        PrintHeading(ctx, NodeGroupingsColumnHeading(ctx));
    } else if (key == SectionOutputPipeData)
        PrintHeading(ctx, PipeOutputHeading(ctx));
    else if (key == SectionOutputSprinkler)
        PrintHeading(ctx, SprinklerOutputHeading(ctx), "|||||||||;");
    ctx.canvas.settings.tableBorder = 0;
    // Nonzero records that a continued heading has been printed.
    ctx.ContinuedHeadingDrawn = -1;
}

// SectionPageBreak holds back only the plain page header, which OpenSection prints itself, and it
// is used up by one page. It does not hold back a continued heading, so CurrentTableSection must
// be empty before a new section breaks the page.
void HandleReportNewPage(ReportContext& ctx, int page)
{
    if (!ctx.CurrentTableSection.empty()) PrintContinuedHeading(ctx);
    if (page == 1 || ctx.SectionPageBreak != 0) {
        ctx.SectionPageBreak = 0;
        return;
    }
    if (ctx.CurrentTableSection.empty()) PrintPageHeader(ctx);
}

}  // namespace quella
