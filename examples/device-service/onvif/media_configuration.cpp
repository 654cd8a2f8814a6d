// SPDX-License-Identifier: MIT
#include "onvif/media_configuration.h"

#include <cstdlib>
#include <string>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/operation_support.h"
#include "ws_conf.h"

namespace rixdevice {

namespace {

// Turns the groups and keys of the ONVIF media configuration file into gSOAP records for profiles,
// video sources and their configurations. A MediaConfiguration object keeps the store open for its
// lifetime, and its builders read through text() and integer(). profile() puts a profile together
// from the video source and encoder builders, which share the configuration() template. Records
// and their texts live in the soap context, while strings that come from the store are freed here.
// A null result can mean a missing entry or exhausted memory, so callers ask out_of_memory() to
// tell them apart.
constexpr const char *kProfile = "WS.ONVIF.Media.Profile";
constexpr const char *kVideoSourceConfiguration = "WS.ONVIF.Media.VideoSourceConfiguration";
constexpr const char *kVideoEncoderConfiguration = "WS.ONVIF.Media.VideoEncoderConfiguration";
constexpr const char *kVideoSource = "WS.ONVIF.Media.VideoSource";

} // namespace

// With RIXUTIL_ROOT set to "/tmp/r" the path starts "/tmp/r/etc/ws"; with it unset, the path
// starts at "/etc/ws".
std::string media_configuration_path()
{
    const char *root = std::getenv("RIXUTIL_ROOT");
    return std::string(root ? root : "") + "/etc/ws/onvif/media/media.conf";
}

// The caller owns the returned list and frees it with g_strfreev().
gchar **media_profile_tokens(GError **error)
{
    char **tokens = nullptr;
    return rix_util_get_onvif_media_profiles_names_strv(&tokens, error) ? tokens : nullptr;
}

// The result is SOAP_FAULT whatever the reason, so an operation can return this call directly.
int refuse_media_configuration(struct soap *soap, const char *reason)
{
    gchar *text = g_strdup_printf("The media configuration cannot be read: %s", reason);
    soap_fault_generic(soap, kActionFailedRow, text);
    g_free(text);
    return SOAP_FAULT;
}

// False means that a fault is already set in @soap, so the caller only has to stop. An unreadable
// store and an unknown token raise different faults.
bool check_media_profile(struct soap *soap, const char *token)
{
    GError *error = nullptr;
    gchar **tokens = media_profile_tokens(&error);
    if (!tokens) {
        refuse_media_configuration(soap, error->message);
        g_error_free(error);
        return false;
    }
    // g_strv_contains() does not take a null string, so a missing token is tested first and ends
    // up as an unknown profile.
    bool known = token && g_strv_contains(tokens, token);
    g_strfreev(tokens);
    if (!known)
        soap_fault_media_service(soap, kNoProfileIndex, nullptr);
    return known;
}

MediaConfiguration::MediaConfiguration()
{
    // A constructor has no result to return, so the reason for a failed open goes to error_.
    store_ = ws_conf_open(media_configuration_path().c_str(), &error_);
}

MediaConfiguration::~MediaConfiguration()
{
    ws_conf_close(store_);
    g_clear_error(&error_);
}

// Copies the value into context memory, so that it outlives the store's own string, which is freed
// here. Null means either that there is no value or that the copy failed. The store call takes the
// key before the token, the reverse of this method's order.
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
    // The value is set back to 0 on failure, so callers cannot tell a missing key from a stored 0.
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
    if (!profile || !(profile->token = xsoap_strdup(soap, token)) ||
        !(profile->fixed = new_record<enum xsd__boolean>(soap)))
        return nullptr;
    // The camera's own profiles are fixed; those that clients create are not.
    char *fixed = ws_conf_get_str_value_by_token(store_, kProfile, "Fixed", token);
    *profile->fixed = g_strcmp0(fixed, "false") == 0 ? xsd__boolean__false_ : xsd__boolean__true_;
    // Only the exact text "false" makes a profile not fixed. A missing key gives null, which
    // g_strcmp0() accepts and finds different, so that profile counts as fixed.
    g_free(fixed);
    profile->Name = text(soap, kProfile, token, "Name");
    if (!profile->Name && out_of_memory(soap))
        return nullptr;
    // Name and token then share one string, which is fine because the context owns it and neither
    // field is freed by itself.
    if (!profile->Name)
        profile->Name = profile->token;
    char *source = text(soap, kProfile, token, "VideoSourceConfigurationToken");
    if (source)
        profile->VideoSourceConfiguration = video_source_configuration(soap, source);
    // The source configuration above may have come back null because memory ran out, so that is
    // checked before more is read.
    char *encoder = out_of_memory(soap) ? nullptr : text(soap, kProfile, token, "VideoEncoderConfigurationToken");
    if (encoder)
        profile->VideoEncoderConfiguration = video_encoder_configuration(soap, encoder);
    // A profile may name a configuration that the store lacks and is then returned without it.
    // Exhausted memory leaves the same null field, so this last check keeps a half-built profile
    // from passing as complete.
    return out_of_memory(soap) ? nullptr : profile;
}

