#pragma once
// Where a help window goes: below the box it was asked for.
#include "services/help_service.h"

namespace quella {
namespace forms {
class Control;
}

// Sets the request's anchor to the box's screen rectangle; a box without a
// widget leaves it empty (the help window then opens at the mouse pointer).
void AnchorHelpBelow(HelpRequest& request, const forms::Control& box);

}  // namespace quella
