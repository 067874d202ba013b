// The commands the interpreter implements itself: Set Variable, and Comment,
// Label and Ignore, which do nothing when they run.
#pragma once

#include "engine/script_engine.h"

namespace qv {

void RegisterCoreCommands(CommandTable& table);

}  // namespace qv
