// SPDX-License-Identifier: MIT
/* The baselines of the device service's load figures: a bare gSOAP server
 * of the same generated skeleton, one thread per connection, which it keeps
 * after a fault (the other operations get the daemon's answer of an
 * unsupported one).
 *   bare-device-server                 answers the operations of the figures
 *                                      with a constant record: no camera
 *                                      services, no security
 *   bare-device-server --users FILE    does the daemon's work without
 *                                      librixutil (see same_work.h): the
 *                                      token check, the D-Bus calls
 * Prints "ready URL" once it serves on a free loopback port, and serves
 * until killed. */
#include <cstdio>
#include <cstring>

#include <glib.h>

#include "onvif/namespaces.h"
#include "rixsoapH.h"
#include "same_work.h"

namespace {

/* The fault of @soap's error, sent as soap_send_fault sends it but with the
 * connection kept open for the next request. */
bool send_fault_keeping_connection(struct soap *soap)
{
    const int keep_alive = soap->keep_alive;
    soap_set_fault(soap);
    soap->keep_alive = keep_alive;
    soap_serializeheader(soap);
    soap_serializefault(soap);
    auto put_envelope = [](struct soap *s) {
        return soap_envelope_begin_out(s) || soap_putheader(s) || soap_body_begin_out(s) || soap_putfault(s) ||
               soap_body_end_out(s) || soap_envelope_end_out(s);
    };
    soap_begin_count(soap);
    if ((soap->mode & SOAP_IO_LENGTH) && put_envelope(soap))
        return false;
    soap_end_count(soap);
    if (soap_response(soap, SOAP_FAULT) || put_envelope(soap) || soap_end_send(soap))
        return false;
    return soap->keep_alive != 0;
}

/* One request of a connection; false when the connection ends. A request
 * for an operation the skeleton lacks is answered with the fault and the
 * connection kept, as any other answer keeps it: the client sends each
 * request whole and waits for its answer, and what is left of one request
 * in the input buffer goes with it. */
bool serve_request(struct soap *soap)
{
    if (soap_begin_serve(soap))
        return false;
    if (soap_serve_request(soap) == SOAP_OK)
        return true;
    if (soap->error == SOAP_NO_METHOD)
        return send_fault_keeping_connection(soap);
    soap_send_fault(soap);
    return false;
}

gpointer serve(gpointer data)
{
    auto *soap = static_cast<struct soap *>(data);
    soap->keep_alive = soap->max_keep_alive + 1;
    do {
        if (soap->keep_alive > 0 && soap->max_keep_alive > 0)
            soap->keep_alive--;
        if (!serve_request(soap))
            break;
        soap_destroy(soap);
        soap_end(soap);
    } while (soap->keep_alive);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("bare-device-server %s\n", RIX_VERSION);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--users") == 0) {
        if (!rixbare::start_same_work(argv[2]))
            return 1;
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--users FILE]\n", argv[0]);
        return 2;
    }
    struct soap *listener = soap_new1(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING);
    soap_set_namespaces(listener, rixdevice::kNamespaces);
    listener->bind_flags = SO_REUSEADDR;
    listener->recv_timeout = 2;
    listener->max_keep_alive = 1000000;
    if (!soap_valid_socket(soap_bind(listener, "127.0.0.1", 0, 64))) {
        soap_print_fault(listener, stderr);
        return 1;
    }
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    getsockname(listener->master, reinterpret_cast<struct sockaddr *>(&address), &length);
    std::printf("ready http://127.0.0.1:%d/onvif/device_service\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        if (!soap_valid_socket(soap_accept(listener)))
            continue;
        g_thread_unref(g_thread_new("request", serve, soap_copy(listener)));
        listener->socket = SOAP_INVALID_SOCKET;
    }
}

