// SPDX-License-Identifier: MIT
/* Runs functions on the daemon's main-loop thread through the process's one
 * command source, and holds the main loop handle and rix_mutex that the quit
 * timer shares with the daemon. */
#include "main_loop_execute.h"

#include <command_source.h>

#include "gmutex.h"
#include "log.h"
#include "precondition.h"
#include "rixutil.h"

GMainLoop *rix_main_loop = nullptr;
GMutex rix_mutex;

namespace {

// Guards only the creation of the command source.
GMutex source_lock;
// Created on the first command, then kept for the life of the process; read
// without the lock once set, since it never changes again.
CommandSource *command_source = nullptr;

struct Command {
    RixMainLoopFunc function;
    gpointer data;
};

void command_trampoline(gpointer, gpointer command)
{
    auto *record = static_cast<Command *>(command);
    record->function(record->data);
}

CommandSource *the_command_source()
{
    if (auto *source = static_cast<CommandSource *>(g_atomic_pointer_get(&command_source)))
        return source;
    rix::MutexLock lock(&source_lock);
    if (command_source == nullptr)
        g_atomic_pointer_set(&command_source, command_source_new(command_trampoline));
    return command_source;
}

} // namespace

namespace rix {

GMainLoop *main_loop()
{
    return static_cast<GMainLoop *>(g_atomic_pointer_get(&rix_main_loop));
}

} // namespace rix

extern "C" {

void rix_util_main_loop_execute(RixMainLoopFunc function, gpointer data) noexcept
{
    RIX_RETURN_IF_FAIL(function != NULL);
    CommandSource *source = the_command_source();
    Command record = {function, data};
    // The facility refuses a command when it has no source or cannot queue
    // it: the function is then not run, and the caller must learn of it.
    if (command_source_execute(source, 0, &record) != 0)
        RIX_LOG_ERROR("%sMain-loop command not run: the command source refused it");
}

void rix_util_set_rix_main_loop(GMainLoop *main_loop) noexcept
{
    g_atomic_pointer_set(&rix_main_loop, main_loop);
}

} // extern "C"
