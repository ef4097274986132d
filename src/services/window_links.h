#pragma once
// How windows built elsewhere join the main window: the data windows it opens
// by tool, and the Edit and Window menu handlers that answer their own tools.
// A tool whose window has not joined stays disabled.

#include "services/tool_dispatch.h"

#include <functional>
#include <memory>

namespace quella {

namespace forms {
class Form;
class MdiForm;
}  // namespace forms
namespace toolbar {
class ToolbarControl;
}

class DataWindowHost {
public:
    virtual ~DataWindowHost() = default;
    virtual bool IsOpen() const = 0;
    // The window while it exists, else nullptr.
    virtual forms::Form* Form() = 0;
    // Creates the window when needed and shows it, not modal.
    virtual void Open() = 0;
    // Stores the window's fields into the project records.
    virtual void Commit() {}
    // Shows the records again in the unit system given (0 US, 1 SI).
    virtual void Refill(int unitSystem) { (void)unitSystem; }
    // A window that stays open while projects are opened and closed (the project explorer).
    virtual bool StaysOpenWithProjects() const { return false; }
    // Shows again what the projects folder holds (the project explorer's tree).
    virtual void Refresh() {}
};

// A data window made at its first opening and kept for the rest of the program,
// so its own state outlives a closing. Open() shows Made() as the window shows itself.
template <class Window>
class KeptWindowHost : public DataWindowHost {
public:
    bool IsOpen() const override { return window_ && window_->IsOpen(); }
    forms::Form* Form() override { return window_ ? &window_->form() : nullptr; }

protected:
    // The window, made now when this is its first use.
    Window& Made()
    {
        if (!window_) {
            window_ = Create();
            Created();
        }
        return *window_;
    }
    virtual std::unique_ptr<Window> Create() = 0;
    // What joins the window once window_ holds it.
    virtual void Created() {}

    std::unique_ptr<Window> window_;
};

// A window whose view port the Window menu's reset commands bring back to the
// size that shows all of it.
class FullSizeWindow {
public:
    virtual ~FullSizeWindow() = default;
    virtual void ResetToFullSize() = 0;
};

class ToolbarMenuHandler {
public:
    virtual ~ToolbarMenuHandler() = default;
    // From now on the handler receives the control's tool clicks and keeps its
    // own tools' states.
    virtual void AttachToToolbar(toolbar::ToolbarControl& control, forms::MdiForm& mainWindow) = 0;
};

struct MenuHandlerFactories {
    std::function<std::unique_ptr<ToolbarMenuHandler>()> editMenu;
    std::function<std::unique_ptr<ToolbarMenuHandler>()> windowMenu;
};

}  // namespace quella
