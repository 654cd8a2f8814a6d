// The device service's operations: each one checks the caller's access,
// then answers through librixutil wherever the library has the answer
// (device parameters, the service registry and its capability producers,
// the fault builders).
#include "rixdeviceH.h"
#include "rixutil.h"
#include "security.h"
#include "service_registration.h"

using rixdevice::Access;
using rixdevice::authorize;

namespace {

// Rows of the fault catalogue: general section, then device management.
constexpr int kActionFailedRow = 15;
// Row of the device management table: it goes to soap_fault_device_management, while
// kActionFailedRow goes to soap_fault_generic. The two numberings are separate.
constexpr int kNoSuchServiceIndex = 8;

// No constructor runs, the block is only cast, so T must be a plain C struct. Callers hang the
// result on the response and never free it: it belongs to the context.
template <typename T> T *new_record(struct soap *soap)
{
    return static_cast<T *>(xsoap_malloc0(soap, sizeof(T)));
}

// Splits an instant into gSOAP's separate date and time records. The fields are read in the zone
// that @when carries, without conversion, so the caller chooses the zone. Months count from 1:
// March gives 3, not 2 as in struct tm. @when stays the caller's to release.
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

// A device parameter as a text in context memory; NULL, with the fault
// built, when it cannot be read.
char *read_parameter(struct soap *soap, const char *name)
{
    char *value = rix_util_get_parameter(name);
    if (!value) {
        gchar *text = g_strdup_printf("The device parameter %s cannot be read", name);
        soap_fault_generic(soap, kActionFailedRow, text);
        g_free(text);
        return nullptr;
    }
    // The library's string is on the GLib heap, but the response needs one that lasts until the
    // answer is written. Copying it into context memory lets the original go here and leaves
    // callers nothing to free.
    char *copy = xsoap_strdup(soap, value);
    g_free(value);
    return copy;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemDateAndTime(struct soap *soap, struct _tds__GetSystemDateAndTime *,
                                                      struct _tds__GetSystemDateAndTimeResponse *response)
{
    // The result is ignored because this access class is served to anybody. The call still
    // matters: it drops the request's SOAP header, which the answer must not carry.
    authorize(soap, Access::PreAuthentication);
    auto *system = new_record<struct tt__SystemDateTime>(soap);
    system->DateTimeType = tt__SetDateTimeType__Manual;
    system->DaylightSavings = xsd__boolean__false_;
    system->TimeZone = new_record<struct tt__TimeZone>(soap);
    system->TimeZone->TZ = xsoap_strdup(soap, "UTC0");
    // The clock is read once and fills both fields, so the UTC and the local time cannot differ;
    // that fits the zone "UTC0", which has no offset.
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
    // The array holds pointers to records, not records. g_array_free releases only the block of
    // pointers, so the loop must free each record and its strings.
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, request->IncludeCapability == xsd__boolean__true_);
    response->__sizeService = static_cast<int>(services->len);
    // Room for at least one element, so an empty registry does not lead to a request for 0 bytes.
    // With 3 services it holds 3; with none it holds 1, but __sizeService stays 0 and nothing is
    // listed.
    response->Service = static_cast<struct tds__Service *>(
        xsoap_malloc0(soap, sizeof(struct tds__Service) * (services->len ? services->len : 1)));
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        struct tds__Service *service = &response->Service[i];
        // Strings are copied into context memory because the originals are freed at the end of
        // this pass, before gSOAP writes the response.
        service->Namespace = xsoap_strdup(soap, info->namespace_uri);
        service->XAddr = xsoap_strdup(soap, info->onvif_xaddr);
        if (info->capabilities) {
            service->Capabilities = new_record<struct _tds__Service_Capabilities>(soap);
            service->Capabilities->__any = xsoap_strdup(soap, static_cast<char *>(info->capabilities));
        }
        service->Version = new_record<struct tt__OnvifVersion>(soap);
        service->Version->Major = info->ver_major;
        service->Version->Minor = info->ver_minor;
        g_free(info->namespace_uri);
        // This address is not part of the answer, but the loop owns the whole record and must
        // release it too.
        g_free(info->quorb_xaddr);
        g_free(info->onvif_xaddr);
        g_free(info->capabilities);
        g_free(info);
    }
    g_array_free(services, TRUE);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetCapabilities(struct soap *soap, struct _tds__GetCapabilities *request,
                                                 struct _tds__GetCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    // The first category other than All or Device refuses the whole request, before anything is
    // built: Device followed by Media is a fault, not a partial answer. An empty list passes and
    // gets the device capabilities.
    for (int i = 0; i < request->__sizeCategory; i++) {
        enum tt__CapabilityCategory category = request->Category[i];
        if (category != tt__CapabilityCategory__All && category != tt__CapabilityCategory__Device) {
            soap_fault_device_management(soap, kNoSuchServiceIndex, nullptr);
            return SOAP_FAULT;
        }
    }
    auto *capabilities = new_record<struct tt__Capabilities>(soap);
    capabilities->Device = new_record<struct tt__DeviceCapabilities>(soap);
    char *xaddr = rix_util_build_http_url(soap, rix_util_device_xaddr_path());
    capabilities->Device->XAddr = xsoap_strdup(soap, xaddr);
    g_free(xaddr);
    response->Capabilities = capabilities;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetDeviceInformation(struct soap *soap, struct _tds__GetDeviceInformation *,
                                                      struct _tds__GetDeviceInformationResponse *response)
{
    // On refusal authorize has already built the not-authorized fault in the context, so only
    // SOAP_FAULT is passed on.
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // The || chain stops at the first parameter that cannot be read, so the fault built by
    // read_parameter names that one and no later read replaces it. If Model fails, Manufacturer is
    // already set and the other three are not tried.
    if (!(response->Manufacturer = read_parameter(soap, "root.Brand.Brand")) ||
        !(response->Model = read_parameter(soap, "root.Brand.ProdShortName")) ||
        !(response->FirmwareVersion = read_parameter(soap, "root.Properties.Firmware.Version")) ||
        !(response->SerialNumber = read_parameter(soap, "root.Properties.System.SerialNumber")) ||
        !(response->HardwareId = read_parameter(soap, "root.Properties.System.HardwareID")))
        return SOAP_FAULT;
    return SOAP_OK;
}

namespace {

// Device management's "ter:RelayToken" row: the token names no relay.
constexpr int kRelayTokenIndex = 32;

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetRelayOutputs(struct soap *soap, struct _tds__GetRelayOutputs *,
                                                 struct _tds__GetRelayOutputsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // The relays are the ports that the relay options describe.
    int count = 0;
    // A null token asks about all relays rather than one; the length comes back in count.
    struct tmd__RelayOutputOptions *relays = rix_get_relay_output_options(soap, nullptr, &count);
    response->RelayOutputs =
        static_cast<struct tt__RelayOutput *>(xsoap_malloc0(soap, sizeof(struct tt__RelayOutput) * (count ? count : 1)));
    for (int i = 0; i < count; i++) {
        // The response's own counter is the write index. It relies on starting at 0 and grows only
        // after a relay's settings were read, so it counts finished entries.
        struct tt__RelayOutput *relay = &response->RelayOutputs[response->__sizeRelayOutputs];
        // The string is shared with the options record, not copied, so relays must not be freed
        // here.
        relay->token = relays[i].token;
        relay->Properties = new_record<struct tt__RelayOutputSettings>(soap);
        // One relay that cannot be read fails the whole operation; no shortened list is sent.
        if (!rix_get_relay_output(soap, relay->token, relay->Properties)) {
            soap_fault_generic(soap, kActionFailedRow, nullptr);
            return SOAP_FAULT;
        }
        response->__sizeRelayOutputs++;
    }
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetRelayOutputSettings(struct soap *soap,
                                                        struct _tds__SetRelayOutputSettings *request,
                                                        struct _tds__SetRelayOutputSettingsResponse *)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // No fault is built here, as the call is given the context; rix_set_relay_output below gets
    // none, so its caller builds the fault.
    return rix_set_relay_output_settings(soap, request->RelayOutputToken, request->Properties) ? SOAP_OK
                                                                                               : SOAP_FAULT;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetRelayOutputState(struct soap *soap, struct _tds__SetRelayOutputState *request,
                                                     struct _tds__SetRelayOutputStateResponse *)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    if (!rix_set_relay_output(request->RelayOutputToken,
                              request->LogicalState == tt__RelayLogicalState__active)) {
        soap_fault_device_management(soap, kRelayTokenIndex, nullptr);
        return SOAP_FAULT;
    }
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputs(struct soap *soap, struct _tmd__GetDigitalInputs *,
                                                  struct _tmd__GetDigitalInputsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // The call writes the length straight into the response, which keeps array and count in step.
    response->DigitalInputs = rix_get_digital_inputs(soap, &response->__sizeDigitalInputs);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetRelayOutputOptions(struct soap *soap, struct _tmd__GetRelayOutputOptions *request,
                                                       struct _tmd__GetRelayOutputOptionsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    response->RelayOutputOptions =
        rix_get_relay_output_options(soap, request->RelayOutputToken, &response->__sizeRelayOutputOptions);
    // A null result is a fault only when the client named a relay. Without a token it goes out as
    // an empty list.
    if (request->RelayOutputToken && !response->RelayOutputOptions) {
        soap_fault_device_management(soap, kRelayTokenIndex, nullptr);
        return SOAP_FAULT;
    }
    return SOAP_OK;
}
