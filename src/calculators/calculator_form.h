#pragma once
// What the three calculator windows share: number boxes each with its own
// units selector, read and written by value (the box's number converted from
// the unit its selector shows), key filters with the regional decimal
// character, range and unit hints, a focus table, the help buttons, placement
// and the hand-back of the result to the field that asked when the window
// closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/pipelibrary.h"
#include "project/records.h"
#include "services/help_service.h"
#include "services/unit_switch.h"

namespace quella {

class Dimso;
class DimsoModule;

struct CalculatorsContext {
    forms::Screen& screen;
    DialogService& dialogs;
    ProgramState& state;
    Project& project;
    const PipeLibrary& library;
    const FieldAttributes& fields;
    DimsoModule& units;
    HelpService* help = nullptr;
    std::function<forms::MdiForm*()> mainWindow{};
    std::function<void(int, const std::string&)> setPanelText{};
    std::function<bool(int&, int&)> forwardKeyDown{};
    std::function<void(forms::Form&, const std::string&, bool)> restorePlacement{};
    std::function<void(forms::Form&, const std::string&)> savePlacement{};
    std::function<void(int)> setHelpContext{};
    // Whether the window that asked is still open; a closed one takes nothing.
    std::function<bool(const HelpRequest&)> askingWindowOpen{};
    // The list of windows a unit-system switch converts.
    std::function<void(UnitSwitchWindow*)> joinUnitList{};
    std::function<void(UnitSwitchWindow*)> leaveUnitList{};
    // Paints a calculator with the input colours as it loads (the program's
    // colour rule decides whether it does).
    std::function<void(forms::Form&)> paintColors{};
};

inline constexpr const char* CalculatorPlacementSection = "AddFitCalcForm";
inline constexpr const char* TooLargeForFieldText =
    "The calculated value is larger than the field accepts, so it was not written back.";

class CalculatorForm : public HelpReply, public UnitSwitchWindow {
public:
    CalculatorForm(CalculatorsContext& ctx, const char* name, const char* caption, int helpContext,
                   UnitWindowKind kind);
    UnitWindowKind UnitKind() const override { return kind_; }
    ~CalculatorForm() override;
    CalculatorForm(const CalculatorForm&) = delete;
    CalculatorForm& operator=(const CalculatorForm&) = delete;

    // Shows the window for the request (none from a tool); an open window only
    // comes to the front and keeps its first asking field.
    void Open(const HelpRequest& asking);
    bool IsOpen() const { return open_; }
    // Close (with the hand-back) and Cancel (without it).
    void Close();
    void Cancel();

    forms::Form& form() { return form_; }
    forms::TextBox& Box(const std::string& name);
    Dimso& Selector(const std::string& boxName);
    forms::CommandButton& CloseButton() { return *close_; }
    forms::CommandButton& CancelButton() { return *cancel_; }
    const HelpRequest& Asking() const { return asking_; }
    bool HasAsking() const { return !asking_.key.empty() && asking_.reply != nullptr; }
    // The unit of the asking field when this program knows it better than the
    // shown unit system does (a calculator asking another one); empty otherwise.
    std::function<std::string(const HelpRequest&)> targetUnitOf;

    // HelpReply: a value picked for one of this window's own boxes.
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;
    // The unit the box's own selector shows, so its help list rows come in it.
    std::string ShownUnit(const HelpRequest& request) const override;

    // UnitSwitchWindow: the values stay, shown in the new unit system's units.
    void Commit() override {}
    void ConvertSelectors(int group) override;
    void Refill() override { OnInputChanged(nullptr); }

protected:
    // A box's limits: its record of the program's field table, read when a key
    // or a hint needs it (the table is filled after the windows are made), or
    // limits of the window's own.
    struct LimitsOf {
        LimitsOf(NumberField f) : field(f) {}
        LimitsOf(const FieldAttribute& a) : own(a) {}
        std::optional<NumberField> field;
        FieldAttribute own;
    };
    struct NumberBox {
        std::string name;
        forms::TextBox* box = nullptr;
        Dimso* units = nullptr;  // null: a number without unit
        std::string baseUnit;    // the unit of its limits and its computation
        std::optional<LimitsOf> limits;
        std::string helpKey;                 // empty: no help button
        bool input = true;                   // result boxes are locked
        std::optional<double> beforeChange;  // the value kept across a unit change
    };
    struct FocusRow {
        const char* from;
        const char* left;
        const char* right;
        const char* up;
        const char* down;
        const char* enter;
    };

