#pragma once
// The "Valid Range" box of the numeric edit control: one line telling the range
// of values the control accepts, and OK. It widens itself to fit the line.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace quella {

class CValidRangeDlg : public QDialog {
public:
    CValidRangeDlg(QWidget* owner, std::string message);

    const std::string& Message() const { return message_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QPushButton* okButton() const { return ok_; }

    // Sizes the box to the message and sets it; exec() runs it first. Once only.
    void Prepare();
    int exec() override;

private:
    std::string message_;
    QLabel* messageLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool prepared_ = false;
};

}  // namespace quella
