/*
 * Keeps a small progress form that is built and loaded on demand and thrown away by Close. The
 * calls that change the window go through Ensure, so they work in any order, even before Show. The
 * calls that read it, together with Refresh and ClickCancel, test IsOpen first and answer with a
 * default rather than load a window just to be asked. The raw control pointers are good only
 * between a build in Ensure and the next Close, which is why both groups check before touching
 * them.
 */
#include "app/windows/progress_window.h"

#include "app/windows/window_helpers.h"
#include "services/color_handler.h"

#include <QWidget>

namespace quella {

ProgressWindow::ProgressWindow(forms::Screen& screen, ProgramState& state, std::function<bool(int, int)> keyOfferer)
    : screen_(screen), state_(state), keyOfferer_(std::move(keyOfferer))
{}

ProgressWindow::~ProgressWindow()
{
    // The controls were constructed on the form, so they go before it.
    controls_.clear();
    form_.reset();
}

forms::Form& ProgressWindow::Ensure()
{
    // Three states are told apart: a loaded form is returned as it is, a form that exists but is
    // not loaded keeps its controls and is just loaded again, and a missing one is built first.
    if (form_ && form_->isLoaded()) return *form_;
    if (!form_) {
        form_ = std::make_unique<forms::Form>(screen_, "frmStatus");
        auto& f = *form_;
        f.setBorderStyle(forms::BorderStyle::FixedDialog);
        f.setCaption("Converting...");
        f.setClientSize(6000, 1560);
        auto status = std::make_unique<forms::Label>(f, "lblStatus");
        status->setCaption("Converting DOS QUELLA Project File to Windows QUELLA Project File");
        status->setAlignment(forms::Alignment::Center);
        status->setWordWrap(true);
        status->Move(120, 120, 5760, 480);
        auto bar = std::make_unique<forms::ProgressBar>(f, "ProgressBar");
        bar->setMin(0);
        bar->setMax(100);
        bar->Move(120, 660, 5760, 300);
        auto l2 = std::make_unique<forms::Label>(f, "Label2");
        l2->setCaption("0%");
        l2->Move(120, 1110, 660, 300);
        l2->setVisible(false);
        auto l1 = std::make_unique<forms::Label>(f, "Label1");
        l1->setCaption("finished meeting imbalance criteria");
        // Wide enough for its whole text.
        l1->Move(780, 1110, 3840, 300);
        l1->setVisible(false);
        auto cancel = std::make_unique<forms::CommandButton>(f, "cmdCancel");
        cancel->setCaption("&Cancel");
        cancel->setCancel(true);
        cancel->Move(4680, 1050, 1200, 390);
        // Nothing in this class sets the flag back to 0, so an earlier cancel outlasts Close and a
        // fresh build, and CancelPressed goes on reporting it.
        cancel->Click += [this] { state_.CalculationCancelled = 1; };
        // Taken before the moves below, which leave the local pointers null.
        lblStatus_ = status.get();
        bar_ = bar.get();
        label1_ = l1.get();
        label2_ = l2.get();
        cmdCancel_ = cancel.get();
        controls_.push_back(std::move(status));
        controls_.push_back(std::move(bar));
        controls_.push_back(std::move(l2));
        controls_.push_back(std::move(l1));
        controls_.push_back(std::move(cancel));
        // Copied, not moved: after a Close the next build needs the offerer again.
        f.setKeyOfferer(keyOfferer_);
        // Runs at each load, so colours or a live display set while the window is loaded count
        // from the next load. Centring comes first because the later Move keeps its left edge and
        // replaces the top: a display at top 1000 with height 3000 puts this window at 4000,
        // directly beneath it.
        f.Load += [this] {
            CenterForm(*form_, screen_);
            if (colors_) colors_->SetFormColorsCLASS(*form_);
            if (liveDisplay_) {
                if (const auto bounds = liveDisplay_()) form_->Move(form_->Left(), bounds->first + bounds->second);
            }
        };
    }
    form_->load();
    return *form_;
}

bool ProgressWindow::IsOpen() const { return form_ && form_->isLoaded(); }

void ProgressWindow::Show() { Ensure().Show(); }

void ProgressWindow::Close()
{
    if (!IsOpen()) return;
    // From here until the next build the control pointers dangle; IsOpen is false for that time
    // and keeps the readers off them.
    form_->unload();
    // The next use loads it afresh with its design texts.
    controls_.clear();
    form_.reset();
}

std::string ProgressWindow::Title() const { return IsOpen() ? form_->Caption() : "Converting..."; }

void ProgressWindow::SetTitle(const std::string& title) { Ensure().setCaption(title); }

void ProgressWindow::SetStatus(const std::string& text)
{
    Ensure();
    lblStatus_->setCaption(text);
}

void ProgressWindow::SetValue(float value)
{
    Ensure();
    // Held to the bar's own 0 to 100: -5 becomes 0, 130 becomes 100, 42.5 stays.
    bar_->setValue(value < 0 ? 0 : value > 100 ? 100 : value);
}

void ProgressWindow::BringToFront()
{
    auto& f = Ensure();
    if (f.widget()) f.widget()->raise();
}

void ProgressWindow::SendToBack()
{
    auto& f = Ensure();
    if (f.widget()) f.widget()->lower();
}

void ProgressWindow::SetLabelsVisible(bool visible)
{
    Ensure();
    label1_->setVisible(visible);
    label2_->setVisible(visible);
}

void ProgressWindow::SetCancelVisible(bool visible)
{
    Ensure();
    cmdCancel_->setVisible(visible);
}

void ProgressWindow::SetFocus()
{
    auto& f = Ensure();
    if (f.widget() && f.widget()->isVisible()) f.widget()->activateWindow();
}

void ProgressWindow::Refresh()
{
    // repaint() draws at once instead of queuing a paint event, so progress shows even while the
    // caller keeps the event loop waiting.
    if (IsOpen() && form_->widget()) form_->widget()->repaint();
}

void ProgressWindow::SetPercentText(const std::string& text)
{
    Ensure();
    label2_->setCaption(text);
}

void ProgressWindow::SetStageText(const std::string& text)
{
    Ensure();
    label1_->setCaption(text);
}

std::string ProgressWindow::StatusText() const { return IsOpen() ? lblStatus_->Caption() : std::string(); }
double ProgressWindow::Value() const { return IsOpen() ? bar_->Value() : 0.0; }
bool ProgressWindow::CancelVisible() const { return IsOpen() && cmdCancel_->Visible(); }
bool ProgressWindow::Visible() const { return IsOpen() && form_->Visible(); }

void ProgressWindow::ClickCancel()
{
    if (IsOpen()) cmdCancel_->doClick();
}

}  // namespace quella
