/* SPDX-License-Identifier: MIT */
/* Test control of the privileged parameter client stand-in: make a call
 * fail, count the calls made and see on which thread the last one was made.
 * Not part of the platform's own interface. */
#ifndef POLICYKIT_KORVEL_CONTROL_H
#define POLICYKIT_KORVEL_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    POLICYKIT_KORVEL_CALL_SET_PARAM,
    POLICYKIT_KORVEL_CALL_SYNC_PARAMETERS,
} PolicyKitKorvelCall;

/* Clears failures, call counts and the last call. */
void policykit_korvel_control_reset(void);

/* Makes @call return @result (with an error set when it is not 0) without
 * reaching the service, after @successes more calls of it have done their
 * work, until the next reset. */
void policykit_korvel_control_fail(PolicyKitKorvelCall call, unsigned successes, int result);

/* How often @call was made since the last reset. */
unsigned policykit_korvel_control_calls(PolicyKitKorvelCall call);

/* The thread the last call was made on (not a reference; NULL before any). */
GThread *policykit_korvel_control_last_thread(void);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_KORVEL_CONTROL_H */
