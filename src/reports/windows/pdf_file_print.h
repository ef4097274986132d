#pragma once
// "Print to PDF file", the printer every machine has: the pages go into a PDF
// file that the user names in the Save dialog, written beside the target and
// renamed into place, so an older file stays whole when the write fails.
#include <string>

#include "platform/dialogs/dialog_service.h"
#include "platform/files/safe_files.h"
#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/qt/page_fonts.h"

class QWidget;

namespace quella {

inline constexpr const char* PdfFileFilter = "PDF File|*.pdf";

struct PdfFilePrint {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::string path;    // the file chosen; empty when cancelled
    std::string reason;  // with Failed: why, in the writer's words
};

// The message of a failed print to a PDF file: the writer's reason on a line of its own.
std::string PdfFileFailureText(const PdfFilePrint& failed);

// The file is offered as the project's name with ".pdf" in the project's folder;
// writer writes the pages there (tests stand in to watch the write's steps).
PdfFilePrint PrintToPdfFile(DialogService& dialogs, QWidget* owner, const std::string& projectFilePath,
                            const pagecanvas::Document& doc, int first, int last, int copies,
                            const pagecanvas::PageFonts& fonts, const FileWriter& writer = WriteFileThroughOwnLinks);

// The set-up prints to a PDF file.
inline bool PrintsToPdfFile(const PrintDialogResult& setup) { return setup.printerName == PdfPrinterName; }

}  // namespace quella
