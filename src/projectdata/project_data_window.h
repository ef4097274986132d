#pragma once
// frmGPD, "General Project Data": the project header, client, company and
// building texts and the system data on five pages in a scrolling view port.
//
// Values, not texts: every number box is drawn from its record member, converted
// into the unit of its selector; a typed, pasted or picked number is converted
// back and stored at once. The texts, check boxes and the discharge and system
// types are stored by Commit (deactivation, closing, save, report). A unit change
// of any kind redraws the boxes from the records.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/interfaces.h"
#include "formhelpers/owned_controls.h"
#include "formhelpers/shown_values.h"
#include "formhelpers/viewport_form.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/filecommands.h"
#include "project/records.h"
#include "projectdata/core/projectdatafields.h"
#include "services/color_handler.h"
#include "services/data_window_links.h"
#include "services/help_service.h"
#include "services/project_data_followers.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

namespace quella {

// What the window reaches of the main window; a missing function does nothing.
struct ProjectDataLinks : DataWindowLinks {
    std::function<void()> writeWorkingCopy;
};

struct ProjectDataContext {
    forms::Screen& screen;
    DialogService& dialogs;
    Project& project;
    ProgramState& state;
    ProjectSession& session;
    const FieldAttributes& attributes;
    const FieldColors& colors;
    DimsoModule& units;
    UnitSwitchFlags& flags;
    ColorHandler* colorHandler = nullptr;
    ProjectDataFollowers* followers = nullptr;
    forms::MdiForm* mdiHost = nullptr;  // shown as its child; a top-level window without one
    ProjectDataLinks links;
    // The field help windows; until they exist the help buttons show disabled.
    HelpService* help = nullptr;
};

class ProjectDataWindow final : public UnitSwitchWindow, public ProjectDataWindowLink, public HelpReply {
public:
    explicit ProjectDataWindow(ProjectDataContext context);
    ~ProjectDataWindow() override;
    ProjectDataWindow(const ProjectDataWindow&) = delete;
    ProjectDataWindow& operator=(const ProjectDataWindow&) = delete;

    forms::Form& form() { return form_; }
    // Loads the window when needed and shows it (as the project data command does).
    void Open();
    bool IsOpen() const override { return form_.isLoaded(); }

    // MyData_Put: the texts, check boxes, discharge and system types, the
    // program version and the calculation's density into the records; never the file.
    void Commit() override;
    // The records shown again (ShowProjectRecords with display precision).
    void Refill() override;
    // Command words, exact and case-sensitive: "Put", "UpdateGPDFromHelpWindow",
    // "Get Minimum Desired Density"; others do nothing.
    void PostCommand(const std::string& word) override;

    // A value picked in a help list, for the field of the key (the list keys
    // only); it goes in as the user's entry. `pickedValue` is emptied.
    void UpdateFromHelpWindow(const std::string& key, std::string& pickedValue);
    std::string HelpTopicKey;
    std::string HelpPickedValue;
    // A K-factor calculator's result (in K) becomes the default K-factor.
    void StoreCalculatedKFactor(double k);

    // UnitSwitchWindow
    UnitWindowKind UnitKind() const override { return UnitWindowKind::ProjectData; }
    void ConvertSelectors(int group) override;
    void PutToFullSignifDigits() override { DrawNumbers(); }
    void GetToSignifDigits() override { DrawNumbers(); }
    void TakeFocusAfterUnitSwitch() override;

    // HelpReply: a value picked in a help list goes into the field it was asked for.
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;
    // The unit the asking box's selector shows: a list gives its numbers in it.
    std::string ShownUnit(const HelpRequest& request) const override;
    // A help button's click: the request for its field.
    void AskForHelp(const std::string& button);

    // ProjectDataWindowLink
    void ShowInUnitGroup(int group) override;
    void ShowCalculatedDemand(double psi, double gpm) override;
    // The density the calculation window took: both records hold it, the box shows it.
    void ShowMinimumDesiredDensity(double gpmPerSquareFoot) override;

    // Controls by name (and index for the test rows), for the main window and tests.
    forms::TextBox* Box(const std::string& name, int index = -1) const;
    forms::Label* LabelNamed(const std::string& name) const;
    Dimso* Selector(const std::string& name) const;
    forms::CheckBox* Check(const std::string& name) const;
    forms::ImageButton* HelpButton(const std::string& name) const;
    forms::TabControl& Tabs() { return *tabMain_; }

private:
    struct NumberBox {
        const GpdNumberField* field = nullptr;
        forms::TextBox* box = nullptr;
    };

    void Build();
    void BuildPage0to3();
    void BuildPage4();
    forms::TextBox& AddText(forms::Container& on, const std::string& name, int index, double left, double top,
                            double width, double height, bool multiLine = false);
    forms::Label& AddLabel(forms::Container& on, const std::string& name, const std::string& caption, double left,
                           double top, double width = 1800, double height = 240);
    Dimso& AddSelector(forms::Container& on, int selector, double left, double top);
    void AddHelpButton(forms::Container& on, const std::string& name, double left, double top);
    void WireNumber(NumberBox& nb);
    void WireText(forms::TextBox& box, const GpdTextField& f);
    void WireLocked(forms::TextBox& box);

    void OnLoad();
    void OnActivate();
    void OnDeactivate();
    void OnQueryUnload();
    void OnKeyDown(int& keyCode, int& shift);
    void OnKeyPress(int& charCode);
    void OnTabClick();
    void OnSelectorChanged(int selector);

    // The records into the boxes.
    void FillTexts();
    void DrawNumbers();
    void DrawNumber(const NumberBox& nb);
    void StoreNumber(const NumberBox& nb);
    void ShareMinimumDensity();
    void LeaveNumber(const NumberBox& nb);
    double ToShown(const GpdNumberField& f, double base) const;
    double ToBase(const GpdNumberField& f, double shown) const;
    FieldAttribute ShownRange(const GpdNumberField& f) const;
    // The range the keys meet: in another unit than the record's, finer decimals than the box keeps.
    FieldAttribute KeyRange(const GpdNumberField& f) const;
    bool ShowsOtherUnit(const GpdNumberField& f) const;
    // The decimals a box in another unit keeps, as it shows them; 0 in the record's unit.
    int KeptDecimals(const GpdNumberField& f) const;
    void ShowNumberHints(const NumberBox& nb);
    void SetText(forms::TextBox& box, const std::string& text);  // without it counting as an edit
    void SetDischargeWording(bool hose);
    void OnDischargeChanged();
    void ApplyRememberedUnits();
    const NumberBox* NumberOf(const forms::Control* c) const;
    void FocusField(const std::string& name, int index = -1);
    const std::string& Dec() const { return ctx_.state.DecimalChar; }

    ProjectDataContext ctx_;
    forms::Form form_;
    formhelpers::OwnedControls owned_;
    formhelpers::ViewPortControls vp_;
    forms::TabControl* tabMain_ = nullptr;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    std::map<std::pair<std::string, int>, forms::TextBox*> boxes_;
    std::map<std::string, forms::Label*> labels_;
    std::map<std::string, forms::CheckBox*> checks_;
    std::map<std::string, forms::ImageButton*> helpButtons_;
    std::vector<Dimso*> selectors_;   // GpdSelectors() order
    std::vector<NumberBox> numbers_;  // GpdNumberFields() order
    int filling_ = 0;                 // the window's own writes into its boxes
    formhelpers::ShownValues shown_;  // what each number box was given from its record
    int refreshing_ = 0;              // unit changes the user did not ask for
    bool loading_ = false;
    bool wasDeactivated_ = false;
};

}  // namespace quella
