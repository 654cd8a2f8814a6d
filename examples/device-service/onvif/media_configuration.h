/* SPDX-License-Identifier: MIT */
/* The camera's media configuration as the media service reads it: the
 * profile tokens through librixutil (from the media configuration file),
 * everything else from the web-services configuration store, opened on that
 * file for each request so that an answer shows the file as it is now. */
#pragma once

#include <string>
#include <vector>

#include <glib.h>

struct soap;
struct tt__Profile;
struct tt__VideoSource;
struct tt__VideoSourceConfiguration;
struct tt__VideoEncoderConfiguration;
struct WsConf;

namespace rixdevice {

// The file that librixutil reads the profiles from, below RIXUTIL_ROOT as
// the library takes it.
std::string media_configuration_path();

// The tokens of the media profiles, in file order (free with g_strfreev); NULL
// with @error set when the file cannot be read.
gchar **media_profile_tokens(GError **error);

// Builds the action-failed fault of a media configuration that cannot be
// read, for @reason. Returns SOAP_FAULT.
int refuse_media_configuration(struct soap *soap, const char *reason);
// Whether @token (may be NULL) names a media profile; if not, the fault
// is built in @soap: no such profile, or the configuration unreadable.
bool check_media_profile(struct soap *soap, const char *token);

class MediaConfiguration {
public:
    MediaConfiguration();
    ~MediaConfiguration();
    MediaConfiguration(const MediaConfiguration &) = delete;
    MediaConfiguration &operator=(const MediaConfiguration &) = delete;

    // Whether the store could be opened; if not, error() says why.
    bool is_open() const { return store_ != nullptr; }
    const char *error() const { return error_ ? error_->message : ""; }

    // The profile of @token with its video source and encoder
    // configurations, in @soap's memory; NULL when that runs out.
    struct tt__Profile *profile(struct soap *soap, const char *token) const;
    // The video sources, in file order, in @soap's memory; NULL when that
    // runs out.
    struct tt__VideoSource *video_sources(struct soap *soap, int *count) const;
    // The video source configurations, in file order, with their use
    // counts, in @soap's memory; NULL when that runs out.
    struct tt__VideoSourceConfiguration *video_source_configurations(struct soap *soap, int *count) const;
    // Those that profile @profile can take: on a video source the camera has
    // and, for a profile with a PTZ configuration, on the source that its
    // PTZ node moves. NULL when @soap's memory runs out.
    struct tt__VideoSourceConfiguration *compatible_video_source_configurations(struct soap *soap,
                                                                                const char *profile,
                                                                                int *count) const;
    // The configuration of @token; NULL when there is none, or when
    // @soap's memory runs out (its error is SOAP_EOM then).
    struct tt__VideoSourceConfiguration *video_source_configuration(struct soap *soap, const char *token) const;

private:
    template <typename T>
    T *configuration(struct soap *soap, const char *kind, const char *token, const char *profile_key) const;
    // NULL when there is none or when @soap's memory runs out, as above.
    struct tt__VideoEncoderConfiguration *video_encoder_configuration(struct soap *soap, const char *token) const;
    char *text(struct soap *soap, const char *kind, const char *token, const char *key) const;
    int integer(const char *kind, const char *token, const char *key) const;

    bool sensor_rotates() const;
    std::vector<std::string> tokens(const char *kind) const;

    WsConf *store_ = nullptr;
    GError *error_ = nullptr;
    mutable int rotation_ = -1; // the sensor rotation probe, asked once
};

} // namespace rixdevice
