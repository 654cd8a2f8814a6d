// SPDX-License-Identifier: MIT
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

enum class RelayToken { Known, Unknown, Unchecked };

// Whether @token names one of the camera's relays, those that the relay
// list shows; Unchecked when the camera's parameters cannot tell.
RelayToken relay_token(struct soap *soap, const char *token)
{
    // A port token is a port index as "%d" writes it; any other text names
    // no port, and is not put into a parameter name.
    gboolean not_a_number = TRUE;
    gint index = token ? string_to_gint(token, &not_a_number) : -1;
    char canonical[16];
    g_snprintf(canonical, sizeof canonical, "%d", index);
    if (not_a_number || index < 0 || !g_str_equal(canonical, token))
        return RelayToken::Unknown;
    int count = 0;
    if (rix_get_relay_output_options(soap, token, &count))
        return RelayToken::Known;
    // Not an output, or its direction could not be read: only the parameter
    // service can say which.
    char name[64];
    g_snprintf(name, sizeof name, "root.IOPort.I%s.Direction", token);
    gboolean not_available = FALSE;
    gchar *direction = rix_util_get_parameter_or_na(name, &not_available);
    bool unchecked = !direction && !not_available;
    g_free(direction);
    return unchecked ? RelayToken::Unchecked : RelayToken::Unknown;
}

// Answers a relay call for @token that the library refused. Only a token
// that names no relay is the client's mistake; for a relay (or when the
// camera cannot tell) the camera failed, and the client may try again: that
// fault replaces the one the library raised, if any. Returns SOAP_FAULT.
int refuse_relay_call(struct soap *soap, const char *token)
{
    soap->fault = nullptr;
    if (relay_token(soap, token) == RelayToken::Unknown)
        soap_fault_device_management(soap, kRelayTokenIndex, nullptr);
    else
        soap_fault_generic(soap, kActionFailedRow, nullptr);
    return SOAP_FAULT;
}

// A settings change that the library refused: the faults it raises for the
// request (the delay time) and for the camera (a write, the state, the
// drive) stand; its unknown token is checked again, since it is also what a
// relay whose parameters cannot be read gets.
int refuse_relay_settings(struct soap *soap, const char *token)
{
    if (out_of_memory(soap))
        return SOAP_EOM;
    char *code = nullptr;
    char *subcode = nullptr;
    char *sub_subcode = nullptr;
    char *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    bool unknown_token = sub_subcode && g_str_equal(sub_subcode, "ter:RelayToken");
    g_free(code);
    g_free(subcode);
    g_free(sub_subcode);
    g_free(reason);
    return unknown_token ? refuse_relay_call(soap, token) : SOAP_FAULT;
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
    if (!relays && out_of_memory(soap))
        return SOAP_EOM;
    response->RelayOutputs = new_records<struct tt__RelayOutput>(soap, count);
    if (!response->RelayOutputs)
        return SOAP_EOM;
    for (int i = 0; i < count; i++) {
        struct tt__RelayOutput *relay = &response->RelayOutputs[response->__sizeRelayOutputs];
        relay->token = relays[i].token;
        relay->Properties = new_record<struct tt__RelayOutputSettings>(soap);
        if (!relay->Properties)
            return SOAP_EOM;
        if (!rix_get_relay_output(soap, relay->token, relay->Properties)) {
            if (out_of_memory(soap))
                return SOAP_EOM;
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
    if (!rix_set_relay_output_settings(soap, request->RelayOutputToken, request->Properties))
        return refuse_relay_settings(soap, request->RelayOutputToken);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetRelayOutputState(struct soap *soap, struct _tds__SetRelayOutputState *request,
                                                     struct _tds__SetRelayOutputStateResponse *)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    if (!rix_set_relay_output(request->RelayOutputToken, request->LogicalState == tt__RelayLogicalState__active))
        return refuse_relay_call(soap, request->RelayOutputToken);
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
    if (!rix_set_relay_output_settings(soap, relay->token, relay->Properties))
        return refuse_relay_settings(soap, relay->token);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetServiceCapabilities(struct soap *soap, struct _tmd__GetServiceCapabilities *,
                                                        struct _tmd__GetServiceCapabilitiesResponse *response)
{
    authorize(soap, Access::PreAuthentication);
    response->Capabilities = device_io_service_capabilities(soap);
    return response->Capabilities ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetDigitalInputs(struct soap *soap, struct _tmd__GetDigitalInputs *,
                                                  struct _tmd__GetDigitalInputsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    response->DigitalInputs = rix_get_digital_inputs(soap, &response->__sizeDigitalInputs);
    return !response->DigitalInputs && out_of_memory(soap) ? SOAP_EOM : SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tmd__GetRelayOutputOptions(struct soap *soap, struct _tmd__GetRelayOutputOptions *request,
                                                       struct _tmd__GetRelayOutputOptionsResponse *response)
{
    if (authorize(soap, Access::User) != SOAP_OK)
        return SOAP_FAULT;
    response->RelayOutputOptions =
        rix_get_relay_output_options(soap, request->RelayOutputToken, &response->__sizeRelayOutputOptions);
    if (!response->RelayOutputOptions && out_of_memory(soap))
        return SOAP_EOM;
    if (request->RelayOutputToken && !response->RelayOutputOptions)
        return refuse_relay_call(soap, request->RelayOutputToken);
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
    if (!response->DigitalInputOptions && out_of_memory(soap))
        return SOAP_EOM;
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
    if (!is_read(request->__sizeDigitalInputs, request->DigitalInputs))
        return SOAP_EOM;
    for (int i = 0; i < request->__sizeDigitalInputs; i++) {
        const struct tt__DigitalInput &input = request->DigitalInputs[i];
        const struct tmd__DigitalInputConfigurationOptions *options =
            input.token ? rix_get_digital_input_options(soap, input.token) : nullptr;
        if (!options && out_of_memory(soap))
            return SOAP_EOM;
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