// A configuration's name (its token where it has none) and its use count,
// the number of profiles that name it under @profile_key; NULL when the
// store has no configuration of @kind with @token.
template <typename T>
T *MediaConfiguration::configuration(struct soap *soap, const char *kind, const char *token,
                                     const char *profile_key) const
{
    // The group name is looked up only to learn whether the configuration exists. Past this point
    // a null result means that memory ran out.
    char *group = ws_conf_find_grp_by_token(store_, kind, token);
    if (!group)
        return nullptr;
    g_free(group);
    auto *configuration = new_record<T>(soap);
    if (!configuration || !(configuration->token = xsoap_strdup(soap, token)))
        return nullptr;
    configuration->Name = text(soap, kind, token, "Name");
    if (!configuration->Name && out_of_memory(soap))
        return nullptr;
    if (!configuration->Name)
        configuration->Name = configuration->token;
    configuration->UseCount = rix_util_get_usecount(store_, token, profile_key);
    return configuration;
}

struct tt__VideoSourceConfiguration *MediaConfiguration::video_source_configuration(struct soap *soap,
                                                                                   const char *token) const
{
    // The local variable hides the method of the same name, hence the explicit this->.
    auto *configuration = this->configuration<struct tt__VideoSourceConfiguration>(
        soap, kVideoSourceConfiguration, token, "VideoSourceConfigurationToken");
    if (!configuration)
        return nullptr;
    configuration->SourceToken = text(soap, kVideoSourceConfiguration, token, "SourceToken");
    // A missing key gets a substitute text, so a null SourceToken in the test below can only mean
    // exhausted memory.
    if (!configuration->SourceToken && !out_of_memory(soap))
        configuration->SourceToken = xsoap_strdup(soap, "");
    auto *bounds = configuration->Bounds = new_record<struct tt__IntRectangle>(soap);
    if (!configuration->SourceToken || !bounds)
        return nullptr;
    bounds->x = integer(kVideoSourceConfiguration, token, "X");
    bounds->y = integer(kVideoSourceConfiguration, token, "Y");
    bounds->width = integer(kVideoSourceConfiguration, token, "Width");
    bounds->height = integer(kVideoSourceConfiguration, token, "Height");
    // The extension is left out altogether when the sensor cannot rotate, so readers of the record
    // must expect it to be null.
    if (sensor_rotates()) {
        configuration->Extension = new_record<struct tt__VideoSourceConfigurationExtension>(soap);
        if (!configuration->Extension || !(configuration->Extension->Rotate = new_record<struct tt__Rotate>(soap)))
            return nullptr;
        auto *rotate = configuration->Extension->Rotate;
        char *mode = ws_conf_get_str_value_by_token(store_, kVideoSourceConfiguration, "Rotate", token);
        if (!mode || soap_s2tt__RotateMode(soap, mode, &rotate->Mode) != SOAP_OK) {
            // A failed conversion leaves its error in the context, where it would spoil an answer
            // that is otherwise good. A missing or unknown mode is reported as OFF instead.
            soap->error = SOAP_OK;
            rotate->Mode = tt__RotateMode__OFF;
        }
        g_free(mode);
    }
    return configuration;
}

bool MediaConfiguration::sensor_rotates() const
{
    // A negative rotation_ means not asked yet. The answer is then kept as 0 or 1 for the object's
    // lifetime, and any library result other than 1 counts as no.
    if (rotation_ < 0)
        rotation_ = rix_util_sensor_rotation_supported() == 1;
    return rotation_ == 1;
}

std::vector<std::string> MediaConfiguration::tokens(const char *kind) const
{
    // The array holds pointers to strings that the library allocated. Each is freed after it is
    // copied, since g_array_free() releases only the array's own storage.
    GArray *array = g_array_new(FALSE, TRUE, sizeof(char *));
    ws_conf_get_all_tokens(store_, kind, array);
    std::vector<std::string> tokens;
    for (guint i = 0; i < array->len; i++) {
        char *token = g_array_index(array, char *, i);
        tokens.emplace_back(token);
        g_free(token);
    }
    g_array_free(array, TRUE);
    return tokens;
}

struct tt__VideoSourceConfiguration *MediaConfiguration::video_source_configurations(struct soap *soap,
                                                                                    int *count) const
{
    std::vector<std::string> all = tokens(kVideoSourceConfiguration);
    // There is room for every token, but @count grows only for configurations that were built, so
    // the filled records stay packed at the front.
    auto *configurations = new_records<struct tt__VideoSourceConfiguration>(soap, all.size());
    *count = 0;
    if (!configurations)
        return nullptr;
    // The record is copied by value, and its nested pointers go on pointing into context memory. A
    // null without exhausted memory just skips that token.
    for (const std::string &token : all) {
        if (auto *configuration = video_source_configuration(soap, token.c_str()))
            configurations[(*count)++] = *configuration;
        else if (out_of_memory(soap))
            return nullptr;
    }
    return configurations;
}

