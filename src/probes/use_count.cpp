// SPDX-License-Identifier: MIT
/* How many media profiles of the configuration store hold a given value
 * under a given key. */
#include "rixutil.h"

#include <algorithm>

#include "ws_conf.h"

namespace {

constexpr const char *kProfileKind = "WS.ONVIF.Media.Profile";

} // namespace

extern "C" {

int rix_util_get_usecount(WsConf *conf, const char *value, const char *key) noexcept
{
    if (!conf || !key)
        return 0;
    guint profiles = ws_conf_get_group_size(conf, kProfileKind);
    if (profiles == 0)
        return 0;
    GArray *tokens = g_array_new(TRUE, TRUE, sizeof(char *));
    ws_conf_get_all_tokens(conf, kProfileKind, tokens);
    // A store may hand back fewer tokens than it counted groups (a profile
    // without a token): only the tokens it gave are looked at.
    guint walked = std::min(profiles, tokens->len);
    int count = 0;
    for (guint i = 0; i < tokens->len; i++) {
        char *token = g_array_index(tokens, char *, i);
        if (i < walked) {
            char *held = ws_conf_get_str_value_by_token(conf, kProfileKind, key, token);
            if (g_strcmp0(held, value) == 0)
                count++;
            g_free(held);
        }
        g_free(token);
    }
    g_array_free(tokens, TRUE);
    return count;
}

} // extern "C"
