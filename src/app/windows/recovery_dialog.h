#pragma once
// The temporary-file dialog: what to do with a working copy left behind by a
// run that did not end normally. Modal over the main window; the first choice
// is selected whenever it opens, unless the project was saved after the copy
// was made: then a line says so, and a fourth choice, which keeps the saved
// project and the copy's inputs aside, is added and selected.

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "project/filecommands.h"

#include <memory>
#include <string>
#include <vector>

namespace quella {

class ColorHandler;

class TempFileDialog {
public:
    TempFileDialog(forms::Screen& screen, forms::Form* owner, std::string caption, ColorHandler* colors);
    TempFileDialog(forms::Screen& screen, forms::Form* owner, const RecoveryQuestion& question, ColorHandler* colors);
    ~TempFileDialog();

    // Loads it without showing it (tests); Run shows it modal and returns the choice.
    void Load();
    RecoveryChoice Run();
    void ClickOK();
    forms::Form& form() { return form_; }
    forms::OptionButton& Choice(int i) { return *choices_[static_cast<std::size_t>(i)]; }

private:
    RecoveryChoice Chosen() const;

    forms::Screen& screen_;
    forms::Form* owner_;
    ColorHandler* colors_;
    forms::Form form_;
    std::vector<forms::OptionButton*> choices_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    RecoveryChoice preselected_ = RecoveryChoice::OpenWorkingCopy;
    bool confirmed_ = false;
};

RecoveryChoice AskRecoveryChoice(forms::Screen& screen, forms::Form* owner, const RecoveryQuestion& question,
                                 ColorHandler* colors);

}  // namespace quella
