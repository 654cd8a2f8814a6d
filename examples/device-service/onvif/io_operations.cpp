// The device service's I/O operations, device management's relay calls and
// the device-IO service's: the camera's relays and digital inputs, through
// librixutil's I/O port functions.
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/capabilities.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// Builds the fault of an input entry that cannot be taken: invalid argument,
// with @what said of input @token. Returns SOAP_FAULT.
int refuse_input(struct soap *soap, const char *token, const char *what)
{
    gchar *text = g_strdup_printf("The digital input %s %s", token ? token : "without a token", what);
    soap_fault_generic(soap, kArgumentValueInvalidRow, text);
    g_free(text);
    return SOAP_FAULT;
}

bool offers(const struct tmd__DigitalInputConfigurationOptions *options, enum tt__DigitalIdleState state)
{
    for (int i = 0; i < options->__sizeIdleState; i++)
        if (options->IdleState[i] == state)
            return true;
    return false;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetRelayOutputs(struct soap *soap, struct _tds__GetRelayOutputs *,
                                                 struct _tds__GetRelayOutputsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // The relays are the ports that the relay options describe.
    int count = 0;
    struct tmd__RelayOutputOptions *relays = rix_get_relay_output_options(soap, nullptr, &count);
    response->RelayOutputs = new_records<struct tt__RelayOutput>(soap, count);
    for (int i = 0; i < count; i++) {
        struct tt__RelayOutput *relay = &response->RelayOutputs[response->__sizeRelayOutputs];
        relay->token = relays[i].token;
        relay->Properties = new_record<struct tt__RelayOutputSettings>(soap);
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

// The device-IO service's relay list and switch take the device service's
// very elements: the generated dispatcher hands them to the device
// service's functions above, and these answer the same should it not.
SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetRelayOutputs(struct soap *soap, struct _tds__GetRelayOutputs *request,
                                                 struct _tds__GetRelayOutputsResponse *response)
{
    return __tds__GetRelayOutputs(soap, request, response);
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__SetRelayOutputState(struct soap *soap, struct _tds__SetRelayOutputState *request,
                                                     struct _tds__SetRelayOutputStateResponse *response)
{
    return __tds__SetRelayOutputState(soap, request, response);
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__SetRelayOutputSettings(struct soap *soap,
                                                        struct _tmd__SetRelayOutputSettings *request,
                                                        struct _tmd__SetRelayOutputSettingsResponse *)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    const struct tt__RelayOutput *relay = request->RelayOutput;
    if (!relay || !relay->Properties) {
        soap_fault_generic(soap, kInvalidArgumentsRow, nullptr);
        return SOAP_FAULT;
    }
    return rix_set_relay_output_settings(soap, relay->token, relay->Properties) ? SOAP_OK : SOAP_FAULT;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetServiceCapabilities(struct soap *soap, struct _tmd__GetServiceCapabilities *,
                                                        struct _tmd__GetServiceCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->Capabilities = device_io_service_capabilities(soap);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputs(struct soap *soap, struct _tmd__GetDigitalInputs *,
                                                  struct _tmd__GetDigitalInputsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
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
    if (request->RelayOutputToken && !response->RelayOutputOptions) {
        soap_fault_device_management(soap, kRelayTokenIndex, nullptr);
        return SOAP_FAULT;
    }
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputConfigurationOptions(
    struct soap *soap, struct _tmd__GetDigitalInputConfigurationOptions *request,
    struct _tmd__GetDigitalInputConfigurationOptionsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    // The library's records are shared and never changed; gSOAP only reads
    // them while it writes the answer.
    response->DigitalInputOptions = const_cast<struct tmd__DigitalInputConfigurationOptions *>(
        rix_get_digital_input_options(soap, request->Token));
    if (!response->DigitalInputOptions)
        return refuse_input(soap, request->Token, "does not exist");
    return SOAP_OK;
}

// Every entry is checked before the first one is written, so that a request
// with a bad entry changes nothing. An entry without an IdleState asks for
// no change.
SOAP_FMAC5 int SOAP_FMAC6 __tmd__SetDigitalInputConfigurations(
    struct soap *soap, struct _tmd__SetDigitalInputConfigurations *request,
    struct _tmd__SetDigitalInputConfigurationsResponse *)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    for (int i = 0; i < request->__sizeDigitalInputs; i++) {
        const struct tt__DigitalInput &input = request->DigitalInputs[i];
        const struct tmd__DigitalInputConfigurationOptions *options =
            input.token ? rix_get_digital_input_options(soap, input.token) : nullptr;
        if (!options)
            return refuse_input(soap, input.token, "does not exist");
        if (input.IdleState && !offers(options, *input.IdleState))
            return refuse_input(soap, input.token, "does not offer that idle state");
    }
    for (int i = 0; i < request->__sizeDigitalInputs; i++) {
        const struct tt__DigitalInput &input = request->DigitalInputs[i];
        if (input.IdleState && !rix_set_digital_input_options(&input)) {
            soap_fault_generic(soap, kActionFailedRow, nullptr);
            return SOAP_FAULT;
        }
    }
    return SOAP_OK;
}
