/* SPDX-License-Identifier: MIT */
/* Test fixtures of the main-loop bridge: a thread that runs a main loop on
 * the default main context (the daemon's main-loop thread), and a bounded
 * wait for a condition that another thread brings about. */
#pragma once

#include <functional>

#include <glib.h>

namespace rixtest {

class MainLoopThread {
public:
    // Starts the thread and returns once its loop runs (and owns the context).
    MainLoopThread();
    // Quits the loop and joins the thread.
    ~MainLoopThread();
    MainLoopThread(const MainLoopThread &) = delete;
    MainLoopThread &operator=(const MainLoopThread &) = delete;

    GThread *thread() const { return thread_; }
    GMainLoop *loop() const { return loop_; }

private:
    GMainLoop *loop_;
    GThread *thread_;
};

// Polls @condition every millisecond for up to @timeout_ms; its last value.
bool wait_until(const std::function<bool()> &condition, int timeout_ms = 10000);

// Runs @loop on the calling thread, quitting it after @timeout_s seconds at
// the latest. FALSE if that guard had to quit it.
bool run_loop_with_guard(GMainLoop *loop, guint timeout_s = 10);

} // namespace rixtest
