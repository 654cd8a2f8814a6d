// SPDX-License-Identifier: MIT
/* Reading a fault back: the code values and the reason of the context's
 * SOAP 1.2 fault as plain texts on the GLib heap. */
#include "rixutil.h"

#include "rixsoapH.h"

#include "precondition.h"

namespace {

void copy_if_set(char **out, const char *text)
{
    if (text)
        *out = g_strdup(text);
}

} // namespace

extern "C" {

void xsoap_get_soap_fault_message(struct soap *soap, char **code, char **subcode, char **sub_subcode,
                                  char **reason) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    RIX_RETURN_IF_FAIL(code != NULL && subcode != NULL && sub_subcode != NULL && reason != NULL);

    const struct SOAP_ENV__Fault *fault = soap->fault;
    if (!fault || !fault->SOAP_ENV__Code || !fault->SOAP_ENV__Code->SOAP_ENV__Value)
        return;

    *code = g_strdup(fault->SOAP_ENV__Code->SOAP_ENV__Value);
    if (const struct SOAP_ENV__Code *first_level = fault->SOAP_ENV__Code->SOAP_ENV__Subcode) {
        copy_if_set(subcode, first_level->SOAP_ENV__Value);
        if (first_level->SOAP_ENV__Subcode)
            copy_if_set(sub_subcode, first_level->SOAP_ENV__Subcode->SOAP_ENV__Value);
    }
    if (fault->SOAP_ENV__Reason)
        copy_if_set(reason, fault->SOAP_ENV__Reason->SOAP_ENV__Text);
}

} // extern "C"
