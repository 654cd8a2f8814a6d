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

/* ----- test control (stand-in only) ----- */

void user_manager_test_set_result(int result);
/* The request of the last call, the thread it was made on, and the number of
 * calls so far. */
gpointer user_manager_test_last_request(void);
GThread *user_manager_test_last_thread(void);
guint user_manager_test_calls(void);

#ifdef __cplusplus
}
#endif

#endif /* USER_MANAGER_H */
