#pragma once
// The unit dialog: the user picks a unit of one quantity, part by part for a
// composite unit, and says whether the numbers shown in it are to be converted.
// It edits a unit object of its own, which starts as a copy of the caller's unit;
// the caller reads it back when the dialog ends with Set Units or Convert.

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "units/dimso.h"
#include "units/ui/dimso_module.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quella {

class CDimsoUnitDlg : public QDialog {
public:
    enum Result { SetUnits = 1, Cancel = 2, Convert = 3 };
    static constexpr int kRows = 6;

    // `anchor`: the window under which the dialog opens. The dialog has no owner:
    // it is modal over the active window.
    CDimsoUnitDlg(QWidget* anchor, DimsoModule& module);
    ~CDimsoUnitDlg() override;

    // The unit being edited; nullptr when the server made none (then the dialog is
    // not shown).
    const std::shared_ptr<CDimsoUnit>& DialogUnit() const { return dialogUnit_; }
    void setTitle(const std::string& title) { title_ = title; }
    void setEnableConvert(bool on) { enableConvert_ = on; }
    void setEnableOK(bool on) { enableOK_ = on; }
    bool EnableConvert() const { return enableConvert_; }
    bool EnableOK() const { return enableOK_; }

    // Fills and lays out the dialog from the unit; exec() runs it first. Once only.
    void Prepare();
    int exec() override;
    void reject() override { done(Cancel); }

    // The parts, for tests and callers that look.
    QLabel* fromText() const { return fromText_; }
    QGroupBox* toBox() const { return toBox_; }
    QLabel* toLabel() const { return toLabel_; }
    QListWidget* unitList() const { return unitList_; }
    QLabel* partLabel(int row) const { return rows_[static_cast<std::size_t>(row - 1)].label; }  // rows 1 to 6
    QComboBox* partCombo(int row) const { return rows_[static_cast<std::size_t>(row - 1)].combo; }
    QPushButton* convertButton() const { return convert_; }
    QPushButton* setUnitsButton() const { return setUnits_; }
    QPushButton* cancelButton() const { return cancel_; }
    int RowsUsed() const { return static_cast<int>(partMap_.size()); }
    const std::vector<int>& PartMap() const { return partMap_; }

private:
    struct Row {
        QLabel* label = nullptr;
        QComboBox* combo = nullptr;
    };
    void PartChoice(int row, int unitIndex);
    void LayOut(QWidget* anchor);

    QWidget* anchor_;
    std::shared_ptr<CDimsoUnit> dialogUnit_;
    bool enableConvert_ = true;
    bool enableOK_ = false;
    std::string toCaption_;
    std::string title_;
    std::vector<int> partMap_;
    bool prepared_ = false;

    QLabel* fromLabel_ = nullptr;
    QLabel* fromText_ = nullptr;
    QGroupBox* toBox_ = nullptr;
    QLabel* toLabel_ = nullptr;
    QListWidget* unitList_ = nullptr;
    std::array<Row, kRows> rows_{};
    QPushButton* convert_ = nullptr;
    QPushButton* setUnits_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace quella
