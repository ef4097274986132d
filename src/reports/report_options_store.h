#pragma once
// What the report options window shows, and storing it: the [ReportOptions]
// keys in the window's write order with their formats and corrections, and the
// in-memory fields the report reads.
#include <array>
#include <string>

#include "reports/report_options.h"

namespace quella {

// One style sample of the window (main header, secondary header, body).
struct StyleSample {
    pagecanvas::Color back = 0xFFFFFF;
    pagecanvas::Color text = 0;
    std::string face = "Arial";
    double size = 10;  // points, as the font dialog gave it
    bool bold = false;
    bool italic = false;
    bool operator==(const StyleSample&) const = default;
};

struct ReportOptionsForm {
    // The check boxes (sections, page options, logo, colour graphs, auto refresh).
    ReportOptions checks;
    // The three number boxes and the logo path box, as texts.
    std::string startText, endText, spacingText, logoText;
    std::array<StyleSample, 3> samples;
};

// The window's controls from the options as read.
ReportOptionsForm FormFromOptions(const ReportOptions& options);
// The samples of "Show Default" (navy text, light backgrounds).
std::array<StyleSample, 3> DefaultStyleSamples();
// A sample's font into the style fields at once (size rounded to whole points).
void StoreSampleStyle(const StyleSample& sample, int index, ReportOptions& fields);

// Stores the form: the keys in order, the page values checked (the boxes
// corrected; an empty box keeps the field's value and writes it), the styles
// from the samples. `fields` becomes what the report reads.
void StoreReportOptions(ProfileAccessorBase& settings, ReportOptionsForm& form, ReportOptions& fields);

}  // namespace quella
