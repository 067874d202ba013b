// Starting a program, document or address through the shell.
#pragma once

#include <string>

namespace qv::win {

inline constexpr unsigned long kStillRunning = 259;

// Starts the file with the verb "open" (or, when the shell refuses it, its
// default verb), shown normally or hidden, and when asked waits until the
// process ends: a caller with windows runs it in a long operation's worker,
// whose main thread keeps them alive. Returns the exit code, or 259 while it
// still runs; throws ScriptError when nothing starts.
unsigned long ShellRun(const std::string& file, const std::string& arguments, bool show, bool wait);

}  // namespace qv::win
