// SPDX-License-Identifier: MIT
#include "futex_ping_pong.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rixbench {

namespace {

// The kernel puts the thread to sleep only while the word still equals the value passed, so a post
// landing just before the call is not missed. It can also return early, hence the loop in
// wait_past.
void futex_wait(std::atomic<int> &word, int value)
{
    syscall(SYS_futex, reinterpret_cast<int *>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void futex_wake(std::atomic<int> &word)
{
    syscall(SYS_futex, reinterpret_cast<int *>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Counts @word up from @last and wakes its waiter.
void post(std::atomic<int> &word, int next)
{
    // Release order publishes the plain fields written before it, function_, data_ and stop_, to
    // the thread whose acquire load sees the new count.
    word.store(next, std::memory_order_release);
    futex_wake(word);
}

// Waits until @word has moved on from @last; its new value.
int wait_past(std::atomic<int> &word, int last)
{
    int value;
    while ((value = word.load(std::memory_order_acquire)) == last)
        futex_wait(word, last);
    return value;
}

} // namespace

// thread_ is declared last, so both counters are initialised before serve can read them.
FutexPingPong::FutexPingPong() : thread_(g_thread_new("ping-pong", serve, this)) {}

FutexPingPong::~FutexPingPong()
{
    stop_ = true;
    post(requests_, requests_.load(std::memory_order_relaxed) + 1);
    g_thread_join(thread_);
}

void FutexPingPong::call(void (*function)(gpointer), gpointer data)
{
    function_ = function;
    data_ = data;
    int request = requests_.load(std::memory_order_relaxed) + 1;
    post(requests_, request);
    // The first call posts request 1 and waits for replies_ to leave 0; serve answers with the
    // same number.
    wait_past(replies_, request - 1);
}

gpointer FutexPingPong::serve(gpointer data)
{
    auto *self = static_cast<FutexPingPong *>(data);
    int served = 0;
    for (;;) {
        served = wait_past(self->requests_, served);
        if (self->stop_)
            return nullptr;
        self->function_(self->data_);
        post(self->replies_, served);
    }
}

} // namespace rixbench
