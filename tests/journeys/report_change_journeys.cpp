// The report after the designer changes an input, through the whole program:
// it prints the last calculation's figures whole, each output title noting
// that inputs may have changed, or, after a step that changed the network,
// no figures at all. Saved after the change and reopened, the file's one copy
// of the inputs is no run's, and the report is that of a project to calculate
// again. With automatic peaking the group named is the group whose rows follow.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"

#include "installed_dependency.h"

#include "platform/pagecanvas/qt/page_view.h"
#include "project/numbers.h"
#include "reports/report_context.h"
#include "reports/report_sections.h"
#include "reports/report_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// Three branch lines of six heads in groups A, B and C, the lowest numbered
// heads in A; peaking keeps line C, the most demanding.
const char* const kPeakGroup = "C";

// The output tables whose rows come from the calculation alone: none of the
// changes below touches what they print.
const char* const kOutputTitles[] = {"Peak Node Groupings Output Data", "Peak Pipe Output Data",
                                     "Peak Sprinkler Output Data"};
// Besides, the input tables of the network the run was found on.
const char* const kRunTitles[] = {"Node Input Data", "Pipe Input Data", "Peak Node Groupings Output Data",
                                  "Peak Pipe Output Data", "Peak Sprinkler Output Data"};
// The graph page's demand point and the pressure its demand line starts at.
const char* const kGraphLines[] = {
    "Calculated Residual Pressure:", "Calculated Flow Rate:", "Pressure Required For First Sprinkler"};
// Lines of the output summary the last calculation gave.
const char* const kSummaryLines[] = {"Number Of Flowing", "HMD Actual Residual Pressure", "HMD Actual GPM",
                                     "Maximum Flow Velocity"};

// The page without its footer, the file's path in the journey's temporary
// home and the clock, the two last lines.
std::string WithoutFooter(std::string page)
{
    for (int line = 0; line < 2 && !page.empty(); ++line) {
        const std::size_t end = page.find_last_not_of('\n');
        if (end == std::string::npos) return {};
        const std::size_t start = page.rfind('\n', end);
        page.erase(start == std::string::npos ? 0 : start + 1);
    }
    return page;
}

std::string WithoutNote(std::string page)
{
    const std::string note = InputsChangedNoteText;
    for (auto at = page.find(note); at != std::string::npos; at = page.find(note)) page.erase(at, note.size());
    return page;
}

// Each line of the page that holds the label.
std::string LinesWith(const std::string& page, const char* label)
{
    std::string out;
    std::size_t start = 0;
    while (start < page.size()) {
        std::size_t end = page.find('\n', start);
        if (end == std::string::npos) end = page.size();
        const std::string line = page.substr(start, end - start);
        if (line.find(label) != std::string::npos) out += line + "\n";
        start = end + 1;
    }
    return out;
}

// The group letters every "Group X Peak" heading of the report names.
std::set<std::string> PeakGroupsNamed(const std::vector<std::string>& pages)
{
    std::set<std::string> groups;
    static const std::regex heading("Group ([A-Z, ]+) Peak");
    for (const std::string& page : pages)
        for (auto it = std::sregex_iterator(page.begin(), page.end(), heading); it != std::sregex_iterator(); ++it)
            groups.insert((*it)[1]);
    return groups;
}

struct ReportChangeJourney : Journey {
    fs::path file;

    void OpenAndCalculatePeaked()
    {
        file = home / "home" / "tree.qlw";
        fs::copy_file(fs::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / "tree3x6-d0.15-on-ABC.qlw",
                      file);
        Open(file);
        ASSERT_TRUE(Trigger(QStringLiteral("ToolCalculation")));
        QWidget* window = FindVisible(QStringLiteral("frmCalculation"));
        auto* tabs = window ? window->findChild<QTabWidget*>() : nullptr;
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        Settle();
        auto* peaking = FindVisible<QCheckBox>(QStringLiteral("chkUseAutomaticPeakingCalculation"));
        ASSERT_NE(peaking, nullptr);
        if (!peaking->isChecked()) Click(peaking);
        const std::size_t told = dialogs.messageTexts().size();
        Calculate();
        ASSERT_EQ(dialogs.messageTexts().size(), told) << dialogs.messageTexts().back();
    }

