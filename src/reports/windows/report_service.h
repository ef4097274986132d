#pragma once
// What the report windows share: the project and settings they compose from,
// the links to the main window, the fonts and units, and composing itself.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dialogs/dialog_service.h"
#include "platform/files/safe_files.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "project/filecommands.h"
#include "reports/compose_report.h"
#include "settings/ini_file_handler.h"

class QPrinter;
class QWidget;

namespace quella {

class ColorHandler;
class DimsoServer;
class UnitSwitchWindow;
namespace forms {
class MdiForm;
class Screen;
}  // namespace forms

struct ReportWindowLinks {
    // Puts the open data windows back into the project before a report of changed inputs.
    std::function<void()> commitOpenDataWindows;
    // The calculation window's Calculate command; empty while it is not there.
    std::function<void()> calculate;
    // The main window's print set-up: nullopt when cancelled. It keeps what was confirmed.
    std::function<std::optional<PrintDialogResult>()> printSetup;
    // What the print set-up last confirmed, if anything (the paper of the page setup).
    std::function<std::optional<PrintDialogResult>()> lastPrintSetup;
    // The printer for a confirmed set-up; empty: the printer it names.
    std::function<std::unique_ptr<QPrinter>(const PrintDialogResult&)> makePrinter;
    std::function<bool(int&, int&)> forwardKeyDown;
    std::function<bool(int&, int&)> forwardKeyUp;
    std::function<void(UnitSwitchWindow*)> joinUnitSwitchList;
    std::function<void(UnitSwitchWindow*)> leaveUnitSwitchList;
    std::function<void(UnitSwitchWindow*)> setActiveUnitSwitchWindow;
    forms::MdiForm* mdiHost = nullptr;
    QWidget* owner = nullptr;
    // The input colours: the report options window always takes them, the
    // preview only while the user has not asked for the default colours.
    ColorHandler* colors = nullptr;
};

struct ReportWindowsContext {
    forms::Screen& screen;
    DialogService& dialogs;
    INIFileHandler& settings;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    std::shared_ptr<DimsoServer> unitsServer;
    std::filesystem::path unitsFile;      // DIMSO.UNT
    std::filesystem::path programFolder;  // the pipe library and Pump.dat
    ReportWindowLinks links;
    // How "Print to PDF file" writes its file: through a link of the user's
    // own, in the folder the walk judged.
    FileWriter writePdfFile = WriteFileThroughOwnLinks;
};

// A report window as the composition's host: the warning at most once per
// user command (the window arms it as a command starts), the data windows'
// commit through the links, picture sizes from the files.
class WindowReportHost : public ReportHost {
public:
    WindowReportHost(ReportWindowsContext& ctx, QWidget* owner) : ctx_(ctx), owner_(owner) {}
    // The next composition, started by a user's command, tells its warning and
    // a picture it left out once each.
    void ArmWarning() { warningArmed_ = pictureArmed_ = true; }
    void ShowInputsChangedWarning(const std::string& text, const std::string& title) override;
    void CommitOpenDataWindows() override;
    std::optional<PictureSize> PictureSizeOfData(const std::string& bytes) const override;
    void TellPictureLeftOut(const std::string& text) override;

private:
    ReportWindowsContext& ctx_;
    QWidget* owner_;
    bool warningArmed_ = false;
    bool pictureArmed_ = false;
};

class ReportService {
public:
    explicit ReportService(ReportWindowsContext& ctx);
    ~ReportService();

    ReportWindowsContext& context() { return ctx_; }
    const pagecanvas::PageFonts& fonts() const { return fonts_; }
    // The options as stored now.
    ReportOptions Options() const;
    // One setup for preview, print and PDF: the paper of the printer last
    // confirmed, else the default printer's, else Letter.
    pagecanvas::PageSetup PageSetupNow() const;
    // The whole report as the project and the stored options stand now.
    std::shared_ptr<const pagecanvas::Document> Compose(ReportHost& host, const ReportOptions& options) const;
    // Prints pages first..last of the document to the set-up's printer, or
    // into a PDF file the user names for "Print to PDF file"; false when
    // nothing was printed (a failed file has been told).
    bool Print(const pagecanvas::Document& doc, const PrintDialogResult& setup, int first, int last) const;

private:
    ReportWindowsContext& ctx_;
    pagecanvas::PageFonts fonts_;
    pagecanvas::QtTextMetrics metrics_;
    std::unique_ptr<ReportUnits> units_;
};

// File > Print: the print set-up, then the report composed off-screen and
// printed from the starting page to L, the set-up's copies times. A cancelled
// set-up composes and prints nothing. False when nothing was printed.
bool PrintReportCommand(ReportService& service);

}  // namespace quella
