#pragma once
// Scroll bar, tab control, progress bar, status bar and timer.

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"

class QScrollBar;
class QTabBar;
class QTabWidget;
class QProgressBar;
class QStatusBar;
class QLabel;
class QTimer;

namespace quella::forms {

class ScrollBar : public Control {
public:
    enum class Orientation { Horizontal, Vertical };
    ScrollBar(Container& parent, std::string name, Orientation o, int index = -1);
    ControlKind kind() const override { return ControlKind::ScrollBar; }

    int Min() const;
    void setMin(int v);
    int Max() const;
    void setMax(int v);
    int Value() const;
    // Fires Change when the value changes.
    void setValue(int v);
    int SmallChange() const;
    void setSmallChange(int v);
    int LargeChange() const;
    void setLargeChange(int v);

    // The value changed: by code, by a click on the arrows or the track, or at the end of a drag.
    Event<> Change{*this, "Change"};
    // While the thumb is dragged.
    Event<> Scroll{*this, "Scroll"};

private:
    QScrollBar* bar_;
    int settingByCode_ = 0;
};

// A tab control whose tabs are containers (controls are placed on a tab).
class TabControl : public Control {
public:
    TabControl(Container& parent, std::string name, int index = -1);
    ~TabControl() override;
    ControlKind kind() const override { return ControlKind::TabControl; }

    int AddTab(const std::string& caption);
    int Tabs() const;
    // The page of one tab, to place controls on.
    Container& page(int tab);
    std::string TabCaption(int tab) const;
    void setTabEnabled(int tab, bool on);
    void setTabVisible(int tab, bool on);
    // The current tab, 0-based. Setting another fires Click.
    int Tab() const;
    void setTab(int tab);

    // Click(previous tab) when the current tab changed, by the user or by code.
    Event<int> TabClick{*this, "TabClick"};

private:
    class Page;
    QTabWidget* tabs_;
    std::vector<std::unique_ptr<Page>> pages_;
    int current_ = 0;
};

class ProgressBar : public Control {
public:
    ProgressBar(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::ProgressBar; }
    double Min() const { return min_; }
    void setMin(double v);
    double Max() const { return max_; }
    void setMax(double v);
    double Value() const { return value_; }
    void setValue(double v);

private:
    void refresh();
    QProgressBar* bar_;
    double min_ = 0, max_ = 100, value_ = 0;
};

// Status bar with panels (1-based, as the windows number them).
class StatusBar : public Control {
public:
    StatusBar(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::StatusBar; }
    // Adds a panel; a width of 0 lets the panel take the free space.
    int AddPanel(double widthTwips = 0, const std::string& text = {});
    int Panels() const { return static_cast<int>(panels_.size()); }
    std::string PanelText(int panel) const;
    void setPanelText(int panel, const std::string& text);

private:
    QStatusBar* bar_;
    std::vector<QLabel*> panels_;
};

class Timer : public Control {
public:
    Timer(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::Timer; }
    // Milliseconds; 0 stops the timer.
    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool TimerEnabled() const { return enabled_; }
    void setTimerEnabled(bool on);

    // Raised each time the interval has passed.
    Event<> Elapsed{*this, "Timer"};

private:
    void restart();
    QTimer* timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

}  // namespace quella::forms
