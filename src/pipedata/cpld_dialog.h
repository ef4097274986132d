#pragma once
// "Alternative CPLD": the name and the two abbreviations of the named
// pressure-loss device (material 53) of the open project. Modeless.
#include <memory>
#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "project/records.h"

namespace quella::pipedata {

class CpldDialog {
public:
    CpldDialog(forms::Screen& screen, Project& project, ProgramState& state);
    ~CpldDialog();

    // Loads it when needed (the boxes take the project's texts) and brings it
    // to the front: a document window of `host`, or a window of its own without one.
    void Show(forms::MdiForm* host = nullptr);
    bool IsOpen() const { return form_ && form_->isLoaded(); }
    forms::Form& form() { return *form_; }
    forms::TextBox& NameBox() { return *name_; }
    forms::TextBox& LongBox() { return *long_; }
    forms::TextBox& ShortBox() { return *short_; }
    forms::CommandButton& OkButton() { return *ok_; }
    forms::CommandButton& CancelButton() { return *cancel_; }
    forms::CommandButton& ApplyButton() { return *apply_; }

    // The limits of the three boxes.
    static constexpr int NameLength = 30;
    static constexpr int LongLength = 10;
    static constexpr int ShortLength = 4;

private:
    void Store();
    void Hook(forms::TextBox& box, int limit);

    Project& project_;
    ProgramState& state_;
    std::unique_ptr<forms::Form> form_;
    std::unique_ptr<forms::Label> title_, nameLabel_, longLabel_, shortLabel_;
    std::unique_ptr<forms::TextBox> name_, long_, short_;
    std::unique_ptr<forms::CommandButton> ok_, cancel_, apply_;
};

}  // namespace quella::pipedata
