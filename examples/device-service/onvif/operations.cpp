// SPDX-License-Identifier: MIT
// The device service's operations: each one checks the caller's access,
// then answers through librixutil wherever the library has the answer
// (device parameters, the service registry and its capability producers,
// the fault builders). The I/O operations are in io_operations.cpp.
#include "onvif/device_information.h"

#include <cstring>
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/capabilities.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// NULL when context memory runs out.
struct tt__DateTime *date_time(struct soap *soap, GDateTime *when)
{
    auto *record = new_record<struct tt__DateTime>(soap);
    auto *time = new_record<struct tt__Time>(soap);
    auto *date = new_record<struct tt__Date>(soap);
    if (!record || !time || !date)
        return nullptr;
    record->Time = time;
    record->Date = date;
    record->Time->Hour = g_date_time_get_hour(when);
    record->Time->Minute = g_date_time_get_minute(when);
    record->Time->Second = g_date_time_get_second(when);
    record->Date->Year = g_date_time_get_year(when);
    record->Date->Month = g_date_time_get_month(when);
    record->Date->Day = g_date_time_get_day_of_month(when);
    return record;
}

// The address of a service at @path, as the request came to it, in context
// memory; NULL when memory runs out.
char *service_url(struct soap *soap, const char *path)
{
    char *url = rix_util_build_http_url(soap, path);
    char *copy = url ? xsoap_strdup(soap, url) : nullptr;
    g_free(url);
    return copy;
}

// @xaddr of the registry with the scheme and address that the request came
// to: a client over HTTPS is answered https:// addresses. NULL when context
// memory runs out.
char *request_url(struct soap *soap, const char *xaddr)
{
    const char *scheme_end = xaddr ? std::strstr(xaddr, "://") : nullptr;
    const char *path = scheme_end ? std::strchr(scheme_end + 3, '/') : nullptr;
    return path ? service_url(soap, path) : xsoap_strdup(soap, xaddr);
}

void free_service_info(RixServiceInfo *info)
{
    g_free(info->namespace_uri);
    g_free(info->quorb_xaddr);
    g_free(info->onvif_xaddr);
    g_free(info->capabilities);
    g_free(info);
}

// @service filled from @info; false when context memory runs out.
bool service_entry(struct soap *soap, const RixServiceInfo *info, struct tds__Service *service)
{
    service->Namespace = xsoap_strdup(soap, info->namespace_uri);
    service->XAddr = request_url(soap, info->onvif_xaddr);
    service->Version = new_record<struct tt__OnvifVersion>(soap);
    if (!service->Namespace || !service->XAddr || !service->Version)
        return false;
    service->Version->Major = info->ver_major;
    service->Version->Minor = info->ver_minor;
    if (!info->capabilities)
        return true;
    service->Capabilities = new_record<struct _tds__Service_Capabilities>(soap);
    if (!service->Capabilities)
        return false;
    service->Capabilities->__any = xsoap_strdup(soap, static_cast<char *>(info->capabilities));
    return service->Capabilities->__any != nullptr;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemDateAndTime(struct soap *soap, struct _tds__GetSystemDateAndTime *,
                                                      struct _tds__GetSystemDateAndTimeResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    auto *system = new_record<struct tt__SystemDateTime>(soap);
    auto *zone = new_record<struct tt__TimeZone>(soap);
    if (!system || !zone || !(zone->TZ = xsoap_strdup(soap, "UTC0")))
        return SOAP_EOM;
    system->DateTimeType = tt__SetDateTimeType__Manual;
    system->DaylightSavings = xsd__boolean__false_;
    system->TimeZone = zone;
    GDateTime *now = g_date_time_new_now_utc();
    system->UTCDateTime = date_time(soap, now);
    system->LocalDateTime = date_time(soap, now);
    g_date_time_unref(now);
    if (!system->UTCDateTime || !system->LocalDateTime)
        return SOAP_EOM;
    response->SystemDateAndTime = system;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetServices(struct soap *soap, struct _tds__GetServices *request,
                                             struct _tds__GetServicesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, request->IncludeCapability == xsd__boolean__true_);
    response->__sizeService = static_cast<int>(services->len);
    response->Service = new_records<struct tds__Service>(soap, services->len);
    bool complete = response->Service != nullptr;
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        complete = complete && service_entry(soap, info, &response->Service[i]);
        free_service_info(info);
    }
    g_array_free(services, TRUE);
    return complete ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetServiceCapabilities(struct soap *soap, struct _tds__GetServiceCapabilities *,
                                                        struct _tds__GetServiceCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->Capabilities = device_service_capabilities(soap);
    return response->Capabilities ? SOAP_OK : SOAP_EOM;
}

// The services of the daemon are the ones that ONVIF describes there.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetWsdlUrl(struct soap *soap, struct _tds__GetWsdlUrl *,
                                            struct _tds__GetWsdlUrlResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->WsdlUrl = xsoap_strdup(soap, "http://www.onvif.org/ver10/device/wsdl/devicemgmt.wsdl");
    return response->WsdlUrl ? SOAP_OK : SOAP_EOM;
}

