#pragma once
// The one way the windows show message boxes and the common dialogs.
// Windows and components take a DialogService& ; the program hands them the Qt
// implementation (qt_dialog_service.h), tests hand them ScriptedDialogService
// (scripted_dialog_service.h), which answers from a queue and records every request.
//
// Values keep the meanings the windows are written with: message box button sets,
// icons and results as numbers, common dialog flag bits, colours as
// red + 256*green + 65536*blue. A cancelled dialog is a normal result
// (accepted == false), never an exception.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "project/messagesink.h"

class QWidget;

namespace quella {

// Button sets of a message box (the values callers combine with an icon).
enum class MsgButtons : int {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
};

// Which button is the default (Enter) one.
enum class MsgDefault : int {
    First = 0,
    Second = 256,
    Third = 512,
};

enum class MsgResult : int {
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// Colours as the settings and the windows store them: red + 256*green + 65536*blue.
using ColorValue = std::int32_t;

// Flag bits of the file dialogs.
namespace FileFlags {
constexpr std::int32_t ReadOnly = 0x1;
constexpr std::int32_t OverwritePrompt = 0x2;
constexpr std::int32_t HideReadOnly = 0x4;
constexpr std::int32_t NoChangeDir = 0x8;
constexpr std::int32_t ShowHelp = 0x10;
constexpr std::int32_t AllowMultiselect = 0x200;
constexpr std::int32_t ExtensionDifferent = 0x400;
constexpr std::int32_t PathMustExist = 0x800;
constexpr std::int32_t FileMustExist = 0x1000;
constexpr std::int32_t CreatePrompt = 0x2000;
constexpr std::int32_t Explorer = 0x80000;
constexpr std::int32_t LongNames = 0x200000;
}  // namespace FileFlags

// Flag bits of the colour dialog.
namespace ColorFlags {
constexpr std::int32_t RGBInit = 0x1;
constexpr std::int32_t FullOpen = 0x2;
constexpr std::int32_t PreventFullOpen = 0x4;
constexpr std::int32_t ShowHelp = 0x8;
}  // namespace ColorFlags

// Flag bits of the font dialog.
namespace FontFlags {
constexpr std::int32_t ScreenFonts = 0x1;
constexpr std::int32_t PrinterFonts = 0x2;
constexpr std::int32_t Both = 0x3;
constexpr std::int32_t ShowHelp = 0x4;
constexpr std::int32_t Effects = 0x100;
constexpr std::int32_t ForceFontExist = 0x10000;
}  // namespace FontFlags

// Flag bits of the print dialog.
namespace PrintFlags {
constexpr std::int32_t AllPages = 0x0;
constexpr std::int32_t Selection = 0x1;
constexpr std::int32_t PageNums = 0x2;
constexpr std::int32_t NoSelection = 0x4;
constexpr std::int32_t NoPageNums = 0x8;
constexpr std::int32_t PrintSetup = 0x40;
constexpr std::int32_t ReturnDC = 0x100;
constexpr std::int32_t HidePrintToFile = 0x100000;
}  // namespace PrintFlags

struct MessageBoxRequest {
    std::string text;
    MsgButtons buttons = MsgButtons::OK;
    MessageIcon icon = MessageIcon::None;
    MsgDefault defaultButton = MsgDefault::First;
    std::string title;  // already resolved: empty given titles become the program title
    QWidget* owner = nullptr;
};

// Open and Save. Filter is "Description|pattern;pattern|Description|pattern...".
// FilterIndex is 1-based.
struct FileDialogRequest {
    std::string title;
    std::string initialDir;
    std::string fileName;
    std::string filter;
    int filterIndex = 1;
    std::string defaultExt;
    std::int32_t flags = 0;
    QWidget* owner = nullptr;
};

struct FileDialogResult {
    bool accepted = false;
    std::string fileName;                // full path of the (first) chosen file
    std::string fileTitle;               // the name part alone
    std::vector<std::string> fileNames;  // every chosen file (multi-select), full paths
    int filterIndex = 1;
    std::int32_t flags = 0;  // flags as returned (ReadOnly, ExtensionDifferent)
};

struct ColorDialogRequest {
    std::string title;
    ColorValue color = 0;
    std::int32_t flags = 0;
    QWidget* owner = nullptr;
};

struct ColorDialogResult {
    bool accepted = false;
    ColorValue color = 0;
};

struct FontChoice {
    std::string name = "MS Sans Serif";
    float size = 8.25f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThrough = false;
    ColorValue color = 0;
};

struct FontDialogRequest {
    std::string title;
    FontChoice font;
    std::int32_t flags = 0;
    int minSize = 0;  // 0: no limit
    int maxSize = 0;
    QWidget* owner = nullptr;
};

struct FontDialogResult {
    bool accepted = false;
    FontChoice font;
};

enum class PageOrientation : int { Portrait = 1, Landscape = 2 };

// The printer every machine has: the pages go into a PDF file the user names.
// The set-up form lists it after the installed printers.
inline constexpr const char* PdfPrinterName = "Print to PDF file";

struct PrintDialogRequest {
    std::string title;
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
    PageOrientation orientation = PageOrientation::Portrait;
    bool printerDefault = true;
    std::int32_t flags = 0;   // PrintFlags::PrintSetup shows the set-up form ("Print Setup")
    std::string printerName;  // preselected printer; "" the default one
    std::string paperName;    // preselected paper ("Letter", "A4", ...); "" the printer's default
    QWidget* owner = nullptr;
};

struct PrintDialogResult {
    bool accepted = false;
    std::string printerName;
    std::string paperName;
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
    PageOrientation orientation = PageOrientation::Portrait;
    std::int32_t flags = 0;
};

struct FolderDialogRequest {
    std::string caption;    // the text shown above the folder tree
    std::string startPath;  // preselected folder
    QWidget* owner = nullptr;
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;  // already resolved, as for message boxes
    std::string defaultText;
    QWidget* owner = nullptr;
};

struct InputBoxResult {
    bool accepted = false;
    std::string text;  // empty when cancelled
};

class DialogService {
public:
    explicit DialogService(std::string programTitle = "QUELLA") : programTitle_(std::move(programTitle)) {}
    virtual ~DialogService() = default;
    DialogService(const DialogService&) = delete;
    DialogService& operator=(const DialogService&) = delete;

