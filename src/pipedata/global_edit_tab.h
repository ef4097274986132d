#pragma once
// The Global Edit tab of the pipe data window: its two frames of controls, the
// scope options and check boxes, the pickers that send the current-value lists
// to the help service, the boxes' key filters and hints, the total sprinkler
// area label, and the Execute, Duplicate and Delete buttons of both frames.
// Each button runs one step of pipedata/core/global_edit.h and puts its rows
// into the project in one assignment.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pipedata/core/global_edit.h"
#include "platform/forms/buttons.h"
#include "platform/forms/textbox.h"
#include "services/help_service.h"

namespace quella {
class Dimso;
class DimsoModule;
class ProfileAccessorBase;
}  // namespace quella

namespace quella::pipedata {

class PipeDataWindow;

class GlobalEditTab : public HelpReply {
public:
    GlobalEditTab(PipeDataWindow& window, ProfileAccessorBase& settings, DimsoModule* units);
    ~GlobalEditTab() override;

    // The tab's initial state.
    void ResetGlobalEditTab();
    // The tab as the window opens, for whichever project: no criterion ticked,
    // "Absolute" chosen, and then its initial state. The window's load calls it.
    void ShowOpened();
    // Every selector of the tab switched to the unit system's unit, its box's
    // number converted with it: the window's load and the unit switch call it.
    void ShowUnitSystem(int unitSystem);
    // "Total Sprk Area = " (or "Total Flow Area = " for Hose) with the total.
    void RefreshTotalSprinklerArea();
    // A value picked in a help list for one of the tab's boxes.
    void Pick(const std::string& boxName, const std::string& value);

    // The six buttons.
    void ExecutePipes();
    void ExecuteNodes();
    void DeletePipes() { Bulk(GlobalEditFrame::Pipe, false); }
    void DuplicatePipes() { Bulk(GlobalEditFrame::Pipe, true); }
    void DeleteNodes() { Bulk(GlobalEditFrame::Node, false); }
    void DuplicateNodes() { Bulk(GlobalEditFrame::Node, true); }

    // The parsed requests of the two frames as the controls stand.
    PipeEditRequest PipeRequest() const;
    NodeEditRequest NodeRequest() const;

    // ---- controls by name
    forms::TextBox& Box(const std::string& name) const;
    forms::OptionButton& Option(const std::string& name) const;
    forms::CheckBox& Check(const std::string& name) const;
    forms::CommandButton& Button(const std::string& name) const;
    forms::ImageButton& Picker(const std::string& name, int index = 0) const;
    forms::Label& TotalLabel() const { return *total_; }
    Dimso* Selector(const std::string& name) const;

    // HelpReply
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;

    // One of the seven value fields (check box, boxes, pickers, units).
    struct Field;

private:
    void Build();
    // A value field's request: its texts, the new value's unit and how its current box shows a value.
    NumberField NumberOf(const Field& f) const;
    // How the field's current box shows a stored value.
    ShownForm ShownOf(const Field& f) const;
    void OnScope(const std::string& option);
    void OnCheck(const Field& f);
    void OnPicker(const std::string& key, const std::string& boxName, const std::string& anchor);
    std::vector<std::string> ListFor(const std::string& key) const;
    void WireBox(forms::TextBox& box, const Field* f, int role);
    void Bulk(GlobalEditFrame frame, bool duplicate);
    // Takes a step's records; a step that added or deleted pipes has the
    // engine's tables built again.
    void Finish(GlobalEditResult& result, bool pipesAddedOrDeleted);
    std::function<double(double)> ToBase(const char* selector, const char* base) const;
    void SetEnabled(forms::Control& c, bool on, bool grey);

    PipeDataWindow& w_;
    ProfileAccessorBase& settings_;
    DimsoModule* units_;
    std::vector<std::unique_ptr<forms::Control>> owned_;
    std::map<std::string, forms::Control*> byName_;
    forms::Label* total_ = nullptr;
    bool programmatic_ = false;
    // A selector's unit change in a comma locale: the box's value converted
    // from its own reading, which the selector's rewrite gives way to.
    forms::TextBox* convertedBox_ = nullptr;
    std::string convertedText_;
};

}  // namespace quella::pipedata
