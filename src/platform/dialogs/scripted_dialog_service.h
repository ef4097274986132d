#pragma once
// A DialogService for tests: answers come from queues filled by the test, and
// every request is recorded in the order it was made. With an empty queue a
// message box answers with its first button and every other dialog is cancelled,
// so an unscripted box never blocks a test; the messages answered so are kept
// apart (unscriptedMessages), so a test can refuse them.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_service.h"

namespace quella {

class ScriptedDialogService : public DialogService {
public:
    using DialogService::DialogService;

    enum class Kind { Message, Input, Open, Save, Color, Font, Printer, Folder };

    // One recorded request; the fields that do not belong to its kind stay empty.
    struct Record {
        Kind kind = Kind::Message;
        std::string text;   // message text, input prompt, folder caption
        std::string title;  // box title / dialog title
        MsgButtons buttons = MsgButtons::OK;
        MessageIcon icon = MessageIcon::None;
        MsgDefault defaultButton = MsgDefault::First;
        std::string defaultText;  // input box default, file name, start folder, preselected printer
        std::string filter;
        std::string initialDir;
        std::int32_t flags = 0;
    };

    // Scripting.
    void queueMessage(MsgResult answer) { messages_.push_back(answer); }
    void queueInput(const std::string& text) { inputs_.push_back(InputBoxResult{true, text}); }
    void queueInputCancel() { inputs_.push_back(InputBoxResult{}); }
    void queueFile(const std::string& path, int filterIndex = 1);
    void queueFileCancel() { files_.push_back(FileDialogResult{}); }
    // The next Open dialog is this one (a test that drives the real dialog with
    // its keys); it is recorded as every request is.
    void queueOpenDialog(std::function<FileDialogResult(const FileDialogRequest&)> dialog)
    {
        openDialogs_.push_back(std::move(dialog));
    }
    // The next Save dialog is this one, as queueOpenDialog's.
    void queueSaveDialog(std::function<FileDialogResult(const FileDialogRequest&)> dialog)
    {
        saveDialogs_.push_back(std::move(dialog));
    }
    void queueColor(ColorValue c) { colors_.push_back(ColorDialogResult{true, c}); }
    void queueColorCancel() { colors_.push_back(ColorDialogResult{}); }
    void queueFont(const FontChoice& f) { fonts_.push_back(FontDialogResult{true, f}); }
    void queueFontCancel() { fonts_.push_back(FontDialogResult{}); }
    void queuePrinter(const PrintDialogResult& r) { printers_.push_back(r); }
    void queueFolder(const std::string& path) { folders_.push_back(path); }

    // Reading back.
    const std::vector<Record>& records() const { return records_; }
    std::vector<std::string> messageTexts() const;
    const Record& last() const { return records_.back(); }
    void clearRecords() { records_.clear(); }
    // True when every queued answer was used.
    bool allAnswersUsed() const;
    // The message boxes that found no queued answer and took their first button,
    // in order; clearRecords leaves them.
    const std::vector<Record>& unscriptedMessages() const { return unscripted_; }
    // Every message box shown, in order; clearRecords leaves them.
    const std::vector<Record>& messagesShown() const { return shown_; }
    // The other dialogs (input, file, colour, font, printer, folder) that found
    // no queued answer and were cancelled, in order; clearRecords leaves them.
    const std::vector<Record>& unscriptedDialogs() const { return unscriptedDialogs_; }
    // The queued answers no dialog asked for, one text each ("message answer", "file …").
    std::vector<std::string> unusedAnswers() const;
    // Runs as each message box is shown, so a test can see what stands at that moment.
    std::function<void(const Record&)> onMessage;

    MsgResult showMessage(const MessageBoxRequest& request) override;
    InputBoxResult showInput(const InputBoxRequest& request) override;
    FileDialogResult showOpen(const FileDialogRequest& request) override;
    FileDialogResult showSave(const FileDialogRequest& request) override;
    ColorDialogResult showColor(const ColorDialogRequest& request) override;
    FontDialogResult showFont(const FontDialogRequest& request) override;
    PrintDialogResult showPrinter(const PrintDialogRequest& request) override;
    std::string browseForFolder(const FolderDialogRequest& request) override;

private:
    static Record fileRecord(Kind kind, const FileDialogRequest& request);
    FileDialogResult nextFile(Kind kind, const FileDialogRequest& request);

    std::deque<MsgResult> messages_;
    std::deque<InputBoxResult> inputs_;
    std::deque<FileDialogResult> files_;
    std::deque<std::function<FileDialogResult(const FileDialogRequest&)>> openDialogs_;
    std::deque<std::function<FileDialogResult(const FileDialogRequest&)>> saveDialogs_;
    std::deque<ColorDialogResult> colors_;
    std::deque<FontDialogResult> fonts_;
    std::deque<PrintDialogResult> printers_;
    std::deque<std::string> folders_;
    std::vector<Record> records_;
    std::vector<Record> shown_;
    std::vector<Record> unscripted_;
    std::vector<Record> unscriptedDialogs_;
};

// What kind of dialog a record stands for, in words ("file open dialog").
std::string KindName(ScriptedDialogService::Kind kind);

// The first button of a set: what Enter on an unscripted box would give.
MsgResult firstButtonOf(MsgButtons buttons);

}  // namespace quella
