/*
 * Runs a modeless tip window that is built anew for each opening. Show creates the form and its
 * controls, sets the owner and shows the form; the form's Load event then reads the settings and
 * the tips file and picks the first tip. Closing only unloads the form: the objects stay until the
 * next Show or the destructor, so the control pointers may be used only while IsOpen is true or
 * after Build has set them again. The Click methods at the end drive the same controls as the user
 * does.
 */
#include "app/windows/tip_window.h"

#include "app/windows/window_helpers.h"
#include "project/fieldattributes.h"
#include "services/wiring_report.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace quella {

TipWindow::TipWindow(forms::Screen& screen, INIFileHandler& settings, std::filesystem::path tipsFile,
                     std::function<double()> random)
    : screen_(screen), settings_(settings), tipsFile_(std::move(tipsFile)), random_(std::move(random))
{}

// The controls refer to the form and its panel, so they are released before the form.
TipWindow::~TipWindow()
{
    controls_.clear();
    form_.reset();
}

void TipWindow::Build()
{
    form_ = std::make_unique<forms::Form>(screen_, "frmTip");
    auto& f = *form_;
    f.setBorderStyle(forms::BorderStyle::FixedDialog);
    f.setCaption("Tip of the Day");
    f.setClientSize(6300, 3000);

    auto panel = std::make_unique<forms::PictureBox>(f, "picTip");
    panel->Move(120, 120, 4500, 2280);
    panel->setBackColor(forms::rgb(255, 255, 255));
    auto bulb = std::make_unique<forms::PictureBox>(*panel, "picBulb");
    bulb->setBorderStyle(0);
    bulb->setBackColor(forms::rgb(255, 255, 255));
    bulb->Move(120, 120, 540, 540);
    bulb->PaintPicture(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32), 0, 0, 480,
                       480);
    auto know = std::make_unique<forms::Label>(*panel, "lblDidYouKnow");
    know->setCaption("Did you know...");
    know->setFontBold(true);
    know->setFontSize(12);
    know->Move(780, 180, 3500, 360);
    auto text = std::make_unique<forms::Label>(*panel, "lblTipText");
    text->setWordWrap(true);
    text->Move(780, 660, 3600, 1500);
    auto chk = std::make_unique<forms::CheckBox>(f, "chkLoadTipsAtStartup");
    chk->setCaption("&Show Tips at Startup");
    chk->Move(120, 2550, 3000, 315);
    auto next = std::make_unique<forms::CommandButton>(f, "cmdNextTip");
    next->setCaption("&Next Tip");
    next->Move(4800, 600, 1335, 375);
    auto ok = std::make_unique<forms::CommandButton>(f, "cmdOK");
    ok->setCaption("OK");
    ok->setDefault(true);
    // Default and Cancel together let both Enter and Escape press OK.
    ok->setCancel(true);
    ok->Move(4800, 120, 1335, 375);

    // The raw pointers stay good after the moves below, because moving a unique_ptr does not move
    // the control it owns.
    lblTipText_ = text.get();
    chkLoadTipsAtStartup_ = chk.get();
    cmdNextTip_ = next.get();
    cmdOK_ = ok.get();
    controls_.push_back(std::move(bulb));
    controls_.push_back(std::move(know));
    controls_.push_back(std::move(text));
    controls_.push_back(std::move(panel));
    controls_.push_back(std::move(chk));
    controls_.push_back(std::move(next));
    controls_.push_back(std::move(ok));

    // The choice is written as soon as the box changes, not when the window closes.
    chkLoadTipsAtStartup_->Click += [this] {
        settings_.MyWriteAppProfileString("Options", "Show Tips at Startup",
                                          chkLoadTipsAtStartup_->Value() == 1 ? "1" : "0");
    };
    cmdNextTip_->Click += [this] { ShowRandomTip(); };
    cmdOK_->Click += [this] {
        // Closed after the click has returned: the button's own window goes with it.
        QTimer::singleShot(0, form_->widget(), [this] { Close(); });
    };
    f.Load += [this] { OnLoad(); };
}

void TipWindow::OnLoad()
{
    // A missing entry counts as 1, so the box starts checked until the user has turned it off.
    if (settings_.MyGetAppProfileInteger("Options", "Show Tips at Startup", 1) != 0) chkLoadTipsAtStartup_->setValue(1);
    engine_.seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // A new list, so nothing of an earlier opening stays if the file can no longer be read.
    tips_ = TipList();
    if (!tips_.LoadTips(tipsFile_))
        lblTipText_->setCaption(TipsFileMissingText());
    else
        ShowRandomTip();
    // Over the main window as it shows (maximised or not), not the screen's middle.
    CenterFormOverOwner(*form_, owner_, screen_);
}

// The number comes from random_ when one was given, else from the engine seeded in OnLoad. The
// list turns it into a tip, which is then shown.
void TipWindow::ShowRandomTip()
{
    double r;
    if (random_) {
        r = random_();
    } else {
        std::uniform_real_distribution<double> d(0.0, 1.0);
        r = d(engine_);
    }
    tips_.ShowRandomTip(r);
    DisplayCurrentTip();
}

void TipWindow::DisplayCurrentTip()
{
    if (tips_.Tips().empty() || !tips_.HasCurrentTip()) return;
    // A single ampersand in a caption marks an access key and is not shown; doubled, it appears as
    // written.
    lblTipText_->setCaption(DoubleAmpersands(tips_.CurrentText()));
}

void TipWindow::Show()
{
    if (IsOpen()) {
        if (auto* w = form_->widget()) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    // A form left from an earlier, closed showing is dropped here, controls first, before Build
    // makes the new one.
    if (form_) {
        controls_.clear();
        form_.reset();
    }
    Build();
    // The owner must be set before the form shows, since OnLoad also centres the window over it.
    if (owner_) form_->setOwner(owner_);
    PublishUnsetLinks(form_->widget(), UnsetOf({{owner_ != nullptr, "owner"}}));
    form_->Show();
}

void TipWindow::Close()
{
    if (IsOpen()) form_->unload();
}

// The label pointer outlives a closing, so IsOpen is asked too; a closed window gives an empty
// text.
std::string TipWindow::TipText() const { return lblTipText_ && IsOpen() ? lblTipText_->Caption() : std::string(); }
bool TipWindow::ShowAtStartupChecked() const { return IsOpen() && chkLoadTipsAtStartup_->Value() == 1; }
void TipWindow::ClickNextTip()
{
    if (IsOpen()) cmdNextTip_->doClick();
}
void TipWindow::ClickShowAtStartup()
{
    if (IsOpen()) chkLoadTipsAtStartup_->setValue(chkLoadTipsAtStartup_->Value() == 1 ? 0 : 1);
}
void TipWindow::ClickOK()
{
    if (IsOpen()) cmdOK_->doClick();
}

}  // namespace quella
