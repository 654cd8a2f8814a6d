// SPDX-License-Identifier: MIT
/* The user-manager stand-in: a digest succeeds unless a test makes it fail. */
#include "user_manager.h"
#include "user_manager_control.h"

#include <gio/gio.h>

#include "call_control.h"

namespace {

platform_standin::CallControl<USER_MANAGER_CALL_QUORB_DIGEST + 1> control;
platform_standin::CallRecorder recorder;

} // namespace

extern "C" {

int user_manager_quorb_digest(gpointer request, GError **error)
{
    recorder.record(request);
    int result = 0;
    if (!control.admit(USER_MANAGER_CALL_QUORB_DIGEST, &result) && result != 0)
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "digest failed (%d)", result);
    return result;
}

void user_manager_control_reset(void)
{
    control.reset();
    recorder.reset();
}

void user_manager_control_fail(UserManagerCall call, unsigned successes, int result)
{
    control.fail(call, successes, result);
}

unsigned user_manager_control_calls(UserManagerCall call)
{
    return control.calls(call);
}

gconstpointer user_manager_control_last_request(void)
{
    return recorder.last_argument();
}

GThread *user_manager_control_last_thread(void)
{
    return recorder.last_thread();
}

} // extern "C"
