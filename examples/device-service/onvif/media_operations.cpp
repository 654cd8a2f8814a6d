// SPDX-License-Identifier: MIT
// The media service's operations, as far as librixutil reaches: the
// camera's media profiles with their video source configurations, and its
// video sources. No stream is served.
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/capabilities.h"
#include "onvif/media_configuration.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// The profile tokens, or NULL with the fault built.
gchar **profile_tokens(struct soap *soap)
{
    GError *error = nullptr;
    gchar **tokens = media_profile_tokens(&error);
    if (!tokens) {
        refuse_media_configuration(soap, error->message);
        g_error_free(error);
    }
    return tokens;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetServiceCapabilities(struct soap *soap, struct _trt__GetServiceCapabilities *,
                                                        struct _trt__GetServiceCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->Capabilities = media_service_capabilities(soap);
    return response->Capabilities ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetProfiles(struct soap *soap, struct _trt__GetProfiles *,
                                             struct _trt__GetProfilesResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    gchar **tokens = profile_tokens(soap);
    if (!tokens)
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open()) {
        g_strfreev(tokens);
        return refuse_media_configuration(soap, configuration.error());
    }
    guint count = g_strv_length(tokens);
    response->Profiles = new_records<struct tt__Profile>(soap, count);
    bool complete = response->Profiles != nullptr;
    for (guint i = 0; complete && i < count; i++) {
        const struct tt__Profile *profile = configuration.profile(soap, tokens[i]);
        if ((complete = profile != nullptr))
            response->Profiles[i] = *profile;
    }
    response->__sizeProfiles = complete ? static_cast<int>(count) : 0;
    g_strfreev(tokens);
    return complete ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetProfile(struct soap *soap, struct _trt__GetProfile *request,
                                            struct _trt__GetProfileResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    if (!check_media_profile(soap, request->ProfileToken))
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open())
        return refuse_media_configuration(soap, configuration.error());
    response->Profile = configuration.profile(soap, request->ProfileToken);
    return response->Profile ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetVideoSources(struct soap *soap, struct _trt__GetVideoSources *,
                                                 struct _trt__GetVideoSourcesResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open())
        return refuse_media_configuration(soap, configuration.error());
    response->VideoSources = configuration.video_sources(soap, &response->__sizeVideoSources);
    return response->VideoSources ? SOAP_OK : SOAP_EOM;
}
