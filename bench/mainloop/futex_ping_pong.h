/* SPDX-License-Identifier: MIT */
/* The floor of a round trip to another thread: a function handed to a thread
 * of its own through a futex word and its completion handed back through
 * another, two thread wake-ups and nothing else. */
#pragma once

#include <atomic>

#include <glib.h>

namespace rixbench {

class FutexPingPong {
public:
    // Starts the serving thread.
    FutexPingPong();
    // Stops and joins it.
    ~FutexPingPong();
    FutexPingPong(const FutexPingPong &) = delete;
    FutexPingPong &operator=(const FutexPingPong &) = delete;

    // Runs @function with @data on the serving thread and returns once it has
    // run. One caller at a time.
    void call(void (*function)(gpointer), gpointer data);

private:
    static gpointer serve(gpointer self);

    void (*function_)(gpointer) = nullptr;
    gpointer data_ = nullptr;
    bool stop_ = false;
    std::atomic<int> requests_{0};
    std::atomic<int> replies_{0};
    GThread *thread_;
};

} // namespace rixbench
