// SPDX-License-Identifier: MIT
/* The relay outputs: switching a relay, reading and changing its settings,
 * and the settings a relay accepts. The settings are device parameters of
 * the relay's port; the relay itself is switched by the I/O control
 * service. */
#include "rixutil.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "rixsoapH.h"

#include "faults/fault_rows.h"
#include "glib_holders.h"
#include "idle_state.h"
#include "io_control.h"
#include "log.h"
#include "port_token.h"
#include "ports.h"
#include "precondition.h"
#include "relay_drive.h"
#include "soap/context_records.h"

static_assert(sizeof(enum tt__RelayMode) == sizeof(int) && sizeof(enum tt__RelayIdleState) == sizeof(int),
              "the relay enumerations are ints");

namespace {

constexpr int kNoDelay = -1;
constexpr int kMinimumDelay = 1;
constexpr int kMaximumDelay = 10000;
// The longest stored delay whose milliseconds fit the 32-bit step.
constexpr int kLongestStoredDelay = G_MAXINT32 / 1000;

namespace device_fault = rix::device_management_fault;
namespace general_fault = rix::general_fault;

// The names of a relay's setting parameters.
struct RelayParameters {
    explicit RelayParameters(const rix::Port &port)
    {
        char base[100];
        g_snprintf(base, sizeof base, "root.IOPort.I%s.Output", port.token());
        g_snprintf(mode, sizeof mode, "%s.Mode", base);
        g_snprintf(delay_time, sizeof delay_time, "%s.DelayTime", base);
        g_snprintf(active, sizeof active, "%s.Active", base);
    }

    char mode[100];
    char delay_time[100];
    char active[100];
};

bool is_monostable(const char *mode)
{
    return std::strcmp(mode, "monostable") == 0;
}

/* A stored delay time: read in base 0, taken as a 32-bit int. Read in 64
 * bits on every architecture: a 32-bit unsigned long would saturate where a
 * 64-bit one wraps, and the same text must give the same delay. */
int stored_delay(const char *text)
{
    return static_cast<int>(static_cast<uint32_t>(std::strtoull(text, nullptr, 0)));
}

// The value of an enumeration member as the caller stored it: a C caller
// may store any int there, which C++ may not read through the enumeration.
template <typename Enum>
int stored_int(const Enum &member)
{
    int value;
    std::memcpy(&value, &member, sizeof value);
    return value;
}

bool write_parameter(const char *name, const char *value)
{
    return rix_util_set_parameter(name, value) == 0;
}

// The relay's present state from the I/O control service; FALSE after the
// warning when it cannot be read.
bool read_state(const rix::Port &port, gboolean *active)
{
    rix::ErrorPtr error;
    rix::VariantPtr reply = rix::call_io_control("GetState", g_variant_new("(u)", static_cast<guint32>(port.index())),
                                                 "(b)", rix::out(error));
    if (!reply) {
        RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "get_from_iocontrol: %d error: %s", port.index(), error->message);
        return false;
    }
    g_variant_get(reply.get(), "(b)", active);
    return true;
}

/* The steps of a settings change after the relay token was accepted; FALSE
 * with the step's fault raised. The request is checked before the first
 * write, so that a request refused for what it asks changes nothing. Then
 * the three writes, and the relay's present state read just before it is
 * driven again under the new settings, so that a monostable pulse that ends
 * meanwhile is not restarted. A change that fails after its first write
 * leaves what was written: writing the old settings back could itself fail,
 * and could undo a concurrent change that has already succeeded. */
bool apply_settings(struct soap *soap, const rix::Port &port, const RelayParameters &names,
                    const struct tt__RelayOutputSettings *settings)
{
    int seconds = 0;
    int parsed = settings->DelayTime ? rix_parse_xsd_duration(settings->DelayTime, &seconds) : -1;
    if (parsed == -1 || seconds < kMinimumDelay || seconds > kMaximumDelay) {
        soap_fault_device_management(soap, device_fault::kModeError, nullptr);
        return false;
    }
    char delay_text[16];
    g_snprintf(delay_text, sizeof delay_text, "%d", seconds);
    bool bistable = stored_int(settings->Mode) != 0;
    gboolean active = FALSE;
    if (!write_parameter(names.active, rix::contact_of_idle_state(stored_int(settings->IdleState))) ||
        !write_parameter(names.delay_time, delay_text) ||
        !write_parameter(names.mode, bistable ? "bistable" : "monostable") || !read_state(port, &active) ||
        !rix::relay_drive(port, active, bistable ? kNoDelay : seconds)) {
        soap_fault_generic(soap, general_fault::kActionFailed, nullptr);
        return false;
    }
    return true;
}

// The relays that @token (NULL: all) names.
std::vector<rix::Port> relay_ports(const char *token)
{
    std::vector<rix::Port> ports;
    if (token) {
        std::optional<rix::Port> port = rix::Port::from_token(token);
        if (port && rix::ioport_is_output(*port))
            ports.push_back(*port);
        return ports;
    }
    int count = rix_get_number_of_ioports();
    for (int index = 0; index < count; index++) {
        rix::Port candidate(index);
        if (rix::ioport_is_output(candidate))
            ports.push_back(candidate);
    }
    return ports;
}

