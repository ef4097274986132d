/*
 * Plays back prepared dialog answers in place of real dialogs and keeps a log of what was asked. A
 * request is turned into a Record and logged, then the front answer of the matching queue is
 * popped and returned. When that queue is empty, the record is also copied to a list of unscripted
 * requests and a fallback result is built, partly from the request itself. The queues are
 * independent, so a test fixes the order of answers within a queue but not between, say, colours
 * and fonts. Answers must be queued before the code under test asks, as nothing here waits.
 */
#include "platform/dialogs/scripted_dialog_service.h"

#include <filesystem>

namespace quella {

MsgResult firstButtonOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel: return MsgResult::OK;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    }
    // Reached only by a value that is none of the enumerators above, such as one cast from an
    // integer.
    return MsgResult::OK;
}

// Builds an accepted result as if the user had picked this one file; the disk is not consulted, so
// the path need not exist. "/tmp/a.txt" gives the title "a.txt" and a one-element fileNames.
void ScriptedDialogService::queueFile(const std::string& path, int filterIndex)
{
    FileDialogResult r;
    r.accepted = true;
    r.fileName = path;
    r.fileTitle = std::filesystem::path(path).filename().string();
    r.fileNames = {path};
    r.filterIndex = filterIndex;
    files_.push_back(r);
}

// Filters records_, so clearRecords empties this list too, unlike messagesShown.
std::vector<std::string> ScriptedDialogService::messageTexts() const
{
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.kind == Kind::Message) out.push_back(r.text);
    return out;
}

// A queue added to the class must be tested here and listed in unusedAnswers, or its leftovers go
// unnoticed.
bool ScriptedDialogService::allAnswersUsed() const
{
    return messages_.empty() && inputs_.empty() && files_.empty() && openDialogs_.empty() && saveDialogs_.empty() &&
           colors_.empty() && fonts_.empty() && printers_.empty() && folders_.empty();
}

std::string KindName(ScriptedDialogService::Kind kind)
{
    using K = ScriptedDialogService::Kind;
    switch (kind) {
    case K::Message: return "message box";
    case K::Input: return "input box";
    case K::Open: return "file open dialog";
    case K::Save: return "file save dialog";
    case K::Color: return "colour dialog";
    case K::Font: return "font dialog";
    case K::Printer: return "print dialog";
    case K::Folder: return "folder dialog";
    }
    return "dialog";
}

// Grouped by queue, not by the order the test queued them; nothing is consumed. Queues whose
// entries have no text to quote give one fixed phrase per entry.
std::vector<std::string> ScriptedDialogService::unusedAnswers() const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < messages_.size(); ++i) out.push_back("message box answer");
    for (const auto& r : inputs_) out.push_back("input box answer \"" + r.text + "\"");
    for (const auto& r : files_) out.push_back("file dialog answer \"" + r.fileName + "\"");
    for (std::size_t i = 0; i < openDialogs_.size(); ++i) out.push_back("Open dialog");
    for (std::size_t i = 0; i < saveDialogs_.size(); ++i) out.push_back("Save dialog");
    for (std::size_t i = 0; i < colors_.size(); ++i) out.push_back("colour dialog answer");
    for (std::size_t i = 0; i < fonts_.size(); ++i) out.push_back("font dialog answer");
    for (const auto& r : printers_) out.push_back("print dialog answer \"" + r.printerName + "\"");
    for (const auto& r : folders_) out.push_back("folder dialog answer \"" + r + "\"");
    return out;
}

MsgResult ScriptedDialogService::showMessage(const MessageBoxRequest& request)
{
    Record rec;
    rec.kind = Kind::Message;
    rec.text = request.text;
    rec.title = request.title;
    rec.buttons = request.buttons;
    rec.icon = request.icon;
    rec.defaultButton = request.defaultButton;
    records_.push_back(rec);
    shown_.push_back(rec);
    // Runs before the queue is looked at, so the callback can still queue the answer for this very
    // box. It gets the local record, which stays valid even if the callback clears the records.
    if (onMessage) onMessage(rec);
    if (messages_.empty()) {
        unscripted_.push_back(rec);
        return firstButtonOf(request.buttons);
    }
    // Copied out first, because pop_front destroys the element front refers to.
    MsgResult r = messages_.front();
    messages_.pop_front();
    return r;
}

InputBoxResult ScriptedDialogService::showInput(const InputBoxRequest& request)
{
    Record rec;
    rec.kind = Kind::Input;
    rec.text = request.prompt;
    rec.title = request.title;
    rec.defaultText = request.defaultText;
    records_.push_back(rec);
    if (inputs_.empty()) {
        unscriptedDialogs_.push_back(rec);
        // The request's default text is not handed back; it is kept only in the record.
        return {};
    }
    InputBoxResult r = inputs_.front();
    inputs_.pop_front();
    return r;
}

