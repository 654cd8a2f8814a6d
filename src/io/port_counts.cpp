// SPDX-License-Identifier: MIT
/* The port counts that the I/O control service reports. */
#include "ports.h"

#include "io_control.h"
#include "log.h"
#include "rixutil.h"

namespace rix {

// Asks the I/O control service for both port counts, from which the C functions take what they
// need. Nothing is kept between calls, so each function makes its own bus call. They zero their
// variables first because a failed call stores nothing, which makes a failure read as 0 ports.
void ioport_get_counts(unsigned int *inputs, unsigned int *outputs)
{
    ErrorPtr error;
    VariantPtr reply = call_io_control("GetNbrPorts", nullptr, "(uu)", out(error));
    if (!reply) {
        // A null reply comes with the error set, so its message can be read unchecked.
        RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "GetNbrPorts error: %s", error->message);
        return;
    }
    guint32 in = 0;
    guint32 out_count = 0;
    g_variant_get(reply.get(), "(uu)", &in, &out_count);
    if (inputs)
        *inputs = in;
    if (outputs)
        *outputs = out_count;
}

} // namespace rix

extern "C" {

int rix_get_number_of_ioports(void) noexcept
{
    unsigned int inputs = 0;
    unsigned int outputs = 0;
    rix::ioport_get_counts(&inputs, &outputs);
    return static_cast<int>(inputs + outputs);
}

int rix_get_number_of_digital_inputs(void) noexcept
{
    unsigned int inputs = 0;
    rix::ioport_get_counts(&inputs, nullptr);
    return static_cast<int>(inputs);
}

int rix_get_number_of_relay_outputs(void) noexcept
{
    unsigned int outputs = 0;
    rix::ioport_get_counts(nullptr, &outputs);
    return static_cast<int>(outputs);
}

} // extern "C"
