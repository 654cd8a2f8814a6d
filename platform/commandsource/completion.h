/* How a caller of the command source waits for its command: a futex word
 * that the main-loop thread sets, and a short spin before sleeping on it when
 * the command is likely to be done sooner than a sleeping thread is woken. */
#ifndef COMMAND_SOURCE_COMPLETION_H
#define COMMAND_SOURCE_COMPLETION_H

#include <glib.h>

#include <atomic>

namespace command_source {

/* A completion that one thread waits for and another signals once. The
 * signaller may still call FUTEX_WAKE on the word after its waiter has seen
 * it set and gone; that can at worst wake a later futex waiter at the same
 * address, and every futex waiter checks its own condition again. */
class Completion {
public:
    /* Returns once signalled; polls the word for up to @spin_ns first. */
    void wait(gint64 spin_ns);
    void signal();

private:
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
                  "the futex word is a plain int");

    bool spin_until_signalled(gint64 spin_ns) const;
    void futex(int operation, int value);

    std::atomic<int> word_{0};
};

/* How long a caller spins: a little longer than the round trips seen lately,
 * so that a command that comes back quickly is picked up without a wake-up,
 * and not at all while round trips take longer than a wake-up costs, or on a
 * single processor, where spinning would only hold up the main-loop thread. */
class SpinBudget {
public:
    gint64 spin_ns() const;
    void record(gint64 round_trip_ns);

private:
    std::atomic<gint64> recent_ns_{0};
};

/* The monotonic clock in nanoseconds. */
gint64 now_ns();

} // namespace command_source

#endif /* COMMAND_SOURCE_COMPLETION_H */
