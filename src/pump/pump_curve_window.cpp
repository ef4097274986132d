#include "pump/pump_curve_window.h"

#include "formhelpers/formplacement.h"
#include "platform/forms/buttons.h"
#include "platform/forms/textbox.h"
#include "platform/forms/twips.h"
#include "project/pumpcurve.h"
#include "services/color_handler.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMdiArea>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace quella {

namespace detail {

// The frame of the plot, painted in twips scaled to the screen.
class PumpPlotView final : public QWidget {
public:
    PumpPlotView(PumpCurveWindow& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(1.0 / forms::twipsPerPixelX(), 1.0 / forms::twipsPerPixelY());
        const QColor text = palette().color(QPalette::WindowText);  // the window-text colour, not an input colour
        const QColor inner = palette().color(QPalette::Mid);

        // Grid: the border in the window-text colour, the inner lines lighter.
        for (int i = 0; i <= 10; ++i) {
            const double v = 600.0 * i;
            p.setPen(QPen(i == 0 || i == 10 ? text : inner, 15));
            p.drawLine(QPointF(PlotGridLeft + v, PlotGridTop), QPointF(PlotGridLeft + v, PlotGridBottom));
            p.drawLine(QPointF(PlotGridLeft, PlotGridTop + v), QPointF(PlotGridRight, PlotGridTop + v));
        }
        const PumpPlot& plot = owner_.plot_;
        if (owner_.drawn_) {
            p.setPen(QPen(text, 15));
            for (const PumpPlotSegment& s : plot.segments)
                if (s.visible) p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
            p.setBrush(text);
            for (const PumpPlotMarker& m : plot.markers)
                if (m.visible) p.drawEllipse(QRectF(m.left, m.top, 60, 60));
            p.setBrush(Qt::NoBrush);
        }

        // The pressure title, turned by 90 degrees to read upwards on its box
        // (left 240, top 2040, 330 x 3075), centred by the width it has in
        // 8-point regular type.
        QFont measure(QStringLiteral("Liberation Sans"));
        measure.setPixelSize(8 * 20);
        const QString title = QString::fromStdString(owner_.pressureTitle_);
        const double w = QFontMetricsF(measure).horizontalAdvance(title);
        QFont rotated(QStringLiteral("Liberation Sans"));
        rotated.setPixelSize(200);
        rotated.setWeight(QFont::Bold);
        p.setFont(rotated);
        // In the flow title's colour, the input colour of labels.
        p.setPen(owner_.xAxis_->widget()->palette().color(QPalette::WindowText));
        p.save();
        p.translate(240, 2040 + 3075 / 2.0 + w / 2);
        p.rotate(-90);
        p.drawText(QPointF(0, QFontMetricsF(rotated).ascent()), title);
        p.restore();
    }

private:
    PumpCurveWindow& owner_;
};

}  // namespace detail

PumpCurveWindow::PumpCurveWindow(forms::Screen& screen, DialogService& dialogs, std::string decimalChar)
    : screen_(screen), dialogs_(dialogs), decimalChar_(std::move(decimalChar)), form_(screen, "frmPumpCurve")
{
    form_.setCaption("Pump Curve");
    form_.setBorderStyle(forms::BorderStyle::FixedSingle);
    form_.setClientSize(8790, 7260);
    vp_ = formhelpers::AddViewPortControls(owned_, form_);
    vp_.port->Move(0, 0, 8790, 7260);
    vp_.view->Move(0, 0, 8790, 7260);
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    // The scale labels and the flow title are labels of the window, so they
    // take the input colours; the pressure title is printed in the flow title's colour.
    const auto label = [this](const char* name, int index, double left, double top, double width, double points) {
        auto& l = owned_.Add<forms::Label>(*vp_.view, name, index);
        l.setFontName("MS Sans Serif");
        l.setFontSize(points);
        l.setFontBold(true);
        l.setAlignment(forms::Alignment::Center);
        l.Move(left, top, width, 240);
        return &l;
    };
    for (int i = 0; i <= 10; ++i) {
        // Centred under its grid line as designed (450 wide at 960 + 600 i), widened to the
        // grid step so "1,500" in our bold face is not cut.
        xLabels_[static_cast<std::size_t>(i)] = label("lblX", i, 885 + 600 * i, 6480, 600, 8.25);
        yLabels_[static_cast<std::size_t>(i)] = label("lblY", i, 600, 6240 - 600 * i, 550, 8.25);
    }
    xAxis_ = label("lblXAxis", -1, 3120, 6840, 2130, 9.75);
    xAxis_->setHeight(300);
    form_.Load += [this] { OnLoad(); };
    form_.Unload += [this](int&) {
        drawn_ = false;
        view_ = nullptr;
    };
}

