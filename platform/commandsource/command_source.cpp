/* The command-source stand-in: a GSource on the default main context with a
 * FIFO of waiting commands. Each caller's command lives on its own stack with
 * its own condition variable, so a finished command wakes only its caller. */
#include "command_source.h"
#include "command_source_control.h"

#include <sys/prctl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

struct Pending {
    gpointer command;
    Pending *next = nullptr;
    bool done = false;
    std::condition_variable finished;
};

struct Glue {
    GSource base;
    CommandSource *owner;
};

std::atomic<bool> fail_new{false};
std::atomic<bool> fail_execute{false};
std::atomic<guint> sources_created{0};
std::atomic<guint64> commands_run{0};
std::atomic<guint> pending_commands{0};
std::atomic<GThread *> last_run_thread{nullptr};

std::mutex caller_mutex;
std::string last_caller;
bool have_caller = false;

void record_caller()
{
    char name[17] = {};
    prctl(PR_GET_NAME, name);
    std::lock_guard<std::mutex> lock(caller_mutex);
    last_caller = name;
    have_caller = true;
}

gboolean dispatch(GSource *source, GSourceFunc, gpointer);

GSourceFuncs source_funcs = {nullptr, nullptr, dispatch, nullptr, nullptr, nullptr};

} // namespace

struct _CommandSource {
    GSource *source = nullptr;
    CommandSourceFunc func = nullptr;
    std::mutex mutex;
    Pending *head = nullptr;
    Pending *tail = nullptr;

    void run(gpointer command)
    {
        func(this, command);
        last_run_thread.store(g_thread_self());
        commands_run.fetch_add(1);
    }
};

namespace {

gboolean dispatch(GSource *source, GSourceFunc, gpointer)
{
    auto *self = static_cast<CommandSource *>(g_atomic_pointer_get(&reinterpret_cast<Glue *>(source)->owner));
    Pending *batch;
    {
        // Commands queued while this batch runs wait for the next iteration,
        // so that other sources, and a quit of the loop, get their turn.
        std::lock_guard<std::mutex> lock(self->mutex);
        batch = self->head;
        self->head = self->tail = nullptr;
        g_source_set_ready_time(source, -1);
    }
    while (batch) {
        Pending *next = batch->next;
        pending_commands.fetch_sub(1);
        self->run(batch->command);
        // Once done is set the caller may return and free its record.
        std::lock_guard<std::mutex> lock(self->mutex);
        batch->done = true;
        batch->finished.notify_one();
        batch = next;
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

extern "C" CommandSource *command_source_new(CommandSourceFunc func)
{
    if (func == nullptr || fail_new.load())
        return nullptr;
    auto *self = new CommandSource;
    self->func = func;
    self->source = g_source_new(&source_funcs, sizeof(Glue));
    // Published atomically: the main-loop thread may dispatch the source as
    // soon as it is attached, and GLib's own locking is invisible to TSan.
    g_atomic_pointer_set(&reinterpret_cast<Glue *>(self->source)->owner, self);
    g_source_set_name(self->source, "command source");
    g_source_attach(self->source, g_main_context_default());
    sources_created.fetch_add(1);
    return self;
}

extern "C" int command_source_execute(CommandSource *source, int flags, gpointer command)
{
    if (source == nullptr || flags != 0 || fail_execute.load())
        return -1;
    record_caller();

    // The main-loop thread itself: waiting would deadlock, run it here.
    if (g_main_context_is_owner(g_main_context_default())) {
        source->run(command);
        return 0;
    }

    Pending pending;
    pending.command = command;
    std::unique_lock<std::mutex> lock(source->mutex);
    pending_commands.fetch_add(1);
    if (source->tail) {
        source->tail->next = &pending;
    } else {
        source->head = &pending;
        g_source_set_ready_time(source->source, 0);
    }
    source->tail = &pending;
    pending.finished.wait(lock, [&] { return pending.done; });
    return 0;
}

extern "C" void command_source_test_fail_new(gboolean fail) { fail_new.store(fail != FALSE); }
extern "C" void command_source_test_fail_execute(gboolean fail) { fail_execute.store(fail != FALSE); }
extern "C" guint command_source_test_sources_created(void) { return sources_created.load(); }
extern "C" guint64 command_source_test_commands_run(void) { return commands_run.load(); }
extern "C" guint command_source_test_pending(void) { return pending_commands.load(); }
extern "C" GThread *command_source_test_last_run_thread(void) { return last_run_thread.load(); }

extern "C" gchar *command_source_test_last_caller_name(void)
{
    std::lock_guard<std::mutex> lock(caller_mutex);
    return have_caller ? g_strdup(last_caller.c_str()) : nullptr;
}
