// SPDX-License-Identifier: MIT
#include "direct_command.h"

#include <command_source.h>

namespace rixbench {

namespace {

// One source serves the whole process and hands each record to run_command, which calls its
// function; start_direct_commands has to succeed first.
CommandSource *source = nullptr;

struct Command {
    DirectFunction function;
    gpointer data;
};

void run_command(gpointer, gpointer command)
{
    auto *record = static_cast<Command *>(command);
    record->function(record->data);
}

} // namespace

bool start_direct_commands()
{
    if (!source)
        source = command_source_new(run_command);
    return source != nullptr;
}

bool direct_execute(DirectFunction function, gpointer data)
{
    // The record can live on this stack because the call returns after the function has run.
    Command record = {function, data};
    return command_source_execute(source, 0, &record) == 0;
}

} // namespace rixbench
