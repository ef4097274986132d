// A window that a message gives the focus back to comes to the front with it:
// the pipe rows left for another window by each road a designer takes, the
// message that sends the focus back answered, and the next key typed. The key
// must land in the box the user sees, in the window in front, never in a box
// hidden behind the window the user went to.

#include "journeys/message_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quella::testing {
namespace {

// No inflow mark: leaving the pipe rows says so and takes the focus back into
// them, by every road away from them. The box the focus comes back to has its
// text selected as on any entry, wherever the caret stood before: the next key
// replaces the text, never runs on after it.
TEST(MessageFocusJourney, TheNoInflowMessageBringsThePipeRowsToTheFront)
{
    const std::pair<const char*, std::vector<Qt::Key>> carets[] = {
        {"the text selected by the click", {}},
        {"the caret at the end", {Qt::Key_End}},
        {"the caret at the start", {Qt::Key_Home}},
    };
    for (const auto& [caret, keys] : carets)
        for (const LeavingRoad& road : LeavingRoads()) {
            SCOPED_TRACE(std::string(road.what) + ", " + caret);
            ChainJourney j;
            OpenChainRows(j, false);
            QWidget* length = j.FindElement(QStringLiteral("txtPipeLength"), 1);
            ASSERT_NE(length, nullptr);
            Journey::Click(length);
            for (Qt::Key k : keys) Journey::Key(k);
            j.dialogs.queueMessage(MsgResult::OK);
            road.leave(j);
            Settle(50);
            EXPECT_EQ(j.Told("No Inflow Node Has Been Specified."), 1);
            ExpectTheNextKeyLandsInFront(j, "txtPipeLength", 1, "");
        }
}

// A value past its limit, told on leaving the box for another window: the
// message names the box, which takes the focus back, in front.
TEST(MessageFocusJourney, AValueSetToItsLimitOnLeavingBringsItsBoxToTheFront)
{
    for (const LeavingRoad& road : LeavingRoads()) {
        SCOPED_TRACE(road.what);
        ChainJourney j;
        OpenChainRows(j, true);
        auto* elevation = j.FindElement<QLineEdit>(QStringLiteral("txtEElevation"), 1);
        ASSERT_NE(elevation, nullptr);
        Journey::Click(elevation);
        SelectWithTheKeysAndType(elevation, QStringLiteral("-4000"));
        j.dialogs.queueMessage(MsgResult::OK);
        road.leave(j);
        Settle(50);
        EXPECT_EQ(j.Told("Value is too low.  Entry has been set to minimum allowed value."), 1);
        ExpectTheNextKeyLandsInFront(j, "txtEElevation", 1, "-3276.5");
    }
}

// A message that gives the focus back to the box that held it: node 2 ends
// pipe 1 and begins pipe 2, so marking it as the inflow node from its box is
// told and the box takes the focus back with its text selected, as on any
// entry; the next key replaces the node, never runs on after it.
TEST(MessageFocusJourney, TheBoxAMessageGivesTheFocusBackToHasItsTextSelected)
{
    ChainJourney j;
    OpenChainRows(j, true);
    auto* end = j.FindElement<QLineEdit>(QStringLiteral("txtENodeNumber"), 1);
    ASSERT_NE(end, nullptr);
    // The end box left once: the node last left is the end's, not the beginning's.
    Journey::Click(end);
    Journey::Key(Qt::Key_Tab);
    Journey::Click(end);
    Journey::Key(Qt::Key_End);
    ASSERT_EQ(end->text().toStdString(), "2");
    j.dialogs.queueMessage(MsgResult::OK);
    EXPECT_TRUE(j.Trigger(QStringLiteral("ToolMarkInflowNode")));
    Settle(20);
    EXPECT_EQ(j.Told("Inflow node should only have one pipe section connected to it."), 1);
    ASSERT_EQ(QApplication::focusWidget(), end);
    EXPECT_EQ(end->selectedText().toStdString(), "2");
    Journey::Type(QStringLiteral("5"));
    EXPECT_EQ(end->text().toStdString(), "5");
}

}  // namespace
}  // namespace quella::testing
