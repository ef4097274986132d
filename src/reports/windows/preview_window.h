#pragma once
// The print preview window "Print Preview...": the report composed into a page
// view, paged through the print range, zoomed, printed page by page and
// recomposed after a calculation or a switch of the unit system.
#include <memory>
#include <string>

#include "platform/forms/form.h"
#include "platform/toolbar/toolbar.h"
#include "reports/windows/report_service.h"
#include "services/unit_switch.h"

namespace quella {

namespace pagecanvas {
class PageView;
}

class PreviewWindow final : public UnitSwitchWindow {
public:
    explicit PreviewWindow(ReportService& service);
    ~PreviewWindow() override;

    forms::Form& form() { return form_; }
    bool IsOpen() const { return form_.isLoaded(); }
    // Shows the window, composing the report when it was not open.
    void Open();
    // Composes anew (the report options window's Preview Reports) and resets the boxes.
    void Recompose(bool userCommand);

    // The tools as the toolbar names them.
    void ClickTool(const std::string& name);
    void ChooseReport(int index);  // the Report box entry (0-based)
    void ChooseZoom(const std::string& text);
    void TypeZoom(const std::string& text);
    void ChoosePage(const std::string& text);
    void ClickPage(int button);  // a click on the sheet: 1 left, 2 right
    void PageKey(bool down);     // Page Down / Page Up

    int ShownPage() const;  // document page
    int Zoom() const;
    std::string PageBoxText() const;
    std::string ReportBoxText() const;
    std::vector<std::string> PageBoxList() const;
    std::vector<std::string> ReportBoxList() const;
    bool ToolEnabled(const std::string& name) const;
    std::string PageText() const;  // the texts of the page shown
    const pagecanvas::Document* Document() const;
    pagecanvas::PageView& view() { return *view_; }

    // UnitSwitchWindow
    UnitWindowKind UnitKind() const override { return UnitWindowKind::Preview; }
    void Commit() override {}
    void ConvertSelectors(int) override {}
    void Refill() override {}
    int PreviewPage() const override { return ShownPage(); }
    void ComposeReport() override { Recompose(false); }
    void ShowPreviewPage(int page) override { ShowPage(page); }

private:
    void Build();
    void OnLoad();
    void ShowPage(int page);
    void UpdateTools();
    void UpdatePagingTools();
    void NameShownSection();
    void FillBoxes();
    void SetZoom(int zoom);

    ReportService& service_;
    forms::Form form_;
    WindowReportHost host_;
    // The band "Preview Toolbar" on the window's own toolbar control.
    toolbar::ToolbarControl tools_;
    pagecanvas::PageView* view_ = nullptr;
    std::shared_ptr<const pagecanvas::Document> doc_;
    ReportOptions options_;
    int pressedButton_ = 0;
    bool filling_ = false;
};

}  // namespace quella
