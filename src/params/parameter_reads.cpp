// SPDX-License-Identifier: MIT
/* Device parameter reads from the parameter service "com.zorv.PolicyKitKorvel":
 * single, with the not-available answer told apart, batched, and validated
 * against a list of allowed values. Nothing is cached; every read takes and
 * drops a reference to the shared system bus connection. */
#include "rixutil.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "dbus_call.h"
#include "glib_holders.h"
#include "log.h"
#include "precondition.h"

namespace {

constexpr const char *kService = "com.zorv.PolicyKitKorvel";
constexpr const char *kPath = "/com/zorv/PolicyKitKorvel";
constexpr const char *kInterface = "com.zorv.PolicyKitKorvel";
constexpr const char *kNotAvailable = "Param Not Available";
constexpr int kTimeoutMs = 10000;

// One call to the parameter service; the reply, or NULL with @error set.
rix::VariantPtr call_service(GDBusConnection *bus, const char *method, GVariant *arguments, GError **error)
{
    return rix::VariantPtr(rix::call_sync(bus, kService, kPath, kInterface, method, arguments, kTimeoutMs, error));
}

// The value of @parameter; NULL when it cannot be read, with *@not_available
// TRUE only for the service's not-available answer.
char *read_parameter(const char *parameter, bool *not_available)
{
    *not_available = false;
    rix::ErrorPtr error;
    rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, rix::out(error)));
    if (!bus) {
        RIX_LOG_ERROR("%s%s", error->message);
        return nullptr;
    }
    if (!rix::is_dbus_string(parameter)) {
        rix::set_invalid_string_argument(rix::out(error), "GetParameter");
        RIX_LOG_ERROR("%s%s", error->message);
        return nullptr;
    }
    rix::VariantPtr reply = call_service(bus.get(), "GetParameter", g_variant_new("(s)", parameter), rix::out(error));
    if (!reply) {
        RIX_LOG_ERROR("%s%s", error->message);
        return nullptr;
    }
    rix::VariantPtr value(rix::reply_member(reply.get(), 0, G_VARIANT_TYPE_STRING));
    if (!value) {
        rix::set_unexpected_reply(rix::out(error), "GetParameter", reply.get(), "a string as its first member");
        RIX_LOG_ERROR("%s%s", error->message);
        return nullptr;
    }
    const char *text = g_variant_get_string(value.get(), nullptr);
    if (strcmp(text, kNotAvailable) == 0) {
        *not_available = true;
        return nullptr;
    }
    return g_strdup(text);
}

GVariant *read_parameters(gchar **parameters)
{
    rix::ErrorPtr error;
    rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, rix::out(error)));
    if (!bus) {
        RIX_LOG_ERROR("%sFailed connecting to the bus message with error: %s", error->message);
        return nullptr;
    }
    if (!parameters[0])
        return nullptr;
    for (gchar **name = parameters; *name; name++) {
        if (!rix::is_dbus_string(*name)) {
            rix::set_invalid_string_argument(rix::out(error), "GetParameters");
            RIX_LOG_ERROR("%sCall to PolicyKitKorvel failed with error: %s", error->message);
            return nullptr;
        }
    }
    rix::VariantPtr reply = call_service(bus.get(), "GetParameters", g_variant_new("(^as)", parameters),
                                         rix::out(error));
    if (!reply) {
        if (g_dbus_error_is_remote_error(error.get())) {
            rix::CharPtr remote(g_dbus_error_get_remote_error(error.get()));
            RIX_LOG_ERROR("%sCall to PolicyKitKorvel failed with error: %s", remote.get());
        } else {
            RIX_LOG_ERROR("%sCall to PolicyKitKorvel failed with error: %s", error->message);
        }
        return nullptr;
    }
    // The first member is handed on whatever its type; only a reply without
    // one is refused.
    if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE_TUPLE) || g_variant_n_children(reply.get()) == 0) {
        rix::set_unexpected_reply(rix::out(error), "GetParameters", reply.get(), "a first member");
        RIX_LOG_ERROR("%sCall to PolicyKitKorvel failed with error: %s", error->message);
        return nullptr;
    }
    return g_variant_get_child_value(reply.get(), 0);
}

// The allowed value of @allowed (NULL-ended) that @value equals but for ASCII
// case, copied; a copy of @value when the list is empty; NULL when none
// matches.
char *match_allowed(const char *value, va_list allowed)
{
    const char *first = va_arg(allowed, const char *);
    if (!first)
        return g_strdup(value);
    for (const char *candidate = first; candidate; candidate = va_arg(allowed, const char *)) {
        if (strcasecmp(value, candidate) == 0)
            return g_strdup(candidate);
    }
    return nullptr;
}

} // namespace

extern "C" {

char *rix_util_get_parameter_or_na(const char *parameter, gboolean *not_available) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(parameter != NULL, nullptr);
    bool na = false;
    char *value = read_parameter(parameter, &na);
    if (not_available)
        *not_available = na ? TRUE : FALSE;
    return value;
}

char *rix_util_get_parameter(const char *parameter) noexcept
{
    return rix_util_get_parameter_or_na(parameter, nullptr);
}

GVariant *rix_util_get_parameters(gchar **parameters) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(parameters != NULL, nullptr);
    return read_parameters(parameters);
}

char *rix_prm_read_validate(const char *parameter, ...) noexcept
{
    rix::CharPtr value(rix_util_get_parameter(parameter));
    if (!value)
        return nullptr;
    va_list allowed;
    va_start(allowed, parameter);
    char *result = match_allowed(value.get(), allowed);
    va_end(allowed);
    return result;
}

} // extern "C"