// The device (with the camera's I/O counts), the media service and, where
// the camera has one, the PTZ service for the categories Device, Media and
// PTZ; all of them and the device-IO service (with the audio sources the
// probes find) beside them for All, the default. A category the camera
// lacks is refused.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetCapabilities(struct soap *soap, struct _tds__GetCapabilities *request,
                                                 struct _tds__GetCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    if (!is_read(request->__sizeCategory, request->Category))
        return SOAP_EOM;
    bool all = request->__sizeCategory == 0, device = false, media = false, ptz = false;
    bool has_ptz = ptz_offered();
    for (int i = 0; i < request->__sizeCategory; i++) {
        switch (request->Category[i]) {
        case tt__CapabilityCategory__All: all = true; break;
        case tt__CapabilityCategory__Device: device = true; break;
        case tt__CapabilityCategory__Media: media = true; break;
        case tt__CapabilityCategory__PTZ:
            if (has_ptz) {
                ptz = true;
                break;
            }
            [[fallthrough]];
        default:
            soap_fault_device_management(soap, kNoSuchServiceIndex, nullptr);
            return SOAP_FAULT;
        }
    }
    auto *capabilities = new_record<struct tt__Capabilities>(soap);
    if (!capabilities)
        return SOAP_EOM;
    // The relay count of the device's I/O is the device-IO service's too.
    int *relays = nullptr;
    if (all || device) {
        auto *device_capabilities = capabilities->Device = new_record<struct tt__DeviceCapabilities>(soap);
        if (!device_capabilities)
            return SOAP_EOM;
        device_capabilities->XAddr = service_url(soap, rix_util_device_xaddr_path());
        auto *io = device_capabilities->IO = new_record<struct tt__IOCapabilities>(soap);
        if (!device_capabilities->XAddr || !io || !(io->InputConnectors = new_record<int>(soap)) ||
            !(io->RelayOutputs = relays = new_record<int>(soap)))
            return SOAP_EOM;
        *io->InputConnectors = rix_get_number_of_digital_inputs();
        *relays = rix_get_number_of_relay_outputs();
    }
    if (all || media) {
        auto *media_capabilities = capabilities->Media = new_record<struct tt__MediaCapabilities>(soap);
        if (!media_capabilities || !(media_capabilities->XAddr = service_url(soap, rix_util_media_xaddr_path())))
            return SOAP_EOM;
        auto *streaming = media_capabilities->StreamingCapabilities =
            new_record<struct tt__RealTimeStreamingCapabilities>(soap);
        auto *no = new_record<enum xsd__boolean>(soap);
        if (!streaming || !no)
            return SOAP_EOM;
        *no = xsd__boolean__false_;
        streaming->RTPMulticast = streaming->RTP_USCORETCP = streaming->RTP_USCORERTSP_USCORETCP = no;
    }
    if ((all || ptz) && has_ptz) {
        capabilities->PTZ = new_record<struct tt__PTZCapabilities>(soap);
        if (!capabilities->PTZ || !(capabilities->PTZ->XAddr = service_url(soap, rix_util_ptz_xaddr_path())))
            return SOAP_EOM;
    }
    if (all) {
        // The video sources are the media service's.
        auto *extension = capabilities->Extension = new_record<struct tt__CapabilitiesExtension>(soap);
        if (!extension || !(extension->DeviceIO = new_record<struct tt__DeviceIOCapabilities>(soap)))
            return SOAP_EOM;
        extension->DeviceIO->XAddr = capabilities->Device->XAddr;
        extension->DeviceIO->RelayOutputs = *relays;
        extension->DeviceIO->AudioSources = audio_sources();
    }
    response->Capabilities = capabilities;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetDeviceInformation(struct soap *soap, struct _tds__GetDeviceInformation *,
                                                      struct _tds__GetDeviceInformationResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    DeviceInformation information;
    if (int error = read_device_information(soap, information))
        return error;
    response->Manufacturer = information.manufacturer;
    response->Model = information.model;
    response->FirmwareVersion = information.firmware_version;
    response->SerialNumber = information.serial_number;
    response->HardwareId = information.hardware_id;
    return SOAP_OK;
}

// The fixed scopes that name the camera: its model as hardware and its
// brand and model as name, each percent-encoded into the URI.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetScopes(struct soap *soap, struct _tds__GetScopes *,
                                           struct _tds__GetScopesResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    DeviceInformation information;
    if (int error = read_device_information(soap, information))
        return error;
    gchar *name = g_strdup_printf("%s %s", information.manufacturer, information.model);
    const char *kinds[] = {"hardware", "name"};
    const char *values[] = {information.model, name};
    response->__sizeScopes = 2;
    response->Scopes = new_records<struct tt__Scope>(soap, 2);
    bool complete = response->Scopes != nullptr;
    for (int i = 0; complete && i < 2; i++) {
        gchar *escaped = g_uri_escape_string(values[i], nullptr, FALSE);
        gchar *uri = g_strdup_printf("onvif://www.onvif.org/%s/%s", kinds[i], escaped);
        response->Scopes[i].ScopeDef = tt__ScopeDefinition__Fixed;
        response->Scopes[i].ScopeItem = xsoap_strdup(soap, uri);
        complete = response->Scopes[i].ScopeItem != nullptr;
        g_free(uri);
        g_free(escaped);
    }
    g_free(name);
    return complete ? SOAP_OK : SOAP_EOM;
}
