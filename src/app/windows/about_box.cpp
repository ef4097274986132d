/*
 * Builds a fixed-size modal dialog from nested frames, labels, a picture box and one button, and
 * leaves its variable text and picture empty until the form loads. The constructor wires handlers
 * to the form's events; the load handler then places the box over its owner, fills in description,
 * picture and version, and applies the colours. Colours have to be handed over before loading,
 * since the handler reads that pointer once, at that moment. One vector owns the controls, while
 * raw pointers to four of them serve the handlers and accessors.
 */
#include "app/windows/about_box.h"

#include "services/color_handler.h"

#include "app/windows/window_helpers.h"
#include "platform/pictures/picture_file.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace quella {

std::string AboutProgramDescription()
{
    return "The QUELLA Program performs all necessary hydraulic calculations as required by the National Fire "
           "Protection Association (NFPA 13).  QUELLA can handle all types of sprinkler systems (trees, grids, and "
           "hybrids) and meters.  QUELLA allows up to 1000 nodes and pipes.  The program can automatically "
           "calculate pipe diameters, find the most hydraulically demanding area, perform standpipe calculations, "
           "and make quick estimations on sprinkler head requirements.";
}

AboutBox::AboutBox(forms::Screen& screen, forms::Form* owner, std::string pictureFile, std::string versionText,
                   std::function<bool(int, int)> keyOfferer)
    : screen_(screen),
      owner_(owner),
      pictureFile_(std::move(pictureFile)),
      versionText_(std::move(versionText)),
      form_(screen, "frmAbout")
{
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    form_.setClientSize(8400, 4800);
    auto main = std::make_unique<forms::Frame>(form_, "fraAboutMain");
    // The layout keeps margins of 120 units: this frame ends at 120 + 8160 = 8280 of the 8400
    // client width, which is also the right edge of the OK button at 7080 + 1200.
    main->Move(120, 60, 8160, 4080);
    auto program = std::make_unique<forms::Frame>(*main, "fraAboutProgram");
    program->setCaption("About QUELLA");
    program->Move(2280, 120, 5760, 2880);
    auto desc = std::make_unique<forms::Label>(*program, "lblAboutProgramDescription");
    desc->setWordWrap(true);
    desc->Move(120, 300, 5520, 2520);
    auto pic = std::make_unique<forms::PictureBox>(*main, "picLogoPic");
    pic->Move(120, 200, 2040, 2800);
    auto maker = std::make_unique<forms::Label>(*main, "lblNorvaneSoft");
    maker->setCaption(kMakerName);
    maker->setFontBold(true);
    maker->Move(120, 3140, 3600, 300);
    auto version = std::make_unique<forms::Label>(*main, "lblVersionLabel");
    version->Move(5040, 3140, 3000, 300);
    auto webLabel = std::make_unique<forms::Label>(*main, "lblWebSite");
    webLabel->setCaption("Web Site:");
    webLabel->Move(120, 3600, 1000, 300);
    auto web = std::make_unique<forms::TextBox>(*main, "txtWebSite");
    web->setText(kMakerWebSite);
    web->setLocked(true);
    web->setBackColor(forms::SysColor::buttonFace());
    web->Move(1140, 3540, 4200, 345);
    auto ok = std::make_unique<forms::CommandButton>(form_, "cmdOKButton");
    ok->setCaption("OK");
    ok->setDefault(true);
    ok->setCancel(true);
    ok->Move(7080, 4260, 1200, 420);

    // The raw pointers are taken before the moves below, which leave the local unique_ptrs null.
    // They stay valid until controls_ is cleared.
    lblDescription_ = desc.get();
    lblVersionLabel_ = version.get();
    picLogoPic_ = pic.get();
    cmdOK_ = ok.get();
    // Children go in ahead of the frame that holds them: the description before its program frame,
    // and both before the main frame.
    controls_.push_back(std::move(desc));
    controls_.push_back(std::move(program));
    controls_.push_back(std::move(pic));
    controls_.push_back(std::move(maker));
    controls_.push_back(std::move(version));
    controls_.push_back(std::move(webLabel));
    controls_.push_back(std::move(web));
    controls_.push_back(std::move(main));
    controls_.push_back(std::move(ok));

    // Unloading waits for the next turn of the event loop, so the form is not torn down while its
    // button's click is still being handled. With the form's widget as context, Qt drops the call
    // if the widget is destroyed first.
    cmdOK_->Click += [this] { QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); }); };
    form_.setKeyOfferer(std::move(keyOfferer));
    form_.Activate += [this] { screen_.setMousePointer(forms::Pointer::Default); };
    form_.Load += [this] {
        CenterFormOverOwner(form_, owner_, screen_);
        form_.setOwner(owner_);
        lblDescription_->setCaption(AboutProgramDescription());
        // A missing or unreadable picture leaves the box empty; the box opens all the same.
        const QImage img = ReadPictureFile(pictureFile_);
        if (!img.isNull()) picLogoPic_->setPicture(QPixmap::fromImage(img));
        showsPicture_ = !img.isNull();
        form_.setCaption("About QUELLA");
        lblVersionLabel_->setCaption(" Version " + versionText_);
        if (colors_) colors_->SetFormColorsCLASS(form_);
    };
}

AboutBox::~AboutBox() { controls_.clear(); }

void AboutBox::Load() { form_.load(); }

void AboutBox::ShowModal() { form_.ShowModal(); }

void AboutBox::ClickOK() { cmdOK_->doClick(); }

}  // namespace quella
