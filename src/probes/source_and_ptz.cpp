// SPDX-License-Identifier: MIT
/* Whether a PTZ configuration drives the node of a video source: PTZ nodes
 * are counted from 1, image sources from 0, so node n belongs to source
 * n - 1. With virtual image sources the video source's own token stands in
 * for its physical source. */
#include "rixutil.h"

#include "glib_holders.h"
#include "library_config.h"
#include "ws_conf.h"

namespace {

constexpr const char *kPtzKind = "WS.ONVIF.Media.PTZ";
constexpr const char *kVideoSourceKind = "WS.ONVIF.Media.VideoSource";

// The key of a video source group that holds its source number.
const char *source_number_key()
{
    if (!rix::config_get_boolean("Imaging", "VirtualImageSourceSupport"))
        return "SourceToken";
    rix::KeyFilePtr config = rix::load_library_config("Imaging", "NumberOfVirtualImageSources");
    if (!config || g_key_file_get_integer(config.get(), "Imaging", "NumberOfVirtualImageSources", nullptr) < 0)
        return "SourceToken";
    return "Token";
}

bool source_and_ptz_match(WsConf *conf, const char *source_token, const char *ptz_token)
{
    int node = -1;
    int source = -1;
    rix::CharPtr ptz_group(ws_conf_find_grp_by_token(conf, kPtzKind, ptz_token));
    if (!ptz_group || !ws_conf_get_int_value(conf, ptz_group.get(), "NodeToken", &node))
        return false;
    rix::CharPtr source_group(ws_conf_find_grp_by_token(conf, kVideoSourceKind, source_token));
    if (!source_group || !ws_conf_get_int_value(conf, source_group.get(), source_number_key(), &source))
        return false;
    return static_cast<gint64>(node) == static_cast<gint64>(source) + 1;
}

} // namespace

extern "C" {

gboolean rix_util_validate_source_and_ptz(struct WsConf *conf, const char *source_token, const char *ptz_token) noexcept
{
    if (!conf || !source_token || !ptz_token)
        return FALSE;
    return source_and_ptz_match(conf, source_token, ptz_token) ? TRUE : FALSE;
}

} // extern "C"
