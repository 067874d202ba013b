// The one pattern every long operation follows: the work runs on a worker
// thread while the main thread forwards progress, keeps windows alive and
// passes the user's cancel on, until the worker is done.
#pragma once

#include <atomic>
#include <functional>

namespace qv::win {

// What the main thread of a long operation works with.
struct LongOperationLoop {
    // Set for the duration: the page on screen then shows the progress.
    std::atomic<bool>& active;
    // A silent run handles no window messages.
    bool silent;
    // Handles the next window message, waiting for one.
    std::function<void()> waitForMessage;
};

// `work` runs on the worker thread. `eachTurn` runs on the main thread before
// every message it handles (forward progress, copy the cancel flag). In
// silent mode the main thread waits for the worker instead of handling
// window messages, still serving messages sent to it.
void RunLongOperation(const LongOperationLoop& loop, const std::function<void()>& work,
                      const std::function<void()>& eachTurn);

}  // namespace qv::win
