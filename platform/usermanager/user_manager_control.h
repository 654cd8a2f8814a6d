/* SPDX-License-Identifier: MIT */
/* Test control of the user manager stand-in: make the digest fail with a
 * result, count the calls made and see the request and thread of the last
 * one. Not part of the platform's own interface. */
#ifndef USER_MANAGER_CONTROL_H
#define USER_MANAGER_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    USER_MANAGER_CALL_QUORB_DIGEST,
} UserManagerCall;

/* Clears failures, call counts and the last call. */
void user_manager_control_reset(void);

/* Makes @call return @result (with an error set when it is not 0) after
 * @successes more calls of it have returned 0, until the next reset. */
void user_manager_control_fail(UserManagerCall call, unsigned successes, int result);

/* How often @call was made since the last reset. */
unsigned user_manager_control_calls(UserManagerCall call);

/* The request of the last call and the thread it was made on (not a
 * reference); NULL before any. */
gconstpointer user_manager_control_last_request(void);
GThread *user_manager_control_last_thread(void);

#ifdef __cplusplus
}
#endif

#endif /* USER_MANAGER_CONTROL_H */