    // Reports > Quick Preview Reports, page by page; a report of changed
    // inputs warns once first.
    std::vector<std::string> Pages(bool warned)
    {
        if (warned) dialogs.queueMessage(MsgResult::OK);
        const int before = Told(InputsChangedText);
        std::vector<std::string> pages;
        if (!TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolPreview"))) return pages;
        QWidget* preview = FindVisible(QStringLiteral("frmPreview"));
        auto* view = preview ? preview->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview")) : nullptr;
        if (!view || !view->document()) return pages;
        for (int page = 1; page <= view->document()->PageCount(); ++page)
            pages.push_back(view->document()->PageText(page));
        EXPECT_EQ(Told(InputsChangedText) - before, warned ? 1 : 0);
        preview->close();
        Settle();
        return pages;
    }

    // The small preview of Report Options, which composes as the window opens.
    std::vector<std::string> OptionsPages()
    {
        dialogs.queueMessage(MsgResult::OK);
        std::vector<std::string> pages;
        if (!Trigger(QStringLiteral("ToolReportOptions"))) return pages;
        Settle();
        QWidget* options = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Report Options") options = w;
        auto* view = options ? options->findChild<pagecanvas::PageView*>() : nullptr;
        if (!view || !view->document()) return pages;
        for (int page = 1; page <= view->document()->PageCount(); ++page)
            pages.push_back(view->document()->PageText(page));
        options->close();
        Settle();
        return pages;
    }

    // File > Quick Print Reports to a PDF file, its text as poppler's
    // pdftotext reads it (the test requires the tool).
    std::string PrintedText(bool warned = true)
    {
        const fs::path pdf = home / "printed.pdf", text = home / "printed.txt";
        if (warned) dialogs.queueMessage(MsgResult::OK);
        QueuePrintToPdfFile(pdf.string());
        EXPECT_TRUE(TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
        Settle();
        const std::string command = "pdftotext '" + pdf.string() + "' '" + text.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadText(text);
    }

    forms::TextBox* Box(const char* form, const char* name, int index = -1)
    {
        forms::TextBox* box = TextBoxIn(form, name, index);
        EXPECT_NE(box, nullptr) << form << " " << name;
        return box;
    }
    void TypeAndLeave(forms::TextBox* box, const char* text)
    {
        ASSERT_NE(box, nullptr);
        TypeOver(box, QString::fromLatin1(text));
        Key(Qt::Key_Tab);
        Settle();
    }
    // A window opened by its tool, one of its tabs clicked, a box typed over and left.
    void TypeOnTab(const char* tool, const char* form, const char* tab, const char* box, int index, const char* text)
    {
        ASSERT_TRUE(Trigger(QString::fromLatin1(tool)));
        ASSERT_TRUE(ClickTab(form, QString::fromLatin1(tab)));
        TypeAndLeave(Box(form, box, index), text);
    }
    void OpenPipeData()
    {
        ASSERT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
        Settle();
    }
    // Global Editor, node frame, All Nodes: one value's current and new boxes,
    // then Execute; the closing message counts the changes.
    void NodeGlobalEdit(const char* check, const char* current, const char* next, const char* currentText,
                        const char* nextText)
    {
        OpenPipeData();
        ASSERT_TRUE(ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
        Journey::Click(FindVisible(QStringLiteral("optGlobalEditAllNodes")));
        Journey::Click(FindVisible(QString::fromLatin1(check)));
        TypeOver(Box("frmEEPipeData", current), QString::fromLatin1(currentText));
        TypeOver(Box("frmEEPipeData", next), QString::fromLatin1(nextText));
        dialogs.queueMessage(MsgResult::OK);
        Journey::Click(FindVisible(QStringLiteral("cmdNodeExecute")));
        EXPECT_NE(dialogs.messageTexts().back().find("changes made"), std::string::npos)
            << dialogs.messageTexts().back();
    }
    // A pipe row's box typed over and left, the row found by its two nodes
    // among the rows shown; the box then shows `shown`.
    void TypeInRow(const std::string& beg, const std::string& end, const char* box, const char* text, const char* shown)
    {
        OpenPipeData();
        int row = -1;
        for (int r = 0; r <= 30 && row < 0; ++r) {
            forms::TextBox* b = TextBoxIn("frmEEPipeData", "txtBNodeNumber", r);
            forms::TextBox* e = TextBoxIn("frmEEPipeData", "txtENodeNumber", r);
            if (b && e && Trim(b->Text()) == beg && Trim(e->Text()) == end) row = r;
        }
        ASSERT_GE(row, 0) << "the row " << beg << "-" << end << " is shown";
        forms::TextBox* typed = Box("frmEEPipeData", box, row);
        TypeAndLeave(typed, text);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(Trim(typed->Text()), shown) << box;
    }
};

// The pages of one title.
std::vector<std::string> PagesTitled(const std::vector<std::string>& pages, const char* title)
{
    std::vector<std::string> out;
    for (const std::string& p : pages)
        if (p.find(title) != std::string::npos) out.push_back(p);
    return out;
}

struct InputChange {
    const char* what;
    std::function<void(ReportChangeJourney&)> make;
    bool resultsStay;  // false: the step changed the network and its results go
    // What the edited input prints as, which no page may print beside the run.
    const char* typed = nullptr;
};

// The sections compared page for page, each besides under its note.
const char* const kWholeTitles[] = {"General Project Data Report", "Output Summary", "Hydraulic Supply/Demand Graph"};

// The printed file's text without the note and the footers' clock, for a
// comparison with the run's.
std::string WithoutNoteOrClock(const std::string& text)
{
    static const std::regex clock("\\d{1,2}:\\d{2} [AP]M");
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!std::regex_search(line, clock)) out += line + "\n";
        start = end + 1;
    }
    return WithoutNote(out);
}

const InputChange kChanges[] = {
    {"a Global Edit of pipe lengths",
     [](ReportChangeJourney& j) {
         j.OpenPipeData();
         ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
         const Project stored = ReadSavedProject(j.file);
         Journey::Click(j.FindVisible(QStringLiteral("optGlobalEditAllPipes")));
         Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewLength")));
         j.TypeOver(j.Box("frmEEPipeData", "txtGlobalCurrentLength"),
                    QString::fromStdString(FormatNumber(stored.PipeDataRows[1].Length, "0.0#", ".")));
         j.TypeOver(j.Box("frmEEPipeData", "txtGlobalNewLength"),
                    QString::fromStdString(FormatNumber(stored.PipeDataRows[1].Length + 3, "0.0#", ".")));
         j.dialogs.queueMessage(MsgResult::OK);
         Journey::Click(j.FindVisible(QStringLiteral("cmdPipeExecute")));
         EXPECT_EQ(j.dialogs.messageTexts().back().find("changes made") != std::string::npos, true)
             << j.dialogs.messageTexts().back();
     },
     true},
    {"a density typed in the calculation window",
     [](ReportChangeJourney& j) {
         ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
         j.TypeAndLeave(j.Box("frmCalculation", "txtMinimumDesiredDensity"), "0.16");
     },
     true},
    {"a length typed in a pipe row",
     [](ReportChangeJourney& j) {
         j.OpenPipeData();
         j.TypeAndLeave(j.Box("frmEEPipeData", "txtPipeLength", 1), "14");
     },
     true},
    {"an elevation typed in the node editor",
     [](ReportChangeJourney& j) {
         ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNodalEditor")));
         Settle();
         // The inflow node, which no head is.
         const std::string inflow = ReadSavedProject(j.file).PipeDataRows[1].BegNode;
         int row = -1;
         for (int r = 0; r <= 20 && row < 0; ++r)
             if (forms::TextBox* n = j.TextBoxIn("frmNodalEditor", "txtNodeNumber", r); n && Trim(n->Text()) == inflow)
                 row = r;
         ASSERT_GE(row, 0) << "the inflow node " << inflow << " has its row";
         j.TypeAndLeave(j.Box("frmNodalEditor", "txtNodeElevation", row), "3");
     },
     true},
    {"a hydrant test typed in General Project Data",
     [](ReportChangeJourney& j) {
         ASSERT_TRUE(j.Trigger(QStringLiteral("ToolGPD")));
         ASSERT_TRUE(j.ClickTab("frmGPD", QStringLiteral("System Data")));
         j.TypeAndLeave(j.Box("frmGPD", "txtTestStaticPressure", 0), "130");
     },
     true},
    // A node value replacement writes the pipe rows alone: the run stays.
    {"a Global Edit of every K-factor 5.6 to 8",
     [](ReportChangeJourney& j) {
         j.NodeGlobalEdit("chkGlobalNewKFactor", "txtGlobalCurrentKFactor", "txtGlobalNewKFactor", "5.6", "8");
     },
     true},
    {"a Global Edit of every K-factor to 0",
     [](ReportChangeJourney& j) {
         j.NodeGlobalEdit("chkGlobalNewKFactor", "txtGlobalCurrentKFactor", "txtGlobalNewKFactor", "5.6", "0");
     },
     true},
    {"a Global Edit of the heads' elevations",
     [](ReportChangeJourney& j) {
         j.NodeGlobalEdit("chkGlobalNewElevation", "txtGlobalCurrentElevation", "txtGlobalNewElevation", "12", "14");
     },
     true},
    {"a head renumbered in its row",
     [](ReportChangeJourney& j) { j.TypeInRow("101", "1031", "txtENodeNumber", "1041", "1041"); }, true},
    {"a head's K-factor typed None",
     [](ReportChangeJourney& j) {  // The box shows the word's number.
         j.TypeInRow("1031", "1032", "txtKFactENode", "None", "0");
     },
     true},
    {"a Global Edit that deletes a pipe",
     [](ReportChangeJourney& j) {
         j.OpenPipeData();
         ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Global Editor")));
         // The end of the last row, a head that only its own pipe reaches.
         const Project stored = ReadSavedProject(j.file);
         const std::string head = stored.PipeDataRows[static_cast<std::size_t>(stored.PipeCount)].EndNode;
         auto* range = j.FindVisible<QRadioButton>(QStringLiteral("optGlobalEditPipeNode"));
         ASSERT_NE(range, nullptr);
         // On its round mark: the caption is short beside the option's width.
         QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(8, range->height() / 2));
         Settle();
         ASSERT_TRUE(range->isChecked());
         for (const char* name : {"txtGlobalEditPipeNodeFrom", "txtGlobalEditPipeNodeTo"}) {
             forms::TextBox* box = j.Box("frmEEPipeData", name);
             j.TypeOver(box, QString::fromStdString(head));
             ASSERT_EQ(box ? Trim(box->Text()) : "", head) << name;
         }
         j.dialogs.queueMessage(MsgResult::Yes);
         j.dialogs.queueMessage(MsgResult::OK);
         Journey::Click(j.FindVisible(QStringLiteral("cmdPipeDelete")));
         std::string rows;
         for (int r = 1; r <= stored.PipeCount; ++r)
             rows += stored.PipeDataRows[static_cast<std::size_t>(r)].BegNode + "-" +
                     stored.PipeDataRows[static_cast<std::size_t>(r)].EndNode + " ";
         EXPECT_EQ(j.dialogs.messageTexts().back(), "1 pipes deleted") << rows;
     },
     false},
};

