// SPDX-License-Identifier: MIT
/* The digital inputs: listing them with their idle states, the idle states
 * an input may be given, and setting one. An input's stored contact state
 * is its trigger state "Trig" in the legacy I/O configuration service
 * (idle_state.h). */
#include "rixutil.h"

#include <optional>

#include "rixsoapH.h"

#include "glib_holders.h"
#include "idle_state.h"
#include "port_token.h"
#include "ports.h"
#include "precondition.h"
#include "soap/context_records.h"

static_assert(sizeof(enum tt__DigitalIdleState) == sizeof(int), "the idle state is one int");

namespace {

constexpr const char *kLegacyService = "com.zorv.Configuration.Legacy.IOControl1.IOPort";
constexpr const char *kInputInterface = "com.zorv.Configuration.Legacy.IOControl1.Input";
constexpr const char *kTrig = "Trig";
constexpr int kUnreadable = -1;

// The input's object path; @path holds 100 bytes.
void input_path(char (&path)[100], const rix::Port &port)
{
    g_snprintf(path, sizeof path, "/com/zorv/Configuration/Legacy/IOControl/IOPort/%s", port.token());
}

int read_idle_state(const rix::Port &port)
{
    char path[100];
    input_path(path, port);
    rix::VariantPtr value(rix_util_get_dbus_parameter(kLegacyService, path, kInputInterface, kTrig));
    if (!value)
        return kUnreadable;
    // A value of another type is unreadable too; the read itself succeeded,
    // so nothing is logged.
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING))
        return kUnreadable;
    return rix::idle_state_of_contact(g_variant_get_string(value.get(), nullptr));
}

tmd__DigitalInputConfigurationOptions make_options(int size, const tt__DigitalIdleState *states)
{
    tmd__DigitalInputConfigurationOptions options;
    options.__sizeIdleState = size;
    options.IdleState = const_cast<tt__DigitalIdleState *>(states);
    return options;
}

const tt__DigitalIdleState kBothStates[] = {tt__DigitalIdleState__open, tt__DigitalIdleState__closed};
const tt__DigitalIdleState kClosedState[] = {tt__DigitalIdleState__closed};
const tt__DigitalIdleState kOpenState[] = {tt__DigitalIdleState__open};

// Shared by every caller and never changed.
tmd__DigitalInputConfigurationOptions both_states = make_options(2, kBothStates);
tmd__DigitalInputConfigurationOptions closed_only = make_options(1, kClosedState);
tmd__DigitalInputConfigurationOptions open_only = make_options(1, kOpenState);

} // namespace

extern "C" {

struct tt__DigitalInput *rix_get_digital_inputs(struct soap *soap, int *count) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(count != NULL, nullptr);
    *count = 0;
    int inputs = rix_get_number_of_digital_inputs();
    if (inputs <= 0)
        return nullptr;
    int ports = rix_get_number_of_ioports();
    // No more records than ports can fill (but one at least, so that inputs
    // without ports still give an array): a service that reports absurdly
    // many inputs gets no absurd allocation.
    int size = ports < 1 ? 1 : ports < inputs ? ports : inputs;
    auto *records = rix::new_context_records<tt__DigitalInput>(soap, static_cast<size_t>(size));
    if (!records)
        return nullptr;
    int filled = 0;
    for (int port = 0; port < ports && filled < inputs; port++) {
        rix::Port input(port);
        if (!rix::ioport_is_input(input))
            continue;
        tt__DigitalInput &record = records[filled];
        record.token = xsoap_strdup(soap, input.token());
        // An int, so that it can hold -1, which the enumeration does not.
        auto *idle_state = rix::new_context_record<int>(soap);
        if (!record.token || !idle_state)
            return nullptr;
        *idle_state = read_idle_state(input);
        record.IdleState = reinterpret_cast<tt__DigitalIdleState *>(idle_state);
        filled++;
    }
    *count = filled;
    return records;
}

struct tmd__DigitalInputConfigurationOptions *rix_get_digital_input_options(struct soap *, const char *token) noexcept
{
    if (!token)
        return &both_states;
    std::optional<rix::Port> port = rix::Port::from_token(token);
    if (!port || !rix::ioport_is_input(*port))
        return nullptr;
    int fourth = 0;
    unsigned int read_only = 0;
    if (!rix::ioport_get_props(*port, &fourth, &read_only) || read_only == 0)
        return &both_states;
    return fourth ? &closed_only : &open_only;
}

gboolean rix_set_digital_input_options(const struct tt__DigitalInput *input) noexcept
{
    if (!input || !input->IdleState)
        return FALSE;
    std::optional<rix::Port> port = rix::Port::from_token(input->token);
    if (!port)
        return FALSE;
    char path[100];
    input_path(path, *port);
    const char *trig = rix::contact_of_idle_state(*reinterpret_cast<const int *>(input->IdleState));
    return rix_util_set_dbus_parameter(kLegacyService, path,
                                       g_variant_new("(ssv)", kInputInterface, kTrig, g_variant_new_bytestring(trig)));
}

} // extern "C"
