#pragma once
// The two dialogs in front of a drawing import: the import options, stored in
// [Miscellaneous] at OK, and the choice of the drawing program's edition, whose
// list position is kept in its own section.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dwglink/core/drawing_program.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "platform/forms/views.h"
#include "settings/ini_file_handler.h"

namespace quella {

// What the last OK of the options dialog chose.
struct ImportOptions {
    bool repositionTags = false, excludeDiameters = false, changeColors = false, excludeFittings = false,
         includeNStdData = false;
    float tagFactor = 0;
};

inline constexpr const char* TagFactorErrorText = "The node number tags sizing factor must be a number from 0.1 to 10.";

class ImportOptionsDialog {
public:
    ImportOptionsDialog(forms::Screen& screen, INIFileHandler& settings, DialogService& dialogs,
                        std::string decimalChar, std::function<bool(int, int)> keyOfferer);
    ~ImportOptionsDialog();

    // Centred over the owner as an owned window, modal; the options of its OK,
    // nullopt after Cancel.
    std::optional<ImportOptions> ShowImportOptions(forms::Form* owner);
    // Each activation sets the Help commands' topic.
    std::function<void(int)> setHelpContext;

    // For the tests: load without showing, and the controls.
    void Load(forms::Form* owner);
    forms::Form& form() { return form_; }
    forms::CheckBox& Check(int i) { return *checks_[i]; }  // in the dialog's order
    forms::TextBox& TagFactor() { return *txtTagFactor_; }
    void ClickOk();
    void ClickCancel();
    const std::optional<ImportOptions>& Result() const { return result_; }

private:
    forms::Screen& screen_;
    INIFileHandler& settings_;
    DialogService& dialogs_;
    std::string dec_;
    forms::Form form_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    std::vector<forms::CheckBox*> checks_;
    forms::TextBox* txtTagFactor_ = nullptr;
    std::optional<ImportOptions> result_;
};

class SelectVersionDialog {
public:
    SelectVersionDialog(forms::Screen& screen, const DrawingProgramLocator& locator,
                        std::function<bool(int, int)> keyOfferer);
    ~SelectVersionDialog();

    // Keeps the settings file and shows the dialog modal over the owner.
    void ShowSelectVersion(forms::Form* owner, const std::string& iniPath);

    forms::Event<long&> SelectionMade;  // OK, with the edition index
    forms::Event<> CloseWindow;         // Cancel

    long SelectedEditionIndex = 0;
    std::string VersionIniFile;

    // For the tests.
    void Load(forms::Form* owner, const std::string& iniPath);
    forms::Form& form() { return form_; }
    forms::ListView& List() { return *lvwMain_; }
    forms::CommandButton& OkButton() { return *cmdOK_; }
    forms::CommandButton& CancelButton() { return *cmdCancel_; }
    void ClickItem(int item);

private:
    void UpdateOk();
    void StoreSelection();

    forms::Screen& screen_;
    const DrawingProgramLocator& locator_;
    forms::Form form_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    forms::ListView* lvwMain_ = nullptr;
    forms::CommandButton* cmdOK_ = nullptr;
    forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace quella
