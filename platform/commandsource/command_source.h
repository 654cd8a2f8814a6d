/* SPDX-License-Identifier: MIT */
/* Stand-in of the camera's command-source facility: it runs commands on the
 * thread that runs GLib's default main context (the daemon's main-loop
 * thread). Each source is a real GSource attached to the default context;
 * command_source_execute queues a command, wakes the context and blocks until
 * the source's function has run for it there.
 *
 * Threads: any thread may execute commands, several at once. Commands queued
 * from other threads run one at a time, in the order they were queued. A
 * command executed on the thread that owns the default context (the one
 * running its main loop) runs at once, on that thread, so that the main loop
 * never waits for itself. While no thread runs the default context, callers
 * block: their commands stay queued and run when it is next iterated (before
 * the main loop starts, or after it has quit and until it runs again). */
#ifndef COMMAND_SOURCE_H
#define COMMAND_SOURCE_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _CommandSource CommandSource;

/* Runs one command on the main-loop thread: @source is the source's handle,
 * @command the pointer given to command_source_execute. */
typedef void (*CommandSourceFunc)(gpointer source, gpointer command);

/* Creates a command source on the default main context whose commands are run
 * by @func. Returns the handle, kept for the life of the process, or NULL on
 * failure. */
CommandSource *command_source_new(CommandSourceFunc func);

/* Runs @func of @source for @command on the main-loop thread and returns once
 * it has run. @flags must be 0. Returns 0 when the command has run, -1 when it
 * could not be run (NULL @source, non-zero @flags). */
int command_source_execute(CommandSource *source, int flags, gpointer command);

#ifdef __cplusplus
}
#endif

#endif /* COMMAND_SOURCE_H */
