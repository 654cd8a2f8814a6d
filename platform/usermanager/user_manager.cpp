/* The user-manager stand-in: records each digest request. */
#include "user_manager.h"
#include "user_manager_control.h"

#include <gio/gio.h>

#include <mutex>

namespace {

// Guards the four variables below, so a test thread can set the result or read the records while
// another thread runs a digest.
std::mutex state_mutex;
int next_result = 0;
// Kept as a bare pointer with no reference or copy taken, so a test can compare it but must not
// follow it once the caller has freed the request.
gpointer last_request = nullptr;
GThread *last_thread = nullptr;
guint call_count = 0;

} // namespace

extern "C" {

int user_manager_quorb_digest(gpointer request, GError **error)
{
    int result;
    {
        // Recording the call and picking its result under one lock means a concurrent change of
        // the result applies wholly to this call or to a later one.
        std::lock_guard<std::mutex> lock(state_mutex);
        last_request = request;
        last_thread = g_thread_self();
        call_count++;
        result = next_result;
    }
    if (result != 0)
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "digest failed");
    return result;
}

void user_manager_test_set_result(int result)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    next_result = result;
}

gpointer user_manager_test_last_request(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return last_request;
}

GThread *user_manager_test_last_thread(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return last_thread;
}

guint user_manager_test_calls(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return call_count;
}

} // extern "C"
