#pragma once
// "Display Network": the preview of a generated tree or grid network. It keeps
// the display list the builder hands it and draws it as a retained picture;
// "Display Print Form" opens the layout form of the builder that drew the list.

#include <functional>
#include <memory>

#include "formhelpers/owned_controls.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "project/network_display.h"

namespace quella {

class NetworkPreviewWindow {
public:
    // openLayout: the network layout printouts; without it "Display Print Form" shows disabled.
    NetworkPreviewWindow(forms::Screen& screen, forms::MdiForm& mdiHost,
                         std::function<void(NetworkBuilder)> openLayout = {});
    // mdiHost null: a top-level window.
    NetworkPreviewWindow(forms::Screen& screen, forms::MdiForm* mdiHost,
                         std::function<void(NetworkBuilder)> openLayout = {});
    ~NetworkPreviewWindow();
    NetworkPreviewWindow(const NetworkPreviewWindow&) = delete;
    NetworkPreviewWindow& operator=(const NetworkPreviewWindow&) = delete;

    // Loads the window anew at its fixed size, draws the list and brings it to the front.
    void Show(NetworkDisplayList list);
    void Close();
    bool IsOpen() const;

    forms::Form& form() { return *form_; }
    forms::PictureBox& Surface() const { return *surface_; }
    forms::CommandButton& PrintFormButton() const { return *print_; }
    forms::CommandButton& CloseButton() const { return *close_; }
    const NetworkDisplayList& List() const { return list_; }

private:
    void Draw();

    forms::MdiForm* mdiHost_;
    std::function<void(NetworkBuilder)> openLayout_;
    std::unique_ptr<forms::Form> form_;
    formhelpers::OwnedControls controls_;
    forms::PictureBox* surface_ = nullptr;
    forms::CommandButton* print_ = nullptr;
    forms::CommandButton* close_ = nullptr;
    NetworkDisplayList list_;
};

}  // namespace quella
