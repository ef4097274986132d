#pragma once
// What a composition asks of the window that composes it: the inputs-changed
// warning, committing the open data windows, the clock, picture sizes and a
// picture left out.
#include <optional>
#include <string>

namespace quella {

struct ReportClock {
    int year = 2000, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0;             // 0..23, 0..59
};

struct PictureSize {
    int width = 0;  // pixels
    int height = 0;
};

class ReportHost {
public:
    virtual ~ReportHost() = default;
    // Asked at most once per composition while the inputs changed since the
    // last calculation; modal, OK only.
    virtual void ShowInputsChangedWarning(const std::string& /*text*/, const std::string& /*title*/) {}
    // Puts the open project data, pipe data and calculation windows back into
    // the project before a composition that follows changed inputs.
    virtual void CommitOpenDataWindows() {}
    // The local time for the footer.
    virtual ReportClock Now() const;
    // The size of the picture a file's bytes hold; nullopt when they hold none.
    virtual std::optional<PictureSize> PictureSizeOfData(const std::string& /*bytes*/) const { return std::nullopt; }
    // A picture the report names was left out, and why (a link another user
    // made, say), in words for the user.
    virtual void TellPictureLeftOut(const std::string& /*text*/) {}
};

// A host that shows nothing and tells a fixed time (tests, the command-line tool).
class QuietReportHost : public ReportHost {
public:
    ReportClock clock{2026, 1, 15, 9, 5};
    int warnings = 0;
    std::string lastText, lastTitle;
    void ShowInputsChangedWarning(const std::string& text, const std::string& title) override
    {
        ++warnings;
        lastText = text;
        lastTitle = title;
    }
    ReportClock Now() const override { return clock; }
};

// "Tuesday, December 15, 2026" and "9:05 AM".
std::string LongDateText(const ReportClock& clock);
std::string MediumTimeText(const ReportClock& clock);

}  // namespace quella
