// SPDX-License-Identifier: MIT
#include "fuzz_input.h"

#include <glib.h>

namespace rixfuzz {

namespace {

GLogWriterOutput drop(GLogLevelFlags, const GLogField *, gsize, gpointer)
{
    return G_LOG_WRITER_HANDLED;
}

} // namespace

void silence_logging()
{
    // GLib lets the log writer be set only once per process, so the static's initialiser guards
    // against later calls.
    static bool done = [] {
        g_log_set_writer_func(drop, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

} // namespace rixfuzz
