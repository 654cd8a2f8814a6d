#include "dbus_call.h"

namespace rix {

namespace {

const char *shown(const char *text)
{
    return text ? text : "(null)";
}

} // namespace

bool is_dbus_string(const char *text)
{
    return text && g_utf8_validate(text, -1, nullptr);
}

bool check_call_target(const char *bus_name, const char *object_path, GError **error)
{
    if (!bus_name || !g_dbus_is_name(bus_name)) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Not a valid bus name: %s",
                    is_dbus_string(bus_name) ? bus_name : "(null or not UTF-8)");
        return false;
    }
    if (!object_path || !g_variant_is_object_path(object_path)) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Not a valid object path: %s",
                    is_dbus_string(object_path) ? object_path : "(null or not UTF-8)");
        return false;
    }
    return true;
}

void set_invalid_string_argument(GError **error, const char *method)
{
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                "An argument of %s is NULL or not valid UTF-8", shown(method));
}

GVariant *reply_member(GVariant *reply, gsize index, const GVariantType *type)
{
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(reply) <= index)
        return nullptr;
    GVariant *member = g_variant_get_child_value(reply, index);
    if (!g_variant_is_of_type(member, type)) {
        g_variant_unref(member);
        return nullptr;
    }
    return member;
}

void set_unexpected_reply(GError **error, const char *method, GVariant *reply, const char *expected)
{
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "Method %s returned type %s, expected %s",
                shown(method), reply ? g_variant_get_type_string(reply) : "(none)", expected);
}

} // namespace rix
