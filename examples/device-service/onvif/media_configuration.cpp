#include "onvif/media_configuration.h"

#include <cstdlib>
#include <string>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/operation_support.h"
#include "ws_conf.h"

namespace rixdevice {

namespace {

constexpr const char *kProfile = "WS.ONVIF.Media.Profile";
constexpr const char *kVideoSourceConfiguration = "WS.ONVIF.Media.VideoSourceConfiguration";
constexpr const char *kVideoEncoderConfiguration = "WS.ONVIF.Media.VideoEncoderConfiguration";
constexpr const char *kVideoSource = "WS.ONVIF.Media.VideoSource";

// The file that librixutil reads the profiles from, below RIXUTIL_ROOT as
// the library takes it.
std::string media_configuration_path()
{
    const char *root = std::getenv("RIXUTIL_ROOT");
    return std::string(root ? root : "") + "/etc/ws/onvif/media/media.conf";
}

} // namespace

gchar **media_profile_tokens(GError **error)
{
    char **tokens = nullptr;
    return rix_util_get_onvif_media_profiles_names_strv(&tokens, error) ? tokens : nullptr;
}

int count_media_profiles()
{
    gchar **tokens = media_profile_tokens(nullptr);
    int count = tokens ? static_cast<int>(g_strv_length(tokens)) : 0;
    g_strfreev(tokens);
    return count;
}

MediaConfiguration::MediaConfiguration()
{
    store_ = ws_conf_open(media_configuration_path().c_str(), &error_);
}

MediaConfiguration::~MediaConfiguration()
{
    ws_conf_close(store_);
    g_clear_error(&error_);
}

char *MediaConfiguration::text(struct soap *soap, const char *kind, const char *token, const char *key) const
{
    char *value = ws_conf_get_str_value_by_token(store_, kind, key, token);
    char *copy = value ? xsoap_strdup(soap, value) : nullptr;
    g_free(value);
    return copy;
}

// 0 where the group or the key is missing.
int MediaConfiguration::integer(const char *kind, const char *token, const char *key) const
{
    char *group = ws_conf_find_grp_by_token(store_, kind, token);
    int value = 0;
    if (!group || !ws_conf_get_int_value(store_, group, key, &value))
        value = 0;
    g_free(group);
    return value;
}

// A profile holds the configurations that its keys
// "VideoSourceConfigurationToken" and "VideoEncoderConfigurationToken" name,
// those that the store has.
struct tt__Profile *MediaConfiguration::profile(struct soap *soap, const char *token) const
{
    auto *profile = new_record<struct tt__Profile>(soap);
    profile->token = xsoap_strdup(soap, token);
    profile->fixed = new_record<enum xsd__boolean>(soap);
    *profile->fixed = xsd__boolean__true_;
    profile->Name = text(soap, kProfile, token, "Name");
    if (!profile->Name)
        profile->Name = profile->token;
    if (char *source = text(soap, kProfile, token, "VideoSourceConfigurationToken"))
        profile->VideoSourceConfiguration = video_source_configuration(soap, source);
    if (char *encoder = text(soap, kProfile, token, "VideoEncoderConfigurationToken"))
        profile->VideoEncoderConfiguration = video_encoder_configuration(soap, encoder);
    return profile;
}

// A configuration's name (its token where it has none) and its use count,
// the number of profiles that name it under @profile_key; NULL when the
// store has no configuration of @kind with @token.
template <typename T>
T *MediaConfiguration::configuration(struct soap *soap, const char *kind, const char *token,
                                     const char *profile_key) const
{
    char *group = ws_conf_find_grp_by_token(store_, kind, token);
    if (!group)
        return nullptr;
    g_free(group);
    auto *configuration = new_record<T>(soap);
    configuration->token = xsoap_strdup(soap, token);
    configuration->Name = text(soap, kind, token, "Name");
    if (!configuration->Name)
        configuration->Name = configuration->token;
    configuration->UseCount = rix_util_get_usecount(store_, token, profile_key);
    return configuration;
}

struct tt__VideoSourceConfiguration *MediaConfiguration::video_source_configuration(struct soap *soap,
                                                                                   const char *token) const
{
    auto *configuration = this->configuration<struct tt__VideoSourceConfiguration>(
        soap, kVideoSourceConfiguration, token, "VideoSourceConfigurationToken");
    if (!configuration)
        return nullptr;
    configuration->SourceToken = text(soap, kVideoSourceConfiguration, token, "SourceToken");
    if (!configuration->SourceToken)
        configuration->SourceToken = xsoap_strdup(soap, "");
    auto *bounds = configuration->Bounds = new_record<struct tt__IntRectangle>(soap);
    bounds->x = integer(kVideoSourceConfiguration, token, "X");
    bounds->y = integer(kVideoSourceConfiguration, token, "Y");
    bounds->width = integer(kVideoSourceConfiguration, token, "Width");
    bounds->height = integer(kVideoSourceConfiguration, token, "Height");
    return configuration;
}

// The daemon streams nothing: no multicast group is set up, and a session
// would time out after the configuration's "SessionTimeout" (60 seconds
// where it has none).
struct tt__VideoEncoderConfiguration *MediaConfiguration::video_encoder_configuration(struct soap *soap,
                                                                                     const char *token) const
{
    auto *configuration = this->configuration<struct tt__VideoEncoderConfiguration>(
        soap, kVideoEncoderConfiguration, token, "VideoEncoderConfigurationToken");
    if (!configuration)
        return nullptr;
    char *encoding = text(soap, kVideoEncoderConfiguration, token, "Encoding");
    if (!encoding || soap_s2tt__VideoEncoding(soap, encoding, &configuration->Encoding) != SOAP_OK) {
        soap->error = SOAP_OK;
        configuration->Encoding = tt__VideoEncoding__JPEG;
    }
    configuration->Resolution = new_record<struct tt__VideoResolution>(soap);
    configuration->Resolution->Width = integer(kVideoEncoderConfiguration, token, "Width");
    configuration->Resolution->Height = integer(kVideoEncoderConfiguration, token, "Height");
    configuration->Quality = static_cast<float>(integer(kVideoEncoderConfiguration, token, "Quality"));
    auto *rate = configuration->RateControl = new_record<struct tt__VideoRateControl>(soap);
    rate->FrameRateLimit = integer(kVideoEncoderConfiguration, token, "FrameRateLimit");
    rate->EncodingInterval = integer(kVideoEncoderConfiguration, token, "EncodingInterval");
    rate->BitrateLimit = integer(kVideoEncoderConfiguration, token, "BitrateLimit");
    auto *multicast = configuration->Multicast = new_record<struct tt__MulticastConfiguration>(soap);
    multicast->Address = new_record<struct tt__IPAddress>(soap);
    multicast->Address->Type = tt__IPType__IPv4;
    multicast->Address->IPv4Address = xsoap_strdup(soap, "0.0.0.0");
    multicast->AutoStart = xsd__boolean__false_;
    configuration->SessionTimeout = text(soap, kVideoEncoderConfiguration, token, "SessionTimeout");
    if (!configuration->SessionTimeout)
        configuration->SessionTimeout = xsoap_strdup(soap, "PT60S");
    return configuration;
}

struct tt__VideoSource *MediaConfiguration::video_sources(struct soap *soap, int *count) const
{
    GArray *tokens = g_array_new(FALSE, TRUE, sizeof(char *));
    ws_conf_get_all_tokens(store_, kVideoSource, tokens);
    auto *sources = new_records<struct tt__VideoSource>(soap, tokens->len);
    for (guint i = 0; i < tokens->len; i++) {
        char *token = g_array_index(tokens, char *, i);
        struct tt__VideoSource &source = sources[i];
        source.token = xsoap_strdup(soap, token);
        char *framerate = ws_conf_get_str_value_by_token(store_, kVideoSource, "Framerate", token);
        source.Framerate = framerate ? static_cast<float>(g_ascii_strtod(framerate, nullptr)) : 0.0f;
        g_free(framerate);
        source.Resolution = new_record<struct tt__VideoResolution>(soap);
        source.Resolution->Width = integer(kVideoSource, token, "Width");
        source.Resolution->Height = integer(kVideoSource, token, "Height");
        g_free(token);
    }
    *count = static_cast<int>(tokens->len);
    g_array_free(tokens, TRUE);
    return sources;
}

} // namespace rixdevice
