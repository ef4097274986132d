#pragma once
// The DialogService the program uses: Qt's message box and common dialogs.

#include <QString>

#include "platform/dialogs/dialog_service.h"

namespace quella {

class QtDialogService : public DialogService {
public:
    using DialogService::DialogService;

    MsgResult showMessage(const MessageBoxRequest& request) override;
    InputBoxResult showInput(const InputBoxRequest& request) override;
    FileDialogResult showOpen(const FileDialogRequest& request) override;
    FileDialogResult showSave(const FileDialogRequest& request) override;
    ColorDialogResult showColor(const ColorDialogRequest& request) override;
    FontDialogResult showFont(const FontDialogRequest& request) override;
    PrintDialogResult showPrinter(const PrintDialogRequest& request) override;
    std::string browseForFolder(const FolderDialogRequest& request) override;
};

// "Text|*.txt;*.log|All|*.*" as Qt's ";;"-separated name filters:
// "Text (*.txt *.log);;All (*.*)". An empty filter gives an empty text.
QString toQtNameFilters(const std::string& filter);

}  // namespace quella
