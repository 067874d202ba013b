// The process exit codes of runs that did not do what the setup was made
// for. A run that the script ends itself keeps the code the script chose (0
// unless "Terminate with Exit Code" set one).
#pragma once

namespace qv {

// The setup itself is damaged or incomplete: its package cannot be read, a
// part beside the stub is missing, or its script fails validation.
inline constexpr int kExitDamagedSetup = 11;
// The run failed on the way: a runtime error, or media that could not be
// brought into place. The installer's own code for a fatal error.
inline constexpr int kExitRunFailed = 1603;
// The user cancelled before anything was changed. The installer's own code
// for a run the user ended.
inline constexpr int kExitUserCancelled = 1602;

}  // namespace qv
