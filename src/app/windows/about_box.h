#pragma once
// "About QUELLA": the program's description, picture, version and the
// maker's name and web address. Modal.

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quella {

class ColorHandler;

inline constexpr const char* kMakerName = "Norvane Software";
inline constexpr const char* kMakerWebSite = "www.norvanesoftware.example";

std::string AboutProgramDescription();

class AboutBox {
public:
    AboutBox(forms::Screen& screen, forms::Form* owner, std::string pictureFile, std::string versionText,
             std::function<bool(int, int)> keyOfferer);
    ~AboutBox();

    // Loads the box (without showing it); ShowModal shows it and returns when it closes.
    void Load();
    void ShowModal();
    // The input colours it paints with as it loads.
    void SetColors(ColorHandler* colors) { colors_ = colors; }
    void ClickOK();

    forms::Form& form() { return form_; }
    std::string VersionLine() const { return lblVersionLabel_->Caption(); }
    std::string Description() const { return lblDescription_->Caption(); }
    bool ShowsPicture() const { return showsPicture_; }

private:
    forms::Screen& screen_;
    forms::Form* owner_;
    std::string pictureFile_;
    std::string versionText_;
    forms::Form form_;
    forms::Label* lblDescription_;
    forms::Label* lblVersionLabel_;
    forms::PictureBox* picLogoPic_;
    forms::CommandButton* cmdOK_;
    bool showsPicture_ = false;
    ColorHandler* colors_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella
