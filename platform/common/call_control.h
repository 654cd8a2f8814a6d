/* SPDX-License-Identifier: MIT */
/* The test control that stand-ins share: per kind of call, a count of the
 * calls made and a failure armed by the test, which lets a given number of
 * calls through first; and a recorder of the thread (and argument) of the
 * last call. Header-only: each stand-in keeps its own state. */
#pragma once

#include <mutex>

#include <glib.h>

namespace platform_standin {

template <int Calls>
class CallControl {
public:
    // Counts a call of @call; false, with *@result (if given) the result
    // the test armed, when the test made it fail.
    bool admit(int call, int *result = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_[call]++;
        if (!failing_[call])
            return true;
        if (successes_left_[call] == 0) {
            if (result)
                *result = results_[call];
            return false;
        }
        successes_left_[call]--;
        return true;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int call = 0; call < Calls; call++) {
            calls_[call] = 0;
            failing_[call] = false;
            successes_left_[call] = 0;
            results_[call] = 0;
        }
    }

    // @result: what a failed call returns, for stand-ins whose callers
    // hand the platform's result on.
    void fail(int call, unsigned successes, int result = 0)
    {
        if (call < 0 || call >= Calls)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        failing_[call] = true;
        successes_left_[call] = successes;
        results_[call] = result;
    }

    unsigned calls(int call)
    {
        if (call < 0 || call >= Calls)
            return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_[call];
    }

private:
    std::mutex mutex_;
    unsigned calls_[Calls] = {};
    bool failing_[Calls] = {};
    unsigned successes_left_[Calls] = {};
    int results_[Calls] = {};
};

// The thread that made the last call, and the argument it named, for tests
// that check where and with what the library calls the platform.
class CallRecorder {
public:
    void record(gconstpointer argument = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        thread_ = g_thread_self();
        argument_ = argument;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        thread_ = nullptr;
        argument_ = nullptr;
    }

    // Not a reference; NULL before any call.
    GThread *last_thread()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return thread_;
    }

    gconstpointer last_argument()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return argument_;
    }

private:
    std::mutex mutex_;
    GThread *thread_ = nullptr;
    gconstpointer argument_ = nullptr;
};

} // namespace platform_standin
