#pragma once
// The edit control's property page: its "General" page edits no property.

#include <QDialog>

namespace quella {

class DimsoEdit;

class CDimsoEditPropPage : public QDialog {
public:
    explicit CDimsoEditPropPage(DimsoEdit& control, QWidget* parent = nullptr);
    DimsoEdit& control() const { return control_; }

private:
    DimsoEdit& control_;
};

}  // namespace quella
