#pragma once
// The Window menu: arranging, sizing and closing the main window's child
// windows, and a numbered list of the open children rebuilt each time the band
// "Window" opens. A list entry finds its window by the window's identity, so
// two windows with one caption are told apart.

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "services/window_links.h"

namespace quella::toolbar {
class ToolbarControl;
class Tool;
}  // namespace quella::toolbar

class QMdiSubWindow;

namespace quella {

// The main window's side: its children in load order and what can be done to them.
class MdiWindowHost {
public:
    struct Child {
        std::uint64_t id;  // stays the same while the window is open
        std::string caption;
        forms::WindowState state;
    };
    virtual ~MdiWindowHost() = default;
    virtual std::vector<Child> Children() = 0;
    virtual std::optional<std::uint64_t> ActiveChild() = 0;
    // 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange the icons.
    virtual void Arrange(int arrangement) = 0;
    virtual void SetState(std::uint64_t id, forms::WindowState state) = 0;
    // Gives the window the focus.
    virtual void Activate(std::uint64_t id) = 0;
    // Closes it with its own closing code.
    virtual void Close(std::uint64_t id) = 0;
};

// The host over the program's multiple-document main window.
class FormsMdiHost final : public MdiWindowHost {
public:
    explicit FormsMdiHost(forms::MdiForm& main) : main_(main) {}
    std::vector<Child> Children() override;
    std::optional<std::uint64_t> ActiveChild() override;
    void Arrange(int arrangement) override;
    void SetState(std::uint64_t id, forms::WindowState state) override;
    void Activate(std::uint64_t id) override;
    void Close(std::uint64_t id) override;
    forms::Form* Find(std::uint64_t id) const;
    std::uint64_t IdOf(forms::Form& f);

private:
    // A window whose size is its own (a fixed border): arranging never cuts it.
    bool FixedSize(const QMdiSubWindow* sub) const;
    forms::MdiForm& main_;
    struct Known {
        forms::Form* form;
        QPointer<QWidget> widget;
        std::uint64_t id;
    };
    std::vector<Known> known_;
    std::uint64_t next_ = 1;
};

class CWindowMenuHandler final : public ToolbarMenuHandler {
public:
    CWindowMenuHandler();
    // For tests and hosts of their own; the handler does not own it.
    explicit CWindowMenuHandler(MdiWindowHost& host);
    ~CWindowMenuHandler() override;

    void AttachToToolbar(toolbar::ToolbarControl& control, forms::MdiForm& mainWindow) override;
    void AttachWindowMenuToToolbar(toolbar::ToolbarControl& bar);

    // The bar's events.
    void ToolClick(const std::string& toolName);
    void BandOpen(const std::string& bandName);
    void CustomizeBandShown(const std::string& bandName);

    // The entries of the last rebuild, for the menu and for the commands.
    struct Entry {
        int identifier;           // 35179 + position
        std::string toolName;     // "ToolWindowList" + the window's id
        std::string caption;      // "&1: Pipe Data"
        std::string description;  // the window's caption
        bool checked;
        bool beginGroup;
        std::uint64_t window;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

    // The 26 texts of the bar's Customize dialog, separated by ";".
    static std::string CustomizeTexts();
    const std::string& CustomizeText() const { return customizeText_; }

private:
    MdiWindowHost* host_ = nullptr;
    std::unique_ptr<FormsMdiHost> ownHost_;
    toolbar::ToolbarControl* bar_ = nullptr;
    std::vector<Entry> entries_;
    std::string customizeText_;
    std::shared_ptr<CWindowMenuHandler*> self_;
    std::unique_ptr<QObject> hooks_;
};

// The caption of the n-th entry (from 1) of the window list.
std::string WindowListCaption(int n, const std::string& caption);

}  // namespace quella
