// quella-report: calculates a project file with quiet windows (or takes it as
// stored), composes its report and writes a PDF and a JSON dump of the pages.
// A test program, built with the tests and never installed.
//
//   quella-report PROJECT.qlw [--stored] [--pdf OUT.pdf] [--json OUT.json]
//                 [--si] [--paper letter|a4] [--settings QUELLA.ini]
//                 [--program-folder DIR] [--clock HH:MM] [--png-page N --png OUT.png]
//   quella-report OUT.qlw --make-fixture    writes the tests' hand-built tree with
//                                           a fire pump (and its PIPE.DAT beside it)
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "calculation/core/calculate_command.h"
#include "engine/engine.h"
#include "engine/headless_run.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "platform/pagecanvas/qt/page_render.h"
#include "platform/pictures/picture_file.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "reports/compose_report.h"
#include "reports/report_test_support.h"
#include "settings/ini_file_handler.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

using namespace quella;

namespace {

// Answers the composer's questions to its host without a window: the clock can be pinned, so that
// two runs print the same time, and the inputs-changed warning goes to stderr, where it cannot
// hold up a script.
class ToolHost final : public ReportHost {
public:
    std::optional<ReportClock> fixed;
    ReportClock Now() const override { return fixed ? *fixed : ReportHost::Now(); }
    // Bytes from which no size can be read give an empty result, not a size of 0 by 0.
    std::optional<PictureSize> PictureSizeOfData(const std::string& bytes) const override
    {
        const std::optional<QSize> size = PictureSizeFromBytes(bytes);
        if (!size) return std::nullopt;
        return PictureSize{size->width(), size->height()};
    }
    void ShowInputsChangedWarning(const std::string& text, const std::string&) override
    {
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    }
};

// Returns 2 so that main can end with it directly; a project that cannot be read, or a failed
// fixture, ends with 1, and a script can tell the two apart.
int Usage()
{
    std::fprintf(stderr,
                 "usage: quella-report PROJECT.qlw [--stored] [--pdf OUT.pdf] [--json OUT.json] [--si]\n"
                 "       [--paper letter|a4] [--settings QUELLA.ini] [--program-folder DIR] [--clock HH:MM]\n"
                 "       [--png-page N --png OUT.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    // Taken only as the second of exactly two arguments. It is handled before the option loop,
    // which would answer it with the usage text.
    if (argc == 3 && std::string(argv[2]) == "--make-fixture") {
        Project p;
        ProgramState state;
        const std::filesystem::path out = argv[1];
        std::vector<std::string> messages;
        // A bare file name such as OUT.qlw has an empty parent path, so the current folder stands
        // in for it.
        const bool ok = testing::MakeCalculatedReportProject(
            p, state, out.parent_path().empty() ? "." : out.parent_path(), 6, 10, nullptr, &messages);
        for (const std::string& m : messages) std::fprintf(stderr, "calculation: %s\n", m.c_str());
        // Cleared before the write: a project saved with its inputs marked as changed reopens
        // without its run.
        state.InputsChanged = 0;
        QuietMessageSink sink;
        // After a failed calculation the write is not tried, so no project file comes from it.
        if (!ok || !WriteProjectFile(p, state, out, sink)) return 1;
        return 0;
    }
    std::string project = argv[1], pdf, json, settings, paper = "letter", png;
    std::filesystem::path programFolder = QUELLA_SOURCE_DATA_DIR;
    bool stored = false, si = false;
    int pngPage = 1;
    ToolHost host;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i past the value, so the loop doesn't take it for an option. After the last
        // argument it gives an empty string, which for --pdf, --json, --png and --settings is the
        // same as leaving the option out.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--stored")
            stored = true;
        else if (a == "--si")
            si = true;
        else if (a == "--pdf")
            pdf = next();
        else if (a == "--json")
            json = next();
        else if (a == "--png")
            png = next();
        else if (a == "--png-page")
            pngPage = std::atoi(next().c_str());
        else if (a == "--paper")
            paper = next();
        else if (a == "--settings")
            settings = next();
        else if (a == "--program-folder")
            programFolder = next();
        else if (a == "--clock") {
            const std::string t = next();
            const auto colon = t.find(':');
            if (colon == std::string::npos) return Usage();
            // Starts from the real clock and replaces only the hour and the minute: 09:30 splits
            // at index 2 into 9 and 30, and the date stays today's.
            ReportClock c = ReportHost().Now();
            c.hour = std::atoi(t.substr(0, colon).c_str());
            c.minute = std::atoi(t.substr(colon + 1).c_str());
            host.fixed = c;
        } else
            return Usage();
    }
    // Checked here so that the page setup below can take whatever is not a4 as letter.
    if (paper != "letter" && paper != "a4") return Usage();

    // Qt needs its application object before fonts are used or text is painted. It comes after the
    // options, so a usage error ends without starting it.
    QApplication app(argc, argv);
    Project p;
    ProgramState state;
    QuietMessageSink sink;
    if (!ReadProjectFile(p, state, project, sink)) {
        std::fprintf(stderr, "cannot read %s\n", project.c_str());
        return 1;
    }
    // The calculation runs in unit system 0 whatever the file holds; --si is applied only after it
    // and so changes the printed units, not the run.
    state.UnitSystem = 0;
    ReportSession session;
    session.ProjectFilePath = project;
    session.ProgramFolder = programFolder;
    if (stored) {
        // The project file serves as its own working copy, and the session is not marked as
        // calculated.
        session.WorkingCopyPath = project;
    } else {
        testing::HeadlessLinks links;
        Engine engine(p, state, links.links(), programFolder);
        testing::RunCalculateCommand(engine, state, links.progress);
        for (const std::string& m : links.messages.texts) std::fprintf(stderr, "calculation: %s\n", m.c_str());
        // A failed calculation is reported but doesn't end the tool: the pages are still composed
        // from the tables as the run left them.
        if (state.CalculationError != 0) std::fprintf(stderr, "the calculation failed; reporting what it left\n");
        session.CalculatedThisSession = true;
        // Read while the engine exists, since it ends with this block; the session carries the
        // figure on to the composer.
        session.InflowSupplyPressure = calc::GivenInflowPressure(engine.solver());
    }
    state.UnitSystem = si ? 1 : 0;

    INIFileHandler ini;
    ReportOptions options;
    if (!settings.empty()) {
        ini.SetAppProfileFileName(settings);
        options = ReadReportOptions(ini);
    }
    auto server = DimsoServer::Create(programFolder);
    auto data = server->NewConnection()->FindDimsoData((programFolder / "DIMSO.UNT").string(), true);
    DimsoReportUnits units(server, data);

    // One set of fonts serves the metrics, the PDF and the PNG, so text is drawn with the fonts it
    // was measured with.
    pagecanvas::PageFonts fonts;
    if (!fonts.HasLiberationSans()) std::fprintf(stderr, "note: Liberation Sans not found; metrics differ\n");
    pagecanvas::QtTextMetrics metrics(fonts);
    const auto setup = paper == "a4" ? pagecanvas::PageSetup::A4() : pagecanvas::PageSetup::Letter();
    // Times the composing alone, without the calculation before it or the writing of files after
    // it.
    const auto start = std::chrono::steady_clock::now();
    const pagecanvas::Document doc = ComposeReport(p, state, session, options, setup, host, metrics, units);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d pages, composed in %.1f ms\n", doc.PageCount(), ms);
    for (const auto& b : doc.bookmarks) std::printf("  %s: page %d\n", b.title.c_str(), b.page);

    if (!json.empty()) {
        std::ofstream out(json, std::ios::binary);
        out << doc.ToJson();
        if (!out) return 1;
    }
    if (!pdf.empty() && !pagecanvas::exportPdf(doc, QString::fromStdString(pdf), fonts)) {
        std::fprintf(stderr, "cannot write %s\n", pdf.c_str());
        return 1;
    }
    if (!png.empty()) {
        // Letter paper at 150 dots per inch: 8.5 x 150 = 1275 wide and 11 x 150 = 1650 high.
        QImage image(1275, 1650, QImage::Format_RGB32);
        QPainter painter(&image);
        pagecanvas::renderPageInto(doc, pngPage, painter, QRectF(0, 0, 1275, 1650), fonts);
        // Ends the painting before the image is saved, while the painter still exists.
        painter.end();
        image.save(QString::fromStdString(png));
    }
    return 0;
}
