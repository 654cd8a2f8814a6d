// SPDX-License-Identifier: MIT
/* The command-source stand-in: a GSource on the default main context with a
 * queue of waiting commands under one mutex, and a condition variable per
 * caller on which it waits until its command has run. */
#include "command_source.h"
#include "command_source_control.h"

#include <sys/prctl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "call_control.h"

namespace {

struct Pending {
    gpointer command;
    const gchar *caller;
    // Guarded by the source's lock.
    bool done = false;
    std::condition_variable finished;
};

struct Glue {
    GSource base;
    CommandSource *owner;
};

platform_standin::CallControl<COMMAND_SOURCE_CALL_EXECUTE + 1> control;
// The last command run: the thread it ran on, and its caller's (interned)
// name.
platform_standin::CallRecorder last_run;
std::atomic<guint64> commands_run{0};
std::atomic<guint> pending_commands{0};

/* The system name of the calling thread, read once per thread: its name as
 * it was when it first executed a command. Interned, so that it outlives the
 * thread. */
const gchar *caller_name()
{
    static thread_local const gchar *name = [] {
        char buffer[17] = {};
        prctl(PR_GET_NAME, buffer);
        return g_intern_string(buffer);
    }();
    return name;
}

gboolean prepare(GSource *source, gint *timeout);
gboolean check(GSource *source);
gboolean dispatch(GSource *source, GSourceFunc, gpointer);

GSourceFuncs source_funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

} // namespace

struct _CommandSource {
    GSource *source = nullptr;
    GMainContext *context = nullptr;
    CommandSourceFunc func = nullptr;
    // A standard mutex: GLib's own locks are invisible to TSan.
    std::mutex lock;
    // The commands waiting to run, oldest first (under lock).
    std::deque<Pending *> queue;

    void run(gpointer command, const gchar *caller)
    {
        // Recorded first: what the command does may be seen before it returns.
        last_run.record(caller);
        func(this, command);
        commands_run.fetch_add(1, std::memory_order_relaxed);
    }

    bool has_queued()
    {
        std::lock_guard<std::mutex> guard(lock);
        return !queue.empty();
    }

    // Queues @pending, wakes the context and waits until it has run.
    void queue_and_wait(Pending *pending)
    {
        pending_commands.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock<std::mutex> guard(lock);
        bool first = queue.empty();
        queue.push_back(pending);
        // A non-empty queue has woken the context already.
        if (first)
            g_main_context_wakeup(context);
        pending->finished.wait(guard, [pending] { return pending->done; });
    }

    // Runs the commands queued so far; those queued meanwhile wait for the
    // next iteration, so that other sources, and a quit of the loop, get
    // their turn.
    void run_queued()
    {
        std::deque<Pending *> batch;
        {
            std::lock_guard<std::mutex> guard(lock);
            batch.swap(queue);
        }
        for (Pending *pending : batch) {
            pending_commands.fetch_sub(1, std::memory_order_relaxed);
            run(pending->command, pending->caller);
            // Signalled under the lock: once it sees done, the caller may
            // return and its record go.
            std::lock_guard<std::mutex> guard(lock);
            pending->done = true;
            pending->finished.notify_one();
        }
    }
};

namespace {

CommandSource *owner_of(GSource *source)
{
    return static_cast<CommandSource *>(g_atomic_pointer_get(&reinterpret_cast<Glue *>(source)->owner));
}

gboolean prepare(GSource *source, gint *timeout)
{
    *timeout = -1;
    return owner_of(source)->has_queued();
}

gboolean check(GSource *source)
{
    return owner_of(source)->has_queued();
}

gboolean dispatch(GSource *source, GSourceFunc, gpointer)
{
    owner_of(source)->run_queued();
    return G_SOURCE_CONTINUE;
}

} // namespace

extern "C" CommandSource *command_source_new(CommandSourceFunc func)
{
    if (!control.admit(COMMAND_SOURCE_CALL_NEW) || func == nullptr)
        return nullptr;
    auto *self = new CommandSource;
    self->func = func;
    self->context = g_main_context_default();
    self->source = g_source_new(&source_funcs, sizeof(Glue));
    // Published atomically: the main-loop thread may dispatch the source as
    // soon as it is attached, and GLib's own locking is invisible to TSan.
    g_atomic_pointer_set(&reinterpret_cast<Glue *>(self->source)->owner, self);
    g_source_set_name(self->source, "command source");
    g_source_attach(self->source, self->context);
    return self;
}

extern "C" int command_source_execute(CommandSource *source, int flags, gpointer command)
{
    if (!control.admit(COMMAND_SOURCE_CALL_EXECUTE) || source == nullptr || flags != 0)
        return -1;

    // The main-loop thread itself: waiting would deadlock, run it here.
    if (g_main_context_is_owner(source->context)) {
        source->run(command, caller_name());
        return 0;
    }

    Pending pending;
    pending.command = command;
    pending.caller = caller_name();
    source->queue_and_wait(&pending);
    return 0;
}

extern "C" {

void command_source_control_reset(void)
{
    control.reset();
    last_run.reset();
    commands_run.store(0);
}

void command_source_control_fail(CommandSourceCall call, guint successes)
{
    control.fail(call, successes);
}

guint command_source_control_calls(CommandSourceCall call)
{
    return control.calls(call);
}

guint64 command_source_control_commands_run(void)
{
    return commands_run.load();
}

guint command_source_control_pending(void)
{
    return pending_commands.load();
}

GThread *command_source_control_last_run_thread(void)
{
    return last_run.last_thread();
}

gchar *command_source_control_last_caller_name(void)
{
    return g_strdup(static_cast<const gchar *>(last_run.last_argument()));
}

} // extern "C"
