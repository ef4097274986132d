/*
 * Sets up everything a report window needs to run without a user. MakeProject comes first, as it
 * calculates the project and names the settings file; Options may then write that file, and
 * Context ties the members together for a ReportService. The links capture the fixture, so a
 * context is good only while its test runs. Dialog answers are queued in the scripted service
 * before the command that asks for them.
 */
#pragma once
// What the report window tests share: a calculated fixture project, a scripted
// dialog service, a settings file, and links whose print set-up answers from the
// script and whose printer writes a PDF into the fixture folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>

#include <fstream>
#include <memory>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "reports/report_test_support.h"
#include "reports/windows/report_service.h"

namespace quella::testing {

// Pages of a PDF as QPdfWriter writes them.
inline int PdfPageCount(const QString& path)
{
    QFile f(path);
    // No expected count is -1, so an unreadable file fails the comparison.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray b = f.readAll();
    // Requiring a separator after /Page keeps the page tree's /Type /Pages out of the count.
    return b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page ") + b.count("/Type /Page/") +
           b.count("/Type /Page>");
}

class ReportWindowFixture : public ::testing::Test {
protected:
    void MakeProject(int branches, int perBranch)
    {
        // Qt needs its application object before any widget is made.
        qtApp();
        ASSERT_TRUE(MakeCalculatedReportProject(project, state, folder.path, branches, perBranch));
        ini.SetAppProfileFileName(IniPath().string());
        session.ProjectFilePath = (folder.path / "Plant.qlw").string();
        session.ProjectOpen = true;
        session.CalculatedThisSession = true;
    }
    std::filesystem::path IniPath() const { return folder.path / "QUELLA.ini"; }
    std::filesystem::path PrintedPdf() const { return folder.path / "print.pdf"; }
    // Replaces the whole file, so sections written earlier are lost.
    void Options(const std::string& lines) { std::ofstream(IniPath()) << "[ReportOptions]\n" << lines; }
    ReportWindowsContext Context(std::shared_ptr<DimsoServer> units = nullptr, std::filesystem::path unitsFile = {})
    {
        ReportWindowsContext c{
            screen, dialogs, ini, project, state, session, std::move(units), std::move(unitsFile), folder.path, {}};
        c.links.printSetup = [this]() -> std::optional<PrintDialogResult> {
            PrintDialogRequest r;
            r.flags = PrintFlags::PrintSetup;
            const PrintDialogResult result = dialogs.showPrinter(r);
            if (!result.accepted) return std::nullopt;
            return result;
        };
        // The dialog's result is not applied here, so extra copies in the PDF come from the code
        // that prints. Each print goes to the same file.
        c.links.makePrinter = [this](const PrintDialogResult&) {
            ++printersMade;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(QString::fromStdString(PrintedPdf().string()));
            return p;
        };
        return c;
    }

    // Declared first, so it is destroyed after the other members.
    ReportFolder folder;
    Project project;
    ProgramState state;
    ProjectSession session;
    forms::Screen screen;
    ScriptedDialogService dialogs{"QUELLA"};
    INIFileHandler ini;
    int printersMade = 0;
};

}  // namespace quella::testing
