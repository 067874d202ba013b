// The long-operation pattern on real threads: whatever fails, on the worker
// or in the main thread's loop, the worker is joined, the long operation is
// over and the error reaches the caller (a worker left joinable would end
// the whole process).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "bootstrap/win_host.h"
#include "common/errors.h"
#include "platform/long_operation.h"

using namespace qv;

TEST(LongOperation, AFailureOnEitherSideReachesTheCallerAfterTheWorkerEnded) {
    struct Case {
        const char* what;
        bool silent;
        bool workFails;
        int failingTurn;  // 0: the loop never fails
        const char* expected;
    } cases[] = {
        {"loop, silent", true, false, 1, "turn failed"},
        {"loop, with windows", false, false, 2, "turn failed"},
        {"worker", true, true, 0, "work failed"},
        {"worker, with windows", false, true, 0, "work failed"},
    };
    for (const Case& c : cases) {
        win::WinHost host;
        std::atomic<bool> active{false};
        win::LongOperationLoop loop{active, c.silent, [&] { host.WaitForMessage(); }};
        std::atomic<bool> workEnded{false};
        std::atomic<int> turns{0};
        auto work = [&] {
            // Outlives the failing turn, so that the loop is left while the worker still runs.
            while (turns < c.failingTurn) ::Sleep(10);
            ::Sleep(100);
            workEnded = true;
            if (c.workFails) throw ScriptError("work failed");
        };
        auto eachTurn = [&] {
            EXPECT_TRUE(active) << c.what;
            if (++turns == c.failingTurn) throw ScriptError("turn failed");
        };
        try {
            win::RunLongOperation(loop, work, eachTurn);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), c.expected) << c.what;
        }
        EXPECT_TRUE(workEnded) << c.what;
        EXPECT_FALSE(active) << c.what;
    }
}
