/* Test control of the privileged parameter client stand-in: make a call fail
 * and see which call was made last, and on which thread. Not part of the
 * platform's own interface. */
#ifndef POLICYKIT_KORVEL_CONTROL_H
#define POLICYKIT_KORVEL_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes @call ("policykit_korvel_set_param" or
 * "policykit_korvel_sync_parameters") return @result without reaching the
 * service, until policykit_korvel_test_reset. */
void policykit_korvel_test_fail(const char *call, int result);
void policykit_korvel_test_reset(void);
/* The last call made (free with g_free; NULL before any) and its thread. */
gchar *policykit_korvel_test_last_call(void);
GThread *policykit_korvel_test_last_thread(void);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_KORVEL_CONTROL_H */
