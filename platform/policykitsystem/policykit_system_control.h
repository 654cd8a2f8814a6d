/* SPDX-License-Identifier: MIT */
/* Test control of the privileged system-operations client stand-in: count
 * the calls made, see on which thread the last one was made, and make a
 * failed log read still store a text. Not part of the platform's own
 * interface. */
#ifndef POLICYKIT_SYSTEM_CONTROL_H
#define POLICYKIT_SYSTEM_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    POLICYKIT_SYSTEM_CALL_SET_TIME,
    POLICYKIT_SYSTEM_CALL_REBOOT,
    POLICYKIT_SYSTEM_CALL_RELOAD_SERVICE,
    POLICYKIT_SYSTEM_CALL_RESTART_SERVICE,
    POLICYKIT_SYSTEM_CALL_UPDATE_RELEASE_FILE,
    POLICYKIT_SYSTEM_CALL_READ_LOG_FILE,
    POLICYKIT_SYSTEM_CALL_GET_NETWORK_SPEED_DUPLEX,
} PolicyKitSystemCall;

/* Clears call counts, the last call and the failure contents. */
void policykit_system_control_reset(void);

/* How often @call was made since the last reset. */
unsigned policykit_system_control_calls(PolicyKitSystemCall call);

/* The thread the last call was made on (not a reference; NULL before any). */
GThread *policykit_system_control_last_thread(void);

/* Makes a failed policykit_system_read_log_file still store @contents (kept,
 * not copied, never freed; NULL: store nothing) through its out-argument, as
 * a client may. */
void policykit_system_control_set_failure_contents(const char *contents);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_SYSTEM_CONTROL_H */
