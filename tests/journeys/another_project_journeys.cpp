// Another project opened over the one being worked on: the pipe data window
// starts again at the new project's first pipe, wherever the last one stood.
// (That a sizing answer of one project does not reach the next is the journey
// AfterCalculationJourney.AProjectOpenedAfterARefusedSizingRunCalculatesWithoutItsMessage.)

#include "journeys/journey_fixture.h"

#include "project/messagesink.h"
#include "project/projectfile.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScrollBar>

#include <filesystem>
#include <string>

namespace quella::testing {
namespace {

constexpr const char* PipeData = "frmEEPipeData";

struct AnotherProjectJourney : Journey {
    // The pipe data window's caption, as its title bar shows it.
    std::string Caption() const
    {
        QWidget* form = FindVisible(QString::fromLatin1(PipeData));
        return form ? form->windowTitle().toStdString() : std::string("<no pipe data window>");
    }
    // The pipe the caption names.
    int CaptionPipe() const
    {
        const auto m = QRegularExpression(QStringLiteral("Pipe (\\d+) of")).match(QString::fromStdString(Caption()));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
};

TEST(AnotherProjectJourney, FileOpenOverPipe500OfALargeProjectShowsTheNewProjectsFirstPipe)
{
    AnotherProjectJourney j;
    const auto folder = j.home / "home";
    const auto large = WriteChain(folder / "LARGE.qlw", 600);
    const auto small = WriteChain(folder / "SMALL.qlw", 3);
    j.Start();
    j.Open(large);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    EXPECT_EQ(j.CaptionPipe(), 1) << j.Caption();

    // Page Down from the first row's box, then Down, to pipe 500.
    forms::TextBox* first = j.TextBoxIn(PipeData, "txtBNodeNumber", 1);
    ASSERT_NE(first, nullptr);
    j.Click(first->widget());
    for (int guard = 0; guard < 100 && j.CaptionPipe() < 491; ++guard) Journey::Key(Qt::Key_PageDown);
    for (int guard = 0; guard < 20 && j.CaptionPipe() < 500; ++guard) Journey::Key(Qt::Key_Down);
    ASSERT_EQ(j.CaptionPipe(), 500) << j.Caption();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    const forms::Control* box = forms::controlOf(focused);
    ASSERT_NE(box, nullptr);
    forms::TextBox* shown = j.TextBoxIn(PipeData, "txtBNodeNumber", box->Index());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text(), "500") << "the row of pipe 500 shows it";
    j.Screenshot("journey-pipe-500.png");

    // Paging through its rows changes nothing: no save question.
    j.Open(small);
    EXPECT_EQ(j.Told("The project file has changed."), 0);
    // The last project's windows closed with it; the user opens the pipe data window again.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    EXPECT_EQ(j.Caption().rfind("Enter/Edit Pipe Data: Pipe 1 of", 0), 0u) << j.Caption();
    EXPECT_NE(j.Caption().find("3 Pipes Defined"), std::string::npos) << j.Caption();
    auto* bar = j.FindVisible<QScrollBar>(QStringLiteral("scrPipe"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 1) << "the scroll bar's thumb at the top";
    for (int row = 1; row <= 3; ++row) {
        forms::TextBox* beg = j.TextBoxIn(PipeData, "txtBNodeNumber", row);
        ASSERT_NE(beg, nullptr) << row;
        EXPECT_EQ(beg->Text(), std::to_string(row)) << "row " << row << " shows pipe " << row;
    }
    forms::TextBox* empty = j.TextBoxIn(PipeData, "txtBNodeNumber", 4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Text(), "") << "no pipe of the last project stays";
    j.Screenshot("journey-another-project.png");

    // What is typed into the first row goes to the new project's first pipe.
    Journey::TypeOver(j.TextBoxIn(PipeData, "txtPipeLength", 1), QStringLiteral("25"));
    Journey::Click(j.TextBoxIn(PipeData, "txtBNodeNumber", 2)->widget());
    j.Main()->activateWindow();
    QTest::keyClick(j.Main(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    Project saved;
    ProgramState state;
    QuietMessageSink sink;
    ASSERT_TRUE(ReadProjectFile(saved, state, small, sink).ok);
    EXPECT_EQ(saved.PipeCount, 3);
    EXPECT_EQ(saved.PipeDataRows[1].Length, 25.0f);
    for (int pipe = 2; pipe <= 3; ++pipe) EXPECT_EQ(saved.PipeDataRows[static_cast<std::size_t>(pipe)].Length, 10.0f);
    EXPECT_TRUE(saved.PipeDataRows[500].BegNode.empty()) << "nothing of the last project's pipe 500";
}

}  // namespace
}  // namespace quella::testing
