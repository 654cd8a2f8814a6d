/* Test control of the privileged system-operations client stand-in: see which
 * calls were made and on which thread, and make a failed log read still store
 * a text. Not part of the platform's own interface. */
#ifndef POLICYKIT_SYSTEM_CONTROL_H
#define POLICYKIT_SYSTEM_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the last call made ("policykit_system_reboot", ...; free with
 * g_free; NULL before any) and the thread it was made on (not a reference). */
gchar *policykit_system_test_last_call(void);
GThread *policykit_system_test_last_thread(void);
/* Calls made so far. */
guint policykit_system_test_calls(void);
/* Makes a failed policykit_system_read_log_file still store @contents (kept,
 * not copied, never freed; NULL: store nothing) through its out-argument, as
 * a client may. */
void policykit_system_test_set_failure_contents(const char *contents);

#ifdef __cplusplus
}
#endif

#endif /* POLICYKIT_SYSTEM_CONTROL_H */
