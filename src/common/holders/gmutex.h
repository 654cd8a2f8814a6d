/* SPDX-License-Identifier: MIT */
/* GMutex locking that ThreadSanitizer can follow. GLib's GMutex is a futex
 * that TSan does not see, so without help every datum a GMutex guards looks
 * racy to it. In TSan builds these helpers announce each lock and unlock with
 * the mutex annotations of <sanitizer/tsan_interface.h>; elsewhere they are
 * plain g_mutex_lock / g_mutex_unlock / g_cond_wait. Use them for every GMutex
 * the library takes. */
#pragma once

#include <glib.h>

#if defined(__SANITIZE_THREAD__)
#define RIX_TSAN_ANNOTATE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RIX_TSAN_ANNOTATE 1
#endif
#endif

#ifdef RIX_TSAN_ANNOTATE
#include <sanitizer/tsan_interface.h>
#endif

namespace rix {

inline void mutex_lock(GMutex *mutex)
{
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_pre_lock(mutex, 0);
#endif
    g_mutex_lock(mutex);
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_post_lock(mutex, 0, 0);
#endif
}

inline void mutex_unlock(GMutex *mutex)
{
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_pre_unlock(mutex, 0);
#endif
    g_mutex_unlock(mutex);
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_post_unlock(mutex, 0);
#endif
}

/* g_cond_wait gives @mutex up and takes it again inside GLib: TSan is told of
 * an unlock before the wait and of a lock after it. */
inline void cond_wait(GCond *cond, GMutex *mutex)
{
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
#endif
    g_cond_wait(cond, mutex);
#ifdef RIX_TSAN_ANNOTATE
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
#endif
}

// Holds a GMutex for a scope.
class MutexLock {
public:
    explicit MutexLock(GMutex *mutex) : mutex_(mutex) { mutex_lock(mutex_); }
    ~MutexLock() { mutex_unlock(mutex_); }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

private:
    GMutex *mutex_;
};

} // namespace rix
