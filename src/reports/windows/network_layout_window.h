#pragma once
// The "Network Layout" window: the numbered tree or grid layout of a builder,
// shown as its one page in the drawing area, printed as that page on the
// default printer ("Print Layout"). At most one is open; each call builds it
// anew.
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialogs/dialog_service.h"
#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "project/network_display.h"
#include "project/records.h"
#include "reports/network_layout.h"

class QImage;
class QPrinter;
class QWidget;

namespace quella {

namespace forms {
class CommandButton;
class Form;
class MdiForm;
class Screen;
}  // namespace forms

inline constexpr const char* LayoutPrintFailed = "The network layout could not be printed.";

struct NetworkLayoutLinks {
    // The default printer; empty or null: there is none.
    std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
    // Closes the Display Network window (nothing when it is not open).
    std::function<void()> closeDisplayNetwork;
    // What the print set-up last confirmed; nullopt or empty: nothing yet, and
    // the default printer prints (a PDF file where there is none).
    std::function<std::optional<PrintDialogResult>()> lastPrintSetup;
    // The project's file, which names the PDF file offered.
    std::function<std::string()> projectFilePath;
};

class NetworkLayoutWindow {
public:
    NetworkLayoutWindow(forms::Screen& screen, forms::MdiForm& host, DialogService& dialogs,
                        NetworkLayoutLinks links = {});
    ~NetworkLayoutWindow();
    NetworkLayoutWindow(const NetworkLayoutWindow&) = delete;
    NetworkLayoutWindow& operator=(const NetworkLayoutWindow&) = delete;

    // Checks and plans the builder's inputs again: a refusal shows the check's
    // message and opens nothing. Else the window is built anew and shown, and
    // the limit message, if any, follows once it has painted. True when shown.
    bool OpenTree(const TreeBuilderRecord& record);
    bool OpenGrid(const GridBuilderRecord& record);
    // The layout of the builder that drew a preview, from the project's records.
    bool Open(NetworkBuilder builder, const Project& project);
    // What the Display Network window calls from "Display Print Form".
    std::function<void(NetworkBuilder)> Opener(const Project& project);
    // The owner of the Display Network window says how "Close" closes it.
    void SetDisplayNetworkCloser(std::function<void()> close) { links_.closeDisplayNetwork = std::move(close); }

    // "Print Layout": the page, once, on the printer the print set-up last
    // confirmed (else the default printer), no print dialog; "Print to PDF
    // file" asks for the file. A failure says so and leaves the window as it was.
    bool PrintLayout();
    void Close();
    bool IsOpen() const;

    forms::Form* form() const { return form_.get(); }
    forms::CommandButton* PrintButton() const { return print_.get(); }
    forms::CommandButton* CloseButton() const { return close_.get(); }
    QWidget* DrawingArea() const { return area_; }
    const pagecanvas::Document* Document() const { return doc_.get(); }
    const pagecanvas::PageFonts& Fonts() const { return fonts_; }

private:
    bool Show(pagecanvas::Document doc, int width, const std::string& limitMessage);
    void Discard();

    forms::Screen& screen_;
    forms::MdiForm& host_;
    DialogService& dialogs_;
    NetworkLayoutLinks links_;
    pagecanvas::PageFonts fonts_;
    pagecanvas::QtTextMetrics metrics_{fonts_};
    std::unique_ptr<forms::Form> form_;
    std::unique_ptr<forms::CommandButton> print_, close_;
    QPointer<QWidget> area_;
    std::shared_ptr<const pagecanvas::Document> doc_;
};

}  // namespace quella
