#pragma once
// The common dialog component: open, save, colour, font and printer dialogs shown
// over a hidden owner form that is first sized for the dialog and centred over a
// window the caller names (or the screen), plus a folder browser that opens on a
// given folder. All dialogs go through the program's DialogService.
//
// Callers make one for a dialog, set the properties, call one Show method or
// BrowseForFolder, read the properties back and drop it.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/dialogs/dialog_service.h"

namespace quella {

// A cancelled dialog while CancelError is set, as the error the caller traps.
class CommonDialogCancelled : public std::runtime_error {
public:
    CommonDialogCancelled() : std::runtime_error("Cancel was selected.") {}
    static constexpr int kNumber = 32755;
    int number() const { return kNumber; }
};

class CDialog {
public:
    explicit CDialog(DialogService& dialogs);
    ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // The folder the user chose, or "" when cancelled. One trailing separator of
    // argSelPath is dropped before the browser opens on it.
    std::string BrowseForFolder(QWidget* argHwnd, const std::string& argSelPath, const std::string& argCaption);

    // 1 open, 2 save, 3 colour, 4 font, 5 printer, 6 help: shows that dialog at
    // once, without sizing or placing the owner form.
    void setAction(std::int16_t action);
    void setCancelError(bool on) { cancelError_ = on; }
    void setColor(std::int32_t c) { color_ = c; }
    std::int32_t Color() const { return color_; }
    void setCopies(std::int16_t n) { copies_ = n; }
    void setDefaultExt(const std::string& s) { defaultExt_ = s; }
    void setDialogTitle(const std::string& s) { dialogTitle_ = s; }
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& s) { fileName_ = s; }
    const std::string& FileTitle() const { return fileTitle_; }
    void setFileTitle(const std::string& s) { fileTitle_ = s; }
    const std::string& Filter() const { return filter_; }
    void setFilter(const std::string& s) { filter_ = s; }
    std::int16_t FilterIndex() const { return filterIndex_; }
    void setFilterIndex(std::int16_t i) { filterIndex_ = i; }
    std::int32_t Flags() const { return flags_; }
    void setFlags(std::int32_t f) { flags_ = f; }
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool b) { font_.bold = b; }
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool b) { font_.italic = b; }
    const std::string& FontName() const { return font_.name; }
    void setFontName(const std::string& s) { font_.name = s; }
    float FontSize() const { return font_.size; }
    void setFontSize(float s) { font_.size = s; }
    bool FontStrikeThru() const { return font_.strikeThrough; }
    void setFontStrikeThru(bool b) { font_.strikeThrough = b; }
    bool FontUnderLine() const { return font_.underline; }
    void setFontUnderLine(bool b) { font_.underline = b; }
    std::int16_t FromPage() const { return fromPage_; }
    void setFromPage(std::int16_t n) { fromPage_ = n; }
    std::int32_t hDC() const { return hDC_; }
    void setHDC(std::int32_t h) { hDC_ = h; }
    std::int16_t HelpCommand() const { return helpCommand_; }
    void setHelpCommand(std::int16_t c) { helpCommand_ = c; }
    const std::string& HelpFile() const { return helpFile_; }
    void setHelpFile(const std::string& s) { helpFile_ = s; }
    const std::string& HelpKey() const { return helpKey_; }
    void setHelpKey(const std::string& s) { helpKey_ = s; }
    const std::string& InitDir() const { return initDir_; }
    void setInitDir(const std::string& s) { initDir_ = s; }
    std::int16_t Max() const { return max_; }
    void setMax(std::int16_t n) { max_ = n; }
    std::int16_t MaxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(std::int16_t n) { maxFileSize_ = n; }
    std::int16_t Min() const { return min_; }
    void setMin(std::int16_t n) { min_ = n; }
    PageOrientation Orientation() const { return orientation_; }
    void setOrientation(PageOrientation o) { orientation_ = o; }
    // Written as a Boolean (any value but 0 is True), read back as -1 or 0.
    std::int16_t PrinterDefault() const { return printerDefault_ ? -1 : 0; }
    void setPrinterDefault(std::int16_t v) { printerDefault_ = v != 0; }
    std::int16_t ToPage() const { return toPage_; }
    void setToPage(std::int16_t n) { toPage_ = n; }
    // The window each dialog is centred over (and which then owns the hidden form);
    // none means the middle of the screen.
    void setHWndToCenterOver(QWidget* w) { centerOver_ = w; }

    // Each throws CommonDialogCancelled when cancelled while CancelError is set.
    void ShowColor();
    void ShowFont();
    void ShowHelp();
    void ShowOpen();
    void ShowPrinter();
    void ShowSave();

    // The hidden owner form, as the last preparation left it.
    QWidget* hiddenForm();

private:
    enum class Kind { Open, Save, Color, Font, Printer };
    void prepare(Kind kind);
    void runOpenSave(bool save);
    void runColor();
    void runFont();
    void runPrinter();
    void cancelled() const;

    DialogService& dialogs_;
    QPointer<QWidget> form_;  // may come to be owned by the window it is centred over
    QPointer<QWidget> centerOver_;
    bool cancelError_ = false;
    std::int32_t color_ = 0;
    std::int16_t copies_ = 1;
    std::string defaultExt_, dialogTitle_, fileName_, fileTitle_, filter_;
    std::int16_t filterIndex_ = 0;
    std::int32_t flags_ = 0;
    FontChoice font_;
    std::int16_t fromPage_ = 0, toPage_ = 0, min_ = 0, max_ = 0, maxFileSize_ = 260;
    std::int32_t hDC_ = 0;
    std::int16_t helpCommand_ = 0;
    std::string helpFile_, helpKey_, initDir_;
    PageOrientation orientation_ = PageOrientation::Portrait;
    bool printerDefault_ = true;
};

}  // namespace quella
