/*
 * Lays out the title page: project title and report kind at the top, the client in a shaded box,
 * an optional logo, and the preparer's details right of centre. Positions are given in hundredths
 * of an inch and turned into twips, 1440 to the inch, for the canvas. The title lines follow one
 * another from the current position, while everything from the box down has fixed heights and does
 * not move with the title. Font and alignment live in the shared canvas settings and carry over
 * from one part to the next until changed.
 */
#include <cstdint>
#include <memory>
#include <string>

#include "engine/solver_state.h"
#include "platform/files/safe_files.h"
#include "project/numbers.h"
#include "project/paths.h"
#include "reports/report_frame.h"
#include "reports/report_sections.h"

namespace quella {

namespace {
// The most bytes of a logo file the title page reads.
constexpr std::uintmax_t LogoFileMaxBytes = std::uintmax_t{256} << 20;
}  // namespace

void ComposeTitlePage(ReportContext& ctx)
{
    auto& c = ctx.canvas;
    const Project& p = ctx.project;
    const long centreTwips = static_cast<long>(RoundHalfEven(c.PageWidth() / 2));
    // For a page 12240 twips wide the middle is 6120 twips, or 425 hundredths of an inch.
    const int centre = static_cast<int>(RoundHalfEven(centreTwips / 1440.0 * 100.0));
    // Three quarters across the page: 12240 twips gives 637.5, which rounds to the even 638.
    const double prepared = RoundHalfEven(c.PageWidth() * 0.75 * 100 / 1440);

    auto& s = c.settings;
    SetDrawingDefaults(ctx);
    s.font = {"Arial", 18, true, false};
    s.textAlign = pagecanvas::TextAlign::Centre;
    s.lineSpacing = ctx.options.LineSpacing;
    s.tableBorder = 7;
    c.Header.clear();
    s.textColor = 0;

    const std::string kind = ctx.DischargeWord == "Hose" ? "Hose System" : "Sprinkler";
    c.Paragraph("");
    c.Paragraph("");
    std::string title = PrintedText(p.ProjectHeader.Title);
    // Raises only the letters a to z; accented letters and other bytes stay as they are, whatever
    // the locale.
    for (char& ch : title)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    c.Paragraph(title);
    c.Paragraph("Fire " + kind + " Reports");
    c.Paragraph("");
    c.Paragraph("");
    c.Paragraph("");
    s.font.size = 10;
    s.font.bold = false;
    c.Paragraph("for");
    c.Paragraph("");

    // The shading is drawn first, the outline over the same rectangle, and the client lines last,
    // so that nothing covers the text.
    DrawShadedBox(ctx, centre - 200, 330, centre + 200, 450);
    s.penWidth = 2;
    s.penColor = 0;
    s.brushStyle = 1;
    c.DrawRectangle(HundredthsToTwips(centre - 200), HundredthsToTwips(330), HundredthsToTwips(centre + 200),
                    HundredthsToTwips(450));

    // Sets the height itself for each line, so an empty client field leaves a gap and does not
    // pull the next line up.
    auto line = [&](const std::string& text, int y) {
        c.CurrentY = HundredthsToTwips(y);
        c.Text(text);
        c.Text("");
    };
    line(PrintedText(p.ClientInfo.Name), 350);
    line(PrintedText(p.ClientInfo.Address), 380);
    line(PrintedText(p.ClientInfo.CityStateZip), 400);

    if (ctx.options.chkPrintLogo == 1) {
        std::string path = Trim(ctx.options.TitlePageLogoPath);
        if (path.empty()) path = Trim(ctx.options.txtTitlePageLogo);
        // The bytes are read once, as the project's files are read, and the
        // page keeps them: no link another user made turns the read onto a
        // picture of the user's, and what is printed is what was judged.
        auto data = std::make_shared<std::string>();
        ReadFacts facts;
        FileResult read;
        if (!path.empty() && FileExists(path)) read = ReadFileNoForeignLinks(path, *data, LogoFileMaxBytes, &facts);
        // Only a refused link is reported to the user. A missing file or another failed read
        // leaves the logo out without a message.
        if (!read && facts.linkRefused)
            ctx.host.TellPictureLeftOut("The title page logo \"" + path +
                                        "\" is left out of the report: " + read.message);
        if (read) {
            // An unreadable picture is skipped like a missing one.
            if (auto size = ctx.host.PictureSizeOfData(*data)) {
                double x1, x2, y1, y2;
                // Such a picture fills a fixed box of 266 by 200, whatever its own proportions.
                if (path.find(".jpg") != std::string::npos) {
                    x1 = 267, x2 = 533, y1 = 500, y2 = 700;
                } else {
                    const double w = size->width, h = size->height;
                    // Scales to a height of 200 first. If that is wider than 600, the width is
                    // fixed at 600 and the height follows, centred on 600. A 300 by 100 picture
                    // becomes 600 by 200; a 400 by 100 one would be 800 wide, so it becomes 600 by
                    // 150, from 525 to 675.
                    const double b = h == 0 ? 0 : RoundHalfEven(w / h * 200);
                    if (b <= 600) {
                        const double half = RoundHalfEven(b / 2);
                        x1 = 400 - half, x2 = half + 400, y1 = 500, y2 = 700;
                    } else {
                        const double a = w == 0 ? 0 : RoundHalfEven(h / w * 600);
                        const double half = RoundHalfEven(a / 2);
                        y1 = 600 - half, y2 = half + 600, x1 = 100, x2 = 700;
                    }
                }
                // The bytes are handed over here, so the pointer must not be used afterwards.
                c.DrawPicture(path, std::move(data), HundredthsToTwips(x1), HundredthsToTwips(y1),
                              HundredthsToTwips(x2), HundredthsToTwips(y2));
            }
        }
    }

    s.font.size = ctx.options.BodyFontSize - 2;
    auto block = [&](const std::string& text, int y) {
        c.CurrentY = HundredthsToTwips(y);
        PrintTextCenteredAt(ctx, text, prepared);
    };
    block("Prepared By:", 750);
    block(PrintedText(p.ProjectHeader.DesignedBy), 780);
    block(PrintedText(p.CompanyInfo.Name), 800);
    block(PrintedText(p.CompanyInfo.Address), 820);
    block(PrintedText(p.CompanyInfo.CityStateZip), 840);
    block(PrintedText(p.CompanyInfo.Phone), 860);
    block(PrintedText(p.ProjectHeader.Date), 880);
}

}  // namespace quella
