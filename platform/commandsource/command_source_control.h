/* Test control of the command-source stand-in: make creating a source or
 * running a command fail, and see what has run, on which thread, and what is
 * still queued. Not part of the platform's own interface. */
#ifndef COMMAND_SOURCE_CONTROL_H
#define COMMAND_SOURCE_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the next calls of command_source_new return NULL / of
 * command_source_execute return -1 without running the command, until
 * switched off again. */
void command_source_test_fail_new(gboolean fail);
void command_source_test_fail_execute(gboolean fail);

/* Sources created so far in the process. */
guint command_source_test_sources_created(void);
/* Commands that have run so far, on any source. */
guint64 command_source_test_commands_run(void);
/* Commands queued and not yet run, on all sources. */
guint command_source_test_pending(void);
/* The thread on which the last command ran (not a reference). */
GThread *command_source_test_last_run_thread(void);
/* The system name of the thread that executed the last command (the caller,
 * not the main-loop thread), as it was when that thread executed its first
 * command; free with g_free. NULL before any command. */
gchar *command_source_test_last_caller_name(void);

#ifdef __cplusplus
}
#endif

#endif /* COMMAND_SOURCE_CONTROL_H */