ScriptedDialogService::Record ScriptedDialogService::fileRecord(Kind kind, const FileDialogRequest& request)
{
    Record rec;
    rec.kind = kind;
    rec.title = request.title;
    rec.defaultText = request.fileName;
    rec.filter = request.filter;
    rec.initialDir = request.initialDir;
    rec.flags = request.flags;
    return rec;
}

// Open and Save requests draw on the same files_ queue, so a file queued for a Save is taken by an
// Open that comes first.
FileDialogResult ScriptedDialogService::nextFile(Kind kind, const FileDialogRequest& request)
{
    const Record rec = fileRecord(kind, request);
    records_.push_back(rec);
    if (files_.empty()) {
        unscriptedDialogs_.push_back(rec);
        FileDialogResult cancelled;
        // The caller's own filter choice survives the cancel.
        cancelled.filterIndex = request.filterIndex;
        return cancelled;
    }
    FileDialogResult r = files_.front();
    files_.pop_front();
    return r;
}

FileDialogResult ScriptedDialogService::showOpen(const FileDialogRequest& request)
{
    // A queued dialog goes before any answer in files_, whichever was queued first.
    if (!openDialogs_.empty()) {
        auto dialog = std::move(openDialogs_.front());
        // Popped before it is called, so an Open request made from inside the dialog gets the next
        // entry, not this one again.
        openDialogs_.pop_front();
        records_.push_back(fileRecord(Kind::Open, request));
        return dialog(request);
    }
    return nextFile(Kind::Open, request);
}

FileDialogResult ScriptedDialogService::showSave(const FileDialogRequest& request)
{
    // Works as in showOpen, but from its own queue, so a dialog queued for Open is never run for a
    // Save.
    if (!saveDialogs_.empty()) {
        auto dialog = std::move(saveDialogs_.front());
        saveDialogs_.pop_front();
        records_.push_back(fileRecord(Kind::Save, request));
        return dialog(request);
    }
    return nextFile(Kind::Save, request);
}

ColorDialogResult ScriptedDialogService::showColor(const ColorDialogRequest& request)
{
    Record rec;
    rec.kind = Kind::Color;
    rec.title = request.title;
    rec.flags = request.flags;
    records_.push_back(rec);
    if (colors_.empty()) {
        unscriptedDialogs_.push_back(rec);
        // Not accepted, with the requested colour unchanged, so a caller that reads the colour
        // anyway finds the one it passed in.
        return ColorDialogResult{false, request.color};
    }
    ColorDialogResult r = colors_.front();
    colors_.pop_front();
    return r;
}

FontDialogResult ScriptedDialogService::showFont(const FontDialogRequest& request)
{
    Record rec;
    rec.kind = Kind::Font;
    rec.title = request.title;
    // Only the font's name is recorded; the rest of the requested font is not.
    rec.defaultText = request.font.name;
    rec.flags = request.flags;
    records_.push_back(rec);
    if (fonts_.empty()) {
        unscriptedDialogs_.push_back(rec);
        return FontDialogResult{false, request.font};
    }
    FontDialogResult r = fonts_.front();
    fonts_.pop_front();
    return r;
}

PrintDialogResult ScriptedDialogService::showPrinter(const PrintDialogRequest& request)
{
    Record rec;
    rec.kind = Kind::Printer;
    rec.title = request.title;
    rec.defaultText = request.printerName;
    rec.flags = request.flags;
    records_.push_back(rec);
    if (printers_.empty()) {
        unscriptedDialogs_.push_back(rec);
        // The page range, copies, orientation and flags go back as requested; the printer name is
        // not copied from the request.
        PrintDialogResult cancelled;
        cancelled.copies = request.copies;
        cancelled.fromPage = request.fromPage;
        cancelled.toPage = request.toPage;
        cancelled.orientation = request.orientation;
        cancelled.flags = request.flags;
        return cancelled;
    }
    PrintDialogResult r = printers_.front();
    printers_.pop_front();
    return r;
}

std::string ScriptedDialogService::browseForFolder(const FolderDialogRequest& request)
{
    Record rec;
    rec.kind = Kind::Folder;
    // The caption is stored as text, and title stays empty, so look for it there when checking
    // records.
    rec.text = request.caption;
    rec.defaultText = request.startPath;
    records_.push_back(rec);
    if (folders_.empty()) {
        unscriptedDialogs_.push_back(rec);
        // The result is a bare string with no accepted flag, so an empty path is what tells the
        // caller of a cancel. Queueing an empty path gives the same result without counting as
        // unscripted.
        return {};
    }
    std::string r = folders_.front();
    folders_.pop_front();
    return r;
}

}  // namespace quella