namespace {

// The constant answer of GetSystemDateAndTime, made once; two date-time
// records, as the daemon writes, so that none is shared.
struct tt__SystemDateTime *constant_system_date_time()
{
    static struct tt__SystemDateTime *const system = [] {
        static struct tt__Time times[2];
        static struct tt__Date dates[2];
        static struct tt__DateTime date_times[2];
        static struct tt__TimeZone zone;
        static struct tt__SystemDateTime record;
        static char tz[] = "UTC0";
        for (int i = 0; i < 2; i++) {
            times[i].Hour = 12;
            dates[i].Year = 2027;
            dates[i].Month = 1;
            dates[i].Day = 1;
            date_times[i].Time = &times[i];
            date_times[i].Date = &dates[i];
        }
        zone.TZ = tz;
        record.DateTimeType = tt__SetDateTimeType__Manual;
        record.DaylightSavings = xsd__boolean__false_;
        record.TimeZone = &zone;
        record.UTCDateTime = &date_times[0];
        record.LocalDateTime = &date_times[1];
        return &record;
    }();
    return system;
}

struct tt__DateTime *date_time(struct soap *soap, GDateTime *when)
{
    auto *record = soap_new_tt__DateTime(soap);
    record->Date = soap_new_tt__Date(soap);
    record->Date->Year = g_date_time_get_year(when);
    record->Date->Month = g_date_time_get_month(when);
    record->Date->Day = g_date_time_get_day_of_month(when);
    record->Time = soap_new_tt__Time(soap);
    record->Time->Hour = g_date_time_get_hour(when);
    record->Time->Minute = g_date_time_get_minute(when);
    record->Time->Second = g_date_time_get_second(when);
    return record;
}

// The answer as the daemon makes it: the clock read for each request.
struct tt__SystemDateTime *system_date_time_now(struct soap *soap)
{
    auto *system = soap_new_tt__SystemDateTime(soap);
    system->DateTimeType = tt__SetDateTimeType__Manual;
    system->DaylightSavings = xsd__boolean__false_;
    system->TimeZone = soap_new_tt__TimeZone(soap);
    system->TimeZone->TZ = soap_strdup(soap, "UTC0");
    GDateTime *now = g_date_time_new_now_utc();
    system->UTCDateTime = date_time(soap, now);
    system->LocalDateTime = date_time(soap, now);
    g_date_time_unref(now);
    return system;
}

// The not-authorized fault of a refused token, as ONVIF names it.
int not_authorized(struct soap *soap)
{
    soap->header = nullptr;
    soap_sender_fault_subcode(soap, "ter:NotAuthorized", "Sender not authorized", nullptr);
    return SOAP_FAULT;
}

// The receiver's fault of a camera service that failed.
int action_failed(struct soap *soap)
{
    soap_receiver_fault_subcode(soap, "ter:Action", "The camera's services failed", nullptr);
    return SOAP_FAULT;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemDateAndTime(struct soap *soap, struct _tds__GetSystemDateAndTime *,
                                                      struct _tds__GetSystemDateAndTimeResponse *response)
{
    soap->header = nullptr;
    response->SystemDateAndTime = rixbare::same_work() ? system_date_time_now(soap) : constant_system_date_time();
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetServices(struct soap *soap, struct _tds__GetServices *,
                                             struct _tds__GetServicesResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetCapabilities(struct soap *soap, struct _tds__GetCapabilities *,
                                                 struct _tds__GetCapabilitiesResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetDeviceInformation(struct soap *soap, struct _tds__GetDeviceInformation *,
                                                      struct _tds__GetDeviceInformationResponse *response)
{
    static char manufacturer[] = "Zorv", model[] = "Zorv Q1 Demo Camera", firmware[] = "1.0.0",
                serial[] = "ACCC8E000001", hardware[] = "7A1";
    if (rixbare::same_work()) {
        if (!rixbare::token_is_valid(soap))
            return not_authorized(soap);
        soap->header = nullptr;
        return rixbare::read_device_information(soap, response) ? SOAP_OK : action_failed(soap);
    }
    soap->header = nullptr;
    response->Manufacturer = manufacturer;
    response->Model = model;
    response->FirmwareVersion = firmware;
    response->SerialNumber = serial;
    response->HardwareId = hardware;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetRelayOutputs(struct soap *soap, struct _tds__GetRelayOutputs *,
                                                 struct _tds__GetRelayOutputsResponse *response)
{
    static char token[] = "1", delay[] = "PT5S";
    if (rixbare::same_work()) {
        if (!rixbare::token_is_valid(soap))
            return not_authorized(soap);
        soap->header = nullptr;
        return rixbare::read_relay_outputs(soap, response) ? SOAP_OK : action_failed(soap);
    }
    auto *settings = soap_new_tt__RelayOutputSettings(soap);
    settings->Mode = tt__RelayMode__Bistable;
    settings->DelayTime = delay;
    settings->IdleState = tt__RelayIdleState__open;
    auto *relay = soap_new_tt__RelayOutput(soap);
    relay->token = token;
    relay->Properties = settings;
    soap->header = nullptr;
    response->__sizeRelayOutputs = 1;
    response->RelayOutputs = relay;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetRelayOutputSettings(struct soap *soap, struct _tds__SetRelayOutputSettings *,
                                                        struct _tds__SetRelayOutputSettingsResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetRelayOutputState(struct soap *soap, struct _tds__SetRelayOutputState *,
                                                     struct _tds__SetRelayOutputStateResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputs(struct soap *soap, struct _tmd__GetDigitalInputs *,
                                                  struct _tmd__GetDigitalInputsResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetRelayOutputOptions(struct soap *soap, struct _tmd__GetRelayOutputOptions *,
                                                       struct _tmd__GetRelayOutputOptionsResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputConfigurationOptions(
    struct soap *soap, struct _tmd__GetDigitalInputConfigurationOptions *,
    struct _tmd__GetDigitalInputConfigurationOptionsResponse *response)
{
    static enum tt__DigitalIdleState states[] = {tt__DigitalIdleState__open, tt__DigitalIdleState__closed};
    auto *options = soap_new_tmd__DigitalInputConfigurationOptions(soap);
    options->__sizeIdleState = 2;
    options->IdleState = states;
    soap->header = nullptr;
    response->DigitalInputOptions = options;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__SetDigitalInputConfigurations(struct soap *soap,
                                                               struct _tmd__SetDigitalInputConfigurations *,
                                                               struct _tmd__SetDigitalInputConfigurationsResponse *)
{
    soap->header = nullptr;
    return SOAP_OK;
}
