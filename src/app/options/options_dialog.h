#pragma once
// "Options": the general options of [Options], the input colours (through the
// colour handler) and the main window's background ([Miscellaneous]), with a
// live preview. Modeless, owned by the main window. The defaults it shows for
// absent keys come from the same table that a first start writes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ui/color_picker.h"
#include "formhelpers/owned_controls.h"
#include "formhelpers/viewport_form.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "project/records.h"
#include "services/color_handler.h"
#include "settings/ini_file_handler.h"

namespace quella {

// The default of an [Options] key as the first-start table has it; empty for a key it lacks.
std::string OptionDefaultValue(const std::string& key);
// The Auto Save minutes as the box shows and stores them: 1 to 999, else the default.
std::string AutoSaveMinutesText(const std::string& text);

class OptionsDialog {
public:
    struct Links {
        forms::Form* mainWindow = nullptr;
        std::string programFolder;
        std::function<bool()> projectOpen;
        std::function<bool()> toolbarTips;
        std::function<void(bool)> setToolbarTips;
        // The recent-projects count changed: RecentFileCount and the File menu.
        std::function<void(int)> recentFileCountChanged;
        // The pipe data window, when open, shows its rows again.
        std::function<void()> refillPipeDataWindow;
        // Every loaded window that takes the input colours (the main window too).
        std::function<std::vector<forms::Container*>()> loadedWindows;
        // The main window redraws its background from the settings.
        std::function<void()> drawMainBackground;
        std::function<void(forms::Form*)> setActiveDataForm;
        std::function<void(int)> setHelpContext;
        std::function<bool(int& keyCode, int shift)> forwardKeyDown;
        std::function<bool(int& keyCode, int shift)> forwardKeyUp;
        // Pops a band of the main window's bar up at the pointer ("Tools", "Edit").
        std::function<void(const std::string&)> popupBand;
    };

    OptionsDialog(forms::Screen& screen, DialogService& dialogs, ProfileAccessorBase& settings, ColorHandler& colors,
                  ColorPickerShared& pickerShared, const ProgramState& state, Project& project, Links links);
    ~OptionsDialog();
    OptionsDialog(const OptionsDialog&) = delete;
    OptionsDialog& operator=(const OptionsDialog&) = delete;

    // Loads it, centres it over the owner, makes it an owned window and shows it modeless.
    void ShowOptionsDialog(forms::Form* owner);
    void Load() { form_.load(); }
    // Closes it as the close box does (the general options are stored).
    void Close() { form_.unload(forms::UnloadMode::FormControlMenu); }
    // The mailbox: "Put" stores the general options; any other word does nothing.
    void Command(const std::string& word);
    // The Background tab from [Miscellaneous].
    void MyDataGet();
    void WriteOptionsToIni();

    std::int32_t fvLastCustomBackgroundColor = 0;

    forms::Form& form() { return form_; }
    forms::TabControl& TabOptions() { return *tabOptions_; }
    forms::CommandButton& CmdOK() { return *cmdOK_; }
    forms::CommandButton& CmdCancel() { return *cmdCancel_; }
    forms::CheckBox& ChkExplorer() { return *chkExplorer_; }
    forms::CheckBox& ChkOpenLastProject() { return *chkOpenLast_; }
    forms::CheckBox& ChkToolbarTips() { return *chkToolbarTips_; }
    forms::CheckBox& ChkAutoLoad() { return *chkAutoLoad_; }
    forms::CheckBox& ChkAutoSave() { return *chkAutoSave_; }
    forms::TextBox& TxtAutoSave() { return *txtAutoSave_; }
    forms::ComboBox& CmbMostRecentlyUsedFiles() { return *cmbMru_; }
    forms::ComboBox& CboNumOfPipesToShow() { return *cboPipes_; }
    forms::CommandButton& CmdAutoFixed() { return *cmdAutoFixed_; }
    forms::Label& LblLabelText() { return *lblLabelText_; }
    forms::TextBox& TxtColor1() { return *txtColor1_; }
    forms::CheckBox& ChkColor1() { return *chkColor1_; }
    forms::OptionButton& OptColor1() { return *optColor1_; }
    forms::Label& LblHelpCaption() { return *lblHelpCaption_; }
    forms::Label& LblHelpCaptionText() { return *lblHelpCaptionText_; }
    forms::Label& FraColor() { return *fraColor_; }
    forms::Label& ChkColor() { return *chkColor_; }
    forms::Label& OptColor() { return *optColor_; }
    forms::Label& TxtColor() { return *txtColor_; }
    ColorPicker& CpkText() { return *cpkText_; }
    ColorPicker& CpkOptions() { return *cpkOptions_; }
    forms::CommandButton& CmdDefaultColors() { return *cmdDefaultColors_; }
    forms::CommandButton& CmdApplyColors() { return *cmdApplyColors_; }
    forms::ControlArray<forms::OptionButton>& OptPictureOrColor() { return *optPictureOrColor_; }
    forms::ComboBox& CboCenterTileStretchFit() { return *cboPlacement_; }
    forms::TextBox& TxtWallpaperPicture() { return *txtWallpaper_; }
    forms::CommandButton& CmdBrowseForPicture() { return *cmdBrowse_; }
    forms::CommandButton& CmdApplyWallpaper() { return *cmdApplyWallpaper_; }

private:
    void BuildControls();
    void OnLoad();
    void OnQueryUnload(int& cancel, forms::UnloadMode mode);
    void HelpContextForTab();
    void WriteFlag(const char* key, bool on);
    void RecentFilesChanged();
    void AutoFixed();
    void ShowColorPickerFor(forms::Control& element, forms::Control* target, bool clearsDefault);
    void ColorSelected(int color);
    void ShowDefaultColors();
    void ApplyColorsClick();
    void ApplyInputColors();
    void BackgroundOption(int index);
    void DrawPreview();
    void BrowseForPicture();
    void ApplyBackground();
    int CheckedBackgroundOption() const;
    int ReadInt(const char* key);
    void KeepOverlaysTransparent();

