/*
 * Builds the preview form once in the constructor and reuses it: each Show closes a loaded window,
 * takes over the new list, loads and shows the form, then paints the list onto the picture box.
 * The list stays a member after painting, because the print button later reads the builder from
 * it. Closing unloads the form but keeps the object, its controls and the list.
 */
#include "pipedata/network_preview.h"

#include <QWidget>

#include "formhelpers/formplacement.h"
#include "services/wiring_report.h"

namespace quella {

NetworkPreviewWindow::NetworkPreviewWindow(forms::Screen& screen, forms::MdiForm& mdiHost,
                                           std::function<void(NetworkBuilder)> openLayout)
    : NetworkPreviewWindow(screen, &mdiHost, std::move(openLayout))
{}

NetworkPreviewWindow::NetworkPreviewWindow(forms::Screen& screen, forms::MdiForm* mdiHost,
                                           std::function<void(NetworkBuilder)> openLayout)
    : mdiHost_(mdiHost),
      openLayout_(std::move(openLayout)),
      form_(std::make_unique<forms::Form>(screen, "frmDisplayNetwork"))
{
    forms::Form& f = *form_;
    f.setCaption("Display Network");
    PublishUnsetLinks(f.widget(), UnsetOf({{bool(openLayout_), "openLayout"}}));
    f.setClientSize(7350, 4665);
    surface_ = &controls_.Add<forms::PictureBox>(f, "picNetwork");
    surface_->setBorderStyle(0);
    surface_->Move(0, 0, 7350, 3900);
    print_ = &controls_.Add<forms::CommandButton>(f, "Command1");
    print_->setCaption("Display Print Form");
    print_->Move(1560, 3960, 1935, 375);
    print_->setFontBold(true);
    close_ = &controls_.Add<forms::CommandButton>(f, "cmdOK");
    close_->setCaption("Close");
    close_->Move(4320, 3960, 975, 375);
    close_->setFontBold(true);
    print_->setEnabled(static_cast<bool>(openLayout_));
    print_->Click += [this] {
        if (!openLayout_) return;
        // The layout opens before this window closes, with the builder taken from the list last
        // shown.
        openLayout_(list_.builder);
        Close();
    };
    close_->Click += [this] {
        form_->Hide();
        Close();
    };
    f.Load += [this] { form_->Move(form_->Left(), form_->Top(), 7470, 5070); };
}

NetworkPreviewWindow::~NetworkPreviewWindow()
{
    // The controls were added to the form, so they are released while it still exists.
    controls_.Clear();
    form_.reset();
}

bool NetworkPreviewWindow::IsOpen() const { return form_ && form_->isLoaded(); }

void NetworkPreviewWindow::Show(NetworkDisplayList list)
{
    Close();  // every preview loads the window anew at its fixed size
    list_ = std::move(list);
    form_->load();
    if (mdiHost_)
        form_->ShowAsMdiChild(*mdiHost_);
    else
        form_->Show();
    formhelpers::SizeMdiChildInside(*form_, 7470, 5070);
    Draw();
    if (QWidget* w = form_->widget()) w->raise();
}

void NetworkPreviewWindow::Close()
{
    if (IsOpen()) form_->unload();
}

void NetworkPreviewWindow::Draw()
{
    forms::PictureBox& p = *surface_;
    // Clears first, so nothing of an earlier list stays under the new one.
    p.Cls();
    for (const DisplayLine& l : list_.lines) p.Line(l.x1, l.y1, l.x2, l.y2, l.color);
    for (const DisplayCircle& c : list_.circles) p.Circle(c.x, c.y, c.radius, c.color);
    for (const DisplaySquare& s : list_.squares) {
        // Squares are centred on their point with an integer half: size 75 gives 37, so the box
        // spans 74.
        const int h = s.size / 2;
        p.Box(s.x - h, s.y - h, s.x + h, s.y + h, s.color, true);
    }
}

}  // namespace quella
