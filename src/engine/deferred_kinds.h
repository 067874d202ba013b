// The commands that only record installer properties for the installer run
// instead of acting at once. Each owns a header key K that names its
// installer properties "A" + K and "P" + K + "_n".
#pragma once

#include <string_view>

#include "engine/command_catalogue.h"

namespace qv {

inline bool IsDeferredKind(std::string_view commandName) {
    const CommandFacts* row = FindCommand(commandName);
    return row && row->deferred;
}

}  // namespace qv
