// Label and list tools on a tool bar band hosted in a window of its own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "platform/forms/qt_test_app.h"
#include "platform/toolbar/toolbar.h"

using namespace quella::toolbar;

namespace {

// Hosts one band in a plain QWidget and records what the listeners are told as name, colon, then
// index or text, such as "ToolReportName:1". Since window is declared before tb, it is destroyed
// after it.
class ListToolsTest : public ::testing::Test {
protected:
    // SetUp would be too late for this: the fixture's QWidget member is constructed before SetUp
    // runs, and Qt ends the program if a QWidget is made without an application.
    static void SetUpTestSuite() { quella::testing::qtApp(); }
    void SetUp() override
    {
        tb.addLabelTool("lblZoom", "Zoom:");
        // The last argument makes the list editable, so ToolZoom takes typed text and
        // ToolReportName only choices.
        tb.addComboTool("ToolZoom", "Zoom", true);
        tb.addComboTool("ToolReportName", "Report", false);
        tb.addTool("ToolClose", "Close");
        auto& band = tb.addBand("Preview Toolbar", BandType::Toolbar, "Preview Toolbar");
        band.hostIn(&window);
        for (const char* t : {"lblZoom", "ToolZoom", "ToolReportName", "ToolClose"}) band.addTool(t);
        tb.addListChoiceListener([this](Tool& t, int i) { choices.push_back(t.Name() + ":" + std::to_string(i)); });
        tb.addTextEditListener([this](Tool& t, const std::string& s) { edits.push_back(t.Name() + ":" + s); });
    }
    template <class W>
    W* Widget(const char* name)
    {
        // Searches by Qt object name, so it relies on the band naming each widget after its tool;
        // a wrong name or type gives null.
        return window.findChild<W*>(name);
    }
    // Made after the test suite has its application.
    QWidget window;
    ToolbarControl tb;
    std::vector<std::string> choices, edits;
};

TEST_F(ListToolsTest, TheHostedBandShowsLabelsAndListsAndFollowsTheToolState)
{
    ASSERT_NE(tb.band("Preview Toolbar")->toolBar(), nullptr);
    EXPECT_EQ(tb.band("Preview Toolbar")->toolBar()->parentWidget(), &window);
    ASSERT_NE(Widget<QLabel>("lblZoom"), nullptr);
    EXPECT_EQ(Widget<QLabel>("lblZoom")->text(), "Zoom:");
    tb["ToolZoom"].setList({"25", "50", "75", "100"});
    tb["ToolZoom"].setText("100");
    QComboBox* zoom = Widget<QComboBox>("ToolZoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->count(), 4);
    EXPECT_EQ(zoom->currentText(), "100");
    EXPECT_TRUE(choices.empty());  // setting the state raises nothing
    tb["ToolZoom"].setEnabled(false);
    EXPECT_FALSE(zoom->isEnabled());
}

TEST_F(ListToolsTest, ChoicesAndTypingReachTheListenersUnlessTheToolIsDisabled)
{
    tb["ToolReportName"].setList({"Title Page Reports", "Output Summary"});
    tb["ToolZoom"].setList({"25", "50"});
    // Entries count from 0, so 1 picks "Output Summary".
    tb.chooseListEntry("ToolReportName", 1);
    EXPECT_EQ(tb["ToolReportName"].Text(), "Output Summary");
    // Typing into the editable box, as the user does.
    QLineEdit* edit = Widget<QComboBox>("ToolZoom")->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->insert("7");  // raises textEdited as typing does
    tb.editToolText("ToolReportName", "not editable");
    tb["ToolZoom"].setEnabled(false);
    tb.chooseListEntry("ToolZoom", 0);
    tb.chooseListEntry("ToolReportName", 5);  // no such entry
    // The choice on the disabled ToolZoom and the index past the end leave no record.
    EXPECT_EQ(choices, std::vector<std::string>{"ToolReportName:1"});
    ASSERT_EQ(edits.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the text open.
    EXPECT_EQ(edits[0].rfind("ToolZoom:", 0), 0u);
}

}  // namespace
