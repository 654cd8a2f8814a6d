/* The baseline of the device service's load figures: a bare gSOAP server of
 * the same generated skeleton that answers every operation with a constant
 * record, without librixutil, the camera's services or security, one thread
 * per connection. Prints "ready URL" once it serves on a free loopback port,
 * and serves until killed. */
#include <cstdio>

#include <glib.h>

#include "rixdeviceH.h"

namespace {

// Body of one connection's thread, which owns the context copied for it. soap_serve answers
// requests until the connection ends.
gpointer serve(gpointer data)
{
    auto *soap = static_cast<struct soap *>(data);
    soap_serve(soap);
    // The order matters: soap_destroy deletes the context's managed C++ objects, soap_end its
    // remaining temporary data, and only then may the context itself go.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return nullptr;
}

} // namespace

int main()
{
    // Settings made on this context reach every connection, because soap_copy duplicates them for
    // its thread.
    struct soap *listener = soap_new1(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING);
    listener->bind_flags = SO_REUSEADDR;
    // In seconds: a kept connection that stays silent this long is given up, which ends its
    // thread.
    listener->recv_timeout = 2;
    // gSOAP closes a kept connection after this many requests; a small number would mix
    // reconnections into the load being measured.
    listener->max_keep_alive = 1000000;
    // Port 0 lets the system choose a free port, with up to 64 connections waiting to be accepted.
    if (!soap_valid_socket(soap_bind(listener, "127.0.0.1", 0, 64))) {
        soap_print_fault(listener, stderr);
        return 1;
    }
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    // Asks the listening socket which port it was given. The answer is in network byte order, so
    // ntohs turns the bytes 0x1F 0x90 into 8080.
    getsockname(listener->master, reinterpret_cast<struct sockaddr *>(&address), &length);
    std::printf("ready http://127.0.0.1:%d/onvif/device_service\n", ntohs(address.sin_port));
    // Standard output into a pipe is buffered, and the loop below never returns, so without the
    // flush a program waiting for the ready line would not see it.
    std::fflush(stdout);
    for (;;) {
        if (!soap_valid_socket(soap_accept(listener)))
            continue;
        // soap_copy runs before the thread starts, so the next accept cannot change the socket
        // that the thread sees. Dropping the GThread reference leaves the thread running with
        // nobody to join it.
        g_thread_unref(g_thread_new("request", serve, soap_copy(listener)));
        // The connection now belongs to the copy, which closes it; the listener must not keep
        // referring to it.
        listener->socket = SOAP_INVALID_SOCKET;
    }
}

// The handlers from here on are called by the generated dispatcher inside soap_serve, on the
// connection's thread and with its context.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetSystemDateAndTime(struct soap *soap, struct _tds__GetSystemDateAndTime *,
                                                      struct _tds__GetSystemDateAndTimeResponse *)
{
    // The request's header was parsed into this field and would be written into the reply too;
    // clearing it keeps the reply free of it. Each handler does the same.
    soap->header = nullptr;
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
    // Static because gSOAP writes the reply after the handler has returned, and arrays because the
    // fields are plain char pointers. All threads share them, so they must only be read.
    static char manufacturer[] = "Zorv", model[] = "Zorv Q1 Demo Camera", firmware[] = "1.0.0",
                serial[] = "ACCC8E000001", hardware[] = "7A1";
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
    // Allocated on the context, which releases it in its cleanup; the strings it points to are
    // static and are not freed with it.
    auto *settings = soap_new_tt__RelayOutputSettings(soap);
    settings->Mode = tt__RelayMode__Bistable;
    settings->DelayTime = delay;
    settings->IdleState = tt__RelayIdleState__open;
    auto *relay = soap_new_tt__RelayOutput(soap);
    relay->token = token;
    relay->Properties = settings;
    soap->header = nullptr;
    // gSOAP describes an array by a count and a pointer, so one relay is a count of 1 and the
    // address of that single object.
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
    auto *options = soap_new_tmd__DigitalInputConfigurationInputOptions(soap);
    // Must equal the number of entries in states, since gSOAP reads that many from the pointer.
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
