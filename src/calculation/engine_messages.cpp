/*
 * Shows an engine message through the dialog service and turns the result into an engine answer; a
 * box without Yes and No buttons answers Ok however it was closed.
 */
#include "calculation/engine_messages.h"

#include "platform/dialogs/dialog_service.h"

namespace quella {

EngineAnswer DialogEngineMessages::Show(const EngineMessage& m)
{
    const bool yesNo = m.buttons == EngineButtons::YesNo;
    const MsgDefault def = yesNo && m.defaultAnswer == EngineAnswer::No ? MsgDefault::Second : MsgDefault::First;
    const MsgResult r = dialogs_.msgBox(m.text, yesNo ? MsgButtons::YesNo : MsgButtons::OK, m.icon, m.title, def);
    if (!yesNo) return EngineAnswer::Ok;
    return r == MsgResult::Yes ? EngineAnswer::Yes : EngineAnswer::No;
}

}  // namespace quella
