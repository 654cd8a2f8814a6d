/* SPDX-License-Identifier: MIT */
/* One framed request served through a request thread's gSOAP context: the
 * body passes the XML check first, gSOAP reads the request from memory and
 * writes the answer to memory. It never touches the socket, so it gets
 * exactly the bytes that the framing counted, and a client that does not
 * read its answers cannot hold a request thread. Faults of the engine are
 * ONVIF faults (soap_fault_gsoap_to_onvif). */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct soap;

namespace rixdevice {

// Makes @soap read from and write to memory; once, before the context
// serves anything.
void prepare_request_context(struct soap *soap);

// Serves @request (header_size bytes of HTTP header, then the body) of the
// connection on @socket, appending the answer to @answer. @keep_alive tells
// how many more requests the connection may carry. Returns whether it stays
// open after the answer.
bool serve_request(struct soap *soap, int socket, std::string_view request, std::size_t header_size,
                   int keep_alive, std::string &answer);

// Answers a request whose body is past the size limit with the
// not-well-formed fault; the connection is closed after it.
void refuse_oversize(struct soap *soap, int socket, std::string &answer);

} // namespace rixdevice
