#pragma once
// Labels, frames, command and image buttons, check boxes and option buttons.
// Setting a check box's or option button's Value by code fires Click, as a
// user click does.

#include <string>

#include "platform/forms/control.h"
#include "platform/forms/textbox.h"

class QLabel;
class QGroupBox;
class QPushButton;
class QToolButton;
class QCheckBox;
class QRadioButton;
class QPixmap;

namespace quella::forms {

class Label : public Control {
public:
    Label(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::Label; }

    // An "&" marks the access key; "&&" shows one ampersand.
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    void setWordWrap(bool on);
    void setAutoSize(bool on);
    // false: the container shows through (BackStyle transparent).
    void setOpaque(bool on);
    void setBorder(bool on);
    // The control the access key moves the focus to.
    void setBuddy(Control& c);
    void copyFrom(const Control& other) override;

protected:
    bool clickFromMouse() const override { return true; }

private:
    void refresh();
    QLabel* label_;
    std::string caption_;
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = false;
    bool hasBuddy_ = false;
};

class Frame : public Control, public Container {
public:
    Frame(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::Frame; }
    QWidget* clientWidget() const override { return widget(); }
    Form* form() const override { return Control::form(); }

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    void setBorder(bool on);

protected:
    bool clickFromMouse() const override { return true; }

private:
    QGroupBox* box_;
    std::string caption_;
};

class CommandButton : public Control {
public:
    CommandButton(Container& parent, std::string name, int index = -1);
    ~CommandButton() override;
    ControlKind kind() const override { return ControlKind::CommandButton; }

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // Enter anywhere on the form clicks the default button, Esc the cancel button.
    bool Default() const;
    void setDefault(bool on);
    bool Cancel() const;
    void setCancel(bool on);
    void setPicture(const QPixmap& p);
    // Clicks the button as the user would (setting Value to True).
    void doClick();
    void copyFrom(const Control& other) override;

protected:
    bool applyChar(int charCode, QKeyEvent& original) override;
    bool enterGoesToDefault() const override { return false; }

private:
    QPushButton* button_;
    std::string caption_;
};

class ImageButton : public Control {
public:
    ImageButton(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::ImageButton; }
    void setPicture(const QPixmap& p);
    void setCaption(const std::string& c);
    bool Value() const;
    void setValue(bool down);
    void doClick();

private:
    QToolButton* button_;
};

class CheckBox : public Control {
public:
    CheckBox(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::CheckBox; }

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 unchecked, 1 checked, 2 grayed.
    int Value() const;
    // Fires Click when the value changes.
    void setValue(int v);
    void copyFrom(const Control& other) override;

private:
    QCheckBox* box_;
    std::string caption_;
    int settingByCode_ = 0;
};

class OptionButton : public Control {
public:
    OptionButton(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::OptionButton; }

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    bool Value() const;
    // True clears the other option buttons of the same container and fires Click
    // when the button was not already selected.
    void setValue(bool v);
    void copyFrom(const Control& other) override;

private:
    QRadioButton* button_;
    std::string caption_;
    int settingByCode_ = 0;
};

// The text a label shows for a caption: "&&" becomes "&", a single "&" goes.
std::string captionWithoutAccessKey(const std::string& caption);

}  // namespace quella::forms
