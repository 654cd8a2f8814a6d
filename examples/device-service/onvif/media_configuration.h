/* The camera's media configuration as the media service reads it: the
 * profile tokens through librixutil (from the media configuration file),
 * everything else from the web-services configuration store, opened on that
 * file for each request so that an answer shows the file as it is now. */
#pragma once

#include <glib.h>

struct soap;
struct tt__Profile;
struct tt__VideoSource;
struct tt__VideoSourceConfiguration;
struct tt__VideoEncoderConfiguration;
struct WsConf;

namespace rixdevice {

// The tokens of the media profiles, in file order (free with g_strfreev); NULL
// with @error set when the file cannot be read.
gchar **media_profile_tokens(GError **error);
// Their number; 0 when the file cannot be read.
int count_media_profiles();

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
    // configurations, in @soap's memory.
    struct tt__Profile *profile(struct soap *soap, const char *token) const;
    // The video sources, in file order, in @soap's memory.
    struct tt__VideoSource *video_sources(struct soap *soap, int *count) const;

private:
    template <typename T>
    T *configuration(struct soap *soap, const char *kind, const char *token, const char *profile_key) const;
    struct tt__VideoSourceConfiguration *video_source_configuration(struct soap *soap, const char *token) const;
    struct tt__VideoEncoderConfiguration *video_encoder_configuration(struct soap *soap, const char *token) const;
    char *text(struct soap *soap, const char *kind, const char *token, const char *key) const;
    int integer(const char *kind, const char *token, const char *key) const;

    WsConf *store_ = nullptr;
    GError *error_ = nullptr;
};

} // namespace rixdevice
