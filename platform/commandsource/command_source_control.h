/* SPDX-License-Identifier: MIT */
/* Test control of the command-source stand-in: make creating a source or
 * running a command fail, and see what has run, on which thread, and what is
 * still queued. Not part of the platform's own interface. Any thread. */
#ifndef COMMAND_SOURCE_CONTROL_H
#define COMMAND_SOURCE_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    COMMAND_SOURCE_CALL_NEW,
    COMMAND_SOURCE_CALL_EXECUTE,
} CommandSourceCall;

/* Clears failures, call counts, the count of commands run and the record of
 * the last one; live sources and queued commands stay as they are. */
void command_source_control_reset(void);

/* Lets the next @successes calls of @call work and makes every later one
 * fail until reset: command_source_new returns NULL, command_source_execute
 * returns -1 without running the command. */
void command_source_control_fail(CommandSourceCall call, guint successes);

/* The calls of @call made since the start or the last reset, failed ones
 * included. */
guint command_source_control_calls(CommandSourceCall call);

/* Commands that have run, on any source. */
guint64 command_source_control_commands_run(void);
/* Commands queued and not yet run, on all sources. */
guint command_source_control_pending(void);
/* The thread on which the last command ran (not a reference), NULL before
 * any. */
GThread *command_source_control_last_run_thread(void);
/* The system name of the thread that executed the last command (the caller,
 * not the main-loop thread), as it was when that thread executed its first
 * command; free with g_free. NULL before any command. */
gchar *command_source_control_last_caller_name(void);

#ifdef __cplusplus
}
#endif

#endif /* COMMAND_SOURCE_CONTROL_H */
