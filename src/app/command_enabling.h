// Which menu commands are enabled, as a function of the project's state.
#pragma once

#include "session/session.h"

namespace kivo {

// True for a command with no rule of its own.
bool isCommandEnabled(const Session& session, int commandId);

}  // namespace kivo