// The journey of one change: calculated, previewed and printed; changed;
// previewed, printed and compared with the run; saved, and reopened in the
// next session.
void DriveChange(const InputChange& change)
{
    SCOPED_TRACE(change.what);
    std::vector<std::string> after;
    std::string saved;
    {
        ReportChangeJourney j;
        j.Start();
        j.OpenAndCalculatePeaked();
        const std::vector<std::string> before = j.Pages(false);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(PeakGroupsNamed(before), std::set<std::string>{kPeakGroup});
        const std::string printedBefore = change.resultsStay ? j.PrintedText(false) : std::string();
        const std::string allBefore = [&] {
            std::string s;
            for (const std::string& p : before) s += p;
            return s;
        }();
        if (change.typed) {
            ASSERT_EQ(allBefore.find(change.typed), std::string::npos) << change.typed;
        }

        change.make(j);
        after = j.Pages(true);
        ASSERT_FALSE(after.empty());
        const std::string all = [&] {
            std::string s;
            for (const std::string& p : after) s += p;
            return s;
        }();
        if (change.resultsStay) {
            EXPECT_EQ(PeakGroupsNamed(after), std::set<std::string>{kPeakGroup}) << "the group whose rows follow";
            const std::vector<std::string> options = j.OptionsPages();
            ASSERT_FALSE(options.empty()) << "Report Options' preview";
            EXPECT_EQ(PeakGroupsNamed(options), std::set<std::string>{kPeakGroup}) << "Report Options' preview";
            const std::string printed = j.PrintedText();
            ASSERT_FALSE(printed.empty()) << "File > Print";
            EXPECT_EQ(PeakGroupsNamed({printed}), std::set<std::string>{kPeakGroup}) << "File > Print";
            // The printed file is the run's, but for the note.
            EXPECT_EQ(WithoutNoteOrClock(printed), WithoutNoteOrClock(printedBefore)) << "File > Print";
            if (change.typed) {
                EXPECT_EQ(all.find(change.typed), std::string::npos) << change.typed;
                EXPECT_EQ(printed.find(change.typed), std::string::npos) << "File > Print: " << change.typed;
            }
            for (const char* title : kRunTitles) {
                SCOPED_TRACE(title);
                const std::vector<std::string> was = PagesTitled(before, title), is = PagesTitled(after, title);
                ASSERT_FALSE(is.empty());
                ASSERT_EQ(is.size(), was.size());
                // The section's first page carries the note; its continued pages their "(cont'd)".
                EXPECT_NE(is[0].find(std::string(title) + InputsChangedNoteText), std::string::npos);
                for (std::size_t i = 0; i < is.size(); ++i) {
                    EXPECT_EQ(WithoutFooter(WithoutNote(is[i])), WithoutFooter(was[i]));
                }
            }
            for (const char* title : kWholeTitles) {
                SCOPED_TRACE(title);
                const std::vector<std::string> was = PagesTitled(before, title), is = PagesTitled(after, title);
                ASSERT_FALSE(is.empty());
                ASSERT_EQ(is.size(), was.size());
                for (std::size_t i = 0; i < is.size(); ++i)
                    EXPECT_EQ(WithoutFooter(WithoutNote(is[i])), WithoutFooter(was[i]));
            }
            const std::vector<std::string> summary = PagesTitled(after, "Output Summary");
            ASSERT_EQ(summary.size(), 1u);
            const std::string was = PagesTitled(before, "Output Summary").at(0);
            for (const char* label : kSummaryLines) {
                EXPECT_NE(LinesWith(was, label), "") << label;
                EXPECT_EQ(LinesWith(summary[0], label), LinesWith(was, label)) << label;
            }
            const std::vector<std::string> graph = PagesTitled(after, "Hydraulic Supply/Demand Graph");
            ASSERT_EQ(graph.size(), 1u);
            const std::string graphWas = PagesTitled(before, "Hydraulic Supply/Demand Graph").at(0);
            for (const char* label : kGraphLines) {
                const std::string line = LinesWith(graphWas, label);
                EXPECT_NE(line, "") << label;
                EXPECT_EQ(LinesWith(graph[0], label), line) << label;
                // The printed file says the same.
                EXPECT_NE(printed.find(line.substr(0, line.find('\n'))), std::string::npos) << "File > Print: " << line;
            }
            EXPECT_EQ(all.find(NoResultsText), std::string::npos);
        } else {
            EXPECT_NE(all.find(NoResultsText), std::string::npos) << all;
            for (const char* title : kOutputTitles) EXPECT_EQ(all.find(title), std::string::npos) << title;
            EXPECT_EQ(all.find("Output Summary"), std::string::npos);
            EXPECT_EQ(all.find("Calculated Inflow Residual Pressure"), std::string::npos);
        }
        j.Save();
        saved = ReadText(j.file);
    }
    // Reopened in the next session: the file holds one copy of the inputs,
    // the edited one, so its answers are no run's to print.
    ReportChangeJourney j;
    const fs::path file = j.home / "home" / "tree.qlw";
    {
        std::ofstream(file, std::ios::binary) << saved;
    }
    j.Start();
    j.Open(file);
    const std::vector<std::string> reopened = j.Pages(true);
    ASSERT_FALSE(reopened.empty());
    std::string all;
    for (const std::string& p : reopened) all += p;
    SCOPED_TRACE("reopened");
    EXPECT_NE(all.find(NoResultsText), std::string::npos) << all;
    for (const char* title : kOutputTitles) EXPECT_EQ(all.find(title), std::string::npos) << title;
    EXPECT_EQ(all.find("Output Summary"), std::string::npos);
    EXPECT_EQ(all.find("Calculated Inflow Residual Pressure"), std::string::npos);
    EXPECT_NE(all.find("Pipe Input Data" + std::string(InputsChangedNoteText)), std::string::npos);
}

