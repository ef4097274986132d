#pragma once
// The four messages between a unit selector and the windows attached to it, as a
// synchronous interface. A selector calls the window side in a fixed order (attach:
// set-format(1), unit-changed; a converting change: convert-value to each window,
// the switch, unit-changed to each, set-format(0)); a window may call back into
// the selector from inside its handler, one level deep.
//
// Decimals are n >= 0 for n fixed decimals, -1 for the general number form.
// No Qt here: the selector and the edit control meet only through this header.

#include <memory>
#include <string>

namespace quella {

// What an attached window may ask of the selector while it handles a message.
class DimsoSelectorLink {
public:
    virtual ~DimsoSelectorLink() = default;
    // Converts `value` in place from the unit before the change to the unit after
    // it, but only while a change is being announced; otherwise leaves it alone.
    virtual void OnConvertValue(double& value) = 0;
    // The selector's current unit text (already the new one while unit-changed runs).
    virtual std::string OnGetUnitString() = 0;
};

// A window that follows a selector. The defaults are those of a window that does
// not know the messages: it answers 0, and the selector rewrites its text itself.
class DimsoWindow {
public:
    DimsoWindow() : life_(std::make_shared<char>(0)) {}
    virtual ~DimsoWindow() = default;
    DimsoWindow(const DimsoWindow&) = delete;
    DimsoWindow& operator=(const DimsoWindow&) = delete;

    // Set-format: flag 1 right after attaching, 0 after a change; the decimals of
    // the selector's current unit. The reply is not looked at.
    virtual int OnDimsoSetFormat(int /*flag*/, int /*decimals*/) { return 0; }
    // Unit-changed: the selector's unit text changed (or was announced on attach).
    virtual int OnDimsoUnitChanged(DimsoSelectorLink& /*selector*/) { return 0; }
    // Convert-value, during a converting change, with the decimals of the new unit.
    // Not 0: the window converted its own value; 0: the selector rewrites its text.
    virtual int OnDimsoConvertValue(int /*decimals*/, DimsoSelectorLink& /*selector*/) { return 0; }

    // The window's text, for the selector's own rewrite.
    virtual std::string WindowText() const = 0;
    virtual void SetWindowText(const std::string& text) = 0;

    // Whether the window still exists; a window that is gone is skipped.
    virtual bool IsWindow() const { return true; }
    // What makes two attachments the same window (a handle stands once in a list).
    virtual const void* WindowId() const { return this; }

    // Expires when this object is destroyed, so a selector can tell without
    // touching it.
    std::weak_ptr<void> LifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
};

}  // namespace quella
