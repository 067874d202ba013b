#include "platform/long_operation.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <thread>

namespace qv::win {

namespace {

// Waits a moment, handling only messages sent to this thread: a worker that
// sends one to a window of this thread is never left blocked.
void ServeSentMessages() {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// Owns the worker: however the main thread's loop is left, the worker is
// waited for and joined (a thread still joinable at its destruction ends the
// process), and the long operation is over.
class WorkerGuard {
public:
    WorkerGuard(std::atomic<bool>& active, const std::atomic<bool>& done) : active_(active), done_(done) {}
    WorkerGuard(const WorkerGuard&) = delete;
    WorkerGuard& operator=(const WorkerGuard&) = delete;
    ~WorkerGuard() {
        if (worker_.joinable()) {
            while (!done_) ServeSentMessages();
            worker_.join();
        }
        active_ = false;
    }
    void Start(std::thread worker) { worker_ = std::move(worker); }

private:
    std::atomic<bool>& active_;
    const std::atomic<bool>& done_;
    std::thread worker_;
};

}  // namespace

void RunLongOperation(const LongOperationLoop& loop, const std::function<void()>& work,
                      const std::function<void()>& eachTurn) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    DWORD mainThread = ::GetCurrentThreadId();
    loop.active = true;
    {
        WorkerGuard guard(loop.active, done);
        guard.Start(std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            // An empty message wakes the main thread.
            ::PostThreadMessageA(mainThread, WM_NULL, 0, 0);
        }));
        while (!done) {
            eachTurn();
            if (done) break;
            if (loop.silent)
                ServeSentMessages();
            else
                loop.waitForMessage();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qv::win
