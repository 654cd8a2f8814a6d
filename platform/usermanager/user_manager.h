/* SPDX-License-Identifier: MIT */
/* Stand-in of the camera's user manager, as far as the daemon uses it: the
 * digest operation on a request record of the user manager's own. Here it
 * only records the request and answers with the result a test has set. */
#ifndef USER_MANAGER_H
#define USER_MANAGER_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the digest operation on @request. Returns the test's result (0 unless
 * set); a non-zero result also sets @error (may be NULL). */
int user_manager_quorb_digest(gpointer request, GError **error);

#ifdef __cplusplus
}
#endif

#endif /* USER_MANAGER_H */
