#pragma once
// The Edit menu: Undo, Cut, Copy, Paste, Delete and Select All act on the
// control that has the keyboard focus, in any window. While the band "Edit"
// opens, the six tools are enabled to suit that control; when any band closes
// all six are enabled again.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "services/window_links.h"

namespace quella::forms {
class Control;
class Screen;
}  // namespace quella::forms

namespace quella::toolbar {
class ToolbarControl;
class Tool;
}  // namespace quella::toolbar

namespace quella {

class CEditMenuHandler final : public ToolbarMenuHandler {
public:
    explicit CEditMenuHandler(forms::Screen& screen);
    ~CEditMenuHandler() override;

    void AttachToToolbar(toolbar::ToolbarControl& control, forms::MdiForm& mainWindow) override;
    void AttachEditMenuToToolbar(toolbar::ToolbarControl& bar);

    // The bar's events.
    void ToolClick(const std::string& toolName);
    void BandOpen(const std::string& bandName);
    void BandClose(const std::string& bandName);

    // Where the focus is; by default the screen's focused control.
    void setFocusedControlSource(std::function<forms::Control*()> source) { focused_ = std::move(source); }
    // Whether the clipboard holds text; by default the system clipboard.
    void setClipboardHasText(std::function<bool()> query) { clipboardHasText_ = std::move(query); }

private:
    void UpdateTools();
    void EnableTool(const char* name, bool on);
    void SetUndoCaption(const std::string& caption);
    forms::Control* Focused() const;

    forms::Screen& screen_;
    toolbar::ToolbarControl* bar_ = nullptr;
    bool opening_ = false;
    std::function<forms::Control*()> focused_;
    std::function<bool()> clipboardHasText_;
    // The bar's listeners outlive nothing: they check this before they call in.
    std::shared_ptr<CEditMenuHandler*> self_;
    std::unique_ptr<QObject> hooks_;
};

}  // namespace quella
