#include "completion.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace command_source {

namespace {

// Longer than a wake-up costs on a loaded machine, and short enough that a
// spin that misses costs little next to the round trip it waits for.
constexpr gint64 kMaxSpinNs = 40000;
// The polls between two looks at the clock.
constexpr int kPollsPerClockRead = 32;

void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield" ::: "memory");
#endif
}

bool several_processors()
{
    static const bool several = sysconf(_SC_NPROCESSORS_ONLN) > 1;
    return several;
}

} // namespace

gint64 now_ns()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return gint64{now.tv_sec} * G_GINT64_CONSTANT(1000000000) + now.tv_nsec;
}

void Completion::wait(gint64 spin_ns)
{
    if (spin_ns > 0 && spin_until_signalled(spin_ns))
        return;
    while (word_.load(std::memory_order_acquire) == 0)
        futex(FUTEX_WAIT_PRIVATE, 0);
}

void Completion::signal()
{
    word_.store(1, std::memory_order_release);
    futex(FUTEX_WAKE_PRIVATE, 1);
}

bool Completion::spin_until_signalled(gint64 spin_ns) const
{
    const gint64 deadline = now_ns() + spin_ns;
    for (;;) {
        for (int i = 0; i < kPollsPerClockRead; ++i) {
            if (word_.load(std::memory_order_acquire) != 0)
                return true;
            cpu_relax();
        }
        if (now_ns() >= deadline)
            return false;
    }
}

void Completion::futex(int operation, int value)
{
    syscall(SYS_futex, reinterpret_cast<int *>(&word_), operation, value, nullptr, nullptr, 0);
}

gint64 SpinBudget::spin_ns() const
{
    const gint64 recent = recent_ns_.load(std::memory_order_relaxed);
    if (!several_processors() || recent > kMaxSpinNs)
        return 0;
    // Before any round trip has been seen: half the longest spin.
    if (recent == 0)
        return kMaxSpinNs / 2;
    return MIN(2 * recent, kMaxSpinNs);
}

void SpinBudget::record(gint64 round_trip_ns)
{
    // A moving average over the last few round trips; concurrent updates may
    // drop one another's samples, which only makes it move more slowly. A
    // round trip far longer than any spin (a main loop that was not running)
    // counts as just long enough to stop spinning, so that a few quick ones
    // bring the spin back.
    const gint64 sample = MIN(round_trip_ns, 2 * kMaxSpinNs);
    const gint64 recent = recent_ns_.load(std::memory_order_relaxed);
    recent_ns_.store(recent == 0 ? sample : recent + (sample - recent) / 4, std::memory_order_relaxed);
}

} // namespace command_source