    forms::Screen& screen_;
    DialogService& dialogs_;
    ProfileAccessorBase& settings_;
    ColorHandler& colors_;
    ColorPickerShared& pickerShared_;
    const ProgramState& state_;
    Project& project_;
    Links links_;
    forms::Form form_;
    // Everything lies on View, which scrolls in View_Port when the main
    // window has less room than the dialog.
    formhelpers::OwnedControls viewPortControls_;
    formhelpers::ViewPortControls vp_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    forms::Form* owner_ = nullptr;
    bool cancelled_ = false;
    // The colour the preview shows behind a picture (a system colour or red + 256*green + 65536*blue).
    std::int32_t previewBackColor_ = 0;
    forms::Control* colorTarget_ = nullptr;
    bool untickingSample_ = false;
    bool settingMru_ = false;

    forms::PictureBox* optPanel_ = nullptr;
    forms::TabControl* tabOptions_ = nullptr;
    forms::CommandButton* cmdOK_ = nullptr;
    forms::CommandButton* cmdCancel_ = nullptr;
    forms::Frame* fraOptions_ = nullptr;
    forms::CheckBox* chkExplorer_ = nullptr;
    forms::CheckBox* chkLoadTips_ = nullptr;
    forms::CheckBox* chkOpenLast_ = nullptr;
    forms::CheckBox* chkToolbarTips_ = nullptr;
    forms::CheckBox* chkAutoLoad_ = nullptr;
    forms::CheckBox* chkAutoSave_ = nullptr;
    forms::TextBox* txtAutoSave_ = nullptr;
    forms::OptionButton* optOpen_ = nullptr;
    forms::OptionButton* optExpand_ = nullptr;
    forms::ComboBox* cmbMru_ = nullptr;
    forms::ComboBox* cboPipes_ = nullptr;
    forms::CommandButton* cmdAutoFixed_ = nullptr;
    forms::Label* lblLabelText_ = nullptr;
    forms::Frame* fraColor1_ = nullptr;
    forms::TextBox* txtColor1_ = nullptr;
    forms::CheckBox* chkColor1_ = nullptr;
    forms::OptionButton* optColor1_ = nullptr;
    forms::Label* lblHelpCaption_ = nullptr;
    forms::Label* lblHelpCaptionText_ = nullptr;
    forms::Label* fraColor_ = nullptr;
    forms::Label* chkColor_ = nullptr;
    forms::Label* optColor_ = nullptr;
    forms::Label* txtColor_ = nullptr;
    ColorPicker* cpkText_ = nullptr;
    ColorPicker* cpkOptions_ = nullptr;
    forms::CommandButton* cmdDefaultColors_ = nullptr;
    forms::CommandButton* cmdApplyColors_ = nullptr;
    forms::PictureBox* picMonitor_ = nullptr;
    forms::PictureBox* picPreview_ = nullptr;
    std::unique_ptr<forms::ControlArray<forms::OptionButton>> optPictureOrColor_;
    forms::Label* lblCustomColor_ = nullptr;
    forms::ControlArray<forms::Label>* lblColTitle_ = nullptr;
    std::unique_ptr<forms::ControlArray<forms::Label>> lblColTitleArray_;
    forms::ComboBox* cboPlacement_ = nullptr;
    forms::TextBox* txtWallpaper_ = nullptr;
    forms::CommandButton* cmdBrowse_ = nullptr;
    forms::CommandButton* cmdApplyWallpaper_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella
