/*
 * Builds a complete ReportOptions from the settings section, one accessor call per field read,
 * with a default-built ReportOptions supplying the fallbacks. The starting page, ending page and
 * line spacing pass through the checks of report_paging, the same ones StoreReportOptions applies,
 * so an edited settings file cannot bring in a value the window would refuse. Nothing is cached
 * here. The key texts have to agree with those StoreReportOptions writes.
 */
#include "reports/report_options.h"

#include "reports/report_paging.h"

namespace quella {

ReportOptions ReadReportOptions(const ProfileAccessorBase& s)
{
    constexpr const char* sec = ReportOptionsSection;
    // Left as constructed, so the member initializers of ReportOptions are the one place to change
    // a default: with no BodyFontSize key the field becomes 10.
    const ReportOptions d;
    ReportOptions r;
    // The colour keys carry label names, not field names: MainHeaderColor is kept under
    // lblMainHeader. A key renamed here but not in StyleKeys would make the stored colour fall
    // back to the default.
    r.MainHeaderColor = s.MyGetAppProfileLong(sec, "lblMainHeader", d.MainHeaderColor);
    r.MainHeaderFont = s.MyGetAppProfileString(sec, "MainHeaderFont", d.MainHeaderFont);
    r.MainHeaderTextColor = s.MyGetAppProfileLong(sec, "lblMainHeaderText", d.MainHeaderTextColor);
    r.MainHeaderFontSize = s.MyGetAppProfileInteger(sec, "MainHeaderFontSize", d.MainHeaderFontSize);
    r.MainHeaderFontBold = s.MyGetAppProfileBoolean(sec, "MainHeaderFontBold", d.MainHeaderFontBold);
    r.MainHeaderFontItalic = s.MyGetAppProfileBoolean(sec, "MainHeaderFontItalic", d.MainHeaderFontItalic);
    r.SecondaryHeaderColor = s.MyGetAppProfileLong(sec, "lblSecondaryHeader", d.SecondaryHeaderColor);
    r.SecondaryHeaderFont = s.MyGetAppProfileString(sec, "SecondaryHeaderFont", d.SecondaryHeaderFont);
    r.SecondaryHeaderTextColor = s.MyGetAppProfileLong(sec, "lblSecondaryHeaderText", d.SecondaryHeaderTextColor);
    r.SecondaryHeaderFontSize = s.MyGetAppProfileInteger(sec, "SecondaryHeaderFontSize", d.SecondaryHeaderFontSize);
    r.SecondaryHeaderFontBold = s.MyGetAppProfileBoolean(sec, "SecondaryHeaderFontBold", d.SecondaryHeaderFontBold);
    r.SecondaryHeaderFontItalic =
        s.MyGetAppProfileBoolean(sec, "SecondaryHeaderFontItalic", d.SecondaryHeaderFontItalic);
    r.BodyColor = s.MyGetAppProfileLong(sec, "lblBody", d.BodyColor);
    r.BodyFont = s.MyGetAppProfileString(sec, "BodyFont", d.BodyFont);
    r.BodyTextColor = s.MyGetAppProfileLong(sec, "lblBodyText", d.BodyTextColor);
    r.BodyFontSize = s.MyGetAppProfileInteger(sec, "BodyFontSize", d.BodyFontSize);
    r.BodyFontBold = s.MyGetAppProfileBoolean(sec, "BodyFontBold", d.BodyFontBold);
    r.BodyFontItalic = s.MyGetAppProfileBoolean(sec, "BodyFontItalic", d.BodyFontItalic);
    r.PrintPageNumbers = s.MyGetAppProfileInteger(sec, "chkPageNumbers", d.PrintPageNumbers);
    r.PrintDate = s.MyGetAppProfileInteger(sec, "chkDate", d.PrintDate);
    r.PrintFileName = s.MyGetAppProfileInteger(sec, "chkFilename", d.PrintFileName);
    // The page values are checked as they are read, as when they are stored.
    r.StartingPageNumber = static_cast<std::int16_t>(
        CheckedStartingPage(s.MyGetAppProfileInteger(sec, "txtStartingPageNo", d.StartingPageNumber)));
    // The narrowing loses nothing, as the check returns its fallback or a whole number that fits
    // 16 bits. A stored -3 becomes 0 here, which PrintRangeLast takes as no ending page; it would
    // give 1 as starting page and 100 as spacing.
    r.EndingPageNumber = static_cast<std::int16_t>(
        CheckedEndingPage(s.MyGetAppProfileInteger(sec, "txtEndingPageNo", d.EndingPageNumber)));
    r.LineSpacing =
        static_cast<std::int16_t>(CheckedLineSpacing(s.MyGetAppProfileInteger(sec, "txtLineSpacing", d.LineSpacing)));

    r.chkTitlePage = s.MyGetAppProfileInteger(sec, "chkTitlePage", d.chkTitlePage);
    r.chkGeneralProjectData = s.MyGetAppProfileInteger(sec, "chkGeneralProjectData", d.chkGeneralProjectData);
    r.chkInputNodeData = s.MyGetAppProfileInteger(sec, "chkInputNodeData", d.chkInputNodeData);
    r.chkInputPipeData = s.MyGetAppProfileInteger(sec, "chkInputPipeData", d.chkInputPipeData);
    r.chkInputPumpData = s.MyGetAppProfileInteger(sec, "chkInputPumpData", d.chkInputPumpData);
    r.chkOutputNodeGroup = s.MyGetAppProfileInteger(sec, "chkOutputNodeGroup", d.chkOutputNodeGroup);
    r.chkOutputPipeData = s.MyGetAppProfileInteger(sec, "chkOutputPipeData", d.chkOutputPipeData);
    r.chkOutputSprinkler = s.MyGetAppProfileInteger(sec, "chkOutputSprinkler", d.chkOutputSprinkler);
    r.chkOutputSummary = s.MyGetAppProfileInteger(sec, "chkOutputSummary", d.chkOutputSummary);
    r.chkHydraulicGraph = s.MyGetAppProfileInteger(sec, "chkHydraulicGraph", d.chkHydraulicGraph);
    r.chkInputPipeFittingData = s.MyGetAppProfileInteger(sec, "chkInputPipeFittingData", d.chkInputPipeFittingData);
    r.chkColorGraphs = s.MyGetAppProfileInteger(sec, "chkColorGraphs", d.chkColorGraphs);
    r.chkAutoRefresh = s.MyGetAppProfileInteger(sec, "chkAutoRefresh", d.chkAutoRefresh);
    r.chkPrintLogo = s.MyGetAppProfileInteger(sec, "chkPrintLogo", d.chkPrintLogo);
    // TitlePageLogoPath has no key and stays empty in the result, so this path counts until the
    // options window sets the other.
    r.txtTitlePageLogo = s.MyGetAppProfileString(sec, "txtTitlePageLogo", d.txtTitlePageLogo);
    return r;
}

}  // namespace quella
