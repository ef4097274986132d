#pragma once
// The temporary-file dialog: what to do with a working copy left behind by a
// run that did not end normally.

#include "project/filecommands.h"

class QWidget;

namespace quella {

RecoveryChoice AskRecoveryChoice(QWidget* owner, const std::string& caption);

}  // namespace quella
