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

struct tt__DateTime *date_time(struct soap *soap, GDateTime *when)
{
    auto *record = new_record<struct tt__DateTime>(soap);
    record->Time = new_record<struct tt__Time>(soap);
    record->Date = new_record<struct tt__Date>(soap);
    record->Time->Hour = g_date_time_get_hour(when);
    record->Time->Minute = g_date_time_get_minute(when);
    record->Time->Second = g_date_time_get_second(when);
    record->Date->Year = g_date_time_get_year(when);
    record->Date->Month = g_date_time_get_month(when);
    record->Date->Day = g_date_time_get_day_of_month(when);
    return record;
}

// @xaddr of the registry with the scheme and address that the request came
// to: a client over HTTPS is answered https:// addresses.
char *request_url(struct soap *soap, const char *xaddr)
{
    const char *scheme_end = xaddr ? std::strstr(xaddr, "://") : nullptr;
    const char *path = scheme_end ? std::strchr(scheme_end + 3, '/') : nullptr;
    if (!path)
        return xsoap_strdup(soap, xaddr);
    char *url = rix_util_build_http_url(soap, path);
    char *copy = xsoap_strdup(soap, url);
    g_free(url);
    return copy;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemDateAndTime(struct soap *soap, struct _tds__GetSystemDateAndTime *,
                                                      struct _tds__GetSystemDateAndTimeResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    auto *system = new_record<struct tt__SystemDateTime>(soap);
    system->DateTimeType = tt__SetDateTimeType__Manual;
    system->DaylightSavings = xsd__boolean__false_;
    system->TimeZone = new_record<struct tt__TimeZone>(soap);
    system->TimeZone->TZ = xsoap_strdup(soap, "UTC0");
    GDateTime *now = g_date_time_new_now_utc();
    system->UTCDateTime = date_time(soap, now);
    system->LocalDateTime = date_time(soap, now);
    g_date_time_unref(now);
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
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        struct tds__Service *service = &response->Service[i];
        service->Namespace = xsoap_strdup(soap, info->namespace_uri);
        service->XAddr = request_url(soap, info->onvif_xaddr);
        if (info->capabilities) {
            service->Capabilities = new_record<struct _tds__Service_Capabilities>(soap);
            service->Capabilities->__any = xsoap_strdup(soap, static_cast<char *>(info->capabilities));
        }
        service->Version = new_record<struct tt__OnvifVersion>(soap);
        service->Version->Major = info->ver_major;
        service->Version->Minor = info->ver_minor;
        g_free(info->namespace_uri);
        g_free(info->quorb_xaddr);
        g_free(info->onvif_xaddr);
        g_free(info->capabilities);
        g_free(info);
    }
    g_array_free(services, TRUE);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetServiceCapabilities(struct soap *soap, struct _tds__GetServiceCapabilities *,
                                                        struct _tds__GetServiceCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->Capabilities = device_service_capabilities(soap);
    return SOAP_OK;
}

// The services of the daemon are the ones that ONVIF describes there.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetWsdlUrl(struct soap *soap, struct _tds__GetWsdlUrl *,
                                            struct _tds__GetWsdlUrlResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->WsdlUrl = xsoap_strdup(soap, "http://www.onvif.org/ver10/device/wsdl/devicemgmt.wsdl");
    return SOAP_OK;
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
    if (all || device) {
        char *url = rix_util_build_http_url(soap, rix_util_device_xaddr_path());
        capabilities->Device = new_record<struct tt__DeviceCapabilities>(soap);
        capabilities->Device->XAddr = xsoap_strdup(soap, url);
        g_free(url);
        capabilities->Device->IO = new_record<struct tt__IOCapabilities>(soap);
        capabilities->Device->IO->InputConnectors = new_record<int>(soap);
        *capabilities->Device->IO->InputConnectors = rix_get_number_of_digital_inputs();
        capabilities->Device->IO->RelayOutputs = new_record<int>(soap);
        *capabilities->Device->IO->RelayOutputs = rix_get_number_of_relay_outputs();
    }
    if (all || media) {
        char *url = rix_util_build_http_url(soap, rix_util_media_xaddr_path());
        capabilities->Media = new_record<struct tt__MediaCapabilities>(soap);
        capabilities->Media->XAddr = xsoap_strdup(soap, url);
        g_free(url);
        auto *streaming = capabilities->Media->StreamingCapabilities =
            new_record<struct tt__RealTimeStreamingCapabilities>(soap);
        auto *no = new_record<enum xsd__boolean>(soap);
        *no = xsd__boolean__false_;
        streaming->RTPMulticast = streaming->RTP_USCORETCP = streaming->RTP_USCORERTSP_USCORETCP = no;
    }
    if ((all || ptz) && has_ptz) {
        char *url = rix_util_build_http_url(soap, rix_util_ptz_xaddr_path());
        capabilities->PTZ = new_record<struct tt__PTZCapabilities>(soap);
        capabilities->PTZ->XAddr = xsoap_strdup(soap, url);
        g_free(url);
    }
    if (all) {
        // The video sources are the media service's.
        capabilities->Extension = new_record<struct tt__CapabilitiesExtension>(soap);
        capabilities->Extension->DeviceIO = new_record<struct tt__DeviceIOCapabilities>(soap);
        capabilities->Extension->DeviceIO->XAddr = capabilities->Device->XAddr;
        capabilities->Extension->DeviceIO->RelayOutputs = *capabilities->Device->IO->RelayOutputs;
        capabilities->Extension->DeviceIO->AudioSources = audio_sources();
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
    if (!read_device_information(soap, information))
        return SOAP_FAULT;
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
    if (!read_device_information(soap, information))
        return SOAP_FAULT;
    gchar *name = g_strdup_printf("%s %s", information.manufacturer, information.model);
    const char *kinds[] = {"hardware", "name"};
    const char *values[] = {information.model, name};
    response->__sizeScopes = 2;
    response->Scopes = new_records<struct tt__Scope>(soap, 2);
    for (int i = 0; i < 2; i++) {
        gchar *escaped = g_uri_escape_string(values[i], nullptr, FALSE);
        gchar *uri = g_strdup_printf("onvif://www.onvif.org/%s/%s", kinds[i], escaped);
        response->Scopes[i].ScopeDef = tt__ScopeDefinition__Fixed;
        response->Scopes[i].ScopeItem = xsoap_strdup(soap, uri);
        g_free(uri);
        g_free(escaped);
    }
    g_free(name);
    return SOAP_OK;
}
