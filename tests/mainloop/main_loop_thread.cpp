// SPDX-License-Identifier: MIT
#include "main_loop_thread.h"

namespace rixtest {

namespace {

// One GMainLoop on the default context is driven either by a helper thread, which is known to be
// running once the constructor is done, or by the calling thread under a timeout.
gpointer run_loop(gpointer loop)
{
    g_main_loop_run(static_cast<GMainLoop *>(loop));
    return nullptr;
}

} // namespace

MainLoopThread::MainLoopThread()
    : loop_(g_main_loop_new(nullptr, FALSE)), thread_(g_thread_new("main-loop", run_loop, loop_))
{
    // A quit sent before g_main_loop_run has started would be lost, because the run sets the
    // running flag afresh, and the destructor's join would then hang.
    wait_until([this] { return g_main_loop_is_running(loop_) != FALSE; });
}

MainLoopThread::~MainLoopThread()
{
    g_main_loop_quit(loop_);
    g_thread_join(thread_);
    g_main_loop_unref(loop_);
}

bool wait_until(const std::function<bool()> &condition, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms; waited++) {
        if (condition())
            return true;
        g_usleep(1000);
    }
    return condition();
}

bool run_loop_with_guard(GMainLoop *loop, guint timeout_s)
{
    bool guard_fired = false;
    struct Guard {
        GMainLoop *loop;
        bool *fired;
    } guard = {loop, &guard_fired};
    GSource *timer = g_timeout_source_new_seconds(timeout_s);
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
            auto *g = static_cast<Guard *>(data);
            *g->fired = true;
            g_main_loop_quit(g->loop);
            return G_SOURCE_REMOVE;
        },
        &guard, nullptr);
    g_source_attach(timer, nullptr);
    g_main_loop_run(loop);
    // If the guard has not fired, it must be detached here: it points to locals of this frame.
    // Destroying it after it fired does nothing.
    g_source_destroy(timer);
    g_source_unref(timer);
    return !guard_fired;
}

} // namespace rixtest
