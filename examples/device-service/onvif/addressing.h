/* SPDX-License-Identifier: MIT */
/* WS-Addressing in the daemon's answers. A request may carry Action, To,
 * MessageID and ReplyTo/FaultTo (WCF-style clients mark them
 * mustUnderstand). The answer goes back on the request's own connection, so
 * only the anonymous reply address (or none) is taken: anything else would
 * have the daemon connect wherever a client asks. */
#pragma once

struct soap;
struct SOAP_ENV__Header;

namespace rixdevice {

// Whether @request names a ReplyTo or FaultTo other than the anonymous
// address.
bool names_foreign_reply_address(const struct SOAP_ENV__Header *request);

// The header of the answer to @request, allocated in @soap: wsa:Action (the
// request's Action + "Response", or the WS-Addressing fault action when
// @fault) and wsa:RelatesTo the request's MessageID. NULL when the request
// carries neither an Action nor a MessageID.
struct SOAP_ENV__Header *answer_header(struct soap *soap, const struct SOAP_ENV__Header *request, bool fault);

// Builds the env:Sender fault that refuses a foreign reply address; returns
// SOAP_FAULT.
int refuse_reply_address(struct soap *soap);

} // namespace rixdevice