struct tt__VideoSourceConfiguration *
MediaConfiguration::compatible_video_source_configurations(struct soap *soap, const char *profile, int *count) const
{
    // Null when the profile has no PTZ configuration; a source then only has to exist in the store
    // to be compatible.
    char *ptz = ws_conf_get_str_value_by_token(store_, kProfile, "PTZConfigurationToken", profile);
    int all = 0;
    struct tt__VideoSourceConfiguration *configurations = video_source_configurations(soap, &all);
    *count = 0;
    if (!configurations) {
        g_free(ptz);
        return nullptr;
    }
    // Filters the array in place. The write index never passes the read index, so no unread record
    // is overwritten: if the second of three is incompatible, the third moves to index 1 and the
    // count ends at 2.
    for (int i = 0; i < all; i++) {
        const char *source = configurations[i].SourceToken;
        char *group = ws_conf_find_grp_by_token(store_, kVideoSource, source);
        bool compatible = group && (!ptz || rix_util_validate_source_and_ptz(store_, source, ptz));
        g_free(group);
        if (compatible)
            configurations[(*count)++] = configurations[i];
    }
    g_free(ptz);
    return configurations;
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
    if (!encoding && out_of_memory(soap))
        return nullptr;
    // A missing or unknown encoding falls back to JPEG, and the conversion's error is cleared so
    // that the request can still succeed.
    if (!encoding || soap_s2tt__VideoEncoding(soap, encoding, &configuration->Encoding) != SOAP_OK) {
        soap->error = SOAP_OK;
        configuration->Encoding = tt__VideoEncoding__JPEG;
    }
    auto *rate = configuration->RateControl = new_record<struct tt__VideoRateControl>(soap);
    auto *multicast = configuration->Multicast = new_record<struct tt__MulticastConfiguration>(soap);
    // The allocations are tested together, and the order matters: multicast is checked before its
    // Address is assigned, and Address before its IPv4Address.
    if (!(configuration->Resolution = new_record<struct tt__VideoResolution>(soap)) || !rate || !multicast ||
        !(multicast->Address = new_record<struct tt__IPAddress>(soap)) ||
        !(multicast->Address->IPv4Address = xsoap_strdup(soap, "0.0.0.0")))
        return nullptr;
    configuration->Resolution->Width = integer(kVideoEncoderConfiguration, token, "Width");
    configuration->Resolution->Height = integer(kVideoEncoderConfiguration, token, "Height");
    configuration->Quality = static_cast<float>(integer(kVideoEncoderConfiguration, token, "Quality"));
    rate->FrameRateLimit = integer(kVideoEncoderConfiguration, token, "FrameRateLimit");
    rate->EncodingInterval = integer(kVideoEncoderConfiguration, token, "EncodingInterval");
    rate->BitrateLimit = integer(kVideoEncoderConfiguration, token, "BitrateLimit");
    multicast->Address->Type = tt__IPType__IPv4;
    multicast->AutoStart = xsd__boolean__false_;
    configuration->SessionTimeout = text(soap, kVideoEncoderConfiguration, token, "SessionTimeout");
    // After the default is tried, a null timeout can only mean exhausted memory, which is why the
    // return below tests this field alone.
    if (!configuration->SessionTimeout && !out_of_memory(soap))
        configuration->SessionTimeout = xsoap_strdup(soap, "PT60S");
    return configuration->SessionTimeout ? configuration : nullptr;
}

// @count is written only on success, so a caller must test the result before reading it. Each
// source token gets a record, and missing sizes read as 0.
struct tt__VideoSource *MediaConfiguration::video_sources(struct soap *soap, int *count) const
{
    std::vector<std::string> all = tokens(kVideoSource);
    auto *sources = new_records<struct tt__VideoSource>(soap, all.size());
    if (!sources)
        return nullptr;
    for (std::size_t i = 0; i < all.size(); i++) {
        const char *token = all[i].c_str();
        struct tt__VideoSource &source = sources[i];
        if (!(source.token = xsoap_strdup(soap, token)) ||
            !(source.Resolution = new_record<struct tt__VideoResolution>(soap)))
            return nullptr;
        char *framerate = ws_conf_get_str_value_by_token(store_, kVideoSource, "Framerate", token);
        // The rate is read as text because it may have a fraction. g_ascii_strtod() expects a dot
        // in any locale, so "12.5" gives 12.5; a missing key gives 0.
        source.Framerate = framerate ? static_cast<float>(g_ascii_strtod(framerate, nullptr)) : 0.0f;
        g_free(framerate);
        source.Resolution->Width = integer(kVideoSource, token, "Width");
        source.Resolution->Height = integer(kVideoSource, token, "Height");
    }
    *count = static_cast<int>(all.size());
    return sources;
}

} // namespace rixdevice