// Fills one options record; FALSE when context memory ran out.
bool fill_options(struct soap *soap, tmd__RelayOutputOptions &options, const rix::Port &port)
{
    auto *modes = rix::new_context_records<tt__RelayMode>(soap, 2);
    auto *delay_times = static_cast<char *>(xsoap_malloc(soap, 100));
    options.token = xsoap_strdup(soap, port.token());
    if (!modes || !delay_times || !options.token)
        return false;
    modes[0] = tt__RelayMode__Monostable;
    modes[1] = tt__RelayMode__Bistable;
    options.__sizeMode = 2;
    options.Mode = modes;
    g_snprintf(delay_times, 100, "%d %d", kMinimumDelay, kMaximumDelay);
    options.DelayTimes = delay_times;
    return true;
}

} // namespace

extern "C" {

gboolean rix_set_relay_output(const char *token, int active) noexcept
{
    std::optional<rix::Port> port = rix::Port::from_token(token);
    if (!port || !rix::ioport_is_output(*port))
        return FALSE;
    RelayParameters names(*port);
    rix::CharPtr mode(rix_util_get_parameter(names.mode));
    if (!mode)
        return FALSE;
    int delay = kNoDelay;
    if (is_monostable(mode.get())) {
        rix::CharPtr delay_time(rix_util_get_parameter(names.delay_time));
        if (!delay_time)
            return FALSE;
        delay = stored_delay(delay_time.get());
        /* The options' range is for what a client asks; other components of
         * the camera may store longer delays, and any delay whose
         * milliseconds fit the step is sent. Driven with any other, a
         * monostable relay would stay active for good or get a zero,
         * negative or wrapped step. Switching it off needs no delay and is
         * always let through. */
        if (active && (delay < kMinimumDelay || delay > kLongestStoredDelay)) {
            RIX_LOG_WARNING("%srix_set_relay_output: delay time \"%s\" of relay %s is not from %d to %d s",
                            delay_time.get(), port->token(), kMinimumDelay, kLongestStoredDelay);
            return FALSE;
        }
    }
    return rix::relay_drive(*port, active, delay) ? TRUE : FALSE;
}

gboolean rix_set_relay_output_settings(struct soap *soap, const char *token,
                                       const struct tt__RelayOutputSettings *settings) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, FALSE);
    RIX_RETURN_VAL_IF_FAIL(settings != NULL, FALSE);
    std::optional<rix::Port> port = rix::Port::from_token(token);
    if (!port) {
        soap_fault_device_management(soap, device_fault::kRelayToken, nullptr);
        return FALSE;
    }
    RelayParameters names(*port);
    rix::CharPtr active(rix_util_get_parameter(names.active));
    if (!active || !*active) {
        soap_fault_device_management(soap, device_fault::kRelayToken, nullptr);
        return FALSE;
    }
    return apply_settings(soap, *port, names, settings) ? TRUE : FALSE;
}

gboolean rix_get_relay_output(struct soap *soap, const char *token, struct tt__RelayOutputSettings *settings) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, FALSE);
    RIX_RETURN_VAL_IF_FAIL(settings != NULL, FALSE);
    std::optional<rix::Port> port = rix::Port::from_token(token);
    if (!port || !rix::ioport_is_output(*port))
        return FALSE;
    RelayParameters names(*port);
    rix::CharPtr active(rix_util_get_parameter(names.active));
    if (!active)
        return FALSE;
    settings->IdleState = static_cast<tt__RelayIdleState>(rix::idle_state_of_contact(active.get()));
    rix::CharPtr delay_time(rix_util_get_parameter(names.delay_time));
    if (!delay_time)
        return FALSE;
    auto *duration = static_cast<char *>(xsoap_malloc(soap, 100));
    if (!duration)
        return FALSE;
    g_snprintf(duration, 100, "PT%dS", stored_delay(delay_time.get()));
    settings->DelayTime = duration;
    rix::CharPtr mode(rix_util_get_parameter(names.mode));
    if (!mode)
        return FALSE;
    settings->Mode = is_monostable(mode.get()) ? tt__RelayMode__Monostable : tt__RelayMode__Bistable;
    return TRUE;
}

struct tmd__RelayOutputOptions *rix_get_relay_output_options(struct soap *soap, const char *token, int *count) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(count != NULL, nullptr);
    *count = 0;
    std::vector<rix::Port> ports = relay_ports(token);
    if (ports.empty())
        return nullptr;
    auto *records = rix::new_context_records<tmd__RelayOutputOptions>(soap, ports.size());
    if (!records)
        return nullptr;
    for (size_t i = 0; i < ports.size(); i++) {
        if (!fill_options(soap, records[i], ports[i]))
            return nullptr;
    }
    *count = static_cast<int>(ports.size());
    return records;
}

} // extern "C"
