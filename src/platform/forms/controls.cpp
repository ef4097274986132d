/*
 * Puts Qt widgets behind the control interface: each constructor builds its widget on the parent's
 * client widget and hands it to attach(). Code reaches the widget through the setters, while what
 * the user or the clock does comes back as Qt signals that lambdas turn into the control's own
 * events. The scroll bar and the tab control keep a little state beside the widget to tell which
 * event a signal stands for. The progress bar and the status bar only show what they are given.
 */
#include "platform/forms/controls.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace quella::forms {

// ---- ScrollBar -------------------------------------------------------------

ScrollBar::ScrollBar(Container& parent, std::string name, Orientation o, int index)
    : Control(parent, std::move(name), index)
{
    bar_ = new QScrollBar(o == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical, parent.clientWidget());
    bar_->setRange(0, 32767);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    bar_->setFocusPolicy(Qt::NoFocus);
    // Setters raise Change themselves, so the signal they cause is dropped here. Otherwise a
    // moving thumb gives Scroll, and a step by the arrows or the track gives Change.
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int) {
        if (settingByCode_) return;
        if (bar_->isSliderDown())
            Scroll();
        else
            Change();
    });
    // The moves of a drag were told as Scroll; the release tells the resting value as Change.
    QObject::connect(bar_, &QScrollBar::sliderReleased, bar_, [this] { Change(); });
    attach(bar_);
}

int ScrollBar::Min() const { return bar_->minimum(); }
void ScrollBar::setMin(int v)
{
    // Qt moves the value when the new minimum passes it: at value 0, setMin(10) leaves 10 and
    // raises one Change. A range that still holds the value raises nothing.
    const int before = bar_->value();
    ++settingByCode_;
    bar_->setMinimum(v);
    --settingByCode_;
    if (bar_->value() != before) Change();
}
int ScrollBar::Max() const { return bar_->maximum(); }
void ScrollBar::setMax(int v)
{
    const int before = bar_->value();
    ++settingByCode_;
    bar_->setMaximum(v);
    --settingByCode_;
    if (bar_->value() != before) Change();
}
int ScrollBar::Value() const { return bar_->value(); }
void ScrollBar::setValue(int v)
{
    // Clamped before the comparison, so with a maximum of 100 and the value already there,
    // setValue(500) raises nothing. The count is back down before Change runs, so a handler may
    // set the value again.
    v = std::clamp(v, bar_->minimum(), bar_->maximum());
    if (v == bar_->value()) return;
    ++settingByCode_;
    bar_->setValue(v);
    --settingByCode_;
    Change();
}
int ScrollBar::SmallChange() const { return bar_->singleStep(); }
void ScrollBar::setSmallChange(int v) { bar_->setSingleStep(v); }
int ScrollBar::LargeChange() const { return bar_->pageStep(); }
void ScrollBar::setLargeChange(int v) { bar_->setPageStep(v); }

// ---- TabControl ------------------------------------------------------------

class TabControl::Page : public Container {
public:
    // The owner holds its pages in pages_, so the reference stays valid for the page's life.
    Page(TabControl& owner, QWidget* w) : owner_(owner), widget_(w) {}
    QWidget* clientWidget() const override { return widget_; }
    Form* form() const override { return owner_.form(); }

private:
    TabControl& owner_;
    QWidget* widget_;
};

TabControl::TabControl(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    tabs_ = new QTabWidget(parent.clientWidget());
    // The signal carries only the new index, so current_ remembers the one before. Going from tab
    // 0 to tab 2 raises TabClick(0) and then Click, with Tab() already 2. An index of -1 means no
    // tab is current and raises nothing.
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int now) {
        const int previous = current_;
        current_ = now;
        if (now >= 0 && previous != now) {
            TabClick(previous);
            Click();
        }
    });
    attach(tabs_);
}

// Defined here because Page is an incomplete type in the header, and destroying pages_ needs it
// whole.
TabControl::~TabControl() = default;

int TabControl::AddTab(const std::string& caption)
{
    auto* w = new QWidget;
    const bool first = tabs_->count() == 0;
    if (first) ++current_;  // the first page must not count as a change
    tabs_->addTab(w, QString::fromStdString(caption));
    if (first) current_ = 0;
    // Tabs are only appended, so pages_[i] stays the page of tab i. The tab widget owns w; Page
    // just points to it.
    pages_.push_back(std::make_unique<Page>(*this, w));
    return tabs_->count() - 1;
}

