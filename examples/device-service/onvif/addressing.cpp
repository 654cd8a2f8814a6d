// SPDX-License-Identifier: MIT
#include "onvif/addressing.h"

#include <cstring>
#include <string>

#include "rixsoapH.h"

namespace rixdevice {

namespace {

constexpr const char *kAnonymous = "http://www.w3.org/2005/08/addressing/anonymous";
constexpr const char *kFaultAction = "http://www.w3.org/2005/08/addressing/soap/fault";

// A missing reference is not foreign, but one without an Address is, as there is nothing to
// compare. The comparison is exact, so even a trailing slash makes an address foreign.
bool is_foreign(const struct wsa5__EndpointReferenceType *reference)
{
    return reference && (!reference->Address || std::strcmp(reference->Address, kAnonymous) != 0);
}

} // namespace

bool names_foreign_reply_address(const struct SOAP_ENV__Header *request)
{
    return request && (is_foreign(request->wsa5__ReplyTo) || is_foreign(request->wsa5__FaultTo));
}

struct SOAP_ENV__Header *answer_header(struct soap *soap, const struct SOAP_ENV__Header *request, bool fault)
{
    // A request that carries only To or ReplyTo gets no answer header.
    if (!request || (!request->wsa5__Action && !request->wsa5__MessageID))
        return nullptr;
    struct SOAP_ENV__Header *header = soap_new_SOAP_ENV__Header(soap);
    if (!header)
        return nullptr;
    // A fault takes the fixed action whatever the request's Action was. Otherwise an Action ending
    // in "GetServices" is answered with one ending in "GetServicesResponse". A request with a
    // MessageID alone gets a header without Action, holding just RelatesTo.
    if (fault)
        header->wsa5__Action = soap_strdup(soap, kFaultAction);
    else if (request->wsa5__Action)
        header->wsa5__Action = soap_strdup(soap, (std::string(request->wsa5__Action) + "Response").c_str());
    if (request->wsa5__MessageID) {
        header->wsa5__RelatesTo = soap_new_wsa5__RelatesToType(soap);
        if (header->wsa5__RelatesTo)
            header->wsa5__RelatesTo->__item = soap_strdup(soap, request->wsa5__MessageID);
    }
    return header;
}

int refuse_reply_address(struct soap *soap)
{
    return soap_sender_fault(soap, "The answer goes back on the request's connection only: ReplyTo and FaultTo "
                                   "must be the anonymous address.", nullptr);
}

} // namespace rixdevice