TEST(ReportChangeJourney, AfterEachInputChangeTheReportPrintsOneRunWholeOrNone)
{
    QUELLA_NEEDS_INSTALLED(std::system("command -v pdftotext >/dev/null 2>&1") == 0, "no pdftotext");
    for (const InputChange& change : kChanges) DriveChange(change);
}

// The tree builder's example typed, then its Creation; the question whether
// the new pipes join the network answered.
void CreateTree(ReportChangeJourney& j, MsgResult join)
{
    j.OpenPipeData();
    ASSERT_TRUE(j.TypeTreeBuilderExample());
    // Its source a node of its own: the builder takes no node the network has.
    j.TypeOver(j.Box("frmEEPipeData", "txtTreeBuilderNetWorkData", 1), QStringLiteral("7001"));
    j.dialogs.queueMessage(join);
    Journey::Click(j.FindVisible(QStringLiteral("cmdTreeCreation")));
}

// General Project Data's and the calculation window's inputs by their keys,
// automatic peaking unticked, and a builder's Creation after the run.
const InputChange kWindowChanges[] = {
    {"the hose column's hydrant test typed in General Project Data",
     [](ReportChangeJourney& j) {
         j.TypeOnTab("ToolGPD", "frmGPD", "System Data", "txtTestStaticPressure", 1, "131.5");
         j.TypeAndLeave(j.Box("frmGPD", "txtTestResidualPressure", 1), "97.3");
         j.TypeAndLeave(j.Box("frmGPD", "txtTestFlowRate", 1), "1234");
     },
     true, "131.50"},
    {"a density typed in General Project Data",
     [](ReportChangeJourney& j) {
         j.TypeOnTab("ToolGPD", "frmGPD", "System Data", "txtMinimumDesiredDensity", -1, "0.377");
     },
     true, "0.377"},
    {"an area of application typed in General Project Data",
     [](ReportChangeJourney& j) {
         j.TypeOnTab("ToolGPD", "frmGPD", "System Data", "txtAreaOfSprinklerOperation", -1, "2468");
     },
     true, "2468"},
    {"the least head pressure typed in the calculation window",
     [](ReportChangeJourney& j) {
         j.TypeOnTab("ToolCalculation", "frmCalculation", "Calculation", "txtMinPressureAtHMDNode", -1, "87.65");
     },
     true, "87.65"},
    {"a velocity limit typed in the calculation window",
     [](ReportChangeJourney& j) {
         j.TypeOnTab("ToolCalculation", "frmCalculation", "Pipe Sizing/Constraints",
                     "txtSizingMaximumAllowableWaterVelocity", -1, "3.71");
     },
     true, "3.71"},
    {"the calculation switched to Supply",
     [](ReportChangeJourney& j) {
         ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
         ASSERT_TRUE(j.ClickTab("frmCalculation", QStringLiteral("Calculation")));
         Journey::Click(j.FindVisible(QStringLiteral("optSupplyMode")));
     },
     true, "Specified Inflow Node Residual Pressure"},
    {"automatic peaking unticked",
     [](ReportChangeJourney& j) {
         ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
         ASSERT_TRUE(j.ClickTab("frmCalculation", QStringLiteral("Calculation")));
         auto* peaking = j.FindVisible<QCheckBox>(QStringLiteral("chkUseAutomaticPeakingCalculation"));
         ASSERT_NE(peaking, nullptr);
         ASSERT_TRUE(peaking->isChecked());
         Journey::Click(peaking);
         ASSERT_FALSE(peaking->isChecked());
     },
     true},
    {"a tree joined to the network by the Tree Builder's Creation",
     [](ReportChangeJourney& j) { CreateTree(j, MsgResult::Yes); }, true},
    {"a tree put in the network's place by the Tree Builder's Creation",
     [](ReportChangeJourney& j) { CreateTree(j, MsgResult::No); }, false},
};

