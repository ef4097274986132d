#pragma once
// The report options of the [ReportOptions] settings section. The caller of
// each composition reads them anew, so a changed option counts at once.
#include <cstdint>
#include <string>

#include "platform/pagecanvas/document.h"
#include "settings/ini_file_handler.h"

namespace quella {

inline constexpr const char* ReportOptionsSection = "ReportOptions";

struct ReportOptions {
    pagecanvas::Color MainHeaderColor = 0xC0E0FF;
    std::string MainHeaderFont = "Arial";
    pagecanvas::Color MainHeaderTextColor = 0;
    std::int16_t MainHeaderFontSize = 16;
    bool MainHeaderFontBold = true;
    bool MainHeaderFontItalic = false;
    pagecanvas::Color SecondaryHeaderColor = 0xC0FFFF;
    std::string SecondaryHeaderFont = "Arial";
    pagecanvas::Color SecondaryHeaderTextColor = 0;
    std::int16_t SecondaryHeaderFontSize = 14;
    bool SecondaryHeaderFontBold = true;
    bool SecondaryHeaderFontItalic = false;
    std::int32_t BodyColor = static_cast<std::int32_t>(0x80000005u);  // the window background; not printed
    std::string BodyFont = "Arial";
    pagecanvas::Color BodyTextColor = 0;
    std::int16_t BodyFontSize = 10;
    bool BodyFontBold = false;
    bool BodyFontItalic = false;
    std::int16_t PrintPageNumbers = 1;
    std::int16_t PrintDate = 1;
    std::int16_t PrintFileName = 1;
    std::int16_t StartingPageNumber = 1;
    std::int16_t EndingPageNumber = 0;
    std::int16_t LineSpacing = 100;

    // The sections (1 on).
    std::int16_t chkTitlePage = 1;
    std::int16_t chkGeneralProjectData = 1;
    std::int16_t chkInputNodeData = 1;
    std::int16_t chkInputPipeData = 1;
    std::int16_t chkInputPumpData = 0;
    std::int16_t chkOutputNodeGroup = 1;
    std::int16_t chkOutputPipeData = 1;
    std::int16_t chkOutputSprinkler = 1;
    std::int16_t chkOutputSummary = 1;
    std::int16_t chkHydraulicGraph = 1;
    std::int16_t chkInputPipeFittingData = 1;  // kept by the options window, not read by the report
    std::int16_t chkColorGraphs = 1;
    std::int16_t chkAutoRefresh = 1;  // the options window recomposes its preview by itself

    // The title page logo.
    std::int16_t chkPrintLogo = 1;
    std::string txtTitlePageLogo;
    // Set by the options window while its box names an existing file; wins
    // over txtTitlePageLogo when not empty.
    std::string TitlePageLogoPath;
};

// Every field from the section, each missing key giving its default.
ReportOptions ReadReportOptions(const ProfileAccessorBase& settings);

}  // namespace quella