    forms::Label& AddLabel(const std::string& name, int index, const std::string& caption, double l, double t, double w,
                           double h, bool bold = false);
    NumberBox& AddNumber(const std::string& name, const std::string& dimsoName, const std::string& startUnit,
                         const std::string& baseUnit, const LimitsOf& limits, const std::string& helpKey, bool input,
                         double l, double t, double w, double unitLeft, double unitTop);
    // A text box of its own kind (material, fittings); the window filters its keys.
    forms::TextBox& AddText(const std::string& name, const std::string& helpKey, double l, double t, double w);
    forms::CommandButton& AddButton(const std::string& name, const std::string& caption, double l, double t, double w,
                                    double h);
    void AddCloseButtons(double l, double t, double w, double gap);
    void SetFocusTable(std::vector<FocusRow> rows) { focusTable_ = std::move(rows); }
    // The window's outer size in twips, given it each time it opens.
    void SetDesignSize(double width, double height)
    {
        designWidth_ = width;
        designHeight_ = height;
    }

    NumberBox* Number(const std::string& name);
    // The box's number in the unit given (its base unit when empty).
    double Read(const NumberBox& b, const std::string& unit = {}) const;
    // Shows a value given in `unit` (base when empty) in the selector's unit, "0.0#"; empty for none.
    void ShowResult(NumberBox& b, std::optional<double> value, const std::string& unit = {});
    // Writes a start value given in the base unit, in the selector's unit.
    void SetStart(NumberBox& b, double baseValue);
    std::string dec() const { return ctx_.state.DecimalChar; }
    void Message(const std::string& text, MessageIcon icon = MessageIcon::None, const std::string& title = {});
    // The "Dflt" and "Value" codes of the K-factor list; true when the box was rewritten.
    bool TakeKFactorCode(NumberBox& b);
    // The help window below the box, with this window as the reply.
    void AskForHelp(const std::string& boxName, const std::string& key);

    // Hand-back: the text to write in the target's unit, or nothing.
    // targetUnit empty means the unit the shown unit system uses for the quantity.
    void HandBack(NumberBox& result, double maximumBase, const std::string& targetUnit);

    virtual void OnLoaded() = 0;  // start values
    virtual void OnInputChanged(NumberBox*) {}
    virtual void OnHandBack() = 0;  // at every close unless cancelled
    virtual void OnTextKeyPress(forms::TextBox&, int&) {}
    virtual void OnTextLostFocus(forms::TextBox&) {}
    virtual void ShowTextHints(forms::TextBox&) {}

    CalculatorsContext& ctx_;
    forms::Form form_;
    HelpRequest asking_;
    bool calculated_ = false;
    bool loading_ = false;
    std::int16_t pasteMark_ = 0;  // what the keys of a paste under way marked
    std::vector<std::unique_ptr<forms::Control>> controls_;
    std::vector<std::unique_ptr<NumberBox>> numbers_;

private:
    void OnLoad();
    void OnQueryUnload();
    void OnKeyDown(int& keyCode, int shift);
    void OnNumberKeyPress(NumberBox& b, int& key);
    void ShowHints(NumberBox& b);
    FieldAttribute StoredLimits(const NumberBox& b) const;
    FieldAttribute ShownLimits(const NumberBox& b) const;
    bool ShowsOtherUnit(const NumberBox& b) const;
    void OnNumberLostFocus(NumberBox& b);
    forms::Control* FindControl(const std::string& name);

    int helpContext_;
    UnitWindowKind kind_;
    bool open_ = false;
    bool cancelled_ = false;
    HelpRequest pending_;
    forms::CommandButton* close_ = nullptr;
    forms::CommandButton* cancel_ = nullptr;
    std::vector<FocusRow> focusTable_;
    double designWidth_ = 0;
    double designHeight_ = 0;
};

}  // namespace quella