int TabControl::Tabs() const { return tabs_->count(); }
// An index out of range throws std::out_of_range, a negative one too, since the cast makes it
// huge. setTab() ignores such an index instead.
Container& TabControl::page(int tab) { return *pages_.at(static_cast<std::size_t>(tab)); }
std::string TabControl::TabCaption(int tab) const { return tabs_->tabText(tab).toStdString(); }
void TabControl::setTabEnabled(int tab, bool on) { tabs_->setTabEnabled(tab, on); }
void TabControl::setTabVisible(int tab, bool on) { tabs_->setTabVisible(tab, on); }
int TabControl::Tab() const { return tabs_->currentIndex(); }
void TabControl::setTab(int tab)
{
    if (tab >= 0 && tab < tabs_->count()) tabs_->setCurrentIndex(tab);
}

// ---- ProgressBar -----------------------------------------------------------

ProgressBar::ProgressBar(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    bar_ = new QProgressBar(parent.clientWidget());
    bar_->setTextVisible(false);
    bar_->setRange(0, 1000);
    attach(bar_);
    refresh();
}

void ProgressBar::setMin(double v)
{
    min_ = v;
    refresh();
}
void ProgressBar::setMax(double v)
{
    max_ = v;
    refresh();
}
void ProgressBar::setValue(double v)
{
    // std::clamp needs its bounds in order, and Min may stand above Max while the two are being
    // set. The range in force now counts: with the default 0 to 100, a value of 150 is kept as 100
    // even if Max is raised later.
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    refresh();
}
void ProgressBar::refresh()
{
    const double span = max_ - min_;
    // The Qt bar counts whole steps from 0 to 1000, so fractions of the range still show: 10 in a
    // range of 0 to 40 gives 250. An empty or reversed range shows an empty bar and avoids
    // dividing by zero.
    bar_->setValue(span > 0 ? static_cast<int>(std::lround(1000.0 * (value_ - min_) / span)) : 0);
}

// ---- StatusBar -------------------------------------------------------------

StatusBar::StatusBar(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    bar_ = new QStatusBar(parent.clientWidget());
    bar_->setSizeGripEnabled(false);
    attach(bar_);
    // On the main window the status bar is the window's own.
    if (auto* mdi = dynamic_cast<MdiForm*>(&parent)) mdi->mainWindow()->setStatusBar(bar_);
}

int StatusBar::AddPanel(double widthTwips, const std::string& text)
{
    auto* l = new QLabel(QString::fromStdString(text), bar_);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (widthTwips > 0) {
        l->setFixedWidth(pixelsFromTwipsX(widthTwips));
        bar_->addPermanentWidget(l, 0);
    } else {
        bar_->addPermanentWidget(l, 1);
    }
    panels_.push_back(l);
    // The size after the insertion is the new panel's 1-based number: the first panel gets 1 and
    // sits at panels_[0].
    return static_cast<int>(panels_.size());
}

std::string StatusBar::PanelText(int panel) const
{
    // An unknown panel number reads as empty text; setPanelText() ignores one.
    if (panel < 1 || panel > Panels()) return {};
    return panels_[static_cast<std::size_t>(panel - 1)]->text().toStdString();
}

void StatusBar::setPanelText(int panel, const std::string& text)
{
    if (panel < 1 || panel > Panels()) return;
    panels_[static_cast<std::size_t>(panel - 1)]->setText(QString::fromStdString(text));
}

// ---- Timer -----------------------------------------------------------------

Timer::Timer(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    // A timer has no look; its widget stays hidden.
    auto* w = new QWidget(parent.clientWidget());
    attach(w);
    w->hide();
    timer_ = new QTimer(w);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Elapsed(); });
}

void Timer::setInterval(int ms)
{
    // A negative interval becomes 0, which keeps the timer stopped.
    interval_ = std::max(0, ms);
    restart();
}

void Timer::setTimerEnabled(bool on)
{
    enabled_ = on;
    restart();
}

void Timer::restart()
{
    // Any change of interval or enabled state starts the wait afresh: 600 ms into a 1000 ms
    // interval, setting it again waits the full 1000. As enabled_ starts true, giving an interval
    // is enough to start the timer.
    timer_->stop();
    if (enabled_ && interval_ > 0) timer_->start(interval_);
}

}  // namespace quella::forms
