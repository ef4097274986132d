#pragma once
// The unit selector: shows the unit of one quantity beside a number, as a label or
// a push button, lets the user pick another unit in the unit dialog, and keeps the
// windows attached to it in its unit (converting their numbers on a converting
// change). Around a unit change asked for by the host or made in the dialog it
// raises BeforeChange (with the new unit text) and AfterChange (with the old one).
//
// All unit knowledge is the server's: the selector holds one unit object of its
// own, a copy of its units file's object for its quantity. Without unit data (no
// units file) it shows no text and its members give their neutral answers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/event.h"
#include "platform/forms/ole_color.h"
#include "units/dimso.h"
#include "units/ui/dimso_module.h"
#include "units/ui/dimso_window.h"

class QPainter;

namespace quella::forms {
class TextBox;
}

namespace quella {

class CDimsoUnitDlg;

namespace detail {
class DimsoWidget;
}

class Dimso : public forms::Control, public DimsoSelectorLink {
public:
    Dimso(forms::Container& parent, std::string name, DimsoModule& module, int index = -1);
    ~Dimso() override;
    forms::ControlKind kind() const override { return forms::ControlKind::Other; }

    DimsoModule& Module() const { return module_; }
    // The selector's own unit object; nullptr without unit data.
    const std::shared_ptr<CDimsoUnit>& Unit() const { return unit_; }
    bool HasUnitData() const { return unit_ != nullptr; }

    // ---- properties
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    const std::string& DimsoName() const { return name_; }
    void setDimsoName(const std::string& name);  // selects another quantity
    // The property's own text, else the unit's decimals, else empty.
    std::string DecimalPlaces() const;
    void setDecimalPlaces(const std::string& text);
    bool EnableConvert() const { return enableConvert_; }
    void setEnableConvert(bool on) { enableConvert_ = on; }
    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& DimsoUnits() const { return units_; }
    void setDimsoUnits(const std::string& units);  // changes the unit without converting
    bool EnableOK() const { return enableOK_; }
    void setEnableOK(bool on) { enableOK_ = on; }
    const std::string& FileTag() const { return fileTag_; }
    void setFileTag(const std::string& tag);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int a);
    int ControlStyle() const { return controlStyle_; }  // 0 label, 1 push button
    void setControlStyle(int s);
    bool EnableInput() const { return enableInput_; }
    void setEnableInput(bool on) { enableInput_ = on; }
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void setBackStyle(int s);
    int DimsoID() const;  // the quantity number; -1 without unit data
    void setDimsoID(int id);
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor c);
    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor c);

    // ---- methods
    // Attaches a window: it gets set-format(1) and unit-changed. False for a window
    // that no longer exists.
    bool AddhWnd(DimsoWindow& window);
    bool AddhWnd(forms::TextBox& box);
    bool RemovehWnd(const DimsoWindow& window);
    bool RemovehWnd(const forms::TextBox& box);
    void RemoveAllhWnds() { attached_.clear(); }
    int AttachedCount() const { return static_cast<int>(attached_.size()); }

    double ConvertTo(const std::string& units, double value) const;
    double ConvertFrom(const std::string& units, double value) const;
    void ShowDialog();
    void ConvertUnits(const std::string& units);  // changes the unit, converting
    std::string GetListText(int index, int unitno) const;
    int GetListSize(int unitno) const;
    int GetListCount() const;
    void ConvertGroup(int group);
    void SetGroup(int group);
    double ConvertValue(const std::string& dimsoName, const std::string& fromUnit, const std::string& toUnit,
                        double value);
    int GetDisplayCount() const;
    std::string GetDisplayText(int index) const;
    int GetDimsoCount();
    std::string GetDimsoName(int index);
    std::string GetUnitText(int index) const;
    void SetUnitText(const std::string& unitText, int index);
    bool IsConverting() const { return converting_; }
    std::string GetGroupDisplayText(int group) const;
    void AboutBox();

    // The component of the n-th selectable part; -1 when there is none.
    int PartToComponent(int n) const;

    // ---- events: the new unit text before, the old one after; whether attached
    // windows are converted.
    forms::Event<const std::string&, bool> BeforeChange;
    forms::Event<const std::string&, bool> AfterChange;

    // ---- the attached windows' side of the messages
    void OnConvertValue(double& value) override;
    std::string OnGetUnitString() override { return units_; }

    // How the unit dialog runs (modally by default); tests answer for the user.
    using DialogRunner = std::function<int(CDimsoUnitDlg&)>;
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    // The width the label needs for its text (auto size widens to it).
    int NeededWidthPixels() const;
    bool IsPressed() const { return pressed_; }

private:
    friend class detail::DimsoWidget;
    struct Attached;
    struct NumberFormat {
        int decimals = -1;
    };

    bool ChangeUnits(const std::string& text, bool convert, bool events);
    void ConvertAttachedWindows(const std::shared_ptr<CDimsoUnit>& target);
    NumberFormat GetNumberFormat(const std::shared_ptr<CDimsoUnit>& unit) const;
    bool SelectQuantity(const std::string& name);
    bool ChangeFileTag(const std::string& tag);
    void StoreUnitText(const std::string& text);
    void RefreshWindowText();
    void InvalidateContainerArea(bool update);
    void InvalidateControl();
    void BroadcastFormat();
    bool AddAttached(std::shared_ptr<Attached> entry);
    bool RemoveById(const void* id);
    std::vector<std::shared_ptr<Attached>> LiveAttached() const;
    std::shared_ptr<CDimsoUnit> CopyOfUnit() const;

    // Drawing and input.
    void paint(QPainter& p);
    int Inset() const;
    void mouseDown();
    void mouseMove(bool inside);
    void mouseUp();
    void keyDown(int key);
    void keyUp();

    DimsoModule& module_;
    detail::DimsoWidget* view_ = nullptr;
    std::shared_ptr<CDimsoUnit> unit_;
    std::string name_;
    std::string units_;
    std::string decimalPlaces_;
    std::string title_;
    std::string fileTag_;
    bool autoSize_ = true;
    bool enableConvert_ = true;
    bool enableOK_ = false;
    bool enableInput_ = true;
    int alignment_ = 0;
    int controlStyle_ = 0;
    int backStyle_ = 1;
    OleColor backColor_;
    OleColor foreColor_;
    std::vector<std::shared_ptr<Attached>> attached_;
    bool pressed_ = false;
    bool converting_ = false;
    bool sizingPass_ = true;
    // Published only while attached windows are converted or told of a change.
    std::optional<std::string> oldText_;
    std::optional<std::string> newText_;
    DialogRunner dialogRunner_;
};

}  // namespace quella
