/*
 * Asks the user for a target file, turns the page range into PDF bytes in memory and hands them to
 * a writer callback. Whatever happens comes back as one PdfFilePrint value, from which
 * PdfFileFailureText builds the message.
 */
#include "reports/windows/pdf_file_print.h"

#include <QByteArray>

#include <filesystem>

#include "platform/pagecanvas/qt/page_render.h"
#include "project/recordio.h"

namespace quella {

PdfFilePrint PrintToPdfFile(DialogService& dialogs, QWidget* owner, const std::string& projectFilePath,
                            const pagecanvas::Document& doc, int first, int last, int copies,
                            const pagecanvas::PageFonts& fonts, const FileWriter& writer)
{
    const std::filesystem::path project(projectFilePath);
    // A project at jobs/tower.dat offers tower.pdf in jobs; an empty path has an empty stem and
    // offers Untitled.pdf.
    std::string stem = project.stem().string();
    if (stem.empty()) stem = "Untitled";
    FileDialogRequest r;
    r.title = PdfPrinterName;
    r.initialDir = project.parent_path().string();
    r.fileName = stem + ".pdf";
    r.filter = PdfFileFilter;
    r.defaultExt = "pdf";
    r.flags = FileFlags::OverwritePrompt | FileFlags::HideReadOnly | FileFlags::PathMustExist;
    r.owner = owner;
    const FileDialogResult chosen = dialogs.showSave(r);
    PdfFilePrint out;
    // The outcome is still its default, Cancelled, and the path is empty.
    if (!chosen.accepted || chosen.fileName.empty()) return out;
    out.path = chosen.fileName;
    QByteArray bytes;
    // The bytes are complete before the writer is called, so pages that cannot be rendered leave a
    // file already at the path untouched.
    if (!pagecanvas::pdfBytes(doc, first, last, copies, fonts, bytes)) {
        out.outcome = PdfFilePrint::Outcome::Failed;
        out.reason = "The pages could not be made into a PDF document.";
        return out;
    }
    // A chosen file that is a link stays one: the file it leads to gets the
    // pages, as a project saved through a link does.
    const FileResult written = writer(out.path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    out.outcome = written.ok ? PdfFilePrint::Outcome::Written : PdfFilePrint::Outcome::Failed;
    out.reason = written.ok ? std::string() : written.message;
    return out;
}

std::string PdfFileFailureText(const PdfFilePrint& failed)
{
    return "The report could not be written to " + failed.path + "." +
           (failed.reason.empty() ? std::string() : "\n" + failed.reason);
}

}  // namespace quella
