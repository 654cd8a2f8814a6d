// SPDX-License-Identifier: MIT
// The media service's video source configurations, with the use counts,
// the sensor rotation and the video source checks of librixutil
// (media_configuration.h).
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/media_configuration.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

// Answers the media service's queries for video source configurations: all of them, one by token,
// or those that suit a profile. Each handler authorises the request first, then opens a
// MediaConfiguration of its own, passes a failed open to refuse_media_configuration(), and
// otherwise takes the response's records from that object.
SOAP_FMAC5 int SOAP_FMAC6 __trt__GetVideoSourceConfigurations(
    struct soap *soap, struct _trt__GetVideoSourceConfigurations *,
    struct _trt__GetVideoSourceConfigurationsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open())
        return refuse_media_configuration(soap, configuration.error());
    response->Configurations = configuration.video_source_configurations(soap, &response->__sizeConfigurations);
    return response->Configurations ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetVideoSourceConfiguration(
    struct soap *soap, struct _trt__GetVideoSourceConfiguration *request,
    struct _trt__GetVideoSourceConfigurationResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open())
        return refuse_media_configuration(soap, configuration.error());
    if (request->ConfigurationToken)
        response->Configuration = configuration.video_source_configuration(soap, request->ConfigurationToken);
    // A null configuration has two causes, and lack of memory has to be ruled out first; otherwise
    // it would be reported as an unknown token. A request without a token also ends in the fault
    // below.
    if (!response->Configuration && soap->error == SOAP_EOM)
        return SOAP_EOM;
    if (!response->Configuration) {
        soap_fault_media_service(soap, kNoConfigIndex, nullptr);
        return SOAP_FAULT;
    }
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__GetCompatibleVideoSourceConfigurations(
    struct soap *soap, struct _trt__GetCompatibleVideoSourceConfigurations *request,
    struct _trt__GetCompatibleVideoSourceConfigurationsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // No fault is built here, so check_media_profile() has to leave one in the context when it
    // returns false.
    if (!check_media_profile(soap, request->ProfileToken))
        return SOAP_FAULT;
    MediaConfiguration configuration;
    if (!configuration.is_open())
        return refuse_media_configuration(soap, configuration.error());
    response->Configurations = configuration.compatible_video_source_configurations(
        soap, request->ProfileToken, &response->__sizeConfigurations);
    // Null is reported as lack of memory, so a profile with no compatible configuration needs a
    // non-null, empty array.
    return response->Configurations ? SOAP_OK : SOAP_EOM;
}
