/* The command-source stand-in: a GSource on the default main context with a
 * lock-free queue of waiting commands. Each caller's command lives on its own
 * stack with its own completion word, so a finished command wakes only its
 * caller and no caller waits for a lock that another one holds; the first
 * caller of a batch spins briefly before it sleeps (see completion.h). */
#include "command_source.h"
#include "command_source_control.h"

#include <sys/prctl.h>

#include <atomic>

#include "completion.h"

namespace {

struct Pending {
    gpointer command;
    Pending *next = nullptr;
    command_source::Completion finished;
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
std::atomic<const gchar *> last_caller{nullptr};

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
    // The commands queued since the last dispatch, newest first.
    std::atomic<Pending *> queued{nullptr};
    command_source::SpinBudget spin_budget;

    void run(gpointer command)
    {
        func(this, command);
        last_run_thread.store(g_thread_self(), std::memory_order_relaxed);
        commands_run.fetch_add(1, std::memory_order_relaxed);
    }

    // Queues @pending; whether it is the first command of a batch.
    bool queue(Pending *pending)
    {
        Pending *newest = queued.load(std::memory_order_relaxed);
        do
            pending->next = newest;
        while (!queued.compare_exchange_weak(newest, pending, std::memory_order_release,
                                             std::memory_order_relaxed));
        // The first command of a batch wakes the context; the others join it.
        if (newest == nullptr)
            g_main_context_wakeup(context);
        return newest == nullptr;
    }

    // Takes the commands queued so far, oldest first.
    Pending *take_queued()
    {
        Pending *newest = queued.exchange(nullptr, std::memory_order_acquire);
        Pending *oldest = nullptr;
        while (newest) {
            Pending *next = newest->next;
            newest->next = oldest;
            oldest = newest;
            newest = next;
        }
        return oldest;
    }
};

namespace {

CommandSource *owner_of(GSource *source)
{
    return static_cast<CommandSource *>(g_atomic_pointer_get(&reinterpret_cast<Glue *>(source)->owner));
}

bool has_queued(GSource *source)
{
    return owner_of(source)->queued.load(std::memory_order_relaxed) != nullptr;
}

gboolean prepare(GSource *source, gint *timeout)
{
    *timeout = -1;
    return has_queued(source);
}

gboolean check(GSource *source)
{
    return has_queued(source);
}

gboolean dispatch(GSource *source, GSourceFunc, gpointer)
{
    CommandSource *self = owner_of(source);
    // Commands queued while this batch runs wait for the next iteration,
    // so that other sources, and a quit of the loop, get their turn.
    Pending *batch = self->take_queued();
    while (batch) {
        Pending *next = batch->next;
        pending_commands.fetch_sub(1, std::memory_order_relaxed);
        self->run(batch->command);
        // Once signalled the caller may return and free its record.
        batch->finished.signal();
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
    self->context = g_main_context_default();
    self->source = g_source_new(&source_funcs, sizeof(Glue));
    // Published atomically: the main-loop thread may dispatch the source as
    // soon as it is attached, and GLib's own locking is invisible to TSan.
    g_atomic_pointer_set(&reinterpret_cast<Glue *>(self->source)->owner, self);
    g_source_set_name(self->source, "command source");
    g_source_attach(self->source, self->context);
    sources_created.fetch_add(1);
    return self;
}

extern "C" int command_source_execute(CommandSource *source, int flags, gpointer command)
{
    if (source == nullptr || flags != 0 || fail_execute.load(std::memory_order_relaxed))
        return -1;
    last_caller.store(caller_name(), std::memory_order_relaxed);

    // The main-loop thread itself: waiting would deadlock, run it here.
    if (g_main_context_is_owner(source->context)) {
        source->run(command);
        return 0;
    }

    Pending pending;
    pending.command = command;
    pending_commands.fetch_add(1, std::memory_order_relaxed);
    // Only the first caller of a batch spins: the others wait for the
    // commands before theirs, and spinning would only take processor time
    // from the main-loop thread.
    const gint64 queued_at = command_source::now_ns();
    if (source->queue(&pending)) {
        pending.finished.wait(source->spin_budget.spin_ns());
        source->spin_budget.record(command_source::now_ns() - queued_at);
    } else {
        pending.finished.wait(0);
    }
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
    return g_strdup(last_caller.load());
}
