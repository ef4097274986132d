#pragma once
// "Pump Curve" (frmPumpCurve): pressure over flow on a 10 x 10 grid, the curve
// as 100 segments, the points marked on it, eleven labels on each axis and the
// axis titles, the pressure title turned upright. The grid, curve and marks are
// drawn by our own painter widget from the plot geometry of the core, the
// texts are labels; the window stores nothing.

#include <array>
#include <memory>
#include <string>

#include "formhelpers/owned_controls.h"
#include "formhelpers/viewport_form.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/form.h"
#include "pump/core/pumpplot.h"

namespace quella {

class ColorHandler;
namespace forms {
class Label;
}

namespace detail {
class PumpPlotView;
}

class PumpCurveWindow {
public:
    PumpCurveWindow(forms::Screen& screen, DialogService& dialogs, std::string decimalChar);
    ~PumpCurveWindow();
    PumpCurveWindow(const PumpCurveWindow&) = delete;
    PumpCurveWindow& operator=(const PumpCurveWindow&) = delete;

    // Axis titles, taken when the window loads ("Flowrate gpm", "Pressure psi").
    void SetUnitTexts(std::string flowUnit, std::string pressureUnit);
    void SetMainWindow(forms::MdiForm* host) { host_ = host; }
    // The input colours its labels take as it loads.
    void SetColors(ColorHandler* colors) { colors_ = colors; }
    // Draws the curve; 0 when drawn, 1 when the values cannot be drawn (the
    // message has been shown). Loads the window first when needed.
    int DrawPumpCurve(const std::array<double, 5>& coefficients, const std::array<double, 5>& flows);
    void ShowWindow();
    void Unload();

    forms::Form& form() { return form_; }
    bool IsLoaded() const { return form_.isLoaded(); }
    const PumpPlot& Plot() const { return plot_; }
    bool PumpCurveDrawn() const { return drawn_; }
    const std::string& FlowTitle() const { return flowTitle_; }
    const std::string& PressureTitle() const { return pressureTitle_; }

private:
    friend class detail::PumpPlotView;
    void OnLoad();
    // Within the main window's client area: smaller there, with scroll bars.
    void FitIntoHost();

    forms::Screen& screen_;
    DialogService& dialogs_;
    std::string decimalChar_;
    forms::Form form_;
    // Everything shown lies on View, which scrolls inside View_Port when the
    // window is smaller than the plot.
    formhelpers::OwnedControls owned_;
    formhelpers::ViewPortControls vp_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    bool sizedToPlot_ = false;
    forms::MdiForm* host_ = nullptr;
    ColorHandler* colors_ = nullptr;
    std::array<forms::Label*, 11> xLabels_{};
    std::array<forms::Label*, 11> yLabels_{};
    forms::Label* xAxis_ = nullptr;
    detail::PumpPlotView* view_ = nullptr;
    PumpPlot plot_;
    bool drawn_ = false;
    std::string flowUnit_ = "gpm", pressureUnit_ = "psi";
    std::string flowTitle_, pressureTitle_;
};

}  // namespace quella
