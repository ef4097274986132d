#pragma once
// The engine's message boxes over the dialog service, for every window that
// runs the engine.
#include "engine/interfaces.h"

namespace quella {

class DialogService;

class DialogEngineMessages final : public EngineMessages {
public:
    explicit DialogEngineMessages(DialogService& dialogs) : dialogs_(dialogs) {}
    EngineAnswer Show(const EngineMessage& m) override;

private:
    DialogService& dialogs_;
};

}  // namespace quella
