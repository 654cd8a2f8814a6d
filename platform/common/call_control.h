/* The test control that stand-ins share: per kind of call, a count of the
 * calls made and a failure armed by the test, which lets a given number of
 * calls through first. Header-only: each stand-in keeps its own state. */
#pragma once

#include <mutex>

namespace platform_standin {

template <int Calls>
class CallControl {
public:
    // Counts a call of @call; false when the test made it fail.
    bool admit(int call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_[call]++;
        if (!failing_[call])
            return true;
        if (successes_left_[call] == 0)
            return false;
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
        }
    }

    void fail(int call, unsigned successes)
    {
        if (call < 0 || call >= Calls)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        failing_[call] = true;
        successes_left_[call] = successes;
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
};

} // namespace platform_standin
