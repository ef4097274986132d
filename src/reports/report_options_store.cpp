/*
 * Moves report options between three forms: the ReportOptions fields, the texts and samples of the
 * window, and the keys of the settings section. FormFromOptions fills the window's side;
 * StoreReportOptions takes it back, correcting the page boxes and writing both the settings and
 * the caller's fields, so the two agree afterwards. Two parallel tables, one of member pointers
 * and one of key names, let loops handle the three text styles alike.
 */
#include "reports/report_options_store.h"

#include "project/numbers.h"
#include "reports/report_paging.h"

namespace quella {

namespace {

// Pointers to members, so one piece of code can reach the same part of the main header, secondary
// header or body style in whichever ReportOptions it is given.
struct StyleFields {
    pagecanvas::Color ReportOptions::*back;
    pagecanvas::Color ReportOptions::*text;
    std::string ReportOptions::*face;
    std::int16_t ReportOptions::*size;
    bool ReportOptions::*bold;
    bool ReportOptions::*italic;
};

// The index is 0 for the main header, 1 for the secondary header and 2 for the body, the same in
// StyleKeys and in the form's samples. BodyColor is declared std::int32_t, and its pointer fits
// here only while pagecanvas::Color is that same type.
const StyleFields Styles[3] = {
    {&ReportOptions::MainHeaderColor, &ReportOptions::MainHeaderTextColor, &ReportOptions::MainHeaderFont,
     &ReportOptions::MainHeaderFontSize, &ReportOptions::MainHeaderFontBold, &ReportOptions::MainHeaderFontItalic},
    {&ReportOptions::SecondaryHeaderColor, &ReportOptions::SecondaryHeaderTextColor,
     &ReportOptions::SecondaryHeaderFont, &ReportOptions::SecondaryHeaderFontSize,
     &ReportOptions::SecondaryHeaderFontBold, &ReportOptions::SecondaryHeaderFontItalic},
    {&ReportOptions::BodyColor, &ReportOptions::BodyTextColor, &ReportOptions::BodyFont, &ReportOptions::BodyFontSize,
     &ReportOptions::BodyFontBold, &ReportOptions::BodyFontItalic},
};

// Columns run back, text, face, size, bold, italic; StoreReportOptions picks them by number, so a
// reordered column would put values under the wrong key.
const char* const StyleKeys[3][6] = {
    {"lblMainHeader", "lblMainHeaderText", "MainHeaderFont", "MainHeaderFontSize", "MainHeaderFontBold",
     "MainHeaderFontItalic"},
    {"lblSecondaryHeader", "lblSecondaryHeaderText", "SecondaryHeaderFont", "SecondaryHeaderFontSize",
     "SecondaryHeaderFontBold", "SecondaryHeaderFontItalic"},
    {"lblBody", "lblBodyText", "BodyFont", "BodyFontSize", "BodyFontBold", "BodyFontItalic"},
};

// The eleven section boxes and the further check keys, in write order.
const std::pair<const char*, std::int16_t ReportOptions::*> SectionKeys[] = {
    {"chkTitlePage", &ReportOptions::chkTitlePage},
    {"chkGeneralProjectData", &ReportOptions::chkGeneralProjectData},
    {"chkInputNodeData", &ReportOptions::chkInputNodeData},
    {"chkInputPipeData", &ReportOptions::chkInputPipeData},
    {"chkInputPipeFittingData", &ReportOptions::chkInputPipeFittingData},
    {"chkInputPumpData", &ReportOptions::chkInputPumpData},
    {"chkOutputNodeGroup", &ReportOptions::chkOutputNodeGroup},
    {"chkOutputPipeData", &ReportOptions::chkOutputPipeData},
    {"chkOutputSprinkler", &ReportOptions::chkOutputSprinkler},
    {"chkOutputSummary", &ReportOptions::chkOutputSummary},
    {"chkHydraulicGraph", &ReportOptions::chkHydraulicGraph},
    {"chkAutoRefresh", &ReportOptions::chkAutoRefresh},
    {"chkPageNumbers", &ReportOptions::PrintPageNumbers},
    {"chkDate", &ReportOptions::PrintDate},
    {"chkFilename", &ReportOptions::PrintFileName},
    {"chkPrintLogo", &ReportOptions::chkPrintLogo},
};

std::int16_t WholePoints(double size) { return static_cast<std::int16_t>(RoundHalfEven(size)); }

// A page box: empty keeps the field; a failing value sets the fallback and
// corrects the box; the box then shows what is stored.
void CheckPageBox(std::string& text, std::int16_t& field, int (*check)(double))
{
    if (Trim(text).empty()) {
        text = std::to_string(field);
        return;
    }
    // Text that is no number counts as 0, which each of the three checks turns into its fallback:
    // "abc" in the spacing box stores 100 and the box then reads "100".
    const auto value = ParseLocaleNumber(Trim(text), ".");
    field = static_cast<std::int16_t>(check(value ? *value : 0));
    text = std::to_string(field);
}

}  // namespace

ReportOptionsForm FormFromOptions(const ReportOptions& o)
{
    ReportOptionsForm f;
    // The whole struct is copied, but StoreReportOptions reads back just the check fields from it;
    // page numbers, logo and styles come from the texts and samples.
    f.checks = o;
    f.startText = std::to_string(o.StartingPageNumber);
    f.endText = std::to_string(o.EndingPageNumber);
    f.spacingText = std::to_string(o.LineSpacing);
    f.logoText = o.txtTitlePageLogo;
    for (int i = 0; i < 3; ++i) {
        const StyleFields& s = Styles[i];
        f.samples[i] = {o.*s.back, o.*s.text, o.*s.face, static_cast<double>(o.*s.size), o.*s.bold, o.*s.italic};
    }
    return f;
}

// These differ from the member defaults of ReportOptions, which apply when a key is absent: the
// main header background is 0xE0FFFF here and 0xC0E0FF there.
std::array<StyleSample, 3> DefaultStyleSamples()
{
    return {StyleSample{0xE0FFFF, 0x800000, "Arial", 16, true, false},
            StyleSample{0xF0CAA6, 0x800000, "Arial", 14, true, false},
            StyleSample{0xFFFFFF, 0x800000, "Arial", 10, false, false}};
}

void StoreSampleStyle(const StyleSample& sample, int index, ReportOptions& fields)
{
    if (index < 0 || index > 2) return;
    const StyleFields& s = Styles[index];
    fields.*s.face = sample.face;
    fields.*s.bold = sample.bold;
    fields.*s.text = sample.text;
    fields.*s.italic = sample.italic;
    fields.*s.size = WholePoints(sample.size);
}

void StoreReportOptions(ProfileAccessorBase& ini, ReportOptionsForm& form, ReportOptions& fields)
{
    constexpr const char* sec = ReportOptionsSection;
    const ReportOptions& c = form.checks;
    for (const auto& [key, member] : SectionKeys) ini.MyWriteAppProfileString(sec, key, std::to_string(c.*member));
    ini.MyWriteAppProfileString(sec, "txtTitlePageLogo", form.logoText);

    // The section switches and the logo are read from the file by each composition;
    // the fields follow them so a caller holding them sees the same.
    for (const auto& [key, member] : SectionKeys) fields.*member = c.*member;
    fields.txtTitlePageLogo = form.logoText;
    // Kept out of SectionKeys because its key has a later place in the write order, after the
    // colours.
    fields.chkColorGraphs = c.chkColorGraphs;

    // The checks come before the writes because they rewrite the box texts that are then stored.
    // An empty box takes its value from `fields`, so the caller has to pass in the options
    // currently in force.
    CheckPageBox(form.startText, fields.StartingPageNumber, CheckedStartingPage);
    CheckPageBox(form.endText, fields.EndingPageNumber, CheckedEndingPage);
    CheckPageBox(form.spacingText, fields.LineSpacing, CheckedLineSpacing);
    ini.MyWriteAppProfileString(sec, "txtStartingPageNo", form.startText);
    ini.MyWriteAppProfileString(sec, "txtEndingPageNo", form.endText);
    ini.MyWriteAppProfileString(sec, "txtLineSpacing", form.spacingText);

    // The samples go into `fields` first and the keys are written from there, so a size of 9.75 is
    // stored as 10 in both places.
    for (int i = 0; i < 3; ++i) {
        StoreSampleStyle(form.samples[i], i, fields);
        fields.*Styles[i].back = form.samples[i].back;
    }
    for (int i = 0; i < 3; ++i) {
        ini.MyWriteAppProfileString(sec, StyleKeys[i][1], std::to_string(fields.*Styles[i].text));
        ini.MyWriteAppProfileString(sec, StyleKeys[i][0], std::to_string(fields.*Styles[i].back));
    }
    ini.MyWriteAppProfileString(sec, "chkColorGraphs", std::to_string(c.chkColorGraphs));
    // One loop per attribute keeps the write order: three faces, then three sizes, then bold, then
    // italic. Merging the loops would change that order.
    for (int i = 0; i < 3; ++i) ini.MyWriteAppProfileString(sec, StyleKeys[i][2], fields.*Styles[i].face);
    for (int i = 0; i < 3; ++i)
        ini.MyWriteAppProfileString(sec, StyleKeys[i][3], std::to_string(fields.*Styles[i].size));
    for (int i = 0; i < 3; ++i)
        ini.MyWriteAppProfileString(sec, StyleKeys[i][4], fields.*Styles[i].bold ? "True" : "False");
    for (int i = 0; i < 3; ++i)
        ini.MyWriteAppProfileString(sec, StyleKeys[i][5], fields.*Styles[i].italic ? "True" : "False");
}

}  // namespace quella
