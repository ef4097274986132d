#include "app/windows/recovery_dialog.h"

#include "project/recovery.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quella {

RecoveryChoice AskRecoveryChoice(QWidget* owner, const std::string& caption)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QString::fromUtf8(TempFileDialogText));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < 3; ++i) {
        QString label = QString::fromUtf8(TempFileChoiceTexts[i]);
        if (i < 2) label += QLatin1Char('\n') + QString::fromUtf8(TempFileChoiceMoreTexts[i]);
        auto* option = new QRadioButton(label);
        group->addButton(option, i);
        layout->addWidget(option);
    }
    group->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Closing the box without OK opens nothing.
    if (dialog.exec() != QDialog::Accepted) return RecoveryChoice::DoNotOpen;
    return static_cast<RecoveryChoice>(group->checkedId());
}

}  // namespace quella
