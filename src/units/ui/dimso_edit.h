#pragma once
// The numeric edit control: a text box for one number that formats what it shows
// (fixed decimals, a switch to exponent notation, trimmed zeros), checks the typed
// text on every change against the number syntax and the allowed range (error
// colour, a beep), draws an optional coloured status border that tells whether the
// box is blank, opens the "Valid Range" box on a key, and follows a unit selector
// it is attached to: the selector converts its value and both limits, and the
// control takes the selector's decimals.

#include <cfloat>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/control.h"
#include "platform/forms/event.h"
#include "platform/forms/ole_color.h"
#include "units/ui/dimso_window.h"

namespace quella::forms {
class TextBox;
}

namespace quella {

class CValidRangeDlg;

namespace detail {
class DimsoEditFrame;
class DimsoEditKeyFilter;
}  // namespace detail

// The key that opens the range box, shared by the edit controls it is handed to.
struct DimsoEditKeys {
    int key = 0x73;  // F4
    bool ctrl = false;
    bool shift = false;
};

class DimsoEdit : public forms::Control, public forms::Container, public DimsoWindow {
public:
    static constexpr double kNoLimit = DBL_MAX;

    DimsoEdit(forms::Container& parent, std::string name, DimsoEditKeys& keys, int index = -1);
    // With a range key of its own.
    DimsoEdit(forms::Container& parent, std::string name, int index = -1);
    ~DimsoEdit() override;
    forms::ControlKind kind() const override { return forms::ControlKind::Other; }
    QWidget* clientWidget() const override;
    forms::Form* form() const override { return Control::form(); }
    forms::TextBox& box() const { return *box_; }

    // ---- properties
    int StatusBorder() const { return statusBorder_; }  // 0 off, 1 on, 2 on while blank
    void setStatusBorder(int v);
    OleColor StatusOnColor() const { return statusOnColor_; }
    void setStatusOnColor(OleColor c);
    int StatusWidth() const { return statusWidth_; }
    void setStatusWidth(int v);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int v);
    int NumExponent() const { return numExponent_; }
    void setNumExponent(int v);
    int NumDecimal() const { return numDecimal_; }
    void setNumDecimal(int v);
    bool NumTrimZeros() const { return numTrimZeros_; }
    void setNumTrimZeros(bool v);
    OleColor StatusOffColor() const { return statusOffColor_; }
    void setStatusOffColor(OleColor c);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void setBorderStyle(int v);
    OleColor ErrorColor() const { return errorColor_; }
    void setErrorColor(OleColor c);
    int DataType() const { return dataType_; }  // 0 text, 1 double
    void setDataType(int v);
    double MinValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    int Appearance() const { return appearance_; }  // 0 flat, 1 3-D
    void setAppearance(int v);
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor c);
    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    bool Enabled() const { return Control::Enabled(); }
    void setEnabled(bool on);
    std::string Text() const;
    void setText(const std::string& text);  // then checks and formats it
    const std::string& UnitText() const { return unitText_; }
    int SelectorDecimals() const { return selectorDecimals_; }
    int StatusState() const { return statusState_; }

    // ---- methods
    double GetValue();
    void SetValue(double value);
    void SetUndefinedValue(double value);
    void SetUndefined();
    double GetUndefinedValue() const { return undefinedValue_; }
    bool IsDefined();
    bool IsStatusOn() const { return statusState_ == 1; }
    std::string Format(double value, int decimal, int exponent, bool trimZeros) const;
    bool IsNumeric(bool blankOK) const;
    void Select(bool select);
    bool IsConverting() const { return changeReason_ == 1; }
    bool IsInRange();
    bool IsValueInRange(double value) const;
    void ShowRangeBox(bool beep);
    void SetRangeKey(int key, bool ctrl, bool shift);
    void UpdateState(bool fireChangedEvent);
    bool GetSilent() const { return silent_; }
    void SetSilent(bool silent) { silent_ = silent; }
    int GetErrorState() const { return errorState_ ? 1 : 0; }
    void SetTextValue(const std::string& text);
    std::string GetTextValue() const { return Text(); }
    void AboutBox();
    // The message of the range box.
    std::string RangeText() const;
    // Pixels between the window's edge and the text box on every side.
    int FrameInset() const;

    // ---- events (the stock ones, Click, KeyDown, ..., are the control's own)
    forms::Event<bool> StatusChanged;
    // Each time the control shows a value; the host may replace the text.
    forms::Event<double, std::string&> FormatEvent;
    // After every change of the text: 0 typed or set as text, 1 converted for the
    // selector, 2 shown by the control from a value.
    forms::Event<int> Changed;

    // ---- the selector's messages
    int OnDimsoSetFormat(int flag, int decimals) override;
    int OnDimsoUnitChanged(DimsoSelectorLink& selector) override;
    int OnDimsoConvertValue(int decimals, DimsoSelectorLink& selector) override;
    std::string WindowText() const override { return Text(); }
    void SetWindowText(const std::string& text) override { SetTextValue(text); }

    // The default beep and the modal range box; tests replace them.
    void setBeeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }
    void setRangeBoxRunner(std::function<void(CValidRangeDlg&)> runner) { rangeBoxRunner_ = std::move(runner); }

private:
    friend class detail::DimsoEditFrame;
    friend class detail::DimsoEditKeyFilter;

    void Build();
    double ParseText(bool beepOnError);
    std::string ShowValue(double value, bool raise);
    void RefreshErrorState();
    void ValidateAndFormat(bool force, bool beep);
    void UpdateStatus(bool force);
    void SetStatus(int state, bool force);
    void Beep();
    void ApplyColors();
    void LayoutBox();
    void PaintFrame();
    bool KeyFilter(int keyCode, int shift, bool down);

    DimsoEditKeys ownKeys_;
    DimsoEditKeys& keys_;
    detail::DimsoEditFrame* frame_ = nullptr;
    std::unique_ptr<forms::TextBox> box_;
    std::unique_ptr<detail::DimsoEditKeyFilter> keyFilter_;

    double undefinedValue_ = DBL_MAX;
    std::string unitText_;
    double value_ = DBL_MAX;
    double minValue_ = DBL_MAX;
    double maxValue_ = DBL_MAX;
    std::string lastText_;
    int dataType_ = 1;
    int borderStyle_ = 1;
    int maxLength_ = 0;
    int statusBorder_ = 0;
    int statusState_ = -1;
    int statusWidth_ = 0;
    OleColor statusOnColor_ = 0x000000FF;
    OleColor statusOffColor_ = systemColor(SystemColorIndex::ButtonFace);
    OleColor errorColor_ = 0x000000FF;
    int numExponent_ = -1;
    int numDecimal_ = -1;
    bool numTrimZeros_ = true;
    int selectorDecimals_ = -1;
    bool errorState_ = false;
    bool silent_ = false;
    int changeReason_ = 0;
    int appearance_ = 1;
    OleColor backColor_ = systemColor(SystemColorIndex::Window);
    OleColor foreColor_ = systemColor(SystemColorIndex::WindowText);
    bool painting_ = false;
    std::function<void()> beeper_;
    std::function<void(CValidRangeDlg&)> rangeBoxRunner_;
};

}  // namespace quella
