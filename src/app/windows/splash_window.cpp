/*
 * Puts up a borderless start-up window and passes control to the main window through a callback.
 * The constructor only creates the controls and joins their events; texts, sizes and the picture
 * are set when the form loads. Show then hands over at once if the load has already finished, and
 * otherwise starts a one-second timer. The timer, a click and a key all end in
 * HandOverToMainWindow, where handOver_ decides whether the callback runs.
 */
#include "app/windows/splash_window.h"

#include "app/windows/window_helpers.h"
#include "platform/forms/twips.h"
#include "platform/pictures/picture_file.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace quella {

namespace {
// The picture is scaled to this width and the form's width is derived from it, so a change here
// resizes the whole window.
constexpr double kLogoDesignWidth = 6000;  // twips
}

SplashWindow::SplashWindow(forms::Screen& screen, std::string logoPath, std::string versionText,
                           std::function<void()> showMainWindow)
    : screen_(screen),
      logoPath_(std::move(logoPath)),
      versionText_(std::move(versionText)),
      showMainWindow_(std::move(showMainWindow)),
      form_(screen, "frmSplash")
{
    form_.setBorderStyle(forms::BorderStyle::None);
    auto logo = std::make_unique<forms::PictureBox>(form_, "imgLogo");
    logo->setBorderStyle(0);
    auto title = std::make_unique<forms::Label>(form_, "lblTitle");
    auto version = std::make_unique<forms::Label>(form_, "lblVersion");
    auto warning = std::make_unique<forms::Label>(form_, "lblWarning");
    auto timer = std::make_unique<forms::Timer>(form_, "tmrLetUserSeeLogo");
    // Stays off until Show has painted the window, so the second is counted from when the splash
    // can be seen.
    timer->setTimerEnabled(false);
    timer->setInterval(1000);
    imgLogo_ = logo.get();
    lblTitle_ = title.get();
    lblVersion_ = version.get();
    lblWarning_ = warning.get();
    timer_ = timer.get();
    controls_.push_back(std::move(logo));
    controls_.push_back(std::move(title));
    controls_.push_back(std::move(version));
    controls_.push_back(std::move(warning));
    controls_.push_back(std::move(timer));

    timer_->Elapsed += [this] { TimerTick(); };
    form_.Click += [this] { UserClicked(); };
    imgLogo_->Click += [this] { UserClicked(); };
    lblTitle_->Click += [this] { UserClicked(); };
    lblVersion_->Click += [this] { UserClicked(); };
    form_.KeyDown += [this](int&, int) { UserPressedKey(); };
    // The form sees a key before the focused control does, so a key works wherever the focus is.
    form_.setKeyPreview(true);
    form_.Load += [this] { OnLoad(); };
}

// The controls were built on form_, so they go while it still exists.
SplashWindow::~SplashWindow() { controls_.clear(); }

void SplashWindow::OnLoad()
{
    // The logo keeps its proportions at the image's design width; without a
    // readable logo the program's name stands in its place.
    double logoHeight = 0;
    const QImage picture = ReadPictureFile(logoPath_);
    if (!picture.isNull() && picture.width() > 0) {
        // At 15 twips to the pixel, a picture 800 pixels wide is 12000 twips and the scale is 0.5;
        // a height of 300 pixels, 4500 twips, then becomes 2250.
        const double scale = kLogoDesignWidth / forms::twipsFromPixelsX(picture.width());
        logoHeight = forms::twipsFromPixelsY(picture.height()) * scale;
        imgLogo_->Move(50, 50, kLogoDesignWidth, logoHeight);
        imgLogo_->PaintPicture(QPixmap::fromImage(picture), 0, 0, kLogoDesignWidth, logoHeight);
        lblTitle_->setVisible(false);
    } else {
        imgLogo_->setVisible(false);
        logoHeight = 1500;
        lblTitle_->setCaption("QUELLA");
        lblTitle_->setAlignment(forms::Alignment::Center);
        lblTitle_->setFontName("Arial");
        lblTitle_->setFontSize(36);
        lblTitle_->setFontBold(true);
        lblTitle_->setForeColor(forms::rgb(0, 51, 153));
        lblTitle_->Move(50, 50, kLogoDesignWidth, logoHeight);
    }
    const double width = kLogoDesignWidth + 100;
    const double textRow = 300;
    // With the fallback height of 1500 this gives 6100 by 2410 twips: margin, logo, gap, version
    // row, gap, warning row, margin.
    form_.setClientSize(width, 50 + logoHeight + 100 + textRow + 60 + textRow + 100);
    lblVersion_->setCaption("Version " + versionText_);
    lblVersion_->setAlignment(forms::Alignment::Right);
    const double versionWidth = width / 3 - 100;
    lblVersion_->Move(width - 200 - versionWidth, 50 + logoHeight + 100, versionWidth, textRow);
    lblWarning_->Move(100, 50 + logoHeight + 100 + textRow + 60, width / 2 + 100, textRow);
    form_.setBackColor(forms::rgb(255, 255, 255));
    for (auto* label : {lblTitle_, lblVersion_, lblWarning_}) label->setOpaque(false);
    CenterForm(form_, screen_);
}

void SplashWindow::Show()
{
    form_.Show();
    // Paints now instead of at the next turn of the event loop, which start-up work may delay.
    if (auto* w = form_.widget()) w->repaint();
    screen_.setMousePointer(forms::Pointer::Default);
    if (handOver_.LoadFinished())
        HandOverToMainWindow();
    else
        timer_->setTimerEnabled(true);
}

// DoEvents lets the hiding reach the screen before the callback starts its work.
void SplashWindow::UserClicked()
{
    if (auto* w = form_.widget()) w->hide();
    forms::DoEvents();
    HandOverToMainWindow();
}

void SplashWindow::HandOverToMainWindow()
{
    // The timer stops before the request is made, so no further tick comes even when Request
    // refuses.
    timer_->setTimerEnabled(false);
    timer_->setInterval(0);
    if (!handOver_.Request()) return;
    if (showMainWindow_) showMainWindow_();
}

void SplashWindow::Unload()
{
    timer_->setTimerEnabled(false);
    if (form_.isLoaded()) form_.unload();
    if (auto* w = form_.widget()) w->hide();
}

}  // namespace quella