TEST(ReportChangeJourney, AfterAnInputOfTheProjectOrTheCalculationTheReportPrintsTheRun)
{
    QUELLA_NEEDS_INSTALLED(std::system("command -v pdftotext >/dev/null 2>&1") == 0, "no pdftotext");
    for (const InputChange& change : kWindowChanges) DriveChange(change);
}

// The text of the k-th cell after a label's cell: the k-th line that follows it.
std::string CellAfter(const std::string& page, const char* label, int k = 1)
{
    std::size_t at = page.find(label);
    if (at == std::string::npos) return {};
    for (int i = 0; i < k; ++i) {
        at = page.find('\n', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    return page.substr(at, page.find('\n', at) - at);
}

// US units switched to SI after the run: the report prints the run, each
// figure the run's in the other unit, on screen and in the printed file;
// switched back, it prints the run as before, page for page.
TEST(ReportChangeJourney, TheUnitsSwitchedAfterTheRunPrintTheRunInEither)
{
    QUELLA_NEEDS_INSTALLED(std::system("command -v pdftotext >/dev/null 2>&1") == 0, "no pdftotext");
    ReportChangeJourney j;
    j.Start();
    j.OpenAndCalculatePeaked();
    const std::vector<std::string> before = j.Pages(false);
    ASSERT_FALSE(before.empty());
    const std::string printedBefore = j.PrintedText(false);

    ASSERT_TRUE(ChooseUnitSystem(j, true));
    const std::vector<std::string> si = j.Pages(false);
    ASSERT_EQ(PeakGroupsNamed(si), std::set<std::string>{kPeakGroup});
    const std::string printedSi = j.PrintedText(false);
    const std::vector<std::string> summaryUs = PagesTitled(before, "Output Summary"),
                                   summarySi = PagesTitled(si, "Output Summary");
    ASSERT_EQ(summaryUs.size(), 1u);
    ASSERT_EQ(summarySi.size(), 1u);
    struct Figure {
        const char* label;
        double factor;  // the SI figure over the US one
        const char* unit;
    };
    constexpr double kPa = 6.894757, Lpm = 3.785412;
    for (const Figure& f :
         {Figure{"HMD Actual Residual Pressure:", kPa, "kPa"}, Figure{"HMD Actual GPM:", Lpm, "Lpm"},
          Figure{"Total System Demand Flow:", Lpm, "Lpm"}, Figure{"Maximum Flow Velocity ( In Pipe", 0.3048, "m/sec"},
          Figure{"Demand Flow At System Inflow Node:", Lpm, "Lpm"}}) {
        SCOPED_TRACE(f.label);
        const std::string us = CellAfter(summaryUs[0], f.label), metric = CellAfter(summarySi[0], f.label);
        ASSERT_FALSE(us.empty()) << summaryUs[0];
        ASSERT_FALSE(metric.empty()) << summarySi[0];
        // Each printed to two decimals.
        EXPECT_NEAR(std::stod(metric), std::stod(us) * f.factor, 0.005 * f.factor + 0.005) << us << " " << metric;
        EXPECT_EQ(CellAfter(summarySi[0], f.label, 2), f.unit);
        EXPECT_NE(printedSi.find(metric), std::string::npos) << "File > Print: " << metric;
    }

    ASSERT_TRUE(ChooseUnitSystem(j, false));
    const std::vector<std::string> back = j.Pages(false);
    ASSERT_EQ(back.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(WithoutFooter(back[i]), WithoutFooter(before[i])) << "page " << i + 1;
    EXPECT_EQ(WithoutNoteOrClock(j.PrintedText(false)), WithoutNoteOrClock(printedBefore)) << "File > Print";
}

}  // namespace
}  // namespace quella::testing
