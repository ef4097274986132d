#pragma once
// frmEEPipeLibrary, "Enter/Edit Pipe Library Data": the pipe types of PIPE.DAT
// with their C values and up to fifteen diameters, each with its dimensions,
// costs, labour, weight and the seven fittings.
//
// The window edits a working copy of the library read when it opens. Boxes are
// drawn from the copy in the units of their selectors; what the user types is
// held as a value (library/core/library_boxes.h) and stored into the copy at a
// navigation key and by Save. Save writes the whole copy (temporary file,
// rename) and only then replaces the program's shared library; a failed write
// changes neither.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formhelpers/owned_controls.h"
#include "formhelpers/viewport_form.h"
#include "library/core/library_boxes.h"
#include "library/core/pipelibraryedit.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "platform/toolbar/toolbar.h"
#include "project/fieldattributes.h"
#include "project/pipelibrary.h"
#include "services/color_handler.h"
#include "services/data_window_links.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

namespace quella {

struct PipeLibraryLinks : DataWindowLinks {
    // PIPE.DAT into a library, and a library into PIPE.DAT.
    std::function<FileResult(PipeLibrary&)> readLibrary;
    std::function<FileResult(const PipeLibrary&)> writeLibrary;
    // The modal list of pipe types to copy from ("EEPipeLibraryCopyPipe"): the
    // type picked, nothing when the list closed without one. Until the field
    // help windows exist there is none, and Copy a Pipe shows disabled.
    std::function<std::optional<int>()> pickPipeToCopy;
};

struct PipeLibraryContext {
    forms::Screen& screen;
    DialogService& dialogs;
    ProgramState& state;
    const FieldAttributes& attributes;
    const FieldColors& colors;
    DimsoModule& units;
    PipeLibrary& shared;  // the program's library, replaced after a successful write
    ColorHandler* colorHandler = nullptr;
    forms::MdiForm* mdiHost = nullptr;
    PipeLibraryLinks links;
};

class PipeLibraryWindow final : public UnitSwitchWindow, private LibraryUnits {
public:
    explicit PipeLibraryWindow(PipeLibraryContext context);
    ~PipeLibraryWindow() override;
    PipeLibraryWindow(const PipeLibraryWindow&) = delete;
    PipeLibraryWindow& operator=(const PipeLibraryWindow&) = delete;

    forms::Form& form() { return form_; }
    void Open();
    bool IsOpen() const { return form_.isLoaded(); }

    // UnitSwitchWindow: "Renew Diameter List" runs the pipe-type choice again
    // (with the material discard question for unsaved edits), then the selectors.
    UnitWindowKind UnitKind() const override { return UnitWindowKind::PipeLibrary; }
    void Commit() override {}
    void ConvertSelectors(int group) override;
    // A diameter being added keeps its blank entry and what was typed.
    void Refill() override
    {
        if (!adding_) ShowCurrent();
    }
    void PostCommand(const std::string& word) override;

    // The tool commands, as the toolbar runs them.
    void RunTool(const std::string& toolName);

    // What the window shows, for the main window and tests.
    int CurrentType() const { return type_; }
    int CurrentSlot() const { return slot_; }
    bool Adding() const { return adding_; }
    const PipeLibrary& WorkingCopy() const { return work_; }
    toolbar::ToolbarControl& Toolbar() { return toolbar_; }
    forms::ComboBox& TypeBox() { return *typeBox_; }
    forms::ComboBox& NominalBox() { return *nominalBox_; }
    forms::TextBox* Box(const std::string& name, int index = -1) const;
    Dimso* Selector(const std::string& name) const;
    forms::ScrollBar& Stepper() { return *stepper_; }
    // Chooses a pipe type (1..50) or a diameter (list position from 0) as a click does.
    void ChooseType(int type);
    void ChooseDiameter(int position);

private:
    struct LibBox {
        forms::TextBox* box = nullptr;
        bool cValue = false;
        LibraryValue kind = LibraryValue::Inner;
        int fitting = 0;  // 0..6
        int selector = -1;
        const char* baseUnit = "";
        bool guards = false;
        bool convertRange = false;
        std::string unitsHint;  // fixed hint; empty: the selector's unit
        int value = -1;         // the box in values_, which holds what it shows and what was typed
    };
    // LibraryUnits: the selectors as the held values see them.
    std::string SelectorUnit(int selector) const override;
    double FromUnit(int selector, const std::string& unit, double value) const override;
    double ToUnit(int selector, const std::string& unit, double value) const override;
    void ConvertWhileAdding(int selector);
    void ShowBlankEntry();
    int NameLimit() const;

    void Build();
    forms::TextBox& AddBox(forms::Container& on, const std::string& name, int index, double left, double top,
                           double width);
    forms::Label& AddLabel(forms::Container& on, const std::string& name, const std::string& caption, double left,
                           double top, double width, bool heading = false);
    void WireBox(LibBox& b);
    void BuildToolbar();

    void OnLoad();
    void OnQueryUnload();
    void OnKeyDown(int& keyCode, int& shift);
    void OnKeyPress(int& key);
    void OnSelectorChanged();
    void OnTypeClick();
    void OnDiameterClick();
    void OnStepper();

    void FillTypeList();
    void FillDiameterList();
    void ShowCurrent();
    void DrawRecord();
    void ClearBoxes();
    // The name and the typed boxes into a library (the copy, or a candidate for Save).
    void StoreInto(PipeLibrary& lib, int slot) const;
    void StoreRecord();
    void ClearEdits();
    bool AnyEdit() const;
    FieldAttribute RangeOf(const LibBox& b) const;
    bool ConfirmDiscard(int kind);  // -2 diameter, -3 material; true to go on
    void SetTool(const char* name, bool on);

    void Save(bool confirmed);
    void CopyPipe();
    void StartAdding();
    void EndAdding();
    void LeaveAddMode();
    bool WriteCandidate(const PipeLibrary& candidate);

    void Say(const std::string& text, MessageIcon icon = MessageIcon::None, const std::string& title = {});
    void SetText(forms::TextBox& box, const std::string& text);
    const std::string& Dec() const { return ctx_.state.DecimalChar; }

    PipeLibraryContext ctx_;
    forms::Form form_;
    toolbar::ToolbarControl toolbar_;
    formhelpers::OwnedControls owned_;
    formhelpers::ViewPortControls vp_;
    forms::Frame* frame_ = nullptr;
    forms::ComboBox* typeBox_ = nullptr;
    forms::ComboBox* nominalBox_ = nullptr;
    forms::ScrollBar* stepper_ = nullptr;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    std::vector<Dimso*> selectors_;
    std::vector<LibBox> boxes_;
    LibraryBoxValues values_{*this, ctx_.state.DecimalChar};  // what the boxes hold
    std::map<std::pair<std::string, int>, forms::TextBox*> byName_;

    PipeLibrary work_;
    int type_ = 2;
    int slot_ = 0;
    std::vector<int> entries_;  // the slot of each diameter list entry
    bool recordChanged_ = false;
    bool nameEdited_ = false;
    bool adding_ = false;
    bool typeUndefined_ = false;
    int filling_ = 0;
    int ignoreTypeClick_ = 0;
    int ignoreDiameterClick_ = 0;
    int choosing_ = 0;
    bool loading_ = false;
};

}  // namespace quella
