/* Test control of the user manager stand-in: set the digest result and see
 * the calls made. Not part of the platform's own interface. */
#ifndef USER_MANAGER_CONTROL_H
#define USER_MANAGER_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes every later digest return @result (0 unless set). */
void user_manager_test_set_result(int result);
/* The request of the last call, the thread it was made on, and the number of
 * calls so far. */
gpointer user_manager_test_last_request(void);
GThread *user_manager_test_last_thread(void);
guint user_manager_test_calls(void);

#ifdef __cplusplus
}
#endif

#endif /* USER_MANAGER_CONTROL_H */
