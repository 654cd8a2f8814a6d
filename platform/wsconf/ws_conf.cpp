// SPDX-License-Identifier: MIT
/* The web-services configuration store stand-in: a GLib key file read when
 * the handle is opened, searched by group kind and token, and a test control
 * to make its calls fail. */
#include "ws_conf.h"
#include "ws_conf_control.h"

#include <cstring>
#include <mutex>

#include "call_control.h"

// The handle owns one reference to the key file, and the mutex serialises the lookups on it.
struct WsConf {
    std::mutex mutex;
    GKeyFile *file = nullptr;
};

namespace {

// The argument is the last enumerator of WsConfCall plus one, 5 here, so it has to follow when a
// call is added after that enumerator.
platform_standin::CallControl<WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN + 1> control;

bool is_of_kind(const char *group, const char *kind)
{
    // The prefix test must come first: it proves that the index is at most the group's terminating
    // NUL. For kind "WS.Media", "WS.Media.1" matches because character 8 is a full stop, while
    // "WS.MediaX.1" does not.
    return g_str_has_prefix(group, kind) && group[strlen(kind)] == '.';
}

// Calls @visit with each group of @kind and its token (NULL if it has none),
// in file order, until @visit returns false. The store's lock is held.
template <typename Visit>
void each_group(WsConf *conf, const char *kind, Visit visit)
{
    gchar **groups = g_key_file_get_groups(conf->file, nullptr);
    for (gchar **group = groups; *group; group++) {
        if (!is_of_kind(*group, kind))
            continue;
        // The token belongs to this loop and is freed right after the visit, so a visitor that
        // wants to keep it has to copy it.
        gchar *token = g_key_file_get_string(conf->file, *group, "Token", nullptr);
        bool more = visit(*group, token);
        g_free(token);
        if (!more)
            break;
    }
    g_strfreev(groups);
}

// The name of the group of @kind with @token, or NULL; the lock is held.
char *find_group(WsConf *conf, const char *kind, const char *token)
{
    char *found = nullptr;
    // With duplicate tokens the first group in file order wins, because returning false ends the
    // walk. The name is copied since each_group frees its list before returning.
    each_group(conf, kind, [&](const char *group, const char *group_token) {
        if (!group_token || strcmp(group_token, token) != 0)
            return true;
        found = g_strdup(group);
        return false;
    });
    return found;
}

} // namespace

extern "C" {

WsConf *ws_conf_open(const char *path, GError **error)
{
    if (!path) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "No file name given");
        return nullptr;
    }
    GKeyFile *file = g_key_file_new();
    if (!g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, error)) {
        g_key_file_unref(file);
        return nullptr;
    }
    WsConf *conf = new WsConf;
    conf->file = file;
    return conf;
}

void ws_conf_close(WsConf *conf)
{
    if (!conf)
        return;
    // No lock is taken here: the caller has to make sure that no other thread still uses the
    // handle.
    g_key_file_unref(conf->file);
    delete conf;
}

char *ws_conf_find_grp_by_token(WsConf *conf, const char *kind, const char *token)
{
    // The control is asked before the arguments are checked, so a call with a NULL argument still
    // reaches it.
    if (!control.admit(WS_CONF_CALL_FIND_GRP_BY_TOKEN) || !conf || !kind || !token)
        return nullptr;
    std::lock_guard<std::mutex> lock(conf->mutex);
    return find_group(conf, kind, token);
}

int ws_conf_get_int_value(WsConf *conf, const char *group, const char *key, int *value)
{
    if (!control.admit(WS_CONF_CALL_GET_INT_VALUE) || !conf || !group || !key || !value)
        return 0;
    std::lock_guard<std::mutex> lock(conf->mutex);
    GError *error = nullptr;
    // GLib returns 0 on failure as well, so only the error tells a stored 0 from a missing or
    // malformed value; @value is left untouched in that case.
    int found = g_key_file_get_integer(conf->file, group, key, &error);
    if (error) {
        g_error_free(error);
        return 0;
    }
    *value = found;
    return 1;
}

guint ws_conf_get_group_size(WsConf *conf, const char *kind)
{
    if (!control.admit(WS_CONF_CALL_GET_GROUP_SIZE) || !conf || !kind)
        return 0;
    std::lock_guard<std::mutex> lock(conf->mutex);
    guint size = 0;
    each_group(conf, kind, [&](const char *, const char *) {
        size++;
        return true;
    });
    return size;
}

gboolean ws_conf_get_all_tokens(WsConf *conf, const char *kind, GArray *tokens)
{
    // Appending copies as many bytes as the array's element size, so an array of another element
    // size would receive damaged pointers.
    if (!control.admit(WS_CONF_CALL_GET_ALL_TOKENS) || !conf || !kind || !tokens ||
        g_array_get_element_size(tokens) != sizeof(char *))
        return FALSE;
    std::lock_guard<std::mutex> lock(conf->mutex);
    each_group(conf, kind, [&](const char *, const char *token) {
        if (token) {
            // g_array_append_val takes the address of its argument and so needs a variable; the
            // array then owns the copy.
            char *copy = g_strdup(token);
            g_array_append_val(tokens, copy);
        }
        return true;
    });
    return TRUE;
}

char *ws_conf_get_str_value_by_token(WsConf *conf, const char *kind, const char *key, const char *token)
{
    if (!control.admit(WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN) || !conf || !kind || !key || !token)
        return nullptr;
    std::lock_guard<std::mutex> lock(conf->mutex);
    // Uses the helper that expects the lock to be held: ws_conf_find_grp_by_token would lock the
    // same non-recursive mutex again.
    gchar *group = find_group(conf, kind, token);
    if (!group)
        return nullptr;
    char *value = g_key_file_get_string(conf->file, group, key, nullptr);
    g_free(group);
    return value;
}

void ws_conf_control_reset(void)
{
    control.reset();
}

void ws_conf_control_fail(WsConfCall call, unsigned successes)
{
    control.fail(call, successes);
}

unsigned ws_conf_control_calls(WsConfCall call)
{
    return control.calls(call);
}

} // extern "C"
