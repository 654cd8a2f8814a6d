/* SPDX-License-Identifier: MIT */
/* ONVIF faults as a client receives them: each fault is built as a handler
 * builds it, then gSOAP sends it, here into memory instead of to a socket,
 * and the message is printed as it would go over the wire, but with its XML
 * indented (gSOAP's SOAP_XML_INDENT) so that it can be read. */
/* gSOAP keeps a locale_t in its context. */
#define _POSIX_C_SOURCE 200809L

#include <string.h>

#include <stdsoap2.h>

#include "demo.h"
#include "demo_soap.h"
#include "rixutil.h"

/* The catalogue rows shown: a general row by its row number, a device
 * management row by its index in that section. */
enum {
    FAULT_VERSION_MISMATCH = 0,
    FAULT_RELAY_TOKEN = 32,
};

static int collect_message(struct soap *soap, const char *data, size_t length)
{
    g_string_append_len((GString *) soap->user, data, (gssize) length);
    return SOAP_OK;
}

static struct soap *new_request(void)
{
    struct soap *soap = xsoap_new();
    if (soap)
        soap->version = 2;
    return soap;
}

/* Sends the request's fault as gSOAP does once the handler returned
 * SOAP_FAULT (or the engine failed), prints it and ends the request. */
static void send_and_show(struct soap *soap, const char *what)
{
    char *code = NULL, *subcode = NULL, *sub_subcode = NULL, *reason = NULL;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    printf("\n-- %s\n   code %s, subcodes %s / %s, reason \"%s\"\n", what, code ? code : "-",
           subcode ? subcode : "-", sub_subcode ? sub_subcode : "-", reason ? reason : "-");
    g_free(code);
    g_free(subcode);
    g_free(sub_subcode);
    g_free(reason);

    GString *message = g_string_new(NULL);
    soap->user = message;
    soap->fsend = collect_message;
    if (soap->error == SOAP_OK)
        soap->error = SOAP_FAULT;
    soap_set_omode(soap, SOAP_XML_INDENT);
    soap_send_fault(soap);
    printf("   the HTTP response, its XML indented:\n\n%s\n", message->str);
    g_string_free(message, TRUE);

    soap->user = NULL;
    demo_soap_free(soap);
}

void demo_faults(void)
{
    DEMO_SECTION("ONVIF faults on the wire");

    struct soap *soap = new_request();
    if (!soap)
        return;
    soap_fault_device_management(soap, FAULT_RELAY_TOKEN, "Relay \"<7>\" & co is no relay output");
    send_and_show(soap, "SetRelayOutputSettings with an unknown token (device management 32, with a text)");

    soap = new_request();
    if (!soap)
        return;
    soap_fault_generic(soap, FAULT_VERSION_MISMATCH, NULL);
    send_and_show(soap, "a SOAP 1.1 request to a SOAP 1.2 service (general row 0)");

    soap = new_request();
    if (!soap)
        return;
    soap->error = SOAP_MISSING_ID;
    strcpy(soap->tag, "tt:RelayOutput");
    strcpy(soap->id, "relay<1>");
    soap_fault_gsoap_to_onvif(soap);
    send_and_show(soap, "the engine's SOAP_MISSING_ID while reading tt:RelayOutput");
}
