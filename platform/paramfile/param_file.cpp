// SPDX-License-Identifier: MIT
/* The parameter-file reader stand-in: a GLib key-file reader of the path it
 * is given, and a test control to make its calls fail. */
#include "param_file.h"
#include "param_file_control.h"

#include <cstdarg>
#include <vector>

#include "call_control.h"

namespace {

// Reads groups and typed keys from a key file that is loaded anew for each call and released
// before the call returns. Each reader first asks the shared call control whether a test wants it
// to fail, then loads the file and hands over the results. The key-value read works in two phases:
// values gather in a list of Pending entries, and destinations are written once every key has been
// read. A test can also have that read store its values and still report failure.
platform_standin::CallControl<PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS + 1> control;
bool store_on_failure = false;

// Counts the call; FALSE with @error set when the test made it fail.
bool admit(ParamFileCall call, const char *function, GError **error)
{
    if (control.admit(call))
        return true;
    g_set_error(error, PARAM_FILE_CONTROL_ERROR_DOMAIN, PARAM_FILE_CONTROL_ERROR_CODE, "%s: failed by the test",
                function);
    return false;
}

GKeyFile *load(const char *path, GError **error)
{
    if (!path) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "No file name given");
        return nullptr;
    }
    GKeyFile *file = g_key_file_new();
    // On failure GLib has already filled @error, so only the empty key file is left to release.
    if (!g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, error)) {
        g_key_file_unref(file);
        return nullptr;
    }
    return file;
}

// One value read, not yet handed to its destination.
struct Pending {
    GType type;
    gpointer destination;
    // Owned by this entry until store() passes it to the caller or the failure path frees it.
    char *text = nullptr;
    int integer = 0;
    gboolean boolean = FALSE;
};

bool read_value(GKeyFile *file, const char *group, const char *key, Pending &value, GError **error)
{
    // A local error tells failure apart from a real value of 0 or FALSE, and works even when the
    // caller passes NULL for @error.
    GError *reason = nullptr;
    switch (value.type) {
    case G_TYPE_STRING:
        value.text = g_key_file_get_string(file, group, key, &reason);
        break;
    case G_TYPE_INT:
        value.integer = g_key_file_get_integer(file, group, key, &reason);
        break;
    case G_TYPE_BOOLEAN:
        value.boolean = g_key_file_get_boolean(file, group, key, &reason);
        break;
    default:
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE,
                    "Key file contains key “%s” of type %s, which cannot be read", key, g_type_name(value.type));
        return false;
    }
    if (reason) {
        g_propagate_error(error, reason);
        return false;
    }
    return true;
}

void store(const Pending &value)
{
    // The default case means gboolean here, because read_value has refused every type but these
    // three.
    switch (value.type) {
    case G_TYPE_STRING:
        *static_cast<char **>(value.destination) = value.text;
        break;
    case G_TYPE_INT:
        *static_cast<int *>(value.destination) = value.integer;
        break;
    default:
        *static_cast<gboolean *>(value.destination) = value.boolean;
        break;
    }
}

} // namespace

extern "C" {

gboolean param_file_get_all_groups(const char *path, char ***groups, gsize *n_groups, GError **error)
{
    if (!admit(PARAM_FILE_CALL_GET_ALL_GROUPS, __func__, error))
        return FALSE;
    GKeyFile *file = load(path, error);
    if (!file)
        return FALSE;
    gsize length = 0;
    // The names are a copy of their own, so they outlive the key file released on the next line.
    char **names = g_key_file_get_groups(file, &length);
    g_key_file_unref(file);
    if (groups)
        *groups = names;
    else
        g_strfreev(names);
    if (n_groups)
        *n_groups = length;
    return TRUE;
}

gboolean param_file_get_key_value_pairs_from_group(GError **error, const char *path, const char *group, ...)
{
    // The forced failure is held back instead of going straight to @error, because with
    // store_on_failure set the read continues and reports it at the end.
    GError *refusal = nullptr;
    if (!admit(PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS, __func__, &refusal) && !store_on_failure) {
        g_propagate_error(error, refusal);
        return FALSE;
    }
    GKeyFile *file = load(path, error);
    if (!file)
        return FALSE;
    std::vector<Pending> values;
    bool ok = group != nullptr;
    if (!ok)
        g_set_error_literal(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND, "No group name given");
    va_list triples;
    va_start(triples, group);
    // Without a group the list is not touched. Otherwise each pass takes the whole triple before
    // reading, so the loop step lands on the next key or the closing NULL even after a failed
    // read.
    for (const char *key = ok ? va_arg(triples, const char *) : nullptr; ok && key;
         key = va_arg(triples, const char *)) {
        Pending value;
        value.type = va_arg(triples, GType);
        value.destination = va_arg(triples, gpointer);
        ok = read_value(file, group, key, value, error);
        if (ok)
            values.push_back(value);
    }
    va_end(triples);
    g_key_file_unref(file);
    // If the third of three keys fails, the two values already read are freed and no destination
    // changes. For numbers and booleans text is null, which g_free ignores.
    for (const Pending &value : values) {
        if (ok)
            store(value);
        else
            g_free(value.text);
    }
    if (ok && refusal) {
        g_propagate_error(error, refusal);
        return FALSE;
    }
    // A refusal still held here means that the read failed too; @error already carries that reason
    // and must not be set twice.
    g_clear_error(&refusal);
    return ok ? TRUE : FALSE;
}

void param_file_control_reset(void)
{
    control.reset();
    store_on_failure = false;
}

void param_file_control_fail(ParamFileCall call, unsigned successes)
{
    control.fail(call, successes);
}

void param_file_control_fail_after_storing(unsigned successes)
{
    // With @successes 2, two reads work normally and the third stores its values but returns
    // FALSE.
    control.fail(PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS, successes);
    store_on_failure = true;
}

unsigned param_file_control_calls(ParamFileCall call)
{
    return control.calls(call);
}

} // extern "C"