PumpCurveWindow::~PumpCurveWindow() = default;

void PumpCurveWindow::SetUnitTexts(std::string flowUnit, std::string pressureUnit)
{
    flowUnit_ = std::move(flowUnit);
    pressureUnit_ = std::move(pressureUnit);
}

void PumpCurveWindow::OnLoad()
{
    formhelpers::CenterFormOverOwner(form_, host_, screen_);
    sizedToPlot_ = false;
    // The titles are made once, at load; later drawings keep them.
    flowTitle_ = "Flowrate " + flowUnit_;
    pressureTitle_ = "Pressure " + pressureUnit_;
    xAxis_->setCaption(flowTitle_);
    for (int i = 0; i <= 10; ++i) {
        xLabels_[static_cast<std::size_t>(i)]->setCaption("");
        yLabels_[static_cast<std::size_t>(i)]->setCaption("");
        yLabels_[static_cast<std::size_t>(i)]->Move(600, 6240 - 600 * i, 550, 240);
    }
    auto* v = new detail::PumpPlotView(*this, vp_.view->clientWidget());
    v->setGeometry(0, 0, forms::pixelsFromTwipsX(8790), forms::pixelsFromTwipsY(7260));
    v->setAutoFillBackground(false);
    v->lower();  // the labels stand on the plot
    v->show();
    view_ = v;
    if (colors_) colors_->SetFormColorsCLASS(form_);
}

int PumpCurveWindow::DrawPumpCurve(const std::array<double, 5>& coefficients, const std::array<double, 5>& flows)
{
    form_.load();
    const PumpPlot plot = ComputePumpPlot(coefficients, flows, decimalChar_);
    if (!plot.ok) {
        dialogs_.msgBox(PumpValuesTooLargeMessage, MsgButtons::OK, MessageIcon::None);
        return 1;
    }
    plot_ = plot;
    drawn_ = true;
    for (int i = 0; i <= 10; ++i) {
        const auto k = static_cast<std::size_t>(i);
        xLabels_[k]->setCaption(plot.xLabels[k]);
        yLabels_[k]->setCaption(plot.yLabels[k]);
        // Widened for the scientific form, it stays wide while the window is open.
        if (plot.yLabelWide[k]) yLabels_[k]->Move(380, 6240 - 600 * i, 790, 240);
    }
    if (view_) view_->update();
    return 0;
}

void PumpCurveWindow::ShowWindow()
{
    if (host_)
        form_.ShowAsMdiChild(*host_);
    else
        form_.Show();
    if (!sizedToPlot_ && form_.isLoaded()) {
        // Sized once the window has its frame: the whole plot, then what the main window has room for.
        sizedToPlot_ = true;
        forms::DoEvents();
        viewPort_->SetUpViewPort();
    }
    FitIntoHost();
    if (QWidget* w = form_.widget()) {
        w->raise();
        w->activateWindow();
    }
}

void PumpCurveWindow::FitIntoHost()
{
    if (host_) viewPort_->FitWithinArea(*host_);
}

void PumpCurveWindow::Unload()
{
    if (form_.isLoaded()) form_.unload();
}

}  // namespace quella
