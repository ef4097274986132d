#pragma once
// The "Report Options" window: which sections the report holds, the three text
// styles, the page options and the title-page logo, with a mini preview of the
// report and its toolbar. Owned by the main window, modeless; it stores the
// options whenever it composes its preview and when it closes.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "formhelpers/owned_controls.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/form.h"
#include "reports/report_options_store.h"
#include "reports/windows/report_service.h"
#include "services/unit_switch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace quella {

class ColorPicker;
class ColorPickerShared;
namespace pagecanvas {
class PageView;
}

struct ReportOptionsLinks {
    // Preview Reports: the print preview shown and composed afresh.
    std::function<void()> showPreview;
    // The window is about to close; the main window drops it.
    std::function<void()> closing;
    // The main window's help context: the Reports tab's topic or the other tab's.
    std::function<void(int context)> setHelpContext;
};

class ReportOptionsWindow final : public UnitSwitchWindow {
public:
    ReportOptionsWindow(ReportService& service, ReportOptionsLinks links);
    ~ReportOptionsWindow() override;

    forms::Form& form() { return form_; }
    bool IsOpen() const { return form_.isLoaded(); }
    // Shows the window (loading it when needed), centred over its owner.
    void Open(QWidget* owner);
    void Close() { form_.unload(); }
    // The project shown was closed: its pages go, and the tools that compose,
    // preview or print the report wait for the next project.
    void LetProjectGo();
    // Refresh, Preview Reports and Print Reports, enabled while a project is open.
    void EnableReportTools(bool projectOpen);

    // What the user does, as the tests drive it.
    QCheckBox* Check(const std::string& name) const;
    void Mark(int frame, bool mark);                                 // 0 input, 1 output
    void TypeInto(const std::string& box, const std::string& text);  // typed keys, filtered
    bool PasteInto(const std::string& box, const std::string& text);
    void LeaveBox(const std::string& box);
    std::string BoxText(const std::string& box) const;
    void MoveFocusKey(const std::string& box, int key, bool autoRepeat);  // Qt key
    std::string FocusedBox() const;
    void ClickSample(int index, bool onCaption);
    void ChooseSampleColor(int color);
    void ShowDefaultStyles();
    void BrowseLogo();
    void ClickTool(const std::string& name);
    void ChoosePage(const std::string& text);
    void MouseOverTabs();  // the automatic refresh
    bool PreviewOutOfDate() const { return outOfDate_; }
    int ShownPage() const;
    int Compositions() const { return compositions_; }
    const pagecanvas::Document* Document() const { return doc_.get(); }
    std::vector<std::string> PageBoxList() const;
    std::string PageBoxText() const;
    const StyleSample& Sample(int i) const { return form_state_.samples[static_cast<std::size_t>(i)]; }

    // UnitSwitchWindow
    UnitWindowKind UnitKind() const override { return UnitWindowKind::ReportOptions; }
    void Commit() override {}
    void ConvertSelectors(int) override {}
    void Refill() override {}
    int PreviewPage() const override { return ShownPage(); }
    void ComposeReport() override;
    void ShowPreviewPage(int page) override;

private:
    void Build();
    QWidget* BuildReportsTab();
    QWidget* BuildOtherTab();
    QWidget* BuildPreview();
    void OnLoad();
    void ReadIntoControls();
    void ControlsIntoForm();
    void Store();
    void Refresh(bool userCommand);
    void ShowPage(int page);
    void UpdateSample(int index);
    // The logo box's picture from the path box's file; tellRefusal: a link
    // another user made is told, not only left unshown.
    void UpdateLogo(bool tellRefusal = false);
    void SetOutOfDate() { outOfDate_ = true; }
    bool HasProject() const { return service_.context().session.ProjectOpen; }
    QLineEdit* Box(const std::string& name) const;

    ReportService& service_;
    ReportOptionsLinks links_;
    forms::Form form_;
    // The tabs and the mini preview lie on View, which grows with the window
    // and scrolls in View_Port when the window is smaller than its layout.
    formhelpers::OwnedControls owned_;
    formhelpers::ViewPortControls vp_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    QWidget* content_ = nullptr;
    bool sized_ = false;
    WindowReportHost host_;
    ReportOptions fields_;
    ReportOptionsForm form_state_;
    std::shared_ptr<const pagecanvas::Document> doc_;
    QTabWidget* tabs_ = nullptr;
    std::array<QLabel*, 3> samples_{};
    QLineEdit* logo_ = nullptr;
    QLabel* logoPicture_ = nullptr;
    QComboBox* page_ = nullptr;
    pagecanvas::PageView* view_ = nullptr;
    std::unique_ptr<ColorPickerShared> pickerShared_;
    ColorPicker* picker_ = nullptr;
    int colorTarget_ = -1;
    bool outOfDate_ = false;
    bool reading_ = false;
    bool keyIsDown_ = false;
    int compositions_ = 0;
};

}  // namespace quella