    // The caption of every box that names none.
    const std::string& programTitle() const { return programTitle_; }
    void setProgramTitle(std::string title) { programTitle_ = std::move(title); }

    // MsgBox as the windows call it; an empty title means the program title.
    MsgResult msgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK, MessageIcon icon = MessageIcon::None,
                     const std::string& title = {}, MsgDefault defaultButton = MsgDefault::First,
                     QWidget* owner = nullptr)
    {
        MessageBoxRequest r;
        r.text = text;
        r.buttons = buttons;
        r.icon = icon;
        r.defaultButton = defaultButton;
        r.title = title.empty() ? programTitle_ : title;
        r.owner = owner;
        return showMessage(r);
    }

    // A message of the project layer: its text, title and icon with an OK button.
    MsgResult msgBox(const UserMessage& m, QWidget* owner = nullptr)
    {
        return msgBox(m.text, MsgButtons::OK, m.icon, m.title, MsgDefault::First, owner);
    }

    // InputBox; an empty title means the program title.
    InputBoxResult inputBox(const std::string& prompt, const std::string& title = {},
                            const std::string& defaultText = {}, QWidget* owner = nullptr)
    {
        InputBoxRequest r;
        r.prompt = prompt;
        r.title = title.empty() ? programTitle_ : title;
        r.defaultText = defaultText;
        r.owner = owner;
        return showInput(r);
    }

    virtual MsgResult showMessage(const MessageBoxRequest& request) = 0;
    virtual InputBoxResult showInput(const InputBoxRequest& request) = 0;
    virtual FileDialogResult showOpen(const FileDialogRequest& request) = 0;
    virtual FileDialogResult showSave(const FileDialogRequest& request) = 0;
    virtual ColorDialogResult showColor(const ColorDialogRequest& request) = 0;
    virtual FontDialogResult showFont(const FontDialogRequest& request) = 0;
    virtual PrintDialogResult showPrinter(const PrintDialogRequest& request) = 0;
    // The chosen folder's path, or an empty text when cancelled.
    virtual std::string browseForFolder(const FolderDialogRequest& request) = 0;

private:
    std::string programTitle_;
};

}  // namespace quella
