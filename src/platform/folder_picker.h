// The shell's folder picker: the wizard's browse button and a run whose
// setup sources are missing both ask the user through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::win {

// File-system folders only, new dialog style, over the owner window; the
// chosen folder (empty for a choice that has no file-system path), or
// nothing when the user cancels. Without `newFolderButton` the dialog offers
// no button that makes a folder.
std::optional<std::string> ChooseFolder(const std::string& title, std::uintptr_t owner, bool newFolderButton = true);

}  // namespace qv::win
