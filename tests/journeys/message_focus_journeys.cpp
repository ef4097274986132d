// A window that a message gives the focus back to comes to the front with it:
// the pipe rows left for another window by each road a designer takes, the
// message that sends the focus back answered, and the next key typed. The key
// must land in the box the user sees, in the window in front, never in a box
// hidden behind the window the user went to.

#include "journeys/message_focus.h"

#include <gtest/gtest.h>

#include <string>

namespace quella::testing {
namespace {

// No inflow mark: leaving the pipe rows says so and takes the focus back into
// them, by every road away from them.
TEST(MessageFocusJourney, TheNoInflowMessageBringsThePipeRowsToTheFront)
{
    for (const LeavingRoad& road : LeavingRoads()) {
        SCOPED_TRACE(road.what);
        ChainJourney j;
        OpenChainRows(j, false);
        QWidget* length = j.FindElement(QStringLiteral("txtPipeLength"), 1);
        ASSERT_NE(length, nullptr);
        Journey::Click(length);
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

}  // namespace
}  // namespace quella::testing
