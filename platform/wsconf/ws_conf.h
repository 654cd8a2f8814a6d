/* SPDX-License-Identifier: MIT */
/* Web-services configuration store (stand-in): groups of keyed values, held
 * in memory from a file in GLib's key-file format. A group of a kind is one
 * whose name is the kind, a full stop and anything ("WS.ONVIF.Media.Profile.1"
 * is of kind "WS.ONVIF.Media.Profile"); its token is the text of its key
 * "Token". All calls may be made from any thread; a handle may be used by
 * several threads at once. */
#ifndef WS_CONF_H
#define WS_CONF_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WsConf WsConf;

/* Opens a store on the file at @path, read once. Returns the handle
 * (transfer full: close it with ws_conf_close), or NULL with @error set (a
 * missing or malformed file). */
WsConf *ws_conf_open(const char *path, GError **error);

/* Closes @conf (NULL is ignored). */
void ws_conf_close(WsConf *conf);

/* The name of the group of kind @kind whose token is @token (transfer full:
 * free with g_free), or NULL when there is none. */
char *ws_conf_find_grp_by_token(WsConf *conf, const char *kind, const char *token);

/* Stores the integer value of @key in group @group through @value. Non-zero
 * when the value was found and stored; 0 (nothing stored) when the group or
 * key is missing or the value is not an integer. */
int ws_conf_get_int_value(WsConf *conf, const char *group, const char *key, int *value);

/* The number of groups of kind @kind, with or without a token. */
guint ws_conf_get_group_size(WsConf *conf, const char *kind);

/* Appends the tokens of the groups of kind @kind, in file order, to @tokens,
 * a GArray of char * (each transfer full: free with g_free); groups without a
 * token add none. FALSE, with nothing appended, for an array of another
 * element size. */
gboolean ws_conf_get_all_tokens(WsConf *conf, const char *kind, GArray *tokens);

/* The text of @key in the group of kind @kind whose token is @token
 * (transfer full: free with g_free), or NULL when absent. */
char *ws_conf_get_str_value_by_token(WsConf *conf, const char *kind, const char *key, const char *token);

#ifdef __cplusplus
}
#endif

#endif /* WS_CONF_H */
