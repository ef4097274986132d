#pragma once
// The selector's property page, as a dialog that edits one selector: quantity,
// unit (with the unit dialog behind "..."), decimals, dialog title, auto size,
// the two dialog buttons and the file tag. It reads the selector's properties
// when built and writes back the ones that changed on OK or Apply.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "units/dimso.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quella {

class CDimsoUnitDlg;
class Dimso;

class CDimsoPropPage : public QDialog {
public:
    explicit CDimsoPropPage(Dimso& control, QWidget* parent = nullptr);

    // Writes the changed values to the selector, in the page's exchange order.
    void Apply();

    // How the unit dialog runs (modally by default); tests answer for the user.
    void setDialogRunner(std::function<int(CDimsoUnitDlg&)> runner) { dialogRunner_ = std::move(runner); }

    // The page's parts.
    QComboBox* quantityBox() const { return quantity_; }
    QLineEdit* unitsBox() const { return units_; }
    QPushButton* unitsButton() const { return unitsButton_; }
    QLineEdit* decimalsBox() const { return decimals_; }
    QLineEdit* titleBox() const { return title_; }
    QCheckBox* autoSizeBox() const { return autoSize_; }
    QCheckBox* enableConvertBox() const { return enableConvert_; }
    QCheckBox* enableOKBox() const { return enableOK_; }
    QLineEdit* fileTagBox() const { return fileTag_; }

    // The commands.
    void QuantityChanged();
    void UnitsButton();

private:
    struct Values {
        std::string dimsoName, dimsoUnits, decimalPlaces, title, fileTag;
        bool autoSize = false, enableConvert = true, enableOK = false;
    };
    std::shared_ptr<CDimsoData> Data() const;
    Values Read() const;
    void Show(const Values& v);

    Dimso& control_;
    Values loaded_;
    std::function<int(CDimsoUnitDlg&)> dialogRunner_;
    QComboBox* quantity_ = nullptr;
    QLineEdit* units_ = nullptr;
    QPushButton* unitsButton_ = nullptr;
    QLineEdit* decimals_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* autoSize_ = nullptr;
    QCheckBox* enableConvert_ = nullptr;
    QCheckBox* enableOK_ = nullptr;
    QLineEdit* fileTag_ = nullptr;
};

}  // namespace quella
